// Writing the crowd's results back into the agents' transforms, in jobs that each own whole
// transform hierarchies.
#include "Modules/AI/NavMeshManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTurn.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/SceneStructureVersion.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Pause hints the main thread gives while batches still run on workers, before the fence wait.
constexpr int32_t kWriteBackSpinRounds = 1 << 12;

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

// Stores a local value when it differs from the stored one in any component; whether it did.
bool StoreNormalizedRotation(TransformTRS& local, const Quaternionf& value)
{
    const Float4 stored = local.rotation;
    if (stored[0] == value.x && stored[1] == value.y && stored[2] == value.z && stored[3] == value.w)
        return false;
    local.rotation = Float4 { value.x, value.y, value.z, value.w };
    return true;
}

bool StoreRotation(TransformTRS& local, const Quaternionf& rotation)
{
    return StoreNormalizedRotation(local, NormalizeOrIdentity(rotation));
}

bool StorePosition(TransformTRS& local, const Vector3f& position)
{
    const Float4 stored = local.position;
    if (stored[0] == position.x && stored[1] == position.y && stored[2] == position.z)
        return false;
    local.position = Float4 { position.x, position.y, position.z, 0.0f };
    return true;
}

uint32_t CombineScaleKinds(uint32_t kind, uint32_t ancestor)
{
    return ((kind | ancestor) & ~uint32_t(kMirroredScale)) | ((kind ^ ancestor) & kMirroredScale);
}

// The rotation's local (0, 1, 0): the general vector rotation with the zero terms left out, which
// the compiler may not drop by itself.
Vector3f UpAxis(const Quaternionf& q)
{
    const float x2 = 2.0f * q.x, z2 = 2.0f * q.z;
    return Vector3f(-z2 * q.w + q.y * x2, 1.0f + (q.z * -z2 - q.x * x2), x2 * q.w + q.y * z2);
}

}

// The ancestors' slots of the transforms of consecutive agents under one parent, root first, found
// once for all of them. Each conversion runs level by level exactly as the transform's own does. A
// write changes only its own slot, never one of its ancestors, so the chain stays valid while the
// parent stays the same. One per write-back job.
struct NavMeshParentChain
{
    enum : int32_t { kMaxDepth = 16 };

    TransformHierarchy* hierarchy = nullptr;  // null: nothing cached
    int32_t parent = -1;      // the last level's slot; -1 for a root transform (no levels)
    int32_t depth = 0;        // levels; above kMaxDepth the conversions walk the hierarchy
    uint32_t scaleKind = 0;   // the levels' scale kinds combined
    int32_t levels[kMaxDepth];  // slots, root first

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
            levels[--level] = slot;
    }

    // Of the slot, a child of the chain's last level.
    Quaternionf WorldRotation(uint32_t index) const
    {
        return ::WorldRotation(*hierarchy, int32_t(index));
    }

    // The local transform of a level, 0 the root.
    const TransformTRS& GetLevel(int32_t level) const { return hierarchy->localTransforms[levels[level]]; }

    // World to the last level's space.
    Quaternionf InverseRotation(Quaternionf q) const
    {
        return parent == -1 ? q : ::InverseRotation(*hierarchy, parent, q);
    }

    Vector3f InversePoint(Vector3f p) const
    {
        return parent == -1 ? p : ::InversePoint(*hierarchy, parent, p);
    }
};

namespace
{
constexpr int32_t kWritePrefetchDistance = 4;
constexpr size_t kValidatePrefetchDistance = 8;
constexpr int32_t kTurnLaneCount = 4;

const NavAgentState* FindCrowdAgent(const CrowdManager* crowd, const NavMeshAgent& agent)
{
    const uint64_t handle = agent.GetCrowdHandle();
    return crowd != nullptr && handle != 0 ? crowd->GetAgent(handle) : nullptr;
}

Quaternionf LaneQuaternion(const QuaternionLanes& q, int lane)
{
    return Quaternionf(q.x[lane], q.y[lane], q.z[lane], q.w[lane]);
}

void SetLaneQuaternion(QuaternionLanes& q, int lane, const Quaternionf& value)
{
    q.x[lane] = value.x;
    q.y[lane] = value.y;
    q.z[lane] = value.z;
    q.w[lane] = value.w;
}

// Marks the changes for every interested system but the agents' own move reports, which would
// only be discarded after the write-back; whether anything changed.
bool MarkAgentWrite(TransformHierarchy& hierarchy, uint32_t index, bool positionChanged, bool rotationChanged)
{
    if (!rotationChanged && !positionChanged)
        return false;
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
    const uint64_t ownReports = ~SystemMask(NavMeshAgent::GetMoveInterest());
    TransformHierarchy::MarkChanged(hierarchy, index, self & ownReports, descendants & ownReports);
    return true;
}

// An agent with a crowd agent, in a group.
struct GroupMember
{
    const NavMeshAgent* agent;
    const NavAgentState* state;
    TransformHierarchy* hierarchy;
    uint32_t index;
    int32_t position;  // in the batch: its "changed" flag
};

// Consecutive agents whose transforms share one parent (or are all roots): none of them moves
// another, so they are written side by side, one per lane, with the chain of that parent.
struct WriteGroup
{
    GroupMember members[kTurnLaneCount];
    int32_t count = 0;

