/*
 * Builds the Metal textures behind a display surface, wraps them as engine render surfaces and
 * carries the surface through each frame. System buffers come first because they choose the colour
 * format, then rendering and depth buffers, then the engine surfaces that wrap the results. A null
 * targetColorRT is the signal that the engine draws straight to the screen. A frame starts on a
 * proxy texture, VorelNextDrawable swaps in the layer's drawable on demand, and PresentMTL and
 * PresentExtraDisplayMTL do nothing until that has happened.
 */
#include "Classes/Vorel/MetalHelper.h"

#include <atomic>
#include <mutex>

#include "Classes/AppControllerRendering.h"
#include "Classes/Vorel/GlesHelper.h"
#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/Display/Displays.h"

namespace
{
const char* const kMetalHelperSource = "Classes/Vorel/MetalHelper";
const uint64_t kTextureUsage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget;

bool SupportsOneAndFourSamples(uint64_t sampleCount)
{
    return sampleCount == 1 || sampleCount == 4;
}

// The engine holds the display as a void pointer, the one given last to CreateColorSurfaceMTL. The
// unchecked cast is right only while that pointer is a VorelDisplaySurfaceMTL.
std::shared_ptr<MTLTexture> DrawableForEngine(void* display)
{
    return VorelNextDrawable(static_cast<VorelDisplaySurfaceMTL*>(display));
}

// Layer, proxies and colour targets share this one choice. Wide colour with sRGB gives 555, wide
// alone 554, sRGB alone 81 and neither 80.
uint32_t ColorPixelFormat(const VorelDisplaySurfaceMTL& surface)
{
    if (surface.wideColor)
        return surface.srgb ? MTLPixelFormatBGR10_XR_sRGB : MTLPixelFormatBGR10_XR;
    return surface.srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
}

MTLTextureDescriptor TargetDescriptor(const VorelDisplaySurfaceMTL& surface, uint32_t pixelFormat)
{
    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(pixelFormat, surface.targetWidth, surface.targetHeight);
    descriptor.usage = kTextureUsage;
    return descriptor;
}

// A multisampled descriptor falls back to 4 samples on a device without the requested count.
void MakeMultisampled(MTLTextureDescriptor& descriptor, const VorelDisplaySurfaceMTL& surface)
{
    // Metal accepts a sample count above 1 only with a multisample type, so both fields change
    // together. With 8 requested on a device offering 1 and 4, the count ends as 4.
    descriptor.textureType = MTLTextureType2DMultisample;
    descriptor.sampleCount = uint64_t(surface.msaaSamples);
    if (!surface.device->SupportsTextureSampleCount(descriptor.sampleCount))
        descriptor.sampleCount = 4;
}

DisplaySurfaceDescription TargetDescription(const VorelDisplaySurfaceMTL& surface)
{
    return {int32_t(surface.targetWidth), int32_t(surface.targetHeight), 1, surface.msaaSamples, 1};
}

DisplaySurfaceDescription SystemDescription(const VorelDisplaySurfaceMTL& surface)
{
    return {int32_t(surface.systemWidth), int32_t(surface.systemHeight), 1, 1, 1};
}

const std::shared_ptr<MTLTexture>& CurrentProxy(const VorelDisplaySurfaceMTL& surface)
{
    return surface.drawableProxyRT[surface.proxyIndex % 3];
}

// Takes the pointer by reference to null it, since the create functions are handed the old pointer
// and must not receive a destroyed one.
void DestroyEngineSurface(RenderSurfaceBase*& surface)
{
    DestroyRenderSurface(surface);
    surface = nullptr;
}
}

void VorelAddMetalShims(MTLDevice* device)
{
    // Texture descriptors here always carry a usage, so only the sample-count query can be missing.
    if (device != nullptr && !device->RespondsToSupportsTextureSampleCount())
        device->AddSupportsTextureSampleCount(SupportsOneAndFourSamples);
}

void InitRenderingMTL()
{
    SetGLESSupportsMSAA(true);
    SetMetalDrawableSource(DrawableForEngine);
}

void InstallMetalShellCalls()
{
    MetalShellCalls calls;
    calls.getMetalBundle = VorelGetMetalBundle;
    calls.initMainDisplayRendering = VorelInitMainDisplayRendering;
    calls.getMetalDevice = VorelGetMetalDevice;
    calls.addMetalShims = VorelAddMetalShims;
    calls.getMainSurfaceColorBuffer = VorelGetMainSurfaceColorBuffer;
    calls.getMainSurfaceDepthBuffer = VorelGetMainSurfaceDepthBuffer;
    calls.endFrameRendering = VorelEndFrameRendering;
    calls.startFrameRendering = VorelStartFrameRendering;
    calls.useSRGB = UseSRGB;
    calls.setMainSurfaceTargets = VorelSetMainSurfaceTargets;
    SetMetalShellCalls(calls);
}

