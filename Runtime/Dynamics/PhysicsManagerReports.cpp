// The physics manager's contact and trigger reports: dispatch after the step, and the trigger
// pairs kept between steps.
#include "Runtime/Dynamics/PhysicsManager.h"

#include <cmath>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Joints/Joint.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/ObjectDestruction.h"

namespace
{
// Immediate destruction is refused while this is set (the object model's restriction bit 0).
constexpr uint32_t kRestrictImmediateDestroy = 1;

// Adds the given flags to the restrictions already in force and puts the saved value back at scope
// end. Nested scopes therefore keep the outer scope's bits instead of clearing them.
class ScopedCallbackRestriction
{
public:
    explicit ScopedCallbackRestriction(uint32_t flags) : m_Previous(SetCallbackRestrictions(GetCallbackRestrictions() | flags)) {}
    ~ScopedCallbackRestriction() { SetCallbackRestrictions(m_Previous); }

private:
    uint32_t m_Previous;
};

bool HandlesTriggerStay(const Component* component)
{
    // GetGameObject() is reached only once the pointer is known to be set, so a null component or
    // one without a game object counts as not handling the message.
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        return false;
    return (component->GetGameObject().GetSupportedMessages() & SupportedMessageBit(kTriggerStay)) != 0;
}

// The body a collider hangs on, or the collider itself: who hears of its touches.
Component* BodyOrCollider(Collider* collider)
{
    if (collider == nullptr)
        return nullptr;
    Rigidbody* body = collider->GetAttachedRigidbody();
    return body != nullptr ? static_cast<Component*>(body) : collider;
}

// Decides which pair map a new pair goes into. It asks both colliders and both bodies because
// SendTriggerMessage can reach each of those four.
bool AnyHandlesTriggerStay(Collider* trigger, Collider* other)
{
    return HandlesTriggerStay(trigger) || HandlesTriggerStay(other) || HandlesTriggerStay(BodyOrCollider(other)) || HandlesTriggerStay(BodyOrCollider(trigger));
}

void SendToGameObject(Component* receiver, const MessageIdentifier& message, Collider* parameter)
{
    GameObject* gameObject = receiver != nullptr ? receiver->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    MessageData data;
    // The parameter may be null, as when an exit is sent after one side was destroyed; the data
    // still carries the Collider type.
    data.SetData(static_cast<Object*>(parameter), &Collider::s_TypeRecord);
    gameObject->SendMessageAny(message, data);
}

bool OnOtherGameObject(const Component* body, const Component* collider)
{
    return body != nullptr && body->GetGameObjectPtr() != collider->GetGameObjectPtr();
}

// The trigger's game object hears of the other collider, the other side's body (or collider) of
// the trigger; a body on another game object than its collider hears too, on the other side only
// when that collider is a trigger itself. A destroyed side (null) hears nothing and is passed
// as null.
void SendTriggerMessage(const MessageIdentifier& message, Collider* trigger, Collider* other)
{
    // For example, trigger T sits on a child of body B's object and plain collider C on a child of
    // body D's object. T's object hears of C, D's object hears of T, and B's object hears of C.
    // C's own object hears nothing unless C is a trigger too.
    SendToGameObject(trigger, message, other);
    SendToGameObject(BodyOrCollider(other), message, trigger);
    if (other != nullptr && other->GetIsTrigger() && OnOtherGameObject(other->GetAttachedRigidbody(), other))
        SendToGameObject(other, message, trigger);
    if (trigger != nullptr && OnOtherGameObject(trigger->GetAttachedRigidbody(), trigger))
        SendToGameObject(trigger->GetAttachedRigidbody(), message, other);
}

// Whoever hears of one side of a collision: the body, else the collider.
Component* CollisionTarget(Rigidbody* body, Collider* collider)
{
    return body != nullptr ? static_cast<Component*>(body) : collider;
}

// Both sides receive the same record by pointer, told apart by flipped: 0 while side A is handled,
// 1 for side B. The flag must be set before its own send.
void SendCollisionMessage(const MessageIdentifier& message, Collision& record)
{
    MessageData data;
    data.SetData(&record, &PlainTypes::Collision);
    record.flipped = 0;
    if (Component* target = CollisionTarget(record.bodyA, record.colliderA))
        target->SendMessage(message, data);
    // Side B's target is worked out after A's handlers have run, so pointers that ForgetBody or
    // ForgetCollider cleared meanwhile are not used.
    record.flipped = 1;
    if (Component* target = CollisionTarget(record.bodyB, record.colliderB))
        target->SendMessage(message, data);
}

// A side that still exists must still have a shape; a destroyed side keeps the shape the kit
// named.
bool CurrentShape(const Collider* collider, PhysicsKit::Shape* reported, PhysicsKit::Shape*& shape)
{
    // Fails only for a live collider without a shape. A null collider succeeds with the reported
    // shape, which lets a lost touch still find its pair after one side is gone.
    shape = collider != nullptr ? collider->GetShape() : reported;
    return collider == nullptr || shape != nullptr;
}

Joint* LiveJoint(InstanceID id)
{
    // Broken joints are held by ID, so a joint destroyed since the step comes back as null here
    // rather than as a dangling pointer.
    Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
    return object != nullptr && object->IsDerivedFrom(&Joint::s_TypeRecord) ? static_cast<Joint*>(object) : nullptr;
}

bool IsOnActiveGameObject(const Joint* joint)
{
    return joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive();
}

bool InvolvesCollider(const TriggerPair& pair, const Collider& collider)
{
    return pair.trigger == &collider || pair.other == &collider;
}

bool InvolvesBody(const TriggerPair& pair, const Rigidbody& body)
{
    // Pairs store no bodies; the colliders are asked for their present one. The colliders must
    // therefore still be attached to the body when this runs.
    return (pair.trigger != nullptr && pair.trigger->GetAttachedRigidbody() == &body) || (pair.other != nullptr && pair.other->GetAttachedRigidbody() == &body);
}

template<class Predicate>
void ClearMatching(Collider*& collider, Predicate matches)
{
    if (collider != nullptr && matches(collider))
        collider = nullptr;
}
}

