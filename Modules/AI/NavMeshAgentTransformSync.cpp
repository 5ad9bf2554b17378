// Writing the crowd's results back into the agents' transforms, in jobs that each own whole
// transform hierarchies.
#include "Modules/AI/NavMeshManager.h"

#include <algorithm>
#include <cmath>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
constexpr float kPi = 3.14159265358979323846f;
// Cosine below which the up axis is turned onto the surface normal: about 0.08 degrees.
constexpr float kAlignedCosine = 1.0f - 1e-6f;

void ReadMovedBatch(void* userData, uint32_t jobIndex, const TransformAccess* transforms, const uint64_t*, uint32_t count)
{
    NavMeshAgent::ReadTransforms(*static_cast<CrowdManager*>(userData), jobIndex, transforms, count);
}

uint64_t SystemMask(int32_t system)
{
    return system >= 0 ? uint64_t(1) << system : 0;
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float lengthSquared = Dot(q, q);
    if (!(lengthSquared > 1e-30f))
        return Quaternionf::identity;
    return q * (1.0f / std::sqrt(lengthSquared));
}

// Stores a local value when it differs from the stored one in any component; whether it did.
bool StoreRotation(TransformTRS& local, const Quaternionf& rotation)
{
    const Quaternionf value = NormalizedOrIdentity(rotation);
    const Float4 stored = local.rotation;
    if (stored[0] == value.x && stored[1] == value.y && stored[2] == value.z && stored[3] == value.w)
        return false;
    local.rotation = Float4 { value.x, value.y, value.z, value.w };
    return true;
}

bool StorePosition(TransformTRS& local, const Vector3f& position)
{
    const Float4 stored = local.position;
    if (stored[0] == position.x && stored[1] == position.y && stored[2] == position.z)
        return false;
    local.position = Float4 { position.x, position.y, position.z, 0.0f };
    return true;
}

// The transform's own conversion rules, level by level: the mirror rule flips the vector part by
// the signs of the level's scale, and a scale component near 0 inverts to 0.
Quaternionf Mirrored(const Quaternionf& q, const Vector3f& scale)
{
    const bool sx = std::signbit(scale.x), sy = std::signbit(scale.y), sz = std::signbit(scale.z);
    return Quaternionf((sy != sz) ? -q.x : q.x, (sx != sz) ? -q.y : q.y, (sx != sy) ? -q.z : q.z, q.w);
}

float InverseScale(float s)
{
    return std::fabs(s) < 1e-9f ? 0.0f : 1.0f / s;
}

uint32_t CombineScaleKinds(uint32_t kind, uint32_t ancestor)
{
    return ((kind | ancestor) & ~uint32_t(kMirroredScale)) | ((kind ^ ancestor) & kMirroredScale);
}
}

// The ancestors of the transforms of consecutive agents under one parent, root first, read once
// for all of them. Each conversion runs level by level exactly as the transform's own does, so
// the results do not depend on the cache. A write changes only its own slot, never one of its
// ancestors, so the chain stays valid while the parent stays the same. One per write-back job.
struct NavMeshParentChain
{
    enum : int32_t { kMaxDepth = 16 };
    struct Level
    {
        Quaternionf rotation;
        Vector3f position;
        Vector3f scale;
        Vector3f inverseScale;
    };

    TransformHierarchy* hierarchy = nullptr;  // null: nothing cached
    int32_t parent = -1;      // the last level's slot; -1 for a root transform (no levels)
    int32_t depth = 0;        // levels; above kMaxDepth the conversions walk the hierarchy
    uint32_t scaleKind = 0;   // the levels' scale kinds combined
    Level levels[kMaxDepth];

