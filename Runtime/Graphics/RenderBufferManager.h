#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class RenderTexture;
struct RenderTextureDescriptor;

// Lends temporary render textures and takes them back: a returned texture serves the next
// request with an equal description. Textures are held by instance id, so one destroyed
// elsewhere (as at shut-down, when every object goes) is simply forgotten. Main thread only.
class RenderBufferManager
{
public:
    RenderBufferManager();

    // A texture of the description, not yet created on the device; a returned one when one
    // matches. Null when none can be made.
    RenderTexture* CreateOrReuseTempBuffer(const RenderTextureDescriptor& desc);
    // Takes back a texture it lent; null or a texture it did not lend is ignored.
    void ReleaseTempBuffer(RenderTexture* texture);
    // Destroys every texture it holds, lent or returned, and frees its lists; at shut-down.
    void Cleanup();

    uint32_t GetLentCount() const { return static_cast<uint32_t>(m_Lent.size()); }
    uint32_t GetFreeCount() const { return static_cast<uint32_t>(m_Free.size()); }

private:
    dynamic_array<int32_t> m_Lent;   // instance ids
    dynamic_array<int32_t> m_Free;   // instance ids of returned textures
};

RenderBufferManager& GetRenderBufferManager();
