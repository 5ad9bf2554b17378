/*
 * Holds the process-wide generator state, registers the function that seeds it from the clock, and
 * implements seeding and the integer range draw.
 */
#include "Runtime/Math/Random/Random.h"

#include <ctime>

#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
// Until start-up seeds it, the state of seed 0, so that it never sits at all zeros.
RandomState s_GlobalRandom = {0, 1, 1812433254, 1900727103};

void SeedGlobalRandom(void*)
{
    s_GlobalRandom.SetSeed(static_cast<uint32_t>(std::time(nullptr)));
}

StaticInitRegistration s_GlobalRandomRegistration(SeedGlobalRandom, nullptr, 0);
}

void RandomState::SetSeed(uint32_t seed)
{
    x = seed;
    y = 1812433253u * x + 1;
    z = 1812433253u * y + 1;
    w = 1812433253u * z + 1;
}

RandomState& GetGlobalRandom()
{
    return s_GlobalRandom;
}

int32_t RandomRangeInt(RandomState& state, int32_t min, int32_t max)
{
    // Equal bounds would make the modulus below zero.
    if (min == max)
        return min;
    const uint32_t r = state.Get();
    // For -5 and 3 the unsigned difference wraps to 8, so the result runs from -5 to 2.
    if (min < max)
        return static_cast<int32_t>(static_cast<uint32_t>(min) + r % (static_cast<uint32_t>(max) - static_cast<uint32_t>(min)));
    return static_cast<int32_t>(static_cast<uint32_t>(min) - r % (static_cast<uint32_t>(min) - static_cast<uint32_t>(max)));
}