// Needs a device but not a layer: without a layer the colour format and proxies are still made.
// Run it before CreateRenderingBuffersMTL, which reads colorFormat.
void CreateSystemBuffersMTL(VorelDisplaySurfaceMTL* surface)
{
    if (surface->device == nullptr)
        return;
    const uint32_t pixelFormat = ColorPixelFormat(*surface);
    if (surface->layer != nullptr)
    {
        CAMetalLayer& layer = *surface->layer;
        layer.presentsWithTransaction = false;
        layer.drawsAsynchronously = true;
        layer.device = surface->device;
        layer.pixelFormat = pixelFormat;
        layer.framebufferOnly = surface->framebufferOnly != 0;
    }
    surface->colorFormat = pixelFormat;

    MTLTextureDescriptor descriptor = MTLTextureDescriptor::Texture2D(pixelFormat, surface->systemWidth, surface->systemHeight);
    descriptor.usage = kTextureUsage;
    // Holds the layer's lock while the proxy state, frame marks and textures change, so other code
    // that takes this lock never sees half of the reset. Without a layer there is no lock to take
    // and hold stays empty.
    std::unique_lock<std::recursive_mutex> hold;
    if (surface->layer != nullptr)
        hold = std::unique_lock<std::recursive_mutex>(surface->layer->Lock());
    std::atomic_ref<int32_t>(surface->proxyState).store(0);
    for (int32_t index = 0; index < 3; ++index)
    {
        std::atomic_ref<int32_t>(surface->proxyFrame[index]).store(-1);
        surface->drawableProxyRT[index] = surface->device->NewTexture(descriptor);
    }
}

void DestroySystemBuffersMTL(VorelDisplaySurfaceMTL* surface)
{
    (void)surface;
}

// Aims at one of three layouts: no target at all for an on-screen single-sampled surface,
// targetColorRT alone for an offscreen one, or a multisampled targetAAColorRT with targetColorRT
// as its resolve texture.
void CreateRenderingBuffersMTL(VorelDisplaySurfaceMTL* surface)
{
    // Clearing first matters beyond freeing memory: the null check on targetColorRT below would
    // otherwise find the previous texture and skip the new resolve one.
    DestroyRenderingBuffersMTL(surface);
    if (surface->device == nullptr)
        return;
    MTLDevice& device = *surface->device;
    // An 8x8 target on an 8x8 system surface is on screen; a 4x4 target, or any use of the texture
    // cache, needs a texture of its own.
    const bool offscreen = surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight || surface->useCVTextureCache;
    if (offscreen)
    {
        // Without a video texture cache the target is a plain texture in either case.
        surface->targetColorRT = device.NewTexture(TargetDescriptor(*surface, surface->colorFormat));
        if (surface->targetColorRT != nullptr)
            surface->targetColorRT->SetLabel("targetColorRT");
    }
    if (surface->msaaSamples > 1)
    {
        MTLTextureDescriptor descriptor = TargetDescriptor(*surface, surface->colorFormat);
        MakeMultisampled(descriptor, *surface);
        surface->targetAAColorRT = device.NewTexture(descriptor);
        if (surface->targetAAColorRT != nullptr)
            surface->targetAAColorRT->SetLabel("targetAAColorRT");
        if (surface->targetColorRT == nullptr)
        {
            // Copying the descriptor keeps size, format and usage equal on both sides of the
            // resolve. An on-screen 8x8 surface at 4 samples gets an 8x8 texture of each kind.
            MTLTextureDescriptor resolve = descriptor;
            resolve.textureType = MTLTextureType2D;
            resolve.sampleCount = 1;
            surface->targetColorRT = device.NewTexture(resolve);
        }
    }
}

void DestroyRenderingBuffersMTL(VorelDisplaySurfaceMTL* surface)
{
    surface->targetColorRT.reset();
    surface->targetAAColorRT.reset();
    surface->cvTextureCacheTexture = nullptr;
    surface->cvPixelBuffer = nullptr;
    surface->cvTextureCache = nullptr;
}

void CreateDepthBufferMTL(VorelDisplaySurfaceMTL* surface)
{
    DestroyDepthBufferMTL(surface);
    if (surface->device == nullptr)
        return;
    MTLTextureDescriptor descriptor = TargetDescriptor(*surface, MTLPixelFormatDepth32Float);
    // Attachments of one render pass must agree on sample count, so depth goes through the same
    // fallback as colour.
    if (surface->msaaSamples > 1)
        MakeMultisampled(descriptor, *surface);
    surface->depthRB = surface->device->NewTexture(descriptor);
    descriptor.pixelFormat = MTLPixelFormatStencil8;
    surface->stencilRB = surface->device->NewTexture(descriptor);
}

void DestroyDepthBufferMTL(VorelDisplaySurfaceMTL* surface)
{
    surface->depthRB.reset();
    surface->stencilRB.reset();
}

