#include "Platform/Metal/MTLDevice.h"

#include <atomic>

namespace
{
std::atomic<bool> s_HostMetalAvailable{ false };
}

void SetHostMetalAvailable(bool available)
{
    s_HostMetalAvailable.store(available, std::memory_order_relaxed);
}

extern "C" MTLDevice* MTLCreateSystemDefaultDevice()
{
    static MTLDevice s_SystemDevice;
    return s_HostMetalAvailable.load(std::memory_order_relaxed) ? &s_SystemDevice : nullptr;
}
