#include "Runtime/Math/Color/Gradient.h"

namespace
{
constexpr float kKeyTimeToFraction = 1.0f / 65535.0f;
// The narrowest blend segment, a millionth of a key-time step, keeps equal key times from dividing by zero.
constexpr float kMinimumSegmentWidth = 1e-6f * kKeyTimeToFraction;

// Key times are compared as the same fractions the evaluation data samples at.
float KeyTime(const uint16_t* keyTimes, int key)
{
    return keyTimes[key] * kKeyTimeToFraction;
}

// Counts outside 1-8 would read past the keys.
int UsableKeyCount(uint8_t count)
{
    if (count < 1)
        return 1;
    return count > kGradientMaxKeyCount ? kGradientMaxKeyCount : count;
}

// Two keys and the share of the second at a time.
struct KeyBlend
{
    int left;
    int right;
    float fraction;
};

// Blend: the keys around the time, linearly by time; outside the keys, the end key.
KeyBlend BlendKeysAt(const uint16_t* keyTimes, int count, float time)
{
    const int last = count - 1;
    if (!(time > KeyTime(keyTimes, 0)))
        return KeyBlend{0, 0, 0.0f};
    if (time >= KeyTime(keyTimes, last))
        return KeyBlend{last, last, 0.0f};
    int right = 1;
    while (right < last && KeyTime(keyTimes, right) < time)
        ++right;
    const float leftTime = KeyTime(keyTimes, right - 1);
    float width = KeyTime(keyTimes, right) - leftTime;
    if (!(width >= kMinimumSegmentWidth))
        width = kMinimumSegmentWidth;
    return KeyBlend{right - 1, right, (time - leftTime) / width};
}

// Fixed: the first key at or after the time, the last key past them all.
KeyBlend FixedKeyAt(const uint16_t* keyTimes, int count, float time)
{
    for (int key = 0; key < count; ++key)
        if (KeyTime(keyTimes, key) >= time)
            return KeyBlend{key, key, 0.0f};
    return KeyBlend{count - 1, count - 1, 0.0f};
}

KeyBlend KeysAt(int mode, const uint16_t* keyTimes, uint8_t keyCount, float time)
{
    const int count = UsableKeyCount(keyCount);
    if (mode == kGradientModeFixed)
        return FixedKeyAt(keyTimes, count, time);
    return BlendKeysAt(keyTimes, count, time);
}

float Blend(float left, float right, float fraction)
{
    return left + (right - left) * fraction;
}

// Clamped to 0-1 (NaN to 0) and rounded to the nearest of 256 steps.
uint8_t PackChannel(float value)
{
    if (!(value > 0.0f))
        value = 0.0f;
    if (value > 1.0f)
        value = 1.0f;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}
}

void Gradient::EvaluateFour(const float* times, PackedColorRGBA* colors) const
{
    for (int lane = 0; lane < 4; ++lane)
    {
        const KeyBlend color = KeysAt(m_Mode, m_ColorTimes, m_NumColorKeys, times[lane]);
        const KeyBlend alpha = KeysAt(m_Mode, m_AlphaTimes, m_NumAlphaKeys, times[lane]);
        const ColorRGBAf& colorLeft = m_Keys[color.left];
        const ColorRGBAf& colorRight = m_Keys[color.right];
        colors[lane] = PackedColorRGBA(
            PackChannel(Blend(colorLeft.r, colorRight.r, color.fraction)),
            PackChannel(Blend(colorLeft.g, colorRight.g, color.fraction)),
            PackChannel(Blend(colorLeft.b, colorRight.b, color.fraction)),
            PackChannel(Blend(m_Keys[alpha.left].a, m_Keys[alpha.right].a, alpha.fraction)));
    }
}
