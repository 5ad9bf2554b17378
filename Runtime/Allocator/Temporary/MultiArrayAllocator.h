#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// Lays out several arrays in one allocation and points each at its place; the whole layout is
// freed with one FreeWithLabel under the same label.
//
// A member with a parent has its pointer inside the parent member's array: its "pointer to fill"
// is then the byte offset of that pointer within the parent's array. Members are filled in the
// order they were added, so a parent must be added before its children.
class MultiArrayAllocator
{
public:
    enum { kMaxArrays = 16 };

    // Reserves count × elementSize bytes at the given alignment (a power of two). When copyBytes is
    // not 0, Allocate copies that many bytes from the pointer's old target into the new array.
    void AddArray(void** pointerToFill, int32_t parentIndex, uint64_t count, uint64_t elementSize, uint64_t alignment, uint64_t copyBytes = 0);
    // Pads the layout to a multiple of 64 bytes and aligns the block to at least 64.
    void AlignTo64();
    // One block for the whole layout, with every member's pointer set; null when the layout was
    // refused or memory ran out (no pointer is touched then).
    void* Allocate(MemLabelId label);

    uint64_t GetSize() const { return m_Size; }
    uint64_t GetAlignment() const { return m_Alignment; }
    int32_t GetArrayCount() const { return m_ArrayCount; }

private:
    struct Member
    {
        void** pointerToFill;   // an offset inside the parent's array when parentIndex is not -1
        int32_t parentIndex;    // -1 for none
        uint64_t offset;        // in the block
        uint64_t byteSize;
        uint64_t copyBytes;     // 0 for none
    };

    bool Refuse(const char* reason);
    void** PointerLocation(const Member& member, uint8_t* block) const;

    uint64_t m_Size = 0;
    int32_t m_ArrayCount = 0;
    uint64_t m_Alignment = 4;
    bool m_Refused = false;
    Member m_Members[kMaxArrays];
};
