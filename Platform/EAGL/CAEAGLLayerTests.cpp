/*
 * Checks the path from a layer through a renderbuffer to the host's presented frame, using a real
 * OpenGL ES 3 context. The fixture makes the context current and creates the GL names; DrawFrame
 * then takes storage from the layer and paints a picture whose bottom row is red, so a wrong row
 * order shows. Tests present it and compare sizes, pixels, GL bindings, the written PNG and the
 * log. The presented frame and its count outlive a single test, so each test starts by resetting
 * them.
 */
#include "Platform/EAGL/CAEAGLLayer.h"

#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/System/DeviceLogCapture.h"

namespace
{
// A current OpenGL ES 3 context with a renderbuffer bound and a framebuffer over it.
class EAGLLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests expect exact counts of presented frames, so whatever an earlier test presented
        // has to go.
        ResetPresentedHostFrame();
        m_Context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3);
        ASSERT_NE(m_Context, nullptr);
        ASSERT_TRUE(EAGLContext::SetCurrentContext(m_Context));
        m_Layer = std::make_shared<CAEAGLLayer>();
        // 10 by 6 at scale 2 makes a storage of 20 by 12 pixels.
        m_Layer->bounds = CGRectMake(0.0, 0.0, 10.0, 6.0);
        m_Layer->contentsScale = 2.0;
        glGenRenderbuffers(1, &m_Renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
        glGenFramebuffers(1, &m_Framebuffer);
    }

    // The GL names are deleted while their context is still current; without one the delete calls
    // would have nothing to act on.
    void TearDown() override
    {
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteRenderbuffers(1, &m_Renderbuffer);
        EAGLContext::SetCurrentContext(nullptr);
    }

    // Gives the renderbuffer its storage, attaches it, clears it to colour and the bottom row to
    // (1, 0, 0, 1).
    void DrawFrame(float red, float green, float blue, float alpha)
    {
        // Storage comes first: the framebuffer is incomplete without it, and the scissor below
        // needs the width the layer reports afterwards.
        ASSERT_TRUE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, m_Layer));
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glClearColor(red, green, blue, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear obeys the scissor box, so the second clear touches only the row at y = 0, which
        // is the bottom in GL. The test is switched off again so that the next DrawFrame clears
        // the whole surface.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, m_Layer->StorageWidth(), 1);
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    std::shared_ptr<EAGLContext> m_Context;
    std::shared_ptr<CAEAGLLayer> m_Layer;
    GLuint m_Renderbuffer = 0;
    GLuint m_Framebuffer = 0;
};

// Rows are packed without padding, row 0 at the top, and x and y must lie inside the frame. In a
// frame 20 wide, pixel (7, 11) starts at byte (11 * 20 + 7) * 4 = 908.
std::vector<uint8_t> Pixel(const HostFrameImage& frame, int32_t x, int32_t y)
{
    const uint8_t* at = frame.rgba.data() + (static_cast<size_t>(y) * frame.width + x) * 4;
    return std::vector<uint8_t>(at, at + 4);
}

// The process id keeps test processes running side by side from using the same file.
std::string TemporaryPath(const char* name)
{
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr ? folder : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".png";
}

TEST_F(EAGLLayerTest, StorageIsTheLayersPixelSizeAndPresentReadsItBackTopRowFirst)
{
    DrawFrame(0.25f, 0.5f, 0.75f, 1.0f);
    GLint width = 0;
    GLint height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 12);

    // Bindings the engine caches must be what they were after the read-back.
    GLuint other = 0;
    // A second framebuffer bound for reading only makes the two bindings differ, so a present that
    // restored both from one saved value would be caught.
    glGenFramebuffers(1, &other);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, other);
    ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    GLint draw = 0;
    GLint read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(static_cast<GLuint>(draw), m_Framebuffer);
    EXPECT_EQ(static_cast<GLuint>(read), other);
    glDeleteFramebuffers(1, &other);

    const HostFrameImage& frame = GetPresentedHostFrame();
    EXPECT_EQ(PresentedHostFrameCount(), 1u);
    ASSERT_EQ(frame.width, 20);
    ASSERT_EQ(frame.height, 12);
    // The clear colour in 8 bits: 0.25 * 255 = 63.75 gives 64, 127.5 gives 128 and 191.25 gives
    // 191.
    EXPECT_EQ(Pixel(frame, 0, 0), (std::vector<uint8_t> { 64, 128, 191, 255 }));
    // Row 10 is the last one above the red row, so this also shows that the red is just one row
    // high.
    EXPECT_EQ(Pixel(frame, 19, 10), (std::vector<uint8_t> { 64, 128, 191, 255 }));
    // GL's bottom row is the image's last.
    EXPECT_EQ(Pixel(frame, 7, 11), (std::vector<uint8_t> { 255, 0, 0, 255 }));
}

