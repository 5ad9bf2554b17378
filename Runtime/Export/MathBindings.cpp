/*
 * Supplies the native arithmetic behind managed Random and Quaternion. The random calls draw from
 * one shared generator, so each draw moves the sequence on for the next caller, and the number and
 * order of draws in a function are part of its result for a given seed. The quaternion calls keep
 * no state; they read their inputs and write the result through pointers.
 */
#include "Runtime/Export/MathBindings.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace RandomBindings
{
// Keeps the low 23 bits of the step. The top value gives 8388607 * kUnitScale = 1 - 2^-46, which
// rounds to exactly 1, so both 0 and 1 can come out.
float Value(RandomState& state)
{
    // The float with bits 0x34000001, the nearest to 1 / 8388607.
    const float kUnitScale = 0x1.000002p-23f;
    return static_cast<float>(state.Get() & 0x7FFFFFu) * kUnitScale;
}

// The weights run from max to min as the draw grows: with min 2, max 10 and a draw of 0.25 the
// result is 0.5 + 7.5 = 8. Swapping them would change every seeded sequence.
float Range(RandomState& state, float min, float max)
{
    const float f = Value(state);
    return f * min + (1.0f - f) * max;
}

int32_t RangeInt(RandomState& state, int32_t min, int32_t max)
{
    return RandomRangeInt(state, min, max);
}
}

namespace
{
const float kTwoPi = 6.28318530718f;

float Random_Range(float min, float max) { return RandomBindings::Range(GetGlobalRandom(), min, max); }
int32_t Random_RandomRangeInt(int32_t min, int32_t max) { return RandomBindings::RangeInt(GetGlobalRandom(), min, max); }
float Random_get_value() { return RandomBindings::Value(GetGlobalRandom()); }

void Random_get_insideUnitSphere_Injected(Vector3f* result)
{
    RandomState& state = GetGlobalRandom();
    // The three draws stand in separate statements to fix their order: height, angle, radius. A
    // uniform height between -1 and 1 gives a uniform direction on the sphere.
    const float z = 1.0f - 2.0f * RandomBindings::Value(state);
    const float angle = (1.0f - RandomBindings::Value(state)) * kTwoPi;
    // Volume grows with the cube of the radius, so the cube root spreads points evenly: a draw of
    // 0.125 gives radius 0.5, which encloses an eighth of the volume.
    const float radius = std::pow(RandomBindings::Value(state), 1.0f / 3.0f);
    // The draw never exceeds 1, so z stays within -1 and 1 and the root gets no negative input.
    const float planar = std::sqrt(1.0f - z * z);
    *result = Vector3f(planar * std::cos(angle) * radius, planar * std::sin(angle) * radius, z * radius);
}

void Random_GetRandomUnitCircle(Vector2f* result)
{
    RandomState& state = GetGlobalRandom();
    const float angle = (1.0f - RandomBindings::Value(state)) * kTwoPi;
    // Area grows with the square of the radius, hence the square root: a draw of 0.75 leaves 0.25
    // and gives radius 0.5.
    const float radius = std::sqrt(1.0f - RandomBindings::Value(state));
    *result = Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

// The conjugate equals the inverse for a unit quaternion, which callers have to pass; nothing is
// normalised here.
void Quaternion_Inverse_Injected(const Quaternionf* rotation, Quaternionf* result) { *result = Conjugate(*rotation); }

void Quaternion_Slerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    // Holds the blend between the two ends: t = 1.5 acts as 1 and t = -0.2 as 0.
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    *result = Slerp(*a, *b, clamped);
}

// Uses the same axis order as the conversion back, so the two functions agree on what the three
// angles mean.
void Quaternion_Internal_FromEulerRad_Injected(const Vector3f* euler, Quaternionf* result) { *result = EulerToQuaternion(*euler, kEulerOrderZXY); }

void Quaternion_Internal_ToEulerRad_Injected(const Quaternionf* rotation, Vector3f* result)
{
    const float length = std::sqrt(Dot(*rotation, *rotation));
    // Scales to unit length first, so (0, 0, 0, 2) becomes (0, 0, 0, 1). A length near zero has no
    // direction to recover and would divide by almost nothing, so it reads as no rotation.
    const Quaternionf unit = length < 1e-5f ? Quaternionf::identity : *rotation * (1.0f / length);
    *result = QuaternionToEuler(unit, kEulerOrderZXY);
}

void Quaternion_AngleAxis_Injected(float angleDegrees, const Vector3f* axis, Quaternionf* result)
{
    const float length = Magnitude(*axis);
    // Written as a negated comparison so that a NaN length also ends in the identity.
    if (!(length > 1e-6f))
    {
        *result = Quaternionf::identity;
        return;
    }
    const float half = angleDegrees / 360.0f * kTwoPi * 0.5f;
    // Dividing by the length normalises the axis in the same step. For 90 degrees about (0, 2, 0),
    // half is pi / 4 and scale about 0.354, so y and w both come out near 0.707.
    const float scale = std::sin(half) / length;
    *result = Quaternionf(axis->x * scale, axis->y * scale, axis->z * scale, std::cos(half));
}

template<class F>
void Register(const char* name, F function)
{
    // The cast drops the function's type, so a changed parameter list still compiles and has to be
    // matched on the managed side.
    RegisterInternalCall(name, reinterpret_cast<const void*>(function));
}
}

void RegisterMathBindings()
{
    Register("VorelEngine.Random::Range", &Random_Range);
    Register("VorelEngine.Random::RandomRangeInt", &Random_RandomRangeInt);
    Register("VorelEngine.Random::get_value", &Random_get_value);
    Register("VorelEngine.Random::get_insideUnitSphere_Injected", &Random_get_insideUnitSphere_Injected);
    Register("VorelEngine.Random::GetRandomUnitCircle", &Random_GetRandomUnitCircle);
    Register("VorelEngine.Quaternion::Inverse_Injected", &Quaternion_Inverse_Injected);
    Register("VorelEngine.Quaternion::Slerp_Injected", &Quaternion_Slerp_Injected);
    Register("VorelEngine.Quaternion::Internal_FromEulerRad_Injected", &Quaternion_Internal_FromEulerRad_Injected);
    Register("VorelEngine.Quaternion::Internal_ToEulerRad_Injected", &Quaternion_Internal_ToEulerRad_Injected);
    Register("VorelEngine.Quaternion::AngleAxis_Injected", &Quaternion_AngleAxis_Injected);
}
