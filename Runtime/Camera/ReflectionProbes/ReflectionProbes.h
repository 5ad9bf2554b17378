#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Threads/Mutex.h"

class ReflectionProbe;
class Texture;
struct Plane;
struct PerNodeLightsAndProbes;
struct RenderNode;

// What a render loop samples of one probe for a node: 15 floats.
struct ReflectionProbeNodeEntry
{
    Vector3f center;
    Vector3f extents;
    uint32_t texture;         // a TextureID's bit pattern
    float hdrDecode[4];
    Vector3f position;
    float boxProjection;      // 1 or 0
};

// The two probes a node samples and the first one's blend weight: 31 floats.
struct ReflectionProbeNodeData
{
    ReflectionProbeNodeEntry probes[2];
    float blendWeight;
};
static_assert(sizeof(ReflectionProbeNodeData) == 31 * sizeof(float), "the loops compare the record as 31 floats");

// One cube-map probe's slot of the per-frame probe data.
struct ReflectionProbeData
{
    uint32_t texture = 0;               // TextureID of the current texture; the black cube without one
    float hdrDecode[4] = {};
    Vector3f boxOffset = Vector3f(0, 0, 0);
    float blendDistance = 0.0f;
    Matrix4x4f probeMatrix;             // world rotation and position, no scale
    int32_t importance = 0;
    InstanceID textureInstanceID = 0;   // 0 when none
    uint8_t boxProjection = 0;
    uint8_t isAnchor = 0;               // some renderer names the probe's transform as its anchor
    InstanceID probeInstanceID = 0;
    uint64_t sceneCullingMask = 0;
    uint32_t cullingMask = 0;
};

// A probe that passes a camera's scene mask, copied for that camera's render.
struct VisibleReflectionProbe
{
    ReflectionProbeData data;
    AABB bounds;
    int64_t dataIndex = -1;
    uint8_t visible = 0;                // the frustum kept it
};

// Per cube-map probe its box and data, and what a node without probes samples.
struct ReflectionProbeDataSet
{
    dynamic_array<AABB> bounds { kMemRenderer };
    dynamic_array<ReflectionProbeData> data { kMemRenderer };
    ReflectionProbeNodeData defaultData {};
};

// The enabled reflection probes and the data render jobs read of them, rebuilt every frame, with
// the scene's default reflection. The probe data is guarded by a mutex against the culling jobs
// of other cameras; everything else is main thread only.
class ReflectionProbes
{
public:
    ReflectionProbes();

    // Enabled probes join in order; leaving moves the last one into the hole.
    void Register(ReflectionProbe& probe);
    void Unregister(ReflectionProbe& probe);
    int32_t GetProbeCount() const { return static_cast<int32_t>(m_Probes.size()); }
    ReflectionProbe* GetProbe(int32_t index) const { return m_Probes[static_cast<size_t>(index)]; }
    bool IsRegistered(const ReflectionProbe& probe) const;

    // The per-frame work: the probe data is rebuilt.
    void Update();
    // Gives every cube-map probe in list order the next slot; planar probes get none.
    void RebuildProbeData();
    // Rebuilds when a probe joined or left since the last rebuild, so that a camera never sees
    // the slot of a probe that is gone.
    void RebuildProbeDataIfChanged();
    // Rewrites one slot from its probe; -1 does nothing.
    void WriteProbeData(ReflectionProbe& probe, int64_t index);
    // Overwrites a cube-map probe's texture and decode (null: the black cube).
    void SetProbeTexture(ReflectionProbe& probe, Texture* texture);

    // Stores the default reflection (0 none) and its intensity, rebuilds the probe data, then
    // tells managed code about the new texture.
    void SetDefaultReflection(InstanceID texture, float intensity);
    InstanceID GetDefaultReflectionTexture() const { return m_DefaultReflectionTexture; }
    float GetDefaultReflectionIntensity() const { return m_DefaultReflectionIntensity; }
    // The default reflection texture, or the black cube with substituted set.
    Texture* GetDefaultTexture(bool& substituted) const;
    void GetDefaultHDRDecodeValues(const Texture* texture, float values[4]) const;

    const ReflectionProbeDataSet& GetData() const { return m_Data; }
    // A copy of the probe data for a camera's render.
    void CopyDataTo(ReflectionProbeDataSet& target);

    // Frustum culling of the candidate slots on jobs of at least 16 probes: the survivors, in
    // candidate order, go to visible. The candidates and visible must live until the fence.
    void ScheduleCullingJob(const Plane* planes, int32_t planeCount, const dynamic_array<int32_t>& candidates, dynamic_array<int32_t>& visible,
        JobFence& fence);
    // One record per candidate slot, marked visible when the culling kept it.
    void BuildVisibleProbes(const dynamic_array<int32_t>& candidates, const dynamic_array<int32_t>& visible, dynamic_array<VisibleReflectionProbe>& output);

    Mutex& GetDataMutex() { return m_DataMutex; }

private:
    void RebuildDefaultData();

    InstanceID m_DefaultReflectionTexture = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    dynamic_array<ReflectionProbe*> m_Probes { kMemRenderer };
    bool m_ProbesChanged = false;   // since the last rebuild
    ReflectionProbeDataSet m_Data;
    Mutex m_DataMutex;
};

ReflectionProbes& GetReflectionProbes();
// Start-up and shutdown of the manager and of the anchor manager's change systems.
void InitializeReflectionProbes();
void CleanupReflectionProbes();

// Decode vector of a probe texture for the intensity; the default one for null.
void GetReflectionTextureHDRDecodeValues(const Texture* texture, float intensity, float values[4]);

enum ReflectionProbeEvent : int32_t
{
    kReflectionProbeAdded = 0,
    kReflectionProbeRemoved = 1,
};
// Tells managed code that the probe joined or left the manager.
void NotifyReflectionProbeEvent(ReflectionProbe& probe, ReflectionProbeEvent event);

// Overlap of a probe box with a node's probe bounds: -1 when apart (touching counts as
// overlapping), otherwise the volume of the intersection, at least 0.00001.
float CalculateProbeOverlapVolume(const AABB& probeBounds, const AABB& nodeBounds);

// What a node samples: its custom probe alone when visible, else the best two candidates by
// importance, overlap and distance with their blend weight; the default data without any.
// candidates index the visible probes.
void ComputeReflectionProbeNodeData(const VisibleReflectionProbe* probes, const ReflectionProbeNodeData& defaultData, const RenderNode& node,
    const int32_t* candidates, int32_t candidateCount, ReflectionProbeNodeData& output);
// The same for node nodeIndex from its probe list; the default data when its usage is off.
void ComputeReflectionProbeNodeData(const VisibleReflectionProbe* probes, const ReflectionProbeNodeData& defaultData, const RenderNode& node,
    const PerNodeLightsAndProbes& lists, uint32_t nodeIndex, ReflectionProbeNodeData& output);
