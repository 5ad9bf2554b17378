#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class GLApiLayer;
class GLFramebufferSet;

// Flag bits of an OpenGL ES render surface, beside the common ones.
enum RenderSurfaceGLESFlags : uint32_t
{
    kSurfaceGLESMipmapped = 0x2,
    kSurfaceGLESShadowCompare = 0x8,         // depth sampled with a compare function
    kSurfaceGLESPlaceholder = 0x40,          // renderbuffers only, never a texture
    kSurfaceGLESGenerateMips = 0x80,         // with 0x2: mips regenerated after rendering
    kSurfaceGLESMultiview = 0x200,
    kSurfaceGLESFromXRDevice = 0x400,
    kSurfaceGLESSharedParameter = 0x2000,    // the GL parameter word may be 770
    kSurfaceGLESMultisampledTexture = 0x4000,
};

// A colour or depth surface of the OpenGL ES back end: the common record, then the GL objects
// that hold its pixels. Its texture id names a GLTextureRecord; renderbuffers stand in where
// the surface has no usable texture.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t glParameter = 0;
    std::atomic<int32_t>* sharedCount = nullptr;  // shared by every surface over the same GL objects; null before storage
    GLuint colorRenderbuffer = 0;                 // for depth surfaces, the depth renderbuffer
    int32_t format = 0;                           // graphics format
    GLuint stencilRenderbuffer = 0;               // 0 when depth and stencil share one
};

// Size and sampling of a surface that wraps objects made elsewhere.
struct GLSurfaceSize
{
    int32_t width;
    int32_t height;
    int32_t samples;
};

// Gives the surface its GL texture or renderbuffers in the graphics format; false when the
// surface was left without storage.
bool CreateColorSurfaceStorageGLES(GLApiLayer& layer, RenderSurfaceGLES& surface, int32_t format);
bool CreateDepthSurfaceStorageGLES(GLApiLayer& layer, RenderSurfaceGLES& surface, int32_t format);
// Drops the surface's reference to its GL objects; the last sharer deletes them. The record
// itself stays the caller's.
void ReleaseRenderSurfaceGLES(GLApiLayer& layer, RenderSurfaceGLES& surface);
// Lets another texture id name the surface's texture: one more reference, and a copy of the
// texture record under the id (none for id 0). A surface without storage has no count to share.
void ShareRenderSurfaceGLES(RenderSurfaceGLES& surface, TextureID texture);

// A texture id for a GL texture made outside the engine: the surface's id, or a new one when the
// surface has none and a name is given (0 otherwise). The id's record names the GL texture.
TextureID TextureIdForGLName(RenderSurfaceGLES* surface, GLuint name);
// Fills a surface (a new record when surface is null) over a texture or renderbuffer made
// outside the engine; flag 0x40 gives a surface without storage. Records made here are freed
// with DestroyRenderSurfaceRecordGLES.
RenderSurfaceGLES* WrapRenderSurfaceGLES(RenderSurfaceGLES* surface, bool colorSurface, int32_t dimension, TextureID texture,
    GLuint colorRenderbuffer, int32_t format, uint32_t flags, const GLSurfaceSize& size);
// A new surface of the size without any GL storage.
RenderSurfaceGLES* CreatePlaceholderSurfaceGLES(bool colorSurface, const GLSurfaceSize& size);
void DestroyRenderSurfaceRecordGLES(RenderSurfaceGLES* surface);

// Resolves a multisampled colour surface into a plain one through the framebuffer set's
// framebuffers; nothing without multisampled render targets.
void ResolveColorSurfaceGLES(GLFramebufferSet& set, RenderSurfaceGLES& destination, RenderSurfaceGLES& source);
// Copies the depth of the current target into the surface; nothing without framebuffer blits.
void CopyDepthSurfaceGLES(GLFramebufferSet& set, RenderSurfaceGLES& destination);
// Copies a rectangle of the current target's first colour attachment to the origin of a texture
// surface; back-buffer destinations are ignored.
void GrabIntoSurfaceGLES(GLFramebufferSet& set, RenderSurfaceGLES& destination, int32_t x, int32_t y, int32_t width, int32_t height);
// Reads a rectangle of the current target's first colour attachment into an image of the given
// graphics format, rows rowPitch bytes apart, at (destinationX, destinationY) of the image.
// False when the image format cannot be read directly.
bool ReadPixelsGLES(GLFramebufferSet& set, void* image, int32_t imageFormat, int32_t rowPitch, int32_t x, int32_t y,
    int32_t width, int32_t height, int32_t destinationX, int32_t destinationY);

// Uploads every face or layer and mip of a texture image; faceStride is the bytes from one face
// or layer to the next. dimension: 2, 3, 4 cube, 5 2D array, 6 cube array (depth counts faces).
void UploadTextureImageGLES(GLApiLayer& layer, TextureID texture, int32_t dimension, const uint8_t* data, uint64_t faceStride,
    int32_t format, int32_t width, int32_t height, int32_t depth, int32_t mipCount);
// Uploads a rectangle of one mip of a 2D texture.
void UploadTextureSubRectGLES(GLApiLayer& layer, TextureID texture, const uint8_t* data, uint64_t dataSize, int32_t format,
    int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height);

// Sparse textures: the tile size of a new sparse 2D texture (1 x 1 when the context refuses it);
// committing a tile uploads data into it, a tile without data is released; deleting the texture
// forgets it.
struct GLSparseTileSize
{
    int32_t width;
    int32_t height;
};
GLSparseTileSize CreateSparseTextureGLES(GLApiLayer& layer, TextureID texture, int32_t width, int32_t height, int32_t format, int32_t mipCount);
void UpdateSparseTextureTileGLES(GLApiLayer& layer, TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data);
void ForgetSparseTextureGLES(TextureID texture);
