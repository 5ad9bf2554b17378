#pragma once

#include <memory>

class MTLBlitCommandEncoder;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLComputeCommandEncoder;
class MTLRenderCommandEncoder;

// How SubmitCommandBuffer waits for the GPU.
enum MetalSubmitWait : int32_t
{
    kMetalSubmitNoWait = 0,
    kMetalSubmitWaitScheduled = 1,
    kMetalSubmitWaitCompleted = 2,
};

// The command state of the Metal frame: the frame's main command buffer from the main display
// surface's queue, the pre-pass buffer that runs compute work ahead of the frame, and the open
// encoders (at most one at a time on the main buffer). One for the process: it exists before
// the device does, so that the shell's frames work without one. The device's owner thread only.
class MetalEncoderState
{
public:
    // Called before each submit, so that data written afterwards goes to memory the submitted
    // work does not read.
    typedef void (*SubmitHook)(void* userData);
    // Called after a render encoder has ended.
    typedef void (*EndOfEncoderCallback)(void* userData);

    // The queue the main display surface records on; null forgets every buffer and encoder
    // without committing them (the surface is gone).
    void SetMainSurfaceQueue(std::shared_ptr<MTLCommandQueue> queue);
    void SetSubmitHook(SubmitHook hook, void* userData);
    void SetEndOfEncoderCallback(EndOfEncoderCallback callback, void* userData);
    // Called with the open render encoder just before it ends (deferred store actions).
    typedef void (*BeforeEndOfEncoderCallback)(void* userData, MTLRenderCommandEncoder& encoder);
    void SetBeforeEndOfEncoderCallback(BeforeEndOfEncoderCallback callback, void* userData);

    // Makes sure the main command buffer exists; a change of the main surface's queue submits
    // the buffer open on the old one first. Nothing without a queue.
    void OpenCommandBuffer();
    // Ends the compute encoder, commits the pre-pass and the main buffer and waits as asked.
    // Nothing without an open main buffer.
    void SubmitCommandBuffer(MetalSubmitWait wait);

    void BeginComputeEncoderOn(const std::shared_ptr<MTLCommandBuffer>& commandBuffer);
    void BeginComputeEncoder();
    // The open compute encoder, or a new one on the pre-pass buffer (made and enqueued at once,
    // so its work runs before the frame's).
    std::shared_ptr<MTLComputeCommandEncoder> GetComputeEncoder();
    void EndComputeEncoder();
    // A new blit encoder on the main buffer; the caller ends it.
    std::shared_ptr<MTLBlitCommandEncoder> GetBlitEncoder();
    // Ends the open render encoder and runs the end-of-encoder callback.
    void EndRenderEncoder();
    void SetRenderEncoder(std::shared_ptr<MTLRenderCommandEncoder> encoder);

    const std::shared_ptr<MTLCommandBuffer>& CommandBuffer() const { return m_CommandBuffer; }
    const std::shared_ptr<MTLCommandBuffer>& PrePassCommandBuffer() const { return m_PrePassCommandBuffer; }
    const std::shared_ptr<MTLComputeCommandEncoder>& ComputeEncoder() const { return m_ComputeEncoder; }
    const std::shared_ptr<MTLRenderCommandEncoder>& RenderEncoder() const { return m_RenderEncoder; }
    const std::shared_ptr<MTLCommandQueue>& CommandQueue() const { return m_CommandQueue; }
    bool PassOpen() const { return m_RenderEncoder != nullptr; }

private:
    void WaitFor(MTLCommandBuffer& buffer, MetalSubmitWait wait);

    std::shared_ptr<MTLCommandQueue> m_MainSurfaceQueue;
    std::shared_ptr<MTLCommandQueue> m_CommandQueue;  // the queue the open buffer came from
    std::shared_ptr<MTLCommandBuffer> m_CommandBuffer;
    std::shared_ptr<MTLCommandBuffer> m_PrePassCommandBuffer;
    std::shared_ptr<MTLComputeCommandEncoder> m_ComputeEncoder;
    std::shared_ptr<MTLRenderCommandEncoder> m_RenderEncoder;
    SubmitHook m_SubmitHook = nullptr;
    void* m_SubmitHookData = nullptr;
    EndOfEncoderCallback m_EndOfEncoderCallback = nullptr;
    BeforeEndOfEncoderCallback m_BeforeEndOfEncoderCallback = nullptr;
    void* m_BeforeEndOfEncoderData = nullptr;
    void* m_EndOfEncoderData = nullptr;
};

MetalEncoderState& GetMetalEncoderState();
