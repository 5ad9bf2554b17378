#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

struct SceneCullingParameters;

// A sphere as scripts supply it.
struct BoundingSphere
{
    Vector3f position;
    float radius;
};

// One change of a sphere's state, as the managed group receives it.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t reserved[2];
};
static_assert(sizeof(CullingGroupEvent) == 8, "the managed event record");

// A run of one group's spheres evaluated by one job.
struct CullingGroupSlice
{
    int32_t group;
    int32_t start;
    int32_t count;
};

enum CullingGroupStateBits : uint8_t
{
    kCullingGroupVisible = 0x80,
    kCullingGroupBandMask = 0x7F,
};

// A group of bounding spheres whose visibility and distance bands scripts follow. For the
// camera it targets, every cull computes which spheres lie inside the camera's planes and in
// which band of distance from a reference point, and reports the spheres whose state changed.
// A group is registered from its creation until it is destroyed or unregistered. Groups are
// created, changed and destroyed on the main thread, never while a camera evaluates them: a
// change asked for then is refused with an error, and a destruction waits for the evaluation's
// end.
class CullingGroup
{
public:
    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Frees the group now, or once the camera evaluating the groups is done with them. Null is
    // ignored.
    static void Destroy(CullingGroup* group);

    // Joins or leaves the registry; a call that changes nothing does nothing.
    void SetRegistered(bool registered);
    bool IsRegistered() const { return m_RegistryIndex >= 0; }
    // Groups registered now.
    static uint32_t GetRegisteredCount();

    // The spheres stay the caller's and must outlive their use; states of the first count spheres
    // are kept across calls, new ones start at 0.
    void SetBoundingSpheres(const BoundingSphere* spheres, int32_t count);
    int32_t GetSphereCount() const { return m_SphereCount; }
    void SetTargetCamera(InstanceID camera);
    InstanceID GetTargetCamera() const { return m_TargetCamera; }
    // Band boundaries (squared distance less squared radius, ascending); none turns distance off.
    void SetBoundingDistances(const float* thresholds, int32_t count);
    void SetReferencePoint(const Vector3f& point);
    // A transform whose world position, while it resolves, is the distance origin.
    void SetReferenceTransform(InstanceID transform);
    // Off: a sphere beyond the last band counts as invisible.
    void SetKeepBeyondLastBand(bool keep);
    // The managed group that receives the events; null releases it.
    void SetManagedObject(ScriptingObjectPtr object);

    uint8_t GetState(int32_t index) const { return m_State[index]; }
    uint8_t GetPreviousState(int32_t index) const { return m_PreviousState[index]; }

    // Appends {index, previous, current} for each sphere whose state differs from the last one
    // reported, and reported only when visibleOnly is false or the sphere is visible now; the
    // appended states become the reported ones.
    void CollectChanges(bool visibleOnly, dynamic_array<CullingGroupEvent>& events);

    // Delivers a group's events; the default hands them to the managed group.
    typedef void (*EventSink)(CullingGroup& group, const CullingGroupEvent* events, int32_t count);

    // Evaluates every registered group for the camera in jobs of at least 256 spheres (after the
    // dependency), waits for them, then reports each group that targets the camera twice: first
    // the spheres visible now that changed, then the other changes. sink null: the managed
    // groups.
    static void ProcessCullingGroups(const SceneCullingParameters& parameters, InstanceID camera, const void* occlusionData, const JobFence& dependency,
        EventSink sink = nullptr);

    // Cuts the groups' sphere ranges, in order, into slices so that each of at most jobCount
    // jobs gets consecutive slices of at most ceil(total / jobCount) spheres; a group may span
    // jobs. Job j runs slices [jobFirstSlice[j], jobFirstSlice[j + 1]); returns the job count.
    static int32_t SplitSpheres(const int32_t* sphereCounts, int32_t groupCount, int32_t jobCount, dynamic_array<CullingGroupSlice>& slices,
        dynamic_array<int32_t>& jobFirstSlice);

private:
    friend struct CullingGroupEvaluation;

    bool RefuseChangeWhileEvaluating() const;

    ScriptingGCHandle m_ManagedObject;
    int32_t m_RegistryIndex = -1;
    InstanceID m_TargetCamera = 0;
    const BoundingSphere* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_State {kMemCulling};
    dynamic_array<uint8_t> m_PreviousState {kMemCulling};
    Vector3f m_ReferencePoint {0.0f, 0.0f, 0.0f};
    InstanceID m_ReferenceTransform = 0;
    dynamic_array<Float4> m_BandThresholds {kMemCulling};   // each value in every lane
    uint8_t m_KeepBeyondLastBand = 0;
    ScriptingGCHandle m_SecondHandle;
};
