# Delay-import libraries: a program linked with one of them loads the DLL at its first call into
# it rather than when the process starts (the MinGW-w64 runtime's __delayLoadHelper2 does the
# loading). Start-up to the first paint has no use for the DLLs that only the update check, the
# feedback dialog or the file location dialog call, and under Wine each DLL that loads at start
# costs time before the window can show (winhttp brings ws2_32 and jsproxy with it, comdlg32 the
# printer spooler).
#
# dw_delay_import(VAR dll...) sets VAR to the delay-import libraries of the DLLs, made at configure
# time in the build tree from the toolchain's own import libraries, so that every function those
# export can be called as usual.
#
# On i686, GNU ld keeps a delay-import member's thunk (the code that loads the DLL on the first
# call) only when the function's own symbol is referenced. A call made through the import slot
# (`call *__imp__Name@N`, what `__declspec(dllimport)` compiles to) references the slot alone: ld
# drops the thunk, the slot stays 0, and the first call jumps to address 0. So on i686 the Windows
# headers declare their functions without dllimport (DECLSPEC_IMPORT empty): every call goes to the
# function's symbol, the thunk of an import library or of a delay-import library, which is then
# kept. x86_64 has no such rule and keeps its calls through the slot.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_definitions(DECLSPEC_IMPORT=)
endif()

function(dw_delay_import var)
  set(dir ${CMAKE_BINARY_DIR}/delayimport)
  file(MAKE_DIRECTORY ${dir})
  set(libs)
  foreach(dll IN LISTS ARGN)
    execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=lib${dll}.a
                    OUTPUT_VARIABLE implib OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${implib}")
      message(FATAL_ERROR "No import library lib${dll}.a for this target")
    endif()
    execute_process(COMMAND ${CMAKE_NM} ${implib} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${CMAKE_NM} could not read ${implib}")
    endif()
    # The import slots are named __imp_NAME; 32-bit names carry a leading underscore and, for
    # stdcall functions, @BYTES, which stays in the symbol and is left out of the DLL's name (-k).
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      set(prefix "__imp__")
      set(kill_at -k)
    else()
      set(prefix "__imp_")
      set(kill_at)
    endif()
    string(REGEX MATCHALL " I ${prefix}[^\n]+" slots "${symbols}")
    list(TRANSFORM slots REPLACE " I ${prefix}" "")
    list(REMOVE_DUPLICATES slots)
    list(SORT slots)
    if(NOT slots)
      message(FATAL_ERROR "No functions found in ${implib}")
    endif()
    string(REPLACE ";" "\n" exports "${slots}")
    file(CONFIGURE OUTPUT ${dir}/${dll}.def CONTENT "LIBRARY ${dll}.dll\nEXPORTS\n${exports}\n" @ONLY)
    set(lib ${dir}/lib${dll}_delay.a)
    # A fixed temporary prefix: dlltool otherwise names its members after its process id.
    execute_process(COMMAND ${CMAKE_DLLTOOL} ${kill_at} --input-def ${dir}/${dll}.def --output-delaylib ${lib}
                            --dllname ${dll}.dll --temp-prefix dw_${dll}
                    WORKING_DIRECTORY ${dir} RESULT_VARIABLE failed)
    if(failed OR NOT EXISTS ${lib})
      message(FATAL_ERROR "${CMAKE_DLLTOOL} could not make the delay-import library of ${dll}.dll")
    endif()
    list(APPEND libs ${lib})
  endforeach()
  set(${var} ${libs} PARENT_SCOPE)
endfunction()
