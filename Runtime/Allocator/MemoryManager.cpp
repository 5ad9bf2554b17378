/*
 * Routes labelled allocations, reallocations and frees to the allocator that serves the label, and
 * builds and destroys that set of allocators. The free functions and the manager's public methods
 * lead to the Routed methods, which use the fallback heap while m_Ready is false and the label
 * tables once it is true. The main thread's AttachThread fills those tables and its DetachThread
 * tears them down. Threads marked as attached read m_Ready directly; others hold a gate entry
 * around the whole request, so that TearDown can wait for them. A block whose label does not match
 * its owner is found by asking the allocators in turn.
 */
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <utility>

#include "Runtime/Allocator/Heaps/DebugAllocator.h"
#include "Runtime/Allocator/Heaps/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Heaps/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Allocator/Heaps/VorelDefaultAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/Temporary/StackAllocator.h"
#include "Runtime/Allocator/Temporary/TLSAllocator.h"
#include "Runtime/Allocator/Temporary/ThreadsafeLinearAllocator.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// The manager and every allocator object live in one static arena, carved in creation order and
// never returned, so the memory system works before any heap exists and during teardown.
constexpr size_t kArenaAlignment = 64;
// Rounds up to a multiple of 64, so each object carved from the arena starts on an aligned
// address: 1 gives 64, 64 stays 64 and 65 gives 128.
constexpr size_t Padded(size_t size) { return (size + kArenaAlignment - 1) & ~(kArenaAlignment - 1); }
// Has to match what CreateStandardAllocators carves: four default heaps, two linear allocators and
// the new/delete allocator. An allocator added there needs its term here, or the arena can run out
// at startup and abort.
constexpr size_t kStandardSetSize = Padded(sizeof(VorelDefaultAllocator<LowLevelAllocator>)) * 4
    + Padded(sizeof(ThreadsafeLinearAllocator)) * 2 + Padded(sizeof(IphoneNewLabelAllocator));
constexpr size_t kDebugSetSize = Padded(sizeof(DebugAllocator));
// Only the larger of the two sets is counted, because InitializeAllocators creates either the
// standard set or the debug allocator, not both. The manager, the fallback heap and the temporary
// allocator exist in both cases.
constexpr size_t kArenaSize = Padded(sizeof(MemoryManager)) + Padded(sizeof(DynamicHeapAllocator<LowLevelAllocator>))
    + (kStandardSetSize > kDebugSetSize ? kStandardSetSize : kDebugSetSize) + Padded(sizeof(TLSAllocator<StackAllocator>));

alignas(kArenaAlignment) char s_Arena[kArenaSize];
size_t s_ArenaUsed = 0;
// Constant initialisation lets the counter be used by the first request on a thread without
// running an initialiser.
thread_local constinit uint64_t t_AllocationRequests = 0;
// Set from the thread's AttachThread to its DetachThread: an engine thread, joined before the
// teardown, whose requests skip the teardown's gate.
thread_local constinit bool t_AttachedThread = false;

// A bump allocation: the offset moves by the padded size and never goes back. The space check
// comes before the offset changes, and failure ends the process because no caller tests for null.
void* TakeFromArena(size_t size)
{
    size_t padded = Padded(size);
    if (s_ArenaUsed + padded > kArenaSize)
    {
        fputs("Memory manager arena exhausted\n", stderr);
        abort();
    }
    void* memory = s_Arena + s_ArenaUsed;
    s_ArenaUsed += padded;
    return memory;
}

// The objects are not to be passed to delete, since their storage is the static arena. TearDown
// calls the destructors of the registered ones in place.
template<class T, class... Args>
T* CreateInArena(Args&&... args)
{
    return new (TakeFromArena(sizeof(T))) T(std::forward<Args>(args)...);
}

// Raises small alignments to 16 and returns alignment minus one; callers add the one back. The
// alignment must be a power of two: 8 gives mask 15 and so 16, while 64 gives mask 63 and stays
// 64.
inline uint64_t NormalizedAlignmentMask(uint64_t alignment)
{
    return (alignment - 1) | 15;
}

// True when size + alignment + 64 KiB would not fit in 64 bits.
inline bool SizeOverflows(uint64_t size, uint64_t alignmentMask)
{
    // ~size is the room left between size and the largest 64-bit value, so the comparison needs no
    // sum that could itself wrap. At alignment 16 the mask is 15, and a size is refused once fewer
    // than 65552 bytes of room remain.
    return alignmentMask + 65537 > ~size;
}

