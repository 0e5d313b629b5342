# Run after a test program links (see TestSuites.cmake): lists its suites and writes one
# `add_test` per suite, each running only that suite's cases.
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE _listing
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "Could not list the tests of ${TEST_EXECUTABLE} (${_result}):\n${_listing}")
endif()

set(_content "")
string(REPLACE "\n" ";" _lines "${_listing}")
foreach(_line IN LISTS _lines)
  # A suite line: its name and a dot, then perhaps a comment naming the type parameter.
  if(NOT _line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( +#.*)?$")
    continue()
  endif()
  set(_suite "${CMAKE_MATCH_1}")
  string(APPEND _content
    "add_test([==[${_suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
    "set_tests_properties([==[${_suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]")
  foreach(_property IN LISTS TEST_PROPERTIES)
    string(APPEND _content " [==[${_property}]==]")
  endforeach()
  string(APPEND _content ")\n")
  if(_suite MATCHES "^DISABLED_|/DISABLED_")
    string(APPEND _content "set_tests_properties([==[${_suite}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${_content}")
