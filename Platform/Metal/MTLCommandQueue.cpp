/*
 * Records work on a command buffer and carries it out once the buffer is committed. Render passes,
 * presents and new encoders pass through CanEncode and join m_Commands in call order. Commit
 * closes the list and submits the buffer to the device's GPU, or calls ExecuteOnGPU itself; that
 * runs m_GPUWork, marks drawables presented, sets the final status and calls the handlers.
 * m_Status is shared between threads under m_StatusLock, and SetStatus wakes those waiting on it.
 */
#include "Platform/Metal/MTLCommandQueue.h"

#include "Platform/Metal/CAMetalLayer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"

namespace
{
// Takes the device as a parameter because the constructors call it for their base class, before
// m_Device is set. A null device gives a null counter.
std::shared_ptr<std::atomic<int64_t>> CensusOf(MTLDevice* device)
{
    return device != nullptr ? device->Census() : nullptr;
}
}

MTLCommandBuffer::MTLCommandBuffer(MTLDevice* device)
    : MTLObject(CensusOf(device))
    , m_Device(device)
{
}

void MTLCommandBuffer::RecordRenderPass(std::string label, std::shared_ptr<MTLTexture> target, std::shared_ptr<MTLTexture> source)
{
    if (CanEncode("a render pass"))
        m_Commands.push_back({MTLRecordedCommand::kRenderPass, std::move(label), std::move(target), std::move(source), nullptr, nullptr});
}

void MTLCommandBuffer::PresentDrawable(std::shared_ptr<CAMetalDrawable> drawable)
{
    if (CanEncode("presentDrawable:"))
        m_Commands.push_back({MTLRecordedCommand::kPresentDrawable, std::string(), nullptr, nullptr, std::move(drawable), nullptr});
}

std::shared_ptr<MTLRenderCommandEncoder> MTLCommandBuffer::RenderCommandEncoder()
{
    // The encoder is built before it is checked. If OpenEncoder refuses, the new object is dropped
    // and the cast passes the null on to the caller.
    return std::static_pointer_cast<MTLRenderCommandEncoder>(OpenEncoder(std::make_shared<MTLRenderCommandEncoder>(this)));
}

std::shared_ptr<MTLRenderCommandEncoder> MTLCommandBuffer::RenderCommandEncoder(const MTLRenderPassDescriptor& descriptor)
{
    // Every attachment renders at one size and sample count; resolve textures are single-sample
    // copies of their attachment's format and size.
    uint64_t width = 0, height = 0, samples = 0;
    // The first attachment with a texture sets the size and sample count, and later ones must
    // match it. With colour 0 at level 1 of a 512x256 texture, the pass is 256x128, so a 256x128
    // depth texture at level 0 fits. Unused attachments always fit.
    const auto fits = [&](const MTLRenderPassAttachmentDescriptor& attachment) {
        if (attachment.texture == nullptr)
            return true;
        const MTLTexture& texture = *attachment.texture;
        // Checked first, so that sizes are asked only of levels that exist.
        if (attachment.level >= texture.MipmapLevelCount() || attachment.slice >= texture.SliceCount())
            return false;
        const uint64_t w = texture.LevelWidth(attachment.level), h = texture.LevelHeight(attachment.level);
        if (samples == 0)
        {
            width = w;
            height = h;
            samples = texture.SampleCount();
        }
        if (w != width || h != height || texture.SampleCount() != samples)
            return false;
        const MTLTexture* resolve = attachment.resolveTexture.get();
        return resolve == nullptr || (resolve->SampleCount() == 1 && resolve->PixelFormat() == texture.PixelFormat() && resolve->Width() == w && resolve->Height() == h);
    };
    bool valid = true;
    for (const MTLRenderPassColorAttachmentDescriptor& color : descriptor.colorAttachments)
        valid = valid && fits(color);
    valid = valid && fits(descriptor.depthAttachment) && fits(descriptor.stencilAttachment);
    if (!valid)
    {
        if (m_Device != nullptr)
            m_Device->ReportValidationError("render pass attachments disagree in size, sample count or resolve format");
        return nullptr;
    }
    return std::static_pointer_cast<MTLRenderCommandEncoder>(OpenEncoder(std::make_shared<MTLRenderCommandEncoder>(this, descriptor)));
}

