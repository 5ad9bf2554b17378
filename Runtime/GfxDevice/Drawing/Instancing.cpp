#include "Runtime/GfxDevice/Drawing/Instancing.h"

#include <atomic>

namespace
{
// Bit 0: instancing is enabled.
std::atomic<uint32_t> s_InstancingFlags { 0 };
}

namespace Instancing
{
bool IsEnabled()
{
    return (s_InstancingFlags.load(std::memory_order_relaxed) & 1u) != 0;
}

void SetEnabled(bool enabled)
{
    s_InstancingFlags.store(enabled ? 1u : 0u, std::memory_order_relaxed);
}
}
