#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// Byte storage with 64-byte alignment under its own label, such as the command storage of a
// rendering command buffer.
struct AlignedByteBuffer
{
    MemLabelId label = kMemDefault;
    uint8_t* storage = nullptr;  // null while capacity is 0
    uint64_t capacity = 0;       // bytes allocated
    uint64_t length = 0;         // bytes in use, at most capacity
    uint64_t userWord = 0;       // kept alongside and copied with the buffer
};

// Makes target (empty) a copy of source: same label, capacity, length and word, new storage of
// the full capacity holding the used bytes. False, with target left empty, when storage cannot be
// had.
bool CopyAlignedByteBuffer(AlignedByteBuffer& target, const AlignedByteBuffer& source);
// Frees the storage under its label and empties the buffer.
void DestroyAlignedByteBuffer(AlignedByteBuffer& buffer);