void LogSizeOverflow(uint32_t options)
{
    // AllocateOptionMayFail changes the mode of the message but does not suppress it.
    LogFormatted((options & AllocateOptionMayFail) ? 0x200 : 0x11, 0, __LINE__, "Overflow in memory allocator.");
}

// With VOREL_SYSTEM_HEAP every block comes straight from the system heap, so the address
// sanitizer sees each block's own bounds instead of a pool's. The alignment is already normalised.
void* SystemHeapAllocate(uint64_t size, uint64_t alignment)
{
    void* pointer = nullptr;
    // posix_memalign reports failure by its return code, not through the pointer. It demands a
    // power of two that is a multiple of the pointer size, which the normalised minimum of 16
    // meets.
    return posix_memalign(&pointer, alignment, size) == 0 ? pointer : nullptr;
}

// Built from allocate, copy and free because realloc does not promise to keep an alignment above
// the default. When the new block cannot be had, the old one is left untouched and still belongs
// to the caller.
void* SystemHeapReallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    void* fresh = SystemHeapAllocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    // The copy is limited to the smaller of both sizes: shrinking a 100-byte block to 40 copies 40
    // bytes, so the new block is not overrun.
    const uint64_t oldSize = malloc_usable_size(pointer);
    memcpy(fresh, pointer, oldSize < size ? oldSize : size);
    free(pointer);
    return fresh;
}

void LogLabelWithoutAllocator(MemLabelId label)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Memory label %d has no allocator; the request is not served.", label.identifier);
}
}

MemoryManager* MemoryManagerDetail::s_MemoryManager = nullptr;

MemoryManager* MemoryManagerDetail::CreateMemoryManager()
{
    // The manager's own storage is taken before its constructor runs, and the constructor then
    // takes the fallback heap's, so these two come first in the arena.
    return CreateInArena<MemoryManager>();
}

uint64_t GetThreadAllocationRequestCount()
{
    return t_AllocationRequests;
}

MemoryManager::MemoryManager()
{
    m_FallbackAllocator = CreateInArena<DynamicHeapAllocator<LowLevelAllocator>>(1024 * 1024, 0, true, "ALLOC_FALLBACK");
    // Chains the free custom slots: slot 0 holds 1, slot 1 holds 2, and the last holds
    // kMemCustomLabelSlots. Links therefore stay at or below kMemCustomLabelSlots, and a larger
    // value is read as an allocator pointer.
    for (int32_t slot = 0; slot < kMemCustomLabelSlots; ++slot)
        m_CustomLabels[slot].nextFree = slot + 1;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        m_Labels[label] = LabelEntry{ m_FallbackAllocator, 0 };
}

BaseAllocator* MemoryManager::GetFallbackAllocator() const
{
    return m_FallbackAllocator;
}

// Registration order matters: it is the order of ownership searches, teardown runs through it
// backwards, and index 0 serves all built-in labels in debug mode. The standard set takes seven
// entries and the temporary allocator an eighth, out of 16. An allocator beyond the limit is not
// recorded, so searches, frame ends and teardown would pass it by.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_RegisteredAllocatorCount < kMaxRegisteredAllocators)
        m_RegisteredAllocators[m_RegisteredAllocatorCount++] = allocator;
}

void MemoryManager::AssignLabel(MemLabelIdentifier label, BaseAllocator* allocator)
{
    m_Labels[label].allocator = allocator;
    // The shortcut entry must be cleared along with the change. Requests consult m_DefaultHeaps
    // first, so a stale heap there would win over the allocator just assigned.
    m_DefaultHeaps[label] = nullptr;
}

// Both tables must name the same heap, since GetDefaultHeap reads one and GetAllocator the other.
void MemoryManager::AssignLabelToDefaultHeap(MemLabelIdentifier label, DefaultHeap* heap)
{
    m_Labels[label].allocator = heap;
    m_DefaultHeaps[label] = heap;
}

