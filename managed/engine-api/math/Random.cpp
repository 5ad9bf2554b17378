/*
 * Forwards script random requests to the engine, keeping no generator state here. Scalar draws
 * come back as the engine function's return value, while vector draws are written through a
 * pointer to a local that the getter then returns. The static slots hold function pointers only,
 * and the signature string given with each names the engine function to call.
 */
#include "managed/engine-api/math/Random.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Vector2;
using VorelEngine::Vector3;

float (*s_Range)(float, float) = nullptr;
int32_t (*s_RandomRangeInt)(int32_t, int32_t) = nullptr;
float (*s_GetValue)() = nullptr;
void (*s_InsideUnitSphere)(Vector3*) = nullptr;
void (*s_UnitCircle)(Vector2*) = nullptr;
}

namespace VorelEngine
{
float Random::Range(float min, float max) { return OrvaneInternalCall(s_Range, "VorelEngine.Random::Range(System.Single,System.Single)")(min, max); }

// The integer form has its own engine name; the header's integer Range overload forwards here, so
// integer arguments never reach the float version.
int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return OrvaneInternalCall(s_RandomRangeInt, "VorelEngine.Random::RandomRangeInt(System.Int32,System.Int32)")(min, max);
}

float Random::get_value() { return OrvaneInternalCall(s_GetValue, "VorelEngine.Random::get_value()")(); }

Vector3 Random::get_insideUnitSphere()
{
    Vector3 result {};
    get_insideUnitSphere_Injected(&result);
    return result;
}

Vector2 Random::get_insideUnitCircle()
{
    Vector2 result {};
    // Unlike the sphere getter, this one goes through a method without the _Injected suffix, and
    // the signature string uses that same name.
    GetRandomUnitCircle(&result);
    return result;
}

void Random::get_insideUnitSphere_Injected(Vector3* result)
{
    OrvaneInternalCall(s_InsideUnitSphere, "VorelEngine.Random::get_insideUnitSphere_Injected(VorelEngine.Vector3&)")(result);
}

void Random::GetRandomUnitCircle(Vector2* result)
{
    OrvaneInternalCall(s_UnitCircle, "VorelEngine.Random::GetRandomUnitCircle(VorelEngine.Vector2&)")(result);
}
}

// The body is empty because the class has no fields, and its base is System::Object, not
// System::ValueType as for the math structs.
ORVANE_CLASS(VorelEngine::Random, "VorelEngine", "Random", kCoreModule, System::Object)
{
}
