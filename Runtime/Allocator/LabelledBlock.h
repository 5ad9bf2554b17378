#pragma once

#include <cstdint>

#include "Runtime/Allocator/Memory.h"

// Holds one temporary block for the length of a scope and frees it under the label it was
// allocated with when the scope ends, however it ends. A holder that took nothing frees nothing.
struct LabelledBlock
{
    void* pointer = nullptr;
    MemLabelId label = kMemDefault;

    LabelledBlock() = default;
    LabelledBlock(const LabelledBlock&) = delete;
    LabelledBlock& operator=(const LabelledBlock&) = delete;
    ~LabelledBlock();
};

void FreeLabelledBlock(LabelledBlock& block);

// Scratch memory of n bytes for one scope: none for 0, the caller's stack below 2,000 bytes
// (stackMemory, 16-aligned), TempAlloc from 2,000 on, held by the block.
void* ScratchAllocate(uint64_t size, uint64_t alignment, LabelledBlock& block, void* stackMemory, int line);

inline constexpr uint64_t kScratchStackLimit = 2000;

// Declares `name` as a T* to scratch room for count elements, freed when the scope ends.
#define VOREL_SCRATCH(name, T, count)                                                               \
    LabelledBlock name##Block;                                                                      \
    const uint64_t name##Bytes = static_cast<uint64_t>(count) * sizeof(T);                          \
    T* name = static_cast<T*>(ScratchAllocate(name##Bytes, alignof(T), name##Block,                 \
        (name##Bytes != 0 && name##Bytes < kScratchStackLimit)                                      \
            ? __builtin_assume_aligned(__builtin_alloca_with_align((name##Bytes + 15) & ~uint64_t(15), 128), 16) \
            : nullptr,                                                                              \
        __LINE__))
