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
