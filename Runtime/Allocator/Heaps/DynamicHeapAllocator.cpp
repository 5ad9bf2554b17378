/*
 * Serves requests from TLSF pools kept in two rings, one for small and one for large requests, and
 * falls back to a system block per request. Allocate tries the existing pools, then a new pool,
 * then a direct block; freeing finds the owner by searching pool address ranges and then the
 * direct list. A pool goes back to the system when its last block is freed. One mutex covers
 * rings, list and statistics, but changes take it only when locking was asked for; otherwise
 * callers have to serialise them.
 */
#include "Runtime/Allocator/Heaps/DynamicHeapAllocator.h"

#include <cstring>

#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Allocator/Heaps/PaddedBlockHeader.h"
#include "Runtime/Allocator/Heaps/Tlsf.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"

// A TLSF pool and its place in a ring. The record is a system block apart from the memory it
// describes, and AllocateFromNewPool sets its fields by hand because no constructor runs.
template<class LLAllocator>
struct DynamicHeapAllocator<LLAllocator>::Pool : PoolLink
{
    tlsf_t control;
    char* memory;
    uint32_t size;
    // Blocks handed out and not yet freed; the pool is released when a free brings this to 0.
    uint32_t liveBlocks;
};

// Record of a request served by its own system block. The list is singly linked, so removal needs
// the predecessor.
template<class LLAllocator>
struct DynamicHeapAllocator<LLAllocator>::DirectBlock
{
    DirectBlock* next;
    void* systemBlock;
    // What the caller holds; systemBlock is what has to be freed.
    void* pointer;
    uint64_t systemSize;
    uint64_t size;  // requested
};

namespace
{
constexpr int kDirectBlockTries = 5;

// Holds the mutex for a scope only when asked to.
class OptionalLock
{
public:
    OptionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~OptionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }

    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    // Null when the scope does not lock, so the destructor unlocks exactly what the constructor
    // locked.
    Mutex* m_Mutex;
};

// Rounds a request so that it meets a TLSF size class exactly: to the alignment, then, above 32
// bytes, to 2^floor(log2(size / 32)). False when the rounding overflows.
bool RoundRequest(uint64_t size, uint64_t alignment, uint64_t& rounded)
{
    if (size > UINT64_MAX - (alignment - 1))
        return false;
    rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded <= 32)
        return true;
    // 5000 bytes at alignment 16 become 5008; 5008 / 32 is 156, so the granule is 128 and the
    // result 5120. Above 32 the quotient is at least 1, as the bit count needs.
    uint64_t granule = uint64_t(1) << (63 - __builtin_clzll(rounded / 32));
    if (rounded > UINT64_MAX - (granule - 1))
        return false;
    rounded = (rounded + granule - 1) & ~(granule - 1);
    return true;
}

template<class Link>
void Unlink(Link* link)
{
    // The ring includes its list head, so neither neighbour is null and the ends need no special
    // case.
    link->previous->next = link->next;
    link->next->previous = link->previous;
}