    bool Accepts(const TransformHierarchy& hierarchy, uint32_t index, int32_t parent) const
    {
        if (count == 0)
            return true;
        if (count == kTurnLaneCount)
            return false;
        const GroupMember& last = members[count - 1];
        // Two agents on one transform: the second starts from what the first wrote.
        if (last.hierarchy == &hierarchy && last.index == index)
            return false;
        const int32_t lastParent = last.hierarchy->parentIndices[last.index];
        return parent == -1 ? lastParent == -1 : last.hierarchy == &hierarchy && lastParent == parent;
    }

    // The three steps for every member; results in changed[member's position].
    void Write(const CrowdManager& crowd, const NavMeshParentChain& chain, float deltaTime, uint8_t* changed);
};

void WriteGroup::Write(const CrowdManager& crowd, const NavMeshParentChain& chain, float deltaTime, uint8_t* changed)
{
    if (count == 0)
        return;
    // Lanes past the count hold an unturned identity at rest on level ground.
    const bool deep = chain.depth > NavMeshParentChain::kMaxDepth;
    Float4 locals[kTurnLaneCount] = { { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } };
    VectorLanes normal { SplatFloat4(0.0f), SplatFloat4(1.0f), SplatFloat4(0.0f) };
    VectorLanes position { SplatFloat4(0.0f), SplatFloat4(0.0f), SplatFloat4(0.0f) };
    VectorLanes velocity = position;
    Float4 angularSpeed = SplatFloat4(0.0f);
    bool rotationChanged[kTurnLaneCount] = {};
    for (int lane = 0; lane < count; ++lane)
    {
        const GroupMember& member = members[lane];
        locals[lane] = member.hierarchy->localTransforms[member.index].rotation;
        const Vector3f up = crowd.GetSurfaceUp(member.agent->GetCrowdHandle());
        normal.x[lane] = up.x;
        normal.y[lane] = up.y;
        normal.z[lane] = up.z;
    }

    // Up axis along the surface normal: the world rotations, then the rare tilted lane alone.
    QuaternionLanes rotation;
    {
        const Float4 t0 = __builtin_shufflevector(locals[0], locals[1], 0, 4, 1, 5);
        const Float4 t1 = __builtin_shufflevector(locals[2], locals[3], 0, 4, 1, 5);
        const Float4 t2 = __builtin_shufflevector(locals[0], locals[1], 2, 6, 3, 7);
        const Float4 t3 = __builtin_shufflevector(locals[2], locals[3], 2, 6, 3, 7);
        rotation = { __builtin_shufflevector(t0, t1, 0, 1, 4, 5), __builtin_shufflevector(t0, t1, 2, 3, 6, 7),
            __builtin_shufflevector(t2, t3, 0, 1, 4, 5), __builtin_shufflevector(t2, t3, 2, 3, 6, 7) };
    }
    if (deep)
        for (int lane = 0; lane < count; ++lane)
            SetLaneQuaternion(rotation, lane, chain.WorldRotation(members[lane].index));
    else
        for (int32_t level = chain.depth - 1; level >= 0; --level)
            ApplyLevelRotationLanes(chain.GetLevel(level), rotation.x, rotation.y, rotation.z, rotation.w);
    const Float4 x2 = 2.0f * rotation.x, z2 = 2.0f * rotation.z;
    const Float4 upDot = (-z2 * rotation.w + rotation.y * x2) * normal.x + (1.0f + (rotation.z * -z2 - rotation.x * x2)) * normal.y
        + (x2 * rotation.w + rotation.y * z2) * normal.z;
    const Int4 tilted = upDot < kAlignedCosine;
    if (AnyLaneSet(tilted))
        for (int lane = 0; lane < count; ++lane)
        {
            if (!tilted[lane])
                continue;
            const GroupMember& member = members[lane];
            const Quaternionf world = LaneQuaternion(rotation, lane);
            const Quaternionf aligned = AlignRotationToSurface(world, Vector3f(normal.x[lane], normal.y[lane], normal.z[lane]));
            if (aligned == world)
                continue;
            rotationChanged[lane] = StoreRotation(member.hierarchy->localTransforms[member.index], chain.InverseRotation(aligned));
            SetLaneQuaternion(rotation, lane, aligned);
        }

    // Position: the pivot stands m_BaseOffset (scaled) above the agent's feet. Unit scale all the
    // way up, the usual case, needs no scale matrix.
    Float4 offset = SplatFloat4(0.0f);
    for (int lane = 0; lane < count; ++lane)
    {
        const GroupMember& member = members[lane];
        const float baseOffset = member.agent->m_BaseOffset;
        float verticalScale = 0.0f;
        if (baseOffset != 0.0f)
        {
            const TransformHierarchy& hierarchy = *member.hierarchy;
            verticalScale = CombineScaleKinds(hierarchy.scaleKind[member.index], chain.scaleKind) == 0 ? 1.0f : hierarchy.transforms[member.index]->GetWorldScaleLossy().y;
        }
        offset[lane] = baseOffset * verticalScale;
        position.x[lane] = member.state->position.x;
        position.y[lane] = member.state->position.y;
        position.z[lane] = member.state->position.z;
        velocity.x[lane] = member.state->velocity.x;
        velocity.y[lane] = member.state->velocity.y;
        velocity.z[lane] = member.state->velocity.z;
        angularSpeed[lane] = member.agent->m_AngularSpeed;
    }
    position = { position.x + normal.x * offset, position.y + normal.y * offset, position.z + normal.z * offset };
    if (deep)
        for (int lane = 0; lane < count; ++lane)
        {
            const Vector3f local = chain.InversePoint(Vector3f(position.x[lane], position.y[lane], position.z[lane]));
            position.x[lane] = local.x;
            position.y[lane] = local.y;
            position.z[lane] = local.z;
        }
    else
        for (int32_t level = 0; level < chain.depth; ++level)
            InverseLevelPointLanes(chain.GetLevel(level), position.x, position.y, position.z);
    bool positionChanged[kTurnLaneCount];
    for (int lane = 0; lane < count; ++lane)
        positionChanged[lane] = StorePosition(members[lane].hierarchy->localTransforms[members[lane].index],
            Vector3f(position.x[lane], position.y[lane], position.z[lane]));

    // The turn starts from the rotation step one left; converted to the parent's space and
    // normalised where it turned.
    QuaternionLanes turned = rotation;
    TurnLanesTowardsVelocity(turned, velocity, angularSpeed, deltaTime);
    const Int4 turnedLanes = (turned.x != rotation.x) | (turned.y != rotation.y) | (turned.z != rotation.z) | (turned.w != rotation.w);
    if (AnyLaneSet(turnedLanes))
    {
        if (deep)
            for (int lane = 0; lane < count; ++lane)
                SetLaneQuaternion(turned, lane, chain.InverseRotation(LaneQuaternion(turned, lane)));
        else
            for (int32_t level = 0; level < chain.depth; ++level)
                InverseLevelRotationLanes(chain.GetLevel(level), turned.x, turned.y, turned.z, turned.w);
        const Float4 lengthSquared = turned.x * turned.x + turned.y * turned.y + turned.z * turned.z + turned.w * turned.w;
        const Int4 normalizable = lengthSquared > 1e-30f;
        const Float4 inverse = 1.0f / SqrtFloat4(lengthSquared);
        turned = { SelectLanes(normalizable, turned.x * inverse, SplatFloat4(0.0f)), SelectLanes(normalizable, turned.y * inverse, SplatFloat4(0.0f)),
            SelectLanes(normalizable, turned.z * inverse, SplatFloat4(0.0f)), SelectLanes(normalizable, turned.w * inverse, SplatFloat4(1.0f)) };
        for (int lane = 0; lane < count; ++lane)
            if (turnedLanes[lane])
                rotationChanged[lane] |= StoreNormalizedRotation(members[lane].hierarchy->localTransforms[members[lane].index], LaneQuaternion(turned, lane));
    }

    for (int lane = 0; lane < count; ++lane)
    {
        const GroupMember& member = members[lane];
        changed[member.position] = MarkAgentWrite(*member.hierarchy, member.index, positionChanged[lane], rotationChanged[lane]) ? 1 : 0;
    }
    count = 0;
}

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
    NavMeshManager* manager = GetNavMeshManager();
    const CrowdManager* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    if (crowd == nullptr)
    {
        memset(batch.changed, 0, size_t(batch.count));
        return;
    }
    // The agents, their crowd records and their hierarchies lie anywhere in memory: each agent and
    // its hierarchy are fetched two strides ahead, its crowd record found and fetched and its
    // slot fetched one stride ahead, its corridor's first polygon half a stride ahead.
    const NavAgentState* states[2 * kWritePrefetchDistance] = {};
    for (int32_t position = 0; position < batch.count && position < kWritePrefetchDistance; ++position)
        states[position] = FindCrowdAgent(crowd, *batch.agents[position]);
    NavMeshParentChain chain;
    WriteGroup group;
    for (int32_t position = 0; position < batch.count; ++position)
    {
        if (position + 2 * kWritePrefetchDistance < batch.count)
        {
            const NavMeshAgent* ahead = batch.agents[position + 2 * kWritePrefetchDistance];
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + sizeof(NavMeshAgent) - 1);
            __builtin_prefetch(batch.accesses[position + 2 * kWritePrefetchDistance].hierarchy);
        }
        if (position + kWritePrefetchDistance < batch.count)
        {
            const NavAgentState* state = FindCrowdAgent(crowd, *batch.agents[position + kWritePrefetchDistance]);
            states[(position + kWritePrefetchDistance) % (2 * kWritePrefetchDistance)] = state;
            if (state != nullptr)
            {
                __builtin_prefetch(&state->corridor);
                __builtin_prefetch(&state->position);
            }
            const TransformAccess& slot = batch.accesses[position + kWritePrefetchDistance];
            __builtin_prefetch(&slot.hierarchy->localTransforms[slot.index]);
            __builtin_prefetch(&slot.hierarchy->parentIndices[slot.index]);
        }
        if (position + kWritePrefetchDistance / 2 < batch.count)
        {
            const NavAgentState* state = states[(position + kWritePrefetchDistance / 2) % (2 * kWritePrefetchDistance)];
            if (state != nullptr && !state->corridor.path.empty())
                __builtin_prefetch(state->corridor.path.data());
        }
        const NavAgentState* state = states[position % (2 * kWritePrefetchDistance)];
        if (state == nullptr)
        {
            batch.changed[position] = 0;
            continue;
        }
        const TransformAccess& access = batch.accesses[position];
        TransformHierarchy& hierarchy = *access.hierarchy;
        const int32_t parent = hierarchy.parentIndices[access.index];
        // The group is written with the chain its agents share, before the chain moves on.
        if (!group.Accepts(hierarchy, access.index, parent))
            group.Write(*crowd, chain, batch.deltaTime, batch.changed);
        chain.Refresh(hierarchy, parent);
        group.members[group.count++] = { batch.agents[position], state, &hierarchy, access.index, position };
    }
    group.Write(*crowd, chain, batch.deltaTime, batch.changed);
}
}

