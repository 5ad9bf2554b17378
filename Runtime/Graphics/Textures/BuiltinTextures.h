#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Texture2D;
struct ShaderTextureRecord;

// The engine's own generated textures: solid colours, a flat normal map, a default texture per
// texture dimension, lighting look-ups (attenuation, halo, specular N.H x roughness), random
// rotations and dither masks, all named "Vorel...". Created once at graphics start-up (a second
// call does nothing), which also binds the device's built-in texture properties to them.
void CreateBuiltinTextures();
// Forgets every texture (their lifetime belongs to the object registry) and the default records,
// so that a later creation makes a new set.
void ResetBuiltinTextures();
// Destroys the textures that are still alive, then resets; for tear-downs that own the set.
void CleanupBuiltinTextures();

// Null before creation.
Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetHaloTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetBlackCubeTexture();
// Id 0 before creation.
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();

// The default texture-property record of a dimension (0-6), or with flag non-zero the 2D record
// flagged for multisampled use; dimensions outside 0-6 answer the dimension-0 record.
const ShaderTextureRecord& GetDefaultTextureForDimension(int32_t dimension, int32_t flag);
// The id of the dimension's default texture; 0 when there is none.
TextureID GetDefaultTextureIDForDimension(int32_t dimension);

// Texel generators, shared with their tests.
// One dither layer (0-15) of 4 x 4 bytes, 255 where set.
void FillDitherLayer(int32_t layer, uint8_t texels[16]);
// The attenuation curve at texel i of `width`: 0 for the last texel.
float BuiltinAttenuationValue(int32_t i, int32_t width);
// The sRGB-encoded specular N.H x roughness look-up at texel (x, y) of width x height.
float BuiltinNHxRoughnessValue(int32_t x, int32_t y, int32_t width, int32_t height);
