#pragma once

#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLTexture;

// Draws one texture over another in a render pass of its own ("Final Blit"): the display's
// offscreen target onto its drawable. One instance for the process.
class MetalBlitter
{
public:
    static MetalBlitter& Get();

    // Makes the destination the target of the following blits; false without one.
    bool Prepare(std::shared_ptr<MTLTexture> destination);
    // Draws the id's resolve texture, or its texture, over the prepared destination on the
    // frame's command buffer. keepAspect fits the source inside the destination.
    void BlitTextureId(TextureID id, bool keepAspect);

    const std::shared_ptr<MTLTexture>& GetDestination() const { return m_Destination; }
    bool GetLastKeepAspect() const { return m_LastKeepAspect; }

private:
    std::shared_ptr<MTLTexture> m_Destination;
    bool m_LastKeepAspect = false;
};
