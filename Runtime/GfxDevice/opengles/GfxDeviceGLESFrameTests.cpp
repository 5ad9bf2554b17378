#include <gtest/gtest.h>

#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/opengles/GLContextMap.h"
#include "Runtime/GfxDevice/opengles/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/GLTextureRecord.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"

class GfxDeviceGLESFrameTest : public GfxDeviceGLESFixture
{
protected:
    // A 4 x 4 texture of the graphics format filled with one byte value.
    TextureID Texture(int32_t format)
    {
        const TextureID texture = m_Device->CreateTextureID();
        std::vector<uint8_t> pixels(4 * 4 * 8, 0x40);
        m_Device->UploadTexture2D(texture, 2, pixels.data(), pixels.size(), 4, 4, format, 1, 0, 0);
        m_Textures.push_back(texture);
        return texture;
    }

    void TearDown() override
    {
        for (TextureID texture : m_Textures)
            m_Device->DeleteTexture(texture);
        GfxDeviceGLESFixture::TearDown();
    }

    std::vector<TextureID> m_Textures;
};

TEST_F(GfxDeviceGLESFrameTest, AnUnchangedTargetIsNotSetAgainAndRendersWhereItPoints)
{
    RenderSurfaceBase* color = Color(8);
    RenderSurfaceBase* depth = Depth(8);
    const uint32_t changes = m_Device->GetFrameStats().renderTargetChanges;
    Target(color, depth);
    ClearColor(0, 0, 1);
    Target(color, depth);
    EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, changes + 1);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(m_Device->GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(m_Device->GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(Pixel(3, 3), 0x0000FFFFu);

    // Flag 0x10 binds at once even when nothing changed.
    Target(color, depth, 0x10);
    EXPECT_EQ(m_Device->GetFrameStats().renderTargetChanges, changes + 2);
    EXPECT_FALSE(m_Device->GetFramebufferSet()->IsPassPending());
}

TEST_F(GfxDeviceGLESFrameTest, MipsOfARenderedTargetAreRegeneratedWhenTheNextTargetIsBound)
{
    RenderSurfaceBase* mipped = Color(8, 1, kSurfaceGLESMipmapped | kSurfaceGLESGenerateMips);
    RenderSurfaceBase* other = Color(8);
    Target(mipped, nullptr);
    ClearColor(1, 0, 0);
    EXPECT_EQ(m_Device->GetPendingMipGenerationCount(), 1);

    Target(other, nullptr);
    ClearColor(0, 1, 0);
    EXPECT_EQ(m_Device->GetPendingMipGenerationCount(), 0);

    // Level 2 (2 x 2) of the mipped texture now holds the red the target was cleared to.
    const GLTextureRecord* texture = GetGLTextureRecord(mipped->textureID);
    ASSERT_NE(texture, nullptr);
    GLApiLayer& layer = m_Device->GetApi();
    GLContextObject framebuffer = layer.GenFramebuffer();
    layer.BindFramebuffer(0, framebuffer);
    layer.BindFramebuffer(1, framebuffer);
    CallGL<FramebufferTexture2DProc>(layer.gl.glFramebufferTexture2D, GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_TEXTURE_2D), texture->name, 2);
    uint8_t rgba[4] = {};
    CallGL<ReadPixelsProc>(layer.gl.glReadPixels, 0, 0, 1, 1, GLenum(GL_RGBA), GLenum(GL_UNSIGNED_BYTE), static_cast<void*>(rgba));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    layer.DeleteFramebuffer(framebuffer, m_Device->GetContextMap()->GetDefaultFramebuffer());

    // A destroyed surface leaves the queue.
    Target(mipped, nullptr);
    ClearColor(1, 0, 0);
    Target(other, nullptr);
    m_Device->DestroyRenderSurface(m_Surfaces[0]);
    EXPECT_EQ(m_Device->GetPendingMipGenerationCount(), 0);
}

TEST_F(GfxDeviceGLESFrameTest, CopiesNeedTheSameFormatGroup)
{
    const TextureID rgba8 = Texture(8);
    struct Case { int32_t format; bool copies; };
    const Case cases[] = {{4, true}, {48, false}};
    for (const Case& c : cases)
    {
        m_Console->Clear();
        m_Device->CopyTexture(rgba8, Texture(c.format));
        EXPECT_EQ(m_Console->Contains("can only copy between same texture format groups"), !c.copies) << c.format << m_Console->Text();
    }
    m_Console->Clear();
    m_Device->CopyTexture(TextureID{9999}, rgba8);
    EXPECT_TRUE(m_Console->Contains("Graphics.CopyTexture could not find source GL texture object."));
}

TEST_F(GfxDeviceGLESFrameTest, DeletingATextureClearsTheUnitsThatHoldIt)
{
    const TextureID texture = Texture(8);
    const GLuint name = GetGLTextureRecord(texture)->name;
    m_Device->GetTextureUnits().SetTexture(name, GL_TEXTURE_2D, 0, 0);
    m_Device->GetTextureUnits().SetTexture(name, GL_TEXTURE_2D, 3, 0);
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(GetGLTextureRecord(texture), nullptr);
    EXPECT_EQ(m_Device->GetApi().GetBoundTexture(0), 0u);
    EXPECT_EQ(m_Device->GetApi().GetBoundTexture(3), 0u);
}

TEST_F(GfxDeviceGLESFrameTest, OutOfRangeTextureIdsAreReportedAndKeepNothing)
{
    const TextureID outOfRange{NativeObjectTable::kMaxID + 1};
    const uint8_t pixels[16] = {};
    m_Device->UploadTexture2D(outOfRange, 2, pixels, sizeof(pixels), 2, 2, 8, 1, 0, 0);
    EXPECT_TRUE(m_Console->Contains("Resource ID out of range in GetResource"));
    EXPECT_TRUE(m_Console->Contains("Resource ID out of range in UpdateResource"));
    EXPECT_EQ(m_Device->GetOrCreateTextureRecord(TextureID()), nullptr);
    m_Device->DeleteTexture(outOfRange);
}

TEST_F(GfxDeviceGLESFrameTest, ResolvesCheckTheirSurfaces)
{
    RenderSurfaceBase* depth = Depth(8);
    RenderSurfaceBase* color = Color(8);
    m_Device->ResolveColorSurface(depth, color);
    EXPECT_TRUE(m_Console->Contains("RenderTexture: Resolving non-color surfaces."));
    RenderSurfaceBase* withoutTexture = Color(8, 4);
    m_Device->ResolveColorSurface(color, withoutTexture);
    EXPECT_TRUE(m_Console->Contains("RenderTexture: Resolving NULL buffers."));
}
