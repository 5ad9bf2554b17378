/*
 * Turns the contact manifolds Bullet leaves after a step into found, persists and lost reports for
 * shape pairs. Gather marks the pairs that touch and keeps their points, getting each state from
 * Touch, which applies the scene flags and the filter shader. Deliver compares that mark with the
 * one left by the previous delivery, calls the callback, and drops the pairs that no longer touch.
 * ShapeRemoved moves the pairs of a departing shape into a queue that the next Deliver empties.
 * Gather has to run before Deliver in each step, since both work on the same map.
 */
#include "Platform/PhysicsKit/PhysicsKitContactTracker.h"

#include <algorithm>

#include "Platform/PhysicsKit/PhysicsKitBullet.h"

namespace PhysicsKit
{
namespace
{
// The kit shape behind child index of a body's compound shape; null when there is none.
Shape* ChildShape(const btCollisionObject* body, int index)
{
    const btCollisionShape* shape = body->getCollisionShape();
    if (!shape || !shape->isCompound())
        return nullptr;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
    // A concave child reports its triangle in place of its child index; an actor's only shape
    // is known without it.
    if (compound->getNumChildShapes() == 1)
        index = 0;
    else if (index >= compound->getNumChildShapes())
        index = -1;
    return index >= 0 ? static_cast<Shape*>(compound->getChildShape(index)->getUserPointer()) : nullptr;
}

bool IsTrigger(const Shape& shape)
{
    return (shape.getFlags() & kShapeTrigger) != 0;
}

uint16_t EventsOf(bool touching, bool touchedBefore)
{
    if (touching)
        return touchedBefore ? kPairTouchPersists : kPairTouchFound;
    return touchedBefore ? kPairTouchLost : 0;
}

// A dynamic body that is not kinematic: the solver moves it.
bool IsMoving(const RigidActor* actor)
{
    return actor != nullptr && actor->getType() == kActorRigidDynamic && (static_cast<const RigidDynamic*>(actor)->getRigidBodyFlags() & kRigidBodyKinematic) == 0;
}

bool IsKinematic(const RigidActor* actor)
{
    return actor != nullptr && actor->getType() == kActorRigidDynamic && !IsMoving(actor);
}

// Contacts between bodies the solver does not move are reported only when the scene asks.
bool ReportsContactsBetween(const RigidActor* actor0, const RigidActor* actor1, uint32_t sceneFlags)
{
    if (IsMoving(actor0) || IsMoving(actor1))
        return true;
    // One moving body is enough to pass the test above. Two kinematic bodies have a flag of their
    // own, and every other pair without a moving body falls through to the static flag below.
    if (IsKinematic(actor0) && IsKinematic(actor1))
        return (sceneFlags & kSceneKinematicKinematicPairs) != 0;
    return (sceneFlags & kSceneKinematicStaticPairs) != 0;
}

// The triangle a point lies on when the shape is a triangle mesh.
uint32_t FaceIndexOf(const Shape& shape, int triangle)
{
    return shape.getGeometry().type == kGeometryTriangleMesh && triangle >= 0 ? uint32_t(triangle) : 0xFFFFFFFFu;
}

bool SameActors(const ContactPairHeader& a, const ContactPairHeader& b)
{
    return a.actors[0] == b.actors[0] && a.actors[1] == b.actors[1];
}
}

ContactTracker::PairState* ContactTracker::Touch(Shape& shape0, Shape& shape1)
{
    // The two shapes may arrive in either order, so the key sorts them by address and both orders
    // reach the same state.
    const PairKey key = &shape0 < &shape1 ? PairKey(&shape0, &shape1) : PairKey(&shape1, &shape0);
    auto found = m_Pairs.find(key);
    if (found != m_Pairs.end())
        return &found->second;
    // A new pair asks the filter shader which of its events to report.
    uint16_t pairFlags = kPairTouchFound | kPairTouchLost;
    const bool trigger = IsTrigger(*key.first) || IsTrigger(*key.second);
    if (!trigger && !ReportsContactsBetween(key.first->getActor(), key.second->getActor(), m_SceneFlags))
        return nullptr;
    // The answer is stored with the pair and not asked again while the pair stays in the map. A
    // refused pair is not stored, so the shader is asked again at its next contact point. Without
    // a shader, only found and lost are reported.
    if (m_Shader)
    {
        const uint32_t attributes0 = IsTrigger(*key.first) ? kFilterObjectTrigger : 0;
        const uint32_t attributes1 = IsTrigger(*key.second) ? kFilterObjectTrigger : 0;
        if (m_Shader(attributes0, key.first->getSimulationFilterData(), attributes1, key.second->getSimulationFilterData(), pairFlags) & kFilterSuppress)
            return nullptr;
    }
    // A trigger pair is found and lost; it never persists.
    if (trigger)
        pairFlags &= uint16_t(~kPairTouchPersists);
    PairState& state = m_Pairs[key];
    state.pairFlags = pairFlags;
    state.trigger = trigger;
    return &state;
}

void ContactTracker::Gather(btDispatcher& dispatcher)
{
    // Each pair starts the step as not touching, and only a contact point below sets it again.
    // touchedBefore is left alone, because Deliver needs it to tell a new touch from a lasting
    // one.
    for (auto& entry : m_Pairs)
    {
        entry.second.touching = false;
        entry.second.points.clear();
    }
    const int manifoldCount = dispatcher.getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        for (int p = 0; p < manifold.getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold.getContactPoint(p);
            Shape* shape0 = ChildShape(manifold.getBody0(), point.m_index0);
            Shape* shape1 = ChildShape(manifold.getBody1(), point.m_index1);
            // Bullet can keep points whose shapes are slightly apart, so a point counts only
            // within the sum of both contact offsets. With offsets of 0.02 each, a gap of 0.03
            // touches and one of 0.05 does not.
            if (!shape0 || !shape1 || point.getDistance() > shape0->getContactOffset() + shape1->getContactOffset())
                continue;
            PairState* state = Touch(*shape0, *shape1);
            if (!state)
                continue;
            state->touching = true;
            // Points are kept as seen from the key's order: normal from its second shape to its first.
            const bool swapped = shape0 > shape1;
            ContactPairPoint contact;
            contact.separation = float(point.getDistance());
            // Bullet's normal points from body B to body A. If the key puts B's shape first, the
            // normal is negated, and the position is taken on A because A's shape is then the
            // key's second.
            const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            contact.normal = FromBullet(normal);
            contact.position = FromBullet(swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
            contact.internalFaceIndex0 = FaceIndexOf(swapped ? *shape1 : *shape0, swapped ? point.m_index1 : point.m_index0);
            contact.internalFaceIndex1 = FaceIndexOf(swapped ? *shape0 : *shape1, swapped ? point.m_index0 : point.m_index1);
            contact.impulse = FromBullet(normal * point.getAppliedImpulse());
            state->points.push_back(contact);
        }
    }
}

// Call this while the shapes still know their actors, because getActor is read here for the queued
// report. Pairs not yet delivered as touching, or whose flags leave out lost, are dropped without
// a report.
void ContactTracker::ShapeRemoved(Shape& shape, bool actorRemoved)
{
    // Reports already queued must not name the shape as alive either.
    for (RemovedPair& removed : m_Removed)
        for (int side = 0; side < 2; ++side)
            if (removed.shapes[side] == &shape)
            {
                // Both sides of a queued pair end up marked when the second shape also goes before
                // the delivery.
                removed.flags |= uint16_t(kContactPairRemovedShape0 << side);
                if (actorRemoved)
                    removed.headerFlags |= uint16_t(kContactPairHeaderRemovedActor0 << side);
            }
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        const PairKey key = it->first;
        if (key.first != &shape && key.second != &shape)
        {
            ++it;
            continue;
        }
        const PairState& state = it->second;
        if (state.touchedBefore && (state.pairFlags & kPairTouchLost))
        {
            const int side = key.first == &shape ? 0 : 1;
            RemovedPair removed { { key.first, key.second }, { key.first->getActor(), key.second->getActor() }, state.trigger, IsTrigger(*key.first),
                uint16_t(kContactPairRemovedShape0 << side), uint16_t(actorRemoved ? kContactPairHeaderRemovedActor0 << side : 0) };
            m_Removed.push_back(removed);
        }
        it = m_Pairs.erase(it);
    }
}

