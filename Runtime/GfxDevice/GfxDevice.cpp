#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
GfxDevice* s_GfxDevice = nullptr;
}

void GfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    (void)clearFlags; (void)color; (void)depth; (void)stencil;
}

GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

void InitializeGfxDevice(GfxDevice* device)
{
    DestroyGfxDevice();
    s_GfxDevice = device;
    if (device != nullptr)
        GetGlobalCallbacks().afterGfxDeviceCreated.Invoke();
}

void DestroyGfxDevice()
{
    GfxDevice* device = s_GfxDevice;
    s_GfxDevice = nullptr;
    DeleteObjectWithLabel(device, kMemGfxDevice);
}

void WaitForPendingGfxJobs()
{
}

void InitializeGfxCapabilities()
{
    GetGlobalCallbacks().graphicsCapsKnown.Invoke();
}

const char* CheckGPUSupport()
{
    return "";
}
