# Runs one fuzz target as a test: cmake -DTARGET=<program> -DCORPUS=<folder> -DSEEDS=<folder>
#   -DARGS=<libFuzzer options> -P RunFuzzTest.cmake
# Inputs that reach new code go to a corpus folder emptied first, so that each run replays only
# the seeds and its time stays the same however often the tests have run.
file(REMOVE_RECURSE ${CORPUS})
file(MAKE_DIRECTORY ${CORPUS})
separate_arguments(options UNIX_COMMAND "${ARGS}")
execute_process(COMMAND ${TARGET} ${options} ${CORPUS} ${SEEDS} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TARGET} stopped with ${result}")
endif()
