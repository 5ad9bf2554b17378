# Runs when CTest starts (see vorel_add_test_binary): lists the suites of one test binary and
# writes a CTest file with one test per suite, labelled from the label table.
#   VOREL_TEST_EXECUTABLE   the test binary
#   VOREL_TEST_SUITES_FILE  the CTest file to write
#   VOREL_TEST_LABELS       entries "Suite=label"
#   VOREL_TEST_TIMEOUT      each suite's time limit in seconds
execute_process(
  COMMAND "${VOREL_TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${VOREL_TEST_EXECUTABLE} failed (${result}):\n${listing}${errors}")
endif()

set(content "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # Suite lines start in the first column and end with a dot; test lines are indented.
  if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  # Child tests run only inside a parent test's child process.
  if(suite MATCHES "^DISABLED_")
    continue()
  endif()
  set(labels "")
  foreach(entry IN LISTS VOREL_TEST_LABELS)
    # The match sets CMAKE_MATCH_n only after the whole condition has been read, so the suite
    # is compared in a condition of its own.
    if(entry MATCHES "^(.*)=(.*)$")
      if("${CMAKE_MATCH_1}" STREQUAL "${suite}")
        list(APPEND labels "${CMAKE_MATCH_2}")
      endif()
    endif()
  endforeach()
  string(APPEND content "add_test([==[${suite}]==] [==[${VOREL_TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n")
  string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES TIMEOUT ${VOREL_TEST_TIMEOUT}")
  if(labels)
    list(JOIN labels "\\;" joined)
    string(APPEND content " LABELS \"${joined}\"")
  endif()
  # llvmpipe starts a rasteriser thread per core; two keep GL suites quick on a small machine.
  list(FIND labels gl gl_index)
  if(gl_index GREATER -1)
    string(APPEND content " ENVIRONMENT LP_NUM_THREADS=2")
  endif()
  # Slow suites start first on a tree that has no timings of an earlier run yet, so that the last
  # of them does not finish alone after every short suite has run.
  list(FIND labels slow slow_index)
  if(slow_index GREATER -1)
    string(APPEND content " COST 100")
  endif()
  # Window suites skip without a display, player suites without the game's scenes.
  list(FIND labels window window_index)
  list(FIND labels player player_index)
  if(window_index GREATER -1 OR player_index GREATER -1)
    string(APPEND content " SKIP_REGULAR_EXPRESSION \"\\\\[  SKIPPED \\\\]\"")
  endif()
  string(APPEND content ")\n")
endforeach()
# Written whole under another name and then renamed, so a run stopped half-way never leaves a
# short list that looks newer than the binary.
file(WRITE "${VOREL_TEST_SUITES_FILE}.part" "${content}")
file(RENAME "${VOREL_TEST_SUITES_FILE}.part" "${VOREL_TEST_SUITES_FILE}")
