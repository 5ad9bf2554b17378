/*
 * Gives each block a mapping of its own, placed so that the block ends at its guard page or less
 * than one alignment before it. A 16-byte header right before the returned pointer holds what is
 * needed to find the mapping again, so freeing and size queries need no table of blocks. The mutex
 * covers the statistics alone; the cursor and the end of the known range are atomics, so mappings
 * are made without holding it.
 */
#include "Runtime/Allocator/Heaps/DebugAllocator.h"

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "Runtime/Logging/LogSystem.h"

namespace
{
constexpr uint32_t kBlockTag = 0xD09F00D;
constexpr int kReserveTries = 33;

// Sits right before the returned pointer.
struct DebugBlockHeader
{
    uint64_t size;             // requested
    // Both 16-bit fields fit because neither exceeds the slack, which Allocate limits to
    // UINT16_MAX.
    uint16_t offset;           // from the start of the mapping to the returned pointer
    uint16_t bytesBeyondSize;  // mapping length minus size
    uint32_t tag;
};
static_assert(sizeof(DebugBlockHeader) == 16);

DebugBlockHeader ReadHeader(const void* pointer)
{
    DebugBlockHeader header;
    memcpy(&header, static_cast<const char*>(pointer) - sizeof(header), sizeof(header));
    return header;
}
}

DebugAllocator::DebugAllocator(const char* name)
    : BaseAllocator(name)
    , m_PageSize(static_cast<uint64_t>(getpagesize()))
{
    // Start right behind where the system places a fresh mapping.
    void* probe = mmap(nullptr, m_PageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    uintptr_t start = m_PageSize;
    if (probe != MAP_FAILED)
    {
        start = reinterpret_cast<uintptr_t>(probe) + m_PageSize;
        munmap(probe, m_PageSize);
    }
    m_Cursor.store(start);
    m_MappingsBegin = start - m_PageSize;
    // An empty range, so Contains answers false without reading memory until the first mapping is
    // made.
    m_MappingsEnd.store(m_MappingsBegin);
}

DebugAllocator::~DebugAllocator() = default;

// Maps the bytes at the cursor, stepping further ahead after each miss.
char* DebugAllocator::ReserveMapping(uint64_t bytes)
{
    for (int attempt = 0; attempt < kReserveTries; ++attempt)
    {
        // The extra distance is 0, 1, 3, 7 pages and so on; the atomic add gives concurrent
        // callers different hints.
        uintptr_t step = bytes + ((uint64_t(1) << attempt) - 1) * m_PageSize;
        uintptr_t hint = m_Cursor.fetch_add(step);
        void* mapping = mmap(reinterpret_cast<void*>(hint), bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED)
            continue;
        uintptr_t address = reinterpret_cast<uintptr_t>(mapping);
        // One page below the hint is still accepted. The cursor starts one page above
        // m_MappingsBegin, so such a mapping cannot fall below that bound.
        if (address + m_PageSize >= hint)
        {
            uintptr_t end = address + bytes;
            uintptr_t known = m_MappingsEnd.load();
            // The end is raised before the pointer is returned, so Contains covers the block as
            // soon as the caller has it.
            while (known < end && !m_MappingsEnd.compare_exchange_weak(known, end))
            {
            }
            return static_cast<char*>(mapping);
        }
        munmap(mapping, bytes);
    }
    return nullptr;
}

void DebugAllocator::ProtectGuardPage(char* guardPage) const
{
    if (m_GuardMode == 2)
    {
        mprotect(guardPage, m_PageSize, PROT_NONE);
        madvise(guardPage, m_PageSize, MADV_DONTNEED);
    }
    else if (m_GuardMode == 1)
    {
        mprotect(guardPage, m_PageSize, PROT_READ);
    }
}

void* DebugAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    // One page is the guard, one makes up for rounding the total down to whole pages, and the rest
    // leaves room for alignment and header. With 4096-byte pages, 64 bytes at alignment 16 give
    // 8287, rounded down to 8192: the guard starts at 4096 and the block at 4032.
    uint64_t slack = alignment + 2 * m_PageSize + 15;
    // The header keeps offsets in 16 bits.
    if (slack > UINT16_MAX)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "%s: alignment %llu is too large.", m_Name, static_cast<unsigned long long>(alignment));
        return nullptr;
    }
    if (size > UINT64_MAX - slack)
        return nullptr;
    uint64_t total = (size + slack) & ~(m_PageSize - 1);
    char* mapping = ReserveMapping(total);
    if (mapping == nullptr)
        return nullptr;

    char* guardPage = mapping + total - m_PageSize;
    ProtectGuardPage(guardPage);
    // Rounding down can leave a gap before the guard: 100 bytes at alignment 64 start 128 bytes
    // before it, leaving 28.
    char* pointer = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(guardPage - size) & ~(alignment - 1));
    DebugBlockHeader header{ size, static_cast<uint16_t>(pointer - mapping), static_cast<uint16_t>(total - size), kBlockTag };
    memcpy(pointer - sizeof(header), &header, sizeof(header));

    ScopedMutexLock lock(m_Mutex);
    RegisterAllocationStats(size, total - size);
    m_TotalReservedBytes += total;
    return pointer;
}

void DebugAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    // The pointer must come from Allocate, and the header has to be read before the unmapping
    // takes it away.
    DebugBlockHeader header = ReadHeader(pointer);
    uint64_t total = header.size + header.bytesBeyondSize;
    {
        ScopedMutexLock lock(m_Mutex);
        RegisterDeallocationStats(header.size, header.bytesBeyondSize);
        m_TotalReservedBytes -= total;
    }
    munmap(static_cast<char*>(pointer) - header.offset, total);
}

void* DebugAllocator::Reallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    // The new block comes first, so on failure the old one stays valid.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr || pointer == nullptr)
        return moved;
    uint64_t oldSize = GetPtrSize(pointer);
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    Deallocate(pointer);
    return moved;
}

bool DebugAllocator::Contains(const void* pointer) const
{
    // Outside every mapping of ours the header is not even read.
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    if (address < m_MappingsBegin + sizeof(DebugBlockHeader) || address >= m_MappingsEnd.load())
        return false;
    DebugBlockHeader header = ReadHeader(pointer);
    // The offset must also lead back to a page boundary, where mappings start.
    return header.tag == kBlockTag && ((address - header.offset) & (m_PageSize - 1)) == 0;
}

uint64_t DebugAllocator::GetPtrSize(const void* pointer) const
{
    return pointer != nullptr ? ReadHeader(pointer).size : 0;
}
