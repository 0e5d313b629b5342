# Registers one CTest test per GoogleTest suite of a test program. Starting a test program costs
# about half a second of CPU (82 shared libraries mapped, the fonts and the world set up), which
# for one process per test case was most of a test run; a suite runs its cases in one process.
# Like gtest_discover_tests, the suites are listed by running the program after each link.
set(_quorvel_test_suites_script ${CMAKE_CURRENT_LIST_DIR}/TestSuitesList.cmake)

function(quorvel_test_suites target)
  cmake_parse_arguments(_arg "" "DISCOVERY_TIMEOUT" "PROPERTIES" ${ARGN})
  set(_tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(_include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS "${_tests_file}"
    COMMAND "${CMAKE_COMMAND}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "TEST_PROPERTIES=${_arg_PROPERTIES}"
            -D "TEST_DISCOVERY_TIMEOUT=${_arg_DISCOVERY_TIMEOUT}"
            -D "CTEST_FILE=${_tests_file}"
            -P "${_quorvel_test_suites_script}"
    VERBATIM)
  file(WRITE "${_include_file}"
    "if(EXISTS \"${_tests_file}\")\n"
    "  include(\"${_tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_include_file}")
endfunction()
