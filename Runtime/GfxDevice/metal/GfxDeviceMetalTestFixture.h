#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Platform/Metal/MTLBundle.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

// A Metal device made as the shell makes it, on a stand-in device the test configures: the
// shell's calls answer with that device, the main surface's queue and two surfaces of its own.
// The device is created by Create (not by the fixture), so tests may configure first.
class GfxDeviceMetalTest : public testing::Test
{
protected:
    static MTLDevice*& ShellDevice()
    {
        static MTLDevice* s_Device = nullptr;
        return s_Device;
    }
    static RenderSurfaceMetal& ShellColor()
    {
        static RenderSurfaceMetal s_Color;
        return s_Color;
    }
    static RenderSurfaceMetal& ShellDepth()
    {
        static RenderSurfaceMetal s_Depth;
        return s_Depth;
    }

    void SetUp() override
    {
        MetalFrameIndex = 0;
        MetalCompletedFrameIndex = 0;
        ShellDevice() = &m_MTLDevice;
        ShellColor() = RenderSurfaceMetal();
        ShellColor().colorSurface = true;
        ShellColor().width = ShellColor().height = 4;
        ShellDepth() = RenderSurfaceMetal();
        ShellDepth().width = ShellDepth().height = 4;
        MetalShellCalls calls;
        calls.getMetalBundle = [] { return &MTLBundle::MetalFramework(); };
        calls.getMetalDevice = [] { return ShellDevice(); };
        calls.getMainSurfaceColorBuffer = []() -> RenderSurfaceBase* { return &ShellColor(); };
        calls.getMainSurfaceDepthBuffer = []() -> RenderSurfaceBase* { return &ShellDepth(); };
        SetMetalShellCalls(calls);
        m_Queue = m_MTLDevice.NewCommandQueue();
        SetMetalFrameQueue(m_Queue);
    }

    void TearDown() override
    {
        if (IsGfxDevice())
            DestroyGfxDevice();
        m_MTLDevice.GPU().SetHeld(false);
        m_MTLDevice.GPU().WaitUntilIdle();
        SetMetalFrameQueue(nullptr);
        SetMetalShellCalls(MetalShellCalls());
        ShellDevice() = nullptr;
        ShellColor() = RenderSurfaceMetal();
        ShellDepth() = RenderSurfaceMetal();
        EXPECT_TRUE(m_MTLDevice.ValidationErrors().empty());
    }

    // Creates and publishes the device, then begins its first frame as the shell's surface
    // update does.
    GfxDeviceMetal& Create()
    {
        GfxDeviceMetal* device = CreateGfxDeviceMetal();
        EXPECT_NE(device, nullptr);
        InitializeGfxDevice(device);
        BeginMetalFrame(&ShellColor(), &ShellDepth());
        return *device;
    }

    static MetalEncoderState& Encoder() { return GetMetalEncoderState(); }

    // The device fills the process's capabilities as Metal's; the next test finds its own.
    ScopedCaps m_Caps;
    MTLDevice m_MTLDevice;
    std::shared_ptr<MTLCommandQueue> m_Queue;
};
