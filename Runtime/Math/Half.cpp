#include "Runtime/Math/Half.h"

#include <cstring>

uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = int32_t((bits >> 23) & 0xffu) - 127;
    const uint32_t mantissa = bits & 0x7fffffu;
    if (exponent == 128)
        return uint16_t(sign | 0x7c00u | (mantissa != 0 ? 0x200u | (mantissa >> 13) : 0u));
    if (exponent > 15)
        return uint16_t(sign | 0x7c00u);
    if (exponent < -25)
        return uint16_t(sign);
    // Twice the half pattern plus the first dropped bit, so that adding 1 and halving rounds
    // ties away from zero; a carry out of the mantissa moves into the exponent (or infinity).
    uint32_t doubled;
    if (exponent >= -14)
        doubled = (uint32_t(exponent + 15) << 11) + (mantissa >> 12);
    else
        doubled = (mantissa | 0x800000u) >> (-exponent - 2);
    return uint16_t(sign | ((doubled + 1) >> 1));
}

float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1fu;
    uint32_t mantissa = half & 0x3ffu;
    uint32_t bits;
    if (exponent == 31)
        bits = sign | 0x7f800000u | (mantissa << 13);
    else if (exponent != 0)
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    else if (mantissa == 0)
        bits = sign;
    else
    {
        int32_t shift = 0;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            ++shift;
        }
        bits = sign | (uint32_t(113 - shift) << 23) | ((mantissa & 0x3ffu) << 13);
    }
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}
