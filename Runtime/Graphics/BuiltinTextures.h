#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;

// The engine's own textures: "VorelWhite" and "VorelBlack" (4 x 4), "VorelHalo" (64 x 64, the
// halo falloff) and "VorelAttenuation" (1024 x 1, light falloff over normalised squared
// distance). Created once at start-up, destroyed at shutdown (unless already gone); the getters give null outside.
void CreateBuiltinTextures();
void CleanupBuiltinTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
// Id 0 before creation.
TextureID GetBlackTextureID();
