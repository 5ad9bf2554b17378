/*
 * Keeps one list of command buffers per event and replays the matching ones when the rendering
 * code reaches that event. Each attachment owns a reference to its buffer: adding takes it, and
 * removal or destruction gives it back, while copying a context creates new buffers instead of
 * sharing them. A buffer meant for another queue gets a device fence before it goes to the
 * executor.
 */
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecutor.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// A buffer for another queue waits for what the graphics queue did before it and makes the
// graphics queue wait for it in turn; the devices here have one queue and ignore the fence.
void FenceAsyncQueue(const RenderingCommandBuffer& buffer)
{
    AsyncGPUReadbackManager* pool = GetAsyncGPUReadbackManager();
    // The graphics queue needs no fence against itself, and without a pool or a device none can be
    // made.
    if (buffer.GetExecutionQueue() == RenderingCommandBuffer::kGraphicsQueue || pool == nullptr || !IsGfxDevice())
        return;
    AsyncGPUReadbackRequest* fence = pool->CreateRequest();
    GfxDevice& device = GetGfxDevice();
    GfxGPUFenceRecord* record = AsDeviceFenceRecord(fence);
    device.BeginGPUEvent(record, 1);
    device.SetGPUEventInfo(buffer.GetExecutionQueue());
    device.EndGPUEvent(record, 0);
}
}

// A negative count becomes 0, which leaves no valid event, so every attachment is refused.
RenderEventsContext::RenderEventsContext(int32_t eventCount)
    : m_Events(kMemDynamicArray)
    , m_EventCount(eventCount > 0 ? eventCount : 0)
{
    // The lists are built up front, so an event that passes IsEvent can index m_Events directly.
    for (int32_t event = 0; event < m_EventCount; ++event)
        m_Events.emplace_back(kMemDynamicArray);
}

RenderEventsContext::RenderEventsContext(const RenderEventsContext& source)
    : RenderEventsContext(source.m_EventCount)
{
    for (int32_t event = 0; event < m_EventCount; ++event)
    {
        for (const Attachment& attachment : source.m_Events[event])
        {
            const MemLabelId label = attachment.buffer->GetMemoryLabel();
            // The new buffer's initial reference becomes the attachment's own, so there is no
            // Retain as in AddCommandBuffer. A buffer attached twice in the source becomes two
            // separate copies.
            m_Events[event].push_back(Attachment { NewObjectWithLabel<RenderingCommandBuffer>(label, label, *attachment.buffer), attachment.mask });
        }
    }
}

RenderEventsContext::~RenderEventsContext()
{
    RemoveAllCommandBuffers();
}

void RenderEventsContext::AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, int32_t mask)
{
    if (!IsEvent(event) || buffer == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot attach a command buffer to event %d of %d events%s", event, m_EventCount,
            buffer == nullptr ? ": the buffer is null" : "");
        return;
    }
    // Duplicates are not looked for: a buffer attached twice holds two references and runs twice.
    buffer->Retain();
    m_Events[event].push_back(Attachment { buffer, mask });
}

void RenderEventsContext::RemoveCommandBuffers(int32_t event)
{
    if (!IsEvent(event))
        return;
    // Released after the list is empty, so a destructor that reaches this context sees it so.
    dynamic_array<Attachment> removed(m_Events[event]);
    m_Events[event].clear_dealloc();
    for (const Attachment& attachment : removed)
        attachment.buffer->Release();
}

void RenderEventsContext::RemoveAllCommandBuffers()
{
    for (int32_t event = 0; event < m_EventCount; ++event)
        RemoveCommandBuffers(event);
}

int32_t RenderEventsContext::CommandBufferCount() const
{
    size_t count = 0;
    for (const dynamic_array<Attachment>& attachments : m_Events)
        count += attachments.size();
    return static_cast<int32_t>(count);
}

dynamic_array<RenderingCommandBuffer*> RenderEventsContext::GetCommandBuffers(int32_t event) const
{
    dynamic_array<RenderingCommandBuffer*> buffers(kMemDynamicArray);
    if (!IsEvent(event))
        return buffers;
    // The pointers carry no added reference, so they are good only while an attachment or another
    // holder keeps the buffers.
    for (const Attachment& attachment : m_Events[event])
        buffers.push_back(attachment.buffer);
    return buffers;
}

void RenderEventsContext::ExecuteCommandBuffers(int32_t event, int32_t mask, ShaderPassContext& context, RenderNodeQueue* queue) const
{
    if (!IsEvent(event))
        return;
    // The list is walked in place, so a callback run by one of these buffers must not add or
    // remove attachments of this event.
    for (const Attachment& attachment : m_Events[event])
    {
        // An attachment with mask 0 shares no bit with anything and never runs; one with mask -1
        // runs for any mask but 0.
        if ((attachment.mask & mask) == 0)
            continue;
        FenceAsyncQueue(*attachment.buffer);
        CommandBufferExecutor::ExecuteOnce(*attachment.buffer, context, queue, attachment.buffer->GetExecutionQueue());
    }
}
