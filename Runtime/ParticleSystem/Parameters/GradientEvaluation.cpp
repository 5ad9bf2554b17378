/*
 * Evaluates a gradient for four times at once, with colour and alpha handled as separate key
 * tracks that share one key array but have their own times and counts. Times are scaled and
 * clamped to a track's keys, then one walk over the keys settles each lane at the first key that
 * reaches it. The blend and fixed modes share this walk through a template flag, and the packed
 * entry point picks the mode and converts the result to bytes.
 */
#include "Runtime/ParticleSystem/Parameters/GradientEvaluation.h"

#include "Runtime/Graphics/Images/PixelAccess.h"

namespace
{
constexpr float kMinimumKeySpan = 0.000001f;

// Counts above eight would read past the keys.
int UsableKeyCount(uint8_t count)
{
    return count > kGradientMaxKeyCount ? kGradientMaxKeyCount : count;
}

Float4 KeyTime(const uint16_t* keyTimes, int key)
{
    return SplatFloat4(static_cast<float>(keyTimes[key]));
}

// Key times as the 0-65535 scale, clamped to the first and last key (a NaN to the first).
Float4 ClampToKeys(Float4 times, const uint16_t* keyTimes, int count)
{
    Float4 scaled = times * 65535.0f;
    const Float4 first = KeyTime(keyTimes, 0);
    const Float4 last = KeyTime(keyTimes, count - 1);
    // The operand order matters: a NaN fails the comparison and so becomes the first key's time.
    scaled = scaled > first ? scaled : first;
    return scaled < last ? scaled : last;
}

// The channels of `Channels` keys (three for colour, one for alpha) at four times; each lane
// takes the first key whose time reaches its own, the lanes sharing one walk over the keys.
template<bool Fixed, int Channels>
void EvaluateKeys(const Gradient& gradient, const uint16_t* keyTimes, int count, Float4 times, Float4* channels)
{
    const Float4 scaled = ClampToKeys(times, keyTimes, count);
    Int4 unresolved = {-1, -1, -1, -1};
    // Blending needs a key on the left, so it starts at key 1; a time clamped to the first key
    // then gets fraction 0 there. Fixed mode can stop at key 0 itself.
    for (int key = Fixed ? 0 : 1; key < count && AnyLaneSet(unresolved); ++key)
    {
        const Int4 here = unresolved & (KeyTime(keyTimes, key) >= scaled);
        if (!AnyLaneSet(here))
            continue;
        unresolved &= ~here;
        // Alpha is the fourth float of a key, so the one-channel case starts 3 floats after red.
        const float* right = &gradient.m_Keys[key].r + (Channels == 1 ? 3 : 0);
        if (Fixed)
        {
            for (int c = 0; c < Channels; ++c)
                channels[c] = here ? SplatFloat4(right[c]) : channels[c];
            continue;
        }
        const float* left = &gradient.m_Keys[key - 1].r + (Channels == 1 ? 3 : 0);
        const float leftTime = keyTimes[key - 1];
        float span = keyTimes[key] - leftTime;
        // Two keys at the same time would divide by 0. With the minimum span the fraction is 0 /
        // 0.000001 = 0, which gives the left key.
        span = span > kMinimumKeySpan ? span : kMinimumKeySpan;
        Float4 fraction = (scaled - leftTime) / span;
        fraction = fraction < 1.0f ? fraction : SplatFloat4(1.0f);
        for (int c = 0; c < Channels; ++c)
            channels[c] = here ? left[c] + (right[c] - left[c]) * fraction : channels[c];
    }
}

template<bool Fixed>
ColorRGBAf4 EvaluateGradientLanes(const Gradient& gradient, Float4 times)
{
    const Float4 white = SplatFloat4(1.0f);
    Float4 rgb[3] = {white, white, white};
    Float4 alpha[1] = {white};
    const int colorKeys = UsableKeyCount(gradient.m_NumColorKeys);
    const int alphaKeys = UsableKeyCount(gradient.m_NumAlphaKeys);
    // A track with fewer than two keys is skipped and keeps the white or opaque start value, even
    // if its one key holds another colour.
    if (colorKeys >= 2)
        EvaluateKeys<Fixed, 3>(gradient, gradient.m_ColorTimes, colorKeys, times, rgb);
    if (alphaKeys >= 2)
        EvaluateKeys<Fixed, 1>(gradient, gradient.m_AlphaTimes, alphaKeys, times, alpha);
    return ColorRGBAf4 {rgb[0], rgb[1], rgb[2], alpha[0]};
}
}

ColorRGBAf4 EvaluateGradient4(const Gradient& gradient, Float4 times)
{
    return EvaluateGradientLanes<false>(gradient, times);
}

ColorRGBAf4 EvaluateGradientFixed4(const Gradient& gradient, Float4 times)
{
    return EvaluateGradientLanes<true>(gradient, times);
}

void PackColors4(const ColorRGBAf4& colors, PackedColorRGBA* packed)
{
    for (int lane = 0; lane < 4; ++lane)
        packed[lane] = ToColorRGBA32(ColorRGBAf(colors.r[lane], colors.g[lane], colors.b[lane], colors.a[lane]));
}

void EvaluateGradientPacked4(const Gradient& gradient, const float* times, PackedColorRGBA* colors)
{
    const Float4 lanes = {times[0], times[1], times[2], times[3]};
    // Any mode other than fixed blends.
    if (gradient.m_Mode == kGradientModeFixed)
        PackColors4(EvaluateGradientFixed4(gradient, lanes), colors);
    else
        PackColors4(EvaluateGradient4(gradient, lanes), colors);
}
