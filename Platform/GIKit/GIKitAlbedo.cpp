/*
 * Keeps an albedo and an emission for each cluster in a workspace and writes them out to buffers.
 * Workspace and buffers share one layout: a 16-byte header that begins with a 32-bit entry count,
 * then one entry per cluster; the counts must be in place before these calls. Initialising from a
 * texture samples one texel per cluster into the workspace, then runs the matching update, which
 * copies the workspace to a buffer. A material's emission has to be made dynamic before its colour
 * can be set, and a new colour reaches a buffer at the next UpdateEmissiveBuffer.
 */
#include "Platform/GIKit/GIKitAlbedo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr size_t kHeaderBytes = 16;

// Reads the count at the start of a workspace or buffer, which must not be null; the callers check
// that first.
int32_t CountOf(const void* buffer)
{
    int32_t count = 0;
    std::memcpy(&count, buffer, sizeof(count));
    return count;
}

int32_t ClusterCount(const Enlighten::ClusterAlbedoWorkspaceMaterialData* material)
{
    return material != nullptr && material->m_ClusterMaterials.m_DataStart != nullptr ? Enlighten::GetClusterCount(*material) : 0;
}

Enlighten::ClusterMaterialState* States(void* workspace)
{
    return reinterpret_cast<Enlighten::ClusterMaterialState*>(static_cast<uint8_t*>(workspace) + kHeaderBytes);
}

const Enlighten::ClusterMaterialState* States(const void* workspace)
{
    return reinterpret_cast<const Enlighten::ClusterMaterialState*>(static_cast<const uint8_t*>(workspace) + kHeaderBytes);
}

// Clusters both the material data and the workspace hold.
int32_t UsableClusters(const void* workspace, const Enlighten::ClusterAlbedoWorkspaceMaterialData* material)
{
    return workspace != nullptr ? std::min(ClusterCount(material), CountOf(workspace)) : 0;
}

void ClusterTexel(const Enlighten::ClusterAlbedoWorkspaceMaterialData& material, int32_t cluster, int32_t& x, int32_t& y)
{
    // A record begins with the texel's x and y as 32-bit integers; memcpy spares the records any
    // alignment.
    const uint8_t* entry = static_cast<const uint8_t*>(material.m_ClusterMaterials.m_DataStart) + size_t(cluster) * Enlighten::kClusterMaterialBytes;
    std::memcpy(&x, entry, sizeof(x));
    std::memcpy(&y, entry + 4, sizeof(y));
}

const uint8_t* TexelAt(const Enlighten::InputTextureDescription& texture, int32_t x, int32_t y, int32_t bytesPerTexel)
{
    // The pitch must cover a whole row, or texels late in a row would overlap the next. With a
    // pitch of 256 and 4 bytes per texel, (2, 3) is at byte 3 * 256 + 2 * 4 = 776.
    if (texture.pixels == nullptr || x < 0 || y < 0 || x >= texture.width || y >= texture.height || texture.pitch < texture.width * bytesPerTexel)
        return nullptr;
    return static_cast<const uint8_t*>(texture.pixels) + size_t(y) * size_t(texture.pitch) + size_t(x) * size_t(bytesPerTexel);
}

float HalfToFloat(uint16_t half)
{
    // The exponent is biased by 15; the further 10 in exponent - 25 treats the 10-bit mantissa as
    // a whole number. 0x3c00 has exponent 15 and mantissa 0, so 1024 * 2^-10 = 1. Exponent 0 has
    // no implied leading bit: 0x0001 is 2^-24.
    const int32_t exponent = (half >> 10) & 0x1f;
    const int32_t mantissa = half & 0x3ff;
    float value = 0.0f;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) != 0 ? -value : value;
}

bool SameGuid(const Enlighten::ClusterAlbedoWorkspaceMaterialData& material, int32_t cluster, const Geo::GeoGuid& guid)
{
    const Enlighten::DataBlock& guids = material.m_MaterialGuids;
    // One 16-byte GUID per cluster. A table of 40 bytes serves clusters 0 and 1; cluster 2 would
    // need 48 and so matches nothing.
    if (guids.m_DataStart == nullptr || int64_t(cluster + 1) * 16 > int64_t(guids.m_Length))
        return false;
    Geo::GeoGuid own;
    std::memcpy(&own, static_cast<const uint8_t*>(guids.m_DataStart) + size_t(cluster) * 16, sizeof(own));
    return own == guid;
}

// Runs take on each cluster with the texel that stands for it; false, when a texel is outside
// the texture, after the clusters before it.
template<class Take>
bool ReadClusterTexels(void* workspace, const Enlighten::ClusterAlbedoWorkspaceMaterialData* material, const Enlighten::InputTextureDescription& texture,
                       int32_t bytesPerTexel, Take take)
{
    const int32_t clusters = UsableClusters(workspace, material);
    for (int32_t cluster = 0; cluster < clusters; ++cluster)
    {
        int32_t x = 0;
        int32_t y = 0;
        ClusterTexel(*material, cluster, x, y);
        const uint8_t* texel = TexelAt(texture, x, y, bytesPerTexel);
        // The states taken so far keep their new values, but the caller then skips its buffer
        // update.
        if (texel == nullptr)
            return false;
        take(States(workspace)[cluster], texel);
    }
    return clusters > 0;
}

// Runs visit on each of the material's clusters; whether there was one.
template<class Visit>
bool ForMaterialClusters(void* workspace, const Enlighten::ClusterAlbedoWorkspaceMaterialData* material, const Geo::GeoGuid& materialId, Visit visit)
{
    bool found = false;
    const int32_t clusters = UsableClusters(workspace, material);
    for (int32_t cluster = 0; cluster < clusters; ++cluster)
    {
        // Several clusters can carry the same material, so the search goes on after a match.
        if (!SameGuid(*material, cluster, materialId))
            continue;
        visit(States(workspace)[cluster]);
        found = true;
    }
    return found;
}
}

