/*
 * Measures brightness in an RGBA frame, as a mean over a small square or a minimum along a line.
 * Both measurements first check the buffer's size against the frame's, then skip coordinates
 * outside it, so Luma only indexes pixels that exist. No luma is negative, which leaves -1 free to
 * mean no reading.
 */
#include "Tools/Playthrough/PlaythroughShade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Platform/iOS/Host/PresentedFrame.h"
#include "Tools/Playthrough/PlaythroughTarget.h"

namespace
{
constexpr int32_t kShadeRadius = 3;

float Luma(const HostFrameImage& frame, int32_t x, int32_t y)
{
    const uint8_t* pixel = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
    return 0.299f * float(pixel[0]) + 0.587f * float(pixel[1]) + 0.114f * float(pixel[2]);
}

bool HoldsItsPixels(const HostFrameImage& frame)
{
    return frame.rgba.size() == size_t(frame.width) * size_t(frame.height) * 4;
}
}

float PlaythroughShade(const HostFrameImage& frame, const PlaythroughTapPoint& point)
{
    // Floor, unlike a plain cast, sends -0.5 to -1 rather than into column 0.
    const int32_t centreX = int32_t(std::floor(point.x));
    const int32_t centreY = int32_t(std::floor(point.y));
    if (!HoldsItsPixels(frame))
        return -1.0f;
    float sum = 0.0f;
    int32_t count = 0;
    for (int32_t y = centreY - kShadeRadius; y <= centreY + kShadeRadius; ++y)
    {
        for (int32_t x = centreX - kShadeRadius; x <= centreX + kShadeRadius; ++x)
        {
            if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
                continue;
            sum += Luma(frame, x, y);
            ++count;
        }
    }
    return count > 0 ? sum / float(count) : -1.0f;
}

float PlaythroughDarkestAlong(const HostFrameImage& frame, const PlaythroughTapPoint& from, const PlaythroughTapPoint& to)
{
    if (!HoldsItsPixels(frame))
        return -1.0f;
    const float dx = to.x - from.x, dy = to.y - from.y;
    // The longer axis sets the count, so neither coordinate moves more than about a pixel a step:
    // (9, 1) to (14, 7.5) takes ceil(6.5) = 7 steps, 8 samples.
    const int32_t steps = int32_t(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    float darkest = -1.0f;
    for (int32_t step = 0; step <= steps; ++step)
    {
        // Coinciding ends give zero steps and one sample; dividing would be 0/0.
        const float along = steps > 0 ? float(step) / float(steps) : 0.0f;
        const int32_t x = int32_t(std::floor(from.x + along * dx)), y = int32_t(std::floor(from.y + along * dy));
        if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
            continue;
        const float luma = Luma(frame, x, y);
        // The first pixel inside must replace the -1, which min would otherwise keep.
        darkest = darkest < 0.0f ? luma : std::min(darkest, luma);
    }
    return darkest;
}
