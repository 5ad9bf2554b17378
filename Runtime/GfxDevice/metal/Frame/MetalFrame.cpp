/*
 * Holds the process-wide Metal frame state: the two frame counters, the device pointer, the
 * back-buffer records, the shell's calls and the drawable source. Command buffer work is passed on
 * to the shared MetalEncoderState, which gets its queue from SetMetalFrameQueue. A frame then runs
 * from BeginMetalFrame to SubmitMetalCommandBuffer, and AcquireDisplayDrawable swaps a display's
 * texture into a surface before a pass renders there.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"

std::atomic<uint32_t> MetalFrameIndex = 0;
std::atomic<uint32_t> MetalCompletedFrameIndex = 0;

namespace
{
MetalDrawableSource s_DrawableSource = nullptr;
MTLDevice* s_MetalDevice = nullptr;
RenderSurfaceMetal s_BackBufferColor;
RenderSurfaceMetal s_BackBufferDepth;
MetalShellCalls s_ShellCalls;
}

void SetMetalShellCalls(const MetalShellCalls& calls)
{
    s_ShellCalls = calls;
}

const MetalShellCalls& GetMetalShellCalls()
{
    return s_ShellCalls;
}

MTLDevice* GetMetalDevice()
{
    return s_MetalDevice;
}

void SetMetalDevice(MTLDevice* device)
{
    s_MetalDevice = device;
}

void SetMetalFrameQueue(std::shared_ptr<MTLCommandQueue> queue)
{
    GetMetalEncoderState().SetMainSurfaceQueue(std::move(queue));
}

void BeginMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    MetalFrameIndex.fetch_add(1);
    GetMetalEncoderState().OpenCommandBuffer();
    // The counter and the command buffer advance even without a Metal device; only binding the
    // surfaces needs one.
    if (GfxDeviceMetal* device = GetGfxDeviceMetal())
        device->BeginFrameInto(color, depth);
}

std::shared_ptr<MTLCommandBuffer> OpenMetalCommandBuffer()
{
    MetalEncoderState& state = GetMetalEncoderState();
    state.OpenCommandBuffer();
    return state.CommandBuffer();
}

void SubmitMetalCommandBuffer()
{
    GetMetalEncoderState().SubmitCommandBuffer(kMetalSubmitNoWait);
}

RenderSurfaceMetal* GetMetalBackBufferColor()
{
    return &s_BackBufferColor;
}

RenderSurfaceMetal* GetMetalBackBufferDepth()
{
    return &s_BackBufferDepth;
}

std::shared_ptr<MTLCommandBuffer> VorelCurrentMTLCommandBuffer()
{
    return Autorelease(GetMetalEncoderState().CommandBuffer());
}

void SetMetalDrawableSource(MetalDrawableSource source)
{
    s_DrawableSource = source;
}

bool AcquireDisplayDrawable(RenderSurfaceMetal& color)
{
    if (color.drawable == nullptr)
        return true;
    // A missing source and a source that answers null end the same way: false, with the link kept,
    // so a later call can ask again.
    std::shared_ptr<MTLTexture> drawableTexture = s_DrawableSource != nullptr ? s_DrawableSource(color.drawable) : nullptr;
    if (drawableTexture == nullptr)
        return false;
    // A surface with a second texture keeps its own first texture for the samples, and only the
    // resolve target is replaced.
    if (color.secondTexture != nullptr)
        color.secondTexture = std::move(drawableTexture);
    else
        color.texture = std::move(drawableTexture);
    color.drawable = nullptr;
    return true;
}