void ContactTracker::Deliver()
{
    std::vector<std::pair<ContactPairHeader, ContactPair>> contacts;
    std::vector<TriggerPair> triggers;
    for (const RemovedPair& removed : m_Removed)
    {
        if (removed.trigger)
        {
            const int trigger = removed.triggerFirst ? 0 : 1;
            // Contact flags follow the key's order, while trigger flags put the trigger shape in
            // bit 0. If the trigger is shape 1 and was removed, removed.flags is 2: 2 >> 1 sets
            // bit 0, and the other bit stays clear.
            const uint8_t flags = uint8_t(((removed.flags >> trigger) & 1) | (((removed.flags >> (1 - trigger)) & 1) << 1));
            triggers.push_back({ removed.shapes[trigger], removed.actors[trigger], removed.shapes[1 - trigger], removed.actors[1 - trigger], kPairTouchLost, flags });
            continue;
        }
        ContactPairHeader header { { removed.actors[0], removed.actors[1] }, removed.headerFlags };
        contacts.push_back({ header, ContactPair { { removed.shapes[0], removed.shapes[1] }, removed.flags, kPairTouchLost, 0, nullptr } });
    }
    m_Removed.clear();

    for (auto& [key, state] : m_Pairs)
    {
        const uint16_t events = EventsOf(state.touching, state.touchedBefore) & state.pairFlags;
        if (events == 0)
            continue;
        if (state.trigger)
        {
            const bool firstIsTrigger = IsTrigger(*key.first);
            Shape* trigger = firstIsTrigger ? key.first : key.second;
            Shape* other = firstIsTrigger ? key.second : key.first;
            triggers.push_back({ trigger, trigger->getActor(), other, other->getActor(), events, 0 });
            continue;
        }
        ContactPairHeader header { { key.first->getActor(), key.second->getActor() }, 0 };
        // The report points into the state's own vector, so the map must keep these pairs until
        // the callback has returned. A lost pair has no points, as Gather cleared them.
        const ContactPairPoint* points = state.points.empty() ? nullptr : state.points.data();
        const uint16_t flags = points != nullptr ? uint16_t(kContactPairInternalHasImpulses) : uint16_t(0);
        contacts.push_back({ header, ContactPair { { key.first, key.second }, flags, events, uint32_t(state.points.size()), points } });
    }
    if (m_Callback)
    {
        DeliverContacts(contacts);
        if (!triggers.empty())
            m_Callback->onTrigger(triggers.data(), uint32_t(triggers.size()));
    }

    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        // This runs after the callbacks, and without a callback too, so one that is set later sees
        // an old touch as persisting and not as found.
        if (!it->second.touching)
        {
            it = m_Pairs.erase(it);
            continue;
        }
        it->second.touchedBefore = true;
        ++it;
    }
}