// Every label is first given the default heap, and the later assignments override single labels.
// Moving that loop further down would undo them.
void MemoryManager::CreateStandardAllocators()
{
    DefaultHeap* defaultAllocator = CreateInArena<DefaultHeap>("ALLOC_DEFAULT");
    RegisterAllocator(defaultAllocator);
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        AssignLabelToDefaultHeap(static_cast<MemLabelIdentifier>(label), defaultAllocator);

    BaseAllocator* tempJob = CreateInArena<ThreadsafeLinearAllocator>(256 * 1024, 64, true, "ALLOC_TEMP_JOB");
    RegisterAllocator(tempJob);
    AssignLabel(kMemTempJobAlloc, tempJob);

    BaseAllocator* tempBackgroundJob = CreateInArena<ThreadsafeLinearAllocator>(1024 * 1024, 64, false, "ALLOC_TEMP_BACKGROUND_JOB");
    RegisterAllocator(tempBackgroundJob);
    AssignLabel(kMemTempBackgroundJobAlloc, tempBackgroundJob);

    BaseAllocator* newDelete = CreateInArena<IphoneNewLabelAllocator>("IOS new_delete");
    RegisterAllocator(newDelete);
    AssignLabel(kMemNewDelete, newDelete);

    DefaultHeap* gameObject = CreateInArena<DefaultHeap>("ALLOC_GAMEOBJECT");
    RegisterAllocator(gameObject);
    AssignLabelToDefaultHeap(kMemBaseObject, gameObject);

    DefaultHeap* gfx = CreateInArena<DefaultHeap>("ALLOC_GFX");
    RegisterAllocator(gfx);
    for (MemLabelIdentifier label : { kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry, kMemBatchedGeometry, kMemTexture })
        AssignLabelToDefaultHeap(label, gfx);

    DefaultHeap* profiler = CreateInArena<DefaultHeap>("ALLOC_PROFILER");
    RegisterAllocator(profiler);
    for (MemLabelIdentifier label : { kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString })
        AssignLabelToDefaultHeap(label, profiler);

    // The bootstrap label stays on the fallback heap for the whole run.
    AssignLabel(kMemBootstrap, m_FallbackAllocator);
}

void MemoryManager::CreateDebugAllocator()
{
    DebugAllocator* debugAllocator = CreateInArena<DebugAllocator>("ALLOC_DEBUG");
    const char* value = GetCommandLineArgumentFirstValue("debugallocator");
    // Only the first character of the value counts: "0" selects mode 0, "1" and also "10" select
    // mode 1, and a missing or different value leaves mode 2.
    int guardMode = 2;
    if (value != nullptr && value[0] == '0')
        guardMode = 0;
    else if (value != nullptr && value[0] == '1')
        guardMode = 1;
    debugAllocator->SetGuardMode(guardMode);
    RegisterAllocator(debugAllocator);
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        AssignLabel(static_cast<MemLabelIdentifier>(label), debugAllocator);
}

void MemoryManager::InitializeAllocators()
{
    if (HasCommandLineArgument("debugallocator"))
    {
        CreateDebugAllocator();
        // From here GetAllocator answers built-in labels with registered allocator 0. That is the
        // debug allocator, because it is registered before the temporary allocator below.
        m_OneAllocatorForAllLabels = true;
    }
    else if (!m_OneAllocatorForAllLabels)
    {
        CreateStandardAllocators();
    }

    m_TempAllocator = CreateInArena<TLSAllocator<StackAllocator>>("ALLOC_TEMP_THREAD");
    // Comes after the set is created, because both creation paths assign an allocator to every
    // label, this one included. GetSubstituteLabel now turns kMemTempAlloc into kMemTempJobAlloc.
    m_Labels[kMemTempAlloc] = LabelEntry{ m_TempAllocator, kMemTempJobAlloc };
    m_DefaultHeaps[kMemTempAlloc] = nullptr;
    RegisterAllocator(m_TempAllocator);

    m_AllocatorsCreated = true;
    // Set last, after the tables are filled; an earlier store would let a request be routed
    // through unfinished tables.
    m_Ready = true;
}

// Custom labels are numbered after the built-in ones, so identifier kMemLabelCount + 2 means slot
// 2. Negative identifiers and those past the last slot give null.
BaseAllocator* MemoryManager::GetCustomAllocator(MemLabelId label)
{
    int32_t slot = label.identifier - kMemLabelCount;
    if (slot < 0 || slot >= kMemCustomLabelSlots)
        return nullptr;
    // The slot is read as a link first; only a value above kMemCustomLabelSlots may be used as a
    // pointer.
    uintptr_t value = m_CustomLabels[slot].nextFree;
    return value <= kMemCustomLabelSlots ? nullptr : m_CustomLabels[slot].allocator;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    // Custom labels are sorted out before the one-allocator test, so they keep their own allocator
    // in debug mode too.
    if (label.identifier >= kMemLabelCount || label.identifier < 0)
        return GetCustomAllocator(label);
    if (m_OneAllocatorForAllLabels)
        return m_RegisteredAllocators[0];
    return m_Labels[label.identifier].allocator;
}

