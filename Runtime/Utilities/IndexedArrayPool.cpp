/*
 * Hands out indices and keeps each registered array and bit set large enough for them. Allocate
 * takes a waiting freed index or the next new one, calling Grow first when the capacity is used
 * up, and ApplyAllocation then updates that index's bits and elements; Free updates them again and
 * queues the index. Entries store the address of the owner's pointer, so that variable must stay
 * in place until it is unregistered.
 */
#include "Runtime/Utilities/IndexedArrayPool.h"

#include <cstring>

#include "Runtime/Utilities/BitUtility.h"

namespace
{
const uint64_t kStorageAlignment = 16;

uint64_t BitSetBytes(int32_t capacity)
{
    return uint64_t(BitSetWordCount(static_cast<uint32_t>(capacity))) * sizeof(uint32_t);
}

void CopyTemplate(void* array, uint32_t elementSize, int32_t index, const void* elementTemplate)
{
    if (elementTemplate != nullptr)
        memcpy(static_cast<uint8_t*>(array) + uint64_t(index) * elementSize, elementTemplate, elementSize);
}

// Frees the storage registered for the owner's pointer, sets the pointer to null and removes
// the entry, the last entry taking its place.
template<class Entry, class Element>
void RemoveRegistration(dynamic_array<Entry>& entries, Element** Entry::*ownerField, Element** owner)
{
    for (Entry& entry : entries)
    {
        // Matched by the address of the owner's pointer, since the storage it points to can move
        // when the pool grows.
        if (entry.*ownerField != owner)
            continue;
        FreeWithLabel(*owner, kMemDefault);
        *owner = nullptr;
        entry = entries.back();
        entries.pop_back();
        return;
    }
}
}

IndexedArrayPool::IndexedArrayPool()
    : m_Capacity(0)
    , m_HighWaterMark(0)
    , m_SharedSetBitCount(0)
    , m_ReuseDelay(0)
    , m_FreeCursor(0)
{
}

IndexedArrayPool::~IndexedArrayPool()
{
}

int32_t IndexedArrayPool::Allocate()
{
    int32_t index;
    // More than m_ReuseDelay freed indices must be waiting. With a delay of 2, the first two frees
    // are held back and the third releases the oldest.
    if (m_ReuseDelay + m_FreeCursor < static_cast<int32_t>(m_FreeList.size()))
    {
        index = TakeFreedIndex();
    }
    else
    {
        if (m_HighWaterMark >= m_Capacity && !Grow())
            return -1;
        index = m_HighWaterMark++;
    }
    ApplyAllocation(index);
    return index;
}

int32_t IndexedArrayPool::TakeFreedIndex()
{
    // Without a delay the list is a stack, taken from the back; with one it is a queue read at
    // m_FreeCursor.
    if (m_ReuseDelay == 0)
    {
        int32_t index = m_FreeList.back();
        m_FreeList.pop_back();
        return index;
    }
    int32_t index = m_FreeList[m_FreeCursor++];
    // Drop the consumed prefix once it is at least as long as both the delay and what is left.
    int32_t remaining = static_cast<int32_t>(m_FreeList.size()) - m_FreeCursor;
    // With a delay of 2 and five entries, the third take leaves the cursor at 3 and two entries
    // remaining, so three are erased. Waiting this long means an erase never shifts more entries
    // than it removes.
    if (m_FreeCursor >= m_ReuseDelay && m_FreeCursor >= remaining)
    {
        m_FreeList.erase(m_FreeList.begin(), m_FreeList.begin() + m_FreeCursor);
        m_FreeCursor = 0;
    }
    return index;
}

bool IndexedArrayPool::ResizeStorage(void** storage, uint64_t oldBytes, uint64_t newBytes)
{
    // Common for bit sets: capacities 1 to 32 all need a single word.
    if (newBytes == oldBytes)
        return true;
    void* grown = ReallocateWithLabel(*storage, newBytes, kStorageAlignment, kMemDefault, 0, "", __LINE__);
    // The owner's pointer is left unchanged on failure.
    if (grown == nullptr)
        return false;
    // Bits and elements of indices not yet handed out start as zero.
    if (newBytes > oldBytes)
        memset(static_cast<uint8_t*>(grown) + oldBytes, 0, newBytes - oldBytes);
    *storage = grown;
    return true;
}