template<class Link>
void PushFront(Link& list, Link* link)
{
    // The old front is read here and relinked below before list.next is overwritten.
    link->next = list.next;
    link->previous = &list;
    list.next->previous = link;
    list.next = link;
}
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(uint32_t poolSize, uint32_t smallRequestThreshold, bool useLocking, const char* name)
    : BaseAllocator(name)
    , m_PoolSize(poolSize)
    , m_SmallRequestThreshold(smallRequestThreshold)
    , m_UseLocking(useLocking)
{
    // An empty ring is a head that points to itself, which is what the loops and the emptiness
    // test compare against.
    m_SmallPools.next = m_SmallPools.previous = &m_SmallPools;
    m_LargePools.next = m_LargePools.previous = &m_LargePools;
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    // ReleasePool unlinks the front pool, which moves the loop on. Blocks still live go with their
    // pool, so no pointer outlasts the allocator.
    for (PoolLink* list : { &m_SmallPools, &m_LargePools })
        while (list->next != list)
            ReleasePool(static_cast<Pool*>(list->next));
    while (m_DirectBlocks != nullptr)
    {
        DirectBlock* direct = m_DirectBlocks;
        m_DirectBlocks = direct->next;
        LLAllocator::Free(direct->systemBlock);
        LLAllocator::Free(direct);
    }
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::NeedsLockForQueries() const
{
    return m_UseLocking || !IsMainThread();
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Allocate(uint64_t size, uint64_t alignment)
{
    uint64_t rounded = 0;
    // Refused before the lock is taken, so an overflowing request changes no state.
    if (!RoundRequest(size, alignment, rounded) || !PaddedBlockHeader::SystemSizeFits(size, alignment))
    {
        LogFormatted(kLogModeError | kLogModeFatal, 0, __LINE__, "Size overflow in allocator.");
        return nullptr;
    }

    OptionalLock lock(m_Mutex, m_UseLocking);
    // The ring is chosen by the rounded size, while the pool limits below use the requested one.
    PoolLink& pools = rounded < m_SmallRequestThreshold ? m_SmallPools : m_LargePools;
    void* block = nullptr;
    if (size < m_PoolSize)
        block = AllocateFromPools(pools, size, rounded, alignment);
    // With a pool size of 1 MiB, a 600 KiB request may fit an existing pool but does not create
    // one. The 32-bit test comes first so that doubling cannot overflow.
    if (block == nullptr && size <= UINT32_MAX && 2 * size < m_PoolSize)
        block = AllocateFromNewPool(pools, size, rounded, alignment);
    if (block == nullptr)
        return AllocateDirect(size, alignment);

    // Whichever pool served is at the front now.
    static_cast<Pool*>(pools.next)->liveBlocks++;
    // Counted by TLSF's block size, not the request, because that is what TryDeallocate can ask
    // for and subtract again.
    RegisterAllocationStats(tlsf_block_size(block), 0);
    return block;
}

// Tries the front pool first, then the others from the back for smaller requests. The pool that
// serves moves to the front, where Allocate counts the block and the next request begins.
template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(PoolLink& pools, uint64_t size, uint64_t roundedSize, uint64_t alignment)
{
    if (pools.next == &pools)
        return nullptr;
    void* block = tlsf_memalign(static_cast<Pool*>(pools.next)->control, alignment, roundedSize);
    // From a quarter of the pool size up, one failed try is enough and the other pools are not
    // searched.
    if (block != nullptr || size >= m_PoolSize / 4)
        return block;
    for (PoolLink* link = pools.previous; link != pools.next; link = link->previous)
    {
        Pool* pool = static_cast<Pool*>(link);
        block = tlsf_memalign(pool->control, alignment, roundedSize);
        if (block == nullptr)
            continue;
        // Relinking inside the walk is fine because the loop is left right after.
        Unlink<PoolLink>(pool);
        PushFront<PoolLink>(pools, pool);
        return block;
    }
    return nullptr;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromNewPool(PoolLink& pools, uint64_t size, uint64_t roundedSize, uint64_t alignment)
{
    uint64_t poolBytes = m_PoolSize;
    void* memory = LLAllocator::Malloc(poolBytes);
    // Halves the pool while the result still holds the request: for 100 KiB and a 1 MiB pool it
    // tries 1024, 512, 256 and 128 KiB, then stops as 128 is not above 200.
    while (memory == nullptr && poolBytes > 2 * size)
    {
        poolBytes /= 2;
        memory = LLAllocator::Malloc(poolBytes);
    }
    if (memory == nullptr)
        return nullptr;
    Pool* pool = poolBytes >= kTlsfMinimumPoolSize ? static_cast<Pool*>(LLAllocator::Malloc(sizeof(Pool))) : nullptr;
    tlsf_t control = pool != nullptr ? tlsf_create(memory, poolBytes) : nullptr;
    // Covers memory too small for TLSF, a missing record and a refused control; pool is null in
    // the first two. Allocate then goes on to a direct block.
    if (control == nullptr)
    {
        LLAllocator::Free(pool);
        LLAllocator::Free(memory);
        return nullptr;
    }
    pool->control = control;
    pool->memory = static_cast<char*>(memory);
    pool->size = static_cast<uint32_t>(poolBytes);
    pool->liveBlocks = 0;
    // Counted and linked before the block is tried, since ReleasePool undoes both.
    m_TotalReservedBytes += poolBytes;
    PushFront<PoolLink>(pools, pool);

    void* block = tlsf_memalign(control, alignment, roundedSize);
    // A pool that cannot serve the request that made it would never be released.
    if (block == nullptr)
        ReleasePool(pool);
    return block;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateDirect(uint64_t size, uint64_t alignment)
{
    uint64_t systemSize = PaddedBlockHeader::SystemSizeFor(size, alignment);
    void* systemBlock = LLAllocator::Malloc(systemSize);
    // Five tries with waits of 0.05, 0.10, 0.15 and 0.20 seconds between them, half a second in
    // all. With locking on, the mutex stays held meanwhile.
    for (int failure = 1; systemBlock == nullptr; ++failure)
    {
        if (failure == kDirectBlockTries)
        {
            PrintToConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n", static_cast<unsigned long long>(size));
            return nullptr;
        }
        PrintToConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n", failure, static_cast<unsigned long long>(size));
        SleepForSeconds(failure * 0.05);
        systemBlock = LLAllocator::Malloc(systemSize);
    }
    DirectBlock* direct = static_cast<DirectBlock*>(LLAllocator::Malloc(sizeof(DirectBlock)));
    if (direct == nullptr)
    {
        LLAllocator::Free(systemBlock);
        return nullptr;
    }
    direct->next = m_DirectBlocks;
    direct->systemBlock = systemBlock;
    direct->pointer = PaddedBlockHeader::LayOut(systemBlock, size, alignment);
    direct->systemSize = systemSize;
    direct->size = size;
    m_DirectBlocks = direct;
    // Reserved bytes take the requested size alone and the padding goes to bookkeeping;
    // TryDeallocate has to subtract the same amounts.
    m_TotalReservedBytes += size;
    RegisterAllocationStats(size, systemSize - size);
    return direct->pointer;
}

// Walks the pools and compares address ranges. A hit means the address lies in that pool's memory,
// not that a live block starts there.
template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::Pool* DynamicHeapAllocator<LLAllocator>::FindPool(const void* pointer) const
{
    const char* address = static_cast<const char*>(pointer);
    for (const PoolLink* list : { &m_LargePools, &m_SmallPools })
    {
        for (PoolLink* link = list->next; link != list; link = link->next)
        {
            Pool* pool = static_cast<Pool*>(link);
            if (address >= pool->memory && address < pool->memory + pool->size)
                return pool;
        }
    }
    return nullptr;
}

// Matches the exact pointer handed out. On a hit, previous receives the record before it, or null
// for the head of the list; on a miss it is left alone.
template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::DirectBlock* DynamicHeapAllocator<LLAllocator>::FindDirectBlock(const void* pointer, DirectBlock** previous) const
{
    DirectBlock* before = nullptr;
    for (DirectBlock* direct = m_DirectBlocks; direct != nullptr; before = direct, direct = direct->next)
    {
        if (direct->pointer != pointer)
            continue;
        if (previous != nullptr)
            *previous = before;
        return direct;
    }
    return nullptr;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleasePool(Pool* pool)
{
    // The links and the size are read from the record, so the record is freed last.
    Unlink<PoolLink>(pool);
    m_TotalReservedBytes -= pool->size;
    LLAllocator::Free(pool->memory);
    LLAllocator::Free(pool);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Deallocate(void* pointer)
{
    // The answer is dropped: a null or foreign pointer is ignored without a message.
    TryDeallocate(pointer);
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return false;
    OptionalLock lock(m_Mutex, m_UseLocking);
    if (Pool* pool = FindPool(pointer))
    {
        // The size has to be read while the block is still live, before tlsf_free.
        RegisterDeallocationStats(tlsf_block_size(pointer), 0);
        tlsf_free(pool->control, pointer);
        if (--pool->liveBlocks == 0)
            ReleasePool(pool);
        return true;
    }
    DirectBlock* previous = nullptr;
    DirectBlock* direct = FindDirectBlock(pointer, &previous);
    if (direct == nullptr)
        return false;
    (previous != nullptr ? previous->next : m_DirectBlocks) = direct->next;
    RegisterDeallocationStats(direct->size, direct->systemSize - direct->size);
    m_TotalReservedBytes -= direct->size;
    LLAllocator::Free(direct->systemBlock);
    LLAllocator::Free(direct);
    return true;
}

// Resizes inside the owning pool when TLSF can, and otherwise allocates, copies and frees. Size 0
// frees the block and answers null; when the move fails, the old block stays valid.
template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(pointer);
        return nullptr;
    }

    uint64_t oldSize = 0;
    {
        OptionalLock lock(m_Mutex, m_UseLocking);
        if (Pool* pool = FindPool(pointer))
        {
            uint64_t oldBlockSize = tlsf_block_size(pointer);
            // A size that would overflow this rounding skips the attempt and is then refused by
            // Allocate below.
            void* resized = size <= UINT64_MAX - (alignment - 1)
                ? tlsf_realloc(pool->control, pointer, alignment, (size + alignment - 1) & ~(alignment - 1))
                : nullptr;
            if (resized != nullptr)
            {
                // Taking the old size off first keeps the peak from counting both. The pool's
                // liveBlocks stays as it is, since one block replaces another.
                RegisterDeallocationStats(oldBlockSize, 0);
                RegisterAllocationStats(tlsf_block_size(resized), 0);
                return resized;
            }
            oldSize = oldBlockSize;
        }
        else if (FindDirectBlock(pointer, nullptr) != nullptr)
        {
            oldSize = PaddedBlockHeader::Size(pointer);
        }
        else
        {
            LogFormatted(kLogModeError, 0, __LINE__, "%s: reallocating a pointer it does not own.", m_Name);
            return nullptr;
        }
    }

    // The lock scope has ended by now because Allocate and Deallocate each take the mutex
    // themselves.
    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, pointer, size < oldSize ? size : oldSize);
    Deallocate(pointer);
    return moved;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    OptionalLock lock(m_Mutex, NeedsLockForQueries());
    // Any address inside a pool counts as contained, while a direct block answers to its exact
    // pointer alone.
    return FindPool(pointer) != nullptr || FindDirectBlock(pointer, nullptr) != nullptr;
}

template<class LLAllocator>
uint64_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* pointer) const
{
    if (pointer == nullptr)
        return 0;
    OptionalLock lock(m_Mutex, NeedsLockForQueries());
    if (FindPool(pointer) != nullptr)
        return tlsf_block_size(const_cast<void*>(pointer));
    if (FindDirectBlock(pointer, nullptr) != nullptr)
        return PaddedBlockHeader::Size(pointer);
    return 0;
}

namespace
{
void IgnoreBlock(void*, size_t, int, void*)
{
}
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    OptionalLock lock(m_Mutex, m_UseLocking);
    bool consistent = true;
    for (PoolLink* list : { &m_LargePools, &m_SmallPools })
    {
        for (PoolLink* link = list->next; link != list; link = link->next)
        {
            Pool* pool = static_cast<Pool*>(link);
            // The check stands left of the &&, so the remaining pools are still checked after one
            // has failed.
            consistent = tlsf_check_pool(pool->control) == 0 && consistent;
            tlsf_walk_pool(pool->control, IgnoreBlock, nullptr);
        }
    }
    return consistent;
}

// The member definitions live in this source file, so another low-level allocator needs its own
// instantiation here.
template class DynamicHeapAllocator<LowLevelAllocator>;
