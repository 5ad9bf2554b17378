/*
 * Holds BGRA images in memory and copies them into OpenGL ES or Metal textures. A cache carries
 * the context or device, and each texture creation checks the image against the request, uploads a
 * fresh copy and returns it by reference. Later changes to the image's bytes do not reach a
 * texture already made. The GL paths switch to the context that owns the texture and put the
 * caller's context back afterwards.
 */
#include "Platform/iOS/Media/CoreVideo.h"

CVPixelBufferRef CVPixelBufferCreateBGRA(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return nullptr;
    CVPixelBufferRef buffer = std::make_shared<CVPixelBuffer>();
    buffer->width = width;
    buffer->height = height;
    // The cast makes the whole product size_t rather than 32-bit; a 2 x 3 image takes 24 bytes.
    buffer->bytes.assign(static_cast<size_t>(width) * height * 4, 0);
    return buffer;
}

#include <GLES3/gl3.h>
#include <atomic>
#include <cstring>

#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"

namespace
{
// One pending code shared by both kinds of cache: whichever is created next takes it.
std::atomic<int32_t> gFailNextCreation = 0;

constexpr uint32_t kGLBGRA = 0x80E1;  // GL_BGRA_EXT

bool TakeCreationFailure(int32_t& code)
{
    // The exchange reads and clears in one step, so a code fails one creation even with several
    // threads.
    code = gFailNextCreation.exchange(0);
    return code != 0;
}

// Asks the current context, so the cache's context must be set first. A null string counts as no
// support and leads to the swizzled upload.
bool ContextTakesBGRA()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888") != nullptr;
}
}

// A texture name means something only in its own context, so that context is made current for the
// delete. Metal textures have name 0 and leave at once.
CVTexture::~CVTexture()
{
    if (glName == 0 || !context)
        return;
    std::shared_ptr<EAGLContext> previous = EAGLContext::CurrentContext();
    if (previous != context)
        EAGLContext::SetCurrentContext(context);
    glDeleteTextures(1, &glName);
    if (previous != context)
        EAGLContext::SetCurrentContext(previous);
}

int32_t CVOpenGLESTextureCacheCreate(std::shared_ptr<EAGLContext> context, CVTextureCacheRef& cache)
{
    cache.reset();
    int32_t code = 0;
    // Comes before the argument check, so a pending code is used up even when the context is null.
    if (TakeCreationFailure(code))
        return code;
    if (!context)
        return kCVReturnInvalidArgument;
    cache = std::make_shared<CVTextureCache>();
    cache->context = std::move(context);
    return kCVReturnSuccess;
}

int32_t CVOpenGLESTextureCacheCreateTextureFromImage(const CVTextureCacheRef& cache, const CVPixelBufferRef& image, uint32_t target,
    int32_t internalFormat, int32_t width, int32_t height, uint32_t format, uint32_t type, uint32_t plane, CVTextureRef& texture)
{
    texture.reset();
    if (!cache || !cache->context || !image || plane != 0)
        return kCVReturnInvalidArgument;
    // The size must match the image because the upload reads width x height x 4 bytes from its
    // buffer.
    if (image->pixelFormat != kCVPixelFormatType_32BGRA || format != kGLBGRA || width != static_cast<int32_t>(image->width) || height != static_cast<int32_t>(image->height))
        return kCVReturnInvalidPixelFormat;
    std::shared_ptr<EAGLContext> previous = EAGLContext::CurrentContext();
    if (previous != cache->context)
        EAGLContext::SetCurrentContext(cache->context);

    // Remembers the caller's 2D binding, which is put back after the upload.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(target, name);
    if (ContextTakesBGRA())
    {
        glTexImage2D(target, 0, kGLBGRA, width, height, 0, kGLBGRA, type, image->bytes.data());
    }
    else
    {
        // Works on a copy so the shared image stays BGRA. Swapping bytes 0 and 2 turns 10 20 30
        // 255 into 30 20 10 255. The caller's internalFormat matters only in this branch.
        std::vector<uint8_t> rgba(image->bytes);
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        glTexImage2D(target, 0, internalFormat, width, height, 0, GL_RGBA, type, rgba.data());
    }
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));

    // Built even after a failed upload, so that the reset below runs the destructor and deletes
    // the GL name while the cache's context is still current.
    texture = std::make_shared<CVTexture>();
    texture->glName = name;
    texture->glTarget = target;
    texture->context = cache->context;
    if (failed)
        texture.reset();
    if (previous != cache->context)
        EAGLContext::SetCurrentContext(previous);
    return failed ? kCVReturnAllocationFailed : kCVReturnSuccess;
}

int32_t CVMetalTextureCacheCreate(MTLDevice* device, CVTextureCacheRef& cache)
{
    cache.reset();
    int32_t code = 0;
    if (TakeCreationFailure(code))
        return code;
    if (device == nullptr)
        return kCVReturnInvalidArgument;
    cache = std::make_shared<CVTextureCache>();
    // A plain pointer, not a reference count: the device must outlive the cache's use.
    cache->device = device;
    return kCVReturnSuccess;
}

int32_t CVMetalTextureCacheCreateTextureFromImage(const CVTextureCacheRef& cache, const CVPixelBufferRef& image, uint32_t pixelFormat,
    uint64_t width, uint64_t height, uint32_t plane, CVTextureRef& texture)
{
    texture.reset();
    if (!cache || cache->device == nullptr || !image || plane != 0)
        return kCVReturnInvalidArgument;
    if (pixelFormat != MTLPixelFormatBGRA8Unorm || width != image->width || height != image->height)
        return kCVReturnInvalidPixelFormat;
    std::shared_ptr<MTLTexture> metal = cache->device->NewTexture(MTLTextureDescriptor::Texture2D(pixelFormat, width, height));
    if (!metal)
        return kCVReturnAllocationFailed;
    // Rows are packed without padding, hence width x 4 bytes per row.
    metal->ReplaceRegion(0, 0, width, height, image->bytes.data(), width * 4);
    texture = std::make_shared<CVTexture>();
    texture->metalTexture = std::move(metal);
    return kCVReturnSuccess;
}

void CVTextureCacheFlush(const CVTextureCacheRef& cache, uint64_t)
{
    // Only counts the call; textures live as long as their references.
    if (cache)
        ++cache->flushes;
}

void CVTextureCacheFailNextCreation(int32_t code)
{
    gFailNextCreation.store(code);
}
