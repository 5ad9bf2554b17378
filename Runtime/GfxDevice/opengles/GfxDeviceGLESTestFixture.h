#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/EAGL/EAGLContext.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

// A device made the way the engine makes it (CreateGfxDeviceGLES for renderer 11) on a real
// OpenGL ES 3 context that stands in for the main display's, with render surfaces made through
// the device.
class GfxDeviceGLESFixture : public testing::Test
{
protected:
    void SetUp() override { Create(kShellRenderingAPIOpenGLES3); }
    void TearDown() override { Destroy(); }

    void Create(int32_t shellAPI)
    {
        m_Console = std::make_unique<ConsoleCapture>();
        m_Context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(m_Context, nullptr);
        SetMainGLESContext(m_Context);
        m_PreviousAPI = GetShellRenderingAPI();
        SetShellRenderingAPI(shellAPI);
        m_Device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
        ASSERT_NE(m_Device, nullptr);
    }

    void Destroy()
    {
        if (m_Device != nullptr)
        {
            for (GfxBuffer* buffer : m_Buffers)
                m_Device->DeleteBuffer(buffer);
            for (RenderSurfaceBase*& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
            DeleteObjectWithLabel(m_Device, kMemGfxDevice);
        }
        m_Device = nullptr;
        m_Buffers.clear();
        m_Surfaces.clear();
        SetShellRenderingAPI(m_PreviousAPI);
        SetMainGLESContext(nullptr);
        EAGLContext::SetCurrentContext(nullptr);
        m_Context.reset();
        m_Console.reset();
    }

    // A buffer made and initialised through the device, deleted with it.
    GfxBuffer* DeviceBuffer(const GfxBufferDesc& desc, const void* data)
    {
        GfxBuffer* buffer = m_Device->CreateBuffer(desc);
        m_Device->InitializeBuffer(buffer, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    // Deletes a buffer made by DeviceBuffer before the device goes.
    void DeleteDeviceBuffer(GfxBuffer* buffer)
    {
        m_Device->DeleteBuffer(buffer);
        m_Buffers.erase(std::find(m_Buffers.begin(), m_Buffers.end(), buffer));
    }

    // A size x size RGBA8 colour surface (a renderbuffer when multisampled).
    RenderSurfaceBase* Color(int32_t size, int32_t samples = 1, uint32_t flags = 0)
    {
        const TextureID texture = samples == 1 ? m_Device->CreateTextureID() : TextureID();
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(texture, size, size, samples, 1, 2, 0, flags));
        return m_Surfaces.back();
    }

    RenderSurfaceBase* Depth(int32_t size, int32_t samples = 1)
    {
        m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(TextureID(), size, size, samples, 1, 2, 2, 0));
        return m_Surfaces.back();
    }

    void Target(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t flags = 0)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        setup.flags = flags;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt(0, 0, color->width, color->height));
    }

    void ClearColor(float r, float g, float b)
    {
        m_Device->Clear(kGfxClearAll, ColorRGBAf(r, g, b, 1.0f), 1.0f, 0);
    }

    // The RGBA8 pixel at (x, y) of the current target, as 0xRRGGBBAA.
    uint32_t Pixel(int32_t x, int32_t y)
    {
        uint8_t rgba[4] = {};
        EXPECT_TRUE(m_Device->ReadScreenPixels(x, y, 1, 1, rgba));
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }

    // The device fills the process's capabilities as its context's; the next test finds its own.
    ScopedCaps m_Caps;
    std::unique_ptr<ConsoleCapture> m_Console;
    std::shared_ptr<EAGLContext> m_Context;
    GfxDeviceGLES* m_Device = nullptr;
    std::vector<RenderSurfaceBase*> m_Surfaces;
    std::vector<GfxBuffer*> m_Buffers;
    int32_t m_PreviousAPI = 0;
};

// The same device made the engine's current one, for code above the device layer (textures,
// render textures) that reaches it through GetGfxDevice. Skips when a device is already current.
class CurrentGfxDeviceGLESFixture : public GfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        GfxDeviceGLESFixture::SetUp();
        if (m_Device != nullptr)
            InitializeGfxDevice(m_Device);
    }

    void TearDown() override
    {
        if (m_Device != nullptr && IsGfxDevice())
        {
            for (RenderSurfaceBase*& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
            m_Surfaces.clear();
            DestroyGfxDevice();
            m_Device = nullptr;
        }
        GfxDeviceGLESFixture::TearDown();
    }
};
