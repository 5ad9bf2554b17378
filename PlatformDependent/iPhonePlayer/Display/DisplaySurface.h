#pragma once

#include <cstdint>
#include <memory>

// The per-display surface records that the shell's display code and the engine share: what a
// display renders into, in one form per rendering API. A record is made zero-filled by its
// display connection, which owns it and every reference in it; its GL objects and Metal textures
// are made and released by the per-API surface operations (GlesHelper, MetalHelper) and its
// engine surfaces by the display-surface bridge (DisplaySurfaceBridge). Main thread only, except
// where a field says otherwise.

struct RenderSurfaceBase;
class CAEAGLLayer;
class EAGLContext;
class CAMetalLayer;
class CAMetalDrawable;
class MTLDevice;
class MTLCommandQueue;
class MTLCommandBuffer;
class MTLTexture;

struct VorelDisplaySurfaceBase
{
    RenderSurfaceBase* colorBuffer;        // what the engine draws into: the target, the multisampled buffer or the system buffer
    RenderSurfaceBase* depthBuffer;        // a storage-less placeholder when depth is disabled (OpenGL ES)
    RenderSurfaceBase* systemColorBuffer;  // the on-screen colour buffer; OpenGL ES: only with a target or multisampled buffer
    RenderSurfaceBase* systemDepthBuffer;  // storage-less, paired with systemColorBuffer
    void* cvTextureCache;                  // video texture cache behind the target; null here
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetWidth;                  // rendering size in pixels
    uint32_t targetHeight;
    uint32_t systemWidth;                  // on-screen size in pixels
    uint32_t systemHeight;
    int32_t msaaSamples;                   // 0 or 1: no multisampling
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t wideColor;                     // extended-range colour (Metal)
    int32_t disableDepthAndStencil;
    int32_t graphicsReady;                 // 1 once the engine's graphics device is up
    int32_t api;                           // ShellRenderingAPI code of this record
};

struct VorelDisplaySurfaceGLES : VorelDisplaySurfaceBase
{
    std::shared_ptr<CAEAGLLayer> layer;    // the view's layer; gives systemColorRB its storage
    std::shared_ptr<EAGLContext> context;  // the display's own context, in the engine context's sharegroup
    uint32_t systemFB;                     // GL names; 0 for none
    uint32_t systemColorRB;
    uint32_t targetFB;                     // target: when the rendering size differs from the on-screen size
    uint32_t targetColorRT;                // a texture
    uint32_t msaaFB;                       // multisampled buffer: when supported and msaaSamples > 1
    uint32_t msaaColorRB;
    RenderSurfaceBase* resolvedColorBuffer;  // over targetColorRT when the multisampled buffer resolves into the target
    uint32_t depthRB;                      // attached to msaaFB, else targetFB, else systemFB; 0 with depth disabled
    uint32_t colorFormat;                  // GL_RGBA8
    uint32_t depthFormat;                  // GL_DEPTH24_STENCIL8, or GL_DEPTH_COMPONENT24 without packed depth-stencil
};

struct VorelDisplaySurfaceMTL : VorelDisplaySurfaceBase
{
    std::shared_ptr<CAMetalLayer> layer;
    MTLDevice* device;                     // the process's system device; never freed
    std::shared_ptr<MTLCommandQueue> commandQueue;
    std::shared_ptr<MTLCommandQueue> drawableCommandQueue;  // presents the drawables of non-main displays
    std::shared_ptr<MTLCommandBuffer> presentCB;            // this frame's present of a non-main display, or null
    std::shared_ptr<CAMetalDrawable> drawable;              // acquired this frame, or null; set on the render thread
    std::shared_ptr<MTLTexture> drawableProxyRT[3];         // stand in for the drawable until it is acquired
    int32_t unused0;
    int32_t proxyIndex;                    // the proxy in use is proxyIndex % 3; stays 0
    int32_t proxyState;                    // reset to 0 (atomically) when the proxies are remade
    int32_t proxyFrame[3];                 // reset to -1 (atomically) when the proxies are remade
    std::shared_ptr<MTLTexture> systemColorRB;    // this frame's proxy, or the drawable's texture once acquired
    std::shared_ptr<MTLTexture> targetColorRT;    // "targetColorRT"; also the resolve texture of a multisampled target
    std::shared_ptr<MTLTexture> targetAAColorRT;  // "targetAAColorRT"
    std::shared_ptr<MTLTexture> depthRB;          // Depth32Float
    std::shared_ptr<MTLTexture> stencilRB;        // Stencil8
    uint32_t colorFormat;                  // pixel format of the layer and every colour texture
    uint32_t unused1;
    int32_t framebufferOnly;               // given to the layer
};

// What a caller asks of a display surface; renderW / renderH of 0 or less mean the on-screen size.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW;
    int32_t renderH;
    int32_t srgb;
    int32_t wideColor;
    int32_t metalFramebufferOnly;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};
static_assert(sizeof(RenderingSurfaceParams) == 32);
