#include "Runtime/Threads/ThreadUtility.h"

#include <atomic>
#include <cmath>
#include <ctime>

#include <sched.h>

// Recorded by a static initialiser, so on the thread that loads the program. Atomic because
// engine start records it again while worker threads of an earlier start may be asking.
static std::atomic<ThreadId> s_MainThreadID { pthread_self() };

ThreadId GetCurrentThreadID()
{
    return pthread_self();
}

bool IsMainThread()
{
    return pthread_equal(pthread_self(), s_MainThreadID.load(std::memory_order_relaxed)) != 0;
}

void SetMainThreadID(ThreadId thread)
{
    s_MainThreadID.store(thread, std::memory_order_relaxed);
}

ThreadId GetMainThreadID()
{
    return s_MainThreadID.load(std::memory_order_relaxed);
}

timespec SleepDurationFromSeconds(double seconds)
{
    timespec duration = {};
    float single = static_cast<float>(seconds);
    if (!(single > 0.0f))
        return duration;
    if (single > kMaxSleepSeconds)
        single = kMaxSleepSeconds;
    float whole = std::floor(single);
    long microseconds = static_cast<long>((single - whole) * 1000000.0f);
    duration.tv_sec = static_cast<time_t>(whole);
    duration.tv_nsec = microseconds * 1000;
    return duration;
}

void SleepForSeconds(double seconds)
{
    timespec duration = SleepDurationFromSeconds(seconds);
    // A zero-length sleep still waits out the kernel's timer slack (tens to hundreds of
    // microseconds), so the yield that callers ask for is a real one.
    if (duration.tv_sec == 0 && duration.tv_nsec == 0)
    {
        sched_yield();
        return;
    }
    nanosleep(&duration, nullptr);
}
