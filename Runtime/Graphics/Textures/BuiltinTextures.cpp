/*
 * Generates the small textures the engine falls back on or uses as lookup tables, and hands them
 * out by name and by dimension. CreateBuiltinTextures fills s_Textures, derives the per-dimension
 * defaults and their shader records from it, and binds the device's built-in texture properties.
 * Before creation, or where a slot stayed empty, the getters return null or an empty id.
 * CleanupBuiltinTextures destroys the textures that still exist, then ResetBuiltinTextures clears
 * the tables, after which creation can run again.
 */
#include "Runtime/Graphics/Textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Indexes s_Textures and s_TextureIDs. The count sizes both arrays, so it must stay last.
enum BuiltinTexture
{
    kNormalMap,
    kWhite,
    kBlack,
    kRandomRotation,
    kRed,
    kGrey,
    kGrayscaleRamp,
    kHalo,
    kAttenuation,
    kBlackCube,
    kDefault2D,
    kDefault3D,
    kDefault2DArray,
    kDefaultCubeArray,
    kDefaultCube,
    kDitherMask2D,
    kDitherMask3D,
    kNHxRoughness,
    kGeneratedTextureCount,
};

enum
{
    kDimensionCount = 7,
    kGeneratedHideFlags = 125,  // generated 2D textures
    kOtherHideFlags = 61,       // cube maps, volumes, arrays and dither masks
    kClampWrap = 1,
};

bool s_Created = false;
Texture* s_Textures[kGeneratedTextureCount] = {};
// Their instance ids: at a tear-down a texture may already have gone with every other object.
InstanceID s_TextureIDs[kGeneratedTextureCount] = {};
// Borrowed pointers into s_Textures, indexed by dimension number. Slot 0 is never filled, and
// slots 1 and 2 share the 2D default.
Texture* s_DefaultForDimension[kDimensionCount] = {};
// One record per dimension, then the flagged 2D record.
ShaderTextureRecord s_DefaultRecords[kDimensionCount + 1];
// xorshift-128 state of the random rotations; never reset, so every creation differs.
uint32_t s_RandomState[4] = { 0, 1, 0x6C078966u, 0x714ACB3Fu };

// One xorshift step: the state words move down by one and the last is mixed from the old first and
// last. From the initial state t is 0, so the first call returns 0x714ACB3F ^ 0xE29 = 0x714AC516.
// The state must never become all zero, or every later result would be zero.
uint32_t NextRandom()
{
    const uint32_t t = s_RandomState[0] ^ (s_RandomState[0] << 11);
    s_RandomState[0] = s_RandomState[1];
    s_RandomState[1] = s_RandomState[2];
    s_RandomState[2] = s_RandomState[3];
    s_RandomState[3] = s_RandomState[3] ^ (s_RandomState[3] >> 19) ^ t ^ (t >> 8);
    return s_RandomState[3];
}

uint8_t UnitToByte(float value)
{
    // Adding 0.5 before the truncating cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 =
    // 128, and 1.0 gives 255.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// The texture comes back awakened but without pixel storage, so each caller still has to run
// InitTexture.
template<class T>
T* ProduceTexture(uint32_t hideFlags)
{
    T* texture = static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(hideFlags);
    return texture;
}

// Accepts null, so callers can pass on the result of a failed creation unchecked.
void Clamp(Texture* texture)
{
    if (texture == nullptr)
        return;
    GLTextureSettings& settings = texture->GetSettingsForEdit();
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kClampWrap;
    texture->ApplySettings();
}

// A generated 2D texture: generate(texel, x, y) writes each texel of level 0, rows from y = 0.
template<class Generate>
Texture2D* CreateBuiltinTexture2D(const char* name, int32_t width, int32_t height, TextureFormat format, int32_t bytesPerTexel, bool mips,
    int32_t colorSpace, Generate generate)
{
    Texture2D* texture = ProduceTexture<Texture2D>(kGeneratedHideFlags);
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(width, height, format, mips ? Texture2D::kMipmapMask : 0, 1, -1))
    {
        Object::DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetColorSpaceRaw(colorSpace);
    texture->SetName(name);
    texture->GetSettingsForEdit().m_Aniso = 0;
    // Unshare first, because the loop writes straight into the texture data object.
    texture->UnshareTextureData();
    // The pointer runs on from row to row without padding, so bytesPerTexel must match the format:
    // a 4 x 4 RGBA32 texture takes exactly 64 bytes.
    uint8_t* texel = texture->GetSharedTextureData()->pixels.data();
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x, texel += bytesPerTexel)
            generate(texel, x, y);
    }
    // Only level 0 has been written, so a texture with mips goes through Apply rather than a plain
    // upload.
    if (mips)
        texture->Apply();
    else
        texture->UploadTexture();
    return texture;
}

