/*
 * Hands out texture entries from chained blocks and takes them back through a free list kept
 * inside the unused entries themselves. Allocate tries the block it used last, then the first
 * block in the chain with room, then appends a new one; Free finds the owning block by address and
 * pushes the entry onto that block's list. Blocks are released by the destructor alone, so the
 * address of an entry stays stable.
 */
#include "Runtime/GfxDevice/metal/Resources/MetalTextureEntryPool.h"

#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"

struct MetalTextureEntryPool::Block
{
    // Raw bytes, so no entry is constructed until Allocate places one here; the alignment holds
    // for each slot because an object's size is a multiple of its alignment.
    alignas(MetalTextureEntry) unsigned char entries[kEntriesPerBlock][sizeof(MetalTextureEntry)];
    Block* next = nullptr;
    uint8_t freeHead = 0;
    uint8_t freeCount = kEntriesPerBlock;

    Block()
    {
        // Links each slot to the next: slot 0 holds 1, slot 253 holds 254. Slot 254 holds 255,
        // which is no slot, and freeCount reaches 0 before it could be followed.
        for (int index = 0; index < kEntriesPerBlock; ++index)
            entries[index][0] = uint8_t(index + 1);
    }
    bool Owns(const MetalTextureEntry* entry) const
    {
        const unsigned char* address = reinterpret_cast<const unsigned char*>(entry);
        return address >= entries[0] && address < entries[0] + sizeof(entries);
    }
};

MetalTextureEntryPool::~MetalTextureEntryPool()
{
    // Entries still allocated belong to ids nobody deleted; their textures go with the pool.
    for (Block* block = m_First; block != nullptr;)
    {
        bool free[kEntriesPerBlock] = {};
        for (uint8_t index = block->freeHead, count = 0; count < block->freeCount; ++count)
        {
            free[index] = true;
            index = block->entries[index][0];
        }
        for (int index = 0; index < kEntriesPerBlock; ++index)
        {
            if (!free[index])
                std::launder(reinterpret_cast<MetalTextureEntry*>(block->entries[index]))->~MetalTextureEntry();
        }
        Block* next = block->next;
        DeleteObjectWithLabel(block, m_Label);
        block = next;
    }
}

MetalTextureEntryPool::Block* MetalTextureEntryPool::NewBlock()
{
    Block* block = NewObjectWithLabel<Block>(m_Label);
    // Appending keeps older blocks first, so Allocate's search fills their gaps first.
    Block** tail = &m_First;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = block;
    return block;
}

MetalTextureEntry* MetalTextureEntryPool::Allocate()
{
    Block* block = m_Current != nullptr && m_Current->freeCount != 0 ? m_Current : nullptr;
    for (Block* candidate = m_First; block == nullptr && candidate != nullptr; candidate = candidate->next)
    {
        if (candidate->freeCount != 0)
            block = candidate;
    }
    if (block == nullptr)
        block = NewBlock();
    m_Current = block;
    const uint8_t index = block->freeHead;
    // The link must be read before the constructor overwrites the slot's first byte.
    block->freeHead = block->entries[index][0];
    --block->freeCount;
    return new (block->entries[index]) MetalTextureEntry();
}

MetalTextureEntryPool::Block* MetalTextureEntryPool::FindOwner(const MetalTextureEntry* entry) const
{
    if (m_LastFreed != nullptr && m_LastFreed->Owns(entry))
        return m_LastFreed;
    for (Block* block = m_First; block != nullptr; block = block->next)
    {
        if (block->Owns(entry))
            return block;
    }
    return nullptr;
}

void MetalTextureEntryPool::Free(MetalTextureEntry* entry)
{
    if (entry == nullptr)
        return;
    Block* block = FindOwner(entry);
    if (block == nullptr)
        return;
    // The destructor runs first, since the link then reuses the entry's first byte.
    entry->~MetalTextureEntry();
    unsigned char* storage = reinterpret_cast<unsigned char*>(entry);
    const uint8_t index = uint8_t((storage - block->entries[0]) / sizeof(MetalTextureEntry));
    storage[0] = block->freeHead;
    block->freeHead = index;
    ++block->freeCount;
    m_LastFreed = block;
}

size_t MetalTextureEntryPool::GetBlockCount() const
{
    size_t count = 0;
    for (const Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

MetalTextureEntryPool& GetMetalTextureEntryPool()
{
    static MetalTextureEntryPool s_Pool;
    return s_Pool;
}
