#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAMetalDrawable;
class MTLDevice;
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
    };
    Kind kind;
    std::string label;                          // a pass's label
    std::shared_ptr<MTLTexture> target;         // a pass's colour target
    std::shared_ptr<MTLTexture> source;         // a copying pass's source, or null
    std::shared_ptr<CAMetalDrawable> drawable;  // the drawable a present schedules
};

// A command buffer records what is encoded into it; nothing is rasterised. Commit presents the
// drawables it scheduled. Enqueue and commit happen once each; a repeat is ignored.
class MTLCommandBuffer
{
public:
    void RecordRenderPass(std::string label, std::shared_ptr<MTLTexture> target, std::shared_ptr<MTLTexture> source = nullptr);
    void PresentDrawable(std::shared_ptr<CAMetalDrawable> drawable);
    void Enqueue();
    void Commit();

    bool IsEnqueued() const { return m_Enqueued; }
    bool IsCommitted() const { return m_Committed; }
    const std::vector<MTLRecordedCommand>& Commands() const { return m_Commands; }

private:
    std::vector<MTLRecordedCommand> m_Commands;
    bool m_Enqueued = false;
    bool m_Committed = false;
};

class MTLCommandQueue
{
public:
    explicit MTLCommandQueue(MTLDevice* device) : m_Device(device) {}

    MTLCommandQueue(const MTLCommandQueue&) = delete;
    MTLCommandQueue& operator=(const MTLCommandQueue&) = delete;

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
