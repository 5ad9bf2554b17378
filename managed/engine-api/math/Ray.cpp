/*
 * Formats a ray as text and registers it with the managed runtime, listing its fields as private
 * and its two getters as methods that can be found by name.
 */
#include "managed/engine-api/math/Ray.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace VorelEngine
{
// Each placeholder takes a whole Vector3, not single components as in Plane.
OrvaneString* Ray::ToString() const { return TextFormat::FormatValues("Origin: {0}, Dir: {1}", m_Origin, m_Direction); }
}

ORVANE_CLASS(VorelEngine::Ray, "VorelEngine", "Ray", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    ORVANE_FIELD(m_Origin, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Direction, kOrvaneFieldPrivate);
    // The string is the name used for registration, so renaming the C++ getter alone leaves it
    // unchanged.
    ORVANE_METHOD("get_origin", &VorelEngine::Ray::get_origin, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_direction", &VorelEngine::Ray::get_direction, kOrvaneInstance, kOrvaneNotVirtual);
}
