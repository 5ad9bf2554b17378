#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitBlocks.h"

// The albedo and emission inputs of a system. The material data lists the system's material
// clusters: per cluster (16 bytes) the texel (x, y) of the albedo and emissive textures that
// stands for it, and (in its GUID block) the GUID of the cluster's material. The dynamic
// material workspace keeps per cluster the albedo and emission last taken from the textures
// and an emissive colour set directly; the albedo buffer (RGBA8) and the emissive buffer (four
// floats) the solver reads are rewritten from the workspace. Every buffer starts with its entry
// count; entries past it, and clusters past the material data's, are never touched.
namespace Enlighten
{
// Pixels of a host texture: albedo RGBA8, emission four IEEE half floats.
struct InputTextureDescription
{
    const void* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;  // bytes per row
};

// The per-cluster record of the dynamic material workspace.
struct ClusterMaterialState
{
    float albedo[4];
    float emission[4];
    float dynamicEmission[4];
    int32_t isDynamic;
    int32_t reserved[3];
};

// Each is false (nothing written) for a null argument or a texture smaller than a cluster's
// texel asks.
bool InitialiseAlbedoBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const InputTextureDescription& texture,
                                       float scale, void* albedoBuffer);
bool InitialiseEmissiveBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const InputTextureDescription& texture,
                                         float scale, void* emissiveBuffer);
bool UpdateAlbedoBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, void* albedoBuffer);
bool UpdateEmissiveBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, void* emissiveBuffer);

int32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material);
// The clusters of the material take their emission from a colour set directly from here on;
// false when no cluster has the material. The mesh and group ids are accepted as any.
bool InitialiseMaterialEmissiveAsDynamic(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const Geo::GeoGuid& materialId,
                                         const Geo::GeoGuid& meshId, const Geo::GeoGuid& groupId, void* lookupWorkspace);
// The linear colour of the material's dynamic clusters; false when it has none.
bool SetMaterialEmissiveColour(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const Geo::GeoGuid& materialId,
                               const Geo::GeoGuid& meshId, const Geo::GeoGuid& groupId, const float colour[4], void* lookupWorkspace);

// An entry of a buffer the solver reads; null past its count.
const uint8_t* GetAlbedoEntry(const void* albedoBuffer, int32_t cluster);
const float* GetEmissiveEntry(const void* emissiveBuffer, int32_t cluster);
}
