#pragma once

#include <cstdint>
#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Threads/Mutex.h"

class Camera;
class ReflectionProbe;
class RenderTexture;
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

// The steps of a real-time probe update.
enum ReflectionProbeOpKind : int32_t
{
    kReflectionProbeOpCapture = 0,           // the faces of the mask
    kReflectionProbeOpConvolveFirstMip = 1,
    kReflectionProbeOpComplete = 2,          // the other mips, then publish
    kReflectionProbeOpFullUpdate = 3,        // all three, once per reflection bounce
};
const uint32_t kReflectionProbeAllFaces = 63;

struct ReflectionProbeRenderOp
{
    ReflectionProbe* probe = nullptr;
    uint32_t faceMask = kReflectionProbeAllFaces;
    int32_t kind = kReflectionProbeOpCapture;
};

// What makes two probes' intermediate textures interchangeable.
struct ReflectionProbeRecordKey
{
    int32_t type = 0;
    int32_t edgeLength = 0;
    bool hdr = false;
    int32_t colorSpace = 0;
    bool sRGB = false;

    bool operator==(const ReflectionProbeRecordKey& other) const
    {
        return type == other.type && edgeLength == other.edgeLength && hdr == other.hdr && colorSpace == other.colorSpace && sRGB == other.sRGB;
    }
};

// A pooled pair of intermediate textures: A is the capture target and convolution source, B the
// convolution scratch. A probe borrows one from its first capture to its completion.
struct ReflectionProbeRenderRecord
{
    ReflectionProbeRecordKey key;
    uint8_t free = 0;
    RenderTexture* textureA = nullptr;
    RenderTexture* textureB = nullptr;
    uint8_t ownsTextures = 1;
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

    // The per-frame work, at the end of the off-screen cameras' render: every-frame real-time
    // probes ask for a refresh, the probe data is rebuilt, then the queues are processed.
    void Update();

    // Queues an update step of a registered probe; from inside a capture the request is warned
    // about and dropped. A full update joins the immediate queue once per probe, the sliced steps
    // the time-sliced queue.
    void ScheduleOp(int32_t kind, ReflectionProbe& probe, uint32_t faceMask);
    // Runs every immediate op whose probe may render now and the front time-sliced op, unless
    // real-time probes are off in the quality settings (then everything stays queued). True when
    // a completion ran.
    bool ProcessQueues();
    size_t GetImmediateOpCount() const { return m_ImmediateQueue.size(); }
    size_t GetTimeSlicedOpCount() const { return m_TimeSlicedQueue.size(); }
    // Forgets every queued step of the probe.
    void DropProbeOps(const ReflectionProbe& probe);

    // The free pooled record of the probe's key, else a new one; lent to the probe.
    ReflectionProbeRenderRecord* GetOrCreateRenderRecord(ReflectionProbe& probe);
    // Marks the probe's borrowed record free and forgets it.
    void ReleaseRenderRecord(ReflectionProbe& probe);
    // Frees the pooled records no probe borrows, with their textures when destroyTextures is set.
    void PurgeFreeRecords(bool destroyTextures);
    size_t GetRenderRecordCount() const { return m_RenderRecords.size(); }
    // A cube (or for a planar probe 2D) render texture of the probe's size and format.
    RenderTexture* CreateProbeTexture(ReflectionProbe& probe, bool mipMaps);
    // The hidden, disabled camera every capture renders through; made again when it is gone.
    Camera* GetCaptureCamera();
    // Renders the probe's surroundings from its position into texture, the faces of faceMask.
    void CaptureCube(ReflectionProbe& probe, RenderTexture* texture, uint32_t faceMask, bool useOcclusionCulling);
    // Renders the orthographic view in front of a planar probe into texture.
    void CapturePlanar(ReflectionProbe& probe, RenderTexture* texture, bool useOcclusionCulling);
    // Copies the record's capture into the probe's own texture and publishes it.
    void FinishUpdate(ReflectionProbe& probe);
    static int32_t GetMinResolution() { return 16; }
    static int32_t GetMaxResolution() { return 2048; }
    // Frees the pool's free records and the capture camera: at shutdown, or when a scene goes.
    void ReleaseRenderingResources(bool destroyTextures);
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
    void ExecuteOp(const ReflectionProbeRenderOp& op);
    void Capture(ReflectionProbe& probe, uint32_t faceMask);
    void Convolve(ReflectionProbe& probe, bool complete);
    bool MayRenderNow(const ReflectionProbeRenderOp& op) const;

    InstanceID m_DefaultReflectionTexture = 0;
    float m_DefaultReflectionIntensity = 1.0f;
    dynamic_array<ReflectionProbe*> m_Probes { kMemRenderer };
    bool m_ProbesChanged = false;   // since the last rebuild
    ReflectionProbeDataSet m_Data;
    Mutex m_DataMutex;

    InstanceID m_CaptureCamera = 0;
    int32_t m_CachedRealtimeSetting = -1;
    bool m_CanSchedule = true;
    dynamic_array<ReflectionProbeRenderOp> m_ImmediateQueue { kMemDynamicArray };
    std::deque<ReflectionProbeRenderOp, stl_allocator<ReflectionProbeRenderOp, kMemRenderer>> m_TimeSlicedQueue;
    dynamic_array<ReflectionProbeRenderRecord*> m_RenderRecords { kMemRenderer };
};

// Above 0 while a probe's cube capture renders, so that a render can tell it from a camera's.
int32_t GetReflectionProbeRenderDepth();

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
