#pragma once

#include <cstdint>

#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Jobs/WorkRanges.h"

class RenderNodeQueue;
struct CulledLightRecord;
struct CulledLights;
class SharedLightData;
struct Matrix4x4f;
struct RenderNode;
struct Vector3f;
struct VisibleReflectionProbe;

// Per render node of a camera render: the culled lights that can light it, best first, and the
// visible reflection probes that overlap it. Flat arrays of entries with per-node offsets (one
// more than the nodes: the last is the total), built by jobs; readers wait on the matching fence.
struct PerNodeLightsAndProbes
{
    enum : uint32_t
    {
        kHasFadedLights = 1u << 31,   // the node's list holds off-screen (faded) lights
        kOffsetMask = 0x7FFFFFFFu,
    };

    PerNodeLightsAndProbes();
    // Waits for the jobs still writing the arrays.
    ~PerNodeLightsAndProbes();
    PerNodeLightsAndProbes(const PerNodeLightsAndProbes&) = delete;
    PerNodeLightsAndProbes& operator=(const PerNodeLightsAndProbes&) = delete;

    // Node i's lights and their count; null with count 0 for a node without a list or before
    // the lists exist. The light fence must be complete.
    const NodeLightEntry* GetNodeLights(uint32_t nodeIndex, int32_t& count) const;
    bool HasFadedLights(uint32_t nodeIndex) const;
    // Node i's probes (indices into the visible probes) and their count; null with count 0 for
    // none. The probe fence must be complete.
    const int32_t* GetNodeProbes(uint32_t nodeIndex, int32_t& count) const;

    JobFence lightFence;
    JobFence probeFence;
    dynamic_array<NodeLightEntry> lightEntries;
    dynamic_array<uint32_t> lightOffsets;
    dynamic_array<int32_t> probeIndices;
    dynamic_array<int32_t> probeOffsets;
};

enum : uint32_t
{
    kNodeLightPairsPerJob = 500,
    kNodeProbePairsPerJob = 2000,
};
// Node ranges of about pairsPerJob node-item pairs each, within the usual job limits.
int32_t SplitPerNodeListWork(WorkRange ranges[kMaxJobsPerWorkload], uint32_t nodeCount, size_t itemCount, uint64_t pairsPerJob);

// Schedules the light-list jobs over the queue's prepared nodes and their combine step; the
// fence goes to lists.lightFence. Nothing for no nodes or no culled lights. The nodes and lights
// must not change until the fence completes.
void SchedulePerNodeLightLists(int32_t renderingPath, const RenderNodeQueue& nodes, const CulledLights& lights, PerNodeLightsAndProbes& lists);

// Schedules the probe-list jobs and their combine step; the fence goes to lists.probeFence.
// Nothing for no nodes or no visible probes. The nodes and probes must not change until the
// fence completes.
void SchedulePerNodeProbeLists(const RenderNodeQueue& nodes, const VisibleReflectionProbe* probes, int32_t probeCount, PerNodeLightsAndProbes& lists);

// Appends the light with its score for a node whose bounds are centred at center.
void AddNodeLight(const CulledLights& lights, const Vector3f& center, int32_t lightIndex, dynamic_array<NodeLightEntry>& list);
// Whether a spot light cannot reach the node: baked for a lightmapped node, masked off, or the
// node outside its bounds or its cone.
bool IsSpotLightCulledForNode(const CulledLightRecord& light, uint32_t layerBit, bool lightmapped, const RenderNode& node);
// The same with the spot's world-to-clip matrix made once for all nodes.
bool IsSpotLightCulledForNode(const CulledLightRecord& light, const Matrix4x4f& worldToClip, uint32_t layerBit, bool lightmapped, const RenderNode& node);
// The spot's perspective (from its cotangent and range) times its world-to-light matrix.
void CalculateSpotLightWorldToClip(const SharedLightData& light, Matrix4x4f& worldToClip);
