#pragma once

#include <cstdint>

// What a device hands out for one asynchronous readback; back ends derive from it. The device
// that made it writes its status.
struct GfxAsyncReadbackData
{
    enum : int32_t
    {
        kStatusDone = 0,
        kStatusInFlight = 1,
        kStatusFailed = 0x7FFFFFFF,   // failed, never issued, or the device cannot read back
    };

    virtual ~GfxAsyncReadbackData() = default;

    int32_t status = kStatusFailed;
};
static_assert(sizeof(GfxAsyncReadbackData) == 16);

// One readback as the device receives it: what to copy back and where to put it. For a buffer,
// x is the byte offset and width the byte count.
struct GfxAsyncReadbackRequestDesc
{
    uint32_t resourceID = 0;          // the compute buffer's id or the texture's id
    void* destination = nullptr;
    uint32_t graphicsFormat = 0;      // 0 for buffers
    uint32_t dimension = 0;           // 0 a buffer, else the texture dimension minus 1
    uint32_t x = 0, y = 0, z = 0;
    uint32_t width = 0, height = 0, depth = 0;
    uint32_t mipIndex = 0;

    // Whether the request fits the resource: id and destination set, a format exactly for
    // textures and not a compressed one, the mip below the count, and the region inside the mip
    // level (for a 3D texture, dimension 2, the depth is taken at the level too). Sums are made
    // in 64 bits, so a region that would wrap round is refused.
    bool IsValid(uint64_t resourceWidth, uint64_t resourceHeight, uint64_t resourceDepth, uint32_t mipCount) const;
};
static_assert(sizeof(GfxAsyncReadbackRequestDesc) == 56);
