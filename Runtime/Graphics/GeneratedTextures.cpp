/*
 * Builds the white and black 4 x 4 textures once a graphics device exists and hands out shared
 * pointers to them. Creation runs once until a reset clears the flag and the pointers, after which
 * it can run again.
 */
#include "Runtime/Graphics/GeneratedTextures.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color/ColorRGBAf.h"

namespace
{
// Guards creation separately from the pointers; a call made without a device leaves it false, so a
// later call can still succeed.
bool s_Created = false;
Texture2D* s_White = nullptr;
Texture2D* s_Black = nullptr;

// A 4 x 4 texture of one colour, uploaded without mip maps.
Texture2D* CreateSolidTexture(const char* name, uint8_t value)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->AwakeFromLoad(4);
    texture->SetHideFlags(125);
    // On failure the texture is returned unnamed and unfilled, so a non-null pointer alone doesn't
    // prove that it has pixels.
    if (!texture->InitTexture(4, 4, kTexFormatRGBA32))
        return texture;
    texture->SetColorSpaceRaw(1);
    texture->SetName(name);
    // The value goes to alpha too: 255 gives opaque white (1, 1, 1, 1), 0 gives black with alpha
    // 0.
    const float channel = float(value) / 255.0f;
    ColorRGBAf colors[16];
    for (ColorRGBAf& color : colors)
        color = ColorRGBAf(channel, channel, channel, channel);
    texture->SetPixels(0, 0, 4, 4, 16, colors, 0);
    texture->Apply();
    return texture;
}
}

void CreateBuiltinTextures()
{
    if (s_Created || !IsGfxDevice())
        return;
    s_Created = true;
    s_White = CreateSolidTexture("VorelWhite", 255);
    s_Black = CreateSolidTexture("VorelBlack", 0);
}

void ResetBuiltinTextures()
{
    s_Created = false;
    s_White = nullptr;
    s_Black = nullptr;
}

Texture2D* GetWhiteTexture()
{
    return s_White;
}

Texture2D* GetBlackTexture()
{
    return s_Black;
}

Texture2D* GetHaloTexture()
{
    return nullptr;
}

Texture2D* GetAttenuationTexture()
{
    return nullptr;
}

TextureID GetBlackTextureID()
{
    return s_Black != nullptr ? s_Black->GetTextureID() : TextureID();
}
