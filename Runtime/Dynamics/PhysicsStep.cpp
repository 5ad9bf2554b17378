// The physics manager's step: Transform changes pushed into the kit, the simulation, the bodies'
// poses written back, and their interpolation between steps.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/KitCallbacks.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// The continuation every step waits for.
CompletionTask g_CompletionTask;

// Turns a handle into its bit in a change mask: handle 3 gives 8. A negative handle gives 0, so
// systems that do not exist drop out of a combined mask. Handles must stay below 64.
uint64_t SystemBit(TransformChangeSystemHandle handle)
{
    return handle >= 0 ? uint64_t(1) << handle : 0;
}

uint64_t BodySystems()
{
    const PhysicsTransformSystems systems = GetPhysicsTransformSystems();
    return SystemBit(systems.bodyMove) | SystemBit(systems.bodyRotate) | SystemBit(systems.bodyAnimation);
}

uint64_t ColliderSystems()
{
    const PhysicsTransformSystems systems = GetPhysicsTransformSystems();
    return SystemBit(systems.colliderScale) | SystemBit(systems.colliderMove);
}

// Drops what collider S and TR and body T and R have gathered: the step's own Transform writes
// must not flow back into the kit.
void ClearPhysicsTransformChanges()
{
    // The bodyAnimation bit is not part of this mask, although SyncTransforms reads it together
    // with the other body systems.
    const PhysicsTransformSystems handles = GetPhysicsTransformSystems();
    const uint64_t systems = ColliderSystems() | SystemBit(handles.bodyMove) | SystemBit(handles.bodyRotate);
    if (gTransformChangeDispatch != nullptr && systems != 0)
        TransformChangeDispatch::HasChanges(systems);
}

// Returns null for an access without a hierarchy or a slot without a Transform, so callers have to
// check before use.
GameObject* GameObjectOfTransform(const TransformAccess& access)
{
    const Transform* transform = access.hierarchy != nullptr ? access.hierarchy->transforms[access.index] : nullptr;
    return transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
}

// The node is part of the Rigidbody, so the pointer is good only as long as that component lives.
PhysicsBodyNode* BodyOfTransform(const TransformAccess& access)
{
    const GameObject* gameObject = GameObjectOfTransform(access);
    Component* body = gameObject != nullptr ? gameObject->QueryComponentByType(&Rigidbody::s_TypeRecord) : nullptr;
    return body != nullptr ? &static_cast<Rigidbody*>(body)->GetBodyNode() : nullptr;
}

// A body without an actor counts as asleep. Callers rely on this: once the check has passed, they
// use body.actor without testing it for null.
bool ActorSleeps(const PhysicsBodyNode& body)
{
    return body.actor == nullptr || body.actor->isSleeping();
}

// Needs both an actor and a Transform; the callers test for them first.
void WriteActorPoseToTransform(PhysicsBodyNode& body)
{
    const PhysicsKit::Pose pose = body.actor->getGlobalPose();
    body.transform->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
}

// The interpolation nodes of one step's preparation, cut into ranges; one block under
// "TempJobAlloc", freed by the combine step.
struct InterpolationPreparation
{
    // The jobs share this block, and the job index selects the range to work on. The array at the
    // end is declared with one entry and allocated with as many as there are nodes.
    WorkRange ranges[kMaxJobsPerWorkload];
    int32_t nodeCount;
    PhysicsInterpolationNode* nodes[1];  // nodeCount entries
};

// Runs on the job workers before the step and saves the pose each interpolated body is about to
// leave.
void PrepareInterpolationRange(void* userData, uint32_t index)
{
    InterpolationPreparation& data = *static_cast<InterpolationPreparation*>(userData);
    const WorkRange& range = data.ranges[index];
    for (int64_t i = range.startIndex; i < range.startIndex + range.itemCount; ++i)
    {
        PhysicsInterpolationNode& node = *data.nodes[i];
        // Cleared at every step. A mark set after this point keeps InterpolateBody away from the
        // body until the next step prepares it again.
        node.teleported = 0;
        const PhysicsBodyNode& body = *node.body;
        // Mode 1 blends from the previous pose and is the one that needs it saved; mode 2 works
        // from the current pose and velocity.
        if (body.interpolate != 1 || body.actor == nullptr)
            continue;
        const PhysicsKit::Pose pose = body.actor->getGlobalPose();
        node.previousPosition = FromKit(pose.p);
        node.previousRotation = FromKit(pose.q);
    }
}

void FreeInterpolationPreparation(void* userData)
{
    FreeWithLabel(userData, kMemTempJobAlloc);
}

constexpr int32_t kMinimumInterpolationNodesPerJob = 256;

