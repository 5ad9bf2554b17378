#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/TextureIDPool.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferPoolGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

// The device's state, buffer and draw operations on a real ES 3 context: the context, API layer
// and framebuffer set are brought up here rather than by the device's own start-up.
class GfxDeviceGLESTestDevice : public GfxDeviceGLES
{
public:
    void BringUp(int32_t level)
    {
        m_Api.Init(level);
        m_Api.ResetState();
        m_Framebuffers = std::make_unique<GLFramebufferSet>(nullptr, m_Api);
        m_Framebuffers->InitDefaultSurfaces({0, m_Api.GetCurrentContext()});
        m_FramebufferSet = m_Framebuffers.get();
        InitStateCache();
        InvalidateState();
    }

    void ReleaseFramebuffers() { m_FramebufferSet = nullptr; m_Framebuffers.reset(); }

private:
    std::unique_ptr<GLFramebufferSet> m_Framebuffers;
};

// A real OpenGL ES 3 context with the device brought up on it, and small render surfaces.
class GfxDeviceGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Console = std::make_unique<ConsoleCapture>();
        m_Context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
        m_Device = std::make_unique<GfxDeviceGLESTestDevice>();
        m_Device->BringUp(kGLESContextLevelES30);
    }

    void TearDown() override
    {
        GLApiLayer& layer = m_Device->GetApi();
        for (RenderSurfaceGLES* surface : m_Surfaces)
        {
            if (surface->sharedCount != nullptr)
                ReleaseRenderSurfaceGLES(layer, *surface);
            GetTextureIDPool().Free(surface->textureID);
            delete surface;
        }
        m_Device->ReleaseFramebuffers();
        // The device hands its buffers back to the pool as it goes, so the pool goes after it.
        m_Device.reset();
        // The process-wide buffer pool holds names of this context: the next test's context
        // would take them for its own.
        DataBufferPoolGLES::DestroyProcessPool();
        EAGLContext::SetCurrentContext(nullptr);
        m_Console.reset();
    }

    // A size x size texture-backed RGBA8 colour surface, or a depth renderbuffer.
    RenderSurfaceGLES* MakeSurface(bool color, int32_t size = 4, int32_t samples = 1)
    {
        RenderSurfaceGLES* surface = new RenderSurfaceGLES();
        surface->width = surface->height = size;
        surface->samples = samples;
        surface->colorSurface = color;
        if (color && samples == 1)
            surface->textureID = GetTextureIDPool().Create();
        if (color)
            CreateColorSurfaceStorageGLES(m_Device->GetApi(), *surface, 8);
        else
            CreateDepthSurfaceStorageGLES(m_Device->GetApi(), *surface, 92);
        m_Surfaces.push_back(surface);
        return surface;
    }

    // Makes the surfaces the target and binds it.
    void Target(RenderSurfaceGLES* color, RenderSurfaceGLES* depth)
    {
        GLRenderTargetSet set;
        set.color[0] = color;
        set.colorCount = 1;
        set.depth = depth;
        m_Device->GetFramebufferSet()->SetRenderTargets(set);
        m_Device->GetFramebufferSet()->BindPendingTarget(false);
        m_Device->SetViewport(RectInt(0, 0, color->width, color->height));
    }

    // The RGBA8 pixel at (x, y) of the current target, as 0xRRGGBBAA.
    uint32_t ReadPixel(int32_t x, int32_t y)
    {
        uint8_t rgba[4] = {};
        EXPECT_TRUE(ReadPixelsGLES(*m_Device->GetFramebufferSet(), rgba, 8, 4, x, y, 1, 1, 0, 0));
        return uint32_t(rgba[0]) << 24 | uint32_t(rgba[1]) << 16 | uint32_t(rgba[2]) << 8 | rgba[3];
    }

    // Bring-up fills the process's capabilities as its context's; the next test finds its own.
    ScopedCaps m_Caps;
    std::unique_ptr<ConsoleCapture> m_Console;   // device bring-up prints the context's capabilities
    std::shared_ptr<EAGLContext> m_Context;
    std::unique_ptr<GfxDeviceGLESTestDevice> m_Device;
    std::vector<RenderSurfaceGLES*> m_Surfaces;
};
