/*
 * Sorts the bounding spheres of all registered groups into distance bands, tests them against a
 * camera's planes in parallel jobs, and reports the changes to the groups that target that camera.
 * An evaluation copies each group's settings into a job record, cuts the spheres into slices,
 * waits for the jobs and then compares the new state bytes with the previous ones. One byte holds
 * both the band and the visible flag, so the order of the steps writing it matters. While an
 * evaluation runs, changes to what the jobs read are refused and destruction is put off.
 */
#include "Runtime/Camera/Culling/CullingGroup.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
enum CullingGroupMode : int32_t
{
    kModeNone = 0,          // another camera's group without bands: nothing is visible
    kModeVisibility = 1,
    kModeDistance = 2,
    kModeVisibilityAndDistance = 3,
};

// This affects just how the work is divided: the state of a sphere does not depend on any other
// sphere.
const int32_t kMinimumSpheresPerJob = 256;

dynamic_array<CullingGroup*>& RegisteredGroups()
{
    static dynamic_array<CullingGroup*> s_Groups(kMemCulling);
    return s_Groups;
}

// Above 0 while cameras evaluate and report the groups (a handler may cull another camera);
// destructions wait in the list until the outermost evaluation ends.
int32_t s_EvaluationDepth = 0;
dynamic_array<CullingGroup*>& PendingDestructions()
{
    static dynamic_array<CullingGroup*> s_Pending(kMemCulling);
    return s_Pending;
}
}

// What the evaluation job reads of one group.
struct CullingGroupJobGroup
{
    // Borrowed from the group, like the states and thresholds; they stay valid because the group's
    // setters refuse changes during an evaluation.
    const BoundingSphere* spheres;
    uint8_t* states;
    Vector3f referencePoint;
    // Each threshold is repeated across four lanes; null for a group without bands.
    const Float4* thresholds;
    int32_t bandCount;
    int32_t mode;
    uint8_t cullBeyond;
};

// Allocated for one evaluation and released by FreeJobData, which is handed over when the job is
// scheduled.
struct CullingGroupJobData
{
    PackedPlanes planes;
    int32_t planeCount = 0;
    dynamic_array<CullingGroupJobGroup> groups {kMemTempJobAlloc};
    dynamic_array<CullingGroupSlice> slices {kMemTempJobAlloc};
    dynamic_array<int32_t> jobFirstSlice {kMemTempJobAlloc};   // one past the last job's end too
};

// The evaluation's kernels; a friend of the group for its fields.
struct CullingGroupEvaluation
{
    static CullingGroupJobGroup MakeJobGroup(CullingGroup& group, InstanceID camera);
    static void RunJob(void* userData, uint32_t jobIndex);
    static void FreeJobData(void* userData);
    static void Report(CullingGroup& group, CullingGroup::EventSink sink);
    static void SendToManagedGroup(CullingGroup& group, const CullingGroupEvent* events, int32_t count);
};

