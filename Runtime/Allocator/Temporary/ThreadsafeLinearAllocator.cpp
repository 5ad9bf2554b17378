#include "Runtime/Allocator/Temporary/ThreadsafeLinearAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
constexpr uint64_t kLiveTag = 0xD06F00D;
constexpr uint64_t kFreedTag = 0xDCDCDCD;
constexpr uint64_t kTagMask = 0xFFFFFFFull << 32;
constexpr uint64_t kBlockIndexMask = 0xFF;
constexpr uint64_t kOverflowBit = 1ull << 8;
constexpr int kDistanceShift = 9;
constexpr uint64_t kDistanceMask = 0x7FFFFF;
constexpr int kFrameSlotShift = 60;
// The block index has 8 bits and the distance to the range start 23.
constexpr int32_t kMaxBlockCount = 256;
constexpr uint64_t kMaxAlignment = 1ull << 22;

constexpr int32_t kLeakLogMode = 0x40200;
const char kLeakDebugHint[] = "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of the leaked allocations";

uint64_t& HeaderWord(const void* pointer)
{
    return *reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pointer)) - 8);
}

uint64_t& SizeWord(const void* pointer)
{
    return *reinterpret_cast<uint64_t*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pointer)) - 16);
}

bool IsLive(const void* pointer)
{
    return ((HeaderWord(pointer) & kTagMask) >> 32) == kLiveTag;
}

void LogInvalidPointer()
{
    LogFormatted(kLogModeError, 0, __LINE__, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!");
}
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, bool checkOldAllocations, const char* name)
    : BaseAllocator(name)
    , m_BlockSize(blockSize)
    , m_MaxBlocks(maxBlocks)
    , m_CheckOldAllocations(checkOldAllocations)
{
    if (m_MaxBlocks > kMaxBlockCount)
        m_MaxBlocks = kMaxBlockCount;
    if (m_MaxBlocks < 0 || m_BlockSize <= 0)
        m_MaxBlocks = 0;
    if (m_MaxBlocks == 0)
        return;

    m_Blocks = static_cast<Block*>(malloc(sizeof(Block) * m_MaxBlocks));
    if (m_Blocks == nullptr)
    {
        m_MaxBlocks = 0;
        return;
    }
    for (int32_t index = 0; index < m_MaxBlocks; ++index)
        new (&m_Blocks[index]) Block{ nullptr, {0}, {0} };

    ScopedMutexLock lock(m_Mutex);
    SelectFreeBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
        free(m_Blocks[index].memory);
    free(m_Blocks);
}

// Called with the mutex held: makes an idle block or a new one current.
bool ThreadsafeLinearAllocator::SelectFreeBlock()
{
    int32_t current = m_CurrentBlock.load();
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
    {
        if (index == current || m_Blocks[index].liveCount.load() != 0)
            continue;
        m_Blocks[index].usedBytes.store(0);
        m_CurrentBlock.store(index);
        return true;
    }
    if (count >= m_MaxBlocks)
        return false;

    uint8_t* memory = static_cast<uint8_t*>(malloc(m_BlockSize));
    if (memory == nullptr)
        return false;
    m_Blocks[count].memory = memory;
    m_Blocks[count].usedBytes.store(0);
    m_Blocks[count].liveCount.store(0);
    m_BlockCount.store(count + 1);
    m_CurrentBlock.store(count);
    return true;
}

// The current block could not take a request. Answers true when the request should be tried
// again, false when it has to overflow.
bool ThreadsafeLinearAllocator::SwitchAwayFrom(int32_t fullBlock)
{
    ScopedMutexLock lock(m_Mutex);
    if (m_CurrentBlock.load() != fullBlock)
        return true;
    if (SelectFreeBlock())
        return true;
    int32_t expected = fullBlock;
    if (!m_CurrentBlock.compare_exchange_strong(expected, -1))
        return true;
    // With no block current, a block that emptied during the switch (the full one included)
    // would wait for a free that never comes; take it now.
    return SelectFreeBlock();
}

void ThreadsafeLinearAllocator::ReleaseBlockReference(int32_t blockIndex)
{
    Block& block = m_Blocks[blockIndex];
    if (block.liveCount.fetch_sub(1) != 1 || m_CurrentBlock.load() != -1)
        return;
    // The block emptied while no block is current: allocation can resume in it at once. Between
    // the count reaching 0 and the lock, the block may have been made current, filled and given
    // up again with requests still in it: only a block that is still empty is reset.
    ScopedMutexLock lock(m_Mutex);
    if (m_CurrentBlock.load() != -1 || block.liveCount.load() != 0)
        return;
    block.usedBytes.store(0);
    m_CurrentBlock.store(blockIndex);
}

void* ThreadsafeLinearAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (alignment > kMaxAlignment || size > UINT64_MAX - alignment - 15)
        return nullptr;
    uint64_t rangeSize = size + alignment + 15;
    if (rangeSize >= static_cast<uint64_t>(m_BlockSize))
        return AllocateOverflow(size, alignment, rangeSize);

    for (;;)
    {
        int32_t blockIndex = m_CurrentBlock.load();
        if (blockIndex < 0)
            return AllocateOverflow(size, alignment, rangeSize);

        Block& block = m_Blocks[blockIndex];
        block.liveCount.fetch_add(1);
        // A block that stopped being current before our count went up may be reset under us.
        if (m_CurrentBlock.load() != blockIndex)
        {
            ReleaseBlockReference(blockIndex);
            continue;
        }

        int64_t used = static_cast<int64_t>(block.usedBytes.fetch_add(static_cast<int32_t>(rangeSize))) + static_cast<int64_t>(rangeSize);
        if (used >= static_cast<int64_t>(rangeSize) && used <= m_BlockSize)
            return FinishAllocation(block.memory + used - rangeSize, size, alignment, blockIndex, false);

        ReleaseBlockReference(blockIndex);
        if (!SwitchAwayFrom(blockIndex))
            return AllocateOverflow(size, alignment, rangeSize);
    }
}

