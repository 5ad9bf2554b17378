# Test sources are collected per area: each folder's CMakeLists.txt calls
# vorel_test_sources(<area> files...) next to the sources it tests.
function(vorel_test_sources area)
  if(NOT VOREL_BUILD_TESTS)
    return()
  endif()
  set(list_name VOREL_TESTS_${area})
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY ${list_name} ${path})
  endforeach()
endfunction()

# Puts a CTest label on whole test suites, next to where their sources are listed:
#   gl      the suite needs an OpenGL ES context
#   window  the suite needs a display; its tests skip themselves (GTEST_SKIP) without one, and
#           CTest then reports the suite as skipped, not failed
#   slow    the suite takes over 5 s
#   player  the suite plays the game end to end in child players (the playthrough harness); a
#           test that finds no game to play skips itself and CTest reports the suite as skipped
#   load    the suite runs work under a load it makes itself (busy threads or many producers)
#   threads the suite starts threads or waits on the engine's (listed in cmake/VorelThreadSuites.cmake)
# (The fuzz targets' tests carry the label "fuzz", set where Fuzz/ registers them.)
# `ctest -L <label>` runs one label, `ctest -LE <label>` everything else.
function(vorel_test_labels label)
  if(NOT label MATCHES "^(gl|window|slow|player|load|threads)$")
    message(FATAL_ERROR "Unknown test label '${label}'")
  endif()
  foreach(suite IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY VOREL_TEST_LABELS "${suite}=${label}")
  endforeach()
endfunction()

# One GoogleTest binary per area. CTest runs it once per test suite: each run starts the engine,
# which costs more than most tests, so a suite shares one process. The suites are listed when
# CTest starts, after the binary has been built (as gtest's own pre-test discovery does), and the
# list is refreshed whenever the binary or the listing script changes.
#
# A large area's tests may be shared out over several binaries, because every process pays for
# registering and filtering all the tests of its binary (gtest finds a new suite by a linear
# search, so that cost grows with the square of the suites) before it runs the one suite CTest
# asked for:
#   vorel_add_test_binary(<name> <main> <library> FOLDERS <folder>...)
# takes only the area's tests under the folders (relative to the source root); a later call for
# the same library without FOLDERS takes the rest. The shared test helpers under Runtime/Testing/
# and managed/engine-api/testing/ go into every binary of the area.
function(vorel_add_test_binary name main_source library)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "FOLDERS")
  get_property(all GLOBAL PROPERTY VOREL_TESTS_${library})
  get_property(taken GLOBAL PROPERTY VOREL_TESTS_TAKEN_${library})
  set(sources "")
  set(mine "")
  foreach(source IN LISTS all)
    string(FIND "${source}" "${CMAKE_SOURCE_DIR}/Runtime/Testing/" helperPosition)
    string(FIND "${source}" "${CMAKE_SOURCE_DIR}/managed/engine-api/testing/" managedHelperPosition)
    if(helperPosition EQUAL 0 OR managedHelperPosition EQUAL 0)
      list(APPEND sources ${source})
      continue()
    endif()
    if(source IN_LIST taken)
      continue()
    endif()
    if(arg_FOLDERS)
      set(inside OFF)
      foreach(folder IN LISTS arg_FOLDERS)
        string(FIND "${source}" "${CMAKE_SOURCE_DIR}/${folder}/" folderPosition)
        if(folderPosition EQUAL 0)
          set(inside ON)
        endif()
      endforeach()
      if(NOT inside)
        continue()
      endif()
    endif()
    list(APPEND mine ${source})
  endforeach()
  if(NOT mine)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY VOREL_TESTS_TAKEN_${library} ${mine})
  list(APPEND sources ${mine})
  add_executable(${name} ${main_source} ${CMAKE_SOURCE_DIR}/Runtime/Testing/ChildProcess.cpp ${CMAKE_SOURCE_DIR}/Runtime/Testing/ConsoleCapture.cpp ${sources})
  target_link_libraries(${name} PRIVATE ${library} VorelRuntime VorelNewDelete GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE VOREL_TEST_BINARY="${name}")
  # The tests' own sources are most of the test tree's compile time and little of its run time:
  # they build without optimisation, the engine they test with the tree's light optimisation.
  if(CMAKE_BUILD_TYPE STREQUAL "Test")
    target_compile_options(${name} PRIVATE -O0)
  endif()

  # Labels are declared by the folders, which the top level adds before its test binaries.
  get_property(labels GLOBAL PROPERTY VOREL_TEST_LABELS)
  # A suite's time limit; the sanitizers slow every suite down, the thread sanitizer most.
  set(timeout 300)
  if(VOREL_SANITIZE MATCHES "thread")
    set(timeout 1200)
  elseif(VOREL_SANITIZE)
    set(timeout 600)
  endif()
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"$<TARGET_FILE:${name}>\")
  if(NOT EXISTS \"${suites_file}\" OR NOT \"${suites_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\"
     OR NOT \"${suites_file}\" IS_NEWER_THAN \"${CMAKE_SOURCE_DIR}/cmake/VorelListTestSuites.cmake\")
    set(VOREL_TEST_EXECUTABLE \"$<TARGET_FILE:${name}>\")
    set(VOREL_TEST_SUITES_FILE \"${suites_file}\")
    set(VOREL_TEST_LABELS \"${labels}\")
    set(VOREL_TEST_TIMEOUT \"${timeout}\")
    include(\"${CMAKE_SOURCE_DIR}/cmake/VorelListTestSuites.cmake\")
  endif()
  include(\"${suites_file}\")
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Sources that shade every pixel of a drawn frame (the stand-in GPU) are optimised in the test tree
# as in the release tree; the rest keep the test tree's own lighter flags.
function(vorel_optimise_in_test_tree)
  # Other trees batch them with their neighbours as usual.
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Test")
    return()
  endif()
  set(paths "")
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE)
    list(APPEND paths ${path})
  endforeach()
  set_source_files_properties(${paths} DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -O2)
endfunction()