namespace
{
// Bands of four spheres at once: the thresholds below v = |c - p|^2 - r^2, strictly.
void ComputeBandsOf4(const CullingGroupJobGroup& group, const BoundingSphere* const spheres[4], uint8_t* const states[4], int32_t lanes)
{
    const Float4 x = { spheres[0]->position.x, spheres[1]->position.x, spheres[2]->position.x, spheres[3]->position.x };
    const Float4 y = { spheres[0]->position.y, spheres[1]->position.y, spheres[2]->position.y, spheres[3]->position.y };
    const Float4 z = { spheres[0]->position.z, spheres[1]->position.z, spheres[2]->position.z, spheres[3]->position.z };
    const Float4 r = { spheres[0]->radius, spheres[1]->radius, spheres[2]->radius, spheres[3]->radius };
    const Float4 dx = x - group.referencePoint.x, dy = y - group.referencePoint.y, dz = z - group.referencePoint.z;
    // A sphere of radius 3 whose centre is 5 from the reference point gives 25 - 9 = 16. With
    // thresholds 10, 16 and 20 its band is 1, since 16 is not above 16.
    const Float4 v = dx * dx + dy * dy + dz * dz - r * r;
    Int4 band = { 0, 0, 0, 0 };
    // The band is a count of passed thresholds, so their order does not affect it.
    for (int32_t t = 0; t < group.bandCount; ++t)
        band -= (v > group.thresholds[t]);   // a true lane is -1
    // This overwrites the whole byte and so drops the visible flag too; visibility has to be
    // computed afterwards.
    for (int32_t lane = 0; lane < lanes; ++lane)
        *states[lane] = static_cast<uint8_t>(band[lane]);
}

void ComputeBands(const CullingGroupJobGroup& group, int32_t start, int32_t count)
{
    const BoundingSphere* spheres[4];
    uint8_t* states[4];
    for (int32_t first = start; first < start + count; first += 4)
    {
        // A remainder repeats its last sphere in the unused lanes and writes only its own.
        const int32_t lanes = std::min(4, start + count - first);
        for (int32_t lane = 0; lane < 4; ++lane)
        {
            // For a range of 6 spheres the second round has 2 lanes and loads spheres 4, 5, 5, 5.
            const int32_t index = first + std::min(lane, lanes - 1);
            spheres[lane] = &group.spheres[index];
            states[lane] = &group.states[index];
        }
        ComputeBandsOf4(group, spheres, states, lanes);
    }
}

void ComputeVisibility(const CullingGroupJobData& data, const CullingGroupJobGroup& group, int32_t start, int32_t count)
{
    for (int32_t i = start; i < start + count; ++i)
    {
        const Sphere sphere(group.spheres[i].position, group.spheres[i].radius);
        uint8_t& state = group.states[i];
        // Both branches keep the band bits, so this can follow ComputeBands on the same sphere.
        state = IntersectSpherePackedPlanes(sphere, data.planes, data.planeCount) ? uint8_t(state | kCullingGroupVisible) : uint8_t(state & kCullingGroupBandMask);
    }
}

void ClearVisibility(const CullingGroupJobGroup& group, int32_t start, int32_t count, bool beyondOnly)
{
    for (int32_t i = start; i < start + count; ++i)
    {
        uint8_t& state = group.states[i];
        // A band equal to the number of thresholds means the sphere passed all of them: with 3
        // thresholds, band 3.
        if (!beyondOnly || (state & kCullingGroupBandMask) >= group.bandCount)
            state &= kCullingGroupBandMask;
    }
}
}

CullingGroupJobGroup CullingGroupEvaluation::MakeJobGroup(CullingGroup& group, InstanceID camera)
{
    CullingGroupJobGroup record {};
    record.spheres = group.m_Spheres;
    record.states = group.m_State.data();
    const bool hasBands = !group.m_BandThresholds.empty();
    if (group.m_TargetCamera == camera)
        record.mode = hasBands ? kModeVisibilityAndDistance : kModeVisibility;
    else
        record.mode = hasBands ? kModeDistance : kModeNone;
    // Leaving here keeps cullBeyond at zero. Otherwise band 0 would count as beyond zero
    // thresholds and such spheres would lose their visible flag.
    if (!hasBands)
        return record;
    // The transform is looked up at each evaluation, before the jobs start; the fixed point is
    // used when the lookup gives null.
    const Transform* transform = PPtr<Transform>(group.m_ReferenceTransform);
    record.referencePoint = transform != nullptr ? transform->GetPosition() : group.m_ReferencePoint;
    record.thresholds = group.m_BandThresholds.data();
    record.bandCount = static_cast<int32_t>(group.m_BandThresholds.size());
    record.cullBeyond = group.m_KeepBeyondLastBand ? 0 : 1;
    return record;
}

