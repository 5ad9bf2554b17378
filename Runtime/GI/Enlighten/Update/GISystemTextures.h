#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"
#include "Runtime/Utilities/Hash128.h"

class AtlasedSystem;
class EnlightenRuntimeManager;
class EnlightenSceneMapping;
class Texture2D;

// The GI texture types BuildSystemTexture knows.
enum GITextureType : int32_t
{
    kGITextureCharting = 0,
    kGITextureAlbedo = 1,
    kGITextureEmissive = 2,
    kGITextureIrradiance = 3,
    kGITextureDirectionality = 4,
    kGITextureBaked = 5,
    kGITextureBakedDirectionality = 6,
    kGITextureInputWorkspace = 7,
    kGITextureBakedAlbedo = 9,
    kGITextureBakedEmissive = 10,
    kGITextureBakedCharting = 11,
    kGITextureBakedTexelValidity = 12,
    kGITextureBakedUVOverlap = 13,
};

// Every GI texture: named "Vorel GI (WxH)" and the type's suffix, clamped, without mipmaps,
// hidden and never saved, pixels zeroed and uploaded. Null when the texture cannot be made.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type);
bool IsGIOutputRGB9e5();

// The address of the system's first texel in its atlas's output texture of the kind (selector
// 1 directionality, which also fills the RGBX texture; else irradiance), making or sharing the
// atlas's record and storing it in the system. Null, with the system's record cleared, when the
// system or its atlas is not in the mapping.
void* AcquireSystemOutputTexture(EnlightenRuntimeManager& manager, const Hash128& systemGuid, int32_t selector, AtlasedSystem& system,
                                 const EnlightenSceneMapping& mapping);
// Row pitch in bytes of the atlas texture of the kind; 0 outside the mapping.
int32_t GetSystemOutputRowPitch(const Hash128& systemGuid, int32_t kind, const EnlightenSceneMapping& mapping);
// The live system's output texture of the kind; null when any step finds nothing.
Texture2D* GetSystemOutputTexture(EnlightenRuntimeManager& manager, const Hash128& dataHash, int32_t kind);

// Live in the manager's maps and held by the kit's update manager.
bool IsSystemLive(EnlightenRuntimeManager& manager, const Hash128& dataHash);
bool IsProbeSetLive(EnlightenRuntimeManager& manager, const Hash128& dataHash);

inline Geo::GeoGuid ToGeoGuid(const Hash128& hash)
{
    return Geo::GeoGuid { hash.hashData.u64[0], hash.hashData.u64[1] };
}
inline Hash128 ToHash128(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    hash.hashData.u64[0] = guid.A;
    hash.hashData.u64[1] = guid.B;
    return hash;
}