// Trigger records go before stays, so a pair entered in this dispatch gets its enter first and
// then a stay, while a pair just lost is already marked and gets no stay.
void PhysicsManager::DispatchPhysicsReports()
{
    {
        // The inner block ends this restriction before the joint breaks, which destroy joints
        // immediately and would be refused under it.
        ScopedCallbackRestriction restriction(kRestrictImmediateDestroy);
        DispatchTriggerRecords();
        DispatchTriggerStays();
        DispatchCollisionRecords();
    }
    DispatchJointBreaks();
}

void PhysicsManager::DispatchTriggerRecords()
{
    for (size_t i = 0; i < m_TriggerRecords.size(); ++i)
    {
        // Working on a copy, by index, keeps the loop valid even if the array grows or moves while
        // a handler runs.
        const TriggerRecord record = m_TriggerRecords[i];
        TriggerPairKey key;
        // The trigger's shape goes first in the key, the order DispatchTriggerStays relies on when
        // it compares shapes.
        if (!CurrentShape(record.trigger, record.triggerShape, key.first) || !CurrentShape(record.other, record.otherShape, key.second))
            continue;
        if (record.status == PhysicsKit::kPairTouchLost)
        {
            // The key may be in both maps, since copying to the stay set leaves the enter-only
            // entry in place. MarkPair ignores a map that lacks it.
            MarkPair(m_StayPairs, m_StayRemovals, key);
            MarkPair(m_EnterOnlyPairs, m_EnterOnlyRemovals, key);
            if (record.trigger != nullptr || record.other != nullptr)
                SendTriggerMessage(kTriggerExit, record.trigger, record.other);
        }
        else if (record.status == PhysicsKit::kPairTouchFound && record.trigger != nullptr && record.other != nullptr)
        {
            TriggerPairMap& pairs = AnyHandlesTriggerStay(record.trigger, record.other) ? m_StayPairs : m_EnterOnlyPairs;
            // Assigning a fresh pair also clears an earlier mark. If a touch is lost and found
            // again in one batch, the key is still listed for removal, but RemoveMarkedPairs sees
            // the cleared mark and keeps the pair.
            pairs[key] = TriggerPair { false, record.trigger, record.other };
            SendTriggerMessage(kTriggerEnter, record.trigger, record.other);
        }
    }
    m_TriggerRecords.resize_uninitialized(0);
}

