/*
 * Turns the collider id in a hit record back into a managed collider and registers the record as a
 * value type with private fields.
 */
#include "managed/engine-api/physics/RaycastHit.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/engine-api/physics/PhysicsModule.h"

namespace VorelEngine
{
// The record keeps only an id, not a reference, so holding a hit does not keep its collider alive.
// A zeroed record gives null.
Collider* RaycastHit::get_collider() const
{
    return OrvaneAs<Collider>(Object::FindObjectFromInstanceID(m_Collider));
}
}

ORVANE_CLASS(VorelEngine::RaycastHit, "VorelEngine", "RaycastHit", kPhysicsModule, System::ValueType)
{
    ORVANE_FIELD(m_Point, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Normal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FaceID, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Distance, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UV, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Collider, kOrvaneFieldPrivate);
}
