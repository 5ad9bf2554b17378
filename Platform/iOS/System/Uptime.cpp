#include "Platform/iOS/System/Uptime.h"

#include <atomic>
#include <ctime>

namespace
{
int64_t Microseconds(const timespec& time)
{
    return static_cast<int64_t>(time.tv_sec) * 1000000 + time.tv_nsec / 1000;
}

TimeValue FromMicroseconds(int64_t microseconds)
{
    int64_t seconds = microseconds / 1000000;
    int64_t rest = microseconds % 1000000;
    if (rest < 0)
    {
        rest += 1000000;
        --seconds;
    }
    return TimeValue { seconds, rest };
}

// While held, the boot time is frozen and the time since boot moves only by hand; after a
// release, the offset carries the held time since boot on from the kernel's.
struct HeldUptime
{
    std::atomic<bool> held { false };
    std::atomic<int64_t> boot { 0 };
    std::atomic<int64_t> uptime { 0 };
    std::atomic<int64_t> offset { 0 };
};

HeldUptime s_Held;

// The kernel keeps its boot time fixed until the wall clock is set; here it is derived from the
// two clocks, whose readings jitter by a microsecond, so it moves only when the derived value
// strays by more than a millisecond.
const int64_t kBootTimeStepMicroseconds = 1000;
std::atomic<int64_t> s_BootTime { 0 };

int64_t SteadyBootTime(int64_t derived)
{
    int64_t kept = s_BootTime.load(std::memory_order_relaxed);
    const int64_t difference = derived > kept ? derived - kept : kept - derived;
    if (kept != 0 && difference <= kBootTimeStepMicroseconds)
        return kept;
    s_BootTime.compare_exchange_strong(kept, derived, std::memory_order_relaxed);
    return derived;
}

struct ClockSample
{
    int64_t boot;    // microseconds since the epoch
    int64_t uptime;  // microseconds since boot
};

// The wall clock and the boot-time clock read back to back.
ClockSample SampleClocks()
{
    if (s_Held.held.load(std::memory_order_acquire))
        return ClockSample { s_Held.boot.load(std::memory_order_relaxed), s_Held.uptime.load(std::memory_order_relaxed) };
    timespec wall;
    timespec sinceBoot;
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    const int64_t uptime = Microseconds(sinceBoot);
    const int64_t boot = SteadyBootTime(Microseconds(wall) - uptime);
    return ClockSample { boot, uptime + s_Held.offset.load(std::memory_order_relaxed) };
}
}

TimeValue ReadTimeOfDay()
{
    const ClockSample sample = SampleClocks();
    return FromMicroseconds(sample.boot + sample.uptime);
}

TimeValue ReadBootTime()
{
    return FromMicroseconds(SampleClocks().boot);
}

void HoldUptime()
{
    if (s_Held.held.load(std::memory_order_relaxed))
        return;
    const ClockSample sample = SampleClocks();
    s_Held.boot.store(sample.boot, std::memory_order_relaxed);
    s_Held.uptime.store(sample.uptime, std::memory_order_relaxed);
    s_Held.held.store(true, std::memory_order_release);
}

void AdvanceHeldUptime(double seconds)
{
    if (!s_Held.held.load(std::memory_order_relaxed) || !(seconds > 0.0))
        return;
    s_Held.uptime.fetch_add(static_cast<int64_t>(seconds * 1e6 + 0.5), std::memory_order_relaxed);
}

void ReleaseUptime()
{
    if (!s_Held.held.load(std::memory_order_relaxed))
        return;
    timespec sinceBoot;
    clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    s_Held.offset.store(s_Held.uptime.load(std::memory_order_relaxed) - Microseconds(sinceBoot), std::memory_order_relaxed);
    s_Held.held.store(false, std::memory_order_release);
}

bool IsUptimeHeld()
{
    return s_Held.held.load(std::memory_order_acquire);
}
