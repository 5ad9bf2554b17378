#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

// One per thread: serves TempAlloc last-in-first-out from one system block; what does not fit
// goes to the overflow label.
//
// Every stack block has a 16-byte header in front of it: the previous top at -16 and the word
// (size << 1) | freed at -8. A block freed below the top only gets its freed flag; its room
// comes back when the blocks above it are gone.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(uint64_t blockSize, MemLabelId overflowLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    uint64_t GetPtrSize(const void* pointer) const override;
    void EndFrame(bool cleanup) override;

    MemLabelId GetOverflowLabel() const { return m_OverflowLabel; }

private:
    bool InBlock(const void* pointer) const;
    uint8_t* StackEnd() const;
    BaseAllocator* OverflowAllocator() const;
    void* ReallocateInBlock(void* pointer, uint64_t size, uint64_t alignment);

    uint8_t* m_Block = nullptr;        // system block holding the stack; null if the system refused it
    uint64_t m_BlockSize = 0;
    uint64_t m_ConfiguredBlockSize = 0;
    MemLabelId m_OverflowLabel;
    uint8_t* m_Top = nullptr;          // most recent live-or-pending block; null when empty
};
