/*
 * Keeps the state of the frame being recorded in file-level statics: the queue, at most one open
 * command buffer, and the two back-buffer surfaces as plain pointers that are not owned here. A
 * queue has to be set first, because a command buffer can only open from one. BeginMetalFrame or
 * OpenMetalCommandBuffer then opens the buffer, and SubmitMetalCommandBuffer commits and forgets
 * it, so the next open starts a fresh one.
 */
#include "Runtime/GfxDevice/metal/MetalFrame.h"

#include "Platform/Metal/MTLCommandQueue.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
MetalDrawableSource s_DrawableSource = nullptr;
std::shared_ptr<MTLCommandQueue> s_Queue;
std::shared_ptr<MTLCommandBuffer> s_CommandBuffer;
RenderSurfaceBase* s_BackBufferColor = nullptr;
RenderSurfaceBase* s_BackBufferDepth = nullptr;
}

void SetMetalFrameQueue(std::shared_ptr<MTLCommandQueue> queue)
{
    s_Queue = std::move(queue);
    // Dropped without a commit, since a buffer made by the former queue must not be handed out as
    // the new queue's frame.
    s_CommandBuffer.reset();
    s_BackBufferColor = s_BackBufferDepth = nullptr;
}

void BeginMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    s_BackBufferColor = color;
    s_BackBufferDepth = depth;
    OpenMetalCommandBuffer();
}

std::shared_ptr<MTLCommandBuffer> OpenMetalCommandBuffer()
{
    // An open buffer is reused, so calls within one frame record into the same buffer; without a
    // queue the result stays null.
    if (s_CommandBuffer == nullptr && s_Queue != nullptr)
        s_CommandBuffer = s_Queue->CommandBuffer();
    return s_CommandBuffer;
}

void SubmitMetalCommandBuffer()
{
    if (s_CommandBuffer != nullptr)
        s_CommandBuffer->Commit();
    s_CommandBuffer.reset();
}

RenderSurfaceBase* GetMetalBackBufferColor()
{
    return s_BackBufferColor;
}

RenderSurfaceBase* GetMetalBackBufferDepth()
{
    return s_BackBufferDepth;
}

std::shared_ptr<MTLCommandBuffer> VorelCurrentMTLCommandBuffer()
{
    return s_CommandBuffer;
}

void SetMetalDrawableSource(MetalDrawableSource source)
{
    s_DrawableSource = source;
}

bool AcquireDisplayDrawable(RenderSurfaceMetal& color)
{
    // No link means an ordinary surface or one whose drawable was already taken; both count as
    // success.
    if (color.drawable == nullptr)
        return true;
    std::shared_ptr<MTLTexture> drawableTexture = s_DrawableSource != nullptr ? s_DrawableSource(color.drawable) : nullptr;
    // The link stays in place on failure, so a later pass can ask again.
    if (drawableTexture == nullptr)
        return false;
    if (color.secondTexture != nullptr)
        color.secondTexture = std::move(drawableTexture);
    else
        color.texture = std::move(drawableTexture);
    color.drawable = nullptr;
    return true;
}