// Moves the Transform for display and leaves the actor alone. Mode 1 blends the last two poses by
// t, while mode 2 carries the newest pose forward by its velocities over the elapsed seconds.
// Other modes leave the Transform as the step wrote it.
void InterpolateBody(PhysicsInterpolationNode& node, float t, float elapsed)
{
    PhysicsBodyNode& body = *node.body;
    if (node.teleported || ActorSleeps(body) || body.transform == nullptr)
        return;
    const PhysicsKit::Pose pose = body.actor->getGlobalPose();
    const Vector3f position = FromKit(pose.p);
    const Quaternionf rotation = FromKit(pose.q);
    if (body.interpolate == 1)
    {
        // With previous x = 1, current x = 3 and t = 0.25, the body is shown at 1 * 0.75 + 3 *
        // 0.25 = 1.5.
        body.transform->SetPositionAndRotation(node.previousPosition * (1.0f - t) + position * t, Slerp(node.previousRotation, rotation, t));
        return;
    }
    if (body.interpolate != 2)
        return;
    const Vector3f extrapolated = position + FromKit(body.actor->getLinearVelocity()) * elapsed;
    const Vector3f angular = FromKit(body.actor->getAngularVelocity());
    const float speed = Magnitude(angular);
    Quaternionf extrapolatedRotation = rotation;
    // A body that hardly turns keeps its rotation. The test also keeps the division by speed below
    // away from zero.
    if (speed > 1e-5f)
    {
        const float halfAngle = 0.5f * speed * elapsed;
        // Dividing by speed makes the direction a unit axis, and the sine of half the angle scales
        // it into the quaternion's vector part. At 2 rad/s about z over 0.01 seconds, the half
        // angle is 0.01 and z becomes sin(0.01).
        const Vector3f axis = angular * (std::sin(halfAngle) / speed);
        Quaternionf delta(axis.x, axis.y, axis.z, std::cos(halfAngle));
        const float norm = std::sqrt(Dot(delta, delta));
        delta = norm < 1e-5f ? Quaternionf::identity : delta * (1.0f / norm);
        // With delta on the left, the extra turn is applied about world axes, on top of the
        // current rotation.
        extrapolatedRotation = delta * rotation;
    }
    body.transform->SetPositionAndRotation(extrapolated, extrapolatedRotation);
}

struct DepthOrderedNode
{
    PhysicsInterpolationNode* node;
    uint32_t depth;
};

// Interpolation order: parents before children. Up to this many pairs stay on the stack.
constexpr size_t kStackDepthOrderedNodes = 2000 / sizeof(DepthOrderedNode) - 1;
}

// Runs one whole step on the calling thread. The order is fixed: Transforms go in, old poses are
// saved, the kit steps, poses come out, and messages are sent last, when the Transforms already
// show the result.
void PhysicsManager::Simulate(float step)
{
    // Written as a negated comparison so that zero and NaN are refused together with negative
    // steps.
    if (!(step > 0.0f))
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__,
            "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run.");
        return;
    }
    // The flag stays up through the write-back and the reports, so a message handler that calls
    // Simulate ends here instead of starting a nested step.
    if (m_InSimulation)
    {
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__,
            "Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause many side effects therefore the simulation was not run.");
        return;
    }
    LogMeshDiagnostics();
    if (GetKitScene() == nullptr)
        return;
    // Called directly, not through SyncTransformsIfAutoSync, so a step starts from the current
    // Transforms even when auto-sync is off.
    SyncTransforms();
    CompletePendingFences();
    // Nothing moves without a dynamic body, so there is nothing to step or report.
    if (GetKitScene()->getNbActors(PhysicsKit::kActorRigidDynamic) == 0)
        return;

    JobFence preparation;
    PrepareInterpolation(preparation);
    m_InSimulation = true;
    const TimeManager* time = GetTimeManager();
    // InterpolateBodies measures from this time and divides by the duration, so both have to
    // describe the same step.
    m_LastSimulationTime = time != nullptr ? time->GetFixedTime() : 0.0;
    m_LastSimulationDuration = step;
    // The jobs read actor poses, so they must be finished before simulate starts to change them.
    CompleteJobFence(preparation);

    // The step's tasks run on the job workers; this thread runs jobs too until the step is done.
    CompletionTask& completion = g_CompletionTask;
    completion.Init(*GetKitScene());
    GetKitScene()->simulate(step, &completion);
    completion.removeReference();
    completion.Wait();
    GetKitScene()->fetchResults(true);

    // The reports come after the clear, so Transform changes made by their handlers stay pending
    // and reach the kit at the next sync.
    WriteBackBodies();
    ClearPhysicsTransformChanges();
    DispatchPhysicsReports();
    RemoveMarkedPairs();
    m_InSimulation = false;
}