// Deals the spheres out in order, letting a group span jobs. Counts {3, 5} over 2 jobs give a
// chunk of 4: job 0 gets all of group 0 and one sphere of group 1, job 1 the other four, and
// jobFirstSlice is {0, 2, 3}. The return value is the number of jobs filled.
int32_t CullingGroup::SplitSpheres(const int32_t* sphereCounts, int32_t groupCount, int32_t jobCount, dynamic_array<CullingGroupSlice>& slices,
    dynamic_array<int32_t>& jobFirstSlice)
{
    int64_t total = 0;
    for (int32_t g = 0; g < groupCount; ++g)
        total += std::max(sphereCounts[g], 0);
    slices.clear();
    jobFirstSlice.clear();
    jobFirstSlice.push_back(0);
    if (total == 0 || jobCount < 1)
        return 0;
    // Rounding up can fill fewer jobs than asked for: 5 spheres over 4 jobs give chunks of 2 and
    // so 3 jobs.
    const int64_t chunk = (total + jobCount - 1) / jobCount;
    int64_t room = chunk;
    for (int32_t g = 0; g < groupCount; ++g)
    {
        for (int32_t start = 0; start < sphereCounts[g];)
        {
            // A new job is opened when there is another sphere to place, not when the previous one
            // fills up, so no job is left empty at the end.
            if (room == 0)
            {
                jobFirstSlice.push_back(static_cast<int32_t>(slices.size()));
                room = chunk;
            }
            const int32_t take = static_cast<int32_t>(std::min<int64_t>(room, sphereCounts[g] - start));
            slices.push_back({ g, start, take });
            start += take;
            room -= take;
        }
    }
    jobFirstSlice.push_back(static_cast<int32_t>(slices.size()));
    return static_cast<int32_t>(jobFirstSlice.size()) - 1;
}

// Slices do not overlap, so jobs write to different state bytes and need no locking among
// themselves.
void CullingGroupEvaluation::RunJob(void* userData, uint32_t jobIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(userData);
    for (int32_t s = data.jobFirstSlice[jobIndex]; s < data.jobFirstSlice[jobIndex + 1]; ++s)
    {
        const CullingGroupSlice& slice = data.slices[s];
        const CullingGroupJobGroup& group = data.groups[slice.group];
        switch (group.mode)
        {
            case kModeNone:
                ClearVisibility(group, slice.start, slice.count, false);
                break;
            case kModeVisibility:
                ComputeVisibility(data, group, slice.start, slice.count);
                break;
            case kModeDistance:
                // Writing the band also clears the visible flag, so a group of another camera ends
                // up invisible.
                ComputeBands(group, slice.start, slice.count);
                break;
            default:
                ComputeBands(group, slice.start, slice.count);
                ComputeVisibility(data, group, slice.start, slice.count);
                break;
        }
        // This has to come last, since ComputeVisibility would set the flag again.
        if (group.cullBeyond)
            ClearVisibility(group, slice.start, slice.count, true);
    }
}

void CullingGroupEvaluation::FreeJobData(void* userData)
{
    DeleteObjectWithLabel(static_cast<CullingGroupJobData*>(userData), kMemTempJobAlloc);
}

// The first pass reports changed spheres that are now visible and marks them as seen, which leaves
// the second pass those that are now invisible. The sink must not keep the event pointer, as the
// array is reused and then freed.
void CullingGroupEvaluation::Report(CullingGroup& group, CullingGroup::EventSink sink)
{
    dynamic_array<CullingGroupEvent> events(kMemTempAlloc);
    for (const bool visibleOnly : { true, false })
    {
        events.clear();
        group.CollectChanges(visibleOnly, events);
        sink(group, events.data(), static_cast<int32_t>(events.size()));
    }
}

CullingGroup::CullingGroup()
{
    SetRegistered(true);
}

CullingGroup::~CullingGroup()
{
    SetRegistered(false);
    GCHandle::Release(m_SecondHandle);
    GCHandle::Release(m_ManagedObject);
}

