#pragma once
// Script random numbers, all drawn from the engine's one shared generator; nothing is kept here.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Random : OrvaneObject
{
    // Between min and max, both reachable.
    static float Range(float min, float max);
    // min included, max excluded when min < max; min = max gives min without a draw.
    static int32_t Range(int32_t min, int32_t max) { return RandomRangeInt(min, max); }
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    // In [0, 1], both ends reachable.
    static float get_value();
    static Vector3 get_insideUnitSphere();
    static Vector2 get_insideUnitCircle();
    static void get_insideUnitSphere_Injected(Vector3* result);
    static void GetRandomUnitCircle(Vector2* result);
};
}