TEST_F(EAGLLayerTest, StorageThatChangesSizeBetweenPresentsIsReadAtItsNewSize)
{
    struct Case
    {
        double width;
        double height;
        float green;
    };
    // The pixel sizes go from 20 x 12 down to 6 x 4, up to 32 x 18, and then stay. Green flips
    // every time, so a frame left over from the previous present fails even when the size is the
    // same.
    const Case cases[] = { { 10.0, 6.0, 0.0f }, { 3.0, 2.0, 1.0f }, { 16.0, 9.0, 0.0f }, { 16.0, 9.0, 1.0f } };
    uint64_t presented = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        m_Layer->bounds = CGRectMake(0.0, 0.0, c.width, c.height);
        DrawFrame(0.0f, c.green, 1.0f, 1.0f);
        ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
        const HostFrameImage& frame = GetPresentedHostFrame();
        EXPECT_EQ(PresentedHostFrameCount(), ++presented);
        const int32_t width = static_cast<int32_t>(c.width * 2.0);
        const int32_t height = static_cast<int32_t>(c.height * 2.0);
        ASSERT_EQ(frame.width, width);
        ASSERT_EQ(frame.height, height);
        ASSERT_EQ(frame.rgba.size(), static_cast<size_t>(width * height * 4));
        const uint8_t green = c.green > 0.0f ? 255 : 0;
        EXPECT_EQ(Pixel(frame, 0, 0), (std::vector<uint8_t> { 0, green, 255, 255 }));
        EXPECT_EQ(Pixel(frame, width - 1, height - 2), (std::vector<uint8_t> { 0, green, 255, 255 }));
        EXPECT_EQ(Pixel(frame, width - 1, height - 1), (std::vector<uint8_t> { 255, 0, 0, 255 }));
    }
}

// Presents at one size trade two buffers and copy nothing until the frame is looked at; rows of
// the wrong size change nothing.
TEST_F(EAGLLayerTest, ReadBackRowsAreExchangedWithThePresentedFrame)
{
    std::vector<uint8_t> rows { 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3 };  // 1 x 3, bottom row first
    const uint8_t* first = rows.data();
    PresentHostFrameBottomRowFirst(1, 3, rows);
    ASSERT_EQ(rows.size(), 12u);
    // The frame has kept the caller's buffer and handed back another of the same size.
    EXPECT_NE(rows.data(), first);
    rows = { 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6 };
    const uint8_t* second = rows.data();
    PresentHostFrameBottomRowFirst(1, 3, rows);
    // The second exchange returns the buffer given in the first, so two buffers simply alternate.
    EXPECT_EQ(rows.data(), first);
    EXPECT_NE(rows.data(), second);
    // Looking at the frame puts the top row first: 4, 5, 6 from the bottom reads as 6, 5, 4.
    EXPECT_EQ(GetPresentedHostFrame().rgba, (std::vector<uint8_t> { 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4 }));

    // A 1 x 3 frame needs 12 bytes. With 8, the caller must keep its buffer, and the count and the
    // frame must stay as they were.
    std::vector<uint8_t> wrong(8, 9);
    {
        DeviceLogCapture log;
        PresentHostFrameBottomRowFirst(1, 3, wrong);
        EXPECT_TRUE(log.Contains("with 8 bytes ignored"));
    }
    EXPECT_EQ(wrong, std::vector<uint8_t>(8, 9));
    EXPECT_EQ(PresentedHostFrameCount(), 2u);
    EXPECT_EQ(GetPresentedHostFrame().rgba, (std::vector<uint8_t> { 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4 }));
}

TEST_F(EAGLLayerTest, WrittenPNGDecodesToThePresentedPixels)
{
    DrawFrame(0.25f, 0.5f, 0.75f, 1.0f);
    ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    const std::string path = TemporaryPath("vorel-layer");
    ASSERT_TRUE(WritePresentedFramePNG(path.c_str()));

    png_image image = {};
    // libpng's simplified reader wants a zeroed struct with the version set before the file is
    // opened.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    // The format is chosen between opening and reading: it selects the conversion, and
    // PNG_IMAGE_SIZE depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> decoded(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr), 0);
    // Removed before the comparisons, so a mismatch leaves no file behind.
    std::remove(path.c_str());
    EXPECT_EQ(image.width, 20u);
    EXPECT_EQ(image.height, 12u);
    EXPECT_EQ(decoded, GetPresentedHostFrame().rgba);
}

TEST_F(EAGLLayerTest, FailuresAreLoggedAndChangeNothing)
{
    // Nothing presented yet: no file.
    const std::string path = TemporaryPath("vorel-nothing");
    {
        DeviceLogCapture log;
        EXPECT_FALSE(WritePresentedFramePNG(path.c_str()));
        EXPECT_TRUE(log.Contains("no frame has been presented"));
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    // A frame has to exist here, so that the next write can fail only because of its path.
    DrawFrame(0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
    {
        DeviceLogCapture log;
        EXPECT_FALSE(WritePresentedFramePNG("/nonexistent-vorel-folder/frame.png"));
        EXPECT_TRUE(log.Contains("/nonexistent-vorel-folder/frame.png cannot be written"));
    }

    // A layer without pixels gives no storage; a detached renderbuffer presents nothing.
    std::shared_ptr<CAEAGLLayer> empty = std::make_shared<CAEAGLLayer>();
    {
        DeviceLogCapture log;
        EXPECT_FALSE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, empty));
        // A null layer is a valid request that detaches the storage, so it succeeds and m_Layer
        // reports 0 again.
        EXPECT_TRUE(m_Context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
        EXPECT_EQ(m_Layer->StorageWidth(), 0);
        EXPECT_FALSE(m_Context->PresentRenderbuffer(GL_RENDERBUFFER));
        EXPECT_TRUE(log.Contains("has no layer storage"));
    }
    // Only the one good present counts; the refused one added nothing.
    EXPECT_EQ(PresentedHostFrameCount(), 1u);

    // Another context that is not current refuses.
    std::shared_ptr<EAGLContext> other = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES3, m_Context->Sharegroup());
    // The new context shares m_Context's objects but is never made current, so being in the same
    // sharegroup is not enough for either call.
    ASSERT_NE(other, nullptr);
    DeviceLogCapture log;
    EXPECT_FALSE(other->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, m_Layer));
    EXPECT_FALSE(other->PresentRenderbuffer(GL_RENDERBUFFER));
}
}