// The label's allocator when it is a default heap, so the caller can skip the virtual call.
inline MemoryManager::DefaultHeap* MemoryManager::GetDefaultHeap(MemLabelId label) const
{
    // The unsigned comparison rejects negative identifiers together with those that are too large:
    // -1 becomes 4294967295.
    if (static_cast<uint32_t>(label.identifier) >= static_cast<uint32_t>(kMemLabelCount))
        return nullptr;
    return m_DefaultHeaps[label.identifier];
}

// A label without a substitute comes back unchanged, as do custom labels, which have no entry in
// m_Labels.
MemLabelId MemoryManager::GetSubstituteLabel(MemLabelId label) const
{
    if (label.identifier >= kMemLabelCount || label.identifier < 0)
        return label;
    int32_t substitute = m_Labels[label.identifier].substituteLabel;
    return substitute != 0 ? MemLabelId(substitute) : label;
}

// The request paths, inline into the manager's methods and into the allocation entry points below.
[[gnu::always_inline]] inline void* MemoryManager::AllocateRouted(bool ready, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    ++t_AllocationRequests;
    // A request for zero bytes is served as one byte, so a null result means failure and not an
    // empty block.
    if (size == 0)
        size = 1;
    uint64_t alignmentMask = NormalizedAlignmentMask(alignment);
    alignment = alignmentMask + 1;
    if (SizeOverflows(size, alignmentMask))
    {
        LogSizeOverflow(options);
        return nullptr;
    }
    if constexpr (kMemoryManagerUsesSystemHeap)
    {
        // No allocator is used in this mode, but a label that lacks one is still refused, as it is
        // in the pooled build.
        if (ready && GetAllocator(label) == nullptr)
        {
            LogLabelWithoutAllocator(label);
            return nullptr;
        }
        void* pointer = SystemHeapAllocate(size, alignment);
        return pointer != nullptr ? pointer : ReportOutOfMemoryAndReturnNull(size, alignment, label, options, file, line);
    }

    if (!ready)
    {
        // Counts temporary blocks handed out before the set exists; DeallocateRouted subtracts
        // them under the same condition. m_AllocatorsCreated stays true after teardown, so
        // requests made then do not disturb the count.
        if (IsTemporaryLabel(label) && !m_AllocatorsCreated)
            m_EarlyTemporaryCount++;
        return m_FallbackAllocator->Allocate(size, alignment);
    }

    if (label.identifier == kMemTempAlloc)
    {
        if (void* pointer = m_TempAllocator->Allocate(size, alignment))
            return pointer;
        // When the temporary allocator cannot serve the request, it continues below under the
        // overflow label, which a failure report then names as well. The caller still frees with
        // kMemTempAlloc, and DeallocateRouted follows the same two steps.
        label = kMemTempOverflow;
    }

    void* pointer;
    if (DefaultHeap* heap = GetDefaultHeap(label))
        pointer = heap->Allocate(size, alignment);
    else if (BaseAllocator* allocator = GetAllocator(label))
        pointer = allocator->Allocate(size, alignment);
    else
    {
        LogLabelWithoutAllocator(label);
        return nullptr;
    }
    if (pointer == nullptr && (options & AllocateOptionMayFail) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return pointer;
}

[[gnu::noinline]] void* MemoryManager::AllocateOnUnattachedThread(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    // The gate must be entered before m_Ready is read. TearDown clears the flag and then waits for
    // the gate to empty, so a request that saw true keeps the allocators alive until Leave. Read
    // first, the flag could be out of date by the time of entry. Leave needs the lane that Enter
    // returned.
    const int lane = m_UnattachedRequests.Enter();
    void* pointer = AllocateRouted(m_Ready.load(std::memory_order_seq_cst), size, alignment, label, options, file, line);
    m_UnattachedRequests.Leave(lane);
    return pointer;
}

[[gnu::always_inline]] inline void* MemoryManager::AllocateInline(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (__builtin_expect(!t_AttachedThread, 0))
        return AllocateOnUnattachedThread(size, alignment, label, options, file, line);
    // A relaxed read is enough here: attached threads are joined before the teardown, so the flag
    // is not cleared during their requests.
    return AllocateRouted(m_Ready.load(std::memory_order_relaxed), size, alignment, label, options, file, line);
}

void* MemoryManager::ReportOutOfMemoryAndReturnNull(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    // ReportOutOfMemory takes the line before the file, the reverse of the order used by the
    // request methods.
    if ((options & AllocateOptionMayFail) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

// Moves a block that the label's allocator does not own into a new block under the label.
void* MemoryManager::MoveToNewBlock(void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    // The owner is looked up before anything is allocated, so an unknown pointer costs no new
    // block.
    BaseAllocator* owner = FindAllocatorContaining(pointer);
    if (owner == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Reallocation of %p, which no allocator owns; the block is left alone.", pointer);
        return nullptr;
    }
    // On an unattached thread this enters the gate a second time and reads m_Ready anew, so the
    // new block may come from the fallback heap. The entry held by Reallocate keeps the old owner
    // alive until the copy is done. If the allocation fails, the old block stays valid.
    void* fresh = Allocate(size, alignment, label, options, file, line);
    if (fresh == nullptr)
        return nullptr;
    uint64_t oldSize = owner->GetPtrSize(pointer);
    // Copies the smaller of the two sizes: growing from 64 to 256 copies 64 bytes, and shrinking
    // from 256 to 64 copies 64 as well.
    memcpy(fresh, pointer, oldSize < size ? oldSize : size);
    owner->Deallocate(pointer);
    return fresh;
}

void* MemoryManager::Reallocate(void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    if (t_AttachedThread)
        return ReallocateRouted(m_Ready.load(std::memory_order_relaxed), pointer, size, alignment, label, options, file, line);
    // The same order as in AllocateOnUnattachedThread: enter, read the flag, leave. The entry
    // spans the whole reallocation, including any move between allocators.
    const int lane = m_UnattachedRequests.Enter();
    void* result = ReallocateRouted(m_Ready.load(std::memory_order_seq_cst), pointer, size, alignment, label, options, file, line);
    m_UnattachedRequests.Leave(lane);
    return result;
}

void* MemoryManager::ReallocateRouted(bool ready, void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    ++t_AllocationRequests;
    // The null test comes before the size test, so a null pointer with size 0 yields a one-byte
    // block, while a real pointer with size 0 is freed and gives null.
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(pointer, label);
        return nullptr;
    }
    uint64_t alignmentMask = NormalizedAlignmentMask(alignment);
    alignment = alignmentMask + 1;
    if (SizeOverflows(size, alignmentMask))
    {
        // The old block is neither freed nor moved and remains the caller's.
        LogSizeOverflow(options);
        return nullptr;
    }
    if constexpr (kMemoryManagerUsesSystemHeap)
    {
        void* result = SystemHeapReallocate(pointer, size, alignment);
        return result != nullptr ? result : ReportOutOfMemoryAndReturnNull(size, alignment, label, options, file, line);
    }

    if (!ready)
        return m_FallbackAllocator->Reallocate(pointer, size, alignment);

    if (IsTemporaryLabel(label))
    {
        // kMemTempAlloc is taken from m_TempAllocator directly, because in debug mode GetAllocator
        // would return the debug allocator instead. AllocateRouted makes the same choice.
        BaseAllocator* allocator = label.identifier == kMemTempAlloc ? m_TempAllocator : GetAllocator(label);
        if (void* result = allocator->Reallocate(pointer, size, alignment))
            return result;
        // This label is already the last resort, so there is nothing further to try.
        if (label.identifier == kMemTempOverflow)
            return ReportOutOfMemoryAndReturnNull(size, alignment, label, options, file, line);

        // Retried once under TempOverflow; a block that allocator does not own is moved.
        BaseAllocator* overflow = GetAllocator(kMemTempOverflow);
        if (!overflow->Contains(pointer))
            return MoveToNewBlock(pointer, size, alignment, kMemTempOverflow, options, file, line);
        if (void* result = overflow->Reallocate(pointer, size, alignment))
            return result;
        return ReportOutOfMemoryAndReturnNull(size, alignment, kMemTempOverflow, options, file, line);
    }

    BaseAllocator* allocator = GetAllocator(label);
    if (allocator == nullptr)
    {
        LogLabelWithoutAllocator(label);
        return nullptr;
    }
    // The block may have come from elsewhere, for instance from the fallback heap before the set
    // was chosen. It is then moved into the label's allocator instead of being passed to one that
    // does not own it.
    if (!allocator->Contains(pointer))
        return MoveToNewBlock(pointer, size, alignment, label, options, file, line);
    if (void* result = allocator->Reallocate(pointer, size, alignment))
        return result;
    return ReportOutOfMemoryAndReturnNull(size, alignment, label, options, file, line);
}

[[gnu::always_inline]] inline void MemoryManager::DeallocateRouted(bool ready, void* pointer, MemLabelId label)
{
    // Before the set is chosen and after its teardown only the lasting allocators own blocks; the
    // registered ones may be being destroyed.
    if (!ready)
    {
        if (IsTemporaryLabel(label) && !m_AllocatorsCreated)
            m_EarlyTemporaryCount--;
        // A pointer into an allocator that has been destroyed finds no owner here and is dropped
        // without a message.
        if (BaseAllocator* owner = FindLastingAllocatorContaining(pointer))
            owner->Deallocate(pointer);
        return;
    }

    if (label.identifier == kMemTempAlloc)
    {
        // A refusal means the block was not served from here, as when the allocation had
        // overflowed; it is then freed under the overflow label.
        if (m_TempAllocator->TryDeallocate(pointer))
            return;
        label = kMemTempOverflow;
    }

    // Temporary labels free through their allocator, which reports a pointer it does not own.
    if (!IsTemporaryLabel(label))
    {
        if (DefaultHeap* heap = GetDefaultHeap(label))
        {
            // FreeUnmarked runs only after Unmark has accepted the pointer. A refused one, such as
            // a block handed out by the fallback heap before startup finished, goes to the search
            // by owner.
            if (heap->Unmark(pointer))
                return heap->FreeUnmarked(pointer);
            DeallocateUnknownOwner(pointer);
            return;
        }
    }
    BaseAllocator* allocator = GetAllocator(label);
    if (IsTemporaryLabel(label) && allocator != nullptr)
    {
        allocator->Deallocate(pointer);
        return;
    }
    // A label without an allocator does not stop a free: the owner is still searched for by
    // address.
    if (allocator == nullptr || !allocator->TryDeallocate(pointer))
        DeallocateUnknownOwner(pointer);
}

[[gnu::noinline]] void MemoryManager::DeallocateOnUnattachedThread(void* pointer, MemLabelId label)
{
    // The gate entry covers the flag's read and the free itself, so the owning allocator cannot be
    // destroyed in between.
    const int lane = m_UnattachedRequests.Enter();
    DeallocateRouted(m_Ready.load(std::memory_order_seq_cst), pointer, label);
    m_UnattachedRequests.Leave(lane);
}

[[gnu::always_inline]] inline void MemoryManager::DeallocateInline(void* pointer, MemLabelId label)
{
    if (pointer == nullptr)
        return;
    if constexpr (kMemoryManagerUsesSystemHeap)
    {
        // Matches SystemHeapAllocate, the source of the blocks in this mode. No gate is needed, as
        // no allocator of the manager is touched.
        free(pointer);
        return;
    }
    if (__builtin_expect(!t_AttachedThread, 0))
        return DeallocateOnUnattachedThread(pointer, label);
    DeallocateRouted(m_Ready.load(std::memory_order_relaxed), pointer, label);
}

void* MemoryManager::Allocate(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    return AllocateInline(size, alignment, label, options, file, line);
}

void MemoryManager::Deallocate(void* pointer, MemLabelId label)
{
    DeallocateInline(pointer, label);
}

void* AllocateWithLabel(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().AllocateInline(size, alignment, label, options, file, line);
}

void* NewWithLabel(uint64_t size, MemLabelId label, uint64_t alignment, const char* file, int line)
{
    // Passes no options, so a failure in the chosen allocator is reported as out of memory before
    // null comes back.
    return GetMemoryManager().AllocateInline(size, alignment, label, 0, file, line);
}

void* ReallocateWithLabel(void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line)
{
    return GetMemoryManager().Reallocate(pointer, size, alignment, label, options, file, line);
}

void FreeWithLabel(void* pointer, MemLabelId label)
{
    // Tested before GetMemoryManager is called, so freeing null does not build the manager.
    if (pointer != nullptr)
        GetMemoryManager().DeallocateInline(pointer, label);
}

void DeleteWithLabel(void* pointer, MemLabelId label)
{
    if (pointer != nullptr)
        GetMemoryManager().DeallocateInline(pointer, label);
}

void MemoryManager::DeallocateUnknownOwner(void* pointer)
{
    if (BaseAllocator* owner = FindAllocatorContaining(pointer))
    {
        owner->Deallocate(pointer);
        return;
    }
    // Handing a foreign pointer to the system would corrupt its heap; report it and leave it.
    if (IsReady())
        LogFormatted(kLogModeError, 0, __LINE__, "Memory manager: %p was freed, but no allocator owns it; it is left alone.", pointer);
}

BaseAllocator* MemoryManager::FindAllocatorContaining(const void* pointer)
{
    for (int32_t index = 0; index < m_RegisteredAllocatorCount; ++index)
    {
        BaseAllocator* allocator = m_RegisteredAllocators[index];
        // IsUsableOnThisThread is asked first, so Contains is not called in this loop on an
        // allocator that the current thread may not use.
        if (allocator->IsUsableOnThisThread() && allocator->Contains(pointer))
            return allocator;
    }
    if (BaseAllocator* lasting = FindLastingAllocatorContaining(pointer))
        return lasting;
    // The temporary allocator is registered too, so this test matters when the loop passed over it
    // as not usable on this thread.
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(pointer))
        return m_TempAllocator;
    return nullptr;
}

// The allocators that the teardown leaves: the fallback heap and the custom labels' allocators.
BaseAllocator* MemoryManager::FindLastingAllocatorContaining(const void* pointer)
{
    if (m_FallbackAllocator->Contains(pointer))
        return m_FallbackAllocator;
    // Held for the whole scan, so that a slot cannot change between an allocator and a free link
    // under this lock while it is examined.
    ScopedMutexLock lock(m_CustomLabelMutex);
    for (int32_t slot = 0; slot < kMemCustomLabelSlots; ++slot)
    {
        if (m_CustomLabels[slot].nextFree <= kMemCustomLabelSlots)
            continue;
        if (m_CustomLabels[slot].allocator->Contains(pointer))
            return m_CustomLabels[slot].allocator;
    }
    return nullptr;
}

void MemoryManager::InitializeMainThread()
{
    // m_AllocatorsCreated is not reset by the teardown, so neither a second call nor one after
    // teardown builds the set again.
    if (!m_AllocatorsCreated)
        AttachThread(kMainThreadTempBlockSize);
}

void MemoryManager::AttachThread(uint64_t tempBlockSize)
{
    bool mainThread = IsMainThread();
    if (mainThread && !m_AllocatorsCreated)
        InitializeAllocators();
    // Set ahead of the early returns, so a thread that gets no temporary stack, as in debug mode,
    // still counts as attached and skips the gate.
    t_AttachedThread = true;
    if (m_OneAllocatorForAllLabels || m_TempAllocator == nullptr)
        return;

    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, "", __LINE__);
    if (memory == nullptr)
        return;
    // The main thread's stack is given the job allocator as its overflow label, and other threads'
    // stacks the overflow label.
    MemLabelId overflowLabel = mainThread ? kMemTempJobAlloc : kMemTempOverflow;
    StackAllocator* stackAllocator = new (memory) StackAllocator(tempBlockSize, overflowLabel, "ALLOC_TEMP_THREAD");
    m_TempAllocator->AttachThread(stackAllocator);
}

