/*
 * Checks that a frame drawn through the client matches, byte for byte, the same frame drawn on the
 * OpenGL ES device itself. One helper draws and reads back the frame on whichever device it is
 * given, so both sides run the same calls. The test takes the direct result first as its
 * reference, then repeats the frame through a client without and with a started worker thread, and
 * draws directly again after each client is destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace
{
const int32_t kSize = 8;

// Clears in three colours through the scissor and reads the frame back, on whichever device.
std::vector<uint8_t> DrawAndReadFrame(GfxDevice& device)
{
    RenderSurfaceBase* color = device.CreateRenderColorSurface(device.CreateTextureID(), kSize, kSize, 1, 1, 2, 0, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID(), kSize, kSize, 1, 1, 2, 2, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    device.BeginFrame();
    device.SetRenderTargets(setup);
    device.SetViewport(RectInt(0, 0, kSize, kSize));
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device.SetScissorRect(RectInt(0, 0, kSize / 2, kSize));
    device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    // Columns 2 to 5 and rows 2 to 4 turn green, across the red and blue edge at column 4, while
    // row 0, where the test samples its two colours, is left alone.
    device.SetScissorRect(RectInt(2, 2, 4, 3));
    device.Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 0.5f), 1.0f, 0);
    device.DisableScissor();
    std::vector<uint8_t> pixels(kSize * kSize * 4, 0xAB);
    EXPECT_TRUE(device.ReadScreenPixels(0, 0, kSize, kSize, pixels.data()));
    device.EndFrame();
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    device.FinishRendering();
    return pixels;
}
}

class GfxDeviceClientGLESTest : public GfxDeviceGLESFixture
{
};

TEST_F(GfxDeviceClientGLESTest, AFrameDrawnThroughTheThreadedClientEqualsTheDirectOne)
{
    const std::vector<uint8_t> direct = DrawAndReadFrame(*m_Device);
    ASSERT_EQ(direct[0], 255);   // the red half
    ASSERT_EQ(direct[(kSize - 1) * 4 + 2], 255);   // the blue half
    for (bool threaded : { false, true })
    {
        {
            GfxDeviceClient client(threaded);
            client.SetRealDevice(m_Device);
            if (threaded)
                client.GetWorker()->StartThread();
            EXPECT_EQ(DrawAndReadFrame(client), direct) << "threaded " << threaded;
        }
        // The device is the main thread's again once the client has gone.
        EXPECT_EQ(DrawAndReadFrame(*m_Device), direct);
    }
}
