#include "Platform/iOS/Uptime.h"

#include <atomic>
#include <ctime>

namespace
{
std::atomic<bool> s_Held { false };
std::atomic<double> s_HeldSeconds { 0.0 };
// Added to the kernel clock once a hold is released, so the clock resumes where it was held.
std::atomic<double> s_Offset { 0.0 };

double KernelUptimeSeconds()
{
    timespec now;
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
}

double GetUptimeSeconds()
{
    if (s_Held.load(std::memory_order_acquire))
        return s_HeldSeconds.load(std::memory_order_relaxed);
    return KernelUptimeSeconds() + s_Offset.load(std::memory_order_relaxed);
}

void HoldUptime()
{
    if (s_Held.load(std::memory_order_relaxed))
        return;
    s_HeldSeconds.store(GetUptimeSeconds(), std::memory_order_relaxed);
    s_Held.store(true, std::memory_order_release);
}

void AdvanceHeldUptime(double seconds)
{
    if (!s_Held.load(std::memory_order_relaxed) || !(seconds > 0.0))
        return;
    s_HeldSeconds.store(s_HeldSeconds.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
}

void ReleaseUptime()
{
    if (!s_Held.load(std::memory_order_relaxed))
        return;
    s_Offset.store(s_HeldSeconds.load(std::memory_order_relaxed) - KernelUptimeSeconds(), std::memory_order_relaxed);
    s_Held.store(false, std::memory_order_release);
}
