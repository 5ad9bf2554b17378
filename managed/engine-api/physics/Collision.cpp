/*
 * Registers the contact point and the collision report with the managed runtime, listing their
 * fields under the names the C++ structs use. All of them are registered as private; C++ callers
 * read them through the getters.
 */
#include "managed/engine-api/physics/Collision.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

using VorelEngine::Collision;
using VorelEngine::ContactPoint;

// Being a value type, its records sit inline in the contacts array, 36 bytes apart.
ORVANE_CLASS(ContactPoint, "VorelEngine", "ContactPoint", kPhysicsModule, System::ValueType)
{
    ORVANE_FIELD(m_Point, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Normal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ThisColliderInstanceID, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_OtherColliderInstanceID, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Separation, kOrvaneFieldPrivate);
}

ORVANE_CLASS(Collision, "VorelEngine", "Collision", kPhysicsModule, System::Object)
{
    ORVANE_FIELD(m_Impulse, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_RelativeVelocity, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Rigidbody, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Collider, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Contacts, kOrvaneFieldPrivate);
}
