#pragma once

#include <cstdint>

#include "Runtime/Utilities/Hash128.h"

class EnlightenRuntimeManager;

// Textures showing one kind of GI data of one live system, for the GI debug view, which owns
// and destroys what it receives.

// Changes whenever the shown content would: for albedo and emission with each albedo issue
// pass, for irradiance, directionality and the lit input points with each texture apply pass.
Hash128 GetGITextureKey(const EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t type);
// The instance id of a new texture of the system's data of that type; 0, leaving nothing
// behind, when the system, its data or its source texture is missing.
int32_t CreateGITexture(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t type);
// The job's texture size; false for a type without one or a system without the data.
bool GetSystemTextureSize(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t type, int32_t& width, int32_t& height);
