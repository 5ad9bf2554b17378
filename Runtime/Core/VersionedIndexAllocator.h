#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// Hands out 32-bit handles: a 24-bit slot index and an 8-bit version (handle = index | version << 24).
// A slot's version goes up each time it is handed out, so a handle kept past its free no longer
// matches its slot and IsValid recognises it as stale. Versions wrap after 256 reuses.
// Handle 0 is never handed out and never valid.
class VersionedIndexAllocator
{
public:
    enum : uint32_t
    {
        kIndexMask = 0xFFFFFF,
        kVersionShift = 24,
    };

    explicit VersionedIndexAllocator(MemLabelId label);
    ~VersionedIndexAllocator();

    VersionedIndexAllocator(const VersionedIndexAllocator&) = delete;
    VersionedIndexAllocator& operator=(const VersionedIndexAllocator&) = delete;

    // 0 once all 2^24 - 1 indexes are in use.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // A handle that is not valid, and an index that is not in use, are ignored.
    void FreeFromHandle(uint32_t handle);
    void Free(uint32_t index);

    // Frees every slot in use at once; every handle handed out so far becomes invalid.
    void RebuildFreeList();

    bool IsValid(uint32_t handle) const
    {
        const uint32_t index = handle & kIndexMask;
        return index < m_Slots.size() && m_Slots[index] == handle;
    }

private:
    bool IsInUse(uint32_t index) const { return index != 0 && index < m_Slots.size() && (m_Slots[index] & kIndexMask) == index; }
    void PushFree(uint32_t index);

    // In use: the slot's own index and its version. Free: the next free index and the last version.
    // Slot 0 is reserved and holds 0xFFFFFF.
    dynamic_array<uint32_t> m_Slots;
    // Next slot to hand out; equal to the slot count when a fresh slot must be appended.
    uint32_t m_FreeHead;
};
