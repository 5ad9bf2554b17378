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

struct WriteBatch
{
    NavMeshAgent* const* agents;
    Transform* const* transforms;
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
    for (int32_t index = 0; index < batch.count; ++index)
        batch.changed[index] = batch.agents[index]->WriteTransform(*batch.transforms[index], batch.deltaTime) ? 1 : 0;
}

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
    dynamic_array<int32_t> order(kMemTempAlloc);
    dynamic_array<TransformAccess> accesses(kMemTempAlloc);
    dynamic_array<Transform*> transforms(kMemTempAlloc);
    dynamic_array<NavMeshAgent*> agents(kMemTempAlloc);
    dynamic_array<const void*> hierarchies(kMemTempAlloc);
    dynamic_array<uint8_t> changed(kMemTempAlloc);
    order.resize_uninitialized(count);
    accesses.resize_uninitialized(count);
    transforms.resize_uninitialized(count);
    agents.resize_uninitialized(count);
    hierarchies.resize_uninitialized(count);
    changed.resize_uninitialized(count);

    dynamic_array<Transform*> agentTransforms(kMemTempAlloc);
    agentTransforms.resize_uninitialized(count);
    for (int index = 0; index < count; ++index)
    {
        order[index] = index;
        Transform* transform = m_Agents[index]->GetGameObject().QueryTransform();
        agentTransforms[index] = transform;
        accesses[index] = transform != nullptr ? transform->GetTransformAccess() : TransformAccess();
    }
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        if (accesses[a].hierarchy != accesses[b].hierarchy)
            return accesses[a].hierarchy < accesses[b].hierarchy;
        return accesses[a].index < accesses[b].index;
    });
    int active = 0;
    for (int index = 0; index < count; ++index)
    {
        NavMeshAgent* agent = m_Agents[order[index]];
        Transform* transform = agentTransforms[order[index]];
        if (transform == nullptr)
            continue;
        agents[active] = agent;
        transforms[active] = transform;
        hierarchies[active] = accesses[order[index]].hierarchy;
        changed[active] = 0;
        ++active;
    }

    int32_t starts[kNavMeshMaxWriteJobs + 1];
    const int jobCount = PartitionNavMeshWriteBatches(hierarchies.data(), active, starts);
    WriteJobData data;
    for (int job = 0; job < jobCount; ++job)
        data.batches[job] = { agents.data() + starts[job], transforms.data() + starts[job], changed.data() + starts[job],
            starts[job + 1] - starts[job], deltaTime };
    JobFence fence;
    ScheduleParallelJob(fence, WriteBatchJob, &data, jobCount, nullptr);
    CompleteJobFence(fence);

    for (int index = 0; index < active; ++index)
        if (changed[index] != 0)
            transforms[index]->QueueHierarchyChanges();
    // What the navigation wrote itself is no outside move for the next step.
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

bool NavMeshAgent::WriteTransform(Transform& transform, float deltaTime) const
{
    NavMeshManager* manager = GetNavMeshManager();
    const CrowdManager* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    const NavAgentState* state = crowd != nullptr && m_CrowdHandle != 0 ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (state == nullptr)
        return false;
    const Vector3f normal = crowd->GetSurfaceUp(m_CrowdHandle);
    bool changed = false;

    // Up axis along the surface normal. An up axis already on the normal (an upright agent on
    // level ground, the usual case) needs no turn.
    const Quaternionf rotation = transform.GetRotation();
    Quaternionf aligned = rotation;
    const Vector3f up = RotateVector(rotation, Vector3f(0.0f, 1.0f, 0.0f));
    if (Dot(up, normal) < kAlignedCosine)
    {
        aligned = FromToRotation(up, normal) * rotation;
        Vector3f forward = RotateVector(aligned, Vector3f(0.0f, 0.0f, 1.0f));
        forward = forward - normal * Dot(forward, normal);
        if (Magnitude(forward) > 0.001f)
            LookRotationToQuaternion(forward, normal, &aligned);
        aligned = NormalizedOrIdentity(aligned);
    }
    if (aligned != rotation)
    {
        transform.SetRotationNoQueue(aligned);
        changed = true;
    }

    // Position: the pivot stands m_BaseOffset (scaled) above the agent's feet.
    const float verticalScale = m_BaseOffset != 0.0f ? GetVerticalScale(transform) : 0.0f;
    const Vector3f position = state->position + normal * (m_BaseOffset * verticalScale);
    if (position != transform.GetPosition())
    {
        transform.SetPositionNoQueue(position);
        changed = true;
    }

    // Turn towards the velocity, no faster than the angular speed. The position write leaves
    // the rotation as step one set it.
    const Quaternionf current = aligned;
    const Vector3f local = RotateVector(Conjugate(current), state->velocity);
    const float w = local.x * local.x + local.z * local.z;
    if (w > 0.001f)
    {
        const float angle = std::atan2(local.x, local.z);
        const float limit = std::min(m_AngularSpeed * 2.0f * kPi / 360.0f, std::fabs(angle) * (std::sqrt(w) + 1.0f)) * deltaTime;
        const float turn = std::copysign(std::min(limit, std::fabs(angle)), angle);
        const Quaternionf turned = NormalizedOrIdentity(current * Quaternionf(0.0f, std::sin(turn * 0.5f), 0.0f, std::cos(turn * 0.5f)));
        if (turned != current)
        {
            transform.SetRotationNoQueue(turned);
            changed = true;
        }
    }
    return changed;
}
