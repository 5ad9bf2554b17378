/*
 * Registers the 2D hit record as a value type with the managed runtime, under the 2D physics
 * module.
 */
#include "managed/engine-api/physics/RaycastHit2D.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace
{
// Kept local because this class belongs to a different assembly from the 3D ones, which share
// kPhysicsModule.
constexpr const char* kPhysics2DModule = "VorelEngine.Physics2DModule.dll";
}

ORVANE_CLASS(VorelEngine::RaycastHit2D, "VorelEngine", "RaycastHit2D", kPhysics2DModule, System::ValueType)
{
    ORVANE_FIELD(m_Centroid, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Point, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Normal, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Distance, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Fraction, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Collider, kOrvaneFieldPrivate);
}