Texture2D* CreateSolidTexture(const char* name, int32_t size, bool mips, int32_t colorSpace, const uint8_t (&color)[4])
{
    return CreateBuiltinTexture2D(name, size, size, kTexFormatRGBA32, 4, mips, colorSpace, [&](uint8_t* texel, int32_t, int32_t) { memcpy(texel, color, 4); });
}

Texture2D* CreateBuiltinCubemap(const char* name, const uint8_t (&color)[4])
{
    Cubemap* cubemap = ProduceTexture<Cubemap>(kOtherHideFlags);
    if (cubemap == nullptr)
        return nullptr;
    if (cubemap->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, -1))
    {
        cubemap->SetColorSpaceRaw(1);
        cubemap->SetName(name);
        cubemap->UnshareTextureData();
        // Each face is a separate image at mip 0; one upload after the loop covers all six.
        for (int32_t face = 0; face < 6; ++face)
        {
            ImageReference image;
            if (cubemap->GetPixelsRaw(image, face, 0))
                image.ClearImage(color, 3);
        }
        cubemap->UploadTexture();
    }
    Clamp(cubemap);
    return cubemap;
}

// A 1 x 1 (x 1) volume, array or cube-array texture of 0x80 in every channel of every face.
template<class T>
T* CreateDefaultVolume(const char* name)
{
    T* texture = ProduceTexture<T>(kOtherHideFlags);
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(1, 1, 1, kTexFormatRGBA32, false))
    {
        // The device turned the size down: no default rather than an empty texture.
        Object::DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetColorSpaceRaw(1);
    texture->SetName(name);
    // The byte 0x80 is 128, the same grey as kDefaultGrey, so the defaults look alike in every
    // dimension.
    memset(texture->GetPixelData(), 0x80, size_t(texture->GetDataSize()));
    texture->ApplyPixelChanges(false);
    return texture;
}

// The attenuation format the device asks for; formats without a generator fall back to Alpha8.
TextureFormat ChooseAttenuationFormat()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    int32_t format = caps.defaultFormatByte;
    // At -1 the device has no preference: R16 is taken if the capability check passes, else R8.
    if (format == -1)
        format = caps.IsFormatSupported(21, 0, 0) ? kTexFormatR16 : kTexFormatR8;
    switch (format)
    {
        // These must stay in step with the branches of CreateAttenuationTexture. A format added
        // only here would reach its last branch, which writes one byte per texel.
        case kTexFormatR16:
        case kTexFormatRHalf:
        case kTexFormatRGBAHalf:
        case kTexFormatAlpha8:
        case kTexFormatR8:
            return static_cast<TextureFormat>(format);
        default:
            LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "TextureFormat %d is not supported as attenuation texture, falling back to Alpha8", format);
            return kTexFormatAlpha8;
    }
}

Texture2D* CreateAttenuationTexture()
{
    const TextureFormat format = ChooseAttenuationFormat();
    const int32_t width = 1024;
    Texture2D* texture = nullptr;
    if (format == kTexFormatR16)
    {
        texture = CreateBuiltinTexture2D("VorelAttenuation", width, 1, format, 2, false, 0, [&](uint8_t* texel, int32_t x, int32_t) {
            // Rounds to the nearest of 65536 steps: 0.5 becomes floor(32767.5 + 0.5) = 32768.
            const uint16_t value = static_cast<uint16_t>(std::floor(BuiltinAttenuationValue(x, width) * 65535.0f + 0.5f));
            memcpy(texel, &value, 2);
        });
    }
    else if (format == kTexFormatRHalf || format == kTexFormatRGBAHalf)
    {
        // All channels receive the same value, so a shader may read any of them; a texel is 2
        // bytes for one channel and 8 for four.
        const int32_t channels = format == kTexFormatRHalf ? 1 : 4;
        texture = CreateBuiltinTexture2D("VorelAttenuation", width, 1, format, 2 * channels, false, 0, [&](uint8_t* texel, int32_t x, int32_t) {
            const uint16_t value = FloatToHalf(BuiltinAttenuationValue(x, width));
            for (int32_t channel = 0; channel < channels; ++channel)
                memcpy(texel + 2 * channel, &value, 2);
        });
    }
    else
    {
        texture = CreateBuiltinTexture2D("VorelAttenuation", width, 1, format, 1, false, 0, [&](uint8_t* texel, int32_t x, int32_t) {
            *texel = static_cast<uint8_t>(std::floor(BuiltinAttenuationValue(x, width) * 255.0f + 0.5f));
        });
    }
    // With clamping, a lookup past the end stays on the last texel, which is 0, instead of
    // wrapping to the start of the falloff.
    Clamp(texture);
    return texture;
}