void MemoryManager::DetachThread()
{
    // The allocators let go of the thread before the main thread destroys them. The attached flag
    // falls last, so requests made during these steps still take the attached path.
    for (int32_t index = 0; index < m_RegisteredAllocatorCount; ++index)
        m_RegisteredAllocators[index]->DetachThread();
    if (IsMainThread())
        TearDown();
    t_AttachedThread = false;
}

// From the ready flag's clearing on, every request goes to the fallback heap; the requests of
// unattached threads that saw it set are waited out before the allocators they may use are
// destroyed.
void MemoryManager::TearDown()
{
    // The order is essential: clear the flag, wait for the gate, then destroy. Waiting first would
    // let a new request enter and read true just before the destructors run.
    m_Ready.store(false, std::memory_order_seq_cst);
    m_UnattachedRequests.WaitUntilEmpty();
    m_TempAllocator = nullptr;
    // Destroys in reverse order of creation, so the temporary allocator goes first. The
    // destructors run in place and the arena storage is not given back.
    for (int32_t index = m_RegisteredAllocatorCount - 1; index >= 0; --index)
        m_RegisteredAllocators[index]->~BaseAllocator();
    m_RegisteredAllocatorCount = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
    {
        // Returns both tables to the state the constructor gave them.
        m_Labels[label] = LabelEntry{ m_FallbackAllocator, 0 };
        m_DefaultHeaps[label] = nullptr;
    }
}

