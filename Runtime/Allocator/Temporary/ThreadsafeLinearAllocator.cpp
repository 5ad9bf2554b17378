#include "Runtime/Allocator/Temporary/ThreadsafeLinearAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/AllocatorThreadSlot.h"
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

constexpr uint64_t kLiveBits = 0xFFFFFFFFull;
constexpr uint64_t kReserved = 1ull << 32;
constexpr uint64_t kReservedBias = 1ull << 31;
constexpr uint64_t kActiveUnit = 1ull << 32;
constexpr uint64_t kUsedBytes = 0xFFFFFFFFull;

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

    // Units start on 16 bytes; a block that does not divide evenly has a shorter last unit.
    m_UnitSize = ((m_BlockSize + kUnitsPerBlock - 1) / kUnitsPerBlock + 15) & ~15;
    m_Blocks = static_cast<Block*>(aligned_alloc(alignof(Block), sizeof(Block) * m_MaxBlocks));
    m_Cursors = static_cast<Cursor*>(aligned_alloc(alignof(Cursor), sizeof(Cursor) * (kAllocatorThreadSlots + 1)));
    if (m_Blocks == nullptr || m_Cursors == nullptr)
    {
        m_MaxBlocks = 0;
        return;
    }
    for (int32_t index = 0; index < m_MaxBlocks; ++index)
        new (&m_Blocks[index]) Block{ nullptr, nullptr, {0} };
    for (int32_t slot = 0; slot <= kAllocatorThreadSlots; ++slot)
        new (&m_Cursors[slot]) Cursor();
    AddAllocatorThreadSlotListener(this);

    ScopedMutexLock lock(m_Mutex);
    SelectFreeBlock();
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    RemoveAllocatorThreadSlotListener(this);
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
    {
        free(m_Blocks[index].memory);
        free(m_Blocks[index].units);
    }
    free(m_Blocks);
    free(m_Cursors);
}

// Hands the reservation's count to its unit: after that other threads see its live requests,
// and the unit is done once they are freed.
void ThreadsafeLinearAllocator::CloseCursor(Cursor& cursor)
{
    int32_t blockIndex = cursor.block.load(std::memory_order_relaxed);
    if (blockIndex < 0)
        return;
    uint64_t handedIn = kReserved + kReservedBias - static_cast<uint64_t>(cursor.liveRequests.load(std::memory_order_relaxed));
    uint64_t after = m_Blocks[blockIndex].units[cursor.unit].state.fetch_sub(handedIn) - handedIn;
    cursor.block.store(-1, std::memory_order_relaxed);
    cursor.liveRequests.store(0, std::memory_order_relaxed);
    if ((after & (kLiveBits | kReserved)) == 0)
        LeaveBlock(blockIndex);
}

void ThreadsafeLinearAllocator::OnThreadSlotReleased(int slot)
{
    if (m_Cursors != nullptr)
        CloseCursor(m_Cursors[slot]);
}

// Reserves unitCount whole units of the block for a range of rangeSize bytes: for the calling
// thread's cursor (one unit, counted as reserved) or for one request (counted as live). Answers
// the range's offset in the block, -1 when the block stopped being current, -2 when it is full.
int64_t ThreadsafeLinearAllocator::ReserveUnits(int32_t blockIndex, int32_t unitCount, uint64_t rangeSize, int32_t frameSlot, bool forCursor)
{
    Block& block = m_Blocks[blockIndex];
    // Counted active before the test: a block that stopped being current before that may be
    // reset under us, and then the bytes taken are not ours.
    int64_t offset = static_cast<int64_t>(block.usage.fetch_add(kActiveUnit + static_cast<uint64_t>(unitCount) * m_UnitSize) & kUsedBytes);
    if (m_CurrentBlock.load() != blockIndex)
    {
        LeaveBlock(blockIndex);
        return -1;
    }
    if (offset + static_cast<int64_t>(rangeSize) > m_BlockSize)
    {
        LeaveBlock(blockIndex);
        return -2;
    }
    int32_t first = static_cast<int32_t>(offset / m_UnitSize);
    for (int32_t index = first; index < first + unitCount && index < kUnitsPerBlock; ++index)
        block.units[index].first.store(first, std::memory_order_relaxed);
    Unit& unit = block.units[first];
    unit.frameSlot.store(frameSlot, std::memory_order_relaxed);
    unit.state.store(forCursor ? kReserved | kReservedBias : 1, std::memory_order_release);
    return offset;
}

