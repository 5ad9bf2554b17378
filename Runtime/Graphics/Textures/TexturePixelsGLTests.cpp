/*
 * Draws textures through the OpenGL ES device and compares the pixels read back with the CPU data
 * they came from. One test blits each listed builtin texture to a target of its own size, the
 * other samples a cube with a small shader that maps columns to faces and rows to levels. Both
 * make a colour target current with ColorTarget before drawing and read it with Row afterwards.
 * The expected bytes come from the texture data or from FaceColour, so filling and checking share
 * one source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Testing/Rendering/GLTestProgram.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// Textures uploaded through the real OpenGL ES device, drawn and read back from RGBA8 targets.
class TexturePixelsGLTest : public CurrentGfxDeviceGLESFixture
{
protected:
    // The builtin textures are cleaned up before the base class tears down, while the device they
    // were uploaded to is still there. The null check covers a fixture that has no device.
    void TearDown() override
    {
        if (m_Device != nullptr && IsGfxDevice())
            CleanupBuiltinTextures();
        CurrentGfxDeviceGLESFixture::TearDown();
    }

    // A width x height RGBA8 colour target made current.
    void ColorTarget(int32_t width, int32_t height)
    {
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), width, height, 1, 1, 2, 0, 0));
        Target(m_Surfaces.back(), nullptr);
        // Grey marks pixels that the draw missed, so they do not pass for black or white texels.
        ClearColor(0.5f, 0.5f, 0.5f);
    }

    // The current target's pixels from (0, y), count of them, as RGBA bytes.
    std::vector<uint8_t> Row(int32_t y, int32_t count)
    {
        std::vector<uint8_t> rgba(4 * size_t(count));
        EXPECT_TRUE(m_Device->ReadScreenPixels(0, y, count, 1, rgba.data()));
        return rgba;
    }
};

// Returns null when no texture has the name. The dimension check must come before the cast result
// is used as a plain 2D texture, since the search also takes in derived types.
Texture2D* FindBuiltin(const char* name)
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Texture2D::s_TypeRecord, textures, false);
    for (Object* object : textures)
        if (std::string(object->GetName()) == name && static_cast<Texture*>(object)->GetDimension() == 2)
            return static_cast<Texture2D*>(object);
    return nullptr;
}

// Which of RGBA a format stores: the others are the sampler's fill-ins.
uint32_t StoredChannels(TextureFormat format)
{
    // Bit c stands for channel c in RGBA order: 8 is alpha alone, 1 is red alone and 15 is all
    // four.
    switch (format)
    {
        case kTexFormatAlpha8: return 8;
        case kTexFormatR8:
        case kTexFormatR16:
        case kTexFormatRHalf: return 1;
        default: return 15;
    }
}

// Clamps first, then rounds to nearest, so 0.5 becomes 127.5 and then 128, and values above 1
// become 255.
uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

// Face colours of a cube: level 0 and level 1 differ so that a read of level 1 is seen as such.
void FaceColour(int32_t face, int32_t level, uint8_t rgba[4])
{
    // Faces 0 to 5 stay within a byte: red runs from 10 to 210 and green from 250 down to 100.
    // Each face thus has its own colour, and blue alone tells the levels apart.
    rgba[0] = uint8_t(40 * face + 10);
    rgba[1] = uint8_t(250 - 30 * face);
    rgba[2] = uint8_t(level == 0 ? 20 : 200);
    rgba[3] = uint8_t(255 - face);
}

// Samples a cube along +x, -x, +y, -y, +z, -z in columns 0-5, at the level of the row.
const char kCubeVertex[] =
    "#version 300 es\n"
    "void main()\n{\n"
    "    gl_Position = vec4(gl_VertexID == 2 ? 3.0 : -1.0, gl_VertexID == 0 ? 3.0 : -1.0, 0.0, 1.0);\n}\n";
// Pixel centres lie at halves, so column 3 has x = 3.5 and becomes 3: odd gives a negative sign
// and below 4 gives the y axis, hence -y. Likewise row 1 has y = 1.5, and floor turns it into
// level 1.
const char kCubeFragment[] =
    "#version 300 es\n"
    "precision highp float;\n"
    "uniform highp samplerCube cube;\n"
    "out vec4 fragColor;\n"
    "void main()\n{\n"
    "    int column = int(gl_FragCoord.x);\n"
    "    float sign = (column & 1) == 0 ? 1.0 : -1.0;\n"
    "    vec3 direction = column < 2 ? vec3(sign, 0.0, 0.0) : column < 4 ? vec3(0.0, sign, 0.0) : vec3(0.0, 0.0, sign);\n"
    "    fragColor = textureLod(cube, direction, floor(gl_FragCoord.y));\n}\n";
}

TEST_F(TexturePixelsGLTest, BuiltinTexturesDrawAsTheirTexels)
{
    CreateBuiltinTextures();
    GLApiLayer& layer = m_Device->GetApi();
    GLBlitProgram blit = {};
    ASSERT_TRUE(EnsureBlitProgram(layer, blit, true, false));

    const char* names[] = {"VorelNormalMap", "VorelWhite", "VorelBlack", "VorelRandomRotation", "VorelRed", "VorelGrey",
        "VorelGrayscaleRamp", "VorelHalo", "VorelAttenuation", "VorelDefault2D", "VorelNHxRoughness"};
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        Texture2D* texture = FindBuiltin(name);
        ASSERT_NE(texture, nullptr);
        const SharedTextureData* data = texture->GetSharedTextureData();
        ASSERT_NE(data, nullptr);
        const GLTextureRecord* record = GetGLTextureRecord(texture->GetTextureID());
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->name, 0u);
        texture->SetFilterMode(0);
        texture->ApplySettings();

        // With the target as large as the texture, target pixel (x, y) shows texel (x, y) and the
        // two can be compared directly.
        ColorTarget(data->width, data->height);
        BlitTexture(layer, blit, record->name, GL_TEXTURE_2D, nullptr);
        // Channels that the format does not store are left out of the comparison, because the
        // sampler fills them in and the CPU data says nothing about them.
        const uint32_t channels = StoredChannels(data->format);
        const int32_t texelBytes = int32_t(CalculateImageSize(1, 1, data->format));
        // 8-bit texels come back exactly; 16-bit ones are rounded by the driver into the 8-bit
        // target, which may land one step off at halfway values.
        const int32_t tolerance = data->format == kTexFormatR16 ? 1 : 0;
        int32_t mismatches = 0;
        for (int32_t y = 0; y < data->height; ++y)
        {
            const std::vector<uint8_t> row = Row(y, data->width);
            for (int32_t x = 0; x < data->width; ++x)
            {
                // Rows are packed without padding and are read in the same order as the target's
                // rows, with no flip.
                const uint8_t* source = data->pixels.data() + size_t(y * data->width + x) * texelBytes;
                const ColorRGBAf texel = UnpackPixelRGBAf(source, data->format);
                const float expected[4] = {texel.r, texel.g, texel.b, texel.a};
                // The shift binds before the mask, so channels of 8 compares only c = 3. The
                // counter is raised only on a real mismatch; the first four are reported in full
                // and the rest only counted.
                for (int32_t c = 0; c < 4; ++c)
                    if ((channels >> c & 1) != 0 && std::abs(row[4 * x + c] - ToByte(expected[c])) > tolerance && mismatches++ < 4)
                        ADD_FAILURE() << "texel (" << x << ", " << y << ") channel " << c << ": " << int(row[4 * x + c])
                                      << " for " << int(ToByte(expected[c]));
            }
        }
        EXPECT_EQ(mismatches, 0);

        if (std::string(name) == "VorelAttenuation")
        {
            const uint32_t stored = channels == 8 ? 3 : 0;
            // The comparison above would still pass if the texture's contents changed, so one
            // texel is pinned to a fixed value. Reading 513 pixels makes column 512 the last one,
            // and the value sits in alpha or red depending on the format.
            EXPECT_EQ(Row(0, 513)[4 * 512 + stored], 19);
        }
    }
    DestroyBlitProgram(layer, blit);
}

TEST_F(TexturePixelsGLTest, ACubeReadsEachFaceColourAtLevelsZeroAndOne)
{
    ScopedTexture<Cubemap> cube;
    ASSERT_TRUE(cube->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask));
    SharedTextureData& data = *cube->GetSharedTextureData();
    // The shader reads level 1, so a cube with only one level would make the test meaningless.
    ASSERT_GE(data.mipCount, 2);
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t level = 0; level < data.mipCount; ++level)
        {
            uint8_t colour[4];
            // Levels beyond the first all take the level 1 colour; only levels 0 and 1 are read
            // back.
            FaceColour(face, level == 0 ? 0 : 1, colour);
            // Offsets are relative to the start of a face. At 4 bytes per pixel level 0 covers
            // bytes 0 to 63 and level 1 bytes 64 to 79, while the faces themselves lie imageSize
            // apart.
            const uint64_t begin = CalculateMipMapOffset(4, 4, kTexFormatRGBA32, level);
            const uint64_t end = CalculateMipMapOffset(4, 4, kTexFormatRGBA32, level + 1);
            for (uint64_t i = begin; i < end; i += 4)
                memcpy(data.pixels.data() + face * data.imageSize + i, colour, 4);
        }
    cube->SetFilterMode(0);
    // The pixels were written straight into the shared data, so the upload has to come after the
    // loop for the device to see them.
    cube->UploadTexture();
    cube->ApplySettings();
    const GLTextureRecord* record = GetGLTextureRecord(cube->GetTextureID());
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->name, 0u);

    GLApiLayer& layer = m_Device->GetApi();
    GLuint program = LinkTestProgram(layer, kCubeVertex, kCubeFragment);
    ASSERT_NE(program, 0u);

    ColorTarget(8, 8);
    layer.UseProgram(program, false);
    layer.BindTextureToUnit(0, record->name, GL_TEXTURE_CUBE_MAP);
    // A uniform is set on the program in use, so UseProgram must come first. The value 0 names the
    // texture unit bound just above.
    layer.gl.glUniform1i(layer.gl.glGetUniformLocation(program, "cube"), 0);
    // Blending, depth, stencil or culling state left by earlier work could alter or drop the
    // pixels, and the bytes are compared exactly.
    layer.Disable(kGLBlend);
    layer.Disable(kGLDepthTest);
    layer.Disable(kGLStencilTest);
    layer.SetCullMode(0);
    // The vertex shader derives its positions from gl_VertexID: (-1, 3), (-1, -1) and (3, -1) form
    // one triangle that covers the whole target.
    layer.DrawArrays(0, 0, 3, 1);

    for (int32_t level = 0; level < 2; ++level)
    {
        // Only six of the eight columns are checked, as the shader repeats the z faces in columns
        // 6 and 7.
        const std::vector<uint8_t> row = Row(level, 6);
        for (int32_t face = 0; face < 6; ++face)
        {
            uint8_t colour[4];
            FaceColour(face, level, colour);
            // No tolerance is needed: each face has a single colour per level, and 8-bit values
            // pass through the RGBA8 target unchanged.
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_EQ(row[4 * face + c], colour[c]) << "face " << face << " level " << level << " channel " << c;
        }
    }
    DeleteProgram(layer, program);
}
