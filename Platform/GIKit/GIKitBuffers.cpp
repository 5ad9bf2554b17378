/*
 * Sizes and builds the counted buffers of a system in memory the host supplies, and reads sample
 * points back for debugging. Sizing and building take their count and entry size from the same
 * helpers, so a buffer built in memory of the calculated size fits exactly. Nothing is allocated
 * or freed here.
 */
#include "Platform/GIKit/GIKitBuffers.h"

#include <cstring>

#include "Platform/GIKit/GIKitAlbedo.h"

namespace
{
// Every buffer starts with its element count, then the elements.
constexpr int32_t kBufferHeaderBytes = 16;
constexpr int32_t kAlbedoBytesPerPoint = 4;     // RGBA8
constexpr int32_t kEmissiveBytesPerPoint = 16;  // four floats

// Answers -1 for an empty count or a total beyond int32_t. Dividing the limit keeps the test
// itself from overflowing: at 16 bytes per element the largest accepted count is 134217726.
int32_t BufferSize(int32_t count, int32_t bytesPerElement)
{
    if (count <= 0 || count > (INT32_MAX - kBufferHeaderBytes) / bytesPerElement)
        return -1;
    return kBufferHeaderBytes + count * bytesPerElement;
}

void* BuildBuffer(int32_t count, int32_t bytesPerElement, void* memory)
{
    const int32_t size = BufferSize(count, bytesPerElement);
    if (memory == nullptr || size < 0)
        return nullptr;
    // Clearing comes before the count is written, or it would wipe it. In a material workspace the
    // zeros mean no albedo, no emission and no dynamic cluster.
    std::memset(memory, 0, size_t(size));
    std::memcpy(memory, &count, sizeof(count));
    return memory;
}

// A null material or absent block counts as 0, which the size helper then refuses.
int32_t ClusterCountOf(const Enlighten::ClusterAlbedoWorkspaceMaterialData* material)
{
    return material != nullptr && material->m_ClusterMaterials.m_DataStart != nullptr ? Enlighten::GetClusterCount(*material) : 0;
}
}

namespace Enlighten
{
int32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material)
{
    return BufferSize(ClusterCountOf(material), int32_t(sizeof(ClusterMaterialState)));
}

void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* material, void* memory)
{
    return BuildBuffer(ClusterCountOf(material), int32_t(sizeof(ClusterMaterialState)), memory);
}

int32_t CalcAlbedoBufferSize(const InputWorkspace* workspace)
{
    return BufferSize(GetNumberOfPointsInInputWorkspace(workspace), kAlbedoBytesPerPoint);
}

void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory)
{
    return BuildBuffer(GetNumberOfPointsInInputWorkspace(workspace), kAlbedoBytesPerPoint, memory);
}

int32_t CalcEmissiveBufferSize(const InputWorkspace* workspace)
{
    return BufferSize(GetNumberOfPointsInInputWorkspace(workspace), kEmissiveBytesPerPoint);
}

void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory)
{
    return BuildBuffer(GetNumberOfPointsInInputWorkspace(workspace), kEmissiveBytesPerPoint, memory);
}

bool GetTextureSize(const RadSystemCore* core, int32_t shift, int32_t& width, int32_t& height)
{
    // The upper bound keeps the shift within what a 32-bit int allows. Sizes are not clamped to 1:
    // 256 >> 2 gives 64, but 4 >> 3 gives 0 and still returns true.
    if (core == nullptr || core->m_MetaData.outputWidth <= 0 || core->m_MetaData.outputHeight <= 0 || shift < 0 || shift > 30)
    {
        width = -1;
        height = -1;
        return false;
    }
    width = core->m_MetaData.outputWidth >> shift;
    height = core->m_MetaData.outputHeight >> shift;
    return true;
}

int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    return workspace != nullptr ? GetSamplePointCount(*workspace) : 0;
}

bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& point)
{
    // A null workspace has 0 points, so this test also guards the dereference below.
    if (index < 0 || index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    // Point 2 starts at float 12, with its normal at float 15.
    const float* sample = GetSamplePoints(*workspace) + size_t(index) * kSamplePointFloats;
    point.index = index;
    std::memcpy(point.position, sample, sizeof(point.position));
    std::memcpy(point.normal, sample + 3, sizeof(point.normal));
    return true;
}

bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const void* inputLighting, const InputWorkspaceDebugPoint& point, float rgb[3])
{
    // A default-made point has index -1 and is refused, leaving rgb untouched. The lighting
    // buffer's length cannot be checked here, so it must belong to this workspace.
    if (inputLighting == nullptr || point.index < 0 || point.index >= GetNumberOfPointsInInputWorkspace(workspace))
        return false;
    std::memcpy(rgb, static_cast<const float*>(inputLighting) + size_t(point.index) * 3, 3 * sizeof(float));
    return true;
}
}
