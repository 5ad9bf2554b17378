/*
 * Builds a layout of several arrays step by step and then allocates it as one block. AddArray
 * checks each array and fixes its offset, and Allocate makes the block, copies old contents and
 * sets the pointers. The first refusal sticks, so callers may add everything and check only the
 * final result.
 */
#include "Runtime/Allocator/Temporary/MultiArrayAllocator.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
bool IsPowerOfTwo(uint64_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}
}

bool MultiArrayAllocator::Refuse(const char* reason)
{
    LogFormatted(kLogModeError, 0, __LINE__, "MultiArrayAllocator: %s; the layout will not be allocated.", reason);
    m_Refused = true;
    return false;
}

void MultiArrayAllocator::AddArray(void** pointerToFill, int32_t parentIndex, uint64_t count, uint64_t elementSize, uint64_t alignment, uint64_t copyBytes)
{
    if (m_ArrayCount >= kMaxArrays)
    {
        Refuse("too many arrays");
        return;
    }
    if (!IsPowerOfTwo(alignment))
    {
        Refuse("alignment is not a power of two");
        return;
    }
    if (parentIndex < -1 || parentIndex >= m_ArrayCount)
    {
        Refuse("parent array was not added before its child");
        return;
    }
    // For a child the pointer is a byte offset: with 8-byte pointers, offset 16 needs a parent of
    // at least 24 bytes.
    if (parentIndex >= 0 && reinterpret_cast<uintptr_t>(pointerToFill) + sizeof(void*) > m_Members[parentIndex].byteSize)
    {
        Refuse("pointer lies outside its parent array");
        return;
    }

    uint64_t byteSize = 0;
    uint64_t offset = AlignUp(m_Size, alignment);
    // An aligned offset below the current size means that rounding up wrapped round.
    if (__builtin_mul_overflow(count, elementSize, &byteSize) || offset < m_Size || offset + byteSize < offset)
    {
        Refuse("size overflow");
        return;
    }
    if (copyBytes > byteSize)
    {
        Refuse("copy is larger than the array");
        return;
    }
    // A child copies from the old target its pointer holds, so the parent must copy that pointer.
    if (copyBytes != 0 && parentIndex >= 0 && reinterpret_cast<uintptr_t>(pointerToFill) + sizeof(void*) > m_Members[parentIndex].copyBytes)
    {
        Refuse("copied array's pointer is not copied with its parent");
        return;
    }

    m_Members[m_ArrayCount++] = Member{ pointerToFill, parentIndex, offset, byteSize, copyBytes };
    m_Size = offset + byteSize;
    // Both are powers of two, so joining their masks keeps the larger: 4 and 16 give 3 | 15 = 15,
    // plus 1 is 16.
    m_Alignment = ((alignment - 1) | (m_Alignment - 1)) + 1;
}

void MultiArrayAllocator::AlignTo64()
{
    m_Size = AlignUp(m_Size, 64);
    if (m_Alignment < 64)
        m_Alignment = 64;
}

void** MultiArrayAllocator::PointerLocation(const Member& member, uint8_t* block) const
{
    if (member.parentIndex < 0)
        return member.pointerToFill;
    uint64_t offsetInParent = reinterpret_cast<uintptr_t>(member.pointerToFill);
    return reinterpret_cast<void**>(block + m_Members[member.parentIndex].offset + offsetInParent);
}

void* MultiArrayAllocator::Allocate(MemLabelId label)
{
    if (m_Refused)
        return nullptr;
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(m_Size, m_Alignment, label, 0, "", __LINE__));
    if (block == nullptr)
        return nullptr;

    // Order matters: a parent's copy brings the child's old pointer into the new block, where the
    // child's turn reads it as its source and then overwrites it.
    for (int32_t index = 0; index < m_ArrayCount; ++index)
    {
        const Member& member = m_Members[index];
        void** location = PointerLocation(member, block);
        uint8_t* place = block + member.offset;
        if (member.copyBytes != 0 && *location != nullptr)
            memcpy(place, *location, member.copyBytes);
        *location = place;
    }
    return block;
}
