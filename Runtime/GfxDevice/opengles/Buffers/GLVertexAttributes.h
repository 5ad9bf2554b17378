#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class GLApiLayer;
struct ChannelInfo;

// A vertex stream as GL sees it: the buffer object (0 when the stream has none) and its stride.
struct GLVertexStream
{
    GLuint buffer;
    uint32_t stride;
};

// Points the GL vertex attributes at the streams of a draw. Every channel of the mask takes the
// next location in channel order, as the programs' attribute binding hands them out, whether or
// not anything is bound for it. A channel whose stream number equals streamCount reads the
// defaults stream (skipped when its buffer is 0). Locations 1 and up that this call leaves unused
// are disabled; location 0 never is.
void BindVertexAttributes(GLApiLayer& layer, uint32_t channelMask, const ChannelInfo* channels, const GLVertexStream* streams,
    int32_t streamCount, int32_t firstVertex, const GLVertexStream& defaultStream);
