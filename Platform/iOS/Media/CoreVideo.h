#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Pixel buffers: 32-bit BGRA images held in memory, counted by reference.
enum : uint32_t
{
    kCVPixelFormatType_32ARGB = 32,
    kCVPixelFormatType_32BGRA = 0x42475241,  // 'BGRA'
};

struct CVPixelBuffer
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
    bool openGLESCompatible = false;
    bool metalCompatible = false;
    bool ioSurfaceBacked = false;
    std::vector<uint8_t> bytes;  // rows of width x 4 bytes, B G R A
};
using CVPixelBufferRef = std::shared_ptr<CVPixelBuffer>;

// A BGRA buffer of the size, every pixel zero; null for an empty size.
CVPixelBufferRef CVPixelBufferCreateBGRA(uint32_t width, uint32_t height);

// ----- texture caches -----------------------------------------------------------------------

class EAGLContext;
class MTLDevice;
class MTLTexture;

enum : int32_t
{
    kCVReturnSuccess = 0,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
    kCVReturnAllocationFailed = -6662,
    kCVReturnInvalidPixelFormat = -6680,
};

// A texture made from a pixel buffer: an OpenGL ES texture name of the cache's context, or a
// Metal texture. The GL texture is deleted when the last reference goes.
struct CVTexture
{
    uint32_t glName = 0;
    uint32_t glTarget = 0;
    std::shared_ptr<EAGLContext> context;
    std::shared_ptr<MTLTexture> metalTexture;
    ~CVTexture();
};
using CVTextureRef = std::shared_ptr<CVTexture>;

struct CVTextureCache
{
    std::shared_ptr<EAGLContext> context;  // OpenGL ES caches
    MTLDevice* device = nullptr;           // Metal caches
    int32_t flushes = 0;
};
using CVTextureCacheRef = std::shared_ptr<CVTextureCache>;

// A cache for the context (null context: an error code).
int32_t CVOpenGLESTextureCacheCreate(std::shared_ptr<EAGLContext> context, CVTextureCacheRef& cache);
// Uploads the BGRA buffer into a new texture of the cache's context, made current for the
// upload: as BGRA where the driver takes it, else swizzled to RGBA.
int32_t CVOpenGLESTextureCacheCreateTextureFromImage(const CVTextureCacheRef& cache, const CVPixelBufferRef& image, uint32_t target,
    int32_t internalFormat, int32_t width, int32_t height, uint32_t format, uint32_t type, uint32_t plane, CVTextureRef& texture);
int32_t CVMetalTextureCacheCreate(MTLDevice* device, CVTextureCacheRef& cache);
int32_t CVMetalTextureCacheCreateTextureFromImage(const CVTextureCacheRef& cache, const CVPixelBufferRef& image, uint32_t pixelFormat,
    uint64_t width, uint64_t height, uint32_t plane, CVTextureRef& texture);
void CVTextureCacheFlush(const CVTextureCacheRef& cache, uint64_t flags);
// Host side: the next cache creation fails with this code (0: succeed).
void CVTextureCacheFailNextCreation(int32_t code);
