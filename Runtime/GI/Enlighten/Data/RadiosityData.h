#pragma once

#include <cstdint>

struct ChartMap;
namespace Enlighten
{
struct InputWorkspace;
struct RadSystemCore;
struct ClusterAlbedoWorkspaceMaterialData;
}
namespace Geo
{
class GeoRGBXTexture;
}

// The cached data of one GI system: the six pieces read from its data files and five working
// buffers of the albedo and emission updates, made through the kit on first use. The record
// owns everything it points to; every field is null until set.
struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    void* visibilityData = nullptr;
    Enlighten::RadSystemCore* system = nullptr;  // gives the output size
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    ChartMap* chartMap = nullptr;
    void* albedoTextureData = nullptr;    // half the output size, 4 bytes a texel (RGBA8)
    void* emissiveTextureData = nullptr;  // half the output size, 8 bytes a texel (four halves)
    void* dynamicMaterialWorkspace = nullptr;
    void* albedoBuffer = nullptr;
    void* emissiveBuffer = nullptr;
};

// Makes the five buffers afresh; false, changing nothing, without the core, the material data or
// the input workspace, and false when the kit refused any of them (that one stays null).
bool CreateRadiosityBuffers(RadiosityData& data);
// The field, made with the others on first use; null when they cannot be made.
void* GetAlbedoTextureData(RadiosityData& data);
void* GetEmissiveTextureData(RadiosityData& data);
void* GetAlbedoBuffer(RadiosityData& data);
void* GetEmissiveBuffer(RadiosityData& data);
void* GetDynamicMaterialWorkspace(RadiosityData& data);
// The field as it is; never makes anything.
inline void* PeekAlbedoTextureData(const RadiosityData& data) { return data.albedoTextureData; }
inline void* PeekEmissiveTextureData(const RadiosityData& data) { return data.emissiveTextureData; }
// The albedo texture's size (half the output size); false, outputs untouched, without a core.
bool GetAlbedoTextureSize(const RadiosityData& data, int32_t& width, int32_t& height);
// Frees everything the record holds and nulls every field.
void ReleaseRadiosityData(RadiosityData& data);
