#include "Runtime/Threads/ThreadUtility.h"

#include <cmath>
#include <ctime>

// Recorded by a static initialiser, so on the thread that loads the program.
static ThreadId s_MainThreadID = pthread_self();

ThreadId GetCurrentThreadID()
{
    return pthread_self();
}

bool IsMainThread()
{
    return pthread_equal(pthread_self(), s_MainThreadID) != 0;
}

void SetMainThreadID(ThreadId thread)
{
    s_MainThreadID = thread;
}

ThreadId GetMainThreadID()
{
    return s_MainThreadID;
}

void SleepForSeconds(double seconds)
{
    float single = static_cast<float>(seconds);
    float whole = std::floor(single);
    long microseconds = static_cast<long>((single - whole) * 1000000.0f);
    timespec duration;
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = microseconds * 1000;
    nanosleep(&duration, nullptr);
}