// A unit of the block let go of its last request and reservation (or a reservation attempt
// backed out). With no block current, allocation resumes in the first block that is free again.
void ThreadsafeLinearAllocator::LeaveBlock(int32_t blockIndex)
{
    if (((m_Blocks[blockIndex].usage.fetch_sub(kActiveUnit) - kActiveUnit) >> 32) == 0 && m_CurrentBlock.load() == -1)
        ResumeAllocation();
}

void ThreadsafeLinearAllocator::ResumeAllocation()
{
    ScopedMutexLock lock(m_Mutex);
    if (m_CurrentBlock.load() == -1)
        SelectFreeBlock();
}

// Live requests in one block (or all, for -1) made in one frame slot (or any, for -1), counting
// those of reservations still held. Exact once the threads are quiet.
int64_t ThreadsafeLinearAllocator::LiveRequests(int32_t blockIndex, int32_t frameSlot) const
{
    int64_t live = 0;
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
    {
        const Block& block = m_Blocks[index];
        if ((blockIndex >= 0 && index != blockIndex) || (block.usage.load() >> 32) == 0)
            continue;
        for (int32_t unit = 0; unit < kUnitsPerBlock; ++unit)
        {
            if (frameSlot >= 0 && block.units[unit].frameSlot.load(std::memory_order_relaxed) != frameSlot)
                continue;
            uint64_t state = block.units[unit].state.load();
            live += static_cast<int64_t>(state & kLiveBits) - ((state & kReserved) != 0 ? static_cast<int64_t>(kReservedBias) : 0);
        }
    }
    for (int32_t slot = 0; slot <= kAllocatorThreadSlots; ++slot)
    {
        const Cursor& cursor = m_Cursors[slot];
        int32_t cursorBlock = cursor.block.load(std::memory_order_relaxed);
        if (cursorBlock < 0 || (blockIndex >= 0 && cursorBlock != blockIndex))
            continue;
        if (frameSlot < 0 || cursor.frameSlot.load(std::memory_order_relaxed) == frameSlot)
            live += cursor.liveRequests.load(std::memory_order_relaxed);
    }
    return live;
}

