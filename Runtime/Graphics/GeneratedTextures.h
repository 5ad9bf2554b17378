#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;

// The engine's generated textures, made once the graphics device exists so that shaders always
// have something valid to sample. Null until created and after reset.
void CreateBuiltinTextures();
// Forgets the textures; destroys nothing.
void ResetBuiltinTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
// Id 0 before creation.
TextureID GetBlackTextureID();
