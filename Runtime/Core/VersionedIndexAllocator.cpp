/*
 * Keeps the free list inside the slots themselves: the low 24 bits of a free slot name the next
 * free one, while a slot in use names itself. The list ends at the slot count, which tells
 * Allocate to append.
 */
#include "Runtime/Core/VersionedIndexAllocator.h"

VersionedIndexAllocator::VersionedIndexAllocator(MemLabelId label)
    : m_Slots(label)
    , m_FreeHead(1)
{
    // Slot 0 does not hold 0, so handle 0 never matches it.
    m_Slots.push_back(kIndexMask);
}

VersionedIndexAllocator::~VersionedIndexAllocator()
{
    m_Slots.clear_dealloc();
    m_FreeHead = ~0u;
}

uint32_t VersionedIndexAllocator::Allocate()
{
    if (m_FreeHead == m_Slots.size())
    {
        // The last index is slot 0's reserved value and cannot name a slot.
        if (m_FreeHead >= kIndexMask)
            return 0;
        // A fresh slot links to the index after it, the new slot count, so taking it leaves the
        // list at its end again.
        m_Slots.push_back(m_FreeHead + 1);
        // True only if the append did not add the slot.
        if (m_FreeHead >= m_Slots.size())
            return 0;
    }
    const uint32_t index = m_FreeHead;
    const uint32_t slot = m_Slots[index];
    m_FreeHead = slot & kIndexMask;
    // Version 255 is followed by 0.
    const uint32_t version = ((slot >> kVersionShift) + 1) & 0xFF;
    const uint32_t handle = index | version << kVersionShift;
    m_Slots[index] = handle;
    return handle;
}

void VersionedIndexAllocator::PushFree(uint32_t index)
{
    // Keeps the version for the next reuse: slot 3 at version 1 with head 4 goes from 0x01000003
    // to 0x01000004.
    m_Slots[index] = (m_Slots[index] & ~uint32_t(kIndexMask)) | m_FreeHead;
    m_FreeHead = index;
}

void VersionedIndexAllocator::FreeFromHandle(uint32_t handle)
{
    if (IsValid(handle))
        PushFree(handle & kIndexMask);
}

void VersionedIndexAllocator::Free(uint32_t index)
{
    if (IsInUse(index))
        PushFree(index);
}

void VersionedIndexAllocator::RebuildFreeList()
{
    const uint32_t count = static_cast<uint32_t>(m_Slots.size());
    for (uint32_t index = 1; index < count; ++index)
    {
        // Slots already free are skipped, as linking one twice would turn the list into a loop.
        if ((m_Slots[index] & kIndexMask) == index)
            PushFree(index);
    }
}
