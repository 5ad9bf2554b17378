#pragma once

#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"

// Contact and trigger reports of a scene. After each step the kit compares the shape pairs that
// touch with those that touched after the step before: a new pair is found (event 4), a pair
// still touching persists (8), a pair no longer touching is lost (16). Only the events that the
// filter shader put into a pair's flags are reported. Reports are delivered by fetchResults on
// the thread that calls it, never during the step. A contact pair in which neither body is a
// moving dynamic body (kinematic or static against kinematic) is reported only when the scene's
// flags enable that kind of pair; a trigger pair is reported found or lost whatever its bodies.
namespace PhysicsKit
{
class Joint;

// A shape or actor released while its pair touched: the pointer is still named so the receiver
// can match it, but it must not be dereferenced.
enum ContactPairFlag : uint16_t
{
    kContactPairRemovedShape0 = 0x1,
    kContactPairRemovedShape1 = 0x2,
    kContactPairInternalHasImpulses = 0x4,  // the points carry the impulses applied in the step
};

enum ContactPairHeaderFlag : uint16_t
{
    kContactPairHeaderRemovedActor0 = 0x1,
    kContactPairHeaderRemovedActor1 = 0x2,
};

struct ContactPairPoint
{
    Vec3 position;    // world space, on shape 1
    float separation;  // negative while the shapes overlap
    Vec3 normal;      // from shape 1 towards shape 0
    uint32_t internalFaceIndex0;  // the triangle of a mesh shape 0 touched; 0xFFFFFFFF otherwise
    uint32_t internalFaceIndex1;
    Vec3 impulse;     // applied along the normal in the step
};
static_assert(sizeof(ContactPairPoint) == 48);

struct ContactPair
{
    Shape* shapes[2];
    uint16_t flags;   // ContactPairFlag
    uint16_t events;  // kPairTouchFound, kPairTouchPersists or kPairTouchLost
    uint32_t contactCount;
    const ContactPairPoint* contacts;  // contactCount points; none for a lost pair
};

// Copies up to capacity of the pair's points into buffer; returns how many were written.
uint32_t ExtractContacts(const ContactPair& pair, ContactPairPoint* buffer, uint32_t capacity);

struct ContactPairHeader
{
    RigidActor* actors[2];
    uint16_t flags;  // ContactPairHeaderFlag
};

struct TriggerPair
{
    Shape* triggerShape;
    RigidActor* triggerActor;
    Shape* otherShape;
    RigidActor* otherActor;
    uint16_t status;  // kPairTouchFound or kPairTouchLost
    uint8_t flags;    // ContactPairFlag: bit 0 the trigger shape, bit 1 the other shape removed
};

class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    // One call per actor pair, with that pair's shape pairs; the buffers live for the call only.
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(TriggerPair* pairs, uint32_t count) = 0;
    // Joints that broke in the step; delivered before the contacts.
    virtual void onConstraintBreak(Joint* const* joints, uint32_t count)
    {
        (void)joints;
        (void)count;
    }
};
}
