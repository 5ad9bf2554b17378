/*
 * Builds four small textures in code and keeps them in a table indexed by an enum, which the
 * getters read. One helper creates a texture object, fills its texels from a callback and finishes
 * its set-up. Creation also records the instance ids, and cleanup uses them to destroy just those
 * textures that still exist before it clears the table.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/LightShaderSetup.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/PixelAccess.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"

namespace
{
// The values index both tables below, so the count has to stay last.
enum BuiltinTexture
{
    kWhite,
    kBlack,
    kHalo,
    kAttenuation,
    kBuiltinTextureCount,
};

// Hidden and never saved.
const uint32_t kBuiltinHideFlags = 61;

// Null before creation and after cleanup; the getters return these entries unchecked.
Texture2D* s_Textures[kBuiltinTextureCount] = {};
// Their instance ids: at shutdown a texture may already have gone with every other object.
InstanceID s_TextureIDs[kBuiltinTextureCount] = {};

// Every channel the same value.
PackedColorRGBA Grey(float value)
{
    return ToColorRGBA32(ColorRGBAf(value, value, value, value));
}

// A bilinear-sampled, clamped texture of width x height filled by pixel(x, y).
template<class Pixel>
Texture2D* MakeTexture(const char* name, int32_t width, int32_t height, Pixel pixel)
{
    // Null when no object could be produced; the caller stores that null and the id step allows
    // for it.
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetName(name);
    texture->SetHideFlags(kBuiltinHideFlags);
    // When initialisation fails the texel fill is skipped, but the object is still completed and
    // returned.
    if (texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1))
    {
        dynamic_array<PackedColorRGBA> pixels(kMemTempAlloc);
        // The elements start without values; the two loops write all of them in row order before
        // they are handed over.
        pixels.resize_uninitialized(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
        texture->SetPixels32(0, pixels.data(), static_cast<int32_t>(pixels.size()));
    }
    texture->SetWrapMode(1);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->Apply();
    return texture;
}
}

void CreateBuiltinTextures()
{
    // The white entry stands for the whole set: once it exists, a repeated call makes no second
    // set.
    if (s_Textures[kWhite] != nullptr)
        return;
    s_Textures[kWhite] = MakeTexture("VorelWhite", 4, 4, [](int32_t, int32_t) { return PackedColorRGBA(255, 255, 255, 255); });
    s_Textures[kBlack] = MakeTexture("VorelBlack", 4, 4, [](int32_t, int32_t) { return PackedColorRGBA(0, 0, 0, 0); });
    // A soft disc: full at the centre, falling off to nothing at the edge.
    s_Textures[kHalo] = MakeTexture("VorelHalo", 64, 64, [](int32_t x, int32_t y) {
        // Measured from the texel's centre: x = 0 gives -0.984 and x = 63 gives 0.984, symmetric
        // about the middle.
        const float dx = (x + 0.5f) / 32.0f - 1.0f;
        const float dy = (y + 0.5f) / 32.0f - 1.0f;
        // In a corner the distance is about 1.39. Without the clamp, squaring -0.39 would make the
        // corners bright again at about 0.15.
        const float falloff = std::max(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f);
        return Grey(falloff * falloff);
    });
    // Texel x holds the falloff at normalised squared distance x / 1023.
    s_Textures[kAttenuation] = MakeTexture("VorelAttenuation", 1024, 1, [](int32_t x, int32_t) {
        // Dividing by 1023, not 1024, puts the last texel at exactly 1.
        return Grey(LightFalloffAttenuation(static_cast<float>(x) / 1023.0f));
    });
    for (int32_t index = 0; index < kBuiltinTextureCount; ++index)
        s_TextureIDs[index] = s_Textures[index] != nullptr ? s_Textures[index]->GetInstanceID() : InstanceID();
}

void CleanupBuiltinTextures()
{
    for (int32_t index = 0; index < kBuiltinTextureCount; ++index)
    {
        Texture2D* texture = s_Textures[index];
        // The pointer may be stale, so it is compared with what the id finds now and not
        // dereferenced.
        if (texture != nullptr && Object::IDToPointer(s_TextureIDs[index]) == texture)
            Object::DestroySingleObject(texture);
        // Cleared whether or not it was destroyed, so the getters return null and creation can run
        // again.
        s_Textures[index] = nullptr;
        s_TextureIDs[index] = InstanceID();
    }
}

Texture2D* GetWhiteTexture()
{
    return s_Textures[kWhite];
}

Texture2D* GetBlackTexture()
{
    return s_Textures[kBlack];
}

Texture2D* GetHaloTexture()
{
    return s_Textures[kHalo];
}

Texture2D* GetAttenuationTexture()
{
    return s_Textures[kAttenuation];
}

TextureID GetBlackTextureID()
{
    return s_Textures[kBlack] != nullptr ? s_Textures[kBlack]->GetTextureID() : TextureID();
}
