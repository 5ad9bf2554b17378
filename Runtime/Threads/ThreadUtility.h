#pragma once

#include <pthread.h>

typedef pthread_t ThreadId;

// The platform's id of the calling thread.
ThreadId GetCurrentThreadID();
// True on the thread recorded as the main thread (the thread that loads the program, recorded
// again by the engine runtime start).
bool IsMainThread();
void SetMainThreadID(ThreadId thread);
ThreadId GetMainThreadID();

// Sleeps whole seconds plus whole microseconds of the fraction; 0 yields.
void SleepForSeconds(double seconds);
