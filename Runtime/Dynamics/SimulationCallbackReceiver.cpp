/*
 * Turns the kit's simulation reports into records held by the physics manager. Contacts become
 * collision records with colliders, bodies, points and summed impulse, triggers become trigger
 * records, and broken joints become instance ids. The file-local helpers map kit shapes and actors
 * back to engine objects through userData. Trigger pairs with a removed shape are instead resolved
 * through the manager's stay and enter-only maps, whose entries are marked here and queued for
 * removal rather than erased.
 */
#include "Runtime/Dynamics/SimulationCallbackReceiver.h"

#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Joints/Joint.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
// The userData of a shape must be null or point to a Collider, because the cast does no check.
Collider* ColliderOfShape(const PhysicsKit::Shape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// Null for an actor that is not dynamic, so its userData is never cast to Rigidbody and the
// record's body stays null.
Rigidbody* BodyOfActor(const PhysicsKit::RigidActor* actor)
{
    return actor != nullptr && actor->getType() == PhysicsKit::kActorRigidDynamic ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

Vector3f LinearVelocityOf(const PhysicsKit::RigidActor* actor)
{
    if (actor == nullptr || actor->getType() != PhysicsKit::kActorRigidDynamic)
        return Vector3f(0.0f, 0.0f, 0.0f);
    // The type test above is what makes this downcast valid; other actors count as standing still.
    return FromKit(static_cast<const PhysicsKit::RigidDynamic*>(actor)->getLinearVelocity());
}

// The record's colliders must be set before this call, since each contact copies them.
void AppendContacts(const PhysicsKit::ContactPair& pair, Collision& record)
{
    dynamic_array<PhysicsKit::ContactPairPoint> points(kMemTempAlloc);
    // The buffer is uninitialized, so the loops below stop at the count extracted, not at
    // contactCount.
    points.resize_uninitialized(pair.contactCount);
    const uint32_t count = PhysicsKit::ExtractContacts(pair, points.data(), pair.contactCount);
    const bool hasImpulses = (pair.flags & PhysicsKit::kContactPairInternalHasImpulses) != 0;
    record.contacts.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const PhysicsKit::ContactPairPoint& point = points[i];
        record.contacts.push_back({ record.colliderA, record.colliderB, FromKit(point.position), FromKit(point.normal), point.separation });
        // Impulses are summed over the points: (0, 2, 0) and (0, 3, 0) add (0, 5, 0) to the
        // record. Without the flag the record's impulse is left alone.
        if (hasImpulses)
            record.impulse += FromKit(point.impulse);
    }
}

// Takes the colliders of an unmarked node and marks it; false when there is none.
bool TakeUnmarkedPair(TriggerPairMap& pairs, dynamic_array<TriggerPairKey>& removals, const TriggerPairKey& key, Collider*& trigger, Collider*& other)
{
    // On a miss or a marked entry the two outputs keep their former values, so a result from
    // another map survives.
    auto found = pairs.find(key);
    if (found == pairs.end() || found->second.marked)
        return false;
    trigger = found->second.trigger;
    other = found->second.other;
    // The mark and the queued key go together: a second report of the same pair finds the mark and
    // queues nothing more.
    found->second.marked = true;
    removals.push_back(key);
    return true;
}
}

void SimulationCallbackReceiver::onConstraintBreak(PhysicsKit::Joint* const* joints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const Joint* joint = joints[i] != nullptr ? static_cast<const Joint*>(joints[i]->userData) : nullptr;
        if (joint == nullptr)
            continue;
        const InstanceID id = joint->GetInstanceID();
        // The id is stored instead of the pointer, so the list holds no reference to a joint
        // destroyed later. kIDToPointerNoLoad keeps the look-up from loading an object.
        if (Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) != nullptr)
            m_Manager->m_BrokenJoints.push_back(id);
    }
}

void SimulationCallbackReceiver::onContact(const PhysicsKit::ContactPairHeader& header, const PhysicsKit::ContactPair* pairs, uint32_t count)
{
    // One removed actor drops the whole report, because both actors are shared by all its pairs
    // and are read below.
    if (count == 0 || (header.flags & (PhysicsKit::kContactPairHeaderRemovedActor0 | PhysicsKit::kContactPairHeaderRemovedActor1)) != 0)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const PhysicsKit::ContactPair& pair = pairs[i];
        // A removed shape drops just its own pair; the others of the report are still recorded.
        if ((pair.flags & (PhysicsKit::kContactPairRemovedShape0 | PhysicsKit::kContactPairRemovedShape1)) != 0)
            continue;
        m_Manager->m_CollisionRecords.emplace_back();
        // This reference is valid until the next emplace_back, which may move the records, so
        // every pass takes a new one.
        Collision& record = m_Manager->m_CollisionRecords.back();
        record.events = pair.events;
        record.flipped = 0;
        record.bodyA = BodyOfActor(header.actors[0]);
        record.bodyB = BodyOfActor(header.actors[1]);
        record.colliderA = ColliderOfShape(pair.shapes[0]);
        record.colliderB = ColliderOfShape(pair.shapes[1]);
        if (pair.contactCount > 0)
            AppendContacts(pair, record);
        // Velocity of A as seen from B: a body at (3, 0, 0) against a static actor gives (3, 0,
        // 0), and the reverse order gives (-3, 0, 0).
        record.relativeVelocity = LinearVelocityOf(header.actors[0]) - LinearVelocityOf(header.actors[1]);
    }
}

void SimulationCallbackReceiver::onTrigger(PhysicsKit::TriggerPair* pairs, uint32_t count)
{
    PhysicsManager& manager = *m_Manager;
    for (uint32_t i = 0; i < count; ++i)
    {
        const PhysicsKit::TriggerPair& pair = pairs[i];
        if ((pair.flags & (PhysicsKit::kContactPairRemovedShape0 | PhysicsKit::kContactPairRemovedShape1)) == 0)
        {
            manager.m_TriggerRecords.push_back(
                { pair.status, ColliderOfShape(pair.triggerShape), ColliderOfShape(pair.otherShape), pair.triggerShape, pair.otherShape });
            continue;
        }
        // A removed shape must not be read: the pair maps remember its collider.
        const TriggerPairKey key(pair.triggerShape, pair.otherShape);
        Collider* trigger = nullptr;
        Collider* other = nullptr;
        bool found = TakeUnmarkedPair(manager.m_StayPairs, manager.m_StayRemovals, key, trigger, other);
        // The call stands left of || so that the second map is searched even after a hit in the
        // first. The other way round, short-circuiting would leave its entry unmarked and
        // unqueued.
        found = TakeUnmarkedPair(manager.m_EnterOnlyPairs, manager.m_EnterOnlyRemovals, key, trigger, other) || found;
        // The shape pointers go into the record as values and are not dereferenced here.
        if (found)
            manager.m_TriggerRecords.push_back({ pair.status, trigger, other, pair.triggerShape, pair.otherShape });
    }
}
