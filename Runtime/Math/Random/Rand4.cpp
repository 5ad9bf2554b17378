#include "Runtime/Math/Random/Rand4.h"

void Rand4::SetSeed(uint32_t seed)
{
    for (uint32_t lane = 0; lane < 4; ++lane)
    {
        const uint32_t s = seed + 367u * lane;
        // The seed chain in closed form: each word is 1812433253 * previous + 1.
        x[lane] = s;
        y[lane] = 1812433253u * s + 1;
        z[lane] = 88293849u * s + 1812433254u;
        w[lane] = 1790253981u * s + 1900727103u;
    }
}