void PhysicsManager::DispatchTriggerStays()
{
    for (auto& [key, pair] : m_StayPairs)
    {
        if (pair.marked)
            continue;
        // A pair is stale once a side was forgotten or a collider has a different shape from the
        // one in the key. It is then marked without an exit message, and marking rather than
        // erasing keeps this iteration valid.
        const bool current = pair.trigger != nullptr && pair.other != nullptr && pair.trigger->GetShape() == key.first && pair.other->GetShape() == key.second;
        if (current)
        {
            SendTriggerMessage(kTriggerStay, pair.trigger, pair.other);
            continue;
        }
        pair.marked = true;
        m_StayRemovals.push_back(key);
    }
}

void PhysicsManager::DispatchCollisionRecords()
{
    for (size_t i = 0; i < m_CollisionRecords.size(); ++i)
    {
        // Taken by reference, unlike the trigger records, so that sides cleared by ForgetCollider
        // or ForgetBody during a handler show up in the later sends.
        Collision& record = m_CollisionRecords[i];
        // A collision needs both colliders; there is no exit with a null side as there is for
        // triggers.
        if (record.colliderA == nullptr || record.colliderB == nullptr)
            continue;
        // The events are bits, not a single state, so one record can send several messages, in the
        // order enter, exit, stay.
        if (record.events & PhysicsKit::kPairTouchFound)
            SendCollisionMessage(kCollisionEnter, record);
        if (record.events & PhysicsKit::kPairTouchLost)
            SendCollisionMessage(kCollisionExit, record);
        if (record.events & PhysicsKit::kPairTouchPersists)
            SendCollisionMessage(kCollisionStay, record);
    }
    while (!m_CollisionRecords.empty())
        m_CollisionRecords.pop_back();
}

void PhysicsManager::DispatchJointBreaks()
{
    if (m_BrokenJoints.empty())
        return;
    dynamic_array<float> forces(kMemTempAlloc);
    forces.resize_initialized(m_BrokenJoints.size(), 0.0f);
    // Forces are read for the whole list before the first message goes out, because a handler
    // could change or destroy joints further down. Entries skipped here stay at 0.
    for (size_t i = 0; i < m_BrokenJoints.size(); ++i)
    {
        const Joint* joint = LiveJoint(m_BrokenJoints[i]);
        if (!IsOnActiveGameObject(joint))
            continue;
        Vector3f linear, angular;
        joint->GetConstraintForce(linear, angular);
        forces[i] = Magnitude(linear);
    }
    for (size_t i = 0; i < m_BrokenJoints.size(); ++i)
    {
        // Looked up again by ID, since the handler of an earlier joint may have destroyed this
        // one.
        Joint* joint = LiveJoint(m_BrokenJoints[i]);
        if (IsOnActiveGameObject(joint))
        {
            // Covers the message alone; it must end before the immediate destruction below.
            ScopedCallbackRestriction restriction(kRestrictImmediateDestroy);
            MessageData data;
            data.SetData(forces[i], &PlainTypes::Float);
            joint->SendMessage(kJointBreak, data);
        }
        // The handler may have destroyed it, or its game object.
        joint = LiveJoint(m_BrokenJoints[i]);
        // The active state is not asked here: a joint on an inactive game object breaks without a
        // message but is destroyed all the same.
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr)
            DestroyObjectImmediate(joint);
    }
    m_BrokenJoints.resize_uninitialized(0);
}

void PhysicsManager::MarkPair(TriggerPairMap& pairs, dynamic_array<TriggerPairKey>& removals, const TriggerPairKey& key)
{
    auto found = pairs.find(key);
    // An already marked pair is left alone, so its key is not queued again for the same mark.
    if (found == pairs.end() || found->second.marked)
        return;
    found->second.marked = true;
    removals.push_back(key);
}

// Does the erasing that the dispatch and the marking methods put off. The mark is checked again
// for each key, because a pair may have been found anew. A key queued twice, as after lost, found,
// lost, erases the pair the first time and finds nothing the second.
void PhysicsManager::RemoveMarkedPairs()
{
    const auto erase = [](TriggerPairMap& pairs, dynamic_array<TriggerPairKey>& removals) {
        for (const TriggerPairKey& key : removals)
        {
            auto found = pairs.find(key);
            if (found != pairs.end() && found->second.marked)
                pairs.erase(found);
        }
        removals.resize_uninitialized(0);
    };
    erase(m_StayPairs, m_StayRemovals);
    erase(m_EnterOnlyPairs, m_EnterOnlyRemovals);
}

