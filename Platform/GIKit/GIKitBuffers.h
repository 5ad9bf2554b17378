#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitBlocks.h"

// The kit's working buffers of a system, each built in memory the host allocates to the size the
// kit asks for. The Calc operations answer -1 for an input the kit refuses; the Create
// operations answer null for a refused input or null memory, else the memory they were given.
namespace Enlighten
{
int32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* material);
void* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* material, void* memory);
int32_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
void* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
int32_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
void* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);

// The core's output size with each dimension shifted right; -1 and false for a core without
// an output.
bool GetTextureSize(const RadSystemCore* core, int32_t shift, int32_t& width, int32_t& height);
int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);

struct InputWorkspaceDebugPoint
{
    int32_t index = -1;
    float position[3] = {};
    float normal[3] = {};
};
// Sample point index of the workspace; false outside its points.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int32_t index, InputWorkspaceDebugPoint& point);
// The light arriving at the point, from a copy of the system's input lighting buffer (three
// floats per sample point); false without a buffer or outside the points.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, const void* inputLighting, const InputWorkspaceDebugPoint& point, float rgb[3]);
}
