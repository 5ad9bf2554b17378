/*
 * Converts between three floats and one 32-bit word that holds three small mantissas and a shared
 * exponent. Packing clamps the channels, takes the exponent from the largest one and rounds all
 * three to that one step, so a small channel loses precision beside a large one.
 */
#include "Runtime/Graphics/Images/SharedExponentColor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const float kMaxRGB9E5 = 65408.0f;

// Clamps to [0, 65408]; anything not above 0 (NaN included) becomes 0.
float ClampComponent(float value)
{
    return value > 0.0f ? std::min(value, kMaxRGB9E5) : 0.0f;
}
}

uint32_t PackRGB9E5(float r, float g, float b)
{
    const float red = ClampComponent(r);
    const float green = ClampComponent(g);
    const float blue = ClampComponent(b);
    const float largest = std::max(std::max(red, green), blue);
    uint32_t bits;
    memcpy(&bits, &largest, sizeof(bits));
    // The floor of -16 keeps the stored exponent from going below 0, also for black. For 1.0 the
    // exponent is 0, the step 2^-8, the mantissa 256.
    const int32_t exponent = std::max(int32_t((bits >> 23) & 0xffu) - 127, -16);
    int32_t storedExponent = exponent + 16;
    float scale = std::ldexp(1.0f, exponent - 8);
    // 1.999 / 2^-8 rounds to 512, one more than 9 bits hold; doubling the step makes it 256.
    if (std::floor(largest / scale + 0.5f) == 512.0f)
    {
        scale *= 2.0f;
        ++storedExponent;
    }
    const uint32_t redMantissa = uint32_t(std::floor(red / scale + 0.5f)) & 0x1ffu;
    const uint32_t greenMantissa = uint32_t(std::floor(green / scale + 0.5f)) & 0x1ffu;
    const uint32_t blueMantissa = uint32_t(std::floor(blue / scale + 0.5f)) & 0x1ffu;
    return redMantissa | (greenMantissa << 9) | (blueMantissa << 18) | (uint32_t(storedExponent & 0x1f) << 27);
}

ColorRGBAf UnpackRGB9E5(uint32_t packed)
{
    // 2^(exponent - 24) as float bits: biased exponent (exponent - 24 + 127).
    const uint32_t scaleBits = ((packed >> 27) + 103u) << 23;
    float scale;
    memcpy(&scale, &scaleBits, sizeof(scale));
    return ColorRGBAf(float(packed & 0x1ffu) * scale, float((packed >> 9) & 0x1ffu) * scale, float((packed >> 18) & 0x1ffu) * scale, 1.0f);
}
