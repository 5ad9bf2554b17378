/*
 * Holds the Vector3 members that need the managed runtime, together with MoveTowards, and
 * registers the struct so that boxed values share its text, equality and hash code.
 */
#include "managed/engine-api/math/Vector3.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
const char kIndexMessage[] = "Invalid Vector3 index!";
}

namespace VorelEngine
{
float Vector3::get_Item(int32_t index) const { return ComponentAt(const_cast<float*>(&x), index, 3, kIndexMessage); }
void Vector3::set_Item(int32_t index, float value) { ComponentAt(&x, index, 3, kIndexMessage) = value; }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
{
    const Vector3 toTarget = target - current;
    const float distance = Magnitude(toTarget);
    // Returning target itself avoids overshoot and rounding. The second test holds only for a zero
    // distance, which a negative step would otherwise carry into 0 / 0.
    if (distance <= maxDistanceDelta || distance < 1.401298e-45f)
        return target;
    // From the origin to (3, 4, 0) the distance is 5, so a step of 1 gives (0.6, 0.8, 0) and a
    // step of -5 gives (-3, -4, 0).
    return current + (toTarget / distance) * maxDistanceDelta;
}

bool Vector3::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }
OrvaneString* Vector3::ToString() const { return TextFormat::FormatValues("({0:F1}, {1:F1}, {2:F1})", x, y, z); }
}

ORVANE_CLASS(VorelEngine::Vector3, "VorelEngine", "Vector3", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(x, kOrvaneFieldPublic);
    ORVANE_FIELD(y, kOrvaneFieldPublic);
    ORVANE_FIELD(z, kOrvaneFieldPublic);
}
