#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"

// The kit's precomputed records as they lie in memory, and the few values the stand-in reads
// from their blocks. Every block's data comes from GeoAlloc (16-byte alignment) unless a host
// builds a record over memory of its own, which it then frees itself.
namespace Enlighten
{
// One block of precomputed data: exactly m_Length bytes, null when the length is below 1.
struct DataBlock
{
    void* m_DataStart = nullptr;
    int32_t m_Length = 0;
    uint16_t m_Kind = 0;
    uint16_t m_Platform = 0;
};
static_assert(sizeof(DataBlock) == 16, "blocks are 16 bytes");

constexpr Geo::GeoGuid kUnsetGuid { ~uint64_t(0), ~uint64_t(0) };

// A system's input workspace. The stand-in's sample points live in m_InputWorkspacePrecomp,
// six floats each (position, normal).
struct InputWorkspace
{
    Geo::GeoGuid guid = kUnsetGuid;
    DataBlock m_InputWorkspacePrecomp;
    DataBlock m_ProjectedPointData;
    DataBlock m_ThirdBlock;
    DataBlock m_FourthBlock;
};

struct RadSystemMetaData
{
    int32_t outputWidth = 0;
    int32_t outputHeight = 0;
    int32_t reserved[6] = {};
};

// A system's precomputed core (48-byte header, four blocks). The stand-in reads per output
// texel its sample point (-1 uncovered) from m_RadiosityPrecomp and its material cluster from
// the third block (absent: cluster 0), rows from the top.
struct RadSystemCore
{
    Geo::GeoGuid guid = kUnsetGuid;
    RadSystemMetaData m_MetaData;
    DataBlock m_RadiosityPrecomp;
    DataBlock m_SecondBlock;
    DataBlock m_ThirdBlock;
    DataBlock m_FourthBlock;
};
static_assert(sizeof(RadSystemCore) == 48 + 4 * sizeof(DataBlock), "the core's header is 48 bytes");

struct RadProbeSetMetaData
{
    int32_t probeCount = 0;
    int32_t reserved[43] = {};
};

// A probe set's precomputed core (192-byte header whose first 16 bytes are its GUID, five blocks).
struct RadProbeSetCore
{
    Geo::GeoGuid guid = kUnsetGuid;
    RadProbeSetMetaData m_MetaData;
    DataBlock m_ProbeSetPrecomp;
    DataBlock m_EntireProbeSetPrecomp;
    DataBlock m_InterpolationData;
    DataBlock m_FourthBlock;
    DataBlock m_ProbeSetDebugData;
};
static_assert(sizeof(RadProbeSetCore) == 272, "the probe-set core is 272 bytes");

// A system's material data. The stand-in counts the material clusters in m_ClusterMaterials,
// one 16-byte record each.
struct ClusterAlbedoWorkspaceMaterialData
{
    Geo::GeoGuid guid = kUnsetGuid;
    DataBlock m_ClusterMaterials;
    DataBlock m_MaterialGuids;
};

constexpr int32_t kSamplePointFloats = 6;
constexpr int32_t kClusterMaterialBytes = 16;

inline int32_t GetSamplePointCount(const InputWorkspace& workspace)
{
    return workspace.m_InputWorkspacePrecomp.m_DataStart != nullptr
        ? workspace.m_InputWorkspacePrecomp.m_Length / static_cast<int32_t>(kSamplePointFloats * sizeof(float)) : 0;
}
inline const float* GetSamplePoints(const InputWorkspace& workspace)
{
    return static_cast<const float*>(workspace.m_InputWorkspacePrecomp.m_DataStart);
}
inline int32_t GetProbeCount(const RadProbeSetCore& core)
{
    return core.m_MetaData.probeCount;
}
// Null unless the block holds one int per output texel.
inline const int32_t* GetTexelInts(const RadSystemCore& core, const DataBlock& block)
{
    const int64_t texels = int64_t(core.m_MetaData.outputWidth) * core.m_MetaData.outputHeight;
    return block.m_DataStart != nullptr && texels > 0 && int64_t(block.m_Length) == texels * 4
        ? static_cast<const int32_t*>(block.m_DataStart) : nullptr;
}
inline const int32_t* GetTexelSamplePoints(const RadSystemCore& core)
{
    return GetTexelInts(core, core.m_RadiosityPrecomp);
}
inline const int32_t* GetTexelClusters(const RadSystemCore& core)
{
    return GetTexelInts(core, core.m_ThirdBlock);
}
inline int32_t GetClusterCount(const ClusterAlbedoWorkspaceMaterialData& material)
{
    return material.m_ClusterMaterials.m_Length / kClusterMaterialBytes;
}

// Points a block at memory the caller keeps and frees.
inline void SetBorrowedBlock(DataBlock& block, const void* data, int32_t length, uint16_t kind)
{
    block.m_DataStart = const_cast<void*>(data);
    block.m_Length = length;
    block.m_Kind = kind;
}
}