// With no interpolated bodies the fence is left as it came and no job is scheduled.
void PhysicsManager::PrepareInterpolation(JobFence& fence)
{
    int32_t count = 0;
    for (ListElement* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
        ++count;
    if (count == 0)
        return;
    // The struct already holds one node pointer, so five nodes need room for four more.
    const size_t bytes = sizeof(InterpolationPreparation) + sizeof(PhysicsInterpolationNode*) * size_t(count - 1);
    // The block passes to the job: FreeInterpolationPreparation releases it after the ranges are
    // done, so it must not be used here once scheduled.
    auto* data = static_cast<InterpolationPreparation*>(AllocateWithLabel(bytes, alignof(InterpolationPreparation), kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    data->nodeCount = count;
    int32_t index = 0;
    for (ListElement* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
        data->nodes[index++] = static_cast<PhysicsInterpolationNode*>(node);
    const int32_t jobCount = SplitWorkIntoRanges(data->ranges, count, kMinimumInterpolationNodesPerJob);
    ScheduleParallelJob(fence, PrepareInterpolationRange, data, jobCount, FreeInterpolationPreparation);
}

// Copies the poses of awake bodies to their Transforms. The buckets are walked in order because
// moving a parent carries its children along, so a child's world pose has to be written after its
// parent's.
void PhysicsManager::WriteBackBodies()
{
    const PhysicsBodyOperations& operations = GetPhysicsBodyOperations();
    const bool velocityMessageNumbered = kDidVelocityChange.messageIndex >= 0;
    // The index is wrapped into 32 bits, so 5 and 37 both give 32. A message without a number
    // gives 0, and the test below then skips every object.
    const uint32_t velocityMessageBit = velocityMessageNumbered ? 1u << (kDidVelocityChange.messageIndex & 31) : 0u;
    for (ListElement& bucket : m_DepthBuckets)
    {
        for (ListElement* element = bucket.next; element != &bucket;)
        {
            PhysicsBodyNode& body = *static_cast<PhysicsBodyNode*>(element);
            // Advanced before the body is handled, so the walk survives the current body leaving
            // the list.
            element = element->next;
            // For these bodies the Transform is in charge: the actor is brought to it, and no pose
            // is written back.
            if (body.isKinematic && body.followsTransform)
            {
                operations.syncPoseFromTransform(body, true);
                continue;
            }
            if (ActorSleeps(body) || body.transform == nullptr)
                continue;
            // Applied before the pose is read, so that the Transform receives the constrained
            // result.
            if (body.constraints != 0 && operations.applyConstraints != nullptr)
                operations.applyConstraints(body);
            WriteActorPoseToTransform(body);
            GameObject* gameObject = body.transform->GetGameObjectPtr();
            if (gameObject == nullptr || (gameObject->GetSupportedMessages() & velocityMessageBit) == 0)
                continue;
            Vector3f velocity = FromKit(body.actor->getLinearVelocity());
            MessageData data;
            // The message points at the local velocity, which lives until the send returns.
            data.SetData(&velocity, &PlainTypes::Vector3f);
            gameObject->SendMessageAny(kDidVelocityChange, data);
        }
    }
}

// Pushes pending Transform changes into the kit, bodies before colliders. Simulate,
// InterpolateBodies and ResetInterpolatedTransforms call it whatever the auto-sync setting.
void PhysicsManager::SyncTransforms()
{
    if (gTransformChangeDispatch == nullptr)
        return;
    const PhysicsBodyOperations& operations = GetPhysicsBodyOperations();
    const PhysicsTransformSystems systems = GetPhysicsTransformSystems();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dynamic_array<uint64_t> masks(kMemTempAlloc);
    if (BodySystems() != 0 && TransformChangeDispatch::CountChanged(BodySystems()) != 0)
    {
        const uint64_t moved = SystemBit(systems.bodyMove);
        const uint64_t rotated = SystemBit(systems.bodyRotate);
        const uint64_t animated = SystemBit(systems.bodyAnimation);
        const uint32_t count = TransformChangeDispatch::GetChangedTransformsAndMasks(BodySystems(), changed, masks);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The object may have no Rigidbody, for example because it was removed after the
            // change was recorded.
            PhysicsBodyNode* body = BodyOfTransform(changed[i]);
            if (body == nullptr || body->transform == nullptr)
                continue;
            // Only a kinematic body moved by animation is not teleported. A dynamic body teleports
            // even when animated, and so does a kinematic one moved by other code.
            const bool teleport = !((masks[i] & animated) != 0 && body->isKinematic);
            const bool position = (masks[i] & moved) != 0;
            const bool rotation = (masks[i] & rotated) != 0;
            if (position && rotation)
                operations.syncPoseFromTransform(*body, teleport);
            else if (position)
                operations.setPositionFromTransform(*body, body->transform->GetPosition(), teleport);
            else if (rotation)
                operations.setRotationFromTransform(*body, body->transform->GetRotation(), teleport);
        }
    }
    if (ColliderSystems() == 0 || TransformChangeDispatch::CountChanged(ColliderSystems()) == 0)
        return;
    const uint64_t scaled = SystemBit(systems.colliderScale);
    const uint64_t moved = SystemBit(systems.colliderMove);
    // The arrays are used again for the colliders; the body entries are finished with by now.
    const uint32_t count = TransformChangeDispatch::GetChangedTransformsAndMasks(ColliderSystems(), changed, masks);
    for (uint32_t i = 0; i < count; ++i)
    {
        const GameObject* gameObject = GameObjectOfTransform(changed[i]);
        if (gameObject == nullptr)
            continue;
        // An object can carry several colliders, and each one has to hear of the change.
        for (uint32_t c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Component& component = gameObject->GetComponentAtIndex(c);
            if (!component.IsDerivedFrom(&Collider::s_TypeRecord))
                continue;
            Collider& collider = static_cast<Collider&>(component);
            // Scale and movement are tested separately, since one change can set both bits and
            // then needs both calls.
            if ((masks[i] & scaled) != 0)
                collider.ScaleChanged();
            if ((masks[i] & moved) != 0)
                collider.TransformChanged(false);
        }
    }
}

void PhysicsManager::SyncTransformsIfAutoSync()
{
    if (m_AutoSyncTransforms)
        SyncTransforms();
}

void PhysicsManager::InterpolateBodies()
{
    if (m_InterpolationList.IsEmptyHead())
        return;
    // Comes first because the clear at the end drops pending changes; a move made by other code
    // since the last sync would otherwise be lost.
    SyncTransforms();
    const TimeManager* time = GetTimeManager();
    const double elapsed = (time != nullptr ? time->GetTime() : 0.0) - m_LastSimulationTime;
    // With a step of 0.02 seconds at time 1.00 and the clock at 1.015, t is 0.75. Without a step
    // length t is 1, which shows the current pose.
    float t = m_LastSimulationDuration > 0.0f ? float(elapsed / double(m_LastSimulationDuration)) : 1.0f;
    // Limits the blend only; extrapolation below still gets the full elapsed time.
    t = std::clamp(t, 0.0f, 1.0f);

    DepthOrderedNode inlineNodes[kStackDepthOrderedNodes];
    dynamic_array<DepthOrderedNode> heapNodes(kMemTempAlloc);
    size_t count = 0;
    for (ListElement* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
        ++count;
    DepthOrderedNode* nodes = inlineNodes;
    // With 8-byte pointers a pair takes 16 bytes, so 2000 / 16 - 1 = 124 pairs fit on the stack
    // before the heap is used.
    if (count > kStackDepthOrderedNodes)
    {
        heapNodes.resize_uninitialized(count);
        nodes = heapNodes.data();
    }
    size_t index = 0;
    for (ListElement* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
    {
        PhysicsInterpolationNode* interpolation = static_cast<PhysicsInterpolationNode*>(node);
        const Transform* transform = interpolation->body->transform;
        // A node without a Transform sorts to the front and is skipped later by InterpolateBody.
        nodes[index++] = { interpolation, transform != nullptr ? transform->GetDepth() : 0u };
    }
    // A parent written after its child would drag the child off its interpolated pose, hence the
    // sort by depth. Nodes of equal depth keep their list order.
    std::stable_sort(nodes, nodes + count, [](const DepthOrderedNode& a, const DepthOrderedNode& b) { return a.depth < b.depth; });
    for (size_t i = 0; i < count; ++i)
        InterpolateBody(*nodes[i].node, t, float(elapsed));
    ClearPhysicsTransformChanges();
}

// Undoes the display poses by writing the actors' real ones back, so that code reading the
// Transforms sees the simulated state.
void PhysicsManager::ResetInterpolatedTransforms()
{
    if (m_InterpolationList.IsEmptyHead())
        return;
    // Pushed first for the same reason as in InterpolateBodies: the writes and the clear below
    // would wipe out changes not yet in the kit.
    SyncTransforms();
    for (ListElement* node = m_InterpolationList.next; node != &m_InterpolationList; node = node->next)
    {
        PhysicsBodyNode& body = *static_cast<PhysicsInterpolationNode*>(node)->body;
        if (!ActorSleeps(body) && body.transform != nullptr)
            WriteActorPoseToTransform(body);
    }
    ClearPhysicsTransformChanges();
}