namespace Enlighten
{
bool InitialiseAlbedoBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const InputTextureDescription& texture,
                                       float scale, void* albedoBuffer)
{
    const bool read = albedoBuffer != nullptr && ReadClusterTexels(workspace, material, texture, 4, [scale](ClusterMaterialState& state, const uint8_t* texel) {
        // Clamped so that UpdateAlbedoBuffer's conversion to a byte stays in range: at scale 2 a
        // texel byte of 200 would give about 1.57 and is kept as 1.
        for (int32_t channel = 0; channel < 4; ++channel)
            state.albedo[channel] = std::clamp(scale * float(texel[channel]) / 255.0f, 0.0f, 1.0f);
    });
    return read && UpdateAlbedoBuffer(workspace, material, albedoBuffer);
}

bool InitialiseEmissiveBufferFromTexture(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const InputTextureDescription& texture,
                                         float scale, void* emissiveBuffer)
{
    const bool read = emissiveBuffer != nullptr && ReadClusterTexels(workspace, material, texture, 8, [scale](ClusterMaterialState& state, const uint8_t* texel) {
        for (int32_t channel = 0; channel < 4; ++channel)
        {
            uint16_t half = 0;
            std::memcpy(&half, texel + channel * 2, sizeof(half));
            // Not clamped, so emission above 1 is kept. A cluster already dynamic gets the value
            // too, but the buffer goes on showing its dynamic colour.
            state.emission[channel] = scale * HalfToFloat(half);
        }
    });
    return read && UpdateEmissiveBuffer(workspace, material, emissiveBuffer);
}

bool UpdateAlbedoBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, void* albedoBuffer)
{
    if (albedoBuffer == nullptr)
        return false;
    // The buffer's own count is a third limit; entries past the smallest of the three are left as
    // they were. Adding 0.5 below rounds to the nearest byte: an albedo of 0.5 gives 127.5 + 0.5 =
    // 128.
    const int32_t clusters = std::min(UsableClusters(workspace, material), CountOf(albedoBuffer));
    uint8_t* entries = static_cast<uint8_t*>(albedoBuffer) + kHeaderBytes;
    for (int32_t cluster = 0; cluster < clusters; ++cluster)
        for (int32_t channel = 0; channel < 4; ++channel)
            entries[cluster * 4 + channel] = uint8_t(States(workspace)[cluster].albedo[channel] * 255.0f + 0.5f);
    return clusters > 0;
}

bool UpdateEmissiveBuffer(const void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, void* emissiveBuffer)
{
    if (emissiveBuffer == nullptr)
        return false;
    const int32_t clusters = std::min(UsableClusters(workspace, material), CountOf(emissiveBuffer));
    float* entries = reinterpret_cast<float*>(static_cast<uint8_t*>(emissiveBuffer) + kHeaderBytes);
    for (int32_t cluster = 0; cluster < clusters; ++cluster)
    {
        const ClusterMaterialState& state = States(workspace)[cluster];
        std::memcpy(entries + cluster * 4, state.isDynamic != 0 ? state.dynamicEmission : state.emission, 4 * sizeof(float));
    }
    return clusters > 0;
}

int32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material)
{
    return int32_t(kHeaderBytes) + ClusterCount(material) * 4;
}

bool InitialiseMaterialEmissiveAsDynamic(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const Geo::GeoGuid& materialId,
                                         const Geo::GeoGuid&, const Geo::GeoGuid&, void* lookupWorkspace)
{
    if (lookupWorkspace == nullptr)
        return false;
    return ForMaterialClusters(workspace, material, materialId, [](ClusterMaterialState& state) {
        // Only the first call copies the static emission, so the output does not change until a
        // colour is set, and a repeated call does not undo that colour.
        if (state.isDynamic == 0)
            std::memcpy(state.dynamicEmission, state.emission, sizeof(state.emission));
        state.isDynamic = 1;
    });
}

bool SetMaterialEmissiveColour(void* workspace, const ClusterAlbedoWorkspaceMaterialData* material, const Geo::GeoGuid& materialId,
                               const Geo::GeoGuid&, const Geo::GeoGuid&, const float colour[4], void* lookupWorkspace)
{
    if (lookupWorkspace == nullptr)
        return false;
    return ForMaterialClusters(workspace, material, materialId, [colour](ClusterMaterialState& state) {
        // A cluster not yet made dynamic keeps its emission but still counts as found, so true
        // means that the material has clusters here, not that a colour changed.
        if (state.isDynamic != 0)
            std::memcpy(state.dynamicEmission, colour, 4 * sizeof(float));
    });
}

const uint8_t* GetAlbedoEntry(const void* albedoBuffer, int32_t cluster)
{
    // The pointer returned below leads into the buffer itself and is valid no longer than it.
    // Cluster 5 is at byte 16 + 5 * 4 = 36.
    if (albedoBuffer == nullptr || cluster < 0 || cluster >= CountOf(albedoBuffer))
        return nullptr;
    return static_cast<const uint8_t*>(albedoBuffer) + kHeaderBytes + size_t(cluster) * 4;
}

const float* GetEmissiveEntry(const void* emissiveBuffer, int32_t cluster)
{
    if (emissiveBuffer == nullptr || cluster < 0 || cluster >= CountOf(emissiveBuffer))
        return nullptr;
    // An entry is four floats, so cluster 5 starts at byte 16 + 5 * 16 = 96, where
    // UpdateEmissiveBuffer puts it.
    return reinterpret_cast<const float*>(static_cast<const uint8_t*>(emissiveBuffer) + kHeaderBytes) + size_t(cluster) * 4;
}
}
