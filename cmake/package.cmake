# Release packages of a Windows tree (scripts/release.sh makes them):
#   Drivewake-<major>.<minor>-<win64|win32>.zip        portable: the program's folder as installed,
#                                                      packed by scripts/ziptree.py
#   Drivewake-<major>.<minor>-<win64|win32>-setup.exe  per-user installer: CPack's NSIS generator
#                                                      with cmake/NSIS.template.in
# Both hold what install() puts into the program's folder: dvwake.exe and everything under dist/.
# The zip is not CPack's: its ZIP generator (CMake 3.25) stores the files in the order the file
# system lists them and with their owner, so its bytes would depend on the machine.

# The version block's CompanyName: the program names its registry key, its Run value, its
# per-user settings folder and its single-instance mutex after it and the product name.
set(DW_COMPANY QUARVEL)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DW_ARCH win64)
  set(CPACK_DW_NSIS_TARGET amd64-unicode)  # a 64-bit installer for the 64-bit program
else()
  set(DW_ARCH win32)
  set(CPACK_DW_NSIS_TARGET x86-unicode)
endif()

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${DW_COMPANY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${PROJECT_NAME})
# The name of both packages without its ending, e.g. Drivewake-5.1-win64 (read by release.sh).
set(CPACK_DW_PACKAGE_BASE "${PROJECT_NAME}-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}-${DW_ARCH}")
set(CPACK_PACKAGE_FILE_NAME "${CPACK_DW_PACKAGE_BASE}-setup")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
# Before packing: in a signed release the staged program is signed, then every staged file gets
# the same fixed time (the installer stores file times).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package-sign.cmake
                            ${CMAKE_SOURCE_DIR}/cmake/package-times.cmake)
set(CPACK_DW_SOURCE_DIR ${CMAKE_SOURCE_DIR})

# Values for the installer script (cmake/NSIS.template.in).
set(CPACK_DW_EXE dvwake.exe)
set(CPACK_DW_FULL_NAME "${DW_COMPANY} - ${PROJECT_NAME}")  # the Run value's name
set(CPACK_DW_MUTEX "${DW_COMPANY}_${PROJECT_NAME}")
set(CPACK_DW_VERSION_SHORT "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
set(CPACK_DW_ICON ${CMAKE_SOURCE_DIR}/res/icons/dvwake.ico)
set(CPACK_DW_LICENSE ${CMAKE_SOURCE_DIR}/dist/license.txt)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")

# CPack finds NSIS.template.in in the module path before its own.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
include(CPack)