uint32_t ExtractContacts(const ContactPair& pair, ContactPairPoint* buffer, uint32_t capacity)
{
    // A lost pair has a null pointer, which gives a count of 0 and leaves the buffer untouched.
    const uint32_t count = pair.contacts != nullptr ? std::min(pair.contactCount, capacity) : 0;
    std::copy(pair.contacts, pair.contacts + count, buffer);
    return count;
}

// Sorting brings headers with equal actors next to each other for the loop below, and the stable
// sort keeps removed pairs ahead of live ones within a group.
void ContactTracker::DeliverContacts(std::vector<std::pair<ContactPairHeader, ContactPair>>& pairs)
{
    // One call per actor pair, with all of its shape pairs.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first.actors[0] != b.first.actors[0] ? a.first.actors[0] < b.first.actors[0] : a.first.actors[1] < b.first.actors[1];
    });
    std::vector<ContactPair> group;
    for (size_t start = 0; start < pairs.size();)
    {
        group.clear();
        size_t end = start;
        uint16_t headerFlags = 0;
        for (; end < pairs.size() && SameActors(pairs[end].first, pairs[start].first); ++end)
        {
            group.push_back(pairs[end].second);
            // A removed actor may be flagged on just some of the group's pairs, so their flags are
            // combined into the single header.
            headerFlags |= pairs[end].first.flags;
        }
        ContactPairHeader header = pairs[start].first;
        header.flags = headerFlags;
        m_Callback->onContact(header, group.data(), uint32_t(group.size()));
        start = end;
    }
}
}
