/*
 * Keeps the list of enabled reflection probes, turns the cube-map ones into flat arrays of boxes
 * and shading data, and chooses which probes light a render node. Registration only flags a
 * change; a rebuild assigns the data slots, and culling jobs then test candidate slots against
 * planes. BuildVisibleProbes joins the culling result with the probe data, and
 * ComputeReflectionProbeNodeData picks up to two probes per node and a blend weight, with the
 * default reflection as fallback. A mutex guards the arrays, because jobs read them while the main
 * code may rebuild them.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/PerNodeLightsAndProbes.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"

namespace
{
enum : int32_t
{
    kMinProbesPerCullingJob = 16,
    // Size of the plane array inside the job data; ScheduleCullingJob clamps to it before copying.
    kMaxCullingPlanes = 10,
};

// Serves as the floor for overlap and node volumes, which keeps divisions away from zero, and as
// the limit for the squared difference of two overlaps in CandidateBefore.
const float kMinOverlapVolume = 0.00001f;

// Calls a static method of the managed "ReflectionProbe" with an object and, when not
// negative, an enum value. Without scripting nobody listens.
void InvokeManagedProbeMethod(int32_t method, Object* object, int32_t enumValue)
{
    if (!HasManagerInContext(kMonoManagerSlot))
        return;
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(method));
    invocation.arguments.AddObject(object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr);
    // A negative value means that the managed method takes the object alone, as
    // SetDefaultReflection uses it.
    if (enumValue >= 0)
        invocation.arguments.AddEnum(enumValue);
    InvokeScriptingTableMethod(invocation, nullptr);
}

Transform* GetProbeTransform(const ReflectionProbe& probe)
{
    const GameObject* gameObject = probe.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

uint32_t GetTextureIDOrBlackCube(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID().m_ID : GetBlackCubeTextureID().m_ID;
}

void FillNodeEntry(const VisibleReflectionProbe& probe, ReflectionProbeNodeEntry& entry)
{
    entry.center = probe.bounds.m_Center;
    entry.extents = probe.bounds.m_Extent;
    entry.texture = probe.data.texture;
    std::copy(probe.data.hdrDecode, probe.data.hdrDecode + 4, entry.hdrDecode);
    // The position comes from the matrix's translation column and so leaves out the box offset,
    // while the centre above includes it.
    const Matrix4x4f& matrix = probe.data.probeMatrix;
    entry.position = Vector3f(matrix.Get(0, 3), matrix.Get(1, 3), matrix.Get(2, 3));
    entry.boxProjection = probe.data.boxProjection != 0 ? 1.0f : 0.0f;
}

// Grows the entry's box to hold the node's probe bounds.
void GrowForBoxProjection(const AABB& nodeBounds, ReflectionProbeNodeEntry& entry)
{
    Vector3f minimum = entry.center - entry.extents;
    Vector3f maximum = entry.center + entry.extents;
    const Vector3f nodeMin = nodeBounds.m_Center - nodeBounds.m_Extent;
    const Vector3f nodeMax = nodeBounds.m_Center + nodeBounds.m_Extent;
    minimum = Vector3f(std::min(minimum.x, nodeMin.x), std::min(minimum.y, nodeMin.y), std::min(minimum.z, nodeMin.z));
    maximum = Vector3f(std::max(maximum.x, nodeMax.x), std::max(maximum.y, nodeMax.y), std::max(maximum.z, nodeMax.z));
    entry.center = (minimum + maximum) * 0.5f;
    entry.extents = (maximum - minimum) * 0.5f;
}

// Shared faces count as inside, so two equal boxes are each inside the other and the caller's
// order of tests decides.
bool BoxInside(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.m_Center - inner.m_Extent, innerMax = inner.m_Center + inner.m_Extent;
    const Vector3f outerMin = outer.m_Center - outer.m_Extent, outerMax = outer.m_Center + outer.m_Extent;
    return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMin.z >= outerMin.z && innerMax.x <= outerMax.x && innerMax.y <= outerMax.y
        && innerMax.z <= outerMax.z;
}

struct ProbeCandidate
{
    int32_t entry;      // in the visible probes
    float volume;
    int32_t importance;
};

// Whether a goes before b: importance, then a clearly larger overlap, then the nearer box.
bool CandidateBefore(const ProbeCandidate& a, const ProbeCandidate& b, const VisibleReflectionProbe* probes, const Vector3f& nodeCenter)
{
    if (a.importance != b.importance)
        return a.importance > b.importance;
    const float difference = a.volume - b.volume;
    if (difference * difference > kMinOverlapVolume)
        return a.volume > b.volume;
    return SqrMagnitude(probes[a.entry].bounds.m_Center - nodeCenter) < SqrMagnitude(probes[b.entry].bounds.m_Center - nodeCenter);
}

// Returns the share of the first probe; the second entry gets the rest. The more important probe
// takes the part of the node that it covers, so a first probe covering three quarters gets 0.75.
// With equal importance the inner of two nested boxes is treated the same way, and otherwise the
// overlaps are set against each other: 2 and 6 give 0.25.
float CalculateBlendWeight(const ProbeCandidate& first, const AABB& firstBox, const ProbeCandidate* second, const AABB* secondBox, const AABB& node,
    int32_t blendMode)
{
    // Extents are half sizes, hence the factor 8. A flat node has volume 0 and is raised to the
    // same floor as its overlap, so the quotient is 1 and not a division by zero.
    const float nodeVolume = std::max(8.0f * node.m_Extent.x * node.m_Extent.y * node.m_Extent.z, kMinOverlapVolume);
    // With a lone probe in mode 2 the uncovered part goes to the second entry, which still holds
    // the default reflection. In mode 1 the probe takes the whole node.
    if (second == nullptr || !(second->volume > 0.0f))
        return blendMode == 2 ? std::clamp(first.volume / nodeVolume, 0.0f, 1.0f) : 1.0f;
    if (first.importance > second->importance)
        return first.volume / nodeVolume;
    if (second->importance > first.importance)
        return 1.0f - second->volume / nodeVolume;
    if (BoxInside(firstBox, *secondBox))
        return first.volume / nodeVolume;
    if (BoxInside(*secondBox, firstBox))
        return 1.0f - second->volume / nodeVolume;
    return first.volume / (first.volume + second->volume);
}

// Shared by all ranges of one culling run. It is allocated in ScheduleCullingJob and freed in
// CombineProbeCulling. The planes are copied in, but the candidates and the visible list are
// borrowed and must outlive the run.
struct ProbeCullingJobData
{
    ReflectionProbes* manager = nullptr;
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    const int32_t* candidates = nullptr;
    dynamic_array<int32_t> kept { kMemTempJobAlloc };   // per range, its survivors from the range's start
    // One counter for each range, so the jobs write their results without touching each other's.
    int32_t keptCounts[kMaxJobsPerWorkload] = {};
    WorkRange ranges[kMaxJobsPerWorkload];
    int32_t rangeCount = 0;
    dynamic_array<int32_t>* visible = nullptr;
};

// Keeps a probe box, turned with its probe, that no plane puts wholly behind it.
bool ProbeBoxInsidePlanes(const AABB& box, const Matrix4x4f& probeMatrix, const Plane* planes, int32_t planeCount)
{
    const Vector3f axes[3] = { Vector3f(probeMatrix.Get(0, 0), probeMatrix.Get(1, 0), probeMatrix.Get(2, 0)),
        Vector3f(probeMatrix.Get(0, 1), probeMatrix.Get(1, 1), probeMatrix.Get(2, 1)),
        Vector3f(probeMatrix.Get(0, 2), probeMatrix.Get(1, 2), probeMatrix.Get(2, 2)) };
    const Vector3f position(probeMatrix.Get(0, 3), probeMatrix.Get(1, 3), probeMatrix.Get(2, 3));
    for (int32_t i = 0; i < planeCount; ++i)
    {
        const Vector3f& normal = planes[i].normal;
        Vector3f turned(Dot(normal, axes[0]), Dot(normal, axes[1]), Dot(normal, axes[2]));
        // The plane is moved so that turning the box about the probe's position and then testing
        // it gives the same sign as this test in unturned coordinates.
        float distance = planes[i].distance + Dot(normal, position) - Dot(turned, position);
        const float length = Magnitude(turned);
        if (length > 0.0f)
        {
            turned = turned / length;
            distance /= length;
        }
        // The reach is how far the box extends along the plane normal. For an unturned box with
        // extent 5, normal (1, 0, 0) and plane distance 0, a centre at x = -6 gives -1 and is
        // dropped, while -4 gives 1 and is kept.
        const float reach = std::fabs(turned.x) * box.m_Extent.x + std::fabs(turned.y) * box.m_Extent.y + std::fabs(turned.z) * box.m_Extent.z;
        if (Dot(turned, box.m_Center) + distance + reach < 0.0f)
            return false;
    }
    return true;
}

// Compacts the survivors of a range to the front of that range's own part of the kept array. No
// range can spill into the next, since it keeps at most as many as it has items.
void ProbeCullingJob(void* userData, uint32_t jobIndex)
{
    ProbeCullingJobData& data = *static_cast<ProbeCullingJobData*>(userData);
    const WorkRange& range = data.ranges[jobIndex];
    // Held for the whole range, so a rebuild cannot replace the arrays between the size test and
    // the reads.
    ScopedMutexLock lock(data.manager->GetDataMutex());
    const ReflectionProbeDataSet& set = data.manager->GetData();
    int32_t kept = 0;
    for (int64_t i = range.startIndex; i < range.startIndex + range.itemCount; ++i)
    {
        // Candidates are slot numbers gathered earlier; after a rebuild with fewer probes a slot
        // may lie past the end and is skipped.
        const int32_t slot = data.candidates[i];
        if (slot < 0 || static_cast<size_t>(slot) >= set.bounds.size())
            continue;
        if (ProbeBoxInsidePlanes(set.bounds[static_cast<size_t>(slot)], set.data[static_cast<size_t>(slot)].probeMatrix, data.planes, data.planeCount))
            data.kept[static_cast<size_t>(range.startIndex + kept++)] = slot;
    }
    data.keptCounts[jobIndex] = kept;
}

// Joins the ranges in their order, so the visible list keeps the order of the candidates.
// BuildVisibleProbes depends on that.
void CombineProbeCulling(void* userData)
{
    ProbeCullingJobData* data = static_cast<ProbeCullingJobData*>(userData);
    data->visible->clear();
    for (int32_t job = 0; job < data->rangeCount; ++job)
    {
        const int32_t* first = data->kept.data() + data->ranges[job].startIndex;
        // The list was reserved for all candidates when the job was scheduled, so these additions
        // fit into the space already there.
        for (int32_t i = 0; i < data->keptCounts[job]; ++i)
            data->visible->push_back(first[i]);
    }
    // Last step of the run: the job data and its kept array end here, so nothing may use them once
    // the combine step has finished.
    DeleteObjectWithLabel(data, kMemTempJobAlloc);
}

// Called with the data mutex held, and fills an element that already sits in the array. A probe
// without a texture gets the black cube and texture instance id 0.
void FillProbeData(ReflectionProbe& probe, ReflectionProbeData& data)
{
    const InstanceID textureID = probe.GetTextureInstanceID();
    const Texture* texture = PPtr<Texture>(textureID);
    data.texture = GetTextureIDOrBlackCube(texture);
    GetReflectionTextureHDRDecodeValues(texture, probe.m_IntensityMultiplier, data.hdrDecode);
    data.boxOffset = probe.m_BoxOffset;
    data.blendDistance = probe.m_BlendDistance;
    data.importance = probe.m_Importance;
    data.textureInstanceID = texture != nullptr ? textureID : 0;
    data.boxProjection = probe.m_BoxProjection ? 1 : 0;
    data.probeInstanceID = probe.GetInstanceID();
    data.cullingMask = probe.m_CullingMask;
    const GameObject* gameObject = probe.GetGameObjectPtr();
    // Without a game object no scene bit is set.
    data.sceneCullingMask = gameObject != nullptr ? gameObject->GetCullSceneMask() : 0;
    Transform* transform = GetProbeTransform(probe);
    if (transform != nullptr)
    {
        data.probeMatrix.SetRotationTranslation(transform->GetPosition(), transform->GetRotation());
        // Taken at the moment of filling. A transform that becomes an anchor later shows up here
        // after the next write of this slot.
        data.isAnchor = GetReflectionProbeAnchorManager().IsAnchor(transform->GetInstanceID()) ? 1 : 0;
    }
    else
    {
        data.probeMatrix.SetIdentity();
        data.isAnchor = 0;
    }
}
}

// Without a texture the intensity is ignored and fixed default values are written, so the caller
// gets all four values in either case.
void GetReflectionTextureHDRDecodeValues(const Texture* texture, float intensity, float values[4])
{
    if (texture == nullptr)
    {
        GetTextureHDRDecodeValues(0, false, values);
        return;
    }
    GetTextureHDRDecodeValuesWithIntensity(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace() != 0, GetActiveColorSpace(), intensity, values);
}

void NotifyReflectionProbeEvent(ReflectionProbe& probe, ReflectionProbeEvent event)
{
    InvokeManagedProbeMethod(kCoreReflectionProbeCallReflectionProbeEvent, &probe, event);
}

// The default data has to exist from the start, since a node without a probe is given a copy of it
// even before the first rebuild.
ReflectionProbes::ReflectionProbes()
{
    RebuildDefaultData();
}

// A probe already in the list is ignored, so it cannot be given two slots. The list holds plain
// pointers, so a probe must be unregistered before it is destroyed.
void ReflectionProbes::Register(ReflectionProbe& probe)
{
    if (IsRegistered(probe))
        return;
    m_Probes.push_back(&probe);
    m_ProbesChanged = true;
}

void ReflectionProbes::Unregister(ReflectionProbe& probe)
{
    // Done even for a probe that is not in the list, so no queued step and no slot number survive
    // the call.
    probe.SetDataIndex(-1);
    DropProbeOps(probe);
    auto found = std::find(m_Probes.begin(), m_Probes.end(), &probe);
    if (found == m_Probes.end())
        return;
    *found = m_Probes.back();
    // The last probe has taken the freed place, which avoids shifting the list but changes its
    // order. Slots are not touched here; the next rebuild assigns them anew.
    m_Probes.pop_back();
    m_ProbesChanged = true;
}

bool ReflectionProbes::IsRegistered(const ReflectionProbe& probe) const
{
    return std::find(m_Probes.begin(), m_Probes.end(), &probe) != m_Probes.end();
}

// Both entries are the same, so the blend weight does not affect the result. The infinite box has
// no edge, and box projection is off because it would need a finite one.
void ReflectionProbes::RebuildDefaultData()
{
    bool substituted = false;
    const Texture* texture = GetDefaultTexture(substituted);
    ReflectionProbeNodeEntry entry {};
    const float infinity = std::numeric_limits<float>::infinity();
    entry.center = Vector3f(0, 0, 0);
    entry.extents = Vector3f(infinity, infinity, infinity);
    entry.texture = GetTextureIDOrBlackCube(texture);
    GetDefaultHDRDecodeValues(texture, entry.hdrDecode);
    entry.position = Vector3f(0, 0, 0);
    entry.boxProjection = 0.0f;
    m_Data.defaultData.probes[0] = entry;
    m_Data.defaultData.probes[1] = entry;
    m_Data.defaultData.blendWeight = 0.0f;
}

void ReflectionProbes::RebuildProbeDataIfChanged()
{
    if (m_ProbesChanged)
        RebuildProbeData();
}

void ReflectionProbes::RebuildProbeData()
{
    // Covers clearing and refilling, so a culling job sees either the old arrays or the complete
    // new ones.
    ScopedMutexLock lock(m_DataMutex);
    m_ProbesChanged = false;
    m_Data.bounds.clear();
    m_Data.data.clear();
    m_Data.bounds.reserve(m_Probes.size());
    m_Data.data.reserve(m_Probes.size());
    RebuildDefaultData();
    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->m_Type != kReflectionProbeCube)
            continue;
        // Slots are numbered over cube-map probes alone: with a cube, a planar and another cube
        // probe in the list, the cubes get 0 and 1. Boxes and data are added together, so one slot
        // number serves both arrays.
        const int64_t index = static_cast<int64_t>(m_Data.data.size());
        m_Data.bounds.push_back(probe->GetGlobalAABB());
        m_Data.data.push_back(ReflectionProbeData());
        FillProbeData(*probe, m_Data.data.back());
        probe->SetDataIndex(index);
        probe->SetDirty(false);
    }
}

// Refreshes one slot in place without renumbering the others. An index of -1, as a probe without a
// slot has, is ignored.
void ReflectionProbes::WriteProbeData(ReflectionProbe& probe, int64_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Data.data.size())
        return;
    ScopedMutexLock lock(m_DataMutex);
    m_Data.bounds[static_cast<size_t>(index)] = probe.GetGlobalAABB();
    FillProbeData(probe, m_Data.data[static_cast<size_t>(index)]);
}

// A lighter update than WriteProbeData for when just the texture changes: box, matrix and the
// other settings of the slot stay as they are.
void ReflectionProbes::SetProbeTexture(ReflectionProbe& probe, Texture* texture)
{
    const int64_t index = probe.GetDataIndex();
    if (probe.m_Type != kReflectionProbeCube || index < 0 || static_cast<size_t>(index) >= m_Data.data.size())
        return;
    ScopedMutexLock lock(m_DataMutex);
    ReflectionProbeData& data = m_Data.data[static_cast<size_t>(index)];
    data.texture = GetTextureIDOrBlackCube(texture);
    GetReflectionTextureHDRDecodeValues(texture, probe.m_IntensityMultiplier, data.hdrDecode);
}

void ReflectionProbes::SetDefaultReflection(InstanceID texture, float intensity)
{
    m_DefaultReflectionTexture = texture;
    m_DefaultReflectionIntensity = intensity;
    // Needs the two members set above, because the rebuild reads them for the default entry. The
    // managed listener is called afterwards, when the new data is in place and the mutex is free
    // again.
    RebuildProbeData();
    InvokeManagedProbeMethod(kCoreReflectionProbeCallSetDefaultReflection, PPtr<Object>(texture), -1);
}

Texture* ReflectionProbes::GetDefaultTexture(bool& substituted) const
{
    Texture* texture = PPtr<Texture>(m_DefaultReflectionTexture);
    // Tells the caller that the black cube stands in, which the returned pointer alone would not
    // show.
    substituted = texture == nullptr;
    if (texture != nullptr)
        return texture;
    return GetBlackCubeTexture();
}

void ReflectionProbes::GetDefaultHDRDecodeValues(const Texture* texture, float values[4]) const
{
    GetReflectionTextureHDRDecodeValues(texture, m_DefaultReflectionIntensity, values);
}

// Takes all three parts under one lock, so boxes and data in the copy belong to the same rebuild
// and can be read later without the mutex.
void ReflectionProbes::CopyDataTo(ReflectionProbeDataSet& target)
{
    ScopedMutexLock lock(m_DataMutex);
    target.bounds = m_Data.bounds;
    target.data = m_Data.data;
    target.defaultData = m_Data.defaultData;
}

// The caller keeps the candidates and the visible list alive and unchanged until the fence has
// completed. Without candidates no job is scheduled, the fence is left alone and the visible list
// is empty.
void ReflectionProbes::ScheduleCullingJob(const Plane* planes, int32_t planeCount, const dynamic_array<int32_t>& candidates,
    dynamic_array<int32_t>& visible, JobFence& fence)
{
    visible.clear();
    if (candidates.empty())
        return;
    ProbeCullingJobData* data = NewObjectWithLabel<ProbeCullingJobData>(kMemTempJobAlloc);
    data->manager = this;
    // Planes beyond the tenth are left out: 12 become 10. That can keep a few more probes but does
    // not drop one the missing planes would have kept. A negative count becomes 0, which keeps all
    // valid candidates.
    data->planeCount = std::clamp<int32_t>(planeCount, 0, kMaxCullingPlanes);
    std::copy(planes, planes + data->planeCount, data->planes);
    data->candidates = candidates.data();
    data->kept.resize_uninitialized(candidates.size());
    data->visible = &visible;
    // Reserved here so that the combine step does not have to grow the caller's list.
    visible.reserve(candidates.size());
    data->rangeCount = SplitWorkIntoRanges(data->ranges, static_cast<int32_t>(candidates.size()), kMinProbesPerCullingJob);
    ScheduleParallelJob(fence, ProbeCullingJob, data, data->rangeCount, CombineProbeCulling);
}

// Call this after the culling fence has completed. Culled candidates are output too, with their
// flag at 0, and ComputeReflectionProbeNodeData chooses without looking at that flag.
void ReflectionProbes::BuildVisibleProbes(const dynamic_array<int32_t>& candidates, const dynamic_array<int32_t>& visible,
    dynamic_array<VisibleReflectionProbe>& output)
{
    ScopedMutexLock lock(m_DataMutex);
    output.clear();
    output.reserve(candidates.size());
    size_t next = 0;   // the survivors are a subsequence of the candidates
    for (int32_t slot : candidates)
    {
        if (slot < 0 || static_cast<size_t>(slot) >= m_Data.data.size())
            continue;
        VisibleReflectionProbe probe;
        probe.data = m_Data.data[static_cast<size_t>(slot)];
        probe.bounds = m_Data.bounds[static_cast<size_t>(slot)];
        probe.dataIndex = slot;
        // Walks both lists in step: candidates 4, 7, 9 with survivors 4, 9 get the flags 1, 0, 1.
        // The position moves on only after a match, so no search is needed.
        probe.visible = next < visible.size() && visible[next] == slot ? 1 : 0;
        next += probe.visible;
        output.push_back(probe);
    }
}

// Built on the first call and kept until the program exits; the language makes that first
// construction safe across threads.
ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes probes;
    return probes;
}

namespace
{
// The pooled intermediate textures of the scene that went are of no use to the next one.
void PurgeProbeRecordsOnSceneChange(VorelScene*, VorelScene*)
{
    GetReflectionProbes().PurgeFreeRecords(true);
}
}

void InitializeReflectionProbes()
{
    // Forces the construction now, at a known point of start-up and not at some later first use.
    GetReflectionProbes();
    GetGlobalCallbacks().activeSceneChanged.Register(PurgeProbeRecordsOnSceneChange);
    GetReflectionProbeAnchorManager().RegisterChangeSystems();
}

void CleanupReflectionProbes()
{
    // Rendering resources go while the anchor manager still has its systems. The callback below
    // has to be the same function that was registered.
    GetReflectionProbes().ReleaseRenderingResources(false);
    GetGlobalCallbacks().activeSceneChanged.Unregister(PurgeProbeRecordsOnSceneChange);
    GetReflectionProbeAnchorManager().UnregisterChangeSystems();
}

// Returns -1 for boxes that are apart on some axis, and otherwise a volume above zero. A probe
// from -5 to 5 on all axes and a node from 4 to 6 along x and -1 to 1 along y and z give 1 * 2 * 2
// = 4. Boxes that merely touch, or a flat node, get the floor value and still count as
// overlapping.
float CalculateProbeOverlapVolume(const AABB& probeBounds, const AABB& nodeBounds)
{
    const Vector3f probeMin = probeBounds.m_Center - probeBounds.m_Extent, probeMax = probeBounds.m_Center + probeBounds.m_Extent;
    const Vector3f nodeMin = nodeBounds.m_Center - nodeBounds.m_Extent, nodeMax = nodeBounds.m_Center + nodeBounds.m_Extent;
    float volume = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = std::max(probeMin[axis], nodeMin[axis]);
        const float high = std::min(probeMax[axis], nodeMax[axis]);
        if (!(low <= high))
            return -1.0f;
        volume *= high - low;
    }
    return std::max(volume, kMinOverlapVolume);
}

void ComputeReflectionProbeNodeData(const VisibleReflectionProbe* probes, const ReflectionProbeNodeData& defaultData, const RenderNode& node,
    const int32_t* candidates, int32_t candidateCount, ReflectionProbeNodeData& output)
{
    // Starting from the default means that each early return, and a second entry that is not
    // filled, leaves a usable result.
    output = defaultData;
    if (candidates == nullptr || candidateCount <= 0)
        return;
    const AABB& nodeBounds = node.reflectionProbeSamplingAABB;
    const int16_t customIndex = node.reflectionProbeIndices[0];
    ProbeCandidate best { -1, 0.0f, 0 };
    ProbeCandidate second { -1, 0.0f, -1 };
    int32_t blendMode = static_cast<int32_t>((node.rendererFlags >> kReflectionProbeUsageShift) & 3u);
    // A custom probe counts only when it is among this node's candidates. It is then used alone at
    // full weight; otherwise the choice by overlap below takes over.
    if (customIndex != -1)
    {
        for (int32_t i = 0; i < candidateCount && best.entry < 0; ++i)
        {
            if (probes[candidates[i]].dataIndex == customIndex)
                best = ProbeCandidate { candidates[i], 1.0f, node.reflectionProbeIndices[1] };
        }
        if (best.entry >= 0)
            blendMode = 3;
    }
    if (best.entry < 0)
    {
        // Only the best two matter: one pass keeps them.
        for (int32_t i = 0; i < candidateCount; ++i)
        {
            const VisibleReflectionProbe& probe = probes[candidates[i]];
            const float volume = CalculateProbeOverlapVolume(probe.bounds, nodeBounds);
            if (!(volume > 0.0f))
                continue;
            const ProbeCandidate candidate { candidates[i], volume, probe.data.importance };
            if (best.entry < 0 || CandidateBefore(candidate, best, probes, nodeBounds.m_Center))
            {
                // The former best moves down before it is replaced. With importances 1, 1, 2 and
                // otherwise equal probes, the third becomes best and the first becomes second.
                second = best;
                best = candidate;
            }
            else if (second.entry < 0 || CandidateBefore(candidate, second, probes, nodeBounds.m_Center))
            {
                second = candidate;
            }
        }
        if (best.entry < 0)
            return;
    }

    FillNodeEntry(probes[best.entry], output.probes[0]);
    // Mode 3 shows a single probe, so the second candidate is ignored even when one was found.
    const bool hasSecond = blendMode != 3 && second.entry >= 0;
    if (hasSecond)
        FillNodeEntry(probes[second.entry], output.probes[1]);
    if (blendMode == 3)
        output.blendWeight = 1.0f;
    else
        output.blendWeight = CalculateBlendWeight(best, probes[best.entry].bounds, hasSecond ? &second : nullptr,
            hasSecond ? &probes[second.entry].bounds : nullptr, nodeBounds, blendMode);
    // The loop stays on the entries filled above, so the default's infinite box is left alone. The
    // weight was worked out from the original probe boxes and is not affected by the growth.
    for (int32_t entry = 0; entry < (hasSecond ? 2 : 1); ++entry)
    {
        // An exact comparison is enough, because FillNodeEntry writes either 1 or 0.
        if (output.probes[entry].boxProjection == 1.0f)
            GrowForBoxProjection(nodeBounds, output.probes[entry]);
    }
}

// With usage 0 the node's list is not read, and the null list makes the overload above return the
// default data.
void ComputeReflectionProbeNodeData(const VisibleReflectionProbe* probes, const ReflectionProbeNodeData& defaultData, const RenderNode& node,
    const PerNodeLightsAndProbes& lists, uint32_t nodeIndex, ReflectionProbeNodeData& output)
{
    const uint32_t usage = (node.rendererFlags >> kReflectionProbeUsageShift) & 3u;
    int32_t count = 0;
    const int32_t* candidates = usage != 0 ? lists.GetNodeProbes(nodeIndex, count) : nullptr;
    ComputeReflectionProbeNodeData(probes, defaultData, node, candidates, count, output);
}