bool IndexedArrayPool::Grow()
{
    int32_t newCapacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    for (const BitSetEntry& entry : m_BitSets)
    {
        void** words = reinterpret_cast<void**>(entry.words);
        if (!ResizeStorage(words, BitSetBytes(m_Capacity), BitSetBytes(newCapacity)))
            return false;
    }
    for (const ArrayEntry& entry : m_Arrays)
    {
        uint64_t oldBytes = uint64_t(m_Capacity) * entry.elementSize;
        if (!ResizeStorage(entry.array, oldBytes, uint64_t(newCapacity) * entry.elementSize))
            return false;
    }
    // Raised only after all entries have grown. If one fails, those before it are already larger,
    // but the old capacity still holds and a later Grow requests the same sizes again.
    m_Capacity = newCapacity;
    return true;
}

void IndexedArrayPool::ApplyAllocation(int32_t index)
{
    for (const BitSetEntry& entry : m_BitSets)
    {
        if (entry.setOnAllocate)
        {
            ++*entry.setBitCounter;
            BitSetSet(*entry.words, static_cast<uint32_t>(index));
        }
        else
        {
            BitSetReset(*entry.words, static_cast<uint32_t>(index));
        }
    }
    for (const ArrayEntry& entry : m_Arrays)
        CopyTemplate(*entry.array, entry.elementSize, index, entry.allocateTemplate);
}

void IndexedArrayPool::Free(int32_t index)
{
    // After Reset the mark is 0, so indices from before it are ignored until they are handed out
    // again.
    if (index < 0 || index >= m_HighWaterMark)
        return;
    for (const BitSetEntry& entry : m_BitSets)
    {
        // Where setOnAllocate is false nothing here raises the counter, so an owner that sets a
        // bit must also count it.
        if (BitSetTest(*entry.words, static_cast<uint32_t>(index)))
            --*entry.setBitCounter;
        BitSetReset(*entry.words, static_cast<uint32_t>(index));
    }
    for (const ArrayEntry& entry : m_Arrays)
        CopyTemplate(*entry.array, entry.elementSize, index, entry.freeTemplate);
    m_FreeList.push_back(index);
}

void IndexedArrayPool::Reset()
{
    m_FreeList.clear();
    m_FreeCursor = 0;
    // New indices start from 0 again, and the kept capacity serves them without growing.
    m_HighWaterMark = 0;
}

void IndexedArrayPool::RegisterArray(uint32_t elementSize, void** array, const void* allocateTemplate, const void* freeTemplate)
{
    *array = nullptr;
    // On failure the array stays unregistered and its pointer null. On success elements start as
    // zero bytes; the allocate template is not applied to indices already in use.
    if (m_Capacity > 0 && !ResizeStorage(array, 0, uint64_t(m_Capacity) * elementSize))
        return;
    m_Arrays.push_back(ArrayEntry { elementSize, array, allocateTemplate, freeTemplate });
}

void IndexedArrayPool::UnregisterArray(void** array)
{
    RemoveRegistration(m_Arrays, &ArrayEntry::array, array);
}

void IndexedArrayPool::RegisterBitSet(uint32_t** words, bool setOnAllocate, int32_t* setBitCounter)
{
    *words = nullptr;
    if (m_Capacity > 0 && !ResizeStorage(reinterpret_cast<void**>(words), 0, BitSetBytes(m_Capacity)))
        return;
    // The entry may point at a member of this pool, which therefore must not change address;
    // copying is deleted.
    int32_t* counter = setBitCounter != nullptr ? setBitCounter : &m_SharedSetBitCount;
    m_BitSets.push_back(BitSetEntry { words, counter, setOnAllocate });
}

void IndexedArrayPool::UnregisterBitSet(uint32_t** words)
{
    RemoveRegistration(m_BitSets, &BitSetEntry::words, words);
}
