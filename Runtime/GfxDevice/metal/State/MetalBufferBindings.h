#pragma once

#include <cstdint>
#include <memory>

class MTLBuffer;
class MTLComputeCommandEncoder;
class MTLRenderCommandEncoder;

// The buffer in each slot of the three Metal binding stages (0 compute, 1 vertex, 2 fragment) and
// what changed since the last flush. A flush sends one call per stage: an offset-only rebinding
// for a single slot whose buffer stayed (where the device has it), a single binding, or one
// ranged call over the changed slots (untouched slots inside are sent again as they are).
class MetalBufferBindings
{
public:
    enum
    {
        kStageCount = 3,
        kSlotCount = 31,
    };

    // Lowest and highest changed slot; empty when first is -1.
    struct Range
    {
        int32_t first = -1;
        int32_t last = -1;

        bool IsEmpty() const { return first < 0; }
        void Widen(int32_t index);
    };

    // Flushes the stage at once only with flushNow; a new offset of the same buffer flushes unless
    // a buffer change of the stage is pending. Stages or slots out of range are ignored.
    void SetBuffer(int32_t stage, int32_t index, const std::shared_ptr<MTLBuffer>& buffer, uint64_t offset, bool flushNow);
    // Stages clamped to 0..2. The compute stage takes the encoder state's compute encoder, the
    // others the open render encoder; a stage without an encoder keeps its changes.
    void Flush(int32_t firstStage, int32_t lastStage);
    // Forgets every slot and change (InvalidateState).
    void Reset();

    MTLBuffer* BufferAt(int32_t stage, int32_t index) const { return m_Stages[stage].buffers[index].get(); }
    uint64_t OffsetAt(int32_t stage, int32_t index) const { return m_Stages[stage].offsets[index]; }
    const Range& BindingChanges(int32_t stage) const { return m_Stages[stage].bindingChanged; }

private:
    struct Stage
    {
        std::shared_ptr<MTLBuffer> buffers[kSlotCount];
        uint64_t offsets[kSlotCount] = {};
        Range bufferChanged;
        Range bindingChanged;
    };

    void FlushStage(int32_t stage);

    Stage m_Stages[kStageCount];
};