void CullingGroup::Destroy(CullingGroup* group)
{
    if (group == nullptr)
        return;
    if (s_EvaluationDepth > 0)
    {
        // Out of the evaluation at once; freed when the camera is done with the groups.
        group->SetRegistered(false);
        PendingDestructions().push_back(group);
        return;
    }
    DeleteObjectWithLabel(group, kMemCulling);
}

// Removal moves the last group into the freed slot, so it takes constant time but does not
// preserve the registry's order.
void CullingGroup::SetRegistered(bool registered)
{
    dynamic_array<CullingGroup*>& groups = RegisteredGroups();
    if (registered == IsRegistered())
        return;
    if (registered)
    {
        m_RegistryIndex = static_cast<int32_t>(groups.size());
        groups.push_back(this);
        return;
    }
    CullingGroup* last = groups.back();
    groups[m_RegistryIndex] = last;
    last->m_RegistryIndex = m_RegistryIndex;
    groups.pop_back();
    // Set after the last group's index, because the last group may be this one.
    m_RegistryIndex = -1;
    if (groups.empty())
        groups.clear_dealloc();
}

uint32_t CullingGroup::GetRegisteredCount()
{
    return static_cast<uint32_t>(RegisteredGroups().size());
}

// Also refuses calls made by event handlers, since the depth stays above zero until reporting is
// over.
bool CullingGroup::RefuseChangeWhileEvaluating() const
{
    if (s_EvaluationDepth == 0)
        return false;
    LogFormatted(kLogModeError, 0, __LINE__, "A culling group cannot be changed while a camera evaluates culling groups.");
    return true;
}

void CullingGroup::SetBoundingSpheres(const BoundingSphere* spheres, int32_t count)
{
    if (RefuseChangeWhileEvaluating())
        return;
    count = spheres != nullptr ? std::max(count, 0) : 0;
    // The pointer is stored without a copy, so the caller has to keep the array alive as long as
    // it is set.
    m_Spheres = spheres;
    m_SphereCount = count;
    m_State.resize_initialized(count, 0);
    m_PreviousState.resize_initialized(count, 0);
}

void CullingGroup::SetTargetCamera(InstanceID camera)
{
    if (!RefuseChangeWhileEvaluating())
        m_TargetCamera = camera;
}

void CullingGroup::SetBoundingDistances(const float* thresholds, int32_t count)
{
    if (RefuseChangeWhileEvaluating())
        return;
    // A null pointer or a count of zero leaves no thresholds, which turns the bands off.
    m_BandThresholds.clear();
    for (int32_t i = 0; thresholds != nullptr && i < count; ++i)
        m_BandThresholds.push_back(SplatFloat4(thresholds[i]));
}

void CullingGroup::SetReferencePoint(const Vector3f& point)
{
    if (!RefuseChangeWhileEvaluating())
        m_ReferencePoint = point;
}

void CullingGroup::SetReferenceTransform(InstanceID transform)
{
    if (!RefuseChangeWhileEvaluating())
        m_ReferenceTransform = transform;
}

void CullingGroup::SetKeepBeyondLastBand(bool keep)
{
    if (!RefuseChangeWhileEvaluating())
        m_KeepBeyondLastBand = keep ? 1 : 0;
}

// Not refused during an evaluation, as the jobs do not read the managed object.
void CullingGroup::SetManagedObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
        GCHandle::Release(m_ManagedObject);
    else
        GCHandle::AcquireStrong(m_ManagedObject, object);
}

// Reporting a change consumes it. A sphere skipped by visibleOnly keeps its old previous state, so
// a later call still finds it.
void CullingGroup::CollectChanges(bool visibleOnly, dynamic_array<CullingGroupEvent>& events)
{
    for (int32_t i = 0; i < m_SphereCount; ++i)
    {
        const uint8_t current = m_State[i];
        if (current == m_PreviousState[i] || (visibleOnly && (current & kCullingGroupVisible) == 0))
            continue;
        events.push_back({ i, m_PreviousState[i], current, { 0, 0 } });
        m_PreviousState[i] = current;
    }
}

