/*
 * Decides where scratch memory comes from and gives back the part that was taken from the
 * temporary allocator.
 */
#include "Runtime/Allocator/LabelledBlock.h"

LabelledBlock::~LabelledBlock()
{
    FreeLabelledBlock(*this);
}

void FreeLabelledBlock(LabelledBlock& block)
{
    FreeWithLabel(block.pointer, block.label);
    // Cleared so that the destructor, coming after an early free, finds nothing left to free.
    block.pointer = nullptr;
}

void* ScratchAllocate(uint64_t size, uint64_t alignment, LabelledBlock& block, void* stackMemory, int line)
{
    if (size == 0)
        return nullptr;
    if (size < kScratchStackLimit)
        return stackMemory;
    block.pointer = AllocateWithLabel(size, alignment, kMemTempAlloc, 0, "", line);
    block.label = kMemTempAlloc;
    return block.pointer;
}