std::shared_ptr<MTLComputeCommandEncoder> MTLCommandBuffer::ComputeCommandEncoder()
{
    return std::static_pointer_cast<MTLComputeCommandEncoder>(OpenEncoder(std::make_shared<MTLComputeCommandEncoder>(this)));
}

std::shared_ptr<MTLBlitCommandEncoder> MTLCommandBuffer::BlitCommandEncoder()
{
    return std::static_pointer_cast<MTLBlitCommandEncoder>(OpenEncoder(std::make_shared<MTLBlitCommandEncoder>(this)));
}

std::shared_ptr<MTLCommandEncoder> MTLCommandBuffer::OpenEncoder(std::shared_ptr<MTLCommandEncoder> encoder)
{
    // Must come before the push: once listed, the new encoder would itself count as the open one
    // and be refused.
    if (!CanEncode(encoder->Kind()))
        return nullptr;
    // The list shares ownership, so CanEncode and Commit can still ask an encoder whether it ended
    // after the caller has let go of it.
    m_Commands.push_back({MTLRecordedCommand::kEncoder, std::string(), nullptr, nullptr, nullptr, encoder});
    return encoder;
}

bool MTLCommandBuffer::CanEncode(const char* what)
{
    std::string problem;
    if (IsCommitted())
        problem = "encoding after commit";
    // Only one encoder may be open at a time. If the buffer is also committed, the open encoder
    // replaces that message, so one problem is reported.
    for (const MTLRecordedCommand& command : m_Commands)
    {
        if (command.kind == MTLRecordedCommand::kEncoder && !command.encoder->IsEnded())
            problem = std::string("another encoder (") + command.encoder->Kind() + ") is open";
    }
    if (problem.empty())
        return true;
    if (m_Device != nullptr)
        m_Device->ReportValidationError(std::string(what) + " refused: " + problem);
    return false;
}

void MTLCommandBuffer::AddCompletedHandler(Handler handler)
{
    // ExecuteOnGPU takes the handler list once, so a handler added after commit could miss its
    // call.
    if (IsCommitted())
    {
        if (m_Device != nullptr)
            m_Device->ReportValidationError("addCompletedHandler: after commit");
        return;
    }
    m_CompletedHandlers.push_back(std::move(handler));
}

void MTLCommandBuffer::Enqueue()
{
    if (IsEnqueued())
        return;
    SetStatus(MTLCommandBufferStatusEnqueued);
    m_Commands.push_back({MTLRecordedCommand::kEnqueue, std::string(), nullptr, nullptr, nullptr, nullptr});
}

void MTLCommandBuffer::Commit()
{
    if (IsCommitted())
        return;
    for (const MTLRecordedCommand& command : m_Commands)
    {
        // An open encoder is reported, but the commit still goes ahead.
        if (command.kind == MTLRecordedCommand::kEncoder && !command.encoder->IsEnded() && m_Device != nullptr)
            m_Device->ReportValidationError(std::string("commit with an open ") + command.encoder->Kind() + " encoder");
    }
    m_Commands.push_back({MTLRecordedCommand::kCommit, std::string(), nullptr, nullptr, nullptr, nullptr});
    // Both statuses are set before the submit. Set afterwards, Scheduled could overwrite the
    // Completed of a GPU that had already finished, leaving WaitUntilCompleted blocked.
    SetStatus(MTLCommandBufferStatusCommitted);
    SetStatus(MTLCommandBufferStatusScheduled);
    // The GPU keeps the buffer alive until it is done with it; a buffer no one shares, or one
    // without a device, finishes at once.
    std::shared_ptr<MTLCommandBuffer> self = weak_from_this().lock();
    if (m_Device == nullptr || self == nullptr)
    {
        // Runs on the calling thread, so the handlers have returned before Commit does.
        ExecuteOnGPU();
        return;
    }
    m_Device->GPU().Submit(std::move(self));
}

