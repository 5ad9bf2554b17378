/*
 * Runs a texture conversion on a real OpenGL ES context and compares the texels that come out with
 * those that went in. The fixture loads the blit shader, records the textures it makes and
 * destroys them before the device goes. Results are read back through a framebuffer, so the test
 * sees the GPU texture and not the CPU pixels.
 */
#include "Runtime/GfxDevice/TextureCopy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLContextMap.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// Conversions on the OpenGL ES device, drawn with the project's "Hidden/BlitCopy".
class TextureCopyGLTest : public BuiltinShaderGLESFixture
{
protected:
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        // The base fixture may have skipped or found no device; the capability check and shader
        // loading below need one.
        if (m_Device == nullptr || IsSkipped())
            return;
        if (GetGraphicsCaps().textureCopyMask == 0)
            GTEST_SKIP() << "the context cannot copy images";
        // The filter loads a single shader, and a fatal failure inside the call also ends SetUp.
        ASSERT_NO_FATAL_FAILURE(
            m_Shaders.Load(LoadedBuiltinShaders::FromList(kShaderFolder, [](const std::string& name) { return name == "Hidden/BlitCopy"; })));
    }

    void TearDown() override
    {
        // This clean-up needs a live device, so it precedes the base TearDown. The active target
        // is cleared before the buffers are released.
        if (HasDevice())
        {
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().ReleaseAll();
            // The blit material is destroyed only if shaders were loaded.
            if (m_Shaders.GetCount() != 0)
                Object::DestroySingleObject(GetBlitMaterial(kBlitCopy));
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
        }
        BuiltinShaderGLESFixture::TearDown();
    }

    Texture2D* MakeTexture(TextureFormat format)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Objects.push_back(texture);
        // A non-fatal check, because ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(texture->InitTexture(4, 4, format, 0));
        return texture;
    }

    // The RGBA8 texels of level 0 of the texture, bottom row first, read through a framebuffer of its own.
    std::vector<PackedColorRGBA> ReadTexels(const Texture& texture)
    {
        GLApiLayer& layer = m_Device->GetApi();
        GLContextObject framebuffer = layer.GenFramebuffer();
        // Attaching uses the draw binding and glReadPixels the read binding, so the framebuffer is
        // bound for both.
        layer.BindFramebuffer(0, framebuffer);
        layer.BindFramebuffer(1, framebuffer);
        CallGL<FramebufferTexture2DProc>(layer.gl.glFramebufferTexture2D, GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_TEXTURE_2D),
            GetGLTextureRecord(texture.GetTextureID())->name, 0);
        std::vector<PackedColorRGBA> texels(16);
        CallGL<ReadPixelsProc>(layer.gl.glReadPixels, 0, 0, 4, 4, GLenum(GL_RGBA), GLenum(GL_UNSIGNED_BYTE), static_cast<void*>(texels.data()));
        layer.DeleteFramebuffer(framebuffer, m_Device->GetContextMap()->GetDefaultFramebuffer());
        return texels;
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(TextureCopyGLTest, RGBA32ConvertedToRGB565ReadsBackTheSameColours)
{
    Texture2D* source = MakeTexture(kTexFormatRGBA32);
    // Colours whose channels are all 0 or 255 pass through 5- and 6-bit channels unchanged.
    std::vector<PackedColorRGBA> texels(16);
    // The low three bits of the index select red, green and blue: index 5 gives 255, 0, 255.
    // Indices 8 to 15 repeat the first eight colours.
    for (int32_t index = 0; index < 16; ++index)
        texels[index] = PackedColorRGBA { uint8_t((index & 1) ? 255 : 0), uint8_t((index & 2) ? 255 : 0), uint8_t((index & 4) ? 255 : 0), 255 };
    source->SetPixels32(0, texels.data(), 16);
    source->Apply();
    Texture2D* destination = MakeTexture(kTexFormatRGB565);
    destination->Apply();

    ASSERT_TRUE(Graphics::ConvertTexture(source, 0, destination, 0)) << m_Console->Text();
    const std::vector<PackedColorRGBA> converted = ReadTexels(*destination);
    for (int32_t index = 0; index < 16; ++index)
    {
        EXPECT_EQ(converted[index].r, texels[index].r) << index;
        EXPECT_EQ(converted[index].g, texels[index].g) << index;
        EXPECT_EQ(converted[index].b, texels[index].b) << index;
        // RGB565 stores no alpha, so it reads back as 255.
        EXPECT_EQ(converted[index].a, 255) << index;
    }
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), 0u) << "the temporary went back";
}