void MemoryManager::CleanupMainThread()
{
    DetachThread();
}

void MemoryManager::EndFrame(bool cleanup)
{
    for (int32_t index = 0; index < m_RegisteredAllocatorCount; ++index)
        m_RegisteredAllocators[index]->EndFrame(cleanup);
}

// Does nothing before the set is created or after teardown, when m_TempAllocator is null. EndFrame
// reaches the same allocator through the registered list.
void MemoryManager::EndFrameTempAllocator()
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->EndFrame(false);
}

void ReportOutOfMemory(uint64_t size, uint64_t alignment, MemLabelId label, int line, const char* file)
{
    static const char kHeadline[] = "Could not allocate memory: System out of memory!\n";
    const uint64_t kLargeBufferSize = 32768;
    char stackBuffer[512];

    // AllocateOptionMayFail is what prevents recursion: without it, a failure here would call this
    // function again. If the 32768 bytes cannot be had, the 512-byte stack buffer serves.
    char* largeBuffer = static_cast<char*>(AllocateWithLabel(kLargeBufferSize, 16, kMemTempAlloc, AllocateOptionMayFail, "", __LINE__));
    char* text = largeBuffer != nullptr ? largeBuffer : stackBuffer;
    uint64_t capacity = largeBuffer != nullptr ? kLargeBufferSize : sizeof(stackBuffer);

    int written = snprintf(text, capacity,
        "Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %zu alignment. MemoryLabel: %s\nAllocation happened at: Line:%d in %s\n",
        static_cast<size_t>(size), static_cast<size_t>(alignment), GetMemLabelName(label), line, file != nullptr ? file : "");
    // snprintf returns the length the full text would have had, so a result of at least capacity
    // means it was cut. A 600-character text in the 512-byte buffer is replaced by the headline
    // alone.
    if (written < 0 || static_cast<uint64_t>(written) >= capacity)
    {
        memcpy(text, kHeadline, sizeof(kHeadline));
        written = sizeof(kHeadline) - 1;
    }
    else if (largeBuffer != nullptr && capacity - written > 16)
    {
        uint64_t used = written;
        used += snprintf(text + used, capacity - used, "Memory overview\n\n");
        MemoryManager& manager = GetMemoryManager();
        for (int32_t index = 0; index < manager.GetRegisteredAllocatorCount(); ++index)
        {
            BaseAllocator* allocator = manager.GetRegisteredAllocator(index);
            char lineText[256];
            int lineLength = snprintf(lineText, sizeof(lineText), "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                allocator->GetName(), static_cast<size_t>(allocator->GetAllocatedBytes()),
                static_cast<size_t>(allocator->GetPeakAllocatedBytes()), static_cast<size_t>(allocator->GetReservedBytes()));
            if (lineLength < 0 || lineLength >= static_cast<int>(sizeof(lineText)))
                continue;
            // Keeps one byte for the terminator: with 32700 bytes used, a line of 67 still fits,
            // while one of 68 would reach 32768 and ends the list. Each copy includes the
            // terminator, so the text is complete after every line.
            if (used + lineLength >= capacity)
                break;
            memcpy(text + used, lineText, lineLength + 1);
            used += lineLength;
        }
    }

    // The text is passed as an argument and not as the format, so a percent sign in a file name is
    // printed as it stands.
    PrintToConsole("%s", text);
    LogEntry entry;
    entry.message = text;
    entry.mode = kLogModeError | kLogModeFatal | kLogModeDontPreprocessCondition;
    entry.line = line;
    LogMessage(entry);

    // Freed only after LogMessage returns, because entry.message was set from this buffer.
    if (largeBuffer != nullptr)
        FreeWithLabel(largeBuffer, kMemTempAlloc);
}