void* ThreadsafeLinearAllocator::AllocateOverflow(uint64_t size, uint64_t alignment, uint64_t rangeSize)
{
    uint8_t* rangeStart = static_cast<uint8_t*>(AllocateWithLabel(rangeSize, 16, kMemTempOverflow, 0, "", __LINE__));
    if (rangeStart == nullptr)
        return nullptr;
    m_OverflowCount.fetch_add(1);
    return FinishAllocation(rangeStart, size, alignment, 0, true);
}

void* ThreadsafeLinearAllocator::FinishAllocation(uint8_t* rangeStart, uint64_t size, uint64_t alignment, int32_t blockIndex, bool overflow)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(rangeStart);
    uint8_t* pointer = reinterpret_cast<uint8_t*>((start + alignment + 15) & ~(alignment - 1));
    uint64_t distance = static_cast<uint64_t>(pointer - rangeStart);
    uint64_t frameSlot = static_cast<uint64_t>(m_FrameSlot.load(std::memory_order_relaxed));

    SizeWord(pointer) = size;
    HeaderWord(pointer) = (overflow ? kOverflowBit : (static_cast<uint64_t>(blockIndex) & kBlockIndexMask))
        | ((distance & kDistanceMask) << kDistanceShift)
        | (kLiveTag << 32)
        | (frameSlot << kFrameSlotShift);
    // Only the old-allocation check reads the per-frame counts.
    if (m_CheckOldAllocations)
        m_LivePerFrameSlot[frameSlot].fetch_add(1);
    return pointer;
}

void ThreadsafeLinearAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (!IsLive(pointer))
    {
        LogInvalidPointer();
        return;
    }

    uint64_t& word = HeaderWord(pointer);
    word = (word & ~kTagMask) | (kFreedTag << 32);
    if (m_CheckOldAllocations)
        m_LivePerFrameSlot[(word >> kFrameSlotShift) & (kFrameSlotCount - 1)].fetch_sub(1);

    if (word & kOverflowBit)
    {
        uint64_t distance = (word >> kDistanceShift) & kDistanceMask;
        FreeWithLabel(static_cast<uint8_t*>(pointer) - distance, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }
    ReleaseBlockReference(static_cast<int32_t>(word & kBlockIndexMask));
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* pointer)
{
    Deallocate(pointer);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (!IsLive(pointer))
    {
        LogInvalidPointer();
        return nullptr;
    }

    uint64_t oldSize = SizeWord(pointer);
    bool aligned = (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
    if (oldSize >= size && aligned)
        return pointer;

    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return fresh;
}

bool ThreadsafeLinearAllocator::Contains(const void* pointer) const
{
    const uint8_t* bytes = static_cast<const uint8_t*>(pointer);
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
    {
        const uint8_t* memory = m_Blocks[index].memory;
        if (bytes >= memory && bytes < memory + m_BlockSize)
            return true;
    }
    if (pointer == nullptr || m_OverflowCount.load() < 1 || (reinterpret_cast<uintptr_t>(pointer) & 15) != 0)
        return false;
    // The overflow allocator knows its blocks by their start, which lies in front of the
    // pointer by the distance in our header.
    uint64_t word = HeaderWord(pointer);
    if (!IsLive(pointer) || (word & kOverflowBit) == 0)
        return false;
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    uint64_t distance = (word >> kDistanceShift) & kDistanceMask;
    return overflow != nullptr && overflow->Contains(bytes - distance);
}

uint64_t ThreadsafeLinearAllocator::GetPtrSize(const void* pointer) const
{
    return SizeWord(pointer);
}

uint64_t ThreadsafeLinearAllocator::GetAllocatedBytes() const
{
    uint64_t total = 0;
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
    {
        if (m_Blocks[index].liveCount.load() <= 0)
            continue;
        int32_t used = m_Blocks[index].usedBytes.load();
        total += used < m_BlockSize ? used : m_BlockSize;
    }
    return total;
}

uint64_t ThreadsafeLinearAllocator::GetReservedBytes() const
{
    return static_cast<uint64_t>(m_BlockCount.load()) * static_cast<uint64_t>(m_BlockSize);
}

void ThreadsafeLinearAllocator::LogLeak(const char* message) const
{
    LogFormatted(kLeakLogMode, 0, __LINE__, "%s", message);
    LogFormatted(kLeakLogMode, 0, __LINE__, "%s", kLeakDebugHint);
}

void ThreadsafeLinearAllocator::EndFrame(bool cleanup)
{
    int32_t nextSlot = (m_FrameSlot.load() + 1) % kFrameSlotCount;
    int32_t oldLive = m_LivePerFrameSlot[nextSlot].exchange(0);
    if (oldLive > 0 && m_CheckOldAllocations)
        LogLeak("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak");
    m_FrameSlot.store(nextSlot);

    if (!cleanup)
        return;
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
    {
        if (m_Blocks[index].liveCount.load() > 0)
        {
            LogLeak("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
            return;
        }
    }
}
