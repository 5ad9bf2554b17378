/*
 * Carries the quaternion operations that the engine computes, along with text output, boxed
 * equality and registration with the managed runtime. A call such as Slerp takes its arguments by
 * value, hands their addresses to the matching _Injected method and returns the result that the
 * engine wrote through the last pointer. Each _Injected method finds its engine function through a
 * static slot and a signature string. The Euler calls work in radians; the header's Euler and
 * get_eulerAngles convert from and to degrees around them.
 */
#include "managed/engine-api/math/Quaternion.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/math/ValueFormat.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace
{
using VorelEngine::Quaternion;
using VorelEngine::Vector3;

// One slot for each engine function, null at the start. OrvaneInternalCall takes the slot with a
// signature string and yields the function to call. The compiler cannot check the string against
// the slot's type, so parameter types and order have to be changed in both together.
void (*s_Inverse)(Quaternion*, Quaternion*) = nullptr;
void (*s_Slerp)(Quaternion*, Quaternion*, float, Quaternion*) = nullptr;
void (*s_FromEulerRad)(Vector3*, Quaternion*) = nullptr;
void (*s_ToEulerRad)(Quaternion*, Vector3*) = nullptr;
void (*s_AngleAxis)(float, Vector3*, Quaternion*) = nullptr;

float MakeAnglePositive(float degrees)
{
    // The bounds are 1e-4 rad in degrees on either side of the wrap, so rounding noise just below
    // 0 is not turned into almost 360: -0.001 stays, while -90 becomes 270. Only one turn is added
    // or removed, so 725 gives 365. NaN fails both tests and comes back unchanged.
    if (degrees < -0.005729578f)
        return degrees + 360.0f;
    if (degrees > 359.99426f)
        return degrees - 360.0f;
    return degrees;
}
}

namespace VorelEngine
{
Quaternion Quaternion::Inverse(Quaternion rotation)
{
    // The parameter is this call's own copy, so its address can be passed on without exposing the
    // caller's quaternion.
    Quaternion result {};
    Inverse_Injected(&rotation, &result);
    return result;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result {};
    Slerp_Injected(&a, &b, t, &result);
    return result;
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion result {};
    AngleAxis_Injected(angle, &axis, &result);
    return result;
}

Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result {};
    Internal_FromEulerRad_Injected(&euler, &result);
    return result;
}

Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result {};
    Internal_ToEulerRad_Injected(&rotation, &result);
    return result;
}

Vector3 Quaternion::MakeAnglesPositive(Vector3 euler)
{
    // Each component is corrected on its own; the three are not rebalanced as one rotation.
    return { MakeAnglePositive(euler.x), MakeAnglePositive(euler.y), MakeAnglePositive(euler.z) };
}

void Quaternion::Inverse_Injected(Quaternion* rotation, Quaternion* result)
{
    OrvaneInternalCall(s_Inverse, "VorelEngine.Quaternion::Inverse_Injected(VorelEngine.Quaternion&,VorelEngine.Quaternion&)")(rotation, result);
}

void Quaternion::Slerp_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* result)
{
    OrvaneInternalCall(s_Slerp, "VorelEngine.Quaternion::Slerp_Injected(VorelEngine.Quaternion&,VorelEngine.Quaternion&,System.Single,VorelEngine.Quaternion&)")(
        a, b, t, result);
}

void Quaternion::Internal_FromEulerRad_Injected(Vector3* euler, Quaternion* result)
{
    OrvaneInternalCall(s_FromEulerRad, "VorelEngine.Quaternion::Internal_FromEulerRad_Injected(VorelEngine.Vector3&,VorelEngine.Quaternion&)")(euler, result);
}

void Quaternion::Internal_ToEulerRad_Injected(Quaternion* rotation, Vector3* result)
{
    OrvaneInternalCall(s_ToEulerRad, "VorelEngine.Quaternion::Internal_ToEulerRad_Injected(VorelEngine.Quaternion&,VorelEngine.Vector3&)")(rotation, result);
}

void Quaternion::AngleAxis_Injected(float angle, Vector3* axis, Quaternion* result)
{
    OrvaneInternalCall(s_AngleAxis, "VorelEngine.Quaternion::AngleAxis_Injected(System.Single,VorelEngine.Vector3&,VorelEngine.Quaternion&)")(angle, axis, result);
}

// Boxed counterpart of the exact Equals, not of operator==, which accepts a dot product above
// 0.999999.
bool Quaternion::Equals(OrvaneObject* other) const { return EqualsBoxed(*this, other); }
OrvaneString* Quaternion::ToString() const { return TextFormat::FormatValues(kFourFloatFormat, x, y, z, w); }
}

ORVANE_CLASS(VorelEngine::Quaternion, "VorelEngine", "Quaternion", kCoreModule, System::ValueType)
{
    VOREL_VALUE_TYPE_TO_STRING();
    VOREL_VALUE_TYPE_EQUALITY();
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(x, kOrvaneFieldPublic);
    ORVANE_FIELD(y, kOrvaneFieldPublic);
    ORVANE_FIELD(z, kOrvaneFieldPublic);
    ORVANE_FIELD(w, kOrvaneFieldPublic);
}