Texture2D* CreateNHxRoughnessTexture()
{
    const int32_t width = 256;
    const int32_t height = 64;
    Texture2D* texture = nullptr;
    // Prefers 16 bits, since R8 leaves only 256 steps for the whole highlight range.
    if (GetGraphicsCaps().IsFormatSupported(21, 0, 0))
    {
        texture = CreateBuiltinTexture2D("VorelNHxRoughness", width, height, kTexFormatR16, 2, false, 0, [&](uint8_t* texel, int32_t x, int32_t y) {
            const uint16_t value = static_cast<uint16_t>(std::floor(BuiltinNHxRoughnessValue(x, y, width, height) * 65535.0f + 0.5f));
            memcpy(texel, &value, 2);
        });
    }
    else
    {
        texture = CreateBuiltinTexture2D("VorelNHxRoughness", width, height, kTexFormatR8, 1, false, 0, [&](uint8_t* texel, int32_t x, int32_t y) {
            *texel = static_cast<uint8_t>(std::floor(BuiltinNHxRoughnessValue(x, y, width, height) * 255.0f + 0.5f));
        });
    }
    Clamp(texture);
    return texture;
}

void CreateDitherMasks()
{
    // Sixteen layers of 4 x 4 texels, one byte each. The same bytes serve both masks: layer 5
    // starts at byte 80, which is row 20 of the 4 x 64 texture and slice 5 of the volume.
    uint8_t layers[256];
    for (int32_t layer = 0; layer < 16; ++layer)
        FillDitherLayer(layer, layers + 16 * layer);

    Texture2D* mask2D = ProduceTexture<Texture2D>(kOtherHideFlags);
    // Stored before InitTexture, so CleanupBuiltinTextures also finds a mask whose initialisation
    // failed.
    s_Textures[kDitherMask2D] = mask2D;
    if (mask2D != nullptr && mask2D->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, -1))
    {
        mask2D->SetName("VorelDitherMask2D");
        mask2D->SetFilterMode(0);
        mask2D->UnshareTextureData();
        memcpy(mask2D->GetSharedTextureData()->pixels.data(), layers, sizeof(layers));
    }
    if (GetGraphicsCaps().has3DTextures)
    {
        Texture3D* mask3D = ProduceTexture<Texture3D>(kOtherHideFlags);
        s_Textures[kDitherMask3D] = mask3D;
        if (mask3D != nullptr && mask3D->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
        {
            mask3D->SetName("VorelDitherMask3D");
            mask3D->SetFilterMode(0);
            memcpy(mask3D->GetPixelData(), layers, sizeof(layers));
            mask3D->ApplyPixelChanges(false);
        }
    }
    // InitTexture may have failed above, so the data is checked again before the upload.
    if (mask2D != nullptr && mask2D->GetSharedTextureData() != nullptr)
        mask2D->UploadTexture();
}

// Copies the current texture ids into the shader records, so it must run after the defaults are
// chosen. A dimension without a texture gets id 0 but keeps its dimension number.
void SetDefaultRecords()
{
    FastPropertyName defaultName;
    defaultName.Init("default TexEnvs");
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
    {
        Texture* texture = s_DefaultForDimension[dimension];
        SetTexturePropertyChecked(s_DefaultRecords[dimension], texture != nullptr ? static_cast<int32_t>(texture->GetTextureID().m_ID) : 0, dimension, 0, 0,
            defaultName.index);
    }
    // The extra record repeats the 2D default with the last argument set to 1;
    // GetDefaultTextureForDimension returns it for a nonzero flag.
    Texture* texture2D = s_DefaultForDimension[2];
    SetTexturePropertyChecked(s_DefaultRecords[kDimensionCount], texture2D != nullptr ? static_cast<int32_t>(texture2D->GetTextureID().m_ID) : 0, 2, 0, 1,
        defaultName.index);
}

