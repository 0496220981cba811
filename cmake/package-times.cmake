# Run by CPack after it has staged the files and before it packs them (CPACK_PRE_BUILD_SCRIPTS):
# gives every staged file and folder one fixed time, so that two builds of the same commit give
# byte-identical packages. The time is SOURCE_DATE_EPOCH when set, else the time of the last
# commit, else a fixed date.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  execute_process(COMMAND git -C "${CPACK_DW_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch 1767225600)  # 2026-01-01 00:00 UTC
  endif()
endif()
# Zip entries hold local time: the same time must not depend on the machine's time zone.
set(ENV{TZ} UTC)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
execute_process(COMMAND touch -h -d "@${epoch}" "${CPACK_TEMPORARY_DIRECTORY}" ${staged}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not set the times of the staged files")
endif()
