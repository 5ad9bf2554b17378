#pragma once

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"

namespace anvora::memory
{
// Bump allocation inside a chain of blocks, freed only all at once: the allocator of a blob. Each
// block starts with its 24-byte header; only the last block is allocated from, and a request that
// does not fit there abandons its tail and chains a new block.
class ChainedAllocator final : public RuntimeBaseAllocator
{
public:
    struct Block
    {
        Block* next;          // null for the last block
        uint8_t* dataStart;   // the first usable byte
        size_t capacity;      // usable bytes from dataStart
    };
    static_assert(sizeof(Block) == 24);

    ChainedAllocator(size_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    ~ChainedAllocator() { Release(); }

    // Null, with the chain kept, when a new block cannot be had.
    void* Allocate(size_t size, size_t alignment) override;
    void Deallocate(void*) override {}

    // Makes the next size bytes come from one new block of exactly that capacity; nothing changes
    // for size 0 or when the block cannot be had.
    void Reserve(size_t size);
    // Frees every block.
    void Release();

    const Block* GetFirstBlock() const { return m_First; }
    const Block* GetLastBlock() const { return m_Last; }
    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    // A block of capacity bytes whose data start is aligned to alignment; null on failure.
    Block* NewBlock(size_t capacity, size_t alignment);
    void Append(Block* block);

    Block* m_First = nullptr;
    Block* m_Last = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
    MemLabelId m_Label;
};
}
