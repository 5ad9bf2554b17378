/*
 * Adapts the renderer's live Metal state to the plain function pointers that plug-ins call. State
 * is looked up again on each call, so an answer describes only the frame or pass open at that
 * moment. A plug-in that wants to rebuild the current pass must copy its descriptor before ending
 * the pass, because the copy is read from the open encoder. Colour surface queries first let a
 * display surface take its drawable.
 */
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"

namespace
{
MTLBundle* PluginGetMetalBundle()
{
    // The shell may leave this callback unset; the plug-in then gets null.
    const MetalShellCalls& shell = GetMetalShellCalls();
    return shell.getMetalBundle != nullptr ? shell.getMetalBundle() : nullptr;
}

MTLDevice* PluginGetMetalDevice()
{
    return GetMetalDevice();
}

std::shared_ptr<MTLCommandBuffer> PluginGetCurrentCommandBuffer()
{
    return VorelCurrentMTLCommandBuffer();
}

std::shared_ptr<MTLRenderCommandEncoder> PluginGetCurrentRenderEncoder()
{
    return Autorelease(GetMetalEncoderState().RenderEncoder());
}

void PluginEndCurrentRenderPass()
{
    if (GfxDeviceMetal* device = GetGfxDeviceMetal())
        device->EndRenderPass(true);
}

std::shared_ptr<MTLRenderPassDescriptor> PluginCopyCurrentRenderPassDescriptor()
{
    const std::shared_ptr<MTLRenderCommandEncoder>& encoder = GetMetalEncoderState().RenderEncoder();
    if (encoder == nullptr)
        return nullptr;
    // A copy lets the plug-in change attachments or load actions without touching the descriptor
    // the open encoder holds.
    return std::make_shared<MTLRenderPassDescriptor>(encoder->PassDescriptor());
}

// A Metal surface is its own resolve surface.
RenderSurfaceBase* PluginGetSurfaceRecord(RenderSurfaceBase* surface)
{
    return surface;
}

// A colour surface still linked to its display takes the drawable's texture.
RenderSurfaceMetal* TakeDrawable(RenderSurfaceBase* surface)
{
    // The cast is unchecked: the handle must be null or point to a RenderSurfaceMetal.
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal != nullptr && metal->colorSurface)
        AcquireDisplayDrawable(*metal);
    return metal;
}

std::shared_ptr<MTLTexture> PluginGetSurfaceTexture(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = TakeDrawable(surface);
    return metal != nullptr ? Autorelease(metal->texture) : nullptr;
}

std::shared_ptr<MTLTexture> PluginGetSurfaceResolveTexture(RenderSurfaceBase* surface)
{
    // On a multisampled display surface the drawable's texture lands in secondTexture, so it has
    // to be taken before that field is read.
    RenderSurfaceMetal* metal = TakeDrawable(surface);
    return metal != nullptr && metal->colorSurface ? Autorelease(metal->secondTexture) : nullptr;
}

std::shared_ptr<MTLTexture> PluginGetSurfaceStencilTexture(RenderSurfaceBase* surface)
{
    const RenderSurfaceMetal* metal = static_cast<const RenderSurfaceMetal*>(surface);
    // secondTexture holds a resolve texture on colour surfaces, so the kind must be checked before
    // it is handed out as stencil.
    return metal != nullptr && !metal->colorSurface ? Autorelease(metal->secondTexture) : nullptr;
}

MetalPluginInterface MakeTable()
{
    // The order must match the fields of MetalPluginInterface. The three texture getters share one
    // signature, so swapping them would still compile.
    return { PluginGetMetalBundle, PluginGetMetalDevice, PluginGetCurrentCommandBuffer, PluginGetCurrentRenderEncoder, PluginEndCurrentRenderPass,
        PluginCopyCurrentRenderPassDescriptor, PluginGetSurfaceRecord, PluginGetSurfaceTexture, PluginGetSurfaceResolveTexture,
        PluginGetSurfaceStencilTexture };
}

// The registry is given the addresses of these tables, so they need static storage and must not
// move.
MetalPluginInterface s_InterfaceV1;
MetalPluginInterface s_InterfaceV2;

void RegisterAtStartup(void*)
{
    RegisterMetalPluginInterface();
}

StaticInitRegistration s_Registration(RegisterAtStartup, nullptr, 0);
}

void RegisterMetalPluginInterface()
{
    s_InterfaceV1 = MakeTable();
    s_InterfaceV2 = MakeTable();
    PluginInterfaces& interfaces = *GetPluginInterfaces();
    interfaces.RegisterInterfaceSplit(kMetalPluginInterfaceV1High, kMetalPluginInterfaceV1Low, &s_InterfaceV1);
    interfaces.RegisterInterfaceSplit(kMetalPluginInterfaceV2High, kMetalPluginInterfaceV2Low, &s_InterfaceV2);
}
