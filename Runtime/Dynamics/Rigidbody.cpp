/*
 * Wraps a PhysicsKit dynamic actor as a component and keeps three views of a body in step: the
 * serialized settings, the actor, and the body node that the physics manager links and reads.
 * Setters store a value, then push it to the actor if there is one; SetInScene creates or swaps
 * the actor and carries state across. Pose changes arrive from the Transform through four
 * registered operations, from MovePosition and MoveRotation, or from animation root motion. A
 * kinematic body is given targets, while a dynamic one has its pose or velocity written. Pending
 * fences must be completed before the actor is changed.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

TypeRecord Rigidbody::s_TypeRecord {};

namespace
{
// Shapes are read in batches of this many.
constexpr uint32_t kShapeBatch = 8;
// Colliders collected on the stack when an actor goes away; more go to temporary memory.
constexpr uint32_t kStackColliders = 249;

// Called at the head of methods that touch the actor, so that their changes do not overlap work
// still pending in the manager. Without a manager there is nothing to complete.
void CompleteFences()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->CompletePendingFences();
}

void SyncTransformsIfAutoSync()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SyncTransformsIfAutoSync();
}

// Relies on a shape's userData holding a Collider or null. The cast is unchecked, so storing
// another type there would break the callers, which test only for null.
Collider* ColliderOf(const PhysicsKit::Shape& shape)
{
    return static_cast<Collider*>(shape.userData);
}

// Calls visit(shape) for every shape of the actor, read in batches.
template<class Visit>
void ForEachShape(const PhysicsKit::RigidActor& actor, Visit&& visit)
{
    // The count is taken once, before the first batch, so visit must not attach or detach shapes.
    // An actor with 19 shapes is read from starts 0, 8 and 16, giving batches of 8, 8 and 3.
    PhysicsKit::Shape* batch[kShapeBatch];
    const uint32_t count = actor.getNbShapes();
    for (uint32_t start = 0; start < count; start += kShapeBatch)
    {
        const uint32_t read = actor.getShapes(batch, kShapeBatch, start);
        for (uint32_t i = 0; i < read; ++i)
            visit(*batch[i]);
    }
}

bool IsUnitQuaternion(const Quaternionf& q)
{
    // Accepts lengths within 0.01 of 1, which leaves room for rounding. A quaternion of length
    // 1.02 is refused, as are the zero quaternion and one with a component that is not finite.
    return IsFinite(q) && std::fabs(std::sqrt(Dot(q, q)) - 1.0f) < 0.01f;
}

bool PosesEqual(const PhysicsKit::Pose& a, const PhysicsKit::Pose& b)
{
    // The limit is on the squared distance, so 1e-10 means the positions may differ by about 1e-5
    // units.
    const Vector3f d = FromKit(a.p) - FromKit(b.p);
    if (SqrMagnitude(d) > 1e-10f)
        return false;
    const Quaternionf q = FromKit(a.q), p = FromKit(b.q);
    // q and -q describe the same rotation, so a match is accepted when either the difference or
    // the sum is close to zero. Comparing the difference alone would report a change whenever the
    // sign flipped.
    const Quaternionf difference = q - p, sum = q + p;
    return Dot(difference, difference) <= 1e-10f || Dot(sum, sum) <= 1e-10f;
}

PhysicsKit::Pose TransformPose(const Transform& transform)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    return ToKit(position, rotation);
}

// v with the components of the axes that constraints freeze (firstAxisBit for x, then y, z) at 0.
Vector3f WithoutFrozenAxes(Vector3f v, int32_t constraints, uint32_t firstAxisBit)
{
    // Counts on the three axis bits being adjacent, in the order x, y, z. With only the y bit set,
    // (3, 4, 5) becomes (3, 0, 5).
    for (int axis = 0; axis < 3; ++axis)
    {
        if (uint32_t(constraints) & (firstAxisBit << axis))
            v[axis] = 0.0f;
    }
    return v;
}

void OnAnimatorMoveMessage(void* receiver, int32_t, MessageData& data)
{
    // The message data carries a pointer, so OnAnimatorMove works on the sender's own record and
    // its didApply mark is visible to the sender.
    RootMotionData* motion = data.GetData<RootMotionData*>();
    if (motion != nullptr)
        static_cast<Rigidbody*>(receiver)->OnAnimatorMove(*motion);
}

// The operations the physics step calls on bodies.
void SyncPoseOperation(PhysicsBodyNode& body, bool teleport)
{
    // These small functions exist because the physics code holds body nodes rather than
    // components; the node's back pointer, set in the constructor, leads to the body.
    body.rigidbody->SyncPoseFromTransform(teleport);
}

void SetPositionOperation(PhysicsBodyNode& body, const Vector3f& position, bool teleport)
{
    body.rigidbody->SetPositionFromTransform(position, teleport);
}

void SetRotationOperation(PhysicsBodyNode& body, const Quaternionf& rotation, bool teleport)
{
    body.rigidbody->SetRotationFromTransform(rotation, teleport);
}

void ApplyConstraintsOperation(PhysicsBodyNode& body)
{
    body.rigidbody->ApplyConstraints();
}
}

// The node's back pointer must be in place before the node is handed to the manager, and the list
// head must be initialised before a collider can be added or the destructor can walk it.
Rigidbody::Rigidbody(MemLabelId label) : Component(label)
{
    m_BodyNode.rigidbody = this;
    m_NonConvexMeshColliders.InitializeAsHead();
}

Rigidbody::~Rigidbody()
{
    // The nodes belong to the colliders and may outlive this body. Unlinking them keeps them from
    // pointing at a list head that no longer exists.
    while (!m_NonConvexMeshColliders.IsEmptyHead())
        m_NonConvexMeshColliders.next->RemoveFromList();
}

// Copies the settings the manager reads into the node. It has to run after a change to the
// kinematic flag, the constraints or the interpolation mode, or the node keeps the old value.
// Without a game object the node's transform is left as it was.
void Rigidbody::UpdateBodyNode()
{
    m_BodyNode.isKinematic = m_IsKinematic;
    m_BodyNode.constraints = uint32_t(m_Constraints);
    m_BodyNode.interpolate = m_Interpolate;
    if (GetGameObjectPtr() != nullptr)
        m_BodyNode.transform = GetGameObject().QueryTransform();
}

// Moving a body into or out of the scene replaces its actor instead of reusing it. The early
// return needs an existing actor, so a body without one gets an actor even when inScene is false;
// that actor is configured but not added to the scene.
void Rigidbody::SetInScene(bool inScene)
{
    PhysicsKit::RigidDynamic* old = m_BodyNode.actor;
    if (old != nullptr && m_InScene == inScene)
        return;
    PhysicsKit::Physics* physics = GetKitPhysics();
    PhysicsManager* manager = GetPhysicsManager();
    if (physics == nullptr || manager == nullptr)
        return;
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = physics->createRigidDynamic(PhysicsKit::Pose());
    // On failure nothing has been changed yet: an old actor stays in use and m_InScene keeps its
    // value.
    if (actor == nullptr)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?");
        return;
    }
    actor->setSolverIterationCounts(uint32_t(manager->GetDefaultSolverIterations()), uint32_t(manager->GetDefaultSolverVelocityIterations()));
    actor->setSleepThreshold(manager->GetSleepThreshold());
    actor->userData = this;
    if (m_CollisionDetection != 0)
        actor->setRigidBodyFlag(PhysicsKit::kRigidBodyContinuousDetection, true);

    // The old state has to be read out before DestroyActor, which releases that actor.
    // DestroyActor also clears m_BodyNode.actor and m_InScene, so both are assigned only after it
    // returns.
    if (old != nullptr)
    {
        // The new actor takes over the old one's state.
        const PhysicsKit::Pose massPose = old->getCMassLocalPose();
        const PhysicsKit::Vec3 tensor = old->getMassSpaceInertiaTensor();
        const PhysicsKit::Vec3 velocity = old->getLinearVelocity();
        const PhysicsKit::Vec3 angularVelocity = old->getAngularVelocity();
        uint32_t positionIterations = 0, velocityIterations = 0;
        old->getSolverIterationCounts(positionIterations, velocityIterations);
        const float sleepThreshold = old->getSleepThreshold();
        const float maxAngularVelocity = old->getMaxAngularVelocity();
        const PhysicsKit::Pose pose = old->getGlobalPose();
        DestroyActor(true);
        m_BodyNode.actor = actor;
        m_InScene = inScene;
        actor->setGlobalPose(pose);
        PhysicsKit::Pose centre = actor->getCMassLocalPose();
        // Only values that were set explicitly are carried over. The tensor's rotation lives in
        // the mass pose's q and the centre of mass in its p, so each part is kept or left to the
        // new actor on its own; ApplyStoredSettings then recomputes the implicit parts for a
        // dynamic body.
        if (!m_ImplicitTensor)
        {
            centre.q = massPose.q;
            actor->setMassSpaceInertiaTensor(tensor);
        }
        if (!m_ImplicitCenterOfMass)
            centre.p = massPose.p;
        actor->setCMassLocalPose(centre);
        actor->setLinearVelocity(velocity);
        actor->setAngularVelocity(angularVelocity);
        // Overrides the manager's defaults applied at creation, so counts chosen through
        // SetSolverCount survive the swap. They are kept nowhere but in the actor.
        actor->setSolverIterationCounts(positionIterations, velocityIterations);
        actor->setSleepThreshold(sleepThreshold);
        ApplyStoredSettings();
        actor->setMaxAngularVelocity(maxAngularVelocity);
    }
    else
    {
        m_BodyNode.actor = actor;
        m_InScene = inScene;
        // A first actor has no shapes to derive inertia from yet, so it starts with a unit tensor.
        // The settings are written straight to it rather than through the setters.
        actor->setMassSpaceInertiaTensor({ 1.0f, 1.0f, 1.0f });
        actor->setMass(m_Mass);
        actor->setLinearDamping(m_Drag);
        actor->setAngularDamping(m_AngularDrag);
        actor->setActorFlag(PhysicsKit::kActorDisableGravity, !m_UseGravity);
        actor->setRigidBodyFlag(PhysicsKit::kRigidBodyKinematic, m_IsKinematic);
        // The continuous detection flag was already set at creation, so the mode counts as applied
        // and a later SetCollisionDetectionMode with the same value returns early.
        m_AppliedCollisionDetection = m_CollisionDetection;
    }
    UpdateBodyNode();
    if (inScene)
    {
        // The actor joins the scene only now, once its pose and settings are in place.
        if (PhysicsKit::Scene* scene = GetKitScene())
            scene->addActor(*actor);
        if (GetGameObjectPtr() != nullptr)
            SupportedMessagesDidChange(GetGameObject().GetSupportedMessages());
    }
    // Comes last because interpolation depends on the body being in the scene.
    UpdateInterpolationNode();
}

// Each member is passed to its own setter because the setters are what push values to the actor.
// Constraints need no call here: for a dynamic body SetIsKinematic ends in UpdateMassAndInertia,
// which applies them.
void Rigidbody::ApplyStoredSettings()
{
    SetIsKinematic(m_IsKinematic);
    SetMass(m_Mass);
    SetDrag(m_Drag);
    SetAngularDrag(m_AngularDrag);
    SetUseGravity(m_UseGravity);
    SetCollisionDetectionMode(m_CollisionDetection);
    SetDetectCollisions(m_DetectCollisions);
}

// Takes the colliders' shapes off, removes the actor from its scene and releases it, in that
// order. With reattach, the same colliders are then asked to create themselves again for this
// body. Without an actor only the unlinking at the end happens.
void Rigidbody::DestroyActor(bool reattach)
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor != nullptr)
    {
        // Up to 249 collider pointers fit on the stack; an actor with 300 shapes uses the
        // temporary array instead. The shape count bounds the number of colliders, as each shape
        // adds at most one.
        Collider* inlineColliders[kStackColliders];
        dynamic_array<Collider*> heapColliders(kMemTempAlloc);
        const uint32_t shapeCount = actor->getNbShapes();
        Collider** colliders = inlineColliders;
        if (shapeCount > kStackColliders)
        {
            heapColliders.resize_uninitialized(shapeCount);
            colliders = heapColliders.data();
        }
        uint32_t colliderCount = 0;
        // Colliders are gathered first and cleaned up in a second loop, since cleaning up shapes
        // during the batched read could shift the indices it depends on.
        ForEachShape(*actor, [&](PhysicsKit::Shape& shape) {
            if (Collider* collider = ColliderOf(shape); collider != nullptr && colliderCount < shapeCount)
                colliders[colliderCount++] = collider;
        });
        for (uint32_t i = 0; i < colliderCount; ++i)
            colliders[i]->CleanupShape();
        if (m_InScene && actor->getScene() != nullptr)
            actor->getScene()->removeActor(*actor);
        actor->release();
        m_BodyNode.actor = nullptr;
        m_InScene = false;
        if (reattach)
        {
            for (uint32_t i = 0; i < colliderCount; ++i)
                colliders[i]->CreateIfActive(this);
        }
        // The node must leave the interpolated set here, because the actor it refers to has gone.
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->SetBodyInterpolated(m_BodyNode, false);
        // Marks the stored modes as applied, so the setters do not walk the shapes again for an
        // unchanged mode. SetInScene sets the continuous flag on a new actor itself.
        m_AppliedCollisionDetection = m_CollisionDetection;
        m_AppliedDetectCollisions = m_DetectCollisions;
    }
    PhysicsManager::UnlinkBody(m_BodyNode);
}

void Rigidbody::LinkIntoDepthBucket()
{
    // Unlinking first makes the call repeatable: a body whose depth has changed moves to its new
    // bucket instead of being linked twice. A body outside the scene or without a transform ends
    // up unlinked.
    PhysicsManager::UnlinkBody(m_BodyNode);
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && IsInScene() && m_BodyNode.transform != nullptr)
        manager->LinkBodyAtDepth(m_BodyNode, m_BodyNode.transform->GetDepth());
}

// Brings the node, the actor and the pose in line with freshly loaded members. The order matters:
// UpdateBodyNode finds the transform that later steps use, and SetInScene provides the actor that
// the settings and the pose are written to.
void Rigidbody::AwakeFromLoad(int32_t mode)
{
    CompleteFences();
    Super::AwakeFromLoad(mode);
    UpdateBodyNode();
    const bool active = GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
    SetBodyTransformInterest(m_BodyNode, active);
    SetInScene(active);
    // SetInScene returns early when a suitable actor already exists, so loaded values would not
    // reach it without this. Bit 1 of the mode skips the step.
    if ((mode & 1) == 0)
        ApplyStoredSettings();
    UpdateInterpolationNode();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (active && actor != nullptr && m_BodyNode.transform != nullptr)
    {
        // The Transform decides the starting pose. A kinematic body gets the same pose as its
        // target, so that a target left from before does not move it away again.
        const PhysicsKit::Pose pose = TransformPose(*m_BodyNode.transform);
        actor->setGlobalPose(pose);
        if (m_IsKinematic)
        {
            actor->setKinematicTarget(pose);
            m_BodyNode.followsTransform = true;
        }
        MarkTeleported();
    }
    if (!m_IsKinematic)
        m_BodyNode.followsTransform = false;
    if ((mode & 8) != 0 && m_BodyNode.transform != nullptr)
    {
        MessageData none;
        m_BodyNode.transform->BroadcastMessage(kForceRecreateCollider, none);
    }
    // Done last because linking needs the body to be in the scene and its transform to be known.
    LinkIntoDepthBucket();
}

void Rigidbody::Deactivate(int32_t mode)
{
    CompleteFences();
    // As for colliders: a body being destroyed with its game object (mode 2) leaves its trigger
    // pairs, whose loss is reported.
    PhysicsManager* manager = GetPhysicsManager();
    if (manager != nullptr && mode != 2)
        manager->RemovePairsOfBody(*this);
    SetBodyTransformInterest(m_BodyNode, false);
    // The body keeps an actor while inactive: SetInScene(false) swaps in one outside the scene and
    // copies the velocities and explicit mass properties to it. In mode 2 that work is skipped,
    // and CleanupBeforeDestroy releases the actor.
    if (mode != 2)
        SetInScene(false);
    PhysicsManager::UnlinkBody(m_BodyNode);
    Super::Deactivate(mode);
}

void Rigidbody::CleanupBeforeDestroy()
{
    // Passing false keeps the colliders from being created again for a body that is about to
    // disappear.
    DestroyActor(false);
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->ForgetBody(*this);
    while (!m_NonConvexMeshColliders.IsEmptyHead())
        m_NonConvexMeshColliders.next->RemoveFromList();
    Super::CleanupBeforeDestroy();
}

void Rigidbody::Reset()
{
    Super::Reset();
    // With an actor the defaults go through the setters so that they reach it. Without one,
    // writing the fields is enough, as SetInScene reads them when it creates an actor.
    if (m_BodyNode.actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        SetConstraints(0);
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
    }
    else
    {
        m_Mass = 1.0f;
        m_Drag = 0.0f;
        m_AngularDrag = 0.05f;
        m_UseGravity = true;
        m_IsKinematic = false;
        m_Constraints = 0;
        m_CollisionDetection = 0;
        m_DetectCollisions = true;
    }
    m_Interpolate = 0;
    UpdateBodyNode();
}

void Rigidbody::CheckConsistency()
{
    Super::CheckConsistency();
    // The test for NaN is needed because std::max(NaN, x) returns its first argument, so the lower
    // bound alone would let NaN through.
    m_Mass = std::isnan(m_Mass) ? 1.0f : std::max(m_Mass, kMinimumMass);
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    CompleteFences();
    const uint32_t reportBits = Collider::ReportBitsFor(mask);
    if ((mask & SupportedMessageBit(kTriggerStay)) != 0)
    {
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->CopyPairsToStaySetForBody(*this);
    }
    // Only the layer bits of word0 are kept; the rest is replaced by the report bits for the new
    // message mask. Merging with the old word instead would leave bits set for messages that are
    // no longer handled.
    ForEachShape(*actor, [reportBits](PhysicsKit::Shape& shape) {
        PhysicsKit::FilterData words = shape.getSimulationFilterData();
        words.word0 = reportBits | (words.word0 & kFilterLayerMask);
        shape.setSimulationFilterData(words);
    });
}

// Clamps to the allowed range, so 0 becomes kMinimumMass; NaN leaves the previous mass in place.
// An implicit tensor depends on the mass and is recomputed, while an explicit one stays as it was
// set and only the mass is written.
void Rigidbody::SetMass(float mass)
{
    CompleteFences();
    // A mass that is not a number would make the body's whole motion not a number.
    if (!std::isnan(mass))
        m_Mass = std::min(std::max(mass, kMinimumMass), kMaximumMass);
    if (m_ImplicitTensor)
        UpdateMassAndInertia();
    else if (m_BodyNode.actor != nullptr)
        m_BodyNode.actor->setMass(m_Mass);
}

void Rigidbody::SetDrag(float drag)
{
    CompleteFences();
    m_Drag = drag;
    if (m_BodyNode.actor != nullptr)
        m_BodyNode.actor->setLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    CompleteFences();
    m_AngularDrag = drag;
    if (m_BodyNode.actor != nullptr)
        m_BodyNode.actor->setAngularDamping(drag);
}

void Rigidbody::SetUseGravity(bool use)
{
    CompleteFences();
    if (PhysicsKit::RigidDynamic* actor = m_BodyNode.actor)
    {
        // A sleeping body would not start to fall when gravity is switched on, so it is woken.
        // Switching gravity off needs no wake, and kinematic bodies are left alone.
        if (use && !m_IsKinematic)
            actor->wakeUp();
        actor->setActorFlag(PhysicsKit::kActorDisableGravity, !use);
    }
    m_UseGravity = use;
}

// Changes the actor's flag, rebuilds the concave mesh colliders around that change, then refreshes
// what depends on the flag: node, interpolation, mass and inertia. Without an actor only the
// stored value and the node change.
void Rigidbody::SetIsKinematic(bool kinematic)
{
    CompleteFences();
    m_IsKinematic = kinematic;
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
    {
        UpdateBodyNode();
        return;
    }
    // Compares with the actor's flag, not with m_IsKinematic, which has just been overwritten.
    // This also lets ApplyStoredSettings pass in the member's own value and still reach a
    // differing actor.
    const bool actorKinematic = (actor->getRigidBodyFlags() & PhysicsKit::kRigidBodyKinematic) != 0;
    if (actorKinematic != kinematic)
    {
        // Only kinematic bodies simulate concave shapes: those shapes are rebuilt around the change.
        Collider* inlineColliders[kStackColliders];
        dynamic_array<Collider*> heapColliders(kMemTempAlloc);
        uint32_t count = 0;
        // The list is copied before any rebuild. Creating a collider may link its node again
        // through AddNonConvexMeshCollider, which moves it to the back, so walking the live list
        // could meet the same node repeatedly.
        for (ListElement* node = m_NonConvexMeshColliders.next; node != &m_NonConvexMeshColliders; node = node->next)
        {
            Collider* collider = static_cast<NonConvexMeshColliderNode*>(node)->collider;
            if (collider == nullptr)
                continue;
            if (count < kStackColliders)
                inlineColliders[count++] = collider;
            else
                heapColliders.push_back(collider);
        }
        const auto rebuild = [&] {
            const auto rebuildOne = [](Collider* collider) {
                if (collider->GetGameObjectPtr() != nullptr && collider->GetGameObject().IsActive() && collider->GetEnabled())
                    collider->Create(nullptr);
            };
            for (uint32_t i = 0; i < count; ++i)
                rebuildOne(inlineColliders[i]);
            for (Collider* collider : heapColliders)
                rebuildOne(collider);
        };
        // Leaving kinematic mode, the shapes are rebuilt while the actor is still kinematic;
        // entering it, only after the flag is set. Either way the actor is not dynamic while it
        // holds simulated concave shapes. m_IsKinematic already has the new value during both
        // rebuilds.
        if (!kinematic && m_InScene)
            rebuild();
        actor->setRigidBodyFlag(PhysicsKit::kRigidBodyKinematic, kinematic);
        if (kinematic && m_InScene)
            rebuild();
    }
    // Read back from the actor, so that the member and the node agree with what the actor really
    // took on.
    m_IsKinematic = (actor->getRigidBodyFlags() & PhysicsKit::kRigidBodyKinematic) != 0;
    UpdateBodyNode();
    UpdateInterpolationNode();
    // Needed after the flag has changed: for a kinematic body only the mass is kept current, so a
    // body turning dynamic has its implicit inertia computed here and its constraints applied.
    UpdateMassAndInertia();
    m_BodyNode.followsTransform = m_IsKinematic;
    if (!m_IsKinematic)
        actor->wakeUp();
}

void Rigidbody::SetInterpolation(int32_t mode)
{
    // Clamped before narrowing to a byte, so -1 becomes 0 and 5 becomes 2 instead of wrapping
    // round.
    m_Interpolate = uint8_t(std::clamp(mode, 0, 2));
    UpdateBodyNode();
    UpdateInterpolationNode();
}

// A bit set in the old mask but not in the new one is a released axis. Going from binary 0110 to
// 0010 leaves 0100, so the body is woken; going from 0010 to 0110 leaves 0, so it is not.
void Rigidbody::SetConstraints(int32_t constraints)
{
    CompleteFences();
    if (constraints == m_Constraints)
        return;
    // Releasing an axis lets the body move along it again.
    if ((m_Constraints & ~constraints) != 0 && m_BodyNode.actor != nullptr && !m_IsKinematic)
        m_BodyNode.actor->wakeUp();
    m_Constraints = constraints;
    UpdateBodyNode();
    // ApplyConstraints zeroes the inertia of frozen axes. For a dynamic body with an implicit
    // tensor this computes the full tensor again, giving released axes their inertia back, and
    // then freezes those still constrained.
    UpdateMassAndInertia();
}

void Rigidbody::SetCollisionDetectionMode(int32_t mode)
{
    CompleteFences();
    m_CollisionDetection = mode;
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    // The stored mode is updated even without an actor and is used when one is created. The
    // applied mode is tracked separately so that repeating a mode does not walk the shapes again.
    if (actor == nullptr || mode == m_AppliedCollisionDetection)
        return;
    m_AppliedCollisionDetection = mode;
    actor->setRigidBodyFlag(PhysicsKit::kRigidBodyContinuousDetection, mode != 0);
    ForEachShape(*actor, [mode](PhysicsKit::Shape& shape) {
        if (Collider* collider = ColliderOf(shape))
            collider->SetCollisionDetectionMode(mode);
    });
}

void Rigidbody::SetDetectCollisions(bool detect)
{
    CompleteFences();
    m_DetectCollisions = detect;
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    // Returning here with no actor leaves the new value stored but not applied, so a later call
    // still sees the difference.
    if (actor == nullptr || detect == m_AppliedDetectCollisions)
        return;
    m_AppliedDetectCollisions = detect;
    ForEachShape(*actor, [detect](PhysicsKit::Shape& shape) {
        if (Collider* collider = ColliderOf(shape))
            collider->SetCollisionsDisabled(!detect);
    });
}

// The kit sets both counts together, so the other one is read first and written back unchanged.
// Counts are held to 1..255: 0 becomes 1 and 300 becomes 255. Without an actor the request is
// dropped, as no member stores it.
void Rigidbody::SetSolverCount(bool velocity, int32_t count)
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    uint32_t positions = 0, velocities = 0;
    actor->getSolverIterationCounts(positions, velocities);
    (velocity ? velocities : positions) = uint32_t(std::clamp(count, 1, 255));
    actor->setSolverIterationCounts(positions, velocities);
}

void Rigidbody::SetSolverIterations(int32_t count)
{
    SetSolverCount(false, count);
}

void Rigidbody::SetSolverVelocityIterations(int32_t count)
{
    SetSolverCount(true, count);
}

int32_t Rigidbody::GetSolverCount(bool velocity) const
{
    // Both counts start at 0, which is therefore the result when there is no actor.
    uint32_t positions = 0, velocities = 0;
    if (m_BodyNode.actor != nullptr)
        m_BodyNode.actor->getSolverIterationCounts(positions, velocities);
    return int32_t(velocity ? velocities : positions);
}

// Recomputes the mass properties the user has not fixed and puts back the ones that were. When
// both tensor and centre are explicit there is nothing to derive, and only the constraints are
// applied again.
void Rigidbody::UpdateMassAndInertia()
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        actor->setMass(m_Mass);
        return;
    }
    if (m_ImplicitTensor || m_ImplicitCenterOfMass)
    {
        const PhysicsKit::Pose massPose = actor->getCMassLocalPose();
        const PhysicsKit::Vec3 tensor = actor->getMassSpaceInertiaTensor();
        // A null centre asks the kit to work it out; otherwise the explicit one is passed so that
        // the inertia is computed about it.
        const PhysicsKit::Vec3* centre = m_ImplicitCenterOfMass ? nullptr : &massPose.p;
        if (PhysicsKit::setMassAndUpdateInertia(*actor, m_Mass, centre))
        {
            // The kit has overwritten the tensor and its rotation. If they were explicit, the
            // values saved before the call go back, while the centre the kit now holds is kept.
            if (!m_ImplicitTensor)
            {
                PhysicsKit::Pose kept = actor->getCMassLocalPose();
                kept.q = massPose.q;
                actor->setCMassLocalPose(kept);
                actor->setMassSpaceInertiaTensor(tensor);
            }
        }
        else
        {
            // The kit could not derive the properties, so the implicit ones get plain defaults:
            // the centre at the actor's origin and a unit tensor with the stored mass.
            if (m_ImplicitCenterOfMass)
            {
                PhysicsKit::Pose centred = actor->getCMassLocalPose();
                centred.p = PhysicsKit::Vec3();
                actor->setCMassLocalPose(centred);
            }
            if (m_ImplicitTensor)
            {
                actor->setMass(m_Mass);
                actor->setMassSpaceInertiaTensor({ 1.0f, 1.0f, 1.0f });
            }
        }
    }
    // Must follow the recomputation, which may have given frozen axes their inertia back.
    if (m_Constraints != 0)
        ApplyConstraints();
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    CompleteFences();
    m_ImplicitTensor = false;
    // Written as a negated test so that NaN is refused too, since a comparison with NaN is false.
    // A tensor of (1, 0, 1) is logged and not passed to the actor.
    if (!(tensor.x > 1.1920929e-7f && tensor.y > 1.1920929e-7f && tensor.z > 1.1920929e-7f))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Inertia tensor must be larger then zero in all coordinates.");
        return;
    }
    if (m_BodyNode.actor != nullptr)
        m_BodyNode.actor->setMassSpaceInertiaTensor(ToKit(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_BodyNode.actor != nullptr ? FromKit(m_BodyNode.actor->getMassSpaceInertiaTensor()) : Vector3f(1.0f, 1.0f, 1.0f);
}

// The rotation is the q of the mass pose, so the pose is read, changed and written back to keep
// the centre of mass. Clearing m_ImplicitTensor makes later mass updates preserve it.
void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    CompleteFences();
    m_ImplicitTensor = false;
    if (PhysicsKit::RigidDynamic* actor = m_BodyNode.actor)
    {
        PhysicsKit::Pose pose = actor->getCMassLocalPose();
        pose.q = ToKit(rotation);
        actor->setCMassLocalPose(pose);
    }
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_BodyNode.actor != nullptr ? FromKit(m_BodyNode.actor->getCMassLocalPose().q) : Quaternionf::identity;
}

void Rigidbody::SetCenterOfMass(const Vector3f& position)
{
    CompleteFences();
    if (PhysicsKit::RigidDynamic* actor = m_BodyNode.actor)
    {
        PhysicsKit::Pose pose = actor->getCMassLocalPose();
        pose.p = ToKit(position);
        actor->setCMassLocalPose(pose);
    }
    // Must be cleared before the update below; otherwise UpdateMassAndInertia would derive a
    // centre and replace the one just written.
    m_ImplicitCenterOfMass = false;
    UpdateMassAndInertia();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_BodyNode.actor != nullptr ? FromKit(m_BodyNode.actor->getCMassLocalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    // Frozen axes are dropped before the value reaches the actor: with x frozen, (3, 0, 1) is set
    // as (0, 0, 1).
    actor->setLinearVelocity(ToKit(WithoutFrozenAxes(velocity, m_Constraints, kFreezePositionX)));
    actor->wakeUp();
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_BodyNode.actor != nullptr ? FromKit(m_BodyNode.actor->getLinearVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    actor->setAngularVelocity(ToKit(WithoutFrozenAxes(velocity, m_Constraints, kFreezeRotationX)));
    actor->wakeUp();
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_BodyNode.actor != nullptr ? FromKit(m_BodyNode.actor->getAngularVelocity()) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Multiplying by the mass makes the result independent of it: for a mass of 2, a velocity change
// of (0, 3, 0) is sent as an impulse of (0, 6, 0), and 6 / 2 gives 3 again. Unknown modes count as
// a plain force. Zero forces and kinematic bodies return before the kit is called.
void Rigidbody::AddForce(const Vector3f& force, int32_t mode)
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (!IsInScene() || (force.x == 0.0f && force.y == 0.0f && force.z == 0.0f) || m_IsKinematic)
        return;
    // The kit's own mass-free modes are not used: the body's mass turns them into force or impulse.
    if (mode == kVelocityChange)
        actor->addForce(ToKit(force * m_Mass), PhysicsKit::kForceModeImpulse);
    else if (mode == kAcceleration)
        actor->addForce(ToKit(force * m_Mass), PhysicsKit::kForceModeForce);
    else if (mode == kImpulse)
        actor->addForce(ToKit(force), PhysicsKit::kForceModeImpulse);
    else
        actor->addForce(ToKit(force), PhysicsKit::kForceModeForce);
}

void Rigidbody::AddTorque(const Vector3f& torque, int32_t mode)
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (!IsInScene() || (torque.x == 0.0f && torque.y == 0.0f && torque.z == 0.0f) || m_IsKinematic)
        return;
    // Unlike AddForce, this uses the kit's mass-free modes. Resistance to turning comes from the
    // inertia tensor, which can differ by axis, so scaling by the mass would not give the
    // requested change.
    PhysicsKit::ForceMode kitMode = PhysicsKit::kForceModeForce;
    if (mode == kImpulse)
        kitMode = PhysicsKit::kForceModeImpulse;
    else if (mode == kVelocityChange)
        kitMode = PhysicsKit::kForceModeVelocityChange;
    else if (mode == kAcceleration)
        kitMode = PhysicsKit::kForceModeAcceleration;
    actor->addTorque(ToKit(torque), kitMode);
}

// The actor must exist; callers check it. Starting from a target already pending lets separate
// moves add up: MovePosition followed by MoveRotation before a step yields a target with both the
// new position and the new rotation. Without a pending target the current pose fills the missing
// part.
void Rigidbody::SetKinematicTarget(const Vector3f* position, const Quaternionf* rotation)
{
    PhysicsKit::RigidDynamic& actor = *m_BodyNode.actor;
    PhysicsKit::Pose target;
    if (!actor.getKinematicTarget(target))
        target = actor.getGlobalPose();
    if (position != nullptr)
        target.p = ToKit(*position);
    if (rotation != nullptr)
        target.q = ToKit(*rotation);
    actor.setKinematicTarget(target);
    m_BodyNode.followsTransform = false;
}

// A kinematic body receives a target and is carried there by the simulation. A dynamic body is
// placed at once, keeping its rotation.
void Rigidbody::MovePosition(const Vector3f& position)
{
    CompleteFences();
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTarget(&position, nullptr);
        return;
    }
    PhysicsKit::Pose pose = actor->getGlobalPose();
    pose.p = ToKit(position);
    actor->setGlobalPose(pose);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    CompleteFences();
    // Checked before anything reaches the actor, so a zero or unnormalised quaternion is logged
    // and leaves the body's pose and target alone.
    if (!IsUnitQuaternion(rotation))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Rotation quaternions must be unit length.");
        return;
    }
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    if (m_IsKinematic)
    {
        SetKinematicTarget(nullptr, &rotation);
        return;
    }
    PhysicsKit::Pose pose = actor->getGlobalPose();
    pose.q = ToKit(rotation);
    actor->setGlobalPose(pose);
}

Vector3f Rigidbody::GetPosition() const
{
    // Moves made on Transforms may not have reached the actor yet; with auto sync on, they are
    // brought over before the pose is read.
    SyncTransformsIfAutoSync();
    return m_BodyNode.actor != nullptr ? FromKit(m_BodyNode.actor->getGlobalPose().p) : Vector3f(0.0f, 0.0f, 0.0f);
}

Quaternionf Rigidbody::GetRotation() const
{
    SyncTransformsIfAutoSync();
    return m_BodyNode.actor != nullptr ? FromKit(m_BodyNode.actor->getGlobalPose().q) : Quaternionf::identity;
}

bool Rigidbody::IsSleeping() const
{
    CompleteFences();
    // A body without an actor counts as asleep, since nothing simulates it.
    return m_BodyNode.actor == nullptr || m_BodyNode.actor->isSleeping();
}

void Rigidbody::WakeUp()
{
    CompleteFences();
    if (m_BodyNode.actor != nullptr && IsInScene())
        m_BodyNode.actor->wakeUp();
}

void Rigidbody::MarkTeleported()
{
    m_BodyNode.interpolation.teleported = 1;
}

// Takes the whole pose from the Transform. A kinematic body gets it as its target, and also as its
// pose if teleport is set. A dynamic body is marked as teleported, but its actor moves only when
// teleport is set.
void Rigidbody::SyncPoseFromTransform(bool teleport)
{
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr || m_BodyNode.transform == nullptr)
        return;
    CompleteFences();
    const PhysicsKit::Pose pose = TransformPose(*m_BodyNode.transform);
    if (m_IsKinematic)
    {
        PhysicsKit::Pose target;
        if (!actor->getKinematicTarget(target))
            target = actor->getGlobalPose();
        // An equal target is not written again, which keeps rounding differences in the Transform
        // from counting as movement. The same holds for the pose below.
        if (!PosesEqual(target, pose))
            actor->setKinematicTarget(pose);
        m_BodyNode.followsTransform = true;
    }
    else
        MarkTeleported();
    if (teleport && !PosesEqual(actor->getGlobalPose(), pose))
        actor->setGlobalPose(pose);
}

void Rigidbody::SetGlobalPoseFromTransform(const Vector3f* position, const Quaternionf* rotation, bool teleport)
{
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    if (actor == nullptr)
        return;
    CompleteFences();
    // The part not passed in comes from the actor's current pose here, but from the pending target
    // inside SetKinematicTarget. So when only a position is given, the teleported pose keeps the
    // present rotation while the target keeps the rotation already requested.
    PhysicsKit::Pose pose = actor->getGlobalPose();
    if (position != nullptr)
        pose.p = ToKit(*position);
    if (rotation != nullptr)
        pose.q = ToKit(*rotation);
    if (m_IsKinematic)
        SetKinematicTarget(position, rotation);
    else
        MarkTeleported();
    if (teleport)
        actor->setGlobalPose(pose);
}

void Rigidbody::SetPositionFromTransform(const Vector3f& position, bool teleport)
{
    SetGlobalPoseFromTransform(&position, nullptr, teleport);
}

void Rigidbody::SetRotationFromTransform(const Quaternionf& rotation, bool teleport)
{
    if (!IsUnitQuaternion(rotation))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Rotation quaternions must be unit length.");
        return;
    }
    SetGlobalPoseFromTransform(nullptr, &rotation, teleport);
}

// Puts the centre of mass back on frozen position axes, clears the velocity along them and removes
// the inertia about frozen rotation axes. It needs the transform as its reference and does nothing
// when no freeze bit is set.
void Rigidbody::ApplyConstraints()
{
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    const uint32_t constraints = uint32_t(m_Constraints) & (kFreezePosition | kFreezeRotation);
    if (actor == nullptr || m_BodyNode.transform == nullptr || constraints == 0)
        return;
    const PhysicsKit::Pose global = actor->getGlobalPose();
    const PhysicsKit::Pose massPose = actor->getCMassLocalPose();
    const PhysicsKit::Pose transformPose = TransformPose(*m_BodyNode.transform);
    const Quaternionf globalRotation = FromKit(global.q);
    const Vector3f massOffset = FromKit(massPose.p);

    // The centre of mass stays where the Transform has it along frozen axes.
    const Vector3f fromActor = FromKit(global.p) + RotateVectorByQuat(globalRotation, massOffset);
    // The same local offset is turned by each pose's own rotation. Comparing centres rather than
    // origins matters because a body spinning about its centre moves its origin, which must not be
    // taken for drift along a frozen axis.
    const Vector3f fromTransform = FromKit(transformPose.p) + RotateVectorByQuat(FromKit(transformPose.q), massOffset);
    Vector3f centre = fromActor;
    Vector3f velocity = FromKit(actor->getLinearVelocity());
    bool velocityChanged = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        if ((constraints & (kFreezePositionX << axis)) == 0)
            continue;
        centre[axis] = fromTransform[axis];
        velocityChanged = velocityChanged || velocity[axis] != 0.0f;
        velocity[axis] = 0.0f;
    }
    // The velocity is written only if a frozen axis really had some, so a body already at rest
    // along those axes is not touched.
    if (velocityChanged && !m_IsKinematic)
        actor->setLinearVelocity(ToKit(velocity));

    if ((constraints & kFreezeRotation) != 0)
    {
        // Frozen rotation axes of the inertia frame get no inertia: the kit never turns about them.
        const Quaternionf inertiaFrame = globalRotation * FromKit(massPose.q);
        // The tensor is expressed in the inertia frame, so the angular velocity is turned into
        // that frame, cleared on the same axes and turned back before it is written.
        Vector3f angular = RotateVectorByQuat(Conjugate(inertiaFrame), FromKit(actor->getAngularVelocity()));
        Vector3f tensor = FromKit(actor->getMassSpaceInertiaTensor());
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            // Axes whose inertia is already 0 are skipped. Without this, changed would be true on
            // each call and wakeUp would keep a constrained body from falling asleep.
            if ((constraints & (kFreezeRotationX << axis)) == 0 || !(tensor[axis] > 0.0f))
                continue;
            tensor[axis] = 0.0f;
            angular[axis] = 0.0f;
            changed = true;
        }
        if (changed)
        {
            actor->setMassSpaceInertiaTensor(ToKit(tensor));
            if (!m_IsKinematic)
            {
                actor->setAngularVelocity(ToKit(RotateVectorByQuat(inertiaFrame, angular)));
                actor->wakeUp();
            }
        }
    }
    // Works back from the corrected centre to the origin. With no rotation, y frozen, the actor at
    // (1, 2, 0), the Transform at (0, 0, 0) and a mass offset of (0, 1, 0), the centres are (1, 3,
    // 0) and (0, 1, 0); the corrected centre is (1, 1, 0) and the new origin (1, 0, 0).
    const Vector3f position = centre - RotateVectorByQuat(globalRotation, massOffset);
    actor->setGlobalPose({ ToKit(position), global.q }, false);
}

void Rigidbody::AddNonConvexMeshCollider(NonConvexMeshColliderNode& node)
{
    // Taking the node out first allows a collider to register again, or to move here from another
    // body, without corrupting either list.
    node.RemoveFromList();
    m_NonConvexMeshColliders.PushBack(node);
}

void Rigidbody::UpdateInterpolationNode()
{
    PhysicsManager* manager = GetPhysicsManager();
    if (manager == nullptr)
        return;
    // The node is refreshed before the manager receives it, so that it sees the current mode and
    // transform.
    UpdateBodyNode();
    manager->SetBodyInterpolated(m_BodyNode, m_Interpolate != 0 && IsInScene());
}

void Rigidbody::OnAnimatorMove(RootMotionData& motion)
{
    PhysicsKit::RigidDynamic* actor = m_BodyNode.actor;
    // didApply lets one receiver consume the motion. Without an actor it stays false, leaving the
    // motion for another receiver.
    if (actor == nullptr || motion.didApply)
        return;
    if (m_IsKinematic)
    {
        SyncTransformsIfAutoSync();
        // The delta is added to the actor's position, so Transform changes are synced first.
        // Teleporting sets both the pose and the target, which keeps the two from drifting apart.
        const Vector3f position = FromKit(actor->getGlobalPose().p) + motion.deltaPosition;
        SetPositionFromTransform(position, true);
        SetRotationFromTransform(motion.targetRotation, true);
    }
    else
    {
        const TimeManager* time = GetTimeManager();
        // Turns the frame's displacement into a velocity. Without a time manager the factor is 0
        // and the animation contributes no velocity.
        const float inverseDeltaTime = time != nullptr ? time->GetInverseDeltaTime() : 0.0f;
        const Quaternionf rotation = FromKit(actor->getGlobalPose().q);
        const Vector3f velocity = RotateVectorByQuat(Conjugate(rotation), FromKit(actor->getLinearVelocity()));
        const Vector3f animated = RotateVectorByQuat(Conjugate(rotation), motion.deltaPosition * inverseDeltaTime);
        const float weight = motion.gravityWeight;
        // Blended in the body's local frame: x and z come from the animation, y is mixed by
        // gravityWeight. With weight 0.25, a body velocity of -4 and an animated 2, y is -1 + 1.5
        // = 0.5. Weight 1 keeps the body's own vertical motion.
        const Vector3f local(animated.x, weight * velocity.y + (1.0f - weight) * animated.y, animated.z);
        const PhysicsManager* manager = GetPhysicsManager();
        if ((actor->getActorFlags() & PhysicsKit::kActorDisableGravity) == 0 && manager != nullptr)
            AddForce(manager->GetGravity() * -(1.0f - weight), kForce);
        SetVelocity(RotateVectorByQuat(rotation, local));
        MoveRotation(motion.targetRotation);
    }
    motion.didApply = true;
}

// The order of the calls is the stored layout, so moving a field changes the format. A transfer
// that only remaps object references stops after the base class, as no field here is such a
// reference.
template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(2);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Pads after the small flag fields so that the integers that follow start aligned.
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data of version 1 or older holds a single rotation flag in place of the constraint mask.
        // True becomes all three rotation bits, false becomes 0. The early return keeps the code
        // below from looking for the newer field.
        if (transfer.IsStoredVersionAtMost(1))
        {
            bool freezeRotation = false;
            transfer.Transfer(freezeRotation, "m_FreezeRotation");
            m_Constraints = freezeRotation ? int32_t(kFreezeRotation) : 0;
            transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x800000);
            return;
        }
    }
    transfer.Transfer(m_Constraints, "m_Constraints", 0xC00001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x800000);
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

void Rigidbody::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kAnimatorMoveBuiltin, OnAnimatorMoveMessage, &PlainTypes::RootMotionData);
    // The operations are given by position, so their order must match the fields of the struct
    // being filled.
    SetPhysicsBodyOperations({ SyncPoseOperation, SetPositionOperation, SetRotationOperation, ApplyConstraintsOperation });
}

void RegisterRigidbodyType()
{
    ClassCallbacks callbacks;
    // Only stored here; message and operation registration happen when the class system runs the
    // callback.
    callbacks.initialize = Rigidbody::InitializeClass;
    RegisterObjectClass<Rigidbody>({ "Rigidbody", "", "Physics", 54, kConcreteClass }, callbacks);
}
