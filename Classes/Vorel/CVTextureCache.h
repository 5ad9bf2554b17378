#pragma once

#include <cstdint>

#include "Platform/iOS/Media/CoreVideo.h"

// Pixel buffers turned into textures of the selected rendering API: an OpenGL ES texture name of
// the main display's context, or a Metal texture of the launch device.

// Null (with the CoreVideo code printed) when no cache can be made.
CVTextureCacheRef CreateCVTextureCache();
void FlushCVTextureCache(const CVTextureCacheRef& cache);
// Null (with the CoreVideo code printed) when the buffer cannot become a texture.
CVTextureRef CreateTextureFromCVTextureCache(const CVTextureCacheRef& cache, const CVPixelBufferRef& image, uint32_t width, uint32_t height);
// Asked under the wrong API these report through the assertion handler and answer 0 / null.
uint32_t GetGLTextureFromCVTextureCache(const CVTextureRef& texture);
MTLTexture* GetMetalTextureFromCVTextureCache(const CVTextureRef& texture);
// The texture as the engine's 64-bit handle: the Metal texture's address or the GL name; 0 for none.
uint64_t GetTextureFromCVTextureCache(const CVTextureRef& texture);
// A BGRA buffer of the size, usable by the selected API and backed by an IOSurface.
CVPixelBufferRef CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height);
// A render target: the new pixel buffer goes to pixelBuffer, the texture made from it is answered.
CVTextureRef CreateRenderTargetFromCVTextureCache(const CVTextureCacheRef& cache, uint32_t width, uint32_t height, CVPixelBufferRef& pixelBuffer);