void CullingGroup::ProcessCullingGroups(const SceneCullingParameters& parameters, InstanceID camera, const void* occlusionData, const JobFence& dependency,
    EventSink sink)
{
    // No occlusion module exists: the planes decide alone.
    (void)occlusionData;
    const dynamic_array<CullingGroup*>& registry = RegisteredGroups();
    int64_t totalSpheres = 0;
    for (const CullingGroup* group : registry)
        totalSpheres += group->m_SphereCount;
    // Without any spheres no sink is called. The upper limit protects the casts of the total to 32
    // bits below.
    if (totalSpheres == 0 || totalSpheres > INT32_MAX)
        return;

    CullingGroupJobData* data = NewObjectWithLabel<CullingGroupJobData>(kMemTempJobAlloc);
    data->planeCount = std::min<int32_t>(parameters.cullingPlaneCount, kMaxPackedPlanes);
    PackPlanesForSIMD(parameters.cullingPlanes, data->planeCount, data->planes);
    data->groups.reserve(registry.size());
    // Records and counts follow the registry's order, so a slice's group index fits both.
    for (CullingGroup* group : registry)
        data->groups.push_back(CullingGroupEvaluation::MakeJobGroup(*group, camera));
    dynamic_array<int32_t> counts(kMemTempAlloc);
    for (const CullingGroup* group : registry)
        counts.push_back(group->m_SphereCount);
    const int32_t jobCount = SplitSpheres(counts.data(), static_cast<int32_t>(counts.size()), ComputeJobCount(static_cast<int32_t>(totalSpheres), kMinimumSpheresPerJob),
        data->slices, data->jobFirstSlice);

    ++s_EvaluationDepth;
    JobFence fence;
    // The job data is given away here and must not be used afterwards.
    ScheduleParallelJobAfter(fence, CullingGroupEvaluation::RunJob, data, jobCount, dependency, CullingGroupEvaluation::FreeJobData);
    CompleteJobFence(fence);

    // Handlers may destroy groups: walk a copy, skipping groups that left the registry.
    dynamic_array<CullingGroup*> targets(kMemTempAlloc);
    // Groups of other cameras have had their states updated too, but their changes are compared
    // when their own camera is evaluated.
    for (CullingGroup* group : registry)
        if (group->m_TargetCamera == camera)
            targets.push_back(group);
    for (CullingGroup* group : targets)
        if (group->IsRegistered())
            CullingGroupEvaluation::Report(*group, sink != nullptr ? sink : CullingGroupEvaluation::SendToManagedGroup);
    // A nested evaluation leaves here, as the outer one may still hold pointers to the groups
    // waiting for deletion.
    if (--s_EvaluationDepth > 0)
        return;

    dynamic_array<CullingGroup*>& pending = PendingDestructions();
    for (CullingGroup* group : pending)
        DeleteObjectWithLabel(group, kMemCulling);
    pending.clear_dealloc();
}

// Also called with no events, so the managed side sees every evaluation.
void CullingGroupEvaluation::SendToManagedGroup(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    ScriptingObjectPtr object = GetScriptingGCHandleTarget(group.m_ManagedObject);
    if (object == nullptr)
        return;
    ScriptingInvocation invocation(GetCoreScriptingClasses().Method(kCoreCullingGroupSendEvents));
    if (invocation.method == nullptr)
        return;
    invocation.arguments.AddObject(object);
    // The managed side receives a raw pointer that is valid during this call alone.
    invocation.arguments.AddIntPtr(const_cast<CullingGroupEvent*>(events));
    invocation.arguments.AddInt(count);
    ScriptingExceptionPtr exception = nullptr;
    // An exception ends up in the local variable and is not passed on from here.
    invocation.Invoke(&exception);
}
