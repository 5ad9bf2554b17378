#include "Runtime/Allocator/Temporary/StackAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
// The 16 bytes in front of every stack block.
struct StackHeader
{
    uint8_t* previousTop;
    uint32_t sizeAndFreed;  // (size << 1) | freed
    uint32_t unused;
};

constexpr uint64_t kHeaderSize = sizeof(StackHeader);
// The size is kept shifted left by one in a 32-bit word.
constexpr uint64_t kMaxStackBlockSize = 0x7FFFFFFFu;

StackHeader* HeaderOf(const void* pointer)
{
    return reinterpret_cast<StackHeader*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pointer)) - kHeaderSize);
}

uint64_t SizeOf(const StackHeader* header)
{
    return header->sizeAndFreed >> 1;
}

bool IsFreed(const StackHeader* header)
{
    return (header->sizeAndFreed & 1) != 0;
}

uint64_t OverflowAlignment(uint64_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}
}

StackAllocator::StackAllocator(uint64_t blockSize, MemLabelId overflowLabel, const char* name)
    : BaseAllocator(name)
    , m_ConfiguredBlockSize(blockSize)
    , m_OverflowLabel(overflowLabel)
{
    // Overflowing into TempAlloc would come straight back to this thread's stack.
    if (m_OverflowLabel.identifier == kMemTempAlloc)
        m_OverflowLabel = kMemTempOverflow;
    m_Block = static_cast<uint8_t*>(malloc(blockSize));
    m_BlockSize = m_Block != nullptr ? blockSize : 0;
    m_TotalReservedBytes = m_BlockSize;
}

StackAllocator::~StackAllocator()
{
    free(m_Block);
}

bool StackAllocator::InBlock(const void* pointer) const
{
    const uint8_t* bytes = static_cast<const uint8_t*>(pointer);
    return m_Block != nullptr && bytes >= m_Block && bytes < m_Block + m_BlockSize;
}

uint8_t* StackAllocator::StackEnd() const
{
    if (m_Top == nullptr)
        return m_Block;
    return m_Top + SizeOf(HeaderOf(m_Top));
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(m_OverflowLabel);
}

void* StackAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    uint64_t blockStart = reinterpret_cast<uintptr_t>(m_Block);
    uint64_t blockEnd = blockStart + m_BlockSize;
    uint64_t candidate = AlignUp(reinterpret_cast<uintptr_t>(StackEnd()), alignment);
    uint64_t headerRoom = AlignUp(kHeaderSize, alignment);

    bool inside = m_Block != nullptr && candidate >= blockStart && candidate < blockEnd;
    uint64_t room = inside ? blockEnd - candidate : 0;
    bool fits = inside && size <= kMaxStackBlockSize && headerRoom <= room && size <= room
        && AlignUp(size + headerRoom, alignment) <= room;
    if (!fits)
    {
        BaseAllocator* overflow = OverflowAllocator();
        return overflow != nullptr ? overflow->Allocate(size, OverflowAlignment(alignment)) : nullptr;
    }

    uint8_t* pointer = reinterpret_cast<uint8_t*>(candidate + headerRoom);
    StackHeader* header = HeaderOf(pointer);
    header->previousTop = m_Top;
    header->sizeAndFreed = static_cast<uint32_t>(size << 1);
    m_Top = pointer;
    RegisterAllocationStats(size, kHeaderSize);
    return pointer;
}

void StackAllocator::Deallocate(void* pointer)
{
    TryDeallocate(pointer);
}

bool StackAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    if (!InBlock(pointer))
    {
        if (BaseAllocator* overflow = OverflowAllocator())
            overflow->Deallocate(pointer);
        return true;
    }

    StackHeader* header = HeaderOf(pointer);
    if (IsFreed(header))
        return true;
    RegisterDeallocationStats(SizeOf(header), kHeaderSize);
    header->sizeAndFreed |= 1;
    if (pointer != m_Top)
        return true;

    // Pop the top and every block under it that was already freed out of order.
    m_Top = header->previousTop;
    while (m_Top != nullptr && IsFreed(HeaderOf(m_Top)))
        m_Top = HeaderOf(m_Top)->previousTop;
    return true;
}

void* StackAllocator::Reallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (InBlock(pointer))
        return ReallocateInBlock(pointer, size, alignment);
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr ? overflow->Reallocate(pointer, size, OverflowAlignment(alignment)) : nullptr;
}

void* StackAllocator::ReallocateInBlock(void* pointer, uint64_t size, uint64_t alignment)
{
    StackHeader* header = HeaderOf(pointer);
    uint64_t oldSize = SizeOf(header);
    uint64_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    uint64_t alignedEnd = AlignUp(reinterpret_cast<uintptr_t>(StackEnd()), alignment);
    uint64_t freeRoom = alignedEnd < blockEnd ? blockEnd - alignedEnd : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;

    bool inPlace = (oldSize >= size || pointer == m_Top) && aligned && oldSize + freeRoom > size && size <= kMaxStackBlockSize;
    if (inPlace)
    {
        header->sizeAndFreed = static_cast<uint32_t>(size << 1) | (header->sizeAndFreed & 1);
        m_TotalAllocatedBytes = m_TotalAllocatedBytes - oldSize + size;
        if (m_TotalAllocatedBytes > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = m_TotalAllocatedBytes;
        return pointer;
    }

    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, pointer, oldSize < size ? oldSize : size);
    TryDeallocate(pointer);
    return fresh;
}

bool StackAllocator::Contains(const void* pointer) const
{
    if (m_Top != nullptr && InBlock(pointer))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Contains(pointer);
}

uint64_t StackAllocator::GetPtrSize(const void* pointer) const
{
    if (InBlock(pointer))
        return SizeOf(HeaderOf(pointer));
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr ? overflow->GetPtrSize(pointer) : 0;
}

void StackAllocator::EndFrame(bool cleanup)
{
    (void)cleanup;
    if (m_Top != nullptr || m_BlockSize == m_ConfiguredBlockSize)
        return;
    uint8_t* resized = static_cast<uint8_t*>(realloc(m_Block, m_ConfiguredBlockSize));
    if (resized == nullptr)
        return;
    m_Block = resized;
    m_BlockSize = m_ConfiguredBlockSize;
    m_TotalReservedBytes = m_BlockSize;
}
