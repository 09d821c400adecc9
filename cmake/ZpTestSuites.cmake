# One ctest test per GoogleTest suite.
#
#   zp_add_test_suites(<target> LABEL <label> [TIMEOUT <seconds>] [WORKING_DIRECTORY <dir>])
#
# After each link the test program lists its tests and a ctest file is written with one test per
# suite, named <label>.<suite> and running <program> --gtest_filter=<suite>.*. A suite shares one
# process: starting a sanitized Qt program costs more than most tests, so a test per case would
# spend the run starting processes. To run one case: <program> --gtest_filter=Suite.Case.
#
# ZP_SUITE_COSTS (set before, entries <label>.<suite>=<seconds>) gives the slow suites a COST: ctest
# starts the costliest tests first, and before a tree's first run it has no times of its own.

set(ZP_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZpTestSuitesList.cmake)

function(zp_add_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 ZTS "" "LABEL;TIMEOUT;WORKING_DIRECTORY" "")
  if(NOT ZTS_TIMEOUT)
    set(ZTS_TIMEOUT 600)
  endif()
  if(NOT ZTS_WORKING_DIRECTORY)
    set(ZTS_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  # The costs (ZP_SUITE_COSTS, <label>.<suite>=<seconds>) of this program's suites, for the list.
  set(costs_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_costs.cmake)
  set(costs "")
  foreach(entry IN LISTS ZP_SUITE_COSTS)
    if(entry MATCHES "^${ZTS_LABEL}\\.([^=]+)=([0-9]+)$")
      string(APPEND costs "set([==[ZTS_COST_${CMAKE_MATCH_1}]==] ${CMAKE_MATCH_2})\n")
    endif()
  endforeach()
  file(WRITE ${costs_file} "${costs}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D ZTS_PROGRAM=$<TARGET_FILE:${target}>
      -D ZTS_OUTPUT=${list_file}
      -D ZTS_LABEL=${ZTS_LABEL}
      -D ZTS_TIMEOUT=${ZTS_TIMEOUT}
      -D ZTS_WORKING_DIRECTORY=${ZTS_WORKING_DIRECTORY}
      -D ZTS_COSTS_FILE=${costs_file}
      -P ${ZP_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${list_file}
    VERBATIM)
  # Before the first build there is no list: ctest then reports the program as not built.
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${ZTS_LABEL}.NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