// Called with the mutex held: makes a free block or a new one current; false when neither
// is possible.
bool ThreadsafeLinearAllocator::SelectFreeBlock()
{
    int32_t current = m_CurrentBlock.load();
    int32_t count = m_BlockCount.load();
    for (int32_t index = 0; index < count; ++index)
    {
        // Reset only if no reservation counted itself in meanwhile.
        uint64_t usage = m_Blocks[index].usage.load();
        if (index == current || (usage >> 32) != 0 || !m_Blocks[index].usage.compare_exchange_strong(usage, 0))
            continue;
        m_CurrentBlock.store(index);
        return true;
    }
    if (count >= m_MaxBlocks)
        return false;

    uint8_t* memory = static_cast<uint8_t*>(malloc(m_BlockSize));
    Unit* units = static_cast<Unit*>(aligned_alloc(alignof(Unit), sizeof(Unit) * kUnitsPerBlock));
    if (memory == nullptr || units == nullptr)
    {
        free(memory);
        free(units);
        return false;
    }
    for (int32_t unit = 0; unit < kUnitsPerBlock; ++unit)
        new (&units[unit]) Unit();
    m_Blocks[count].memory = memory;
    m_Blocks[count].units = units;
    m_Blocks[count].usage.store(0);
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

void* ThreadsafeLinearAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (alignment > kMaxAlignment || size > UINT64_MAX - alignment - 15)
        return nullptr;
    uint64_t rangeSize = size + alignment + 15;
    if (rangeSize >= static_cast<uint64_t>(m_BlockSize))
        return AllocateOverflow(size, alignment, rangeSize);

    ScopedAllocatorThreadSlot slot(m_SharedCursorLock);
    Cursor& cursor = m_Cursors[slot.Get()];
    for (;;)
    {
        int32_t blockIndex = m_CurrentBlock.load(std::memory_order_acquire);
        if (blockIndex < 0)
        {
            CloseCursor(cursor);
            return AllocateOverflow(size, alignment, rangeSize);
        }
        int32_t frameSlot = m_FrameSlot.load(std::memory_order_relaxed);
        if (cursor.block.load(std::memory_order_relaxed) == blockIndex && cursor.frameSlot.load(std::memory_order_relaxed) == frameSlot
            && cursor.end - cursor.offset >= rangeSize)
        {
            uint8_t* rangeStart = cursor.memory + cursor.offset;
            if (cursor.recentCount == Cursor::kRecentCount)
            {
                cursor.recentFirst = (cursor.recentFirst + 1) % Cursor::kRecentCount;
                cursor.recentCount--;
            }
            cursor.recent[(cursor.recentFirst + cursor.recentCount++) % Cursor::kRecentCount] = cursor.offset;
            cursor.offset += static_cast<uint32_t>(rangeSize);
            cursor.liveRequests.store(cursor.liveRequests.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            return FinishAllocation(rangeStart, size, alignment, blockIndex, false, frameSlot);
        }
        CloseCursor(cursor);

        bool small = rangeSize <= static_cast<uint64_t>(m_UnitSize);
        int32_t unitCount = small ? kUnitsPerReservation : static_cast<int32_t>((rangeSize + m_UnitSize - 1) / m_UnitSize);
        int64_t offset = ReserveUnits(blockIndex, unitCount, rangeSize, frameSlot, small);
        if (offset == -2 && !SwitchAwayFrom(blockIndex))
            return AllocateOverflow(size, alignment, rangeSize);
        if (offset < 0)
            continue;
        if (!small)
            return FinishAllocation(m_Blocks[blockIndex].memory + offset, size, alignment, blockIndex, false, frameSlot);

        cursor.unit = static_cast<int32_t>(offset / m_UnitSize);
        cursor.memory = m_Blocks[blockIndex].memory;
        cursor.recentCount = 0;
        cursor.offset = static_cast<uint32_t>(offset);
        int64_t end = offset + static_cast<int64_t>(kUnitsPerReservation) * m_UnitSize;
        cursor.end = static_cast<uint32_t>(end < m_BlockSize ? end : m_BlockSize);
        cursor.frameSlot.store(frameSlot, std::memory_order_relaxed);
        cursor.liveRequests.store(0, std::memory_order_relaxed);
        cursor.block.store(blockIndex, std::memory_order_relaxed);
    }
}

void* ThreadsafeLinearAllocator::AllocateOverflow(uint64_t size, uint64_t alignment, uint64_t rangeSize)
{
    uint8_t* rangeStart = static_cast<uint8_t*>(AllocateWithLabel(rangeSize, 16, kMemTempOverflow, 0, "", __LINE__));
    if (rangeStart == nullptr)
        return nullptr;
    m_OverflowCount.fetch_add(1);
    int32_t frameSlot = m_FrameSlot.load(std::memory_order_relaxed);
    // Only the old-allocation check reads the per-frame counts.
    if (m_CheckOldAllocations)
        m_OverflowPerFrameSlot[frameSlot].fetch_add(1);
    return FinishAllocation(rangeStart, size, alignment, 0, true, frameSlot);
}

void* ThreadsafeLinearAllocator::FinishAllocation(uint8_t* rangeStart, uint64_t size, uint64_t alignment, int32_t blockIndex, bool overflow, int32_t frameSlot)
{
    uintptr_t start = reinterpret_cast<uintptr_t>(rangeStart);
    uint8_t* pointer = reinterpret_cast<uint8_t*>((start + alignment + 15) & ~(alignment - 1));
    uint64_t distance = static_cast<uint64_t>(pointer - rangeStart);

    SizeWord(pointer) = size;
    HeaderWord(pointer) = (overflow ? kOverflowBit : (static_cast<uint64_t>(blockIndex) & kBlockIndexMask))
        | ((distance & kDistanceMask) << kDistanceShift)
        | (kLiveTag << 32)
        | (static_cast<uint64_t>(frameSlot) << kFrameSlotShift);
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
    uint8_t* rangeStart = static_cast<uint8_t*>(pointer) - ((word >> kDistanceShift) & kDistanceMask);
    if (word & kOverflowBit)
    {
        if (m_CheckOldAllocations)
            m_OverflowPerFrameSlot[(word >> kFrameSlotShift) & (kFrameSlotCount - 1)].fetch_sub(1);
        FreeWithLabel(rangeStart, kMemTempOverflow);
        m_OverflowCount.fetch_sub(1);
        return;
    }

    int32_t blockIndex = static_cast<int32_t>(word & kBlockIndexMask);
    Block& block = m_Blocks[blockIndex];
    uint32_t rangeOffset = static_cast<uint32_t>(rangeStart - block.memory);
    int32_t unitIndex = block.units[rangeOffset / m_UnitSize].first.load(std::memory_order_relaxed);
    {
        // A request of the calling thread's own reservation is uncounted there; when it is the
        // latest one carved, its space is carved again.
        ScopedAllocatorThreadSlot slot(m_SharedCursorLock);
        Cursor& cursor = m_Cursors[slot.Get()];
        if (cursor.block.load(std::memory_order_relaxed) == blockIndex && cursor.unit == unitIndex)
        {
            int32_t live = cursor.liveRequests.load(std::memory_order_relaxed) - 1;
            cursor.liveRequests.store(live, std::memory_order_relaxed);
            if (live == 0)
            {
                // No request of the unit is left (other threads' frees would have left some
                // counted here), so all of it is free again.
                cursor.recentCount = 0;
                cursor.offset = static_cast<uint32_t>(unitIndex) * static_cast<uint32_t>(m_UnitSize);
            }
            else if (cursor.recentCount != 0 && cursor.recent[(cursor.recentFirst + cursor.recentCount - 1) % Cursor::kRecentCount] == rangeOffset)
            {
                cursor.recentCount--;
                cursor.offset = rangeOffset;
            }
            return;
        }
    }
    uint64_t after = block.units[unitIndex].state.fetch_sub(1) - 1;
    if ((after & (kLiveBits | kReserved)) == 0)
        LeaveBlock(blockIndex);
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
        if (LiveRequests(index, -1) <= 0)
            continue;
        uint64_t used = m_Blocks[index].usage.load() & kUsedBytes;
        total += used < static_cast<uint64_t>(m_BlockSize) ? used : static_cast<uint64_t>(m_BlockSize);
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
    if (m_CheckOldAllocations)
    {
        // Requests of the slot coming round again that were live the last time it came round
        // were counted then; more than that are four frames old.
        int64_t live = m_OverflowPerFrameSlot[nextSlot].load() + LiveRequests(-1, nextSlot);
        if (live > m_FrameSlotBaseline[nextSlot])
            LogLeak("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak");
        m_FrameSlotBaseline[nextSlot] = live;
    }
    m_FrameSlot.store(nextSlot);

    if (!cleanup)
        return;
    if (LiveRequests(-1, -1) > 0)
        LogLeak("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance");
}
