#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class RenderNodeQueue;
class RenderingCommandBuffer;
struct ShaderPassContext;

// The command buffers attached to the named points (events) of a camera's or a light's
// rendering, in attachment order, each with a mask; an event runs the attachments whose mask
// shares a bit with the mask the rendering code passes. Each attachment holds one reference to
// its buffer. Rendering thread only.
class RenderEventsContext
{
public:
    enum : int32_t
    {
        kCameraEventCount = 25,
        kLightEventCount = 6,
    };

    explicit RenderEventsContext(int32_t eventCount);
    // The same attachments, each with a new copy of its buffer under the buffer's own label.
    RenderEventsContext(const RenderEventsContext& source);
    ~RenderEventsContext();
    RenderEventsContext& operator=(const RenderEventsContext&) = delete;

    // Appends the buffer to the event, taking a reference; an event out of range or a null
    // buffer is refused with an error.
    void AddCommandBuffer(int32_t event, RenderingCommandBuffer* buffer, int32_t mask);
    // Drops the event's attachments; a buffer other holders keep stays alive.
    void RemoveCommandBuffers(int32_t event);
    void RemoveAllCommandBuffers();
    // Attachments over all events.
    int32_t CommandBufferCount() const;
    int32_t GetEventCount() const { return m_EventCount; }
    // The event's buffers in attachment order; empty for an event out of range.
    dynamic_array<RenderingCommandBuffer*> GetCommandBuffers(int32_t event) const;

    // Runs, once each and in order, the event's buffers whose mask shares a bit with mask.
    void ExecuteCommandBuffers(int32_t event, int32_t mask, ShaderPassContext& context, RenderNodeQueue* queue) const;

private:
    struct Attachment
    {
        RenderingCommandBuffer* buffer;
        int32_t mask;
    };
    bool IsEvent(int32_t event) const { return event >= 0 && event < m_EventCount; }

    dynamic_array<dynamic_array<Attachment> > m_Events;
    int32_t m_EventCount;
};