// Binds the device's built-in texture properties 0-20 to the textures they name.
void BindBuiltinTextureProperties()
{
    if (!IsGfxDevice())
        return;
    // The position in this list is the property index, so entries must not be reordered: index 7
    // is the normal map, index 16 the 3D dither mask.
    const BuiltinTexture bindings[] = {
        kWhite, kBlack, kRed, kGrey, kGrey, kGrayscaleRamp, kGrayscaleRamp, kNormalMap, kBlackCube, kBlack, kBlack, kBlack, kWhite, kBlack, kBlack,
        kBlack, kDitherMask3D, kDitherMask2D, kRandomRotation, kNHxRoughness, kBlackCube,
    };
    for (int32_t index = 0; index < static_cast<int32_t>(sizeof(bindings) / sizeof(bindings[0])); ++index)
    {
        const Texture* texture = s_Textures[bindings[index]];
        // An empty slot is still bound, as id 0 with dimension 0; without 3D texture support that
        // happens at index 16.
        SetBuiltinTextureProperty(GetGfxDevice(), index, texture != nullptr ? static_cast<int32_t>(texture->GetTextureID().m_ID) : 0, texture != nullptr ? texture->GetDimension() : 0);
    }
}

void Remember(BuiltinTexture which, Texture* texture)
{
    s_Textures[which] = texture;
}
}

// Layer n sets n texels up to layer 7 and n + 1 from layer 8, so layer 0 is empty, layer 15 is
// full and the count steps from 7 to 9. Layer 15 - n is the exact inverse of layer n.
void FillDitherLayer(int32_t layer, uint8_t texels[16])
{
    // The values 0 to 7 occur once each. The eight 9s lie above every threshold, so they stay
    // clear through layer 7 and are set from layer 8 on.
    static const uint8_t kThresholds[16] = { 0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5 };
    for (int32_t j = 0; j < 16; ++j)
    {
        const bool set = layer <= 7 ? kThresholds[j] < layer : kThresholds[j] >= 15 - layer;
        texels[j] = set ? 255 : 0;
    }
}

float BuiltinAttenuationValue(int32_t i, int32_t width)
{
    // The last texel is forced to 0 so that clamped lookups beyond the range give no light; its
    // own position would be only 1023/1024 at width 1024.
    if (i >= width - 1)
        return 0.0f;
    return LightFalloffAttenuation(static_cast<float>(i) / static_cast<float>(width));
}

float BuiltinNHxRoughnessValue(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The fourth root means x stores the cosine to the fourth power. Column 128 of 256 already
    // stands for about 0.84, so half the columns cover the narrow range near 1 where highlights
    // change fastest.
    const float nh = std::pow(static_cast<float>(x) / static_cast<float>(width - 1), 0.25f);
    // Subtracting half a row keeps r below 1: row 63 of 64 gives 63 / 63.5, about 0.992.
    const float r = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    // The scale and offset hold the logarithm's argument between 0.03 and 0.998, so log2 never
    // reaches 0 and the division stays finite. Squaring below removes the minus sign. At r = 0, n
    // is about 3 million; in row 63 it is about 1.1.
    const float exponentBase = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float n = exponentBase * exponentBase * 0.25f;
    // A power highlight with the usual (n + 2) / 2π normalisation, scaled down and clamped to fit
    // a texel.
    float v = std::clamp(std::pow(nh, n) * (n + 2.0f) / 6.2831855f / 445.72195f, 0.0f, 1.0f);
    // The standard sRGB encoding curve, which gives dark values more of the integer steps. A value
    // of 1 maps to itself and skips both branches.
    if (v <= 0.0031308f)
        v *= 12.92f;
    else if (v < 1.0f)
        v = 1.055f * std::pow(v, 0.41666667f) - 0.055f;
    // Fades the peak in the last column for the smallest r. With 64 rows this touches rows 0 to 3:
    // row 0 becomes 0, and row 2 keeps about 63 percent.
    if (x >= width - 1 && r <= 0.05f)
        v *= r / 0.05f;
    return v;
}

