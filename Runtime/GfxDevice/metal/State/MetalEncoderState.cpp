/*
 * Keeps the frame's command buffers and open encoders and decides when they are made, ended and
 * committed. Work enters through OpenCommandBuffer or one of the encoder getters, and
 * SubmitCommandBuffer sends the pre-pass buffer first and the main buffer after it, then forgets
 * both so that the next call starts new ones. Callbacks let the device act around submits and
 * render encoder ends.
 */
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"

void MetalEncoderState::SetMainSurfaceQueue(std::shared_ptr<MTLCommandQueue> queue)
{
    m_MainSurfaceQueue = std::move(queue);
    if (m_MainSurfaceQueue != nullptr)
        return;
    m_CommandQueue.reset();
    m_CommandBuffer.reset();
    m_PrePassCommandBuffer.reset();
    m_ComputeEncoder.reset();
    m_RenderEncoder.reset();
}

void MetalEncoderState::SetSubmitHook(SubmitHook hook, void* userData)
{
    m_SubmitHook = hook;
    m_SubmitHookData = userData;
}

void MetalEncoderState::SetEndOfEncoderCallback(EndOfEncoderCallback callback, void* userData)
{
    m_EndOfEncoderCallback = callback;
    m_EndOfEncoderData = userData;
}

// With the queue unchanged and a buffer open this does nothing, so callers can use it before each
// piece of work. After a queue change the submit clears the old buffer, and the test below then
// takes a new one from the new queue.
void MetalEncoderState::OpenCommandBuffer()
{
    std::shared_ptr<MTLCommandQueue> queue = m_MainSurfaceQueue;
    if (m_CommandQueue != nullptr && m_CommandBuffer != nullptr && queue != m_CommandQueue)
    {
        // Guarded because this object also works before a device exists.
        if (IsRealGfxDevice())
            GetRealGfxDevice().InvalidateState();
        SubmitCommandBuffer(kMetalSubmitNoWait);
    }
    m_CommandQueue = queue;
    if (m_CommandBuffer == nullptr && m_CommandQueue != nullptr)
        m_CommandBuffer = m_CommandQueue->CommandBuffer();
}

// An open render encoder is not ended here, so end it before the call: Metal does not accept a
// commit while an encoder is open. The compute encoder is ended first for the same reason.
void MetalEncoderState::SubmitCommandBuffer(MetalSubmitWait wait)
{
    if (m_CommandBuffer == nullptr)
        return;
    EndComputeEncoder();
    if (m_SubmitHook != nullptr)
        m_SubmitHook(m_SubmitHookData);
    // Committed before the main buffer, whose work may read what the pre-pass computed.
    if (m_PrePassCommandBuffer != nullptr)
    {
        m_PrePassCommandBuffer->Commit();
        WaitFor(*m_PrePassCommandBuffer, wait);
    }
    m_CommandBuffer->Enqueue();
    m_CommandBuffer->Commit();
    WaitFor(*m_CommandBuffer, wait);
    m_PrePassCommandBuffer.reset();
    m_CommandBuffer.reset();
}

void MetalEncoderState::WaitFor(MTLCommandBuffer& buffer, MetalSubmitWait wait)
{
    if (wait == kMetalSubmitWaitScheduled)
        buffer.WaitUntilScheduled();
    else if (wait == kMetalSubmitWaitCompleted)
        buffer.WaitUntilCompleted();
}

// An encoder that is already open is kept, even if it came from another buffer.
void MetalEncoderState::BeginComputeEncoderOn(const std::shared_ptr<MTLCommandBuffer>& commandBuffer)
{
    if (m_ComputeEncoder == nullptr && commandBuffer != nullptr)
        m_ComputeEncoder = commandBuffer->ComputeCommandEncoder();
}

void MetalEncoderState::BeginComputeEncoder()
{
    OpenCommandBuffer();
    BeginComputeEncoderOn(m_CommandBuffer);
}

std::shared_ptr<MTLComputeCommandEncoder> MetalEncoderState::GetComputeEncoder()
{
    if (m_ComputeEncoder != nullptr)
        return m_ComputeEncoder;
    if (m_PrePassCommandBuffer == nullptr)
    {
        // Takes the queue directly and not through OpenCommandBuffer, so compute work alone does
        // not create a main buffer.
        if (m_CommandQueue == nullptr)
            m_CommandQueue = m_MainSurfaceQueue;
        if (m_CommandQueue == nullptr)
            return nullptr;
        m_PrePassCommandBuffer = m_CommandQueue->CommandBuffer();
        m_PrePassCommandBuffer->Enqueue();
    }
    BeginComputeEncoderOn(m_PrePassCommandBuffer);
    return m_ComputeEncoder;
}

void MetalEncoderState::EndComputeEncoder()
{
    if (m_ComputeEncoder == nullptr)
        return;
    m_ComputeEncoder->EndEncoding();
    m_ComputeEncoder.reset();
}

std::shared_ptr<MTLBlitCommandEncoder> MetalEncoderState::GetBlitEncoder()
{
    OpenCommandBuffer();
    return m_CommandBuffer != nullptr ? m_CommandBuffer->BlitCommandEncoder() : nullptr;
}

void MetalEncoderState::SetBeforeEndOfEncoderCallback(BeforeEndOfEncoderCallback callback, void* userData)
{
    m_BeforeEndOfEncoderCallback = callback;
    m_BeforeEndOfEncoderData = userData;
}

// The first callback still gets a usable encoder. The second runs after the member is cleared, so
// PassOpen() is already false inside it.
void MetalEncoderState::EndRenderEncoder()
{
    if (m_RenderEncoder == nullptr)
        return;
    if (m_BeforeEndOfEncoderCallback != nullptr)
        m_BeforeEndOfEncoderCallback(m_BeforeEndOfEncoderData, *m_RenderEncoder);
    m_RenderEncoder->EndEncoding();
    m_RenderEncoder.reset();
    if (m_EndOfEncoderCallback != nullptr)
        m_EndOfEncoderCallback(m_EndOfEncoderData);
}

// Compute encoding ends first, since a command buffer allows one open encoder at a time.
void MetalEncoderState::SetRenderEncoder(std::shared_ptr<MTLRenderCommandEncoder> encoder)
{
    EndComputeEncoder();
    m_RenderEncoder = std::move(encoder);
}

MetalEncoderState& GetMetalEncoderState()
{
    static MetalEncoderState s_State;
    return s_State;
}
