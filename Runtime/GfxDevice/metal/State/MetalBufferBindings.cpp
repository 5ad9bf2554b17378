/*
 * Filters buffer bindings on their way to the Metal encoder, so that a flush sends just what
 * differs from the cached slots. SetBuffer compares each request with its slot and widens one or
 * both change ranges; FlushStage turns the widened range into a single encoder call and then
 * clears both. bindingChanged covers every slot of bufferChanged, because a new buffer widens both
 * ranges and a new offset widens bindingChanged alone. A flush that finds no encoder returns
 * before the ranges are cleared, so a later flush still sends them.
 */
#include "Runtime/GfxDevice/metal/State/MetalBufferBindings.h"

#include <algorithm>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"

void MetalBufferBindings::Range::Widen(int32_t index)
{
    // An empty range holds -1, which std::min would keep, so the first index has to set both ends.
    // Widening by 7 and then by 3 gives 3..7.
    if (first < 0)
    {
        first = last = index;
        return;
    }
    first = std::min(first, index);
    last = std::max(last, index);
}

void MetalBufferBindings::SetBuffer(int32_t stage, int32_t index, const std::shared_ptr<MTLBuffer>& buffer, uint64_t offset, bool flushNow)
{
    if (stage < 0 || stage >= kStageCount || index < 0 || index >= kSlotCount)
        return;
    Stage& slots = m_Stages[stage];
    if (slots.buffers[index] != buffer)
    {
        slots.buffers[index] = buffer;
        slots.offsets[index] = offset;
        slots.bufferChanged.Widen(index);
        slots.bindingChanged.Widen(index);
        if (flushNow)
            FlushStage(stage);
        return;
    }
    if (slots.offsets[index] != offset)
    {
        slots.offsets[index] = offset;
        slots.bindingChanged.Widen(index);
        // With a buffer change still pending, the new offset waits and leaves in the same call as
        // that buffer.
        if (!slots.bufferChanged.IsEmpty() && !flushNow)
            return;
        FlushStage(stage);
        return;
    }
    if (flushNow)
        FlushStage(stage);
}

void MetalBufferBindings::Flush(int32_t firstStage, int32_t lastStage)
{
    for (int32_t stage = std::max(firstStage, 0); stage <= std::min(lastStage, int32_t(kStageCount) - 1); ++stage)
        FlushStage(stage);
}

void MetalBufferBindings::FlushStage(int32_t stage)
{
    Stage& slots = m_Stages[stage];
    const Range range = slots.bindingChanged;
    if (range.IsEmpty())
        return;
    MetalEncoderState& state = GetMetalEncoderState();
    std::shared_ptr<MTLComputeCommandEncoder> compute;
    MTLRenderCommandEncoder* render = nullptr;
    if (stage == 0)
        compute = state.GetComputeEncoder();
    else
        render = state.RenderEncoder().get();
    if (compute == nullptr && render == nullptr)
        return;
    const int32_t first = range.first;
    // Both ends are included: slots 3..7 give a count of 5, read from the arrays starting at slot
    // 3.
    const uint64_t count = uint64_t(range.last - range.first + 1);
    // The offset-only call depends on the encoder already holding this slot's buffer, so a pending
    // buffer change rules it out.
    if (count == 1 && slots.bufferChanged.IsEmpty() && GetGraphicsCaps().metal[kMetalCapsOffsetOnlyRebinding])
    {
        if (compute != nullptr)
            compute->SetBufferOffset(slots.offsets[first], uint64_t(first));
        else if (stage == 1)
            render->SetVertexBufferOffset(slots.offsets[first], uint64_t(first));
        else
            render->SetFragmentBufferOffset(slots.offsets[first], uint64_t(first));
    }
    else if (count == 1)
    {
        if (compute != nullptr)
            compute->SetBuffer(slots.buffers[first], slots.offsets[first], uint64_t(first));
        else if (stage == 1)
            render->SetVertexBuffer(slots.buffers[first], slots.offsets[first], uint64_t(first));
        else
            render->SetFragmentBuffer(slots.buffers[first], slots.offsets[first], uint64_t(first));
    }
    else
    {
        if (compute != nullptr)
            compute->SetBuffers(&slots.buffers[first], &slots.offsets[first], uint64_t(first), count);
        else if (stage == 1)
            render->SetVertexBuffers(&slots.buffers[first], &slots.offsets[first], uint64_t(first), count);
        else
            render->SetFragmentBuffers(&slots.buffers[first], &slots.offsets[first], uint64_t(first), count);
    }
    slots.bufferChanged = Range();
    slots.bindingChanged = Range();
}

void MetalBufferBindings::Reset()
{
    // With the cached pointers cleared, the next non-null buffer counts as changed in SetBuffer
    // and is sent, even if the same one was bound before.
    for (Stage& slots : m_Stages)
        slots = Stage();
}