// Needs the textures already built. The surface itself goes in as the last argument only where the
// texture is a proxy, marking the ones whose texture gives way to the drawable.
void CreateEngineSurfacesMTL(VorelDisplaySurfaceMTL* surface)
{
    surface->systemColorRB = CurrentProxy(*surface);
    const DisplaySurfaceDescription target = TargetDescription(*surface);
    const DisplaySurfaceDescription system = SystemDescription(*surface);
    if (surface->targetAAColorRT != nullptr)
        surface->colorBuffer = CreateColorSurfaceMTL(surface->colorBuffer, surface->targetAAColorRT, surface->targetColorRT, target, nullptr);
    else if (surface->targetColorRT != nullptr)
        surface->colorBuffer = CreateColorSurfaceMTL(surface->colorBuffer, surface->targetColorRT, nullptr, target, nullptr);
    else
        surface->colorBuffer = CreateColorSurfaceMTL(surface->colorBuffer, surface->systemColorRB, nullptr, target, surface);
    surface->depthBuffer = CreateDepthSurfaceMTL(surface->depthBuffer, surface->depthRB, surface->stencilRB, target);
    surface->systemColorBuffer = CreateColorSurfaceMTL(surface->systemColorBuffer, surface->systemColorRB, nullptr, system, surface);
    surface->systemDepthBuffer = CreatePlaceholderRenderSurface(surface->systemDepthBuffer, false, system);
}

void DestroyEngineSurfacesMTL(VorelDisplaySurfaceMTL* surface)
{
    DestroyEngineSurface(surface->colorBuffer);
    DestroyEngineSurface(surface->systemColorBuffer);
    DestroyEngineSurface(surface->depthBuffer);
    DestroyEngineSurface(surface->systemDepthBuffer);
}

// Acquiring the drawable leaves the engine surface on last frame's texture, so each frame wraps
// the proxy again. With a targetColorRT, colorBuffer does not point at the screen and stays as it
// is.
void StartFrameRenderingMTL(VorelDisplaySurfaceMTL* surface)
{
    surface->drawable.reset();
    surface->systemColorRB = CurrentProxy(*surface);
    surface->systemColorBuffer = CreateColorSurfaceMTL(surface->systemColorBuffer, surface->systemColorRB, nullptr, SystemDescription(*surface), surface);
    if (surface->targetColorRT != nullptr)
        return;
    const DisplaySurfaceDescription target = TargetDescription(*surface);
    if (surface->targetAAColorRT != nullptr)
        surface->colorBuffer = CreateColorSurfaceMTL(surface->colorBuffer, surface->targetAAColorRT, surface->systemColorRB, target, surface);
    else
        surface->colorBuffer = CreateColorSurfaceMTL(surface->colorBuffer, surface->systemColorRB, nullptr, target, surface);
}

void EndFrameRenderingMTL(VorelDisplaySurfaceMTL* surface)
{
    if (surface->presentCB != nullptr)
    {
        // The engine's own command buffer should be submitted before this present goes out.
        // Finding one still open is reported, and the present is committed all the same.
        if (VorelCurrentMTLCommandBuffer() != nullptr)
            HandleAssertionFailure(kMetalHelperSource, "VorelCurrentMTLCommandBuffer() == nil");
        surface->presentCB->Enqueue();
        surface->presentCB->Commit();
        surface->presentCB.reset();
    }
    surface->systemColorRB.reset();
    surface->drawable.reset();
}

// The blit takes the drawable, so this must run before PresentMTL, which would otherwise find none
// and skip the present. Without targetColorRT the engine draws to the screen itself and there is
// nothing to copy.
void PreparePresentMTL(VorelDisplaySurfaceMTL* surface)
{
    if (surface->targetColorRT != nullptr)
        BlitToSystemBackbuffer(surface->colorBuffer, surface->systemColorBuffer, surface->systemDepthBuffer);
}

void PresentMTL(VorelDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr)
        return;
    if (std::shared_ptr<MTLCommandBuffer> commandBuffer = VorelCurrentMTLCommandBuffer())
        commandBuffer->PresentDrawable(surface->drawable);
}

void PresentExtraDisplayMTL(VorelDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr || surface->drawableCommandQueue == nullptr)
        return;
    surface->presentCB = surface->drawableCommandQueue->CommandBuffer();
    surface->presentCB->PresentDrawable(surface->drawable);
}

// Repeat calls in a frame return the same texture. When the layer has none to give, drawable stays
// null and systemColorRB keeps the proxy, so a later call asks the layer again.
std::shared_ptr<MTLTexture> VorelNextDrawable(VorelDisplaySurfaceMTL* surface)
{
    if (surface == nullptr)
        return nullptr;
    if (surface->drawable == nullptr)
    {
        if (surface->layer == nullptr)
            return nullptr;
        surface->drawable = surface->layer->NextDrawable();
        if (surface->drawable == nullptr)
            return nullptr;
    }
    surface->systemColorRB = surface->drawable->Texture();
    return surface->systemColorRB;
}
