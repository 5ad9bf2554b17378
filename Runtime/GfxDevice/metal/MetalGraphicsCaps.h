#pragma once

#include <cstdint>

struct GraphicsCaps;
class MTLDevice;

// Indices of GraphicsCaps::metal, the Metal-only abilities.
enum MetalCapsFlag
{
    kMetalCapsStoreAndResolve = 0,
    kMetalCapsDeferredStoreActions = 1,
    kMetalCapsFamily2 = 2,              // iOS GPU family 2 (feature set 1)
    kMetalCapsNotFamily3 = 3,
    kMetalCapsDepthResolve = 4,         // depth multisample resolve
    kMetalCapsStencilResolve = 5,
    kMetalCapsIndirectDraws = 6,        // indirect draws and dispatches
    kMetalCapsFeatureSet7 = 7,          // family 3 v2: tessellation and extended-range wide colour
    kMetalCapsVendorAMD = 8,
    kMetalCapsVendorApple = 9,
    kMetalCapsVendorIntel = 10,
    kMetalCapsVendorNVIDIA = 11,
    kMetalCapsOldSystem = 12,           // below iOS 8.1
    kMetalCapsOffsetOnlyRebinding = 13, // setVertexBufferOffset:atIndex:
    kMetalCapsTextureViews = 14,
    kMetalCapsFunctionLabels = 15,
};

// Fills the capability record from what the device reports; logs the device's name first.
void InitMetalGraphicsCaps(GraphicsCaps& caps, const MTLDevice& device);
// The fill for a given system version (major * 10000 + minor * 100 + patch).
void InitMetalGraphicsCapsFor(GraphicsCaps& caps, const MTLDevice& device, int32_t osVersion);
