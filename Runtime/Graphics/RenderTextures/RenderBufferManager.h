#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Utilities/FixedBlockPool.h"

struct GfxBuffer;

// A link of the manager's circular lists.
struct RenderBufferLink
{
    RenderBufferLink* previous = nullptr;
    RenderBufferLink* next = nullptr;
};

// One temporary texture, living exactly as long as it: in the lent list while a borrower has
// it, else in the free list of its descriptor.
struct RenderBufferTextureEntry : RenderBufferLink
{
    uint32_t releaseFrame = 0;   // texture frame of its last release, or of its creation
    int32_t textureID = 0;       // instance id of the render texture
    bool lent = false;
};

// One returned temporary graphics buffer.
struct RenderBufferBufferEntry : RenderBufferLink
{
    uint32_t releaseFrame = 0;   // buffer frame of its release
    GfxBuffer* buffer = nullptr;
};

// What temporary graphics buffers are matched by.
struct RenderBufferBufferKey
{
    uint64_t size;
    int32_t usage;
    int32_t mode;
};
static_assert(sizeof(RenderBufferBufferKey) == 16, "keys are hashed as bytes");

// Both keys are hashed and compared as whole records of bytes.
struct RenderBufferKeyHasher
{
    uint32_t operator()(const RenderTextureDescriptor& key) const;
    uint32_t operator()(const RenderBufferBufferKey& key) const;
    bool Equal(const RenderTextureDescriptor& a, const RenderTextureDescriptor& b) const;
    bool Equal(const RenderBufferBufferKey& a, const RenderBufferBufferKey& b) const;
};

// Lends temporary render textures and graphics buffers for part of a frame and takes them back:
// a returned one serves the next request with an equal description, and one not asked for again
// within a number of collections is destroyed. Textures are held by instance id, so one destroyed
// elsewhere (as at shut-down, when every object goes) is only forgotten. Main thread only.
class RenderBufferManager
{
public:
    // Request flags of GetTempBuffer and GetTempBufferOfDimension.
    enum RequestFlags : uint32_t
    {
        kRequestCube = 1u << 0,
        kRequestNoSurfacesYet = 1u << 1,     // the borrower creates the surfaces itself
        kRequestDepthSurfaceFlag = 1u << 2,
        kRequestRandomWrite = 1u << 4,
        kRequest2DArray = 1u << 5,           // unless cube
        kRequestDynamicScale = 1u << 6,
        kRequestBindMS = 1u << 7,
    };
    // Read/write modes: 0 the project's colour space, 1 linear, 2 sRGB.
    enum { kReadWriteLinear = 1 };

    RenderBufferManager();
    // Forgets what it holds without destroying textures; ReleaseAll destroys them.
    ~RenderBufferManager();
    RenderBufferManager(const RenderBufferManager&) = delete;
    RenderBufferManager& operator=(const RenderBufferManager&) = delete;

    // A temporary of volume depth 1; see GetTempBufferOfDimension.
    RenderTexture* GetTempBuffer(int32_t width, int32_t height, int32_t depthBits, int32_t colorFormat, int32_t readWrite, uint32_t requestFlags,
        int32_t antiAliasing, int32_t memoryless = 0);
    // depthBits: 0 or less none, up to 16 a two-byte, else a four-byte depth buffer. A width or
    // height of 0 is the current camera's viewport size, -n that size divided by n.
    RenderTexture* GetTempBufferOfDimension(int32_t width, int32_t height, int32_t volumeDepth, int32_t depthBits, int32_t colorFormat, int32_t readWrite,
        uint32_t requestFlags, int32_t antiAliasing, int32_t memoryless = 0);
    // A texture of the description, adjusted in place (automatic formats resolved, relative sizes
    // made absolute, sanitised and validated): a returned one when one matches, else a new one
    // whose surfaces are made at once unless descriptor flag 0x20 is set. Null without a device,
    // for a cube that is not a square power of two, antiAliasing below 1, or a relative size
    // without a rendering camera.
    RenderTexture* CreateOrReuseTempBuffer(RenderTextureDescriptor& desc);
    // Takes back a texture it lent. Null is ignored; a texture that is not a temporary, or one
    // already returned, is refused with an error.
    void ReleaseTempBuffer(RenderTexture* texture);

    // Advances both collection frames and destroys returned textures and buffers whose last
    // release is more than maxAge collections ago. Returns how many it destroyed.
    uint32_t GarbageCollect(int32_t maxAge);
    // Destroys every texture and buffer it holds, lent or returned, and frees its storage.
    void ReleaseAll();

    // A buffer of that size, usage flags and mode: a returned one when one matches, else a new one.
    GfxBuffer* GetTempGfxBuffer(uint64_t size, int32_t usage, int32_t mode);
    // Takes back a buffer; null, or a buffer already returned, is ignored.
    void ReleaseTempGfxBuffer(GfxBuffer* buffer);

    // Textures lent, textures returned and waiting, and textures ever made.
    uint32_t GetLentCount() const { return m_LentCount; }
    uint32_t GetFreeCount() const { return m_FreeCount; }
    uint32_t GetCreatedCount() const { return m_CreatedCount; }

private:
    typedef OpenHashMap<RenderTextureDescriptor, RenderBufferLink*, RenderBufferKeyHasher> TextureMap;
    typedef OpenHashMap<RenderBufferBufferKey, RenderBufferLink*, RenderBufferKeyHasher> BufferMap;

    RenderTexture* TakeFreeTexture(const RenderTextureDescriptor& desc);
    RenderTexture* CreateTempTexture(const RenderTextureDescriptor& desc, bool valid);
    void DestroyTextureEntry(RenderBufferTextureEntry* entry);
    void DestroyBufferEntry(RenderBufferBufferEntry* entry);

    // Pools first: made before the lists and freed after them.
    FixedBlockPool m_TextureEntries;
    FixedBlockPool m_BufferEntries;
    TextureMap m_FreeTextures;             // descriptor -> newest returned entry
    RenderBufferLink m_LentTextures;       // sentinel of the lent entries
    uint32_t m_CreatedCount = 0;           // numbers the textures' names
    uint32_t m_TextureFrame = 0;
    uint32_t m_LentCount = 0;
    uint32_t m_FreeCount = 0;
    BufferMap m_FreeBuffers;               // key -> newest returned entry
    uint32_t m_BufferFrame = 0;
};

RenderBufferManager& GetRenderBufferManager();
