#include "Tools/Playthrough/PlaythroughShade.h"

#include <cmath>
#include <cstdint>

#include "Platform/iOS/Host/PresentedFrame.h"
#include "Tools/Playthrough/PlaythroughTarget.h"

namespace
{
constexpr int32_t kShadeRadius = 3;
}

float PlaythroughShade(const HostFrameImage& frame, const PlaythroughTapPoint& point)
{
    const int32_t centreX = int32_t(std::floor(point.x));
    const int32_t centreY = int32_t(std::floor(point.y));
    if (frame.rgba.size() != size_t(frame.width) * size_t(frame.height) * 4)
        return -1.0f;
    float sum = 0.0f;
    int32_t count = 0;
    for (int32_t y = centreY - kShadeRadius; y <= centreY + kShadeRadius; ++y)
    {
        for (int32_t x = centreX - kShadeRadius; x <= centreX + kShadeRadius; ++x)
        {
            if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
                continue;
            const uint8_t* pixel = &frame.rgba[(size_t(y) * size_t(frame.width) + size_t(x)) * 4];
            sum += 0.299f * float(pixel[0]) + 0.587f * float(pixel[1]) + 0.114f * float(pixel[2]);
            ++count;
        }
    }
    return count > 0 ? sum / float(count) : -1.0f;
}
