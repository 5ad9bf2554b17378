/*
 * Runs the texture cache wrappers under each rendering API and checks that a small known frame
 * arrives unchanged. A test first calls Select, which restarts the shell with one allowed API, and
 * only then makes buffers and textures, because both depend on that choice. No display is created,
 * so the OpenGL ES test makes its cache straight from the main EAGL context.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include "Classes/AppController.h"
#include "Classes/AppControllerRendering.h"
#include "Classes/Testing/TestRenderingAPI.h"
#include "Classes/Vorel/CVTextureCache.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
// The shell with one rendering API chosen at launch and no display yet.
class CVTextureCacheTest : public testing::Test
{
protected:
    // A helper instead of SetUp because the API differs from test to test. It returns void, as
    // ASSERT_EQ requires.
    void Select(int32_t api)
    {
        ResetAppController();
        // Host support, the engine's filter and the allowed API must all be in place before
        // SelectRenderingAPI makes its choice.
        GetHostConfiguration().metalAvailable = api == kShellRenderingAPIMetal;
        ShellEngineCalls calls = DefaultShellEngineCalls();
        calls.filterRenderingAPIs = AllowOnlyTestRenderingAPI;
        SetShellEngineCalls(calls);
        AllowedTestRenderingAPI() = api;
        SelectRenderingAPI();
        ASSERT_EQ(VorelSelectedRenderingAPI(), api);
        // Drops anything reported during selection, so the tests can count exactly their own
        // reports.
        ClearAssertionReports();
    }

    void TearDown() override
    {
        // Leaves no context current on this thread for the next test.
        EAGLContext::SetCurrentContext(nullptr);
        ResetAppController();
        ResetHostConfiguration();
        ClearAssertionReports();
    }

    // A 2 x 2 frame with distinct B, G, R, A bytes in each pixel.
    static CVPixelBufferRef Frame()
    {
        // Call Select first: the buffer's compatibility flags are taken from the selected API.
        CVPixelBufferRef buffer = CreatePixelBufferForCVTextureCache(2, 2);
        // The 16 bytes run from 10 to 10 + 15 * 15 = 235, so they are all different and none
        // overflows a byte.
        for (size_t i = 0; i < buffer->bytes.size(); ++i)
            buffer->bytes[i] = static_cast<uint8_t>(10 + i * 15);
        return buffer;
    }
};
}

TEST_F(CVTextureCacheTest, GLTextureReadsBackAsTheFramePixels)
{
    Select(kShellRenderingAPIOpenGLES3);
    CVTextureCacheRef cache;
    // CreateCVTextureCache would look for the main display's context, which does not exist here.
    ASSERT_EQ(CVOpenGLESTextureCacheCreate(VorelGetMainEAGLContext(), cache), kCVReturnSuccess);
    CVPixelBufferRef frame = Frame();
    EXPECT_TRUE(frame->openGLESCompatible);
    EXPECT_TRUE(frame->ioSurfaceBacked);
    CVTextureRef texture = CreateTextureFromCVTextureCache(cache, frame, 2, 2);
    ASSERT_NE(texture, nullptr);
    const uint64_t handle = GetTextureFromCVTextureCache(texture);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(GetAssertionReports().size(), 0u);

    // The texture name means something only in a context that can see it, so this one is made
    // current before the GL calls.
    EAGLContext::SetCurrentContext(VorelGetMainEAGLContext());
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // OpenGL ES cannot read a texture back directly, so it is attached to a framebuffer and read
    // from there.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, static_cast<GLuint>(handle), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    uint8_t rgba[16] = {};
    glReadPixels(0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    for (int pixel = 0; pixel < 4; ++pixel)
    {
        // Red and blue swap places: the first pixel is stored as B 10, G 25, R 40, A 55 and must
        // read back as 40, 25, 10, 55.
        EXPECT_EQ(rgba[pixel * 4 + 0], frame->bytes[pixel * 4 + 2]) << pixel;
        EXPECT_EQ(rgba[pixel * 4 + 1], frame->bytes[pixel * 4 + 1]) << pixel;
        EXPECT_EQ(rgba[pixel * 4 + 2], frame->bytes[pixel * 4 + 0]) << pixel;
        EXPECT_EQ(rgba[pixel * 4 + 3], frame->bytes[pixel * 4 + 3]) << pixel;
    }

    // A Metal texture asked under OpenGL ES is a programming error: reported, and none.
    EXPECT_EQ(GetMetalTextureFromCVTextureCache(texture), nullptr);
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "VorelSelectedRenderingAPI() == apiMetal");
}

TEST_F(CVTextureCacheTest, MetalTextureHoldsTheFrameAndGLAskIsReported)
{
    Select(kShellRenderingAPIMetal);
    CVTextureCacheRef cache = CreateCVTextureCache();
    ASSERT_NE(cache, nullptr);
    CVPixelBufferRef frame = Frame();
    EXPECT_TRUE(frame->metalCompatible);
    CVTextureRef texture = CreateTextureFromCVTextureCache(cache, frame, 2, 2);
    ASSERT_NE(texture, nullptr);
    MTLTexture* metal = reinterpret_cast<MTLTexture*>(GetTextureFromCVTextureCache(texture));
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->PixelFormat(), static_cast<uint32_t>(MTLPixelFormatBGRA8Unorm));
    uint8_t bytes[16] = {};
    // A row is 2 pixels x 4 bytes = 8 bytes. Metal returns the bytes in BGRA order, so they
    // compare with the frame without a swap.
    metal->GetBytes(bytes, 8, 0, 0, 2, 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), frame->bytes);

    EXPECT_EQ(GetGLTextureFromCVTextureCache(texture), 0u);
    // Exactly one report also proves that GetTextureFromCVTextureCache above raised none.
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "VorelSelectedRenderingAPI() != apiMetal");
    FlushCVTextureCache(cache);
    EXPECT_EQ(cache->flushes, 1);
}

TEST_F(CVTextureCacheTest, FailuresPrintTheCoreVideoCodeAndGiveNone)
{
    Select(kShellRenderingAPIOpenGLES3);
    // The wrappers report failures with printf, so standard output is captured around both calls.
    testing::internal::CaptureStdout();
    CVTextureCacheRef cache = CreateCVTextureCache();  // no main display: no context for the cache
    CVTextureRef texture = CreateTextureFromCVTextureCache(nullptr, Frame(), 2, 2);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(texture, nullptr);
    // A null texture passes through as handle 0.
    EXPECT_EQ(GetTextureFromCVTextureCache(texture), 0u);
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreate: -6661"), std::string::npos);
    EXPECT_NE(printed.find("Error at CVOpenGLESTextureCacheCreateTextureFromImage: -6661"), std::string::npos);
}
