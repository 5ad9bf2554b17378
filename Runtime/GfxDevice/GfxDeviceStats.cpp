/*
 * Keeps a device's frame timing and counters, and copies or clears them in bulk. CopyCounters and
 * ResetCounters treat the fields from counter0 up to frameTotals as one block of bytes, so which
 * fields they cover depends on their order in the struct.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <cstddef>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"

namespace
{
// The counters run from the first field up to the per-frame totals.
const size_t kCountersBegin = offsetof(GfxDeviceStats, counter0);
const size_t kCountersEnd = offsetof(GfxDeviceStats, frameTotals);
}

void GfxDeviceStats::InitMemoryStats()
{
    static const int32_t kInitial[10] = {64, 64, 4, 4, 4, 0, 49152, 0, 0, 0};
    std::memcpy(memory, kInitial, sizeof(memory));
}

void GfxDeviceStats::BeginTiming()
{
    active = true;
    startTime = GetSecondsSinceStart();
}

void GfxDeviceStats::EndTiming()
{
    active = false;
    // Adds to frameTime, so timed intervals of 0.002 s and 0.003 s give 0.005 s in all.
    frameTime += static_cast<float>(GetSecondsSinceStart() - startTime);
}

void GfxDeviceStats::CopyCounters(const GfxDeviceStats& source)
{
    std::memcpy(reinterpret_cast<uint8_t*>(this) + kCountersBegin, reinterpret_cast<const uint8_t*>(&source) + kCountersBegin,
        kCountersEnd - kCountersBegin);
    std::memcpy(counterBlocks, source.counterBlocks, sizeof(counterBlocks));
    counter4 = source.counter4;
}

void GfxDeviceStats::CopyFrameTotals(const GfxDeviceStats& source)
{
    std::memcpy(frameTotals, source.frameTotals, sizeof(frameTotals));
    frameTime = source.frameTime;
}

void GfxDeviceStats::ResetFrameTotals()
{
    std::memset(frameTotals, 0, sizeof(frameTotals));
    frameTime = 0.0f;
}

void GfxDeviceStats::ResetCounters()
{
    // Saved here and written back after the clears, so these two survive a reset; frameTime is
    // left to ResetFrameTotals.
    const uint32_t kept0 = keptOnReset0;
    const uint32_t kept1 = keptOnReset1;
    std::memset(reinterpret_cast<uint8_t*>(this) + kCountersBegin, 0, kCountersEnd - kCountersBegin);
    std::memset(frameTotals, 0, sizeof(frameTotals));
    std::memset(counterBlocks, 0, sizeof(counterBlocks));
    keptOnReset0 = kept0;
    keptOnReset1 = kept1;
}
