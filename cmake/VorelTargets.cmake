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

# One GoogleTest binary per area, registered with CTest test by test.
function(vorel_add_test_binary name main_source library)
  get_property(sources GLOBAL PROPERTY VOREL_TESTS_${library})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${main_source} ${CMAKE_SOURCE_DIR}/Runtime/Testing/ChildProcess.cpp ${CMAKE_SOURCE_DIR}/Runtime/Testing/ConsoleCapture.cpp ${sources})
  target_link_libraries(${name} PRIVATE ${library} VorelRuntime VorelNewDelete GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE VOREL_TEST_BINARY="${name}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120)
endfunction()
