#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Platform/Metal/MTLTexture.h"
#include "Platform/iOS/Graphics/QuartzCore.h"

class CAMetalLayer;
class MTLDevice;

// One frame's drawable: a texture of the layer's drawable size and pixel format. Committing a
// command buffer that scheduled its present marks it presented on its layer.
class CAMetalDrawable
{
public:
    CAMetalDrawable(CAMetalLayer* layer, std::shared_ptr<MTLTexture> texture) : m_Layer(layer), m_Texture(std::move(texture)) {}

    const std::shared_ptr<MTLTexture>& Texture() const { return m_Texture; }
    bool IsPresented() const { return m_Presented; }
    void MarkPresented();

private:
    CAMetalLayer* m_Layer;  // the layer outlives its drawables
    std::shared_ptr<MTLTexture> m_Texture;
    bool m_Presented = false;
};

// The layer a Metal view draws through: its settings and the drawables it hands out. Drawables
// are handed out under the layer's lock, which callers may take to change what the layer's
// drawables stand in for.
class CAMetalLayer : public CALayer
{
public:
    CAMetalLayer() = default;
    CAMetalLayer(const CAMetalLayer&) = delete;
    CAMetalLayer& operator=(const CAMetalLayer&) = delete;

    bool presentsWithTransaction = true;
    bool drawsAsynchronously = false;
    MTLDevice* device = nullptr;
    uint32_t pixelFormat = MTLPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    uint64_t drawableWidth = 0;   // 0 by 0: the bounds times the contents scale, rounded
    uint64_t drawableHeight = 0;

    std::recursive_mutex& Lock() { return m_Lock; }

    // A new drawable, or null while drawables are withheld, or without device or size.
    std::shared_ptr<CAMetalDrawable> NextDrawable();
    // Withholds drawables, as a device does when all of them are in use.
    void SetDrawablesAvailable(bool available) { m_DrawablesAvailable = available; }

    uint64_t DrawablesHandedOut() const { return m_HandedOut; }
    uint64_t DrawablesPresented() const { return m_Presented; }

private:
    friend class CAMetalDrawable;

    std::recursive_mutex m_Lock;
    std::atomic<bool> m_DrawablesAvailable = true;
    std::atomic<uint64_t> m_HandedOut = 0;
    std::atomic<uint64_t> m_Presented = 0;
};
