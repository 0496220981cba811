# Run by CPack after it has staged the files and before it packs them (CPACK_PRE_BUILD_SCRIPTS),
# ahead of package-times.cmake: in a signed release (scripts/release.sh passes CPACK_DW_SIGN=ON)
# signs the staged program with scripts/sign.sh, so that the installer holds the signed one. The
# signing settings come from the environment that scripts/release.sh checked.
if(NOT CPACK_DW_SIGN)
  return()
endif()
execute_process(COMMAND bash "${CPACK_DW_SOURCE_DIR}/scripts/sign.sh"
                        "${CPACK_TEMPORARY_DIRECTORY}/${CPACK_DW_EXE}" "${CPACK_PACKAGE_NAME}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not sign the staged ${CPACK_DW_EXE}")
endif()
