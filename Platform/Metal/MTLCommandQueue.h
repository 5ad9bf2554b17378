#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Metal/MTLObject.h"

class CAMetalDrawable;
class MTLBlitCommandEncoder;
class MTLCommandEncoder;
class MTLComputeCommandEncoder;
class MTLDevice;
class MTLRenderCommandEncoder;
struct MTLRenderPassDescriptor;
class MTLTexture;

// What a command buffer was asked to do, in order.
struct MTLRecordedCommand
{
    enum Kind : int32_t
    {
        kRenderPass,      // a pass drawing into target
        kPresentDrawable,
        kEnqueue,
        kCommit,
        kEncoder,         // an encoder's calls, in encoder
    };
    Kind kind;
    std::string label;                          // a pass's label
    std::shared_ptr<MTLTexture> target;         // a pass's colour target
    std::shared_ptr<MTLTexture> source;         // a copying pass's source, or null
    std::shared_ptr<CAMetalDrawable> drawable;  // the drawable a present schedules
    std::shared_ptr<MTLCommandEncoder> encoder;
};

enum MTLCommandBufferStatus : int32_t
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusEnqueued = 1,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusScheduled = 3,
    MTLCommandBufferStatusCompleted = 4,
    MTLCommandBufferStatusError = 5,
};

// A command buffer records what is encoded into it; nothing is rasterised. Committing schedules
// it at once and hands it to the device's GPU, which completes buffers in commit order: it runs
// the buffer's blits, presents its drawables, sets the final status and then calls the
// completed handlers in the order they were added. Enqueue and commit happen once each; a
// repeat is ignored. One encoder may be open at a time.
class MTLCommandBuffer : public MTLObject, public std::enable_shared_from_this<MTLCommandBuffer>
{
public:
    typedef std::function<void(MTLCommandBuffer&)> Handler;

    explicit MTLCommandBuffer(MTLDevice* device);

    void RecordRenderPass(std::string label, std::shared_ptr<MTLTexture> target, std::shared_ptr<MTLTexture> source = nullptr);
    void PresentDrawable(std::shared_ptr<CAMetalDrawable> drawable);
    // Null (reported) while another encoder is open or after commit.
    std::shared_ptr<MTLRenderCommandEncoder> RenderCommandEncoder();
    // Null (reported) also when the attachments disagree in size or sample count.
    std::shared_ptr<MTLRenderCommandEncoder> RenderCommandEncoder(const MTLRenderPassDescriptor& descriptor);
    std::shared_ptr<MTLComputeCommandEncoder> ComputeCommandEncoder();
    std::shared_ptr<MTLBlitCommandEncoder> BlitCommandEncoder();
    void AddCompletedHandler(Handler handler);
    void Enqueue();
    void Commit();
    void WaitUntilScheduled();
    void WaitUntilCompleted();
    // The GPU ends the buffer with an error (status 5) instead of completing it.
    void InjectError() { m_FailOnGPU = true; }

    MTLCommandBufferStatus Status() const;
    MTLDevice* Device() const { return m_Device; }
    bool IsEnqueued() const { return Status() >= MTLCommandBufferStatusEnqueued; }
    bool IsCommitted() const { return Status() >= MTLCommandBufferStatusCommitted; }
    const std::vector<MTLRecordedCommand>& Commands() const { return m_Commands; }
    // The GPU's side, called by the device's timeline: runs the work and the handlers.
    void ExecuteOnGPU();
    // Work the buffer does on the GPU, in order (blits).
    void AddGPUWork(std::function<void()> work) { m_GPUWork.push_back(std::move(work)); }
    // While a buffer's work runs on the GPU: it presents a drawable the host will not show, so
    // its software draws are left out (their passes' load and store actions still run).
    static bool RunningUnseenWork();

private:
    std::shared_ptr<MTLCommandEncoder> OpenEncoder(std::shared_ptr<MTLCommandEncoder> encoder);
    bool CanEncode(const char* what);
    void SetStatus(MTLCommandBufferStatus status);

    MTLDevice* m_Device;
    std::vector<MTLRecordedCommand> m_Commands;
    std::vector<Handler> m_CompletedHandlers;
    std::vector<std::function<void()>> m_GPUWork;
    bool m_FailOnGPU = false;
    mutable std::mutex m_StatusLock;
    std::condition_variable m_StatusChanged;
    MTLCommandBufferStatus m_Status = MTLCommandBufferStatusNotEnqueued;
};

class MTLCommandQueue : public MTLObject
{
public:
    explicit MTLCommandQueue(MTLDevice* device);

    MTLDevice* Device() const { return m_Device; }
    std::shared_ptr<MTLCommandBuffer> CommandBuffer();
    uint64_t CommandBufferCount() const { return m_BufferCount; }
    // The newest buffer made from the queue, or null.
    std::shared_ptr<MTLCommandBuffer> LastCommandBuffer() const { return m_LastBuffer.lock(); }

private:
    MTLDevice* m_Device;
    uint64_t m_BufferCount = 0;
    std::weak_ptr<MTLCommandBuffer> m_LastBuffer;
};
