# What the test trees share: GoogleTest, built from the system's source folder; one way to hand a
# GoogleTest program's tests to CTest; and one way to make the small programs that tests run.

set(DW_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "Source folder of GoogleTest (googletest-dev)")
include(GoogleTest)

# Adds GoogleTest (GTest::gtest, GTest::gtest_main, GTest::gmock) to the tree, compiled without the
# project's warning options (DW_WARNINGS): its code is not ours to keep warning-free. The other
# options of the folder (sanitizers, -municode ...) apply to it as to the rest of the tree.
function(dw_add_googletest)
  set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
  get_directory_property(ours COMPILE_OPTIONS)
  set(theirs ${ours})
  list(REMOVE_ITEM theirs ${DW_WARNINGS})
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${theirs}")
  add_subdirectory(${DW_GOOGLETEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${ours}")
endfunction()

# Hands the tests of a GoogleTest program to CTest. They are listed when CTest runs them (a
# Windows program runs under Wine, which building does not need), and they run in the build
# tree. Further arguments go to gtest_discover_tests (TEST_FILTER, PROPERTIES ...).
function(dw_discover_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR} ${ARGN})
endfunction()

# A small console program that tests run (a fixture, a stand-in, a probe), with a wide-character
# wmain: dw_test_helper(NAME SOURCES file... [LIBS library...]).
function(dw_test_helper name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  target_link_options(${name} PRIVATE -municode)
endfunction()