    void Refresh(TransformHierarchy& h, int32_t parentSlot)
    {
        if (hierarchy == &h && parent == parentSlot)
            return;
        hierarchy = &h;
        parent = parentSlot;
        depth = 0;
        scaleKind = 0;
        for (int32_t slot = parentSlot; slot != -1; slot = h.parentIndices[slot])
        {
            scaleKind = CombineScaleKinds(scaleKind, h.scaleKind[slot]);
            ++depth;
        }
        if (depth > kMaxDepth)
            return;
        int32_t level = depth;
        for (int32_t slot = parentSlot; slot != -1; slot = h.parentIndices[slot])
        {
            const TransformTRS& trs = h.localTransforms[slot];
            Level& entry = levels[--level];
            entry.rotation = Quaternionf(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]);
            entry.position = Vector3f(trs.position[0], trs.position[1], trs.position[2]);
            entry.scale = Vector3f(trs.scale[0], trs.scale[1], trs.scale[2]);
            entry.inverseScale = Vector3f(InverseScale(entry.scale.x), InverseScale(entry.scale.y), InverseScale(entry.scale.z));
        }
    }

    // Of the slot, a child of the chain's last level.
    Quaternionf WorldRotation(uint32_t index) const
    {
        if (depth > kMaxDepth)
            return hierarchy->transforms[index]->GetRotation();
        const Float4 local = hierarchy->localTransforms[index].rotation;
        Quaternionf q(local[0], local[1], local[2], local[3]);
        for (int32_t level = depth - 1; level >= 0; --level)
            q = levels[level].rotation * Mirrored(q, levels[level].scale);
        return q;
    }

    // World to the last level's space.
    Quaternionf InverseRotation(Quaternionf q) const
    {
        if (depth > kMaxDepth)
            return TransformAccess::InverseTransformRotation(TransformAccess { hierarchy, uint32_t(parent) }, q);
        for (int32_t level = 0; level < depth; ++level)
            q = Mirrored(Conjugate(levels[level].rotation) * q, levels[level].scale);
        return q;
    }

    Vector3f InversePoint(Vector3f p) const
    {
        if (depth > kMaxDepth)
            return TransformAccess::InverseTransformPoint(TransformAccess { hierarchy, uint32_t(parent) }, p);
        for (int32_t level = 0; level < depth; ++level)
        {
            const Level& entry = levels[level];
            const Vector3f turned = RotateVectorByQuat(Conjugate(entry.rotation), p - entry.position);
            p = Vector3f(entry.inverseScale.x * turned.x, entry.inverseScale.y * turned.y, entry.inverseScale.z * turned.z);
        }
        return p;
    }
};

namespace
{
constexpr int32_t kWritePrefetchDistance = 4;

struct WriteBatch
{
    NavMeshAgent* const* agents;
    const TransformAccess* accesses;
    uint8_t* changed;
    int32_t count;
    float deltaTime;
};

struct WriteJobData
{
    WriteBatch batches[kNavMeshMaxWriteJobs];
};

void WriteBatchJob(void* userData, uint32_t job)
{
    const WriteBatch& batch = static_cast<WriteJobData*>(userData)->batches[job];
    NavMeshParentChain chain;
    for (int32_t index = 0; index < batch.count; ++index)
    {
        // The agents and their slots lie anywhere in memory; fetching a few ahead hides that.
        if (index + kWritePrefetchDistance < batch.count)
        {
            const NavMeshAgent* ahead = batch.agents[index + kWritePrefetchDistance];
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(NavMeshAgent) - 1);
            const TransformAccess& slot = batch.accesses[index + kWritePrefetchDistance];
            __builtin_prefetch(&slot.hierarchy->localTransforms[slot.index]);
        }
        const TransformAccess& access = batch.accesses[index];
        batch.changed[index] = batch.agents[index]->WriteTransform(*access.hierarchy, access.index, batch.deltaTime, chain) ? 1 : 0;
    }
}
}

