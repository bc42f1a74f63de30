# Run after a test executable is linked (cmake -P): counts its GoogleTest cases and writes the
# ctest file that registers them as shards, GoogleTest's own sharding splitting the cases
# between them round robin. Starting the Qt application and its QML engine costs a test
# process more than most of its cases, so a process runs a shard of cases, not one.
#
#   -D TEST_EXECUTABLE=<file> -D TEST_TARGET=<name> -D CTEST_FILE=<file>
#   -D CASES_PER_SHARD=<n> -D DISCOVERY_TIMEOUT=<s> [-D FIXTURES=<a;b>]
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                        ${TEST_EXECUTABLE} --gtest_list_tests
                TIMEOUT ${DISCOVERY_TIMEOUT} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# Suites stand alone on a line, their cases are indented; disabled ones are not run. Brackets
# and semicolons of parameter values would upset the list split.
string(REGEX REPLACE "[][;]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(suite_disabled FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^  ")
    if(NOT suite_disabled AND NOT line MATCHES "^  DISABLED_")
      math(EXPR count "${count} + 1")
    endif()
  elseif(line MATCHES "^([^/]*/)?DISABLED_")
    set(suite_disabled TRUE)
  else()
    set(suite_disabled FALSE)
  endif()
endforeach()

math(EXPR shards "(${count} + ${CASES_PER_SHARD} - 1) / ${CASES_PER_SHARD}")
set(script "")
foreach(index RANGE 1 ${shards})
  if(index GREATER shards)
    break()
  endif()
  math(EXPR shard_index "${index} - 1")
  set(name "${TEST_TARGET}_${index}_of_${shards}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen;"
    "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard_index}]==]")
  if(FIXTURES)
    string(APPEND script " FIXTURES_REQUIRED [==[${FIXTURES}]==]")
  endif()
  string(APPEND script ")\n")
endforeach()
file(WRITE ${CTEST_FILE} "${script}")
