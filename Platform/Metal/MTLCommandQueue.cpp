#include "Platform/Metal/MTLCommandQueue.h"

#include "Platform/Metal/CAMetalLayer.h"

void MTLCommandBuffer::RecordRenderPass(std::string label, std::shared_ptr<MTLTexture> target, std::shared_ptr<MTLTexture> source)
{
    m_Commands.push_back({MTLRecordedCommand::kRenderPass, std::move(label), std::move(target), std::move(source), nullptr});
}

void MTLCommandBuffer::PresentDrawable(std::shared_ptr<CAMetalDrawable> drawable)
{
    m_Commands.push_back({MTLRecordedCommand::kPresentDrawable, std::string(), nullptr, nullptr, std::move(drawable)});
}

void MTLCommandBuffer::Enqueue()
{
    if (m_Enqueued)
        return;
    m_Enqueued = true;
    m_Commands.push_back({MTLRecordedCommand::kEnqueue, std::string(), nullptr, nullptr, nullptr});
}

void MTLCommandBuffer::Commit()
{
    if (m_Committed)
        return;
    m_Enqueued = true;
    m_Committed = true;
    m_Commands.push_back({MTLRecordedCommand::kCommit, std::string(), nullptr, nullptr, nullptr});
    for (const MTLRecordedCommand& command : m_Commands)
    {
        if (command.kind == MTLRecordedCommand::kPresentDrawable)
            command.drawable->MarkPresented();
    }
}

std::shared_ptr<MTLCommandBuffer> MTLCommandQueue::CommandBuffer()
{
    std::shared_ptr<MTLCommandBuffer> buffer = std::make_shared<MTLCommandBuffer>();
    m_LastBuffer = buffer;
    ++m_BufferCount;
    return buffer;
}
