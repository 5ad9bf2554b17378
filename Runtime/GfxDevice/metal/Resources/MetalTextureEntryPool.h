#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

struct MetalTextureEntry;

// Fixed-size blocks of texture entries, so that a texture costs no heap allocation of its own.
// Blocks of 255 entries are chained and kept until the pool goes; a free entry's first byte
// links to the next free one of its block. One thread at a time.
class MetalTextureEntryPool
{
public:
    enum { kEntriesPerBlock = 255 };

    explicit MetalTextureEntryPool(MemLabelId label = kMemGfxDevice) : m_Label(label) {}
    ~MetalTextureEntryPool();
    MetalTextureEntryPool(const MetalTextureEntryPool&) = delete;
    MetalTextureEntryPool& operator=(const MetalTextureEntryPool&) = delete;

    // A new, zeroed entry.
    MetalTextureEntry* Allocate();
    // Destroys an entry of this pool; null is ignored.
    void Free(MetalTextureEntry* entry);
    size_t GetBlockCount() const;

private:
    struct Block;

    Block* FindOwner(const MetalTextureEntry* entry) const;
    Block* NewBlock();

    Block* m_First = nullptr;
    Block* m_Current = nullptr;    // the block the last allocation came from
    Block* m_LastFreed = nullptr;  // the block the last free went to
    MemLabelId m_Label;
};

// The pool the Metal device's texture entries come from; made on first use, gone at exit.
MetalTextureEntryPool& GetMetalTextureEntryPool();
