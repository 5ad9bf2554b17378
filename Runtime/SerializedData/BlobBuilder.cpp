/*
 * Builds a relocatable block of bytes by appending structures to the output buffer and writing
 * values into the innermost open one. Each open structure keeps its start and a cursor relative to
 * it, and values move only that cursor. A non-null offset pointer stores the distance to the
 * buffer's coming end, where the caller then writes the target. Once that target is complete,
 * ReduceCopy can point the field at equal earlier bytes and cut the new ones off. New bytes are
 * zeroed, so padding compares equal as well.
 */
#include "Runtime/SerializedData/BlobBuilder.h"

namespace
{
uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    // RoundUp(13, 8) is 20 / 8 * 8 = 16; an alignment of 0 or 1 returns the value as it is, which
    // also avoids a division by zero.
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}

void GrowZeroed(dynamic_array<uint8_t>& buffer, uint64_t size)
{
    const size_t oldSize = buffer.size();
    if (size <= oldSize)
        return;
    buffer.resize_uninitialized(static_cast<size_t>(size));
    // The new bytes are cleared only if the buffer really reached the size asked for.
    if (buffer.size() == size)
        memset(buffer.data() + oldSize, 0, buffer.size() - oldSize);
}
}

BlobBuilder::BlobBuilder(dynamic_array<uint8_t>& output, TransferFlags flags, int32_t targetPlatform)
    : TransferBase(flags)
    , m_Output(&output)
    , m_TargetPlatform(targetPlatform)
    , m_RootPending(1)
    , m_ReduceCopy(0)
    , m_WideOffsets(targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 || targetPlatform == -2 ? 1 : 0)
    , m_Structures(kMemSerialization)
{
    // The stack uses the builder's own array as its storage and is then set to empty.
    m_Structures.assign_external(m_InlineStructures, kInlineStructures);
    m_Structures.resize_uninitialized(0);
}

void BlobBuilder::Push(size_t size, const void* source, size_t alignment)
{
    const uint64_t start = RoundUp(m_Output->size(), alignment);
    m_Structures.push_back(OpenStructure { start, 0, source, size });
    GrowZeroed(*m_Output, start + size);
    // A structure is open now, so the values that follow go into it instead of opening their own.
    m_RootPending = 0;
}

void BlobBuilder::Pop()
{
    if (!m_Structures.empty())
        m_Structures.pop_back();
}

void BlobBuilder::AlignCursor(size_t alignment)
{
    if (m_Structures.empty())
        return;
    OpenStructure& structure = m_Structures.back();
    // Rounds the position in the whole buffer, then makes it relative again: start 4, written 5
    // and alignment 8 give 16 - 4 = 12.
    structure.written = RoundUp(structure.start + structure.written, alignment) - structure.start;
}

void BlobBuilder::WriteValue(const void* data, size_t size, size_t alignment)
{
    OpenStructure& structure = m_Structures.back();
    // Here the rounding is relative to the structure's start, so the value is aligned in the
    // buffer only as far as that start is.
    const uint64_t position = structure.start + RoundUp(structure.written, alignment);
    GrowZeroed(*m_Output, position + size);
    // If the buffer could not grow, nothing is copied and the cursor stays where it was.
    if (m_Output->size() < position + size)
        return;
    memcpy(m_Output->data() + position, data, size);
    structure.written = position + size - structure.start;
}

void BlobBuilder::TransferOffsetPtr(bool nonNull, BlobOffsetReport* report, size_t targetAlignment)
{
    m_RootPending = nonNull ? 1 : 0;
    if (m_Structures.empty())
        Push(m_WideOffsets ? 8 : 4, nullptr, m_WideOffsets ? 8 : 4);
    OpenStructure& structure = m_Structures.back();
    const uint64_t target = RoundUp(m_Output->size(), targetAlignment);
    const uint64_t field = structure.start + structure.written;
    // In a 16-byte structure at 0, a field at 8 with its target at 16 stores 8; being relative, it
    // stays valid wherever the block is loaded.
    const int64_t offset = nonNull ? static_cast<int64_t>(target - field) : 0;
    const size_t width = m_WideOffsets ? 8 : 4;
    GrowZeroed(*m_Output, field + width);
    if (m_WideOffsets)
        memcpy(m_Output->data() + field, &offset, 8);
    else
    {
        const int32_t narrow = static_cast<int32_t>(offset);
        memcpy(m_Output->data() + field, &narrow, 4);
    }
    structure.written += width;
    // The size is taken before any padding for the target, so cutting back to it later removes
    // that padding too.
    if (report != nullptr)
        *report = nonNull ? BlobOffsetReport { field, target, m_Output->size() } : BlobOffsetReport { kBlobNullOffset, kBlobNullOffset, kBlobNullOffset };
}

void BlobBuilder::ReduceCopy(const BlobOffsetReport& report, size_t step)
{
    if (!m_ReduceCopy || report.targetOffset == kBlobNullOffset || report.targetOffset == 0 || step == 0)
        return;
    const uint64_t target = report.targetOffset;
    if (target > m_Output->size() || report.sizeBefore > target)
        return;
    // Everything from the target to the buffer's end counts as the copy, so this must run before
    // anything else is appended.
    const uint64_t length = m_Output->size() - target;
    const uint8_t* bytes = m_Output->data();
    // A candidate must lie wholly in the bytes that stay once the copy is dropped.
    for (uint64_t candidate = 0; candidate < target && candidate + length <= report.sizeBefore; candidate += step)
    {
        if (memcmp(bytes + candidate, bytes + target, static_cast<size_t>(length)) != 0)
            continue;
        // An earlier run in front of the field gives a negative offset: a field at 8 pointing to 0
        // stores -8.
        const int64_t offset = static_cast<int64_t>(candidate) - static_cast<int64_t>(report.fieldOffset);
        if (m_WideOffsets)
            memcpy(m_Output->data() + report.fieldOffset, &offset, 8);
        else
        {
            const int32_t narrow = static_cast<int32_t>(offset);
            memcpy(m_Output->data() + report.fieldOffset, &narrow, 4);
        }
        m_Output->resize_uninitialized(static_cast<size_t>(report.sizeBefore));
        return;
    }
}
