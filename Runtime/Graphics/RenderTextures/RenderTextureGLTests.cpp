/*
 * Checks on a GLES device that a render texture created from existing surfaces draws into the same
 * GL texture as they do, and that releasing it leaves that GL texture alive and usable as a
 * target.
 */
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// The GLES device made current for render-texture code; it goes with the current device.
class RenderTextureGLTest : public CurrentGfxDeviceGLESFixture
{
};
}

TEST_F(RenderTextureGLTest, ASharedTemplateIsRenderedIntoAndOutlivesTheTexture)
{
    RenderSurfaceBase* color = Color(8);
    RenderSurfaceBase* depth = Depth(8);
    ASSERT_NE(GetGLTextureRecord(color->textureID), nullptr);
    const GLuint name = GetGLTextureRecord(color->textureID)->name;
    Target(color, depth);
    // Blue first, so that the red read back below can only have come through the texture sharing
    // this storage.
    ClearColor(0, 0, 1);

    {
        ScopedTexture<RenderTexture> texture;
        RenderTextureDescriptor desc = texture->GetDescriptor();
        desc.width = desc.height = 8;
        texture->SetRenderTextureDesc(desc);
        ASSERT_TRUE(texture->Create(color, depth));
        ASSERT_NE(GetGLTextureRecord(texture->GetTextureID()), nullptr);
        EXPECT_EQ(GetGLTextureRecord(texture->GetTextureID())->name, name);

        ASSERT_TRUE(RenderTexture::SetActive(texture.texture));
        ClearColor(1, 0, 0);
        Target(color, depth);
        EXPECT_EQ(Pixel(3, 3), 0xFF0000FFu);

        // Released while the template is the current target: its framebuffer must stay usable.
        texture->Release();
        // The texture's own ID loses its record here, while the template's ID keeps its record and
        // GL name, as checked after the scope.
        EXPECT_EQ(GetGLTextureRecord(texture->GetTextureID()), nullptr);
        Target(color, depth);
        EXPECT_EQ(Pixel(3, 3), 0xFF0000FFu);
    }

    ASSERT_NE(GetGLTextureRecord(color->textureID), nullptr);
    EXPECT_EQ(GetGLTextureRecord(color->textureID)->name, name);
    // One more draw once the texture is gone, since a surviving name alone would not show that the
    // framebuffer still works.
    Target(color, depth);
    ClearColor(0, 1, 0);
    EXPECT_EQ(Pixel(3, 3), 0x00FF00FFu);
    EXPECT_FALSE(m_Console->Contains("incomplete")) << m_Console->Text();
}
