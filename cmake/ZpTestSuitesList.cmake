# Script mode (called after a test program is linked; see ZpTestSuites.cmake): lists the program's
# GoogleTest suites and writes a ctest file with one test per suite.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${ZTS_PROGRAM} --gtest_list_tests
  WORKING_DIRECTORY ${ZTS_WORKING_DIRECTORY}
  TIMEOUT 120
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${ZTS_PROGRAM} failed (${result}):\n${output}\n${errors}")
endif()

if(ZTS_COSTS_FILE AND EXISTS ${ZTS_COSTS_FILE})
  include(${ZTS_COSTS_FILE})
endif()

string(REPLACE "\n" ";" lines "${output}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # Suite lines start in the first column: "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite ${CMAKE_MATCH_1})
    set(name "${ZTS_LABEL}.${suite}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${ZTS_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${ZTS_LABEL}]==]"
      " TIMEOUT ${ZTS_TIMEOUT} WORKING_DIRECTORY [==[${ZTS_WORKING_DIRECTORY}]==])\n")
    if(DEFINED ZTS_COST_${suite})
      string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES COST ${ZTS_COST_${suite}})\n")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${ZTS_PROGRAM} lists no tests:\n${output}")
endif()
# Written through a temporary file so that ctest never reads half a list.
file(WRITE ${ZTS_OUTPUT}.tmp "${script}")
file(RENAME ${ZTS_OUTPUT}.tmp ${ZTS_OUTPUT})