void CreateBuiltinTextures()
{
    if (s_Created)
        return;
    // Set before the work starts, so a repeated call returns at once even if some textures failed;
    // only ResetBuiltinTextures allows another attempt.
    s_Created = true;

    const uint8_t kFlatNormal[4] = { 127, 127, 255, 255 };
    const uint8_t kOpaqueWhite[4] = { 255, 255, 255, 255 };
    const uint8_t kClear[4] = { 0, 0, 0, 0 };
    const uint8_t kRedColor[4] = { 255, 0, 0, 0 };
    const uint8_t kGreyColor[4] = { 127, 127, 127, 127 };
    const uint8_t kDefaultGrey[4] = { 128, 128, 128, 128 };

    Remember(kNormalMap, CreateSolidTexture("VorelNormalMap", 4, false, 0, kFlatNormal));
    Remember(kWhite, CreateSolidTexture("VorelWhite", 4, false, 1, kOpaqueWhite));
    Remember(kBlack, CreateSolidTexture("VorelBlack", 4, false, 1, kClear));
    Remember(kRandomRotation, CreateBuiltinTexture2D("VorelRandomRotation", 16, 16, kTexFormatRGBA32, 4, false, 0, [](uint8_t* texel, int32_t, int32_t) {
        // The low 23 bits times 2^-23 give a fraction in [0, 1), scaled to a full turn: 0x400000
        // yields 0.5 and so an angle of π.
        const float angle = static_cast<float>(NextRandom() & 0x7FFFFFu) * 1.1920929e-7f * 6.2831855f;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        // Stores the rotation matrix c, -s, s, c in the four channels, moved from [-1, 1] to [0,
        // 1]. An angle of 0 gives 255, 128, 128, 255.
        texel[0] = texel[3] = UnitToByte(c * 0.5f + 0.5f);
        texel[1] = UnitToByte(0.5f - s * 0.5f);
        texel[2] = UnitToByte(s * 0.5f + 0.5f);
    }));
    Remember(kRed, CreateSolidTexture("VorelRed", 4, true, 1, kRedColor));
    Remember(kGrey, CreateSolidTexture("VorelGrey", 4, false, 1, kGreyColor));
    Remember(kGrayscaleRamp, CreateBuiltinTexture2D("VorelGrayscaleRamp", 256, 2, kTexFormatRGBA32, 4, false, 0, [](uint8_t* texel, int32_t x, int32_t) {
        // x is written as a byte, so the width of 256 maps each column to its own grey level.
        memset(texel, x, 4);
    }));
    // Wrapping would let filtering at the white end blend with the black start.
    Clamp(s_Textures[kGrayscaleRamp]);
    Remember(kHalo, CreateBuiltinTexture2D("VorelHalo", 64, 64, kTexFormatAlpha8, 1, false, 0, [](uint8_t* texel, int32_t x, int32_t y) {
        const float halfWidth = 32.0f;
        // Measures from texel centres, which puts the middle between texels 31 and 32 and keeps
        // the halo symmetric: x = 0 gives -0.984 and x = 63 gives 0.984. Corners lie beyond radius
        // 1 and become 0.
        const float dx = (static_cast<float>(x) - halfWidth + 0.5f) / halfWidth;
        const float dy = (static_cast<float>(y) - halfWidth + 0.5f) / halfWidth;
        *texel = static_cast<uint8_t>(std::floor((1.0f - std::min(dx * dx + dy * dy, 1.0f)) * 255.0f + 0.5f));
    }));
    Clamp(s_Textures[kHalo]);
    Remember(kAttenuation, CreateAttenuationTexture());

    Remember(kBlackCube, CreateBuiltinCubemap("VorelBlackCube", kClear));
    Remember(kDefault2D, CreateSolidTexture("VorelDefault2D", 16, false, 1, kDefaultGrey));
    s_DefaultForDimension[2] = s_Textures[kDefault2D];
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Unsupported dimensions keep a null default, and their records therefore hold id 0.
    if (caps.has3DTextures)
    {
        Remember(kDefault3D, CreateDefaultVolume<Texture3D>("VorelDefault3D"));
        s_DefaultForDimension[3] = s_Textures[kDefault3D];
    }
    if (caps.has3DAndArrayTextures)
    {
        Remember(kDefault2DArray, CreateDefaultVolume<Texture2DArray>("VorelDefault2DArray"));
        s_DefaultForDimension[5] = s_Textures[kDefault2DArray];
    }
    if (caps.HasCubeMapArrays())
    {
        Remember(kDefaultCubeArray, CreateDefaultVolume<CubemapArray>("VorelDefaultCubeArray"));
        s_DefaultForDimension[6] = s_Textures[kDefaultCubeArray];
    }
    Remember(kDefaultCube, CreateBuiltinCubemap("VorelDefaultCube", kDefaultGrey));
    s_DefaultForDimension[4] = s_Textures[kDefaultCube];
    SetDefaultRecords();

    CreateDitherMasks();
    Remember(kNHxRoughness, CreateNHxRoughnessTexture());
    // Follows SetDefaultRecords, so the 2D fallback for dimension 1 reaches
    // GetDefaultTextureIDForDimension but not the shader record.
    s_DefaultForDimension[1] = s_DefaultForDimension[2];
    // Must come after the dither masks and the roughness table, since it reads their ids from
    // s_Textures.
    BindBuiltinTextureProperties();

    for (int32_t index = 0; index < kGeneratedTextureCount; ++index)
        s_TextureIDs[index] = s_Textures[index] != nullptr ? s_Textures[index]->GetInstanceID() : InstanceID();
}

