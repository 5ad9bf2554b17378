#pragma once

#include <cstdint>
#include <string>

#include "Platform/iOS/Graphics/QuartzCore.h"

// The OpenGL ES layer of a view. A context gives a renderbuffer its storage from the layer
// (EAGLContext::RenderbufferStorageFromDrawable): RGBA8 of the layer's bounds times its contents
// scale, rounded. Presenting that renderbuffer (EAGLContext::PresentRenderbuffer) reads it back
// into the host's presented frame. No window surface is shared with GL. Main thread only.
extern const char* const kEAGLColorFormatRGBA8;
extern const char* const kEAGLColorFormatRGB565;

class CAEAGLLayer : public CALayer
{
public:
    // The drawable properties: whether the contents survive a present, and the colour format.
    bool retainedBacking = false;
    std::string colorFormat = kEAGLColorFormatRGBA8;

    // The pixel size of the storage last given from the layer; 0 by 0 when it has none.
    int32_t StorageWidth() const { return m_StorageWidth; }
    int32_t StorageHeight() const { return m_StorageHeight; }

private:
    friend class EAGLContext;

    int32_t m_StorageWidth = 0;
    int32_t m_StorageHeight = 0;
};
