/*
 * Sets up a complete Metal graphics device for the lifetime of one object and takes it down again.
 * The constructor fills the static device pointer and surfaces, installs the shell callbacks and
 * the queue, and then creates and initializes the graphics device and begins a frame. The
 * destructor destroys that device first, while the callbacks and queue are still installed.
 */
#pragma once

#include <memory>

#include "Platform/Metal/MTLBundle.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

// The Metal device as the shell makes it on a stand-in device, with the main surface's queue and
// two 4 by 4 surfaces, its first frame begun. One at a time.
struct MetalBenchmarkWorld
{
    // Declared before queue, whose initializer uses it; members are destroyed in reverse, so the
    // queue reference goes first.
    MTLDevice device;
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    GfxDeviceMetal* gfx = nullptr;

    explicit MetalBenchmarkWorld(const MTLDeviceConfiguration& configuration = MTLDeviceConfiguration())
        : device(configuration)
    {
        Device() = &device;
        Color().colorSurface = true;
        Color().width = Color().height = Depth().width = Depth().height = 4;
        MetalShellCalls calls;
        calls.getMetalBundle = [] { return &MTLBundle::MetalFramework(); };
        calls.getMetalDevice = [] { return Device(); };
        calls.getMainSurfaceColorBuffer = []() -> RenderSurfaceBase* { return &Color(); };
        calls.getMainSurfaceDepthBuffer = []() -> RenderSurfaceBase* { return &Depth(); };
        SetMetalShellCalls(calls);
        SetMetalFrameQueue(queue);
        gfx = CreateGfxDeviceMetal();
        InitializeGfxDevice(gfx);
        BeginMetalFrame(&Color(), &Depth());
    }

    ~MetalBenchmarkWorld()
    {
        DestroyGfxDevice();
        SetMetalFrameQueue(nullptr);
        SetMetalShellCalls(MetalShellCalls());
        Device() = nullptr;
    }

    // The static pointer refers to this object's own device member, and a copy's destructor would
    // tear the global state down a second time.
    MetalBenchmarkWorld(const MetalBenchmarkWorld&) = delete;
    MetalBenchmarkWorld& operator=(const MetalBenchmarkWorld&) = delete;

    static MTLDevice*& Device()
    {
        static MTLDevice* s_Device = nullptr;
        return s_Device;
    }
    static RenderSurfaceMetal& Color()
    {
        static RenderSurfaceMetal s_Color;
        return s_Color;
    }
    static RenderSurfaceMetal& Depth()
    {
        static RenderSurfaceMetal s_Depth;
        return s_Depth;
    }
};