// Marks matching pairs in both maps and queues their keys. It sends no exit messages, and the
// entries stay in the maps until RemoveMarkedPairs.
template<class Matches>
void PhysicsManager::MarkPairsWhere(Matches matches)
{
    const auto mark = [&](TriggerPairMap& pairs, dynamic_array<TriggerPairKey>& removals) {
        for (auto& [key, pair] : pairs)
        {
            if (pair.marked || !matches(pair))
                continue;
            pair.marked = true;
            removals.push_back(key);
        }
    };
    mark(m_EnterOnlyPairs, m_EnterOnlyRemovals);
    mark(m_StayPairs, m_StayRemovals);
}

void PhysicsManager::RemovePairsOfCollider(Collider& collider)
{
    MarkPairsWhere([&](const TriggerPair& pair) { return InvolvesCollider(pair, collider); });
}

void PhysicsManager::RemovePairsOfBody(Rigidbody& body)
{
    MarkPairsWhere([&](const TriggerPair& pair) { return InvolvesBody(pair, body); });
}

// Lets pairs that are already touching start to receive stay messages, which DispatchTriggerStays
// sends from the stay map alone. The enter-only entry remains, so a later exit has to mark both
// maps.
template<class Matches>
void PhysicsManager::CopyPairsToStaySetWhere(Matches matches)
{
    for (const auto& [key, pair] : m_EnterOnlyPairs)
    {
        if (matches(pair))
            m_StayPairs[key] = TriggerPair { false, pair.trigger, pair.other };
    }
}

void PhysicsManager::CopyPairsToStaySetForCollider(Collider& collider)
{
    CopyPairsToStaySetWhere([&](const TriggerPair& pair) { return InvolvesCollider(pair, collider); });
}

void PhysicsManager::CopyPairsToStaySetForBody(Rigidbody& body)
{
    CopyPairsToStaySetWhere([&](const TriggerPair& pair) { return InvolvesBody(pair, body); });
}

void PhysicsManager::ClearTriggerPairs()
{
    // The removal lists are emptied along with the maps, so no queued key refers to a pair from
    // before the clear.
    m_StayPairs.clear();
    m_EnterOnlyPairs.clear();
    m_StayRemovals.resize_uninitialized(0);
    m_EnterOnlyRemovals.resize_uninitialized(0);
}

// Clears pointers but keeps pairs and records. A waiting lost touch can still tell the surviving
// side, with null for this collider; a stay pair with a null side is marked at the next
// DispatchTriggerStays, and a collision record with one is skipped.
void PhysicsManager::ForgetCollider(Collider& collider)
{
    const auto matches = [&](const Collider* candidate) { return candidate == &collider; };
    for (TriggerPairMap* pairs : { &m_StayPairs, &m_EnterOnlyPairs })
        for (auto& entry : *pairs)
        {
            ClearMatching(entry.second.trigger, matches);
            ClearMatching(entry.second.other, matches);
        }
    for (TriggerRecord& record : m_TriggerRecords)
    {
        ClearMatching(record.trigger, matches);
        ClearMatching(record.other, matches);
    }
    for (Collision& record : m_CollisionRecords)
    {
        ClearMatching(record.colliderA, matches);
        ClearMatching(record.colliderB, matches);
        // Contacts carry their own collider pointers, which handlers could otherwise reach through
        // the record.
        for (ContactEntry& contact : record.contacts)
        {
            ClearMatching(contact.colliderA, matches);
            ClearMatching(contact.colliderB, matches);
        }
    }
}

// With the body cleared, CollisionTarget falls back to the collider on that side. Trigger pairs
// and records need no visit, since this code reads bodies from their colliders.
void PhysicsManager::ForgetBody(Rigidbody& body)
{
    for (Collision& record : m_CollisionRecords)
    {
        if (record.bodyA == &body)
            record.bodyA = nullptr;
        if (record.bodyB == &body)
            record.bodyB = nullptr;
    }
}