Quaternionf AlignRotationToSurface(const Quaternionf& rotation, const Vector3f& normal)
{
    // An up axis already on the normal (an upright agent on level ground, the usual case) needs
    // no turn.
    const Vector3f up = UpAxis(rotation);
    if (!(Dot(up, normal) < kAlignedCosine))
        return rotation;
    Quaternionf aligned = FromToRotation(up, normal) * rotation;
    Vector3f forward = RotateVectorByQuat(aligned, Vector3f(0.0f, 0.0f, 1.0f));
    forward = forward - normal * Dot(forward, normal);
    if (Magnitude(forward) > 0.001f)
        LookRotationToQuaternion(forward, normal, &aligned);
    return NormalizeOrIdentity(aligned);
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

bool NavMeshManager::IsWriteOrderCurrent()
{
    NavMeshWriteOrder& order = m_WriteOrder;
    if (!order.valid || order.agents.size() != m_Agents.size())
        return false;
    // Sorted, so each hierarchy's pending work is waited for once.
    const TransformHierarchy* waited = nullptr;
    const size_t count = order.agents.size();
    // Without a change to the scene's structure since the order was last checked, every
    // transform is still where it was.
    const uint64_t structureVersion = GetSceneStructureVersion();
    if (structureVersion == order.structureVersion)
    {
        for (size_t index = 0; index < count; ++index)
        {
            TransformHierarchy* hierarchy = order.accesses[index].hierarchy;
            if (hierarchy == waited)
                continue;
            waited = hierarchy;
            if (hierarchy->fence.group != nullptr)
                CompleteJobFence(hierarchy->fence);
        }
        return true;
    }
    for (size_t index = 0; index < count; ++index)
    {
        // Agent, game object and transform lie anywhere in memory; fetched ahead, step by step.
        if (index + 2 * kValidatePrefetchDistance < count)
            __builtin_prefetch(order.agents[index + 2 * kValidatePrefetchDistance]);
        if (index + kValidatePrefetchDistance < count)
        {
            __builtin_prefetch(order.agents[index + kValidatePrefetchDistance]->GetGameObjectPtr());
            __builtin_prefetch(order.transforms[index + kValidatePrefetchDistance]);
        }
        const Transform* transform = order.agents[index]->GetGameObject().QueryTransform();
        if (transform != order.transforms[index] || transform->GetTransformAccessNoSync() != order.accesses[index])
            return false;
        TransformHierarchy* hierarchy = order.accesses[index].hierarchy;
        if (hierarchy != waited)
        {
            waited = hierarchy;
            if (hierarchy->fence.group != nullptr)
                CompleteJobFence(hierarchy->fence);
        }
    }
    order.structureVersion = structureVersion;
    return true;
}

void NavMeshManager::RebuildWriteOrder()
{
    // Sorted by hierarchy and slot; an agent without a transform is left out.
    struct SortEntry
    {
        TransformAccess access;
        NavMeshAgent* agent;
        Transform* transform;
    };
    const int count = int(m_Agents.size());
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
            sorted[active++] = SortEntry { transform->GetTransformAccess(), agent, transform };
    }
    std::sort(sorted.begin(), sorted.begin() + active, [](const SortEntry& a, const SortEntry& b) {
        if (a.access.hierarchy != b.access.hierarchy)
            return a.access.hierarchy < b.access.hierarchy;
        return a.access.index < b.access.index;
    });

    NavMeshWriteOrder& order = m_WriteOrder;
    order.agents.resize_uninitialized(active);
    order.transforms.resize_uninitialized(active);
    order.accesses.resize_uninitialized(active);
    order.changed.resize_uninitialized(active);
    dynamic_array<const void*> hierarchies(kMemTempAlloc);
    hierarchies.resize_uninitialized(active);
    for (int index = 0; index < active; ++index)
    {
        order.agents[index] = sorted[index].agent;
        order.transforms[index] = sorted[index].transform;
        order.accesses[index] = sorted[index].access;
        hierarchies[index] = sorted[index].access.hierarchy;
    }
    order.jobCount = PartitionNavMeshWriteBatches(hierarchies.data(), active, order.batchStarts);
    order.structureVersion = GetSceneStructureVersion();
    order.valid = true;
}

