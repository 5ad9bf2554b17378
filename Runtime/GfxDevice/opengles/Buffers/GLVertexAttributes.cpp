/*
 * Points vertex attributes at their streams: channels in the mask take locations in order, and
 * locations from 1 up that end without data are disabled.
 */
#include "Runtime/GfxDevice/opengles/Buffers/GLVertexAttributes.h"

#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"
#include "Runtime/Logging/LogSystem.h"

void BindVertexAttributes(GLApiLayer& layer, uint32_t channelMask, const ChannelInfo* channels, const GLVertexStream* streams,
    int32_t streamCount, int32_t firstVertex, const GLVertexStream& defaultStream)
{
    const int32_t limit = layer.GetFeatures().vertexAttributeCount;
    uint32_t usedLocations = 0;
    int32_t location = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount && (1u << channel) <= channelMask; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        // The location is consumed before the skips below, so a channel without data does not
        // shift the later ones: mask 0b101 gives channel 0 location 0 and channel 2 location 1
        // either way.
        const int32_t attribute = location++;
        const ChannelInfo& info = channels[channel];
        // A stream equal to streamCount passes, since it selects defaultStream.
        if ((info.dimension & 7) == 0 || info.stream > streamCount)
            continue;
        const GLVertexStream& stream = info.stream < streamCount ? streams[info.stream] : defaultStream;
        if (stream.buffer == 0)
            continue;
        if (attribute >= limit)
        {
            PrintToConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", int(attribute), int(limit));
            continue;
        }
        // firstVertex moves the start: offset 12, stride 32 and vertex 10 give 332.
        const uint64_t offset = info.offset + uint64_t(firstVertex) * stream.stride;
        layer.SetVertexAttrib(uint32_t(attribute), stream.buffer, info.format, info.dimension & 7, stream.stride, offset);
        usedLocations |= 1u << attribute;
    }
    // Location 0 is left out, so it stays as it was when unused.
    for (int32_t unused = 1; unused < limit; ++unused)
    {
        if ((usedLocations & (1u << unused)) == 0)
            layer.DisableVertexAttrib(uint32_t(unused));
    }
}