Quaternionf AlignRotationToSurface(const Quaternionf& rotation, const Vector3f& normal)
{
    // An up axis already on the normal (an upright agent on level ground, the usual case) needs
    // no turn.
    const Vector3f up = RotateVectorByQuat(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    if (!(Dot(up, normal) < kAlignedCosine))
        return rotation;
    Quaternionf aligned = FromToRotation(up, normal) * rotation;
    Vector3f forward = RotateVectorByQuat(aligned, Vector3f(0.0f, 0.0f, 1.0f));
    forward = forward - normal * Dot(forward, normal);
    if (Magnitude(forward) > 0.001f)
        LookRotationToQuaternion(forward, normal, &aligned);
    return NormalizedOrIdentity(aligned);
}

Quaternionf TurnTowardsVelocity(const Quaternionf& rotation, const Vector3f& velocity, float angularSpeed, float deltaTime)
{
    const Vector3f local = RotateVectorByQuat(Conjugate(rotation), velocity);
    const float w = local.x * local.x + local.z * local.z;
    if (!(w > 0.001f))
        return rotation;
    const float angle = std::atan2(local.x, local.z);
    const float limit = std::min(angularSpeed * 2.0f * kPi / 360.0f, std::fabs(angle) * (std::sqrt(w) + 1.0f)) * deltaTime;
    const float turn = std::copysign(std::min(limit, std::fabs(angle)), angle);
    return NormalizedOrIdentity(rotation * Quaternionf(0.0f, std::sin(turn * 0.5f), 0.0f, std::cos(turn * 0.5f)));
}

int NavMeshWriteJobCount(int agentCount)
{
    const int count = agentCount / 10 + 1;
    return count < kNavMeshMaxWriteJobs ? count : kNavMeshMaxWriteJobs;
}

int PartitionNavMeshWriteBatches(const void* const* hierarchies, int agentCount, int32_t* batchStarts)
{
    const int jobCount = NavMeshWriteJobCount(agentCount);
    int start = 0;
    for (int job = 0; job < jobCount; ++job)
    {
        batchStarts[job] = start;
        int end = start + (agentCount - start) / (jobCount - job);
        while (end > start && end < agentCount && hierarchies[end] == hierarchies[end - 1])
            ++end;
        start = end;
    }
    batchStarts[jobCount] = agentCount;
    return jobCount;
}

void NavMeshManager::ReadMovedAgentTransforms()
{
    if (m_Crowd == nullptr || gTransformChangeDispatch == nullptr)
        return;
    const uint64_t moveMask = SystemMask(NavMeshAgent::GetMoveInterest());
    if (moveMask != 0)
        TransformChangeDispatch::ForEachChanged(moveMask, ReadMovedBatch, m_Crowd, nullptr);
    const int32_t scaleInterest = NavMeshAgent::GetScaleInterest();
    if (scaleInterest < 0)
        return;
    // Crowd parameters change on the main thread: a scale report is rare.
    dynamic_array<TransformAccess> scaled(kMemTempAlloc);
    TransformChangeDispatch::GetChangedTransforms(scaleInterest, scaled);
    for (const TransformAccess& access : scaled)
    {
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(QueryComponentOfTransform(access, &NavMeshAgent::s_TypeRecord));
        if (agent != nullptr && agent->IsOnNavMesh())
            agent->UpdateCrowdAgentParams();
    }
}

void NavMeshManager::WriteAgentTransforms(float deltaTime)
{
    const int count = int(m_Agents.size());
    if (count == 0 || deltaTime == 0.0f)
        return;
    // Sorted by hierarchy and slot; an agent without a transform is left out.
    struct SortEntry
    {
        TransformAccess access;
        NavMeshAgent* agent;
    };
    dynamic_array<SortEntry> sorted(kMemTempAlloc);
    sorted.resize_uninitialized(count);
    int active = 0;
    for (NavMeshAgent* agent : m_Agents)
    {
        Transform* transform = agent->GetGameObject().QueryTransform();
        if (transform == nullptr)
            continue;
        transform->EnsureHierarchy();
        if (transform->HasHierarchy())
            sorted[active++] = SortEntry { transform->GetTransformAccess(), agent };
    }
    std::sort(sorted.begin(), sorted.begin() + active, [](const SortEntry& a, const SortEntry& b) {
        if (a.access.hierarchy != b.access.hierarchy)
            return a.access.hierarchy < b.access.hierarchy;
        return a.access.index < b.access.index;
    });

    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<NavMeshAgent*> agents(kMemTempAlloc);
    dynamic_array<const void*> hierarchies(kMemTempAlloc);
    dynamic_array<uint8_t> changed(kMemTempAlloc);
    accesses.resize_uninitialized(active);
    agents.resize_uninitialized(active);
    hierarchies.resize_uninitialized(active);
    changed.resize_uninitialized(active);
    for (int index = 0; index < active; ++index)
    {
        accesses[index] = sorted[index].access;
        agents[index] = sorted[index].agent;
        hierarchies[index] = sorted[index].access.hierarchy;
        changed[index] = 0;
    }

    int32_t starts[kNavMeshMaxWriteJobs + 1];
    const int jobCount = PartitionNavMeshWriteBatches(hierarchies.data(), active, starts);
    WriteJobData data;
    for (int job = 0; job < jobCount; ++job)
        data.batches[job] = { agents.data() + starts[job], accesses.data() + starts[job], changed.data() + starts[job],
            starts[job + 1] - starts[job], deltaTime };
    JobFence fence;
    ScheduleParallelJob(fence, WriteBatchJob, &data, jobCount, nullptr);
    CompleteJobFence(fence);

    // A hierarchy is queued once, however many of its agents changed.
    const TransformHierarchy* queued = nullptr;
    for (int index = 0; index < active; ++index)
    {
        if (changed[index] == 0 || accesses[index].hierarchy == queued)
            continue;
        queued = accesses[index].hierarchy;
        TransformChangeDispatch::QueueChangedHierarchy(*accesses[index].hierarchy);
    }
    // The write-back marks no move reports of its own; reports left from outside moves are
    // discarded, so that nothing the navigation wrote is read back as an outside move.
    const uint64_t moveMask = SystemMask(NavMeshAgent::GetMoveInterest());
    if (moveMask != 0 && gTransformChangeDispatch != nullptr)
        TransformChangeDispatch::HasChanges(moveMask);
}

float NavMeshAgent::GetVerticalScale(const Transform& transform)
{
    // Unit scale all the way up the hierarchy is the usual case and needs no matrix.
    if (transform.GetWorldScaleKind() == 0)
        return 1.0f;
    return transform.GetWorldScaleLossy().y;
}

bool NavMeshAgent::WriteTransform(TransformHierarchy& hierarchy, uint32_t index, float deltaTime, NavMeshParentChain& chain) const
{
    NavMeshManager* manager = GetNavMeshManager();
    const CrowdManager* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    const NavAgentState* state = crowd != nullptr && m_CrowdHandle != 0 ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (state == nullptr)
        return false;
    const Vector3f normal = crowd->GetSurfaceUp(m_CrowdHandle);
    TransformTRS& local = hierarchy.localTransforms[index];
    chain.Refresh(hierarchy, hierarchy.parentIndices[index]);
    bool rotationChanged = false;

    // Up axis along the surface normal.
    const Quaternionf rotation = chain.WorldRotation(index);
    const Quaternionf aligned = AlignRotationToSurface(rotation, normal);
    if (aligned != rotation)
        rotationChanged |= StoreRotation(local, chain.InverseRotation(aligned));

    // Position: the pivot stands m_BaseOffset (scaled) above the agent's feet. Unit scale all the
    // way up, the usual case, needs no scale matrix.
    float verticalScale = 0.0f;
    if (m_BaseOffset != 0.0f)
        verticalScale = CombineScaleKinds(hierarchy.scaleKind[index], chain.scaleKind) == 0 ? 1.0f : hierarchy.transforms[index]->GetWorldScaleLossy().y;
    const Vector3f position = state->position + normal * (m_BaseOffset * verticalScale);
    const bool positionChanged = StorePosition(local, chain.InversePoint(position));

    // The turn starts from the rotation step one left.
    const Quaternionf turned = TurnTowardsVelocity(aligned, state->velocity, m_AngularSpeed, deltaTime);
    if (turned != aligned)
        rotationChanged |= StoreRotation(local, chain.InverseRotation(turned));
    if (!rotationChanged && !positionChanged)
        return false;

    // Marks for every interested system but the agents' own move reports, which would only be
    // discarded after the write-back.
    const uint64_t positionSystems = hierarchy.kindSystemMasks[kKindMaskPosition];
    const uint64_t rotationSystems = hierarchy.kindSystemMasks[kKindMaskRotation];
    uint64_t self = hierarchy.kindSystemMasks[kKindMaskLocalTRS];
    uint64_t descendants = 0;
    if (positionChanged)
    {
        self |= positionSystems;
        descendants |= positionSystems;
    }
    if (rotationChanged)
    {
        self |= rotationSystems;
        descendants |= positionSystems | rotationSystems;
    }
    const uint64_t ownReports = ~SystemMask(GetMoveInterest());
    TransformHierarchy::MarkChanged(hierarchy, index, self & ownReports, descendants & ownReports);
    return true;
}
