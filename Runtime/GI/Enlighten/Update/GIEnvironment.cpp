/*
 * Turns the scene's ambient settings into six cube faces of linear float texels, and hashes the
 * same settings so that a change can be noticed without building the faces. RenderEnvironment and
 * ComputeEnvironmentHash choose their branch alike: a skybox material first, then trilight, then
 * one flat colour taken from the sky colour. Skybox mode without a material therefore ends in the
 * flat colour on both sides. An input added to one of the two has to be added to the other, or its
 * changes go unnoticed.
 */
#include "Runtime/GI/Enlighten/Update/GIEnvironment.h"

#include <algorithm>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"
#include "Runtime/GI/Enlighten/Update/GISkyboxEnvironment.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/Material.h"

namespace
{
constexpr uint32_t kEnvironmentHashConstant = 0x0C02D526u;

ColorRGBAf Linearised(const ColorRGBAf& colour)
{
    return ColorRGBAf(GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b), colour.a);
}

// Rounds to the nearest of 256 steps: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps the cast within
// a byte, so values above 1 end at 255.
uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void FillFace(float* buffer, int32_t resolution, int32_t face, const ColorRGBAf& linear)
{
    // Faces lie one after another with four floats a texel: at resolution 16, face 2 starts at
    // float 2 x 256 x 4 = 2048.
    float* texel = buffer + size_t(face) * size_t(resolution) * size_t(resolution) * 4;
    for (int32_t i = 0; i < resolution * resolution; ++i, texel += 4)
    {
        texel[0] = linear.r;
        texel[1] = linear.g;
        texel[2] = linear.b;
        texel[3] = linear.a;
    }
}

void RenderTrilight(const RenderSettings& settings, int32_t resolution, float* buffer)
{
    // Indexed by face number: the sky colour goes to face 2 (+Y), the ground colour to face 3
    // (-Y), and the four sides share the equator colour.
    const ColorRGBAf* const faceColours[6] = { &settings.m_AmbientEquatorColor, &settings.m_AmbientEquatorColor, &settings.m_AmbientSkyColor,
        &settings.m_AmbientGroundColor, &settings.m_AmbientEquatorColor, &settings.m_AmbientEquatorColor };
    for (int32_t face = 0; face < 6; ++face)
    {
        const ColorRGBAf& colour = *faceColours[face];
        const uint8_t argb[4] = { ToByte(colour.a), ToByte(colour.r), ToByte(colour.g), ToByte(colour.b) };
        // A uniform face converts like one texel: the conversion depends on nothing but its value.
        float converted[4];
        ConvertEnvironmentFace(converted, 1.0f, argb, 1, 4, 0, true);
        // The conversion writes 1 as alpha, so a trilight face does not carry the setting's own
        // alpha, while the flat colour does.
        const ColorRGBAf linear(converted[0], converted[1], converted[2], converted[3]);
        FillFace(buffer, resolution, face, linear);
    }
}

float ConvertComponent(float value, float scale, bool convert)
{
    // The scale acts on gamma values in both cases: a linear input is taken to gamma first, scaled
    // and brought back, so a scale of 1 returns it nearly unchanged.
    return convert ? GammaToLinearSpace(scale * value) : GammaToLinearSpace(scale * LinearToGammaSpace(value));
}

// A face of A, R, G, B texels (components times unit), rows pitch components apart.
template<class Component>
void ConvertFaceTexels(float* buffer, float scale, const Component* argb, int32_t resolution, size_t pitch, float unit, int32_t face, bool convert)
{
    float* texel = buffer + size_t(face) * size_t(resolution) * size_t(resolution) * 4;
    for (int32_t y = 0; y < resolution; ++y)
    {
        // The pitch may exceed resolution x 4; the padding at the end of a row is then skipped.
        const Component* source = argb + size_t(y) * pitch;
        for (int32_t x = 0; x < resolution; ++x, source += 4, texel += 4)
        {
            // Alpha comes first in the source, so red, channel 0, reads source[1], and source[0]
            // is left unread.
            for (int32_t channel = 0; channel < 3; ++channel)
                texel[channel] = ConvertComponent(float(source[channel + 1]) * unit, scale, convert);
            texel[3] = 1.0f;
        }
    }
}
}

Material* GetEnvironmentSkybox()
{
    const RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr || settings->m_AmbientMode != kAmbientSkybox)
        return nullptr;
    return settings->m_SkyboxMaterial;
}

void FillEnvironmentWithColor(int32_t resolution, float* buffer, const ColorRGBAf& gammaColor)
{
    const ColorRGBAf linear = Linearised(gammaColor);
    for (int32_t face = 0; face < 6; ++face)
        FillFace(buffer, resolution, face, linear);
}

void ConvertEnvironmentFace(float* buffer, float scale, const uint8_t* argb, int32_t resolution, int32_t pitch, int32_t face, bool convert)
{
    ConvertFaceTexels(buffer, scale, argb, resolution, size_t(pitch), 1.0f / 255.0f, face, convert);
}

void ConvertEnvironmentFaceFloat(float* buffer, float scale, const float* argb, int32_t resolution, int32_t pitchFloats, int32_t face, bool convert)
{
    ConvertFaceTexels(buffer, scale, argb, resolution, size_t(pitchFloats), 1.0f, face, convert);
}

bool RenderEnvironment(int32_t resolution, float* buffer)
{
    const RenderSettings* settings = GetRenderSettings();
    if (buffer == nullptr || settings == nullptr)
        return false;
    // A skybox that fails to render returns false and does not fall back to the flat colour.
    if (Material* skybox = GetEnvironmentSkybox())
        return RenderSkyboxEnvironment(*skybox, resolution, buffer);
    if (settings->m_AmbientMode == kAmbientTrilight)
        RenderTrilight(*settings, resolution, buffer);
    else
        FillEnvironmentWithColor(resolution, buffer, settings->m_AmbientSkyColor);
    return true;
}

Hash128 ComputeEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettings();
    if (settings == nullptr)
        return ZeroHash128();
    Hash128 hash = ZeroHash128();
    if (Material* skybox = GetEnvironmentSkybox())
    {
        // Assigned, not fed: the material's hash becomes the seed of the feeds that follow.
        hash = HashMaterialForGI(skybox);
        const Hash128 sun = HashQuantizedVector3(GetSkyboxSunDirection());
        const uint8_t zeros[16] = {};
        FeedHash128(hash, zeros, sizeof(zeros));
        FeedHash128(hash, sun.hashData.bytes, 16);
        FeedHashValue(hash, settings->m_AmbientIntensity);
    }
    else if (settings->m_AmbientMode == kAmbientTrilight)
    {
        // Hashes the float colours, while the faces are built from bytes, so a change too small to
        // move a byte still gives a new hash.
        FeedHashValue(hash, Linearised(settings->m_AmbientSkyColor));
        FeedHashValue(hash, Linearised(settings->m_AmbientEquatorColor));
        FeedHashValue(hash, Linearised(settings->m_AmbientGroundColor));
    }
    else
    {
        const ColorRGBAf& sky = settings->m_AmbientSkyColor;
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            FeedHashValue(hash, Linearised(sky));
    }
    // Keeps modes apart that would otherwise hash alike, such as skybox mode without a material
    // and a flat mode with the same sky colour.
    FeedHashValue(hash, settings->m_AmbientMode);
    FeedHashValue(hash, kEnvironmentHashConstant);
    return hash;
}