// Forgets the textures without destroying them. Any still alive would no longer be found by
// CleanupBuiltinTextures, so it suits a state where the objects are already gone.
void ResetBuiltinTextures()
{
    s_Created = false;
    for (int32_t index = 0; index < kGeneratedTextureCount; ++index)
    {
        s_Textures[index] = nullptr;
        s_TextureIDs[index] = InstanceID();
    }
    for (Texture*& texture : s_DefaultForDimension)
        texture = nullptr;
    for (ShaderTextureRecord& record : s_DefaultRecords)
        record = ShaderTextureRecord();
}

void CleanupBuiltinTextures()
{
    for (int32_t index = 0; index < kGeneratedTextureCount; ++index)
    {
        Texture* texture = s_Textures[index];
        // The stored pointer may be stale, so it is only compared with what the id resolves to,
        // and used once they match.
        if (texture != nullptr && Object::IDToPointer(s_TextureIDs[index]) == texture)
            Object::DestroySingleObject(texture);
    }
    ResetBuiltinTextures();
}

Texture2D* GetWhiteTexture()
{
    return static_cast<Texture2D*>(s_Textures[kWhite]);
}

Texture2D* GetBlackTexture()
{
    return static_cast<Texture2D*>(s_Textures[kBlack]);
}

Texture2D* GetHaloTexture()
{
    return static_cast<Texture2D*>(s_Textures[kHalo]);
}

Texture2D* GetAttenuationTexture()
{
    return static_cast<Texture2D*>(s_Textures[kAttenuation]);
}

Texture2D* GetBlackCubeTexture()
{
    // The cast holds because Cubemap derives from Texture2D; the object behind it is a cube map.
    return static_cast<Texture2D*>(s_Textures[kBlackCube]);
}

TextureID GetBlackTextureID()
{
    return s_Textures[kBlack] != nullptr ? s_Textures[kBlack]->GetTextureID() : TextureID();
}

TextureID GetBlackCubeTextureID()
{
    return s_Textures[kBlackCube] != nullptr ? s_Textures[kBlackCube]->GetTextureID() : TextureID();
}

// A nonzero flag returns the flagged 2D record whatever the dimension. Otherwise an out-of-range
// dimension, such as 9, uses record 0. The reference points at static storage, so its contents
// change when the tables are reset or refilled.
const ShaderTextureRecord& GetDefaultTextureForDimension(int32_t dimension, int32_t flag)
{
    if (flag != 0)
        return s_DefaultRecords[kDimensionCount];
    if (dimension < 0 || dimension >= kDimensionCount)
        dimension = 0;
    return s_DefaultRecords[dimension];
}

TextureID GetDefaultTextureIDForDimension(int32_t dimension)
{
    // Unlike the record lookup, an out-of-range dimension gives an empty id here.
    if (dimension < 0 || dimension >= kDimensionCount || s_DefaultForDimension[dimension] == nullptr)
        return TextureID();
    return s_DefaultForDimension[dimension]->GetTextureID();
}