void NavMeshManager::WriteAgentTransforms(float deltaTime)
{
    if (m_Agents.empty() || deltaTime == 0.0f)
        return;
    if (!IsWriteOrderCurrent())
        RebuildWriteOrder();
    NavMeshWriteOrder& order = m_WriteOrder;
    const int active = int(order.agents.size());
    WriteJobData data;
    for (int job = 0; job < order.jobCount; ++job)
    {
        const int32_t start = order.batchStarts[job];
        data.batches[job] = { order.agents.data() + start, order.accesses.data() + start, order.changed.data() + start,
            order.batchStarts[job + 1] - start, deltaTime };
    }
    JobFence fence;
    ScheduleParallelJob(fence, WriteBatchJob, &data, order.jobCount, nullptr);
    // A batch takes less time than a sleeping thread's wake-up: the main thread runs batches
    // itself and waits awake, for a bounded while, for the last ones workers hold; a worker that
    // lost its processor is then waited for by the fence, which may sleep.
    for (int32_t idle = 0; idle < kWriteBackSpinRounds && !IsJobFenceDone(fence);)
    {
        if (ExecuteOneJobIfAny())
            idle = 0;
        else
        {
            ProcessorYield();
            ++idle;
        }
    }
    CompleteJobFence(fence);

    // A hierarchy is queued once, however many of its agents changed.
    const TransformHierarchy* queued = nullptr;
    for (int index = 0; index < active; ++index)
    {
        if (order.changed[index] == 0 || order.accesses[index].hierarchy == queued)
            continue;
        queued = order.accesses[index].hierarchy;
        TransformChangeDispatch::QueueChangedHierarchy(*order.accesses[index].hierarchy);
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
