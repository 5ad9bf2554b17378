#pragma once

#include <pthread.h>
#include <ctime>

#include "Runtime/Math/Float4.h"

typedef pthread_t ThreadId;

// The platform's id of the calling thread.
ThreadId GetCurrentThreadID();
// True on the thread recorded as the main thread (the thread that loads the program, recorded
// again by the engine runtime start).
bool IsMainThread();
void SetMainThreadID(ThreadId thread);
ThreadId GetMainThreadID();

// Sleeps whole seconds plus whole microseconds of the fraction; a duration of 0 gives the
// processor to another ready thread, if any, and returns at once. Interruptions are not retried.
void SleepForSeconds(double seconds);
// The platform sleep duration SleepForSeconds uses: the seconds taken to single precision, whole
// seconds rounded down, then whole microseconds of the fraction. Zero for anything not above 0
// (NaN included); capped at kMaxSleepSeconds.
timespec SleepDurationFromSeconds(double seconds);
constexpr float kMaxSleepSeconds = 1.0e9f;

// ProcessorYield, the spin-wait hint, lives in Float4.h with the engine's other processor-specific
// instructions.
