/*
 * Tests the texture lookup for new particles at two levels. Most tests fill a sampler by hand over
 * a row of two texels and check clipping, tinting, coordinate limits and bilinear blending against
 * worked values. The last one goes through ShapeModule with a real texture, where
 * PrepareForEmission copies the pixels and Emit applies them.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeTextureSampler.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// Red is the lowest byte and alpha the highest. Each argument must be at most 255, or it spills
// into the next channel.
constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// A sampler over `pixels` with the module's default switches.
ShapeTextureSampler MakeSampler(const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    ShapeTextureSampler sampler;
    // Only the address is kept, so the caller's vector must outlive the sampler; a temporary would
    // leave it dangling.
    sampler.pixels = pixels.data();
    sampler.width = width;
    sampler.height = height;
    return sampler;
}

// Four particles of colour `color`, alive.
void ResetParticles(ParticleArrays& particles, uint32_t color)
{
    particles.Resize(4);
    for (size_t index = 0; index < 4; ++index)
    {
        particles.color[index] = color;
        particles.agePercent[index] = 0.0f;
    }
}

void ExpectDead(const ParticleArrays& particles, size_t index, bool dead)
{
    // An age past 100 percent counts as dead; ResetParticles starts from 0.
    EXPECT_EQ(dead, particles.agePercent[index] > 100.0f) << index;
}
}

TEST(ShapeTextureSampler, ClipThresholdRemovesParticlesBelowTheChannel)
{
    // The first texel has alpha 0, so in the row with threshold 0 its particle ends up fully
    // transparent yet must stay alive.
    const std::vector<uint32_t> pixels = {Pack(127, 0, 0, 0), Pack(128, 255, 255, 255)};
    struct Case { int32_t channel; float threshold; bool deadFirst, deadSecond; };
    const Case cases[] = {
        {3, 0.0f, false, false},  // 0 never removes, even on a transparent texel
        {3, 1.0f, true, true},    // 256 removes everything
        {0, 0.5f, true, false},   // red 127 is below 128, 128 is not
    };
    for (const Case& test : cases)
    {
        ShapeTextureSampler sampler = MakeSampler(pixels, 2, 1);
        sampler.clipChannel = test.channel;
        // Repeats the conversion in Init, which these hand-filled samplers do not go through.
        sampler.threshold = int32_t(test.threshold * 256.0f);
        ParticleArrays particles(kMemParticles);
        ResetParticles(particles, 0xFFFFFFFFu);
        // With width 2, u 0.75 is 1.5 and falls in column 1, so lanes 0 and 1 see one texel each.
        // Lanes 2 and 3 repeat them.
        sampler.ModulateParticles(particles, 0, 4, Float4{0.0f, 0.75f, 0.0f, 0.75f}, Float4{});
        ExpectDead(particles, 0, test.deadFirst);
        ExpectDead(particles, 1, test.deadSecond);
    }
}

TEST(ShapeTextureSampler, TintsByTheTexelAndClampsCoordinatesToTheLastTexel)
{
    const std::vector<uint32_t> pixels = {Pack(10, 20, 30, 40), Pack(200, 100, 50, 255)};
    ShapeTextureSampler sampler = MakeSampler(pixels, 2, 1);
    uint32_t texels[4];
    // 0.9999 * 2 is 1.9998, which is column 1. The coordinates 1 and 1.5 are cut to the same
    // value, and with height 1 each v ends in row 0.
    sampler.Sample4(Float4{0.0f, 0.9999f, 1.0f, 1.5f}, Float4{0.0f, 0.0f, 1.0f, 1.0f}, texels);
    EXPECT_EQ(pixels[0], texels[0]);
    EXPECT_EQ(pixels[1], texels[1]);
    EXPECT_EQ(pixels[1], texels[2]);
    EXPECT_EQ(pixels[1], texels[3]);

    // The rounded product: a b / 255 to the nearest integer, 255 giving every byte back.
    EXPECT_EQ(Pack(5, 10, 15, 20), MultiplyPackedColors(Pack(128, 128, 128, 128), Pack(10, 20, 30, 40)));
    EXPECT_EQ(Pack(1, 2, 3, 4), MultiplyPackedColors(Pack(1, 2, 3, 4), 0xFFFFFFFFu));

    // Both switches off: the kept particle's colour is unchanged.
    sampler.colorAffects = sampler.alphaAffects = false;
    ParticleArrays particles(kMemParticles);
    ResetParticles(particles, Pack(1, 2, 3, 4));
    // The threshold is still 0, so ApplyClip goes on to the switches and turns the texel into 255
    // in each byte, the factor that changes nothing.
    sampler.ModulateParticles(particles, 0, 4, Float4{}, Float4{});
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ(Pack(1, 2, 3, 4), particles.color[index]);
}

TEST(ShapeTextureSampler, BilinearBlendsNeverReachTheFarTexel)
{
    const std::vector<uint32_t> pixels = {Pack(0, 0, 0, 255), Pack(255, 255, 255, 255)};
    ShapeTextureSampler sampler = MakeSampler(pixels, 2, 1);
    sampler.bilinear = true;
    uint32_t texels[4];
    // The positions after scaling and the half-texel shift are 0 (held up from -0.5), 0.5, 0.9999
    // and 1.4998. With height 1 both rows are the same, so only the horizontal blend matters.
    sampler.Sample4(Float4{0.0f, 0.5f, 0.74995f, 1.0f}, Float4{}, texels);
    EXPECT_EQ(pixels[0], texels[0]);
    // 255 * 127 is 32385, and the shift by 8 drops the rest of 126.5.
    EXPECT_EQ(126u, texels[1] & 0xFF);  // halfway: weight 127, 255 * 127 >> 8
    EXPECT_EQ(253u, texels[2] & 0xFF);  // almost there: weight 254, still short of 255
    EXPECT_EQ(pixels[1], texels[3]);    // past the last centre both texels are the last
}

TEST(ShapeTextureSampler, ModuleCopiesReadablePixelsAndSkipsLookupsThatDoNotFit)
{
    ScopedTextureTestDevice device;
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32));
    const PackedColorRGBA colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}};
    texture->SetPixels32(0, colors, 4);

    ShapeModule shape(kMemParticles);
    shape.type = kShapeRectangle;
    shape.m_Texture = PPtr<Texture2D>(texture.operator->());
    {
        LogRecorder log;
        texture->SetIsReadable(false);
        shape.PrepareForEmission(Matrix4x4f::identity);
        // Prepares a second time with nothing changed, to show that the message is logged once and
        // not per emission.
        shape.PrepareForEmission(Matrix4x4f::identity);
        EXPECT_EQ(1u, log.WithPrefix("Ensure Read/Write is enabled on the Particle System's Texture.").size());
        texture->SetIsReadable(true);
    }
    shape.m_Texture = PPtr<Texture2D>();
    // Preparing without a texture drops the copied pixels. Assigning the texture again below then
    // makes the module copy it afresh, now that it is readable.
    shape.PrepareForEmission(Matrix4x4f::identity);
    EXPECT_TRUE(shape.m_TexturePixels.empty());
    shape.m_Texture = PPtr<Texture2D>(texture.operator->());
    shape.PrepareForEmission(Matrix4x4f::identity);
    ASSERT_EQ(4u, shape.m_TexturePixels.size());
    // Index 2 is the third colour set above, so the copy keeps the texture's row order with red in
    // the low byte.
    EXPECT_EQ(Pack(0, 0, 255, 255), shape.m_TexturePixels[2]);

    ParticleSystemMainSettings settings(kMemParticles);
    ParticleSystemState state(kMemParticles);
    ParticleArrays particles(kMemParticles);
    auto emit = [&] {
        // White particles take on exactly the texel's colour, so the checks can compare with the
        // pixels directly.
        ResetParticles(particles, 0xFFFFFFFFu);
        for (int axis = 0; axis < 3; ++axis)
            for (size_t index = 0; index < 4; ++index)
                particles.position[axis][index] = particles.velocity[axis][index] = 0.0f;
        shape.Emit(particles, ShapeEmitArguments{settings, state, {}, Matrix4x4f::identity, 0, false, 4});
    };
    emit();
    for (size_t index = 0; index < 4; ++index)
    {
        // The texel under the particle's place on the unit square.
        const size_t column = particles.position[0][index] < 0.0f ? 0 : 1;
        const size_t row = particles.position[1][index] < 0.0f ? 0 : 1;
        EXPECT_EQ(shape.m_TexturePixels[column + 2 * row], particles.color[index]) << index;
    }

    // Resized under the same object: the old pixels no longer cover it and are not read.
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32));
    shape.PrepareForEmission(Matrix4x4f::identity);
    // The module holds 4 pixels where 4 * 4 = 16 are needed, so Init leaves the sampler empty and
    // the particles stay white.
    emit();
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ(0xFFFFFFFFu, particles.color[index]);
}
