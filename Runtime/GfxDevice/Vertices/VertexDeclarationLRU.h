#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

class GfxDevice;
class VertexDeclaration;

// A device's four most recently used declarations of one stream-layout kind, in front of the
// back end's cache. Belongs to the thread that uses the device.
struct VertexDeclarationLRU
{
    enum { kSize = 4, kUnused = 255 };

    VertexDeclaration* declarations[kSize];
    VertexChannelsInfo keys[kSize];
    uint8_t order[kSize];    // entry indices, most recently used first; unused positions last

    void Reset();
    // A hit moves its entry to the front; a miss asks the device and replaces the least recently
    // used entry (or fills the next unused one).
    VertexDeclaration* Get(GfxDevice& device, const VertexChannelsInfo& channels);
};
