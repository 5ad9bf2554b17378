/*
 * Wraps the CoreVideo texture caches so that callers need not know the rendering API: the selected
 * API is looked up on each call that depends on it, and the matching Metal or OpenGL ES path is
 * taken. A cache and a pixel buffer give a texture, and the texture gives a raw handle for the
 * engine. The raw handles carry no ownership, so the texture reference has to be kept while they
 * are in use.
 */
#include "Classes/Vorel/CVTextureCache.h"

#include <cstdio>

#include "Classes/AppControllerRendering.h"
#include "Classes/Vorel/DisplayManager.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

namespace
{
const char kSource[] = "Classes/Vorel/CVTextureCache";

constexpr uint32_t kGLTexture2D = 0x0DE1;
constexpr int32_t kGLRGBA = 0x1908;
constexpr uint32_t kGLBGRA = 0x80E1;
constexpr uint32_t kGLUnsignedByte = 0x1401;

bool UsingMetal()
{
    return VorelSelectedRenderingAPI() == kShellRenderingAPIMetal;
}
}

CVTextureCacheRef CreateCVTextureCache()
{
    CVTextureCacheRef cache;
    // The OpenGL ES cache is tied to the main display's context, which is null until that display
    // has an OpenGL ES surface; creation then fails.
    const int32_t error = UsingMetal() ? CVMetalTextureCacheCreate(VorelGetMetalDevice(), cache) : CVOpenGLESTextureCacheCreate(VorelMainDisplayGLContext(), cache);
    if (error != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", error);
        return nullptr;
    }
    return cache;
}

void FlushCVTextureCache(const CVTextureCacheRef& cache)
{
    CVTextureCacheFlush(cache, 0);
}

CVTextureRef CreateTextureFromCVTextureCache(const CVTextureCacheRef& cache, const CVPixelBufferRef& image, uint32_t width, uint32_t height)
{
    CVTextureRef texture;
    // Both branches read the buffer as 8-bit BGRA, and the 0 before the output names its first
    // plane. OpenGL ES stores it as RGBA, so shaders see the channels in their usual places.
    const int32_t error = UsingMetal()
        ? CVMetalTextureCacheCreateTextureFromImage(cache, image, MTLPixelFormatBGRA8Unorm, width, height, 0, texture)
        : CVOpenGLESTextureCacheCreateTextureFromImage(cache, image, kGLTexture2D, kGLRGBA, static_cast<int32_t>(width), static_cast<int32_t>(height), kGLBGRA, kGLUnsignedByte, 0, texture);
    if (error != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", error);
        return nullptr;
    }
    return texture;
}

uint32_t GetGLTextureFromCVTextureCache(const CVTextureRef& texture)
{
    // The API is checked before the texture, so a call under Metal is reported even when the
    // texture is null.
    if (UsingMetal())
    {
        HandleAssertionFailure(kSource, "VorelSelectedRenderingAPI() != apiMetal");
        return 0;
    }
    return texture ? texture->glName : 0;
}

MTLTexture* GetMetalTextureFromCVTextureCache(const CVTextureRef& texture)
{
    if (!UsingMetal())
    {
        HandleAssertionFailure(kSource, "VorelSelectedRenderingAPI() == apiMetal");
        return nullptr;
    }
    return texture ? texture->metalTexture.get() : nullptr;
}

uint64_t GetTextureFromCVTextureCache(const CVTextureRef& texture)
{
    // A null texture leaves before either getter is asked, and the getter chosen below matches the
    // API, so this function causes no assertion report.
    if (!texture)
        return 0;
    if (UsingMetal())
        return reinterpret_cast<uint64_t>(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

CVPixelBufferRef CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height)
{
    CVPixelBufferRef buffer = CVPixelBufferCreateBGRA(width, height);
    if (!buffer)
        return nullptr;
    buffer->metalCompatible = UsingMetal();
    buffer->openGLESCompatible = !UsingMetal();
    // The texture caches share the buffer's memory through its IOSurface instead of copying
    // pixels.
    buffer->ioSurfaceBacked = true;
    return buffer;
}

CVTextureRef CreateRenderTargetFromCVTextureCache(const CVTextureCacheRef& cache, uint32_t width, uint32_t height, CVPixelBufferRef& pixelBuffer)
{
    // The caller's reference is replaced before the texture is tried, so a null result can still
    // leave a new buffer in it.
    pixelBuffer = CreatePixelBufferForCVTextureCache(width, height);
    return CreateTextureFromCVTextureCache(cache, pixelBuffer, width, height);
}
