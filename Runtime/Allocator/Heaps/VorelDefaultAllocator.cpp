#include "Runtime/Allocator/Heaps/VorelDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Counted per block for its header and alignment slack.
constexpr uint64_t kBlockBookkeeping = 23;

void ReportUntrackedBlock(OwnershipPageTable::MarkResult result)
{
    if (result == OwnershipPageTable::kNoRegionLeft)
        LogFormatted(kLogModeError, 0, __LINE__, "Using memoryadresses from more that 16GB of memory");
}
}

template<class LLAllocator>
VorelDefaultAllocator<LLAllocator>::VorelDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
}

template<class LLAllocator>
VorelDefaultAllocator<LLAllocator>::~VorelDefaultAllocator() = default;

// A block the table cannot mark could never be found again: refuse it.
template<class LLAllocator>
void* VorelDefaultAllocator<LLAllocator>::RefuseUntrackedBlock(void* systemBlock, OwnershipPageTable::MarkResult result)
{
    LLAllocator::Free(systemBlock);
    ReportUntrackedBlock(result);
    return nullptr;
}

template<class LLAllocator>
void VorelDefaultAllocator<LLAllocator>::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (!TryDeallocate(pointer))
        LogFormatted(kLogModeError, 0, __LINE__, "%s: freeing a pointer it does not own.", m_Name);
}

template<class LLAllocator>
void* VorelDefaultAllocator<LLAllocator>::Reallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);

    // Unmarked before the system call: once the system frees the old block, another thread may
    // get the same address and mark it.
    if (!m_PageTable.Detach(pointer))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s: reallocating a pointer it does not own.", m_Name);
        return nullptr;
    }
    uint64_t oldSize = PaddedBlockHeader::Size(pointer);
    uint64_t oldGap = PaddedBlockHeader::Gap(pointer);
    // The system keeps the data at its old gap, which a smaller new alignment may not cover.
    uint64_t room = alignment > oldGap + 8 ? alignment : oldGap + 8;
    char* systemBlock = nullptr;
    if (PaddedBlockHeader::AlignedSystemSizeFits(size, room))
        systemBlock = static_cast<char*>(LLAllocator::Realloc(PaddedBlockHeader::SystemBlock(pointer), PaddedBlockHeader::AlignedSystemSizeFor(size, room)));
    if (systemBlock == nullptr)
    {
        m_PageTable.Reattach(pointer);
        return nullptr;
    }

    // The system copied the block as it was; move the data when the new address needs another gap.
    uint64_t gap = PaddedBlockHeader::GapFor(systemBlock, alignment);
    uint64_t keptSize = size < oldSize ? size : oldSize;
    if (gap != oldGap)
        memmove(systemBlock + gap + 8, systemBlock + oldGap + 8, keptSize);
    void* newPointer = PaddedBlockHeader::Write(systemBlock, gap, size);

    if (newPointer == pointer)
    {
        m_PageTable.Reattach(pointer);
        m_Statistics.ResizeBlock(oldSize, size);
        return newPointer;
    }
    OwnershipPageTable::MarkResult result = m_PageTable.Mark(newPointer);
    m_PageTable.ReleaseDetached(pointer);
    if (result == OwnershipPageTable::kMarked)
    {
        m_Statistics.ResizeBlock(oldSize, size);
        return newPointer;
    }
    m_Statistics.RemoveBlock(oldSize);
    ReportUntrackedBlock(result);
    return CopyToTrackedBlock(systemBlock, newPointer, keptSize, size, alignment);
}

// The system moved a block to an address the table cannot mark: hand the caller a tracked copy.
// The old block is gone by then, so when no tracked copy can be made the data is lost.
template<class LLAllocator>
void* VorelDefaultAllocator<LLAllocator>::CopyToTrackedBlock(void* untrackedSystemBlock, const void* data, uint64_t dataSize, uint64_t size, uint64_t alignment)
{
    void* copy = Allocate(size, alignment);
    if (copy != nullptr)
        memcpy(copy, data, dataSize);
    LLAllocator::Free(untrackedSystemBlock);
    return copy;
}

template<class LLAllocator>
bool VorelDefaultAllocator<LLAllocator>::Contains(const void* pointer) const
{
    // Every block starts on a 16-byte boundary.
    if ((reinterpret_cast<uintptr_t>(pointer) & 15) != 0)
        return false;
    return m_PageTable.IsMarked(pointer);
}

template<class LLAllocator>
uint64_t VorelDefaultAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    return PaddedBlockHeader::Size(pointer);
}

template<class LLAllocator>
uint64_t VorelDefaultAllocator<LLAllocator>::GetAllocatedBytes() const
{
    return m_Statistics.GetAllocatedBytes();
}

// Each block reserves its requested size and its bookkeeping.
template<class LLAllocator>
uint64_t VorelDefaultAllocator<LLAllocator>::GetReservedBytes() const
{
    return m_Statistics.GetAllocatedBytes() + static_cast<uint64_t>(m_Statistics.GetBlockCount()) * kBlockBookkeeping;
}

template<class LLAllocator>
uint64_t VorelDefaultAllocator<LLAllocator>::GetPeakAllocatedBytes() const
{
    return m_Statistics.GetPeakAllocatedBytes();
}

template<class LLAllocator>
uint64_t VorelDefaultAllocator<LLAllocator>::GetBookkeepingBytes() const
{
    return static_cast<uint64_t>(m_Statistics.GetBlockCount()) * kBlockBookkeeping + m_PageTable.GetNodeBytes();
}

template<class LLAllocator>
int32_t VorelDefaultAllocator<LLAllocator>::GetAllocationCount() const
{
    return static_cast<int32_t>(m_Statistics.GetBlockCount());
}

template class VorelDefaultAllocator<LowLevelAllocator>;
