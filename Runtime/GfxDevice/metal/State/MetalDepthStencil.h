#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLDepthStencilState;
class MTLDevice;

// What a Metal depth-stencil state depends on: the device's depth and stencil state objects, the
// face orientation and which attachments the pass has. Hashed and compared as raw bytes, so the
// device zeroes it before filling it.
struct MetalDepthStencilKey
{
    const DeviceDepthState* depthState = nullptr;      // never null when used
    const DeviceStencilState* stencilState = nullptr;
    uint8_t frontFaceWinding = 0;  // the invert-projection flag: 0 clockwise, 1 counter-clockwise
    uint8_t faceSwap = 0;          // user winding flip XOR transform winding flip
    uint8_t hasDepth = 0;
    uint8_t hasStencil = 0;
    uint8_t filler[4] = {};
};
static_assert(sizeof(MetalDepthStencilKey) == 24);

// Engine compare functions and stencil operations as Metal's. Depth comparisons are mirrored:
// the depth buffer runs reversed on this device.
uint32_t MetalStencilCompareFunction(uint8_t engineFunction);
uint32_t MetalDepthCompareFunction(uint8_t engineFunction);
uint32_t MetalStencilOperation(uint8_t engineOperation);

// A new state for the key, labelled "DepthState". Depth writes need a depth attachment; stencil
// faces need a stencil state and attachment, and a face whose compare function is 0 gets none.
std::shared_ptr<MTLDepthStencilState> CreateMetalDepthStencilState(MTLDevice& device, const MetalDepthStencilKey& key);
