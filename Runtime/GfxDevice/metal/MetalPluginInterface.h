#pragma once

#include <cstdint>
#include <memory>

class MTLBundle;
class MTLCommandBuffer;
class MTLDevice;
class MTLRenderCommandEncoder;
class MTLTexture;
struct MTLRenderPassDescriptor;
struct RenderSurfaceBase;

// What native plug-ins that render with Metal see of the running device. Registered at start-up
// under two ids (two versions of one table); meant for the render thread, during plug-in render
// events. Returned references are autoreleased, except the pass descriptor copy, which the
// caller owns.
constexpr uint64_t kMetalPluginInterfaceV1High = 0x992C8EAEA95811E5ULL;
constexpr uint64_t kMetalPluginInterfaceV1Low = 0x9A62C4B5B9876117ULL;
constexpr uint64_t kMetalPluginInterfaceV2High = 0x29F8F3D03833465EULL;
constexpr uint64_t kMetalPluginInterfaceV2Low = 0x92138551C15D823DULL;

struct MetalPluginInterface
{
    MTLBundle* (*GetMetalBundle)();
    MTLDevice* (*GetMetalDevice)();
    std::shared_ptr<MTLCommandBuffer> (*GetCurrentCommandBuffer)();  // null between frames
    std::shared_ptr<MTLRenderCommandEncoder> (*GetCurrentRenderEncoder)();  // null outside a pass
    // Ends the open pass; its targets stay bound.
    void (*EndCurrentRenderPass)();
    std::shared_ptr<MTLRenderPassDescriptor> (*CopyCurrentRenderPassDescriptor)();  // null outside a pass
    RenderSurfaceBase* (*GetSurfaceRecord)(RenderSurfaceBase* surface);
    // A display's colour surface takes its drawable's texture first.
    std::shared_ptr<MTLTexture> (*GetSurfaceTexture)(RenderSurfaceBase* surface);
    // Colour surfaces only; null for depth.
    std::shared_ptr<MTLTexture> (*GetSurfaceResolveTexture)(RenderSurfaceBase* surface);
    // Depth surfaces only; null for colour.
    std::shared_ptr<MTLTexture> (*GetSurfaceStencilTexture)(RenderSurfaceBase* surface);
};

// Registers the table under version 1, then version 2.
void RegisterMetalPluginInterface();
