#include "Runtime/GfxDevice/metal/MetalFrame.h"

#include "Platform/Metal/MTLCommandQueue.h"

namespace
{
std::shared_ptr<MTLCommandQueue> s_Queue;
std::shared_ptr<MTLCommandBuffer> s_CommandBuffer;
RenderSurfaceBase* s_BackBufferColor = nullptr;
RenderSurfaceBase* s_BackBufferDepth = nullptr;
}

void SetMetalFrameQueue(std::shared_ptr<MTLCommandQueue> queue)
{
    s_Queue = std::move(queue);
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