namespace
{
// One flag per thread: only work on the thread inside ExecuteOnGPU sees it set.
thread_local bool t_RunningUnseenWork = false;
}

bool MTLCommandBuffer::RunningUnseenWork()
{
    return t_RunningUnseenWork;
}

void MTLCommandBuffer::ExecuteOnGPU()
{
    bool unseen = false;
    // Looks ahead at the presents, since the flag must be known before the work runs. One unseen
    // drawable marks all of the buffer's work.
    for (const MTLRecordedCommand& command : m_Commands)
    {
        if (command.kind == MTLRecordedCommand::kPresentDrawable && command.drawable != nullptr && command.drawable->Texture() != nullptr)
            unseen = unseen || command.drawable->Texture()->IsUnseen();
    }
    t_RunningUnseenWork = unseen;
    for (const std::function<void()>& work : m_GPUWork)
        work();
    t_RunningUnseenWork = false;
    m_GPUWork.clear();
    // Presents follow the work that draws their contents and precede the final status, so whoever
    // sees completion finds the drawables marked.
    for (const MTLRecordedCommand& command : m_Commands)
    {
        if (command.kind == MTLRecordedCommand::kPresentDrawable)
            command.drawable->MarkPresented();
    }
    // Set before the handlers run, so they read the final status. A thread in WaitUntilCompleted
    // may therefore wake before they have finished.
    SetStatus(m_FailOnGPU ? MTLCommandBufferStatusError : MTLCommandBufferStatusCompleted);
    // Moved into a local so the handlers are destroyed on return; one that captured a shared
    // pointer to this buffer would otherwise keep it alive.
    std::vector<Handler> handlers = std::move(m_CompletedHandlers);
    for (Handler& handler : handlers)
        handler(*this);
}

void MTLCommandBuffer::WaitUntilScheduled()
{
    std::unique_lock<std::mutex> hold(m_StatusLock);
    m_StatusChanged.wait(hold, [this]() { return m_Status >= MTLCommandBufferStatusScheduled; });
}

void MTLCommandBuffer::WaitUntilCompleted()
{
    std::unique_lock<std::mutex> hold(m_StatusLock);
    // Compares by order, so Error, which ranks above Completed, also ends the wait. A buffer
    // already finished returns at once.
    m_StatusChanged.wait(hold, [this]() { return m_Status >= MTLCommandBufferStatusCompleted; });
}

MTLCommandBufferStatus MTLCommandBuffer::Status() const
{
    std::lock_guard<std::mutex> hold(m_StatusLock);
    return m_Status;
}

void MTLCommandBuffer::SetStatus(MTLCommandBufferStatus status)
{
    {
        // Changing the status under the lock keeps a waiter from missing it between its test and
        // its sleep. The lock is released before the notify so that woken threads can take it.
        std::lock_guard<std::mutex> hold(m_StatusLock);
        m_Status = status;
    }
    m_StatusChanged.notify_all();
}

MTLCommandQueue::MTLCommandQueue(MTLDevice* device)
    : MTLObject(CensusOf(device))
    , m_Device(device)
{
}

std::shared_ptr<MTLCommandBuffer> MTLCommandQueue::CommandBuffer()
{
    // Shared ownership matters here: Commit submits to the GPU only when weak_from_this finds an
    // owner.
    std::shared_ptr<MTLCommandBuffer> buffer = std::make_shared<MTLCommandBuffer>(m_Device);
    m_LastBuffer = buffer;
    ++m_BufferCount;
    return buffer;
}
