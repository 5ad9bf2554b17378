#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/UnattachedRequestGate.h"
#include "Runtime/Threads/Mutex.h"

class BaseAllocator;

// Sanitizer and fuzz builds (CMake option VOREL_SYSTEM_HEAP) route every engine allocation to the
// system heap, where the address sanitizer sees small overflows that the pools would hide.
#if defined(VOREL_SYSTEM_HEAP)
constexpr bool kMemoryManagerUsesSystemHeap = true;
#else
constexpr bool kMemoryManagerUsesSystemHeap = false;
#endif

class StackAllocator;
template<class T> class TLSAllocator;
template<class T> class DynamicHeapAllocator;
template<class T> class VorelDefaultAllocator;
class LowLevelAllocator;

// The one process-wide owner of the allocators: maps labels to allocators, routes every request
// and gives each thread its temporary stack. Built on the first allocation; serves from its
// fallback heap until the engine start chooses the allocator set, and again after teardown.
// Threads that attached are joined before the teardown; the requests of any other thread pass a
// gate that the teardown waits out, so they are served by the chosen set or by the fallback heap
// and never reach a destroyed allocator.
class MemoryManager
{
public:
    enum : int32_t
    {
        kMaxRegisteredAllocators = 16,
        kMainThreadTempBlockSize = 1024 * 1024,
    };

    MemoryManager();

    void* Allocate(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    void* Reallocate(void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    void Deallocate(void* pointer, MemLabelId label);
    void DeallocateUnknownOwner(void* pointer);
    BaseAllocator* FindAllocatorContaining(const void* pointer);

    BaseAllocator* GetAllocator(MemLabelId label);
    MemLabelId GetSubstituteLabel(MemLabelId label) const;

    void InitializeMainThread();
    void AttachThread(uint64_t tempBlockSize);
    void DetachThread();
    void CleanupMainThread();

    void EndFrame(bool cleanup);
    void EndFrameTempAllocator();

    // Called around the collection of unreferenced assets; nothing to do here.
    void BeforeUnusedAssetCollection() {}
    void AfterUnusedAssetCollection() {}

    bool IsReady() const { return m_Ready.load(std::memory_order_relaxed); }
    bool HasOneAllocatorForAllLabels() const { return m_OneAllocatorForAllLabels; }
    int32_t GetRegisteredAllocatorCount() const { return m_RegisteredAllocatorCount; }
    BaseAllocator* GetRegisteredAllocator(int32_t index) const { return m_RegisteredAllocators[index]; }
    BaseAllocator* GetFallbackAllocator() const;
    int32_t GetEarlyTemporaryCount() const { return m_EarlyTemporaryCount; }

private:
    // The bodies of Allocate and Deallocate, which the allocation entry points share.
    friend void* AllocateWithLabel(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    friend void* NewWithLabel(uint64_t size, MemLabelId label, uint64_t alignment, const char* file, int line);
    friend void FreeWithLabel(void* pointer, MemLabelId label);
    friend void DeleteWithLabel(void* pointer, MemLabelId label);
    inline void* AllocateInline(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    inline void DeallocateInline(void* pointer, MemLabelId label);
    // The routing itself, given the ready flag as the caller read it.
    inline void* AllocateRouted(bool ready, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    inline void DeallocateRouted(bool ready, void* pointer, MemLabelId label);
    void* ReallocateRouted(bool ready, void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    // The same requests from a thread that never attached, through the teardown's gate.
    void* AllocateOnUnattachedThread(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    void DeallocateOnUnattachedThread(void* pointer, MemLabelId label);

    struct LabelEntry
    {
        BaseAllocator* allocator;
        int32_t substituteLabel;  // 0 = none
    };
    using DefaultHeap = VorelDefaultAllocator<LowLevelAllocator>;

    // A custom slot holds either an allocator or, while free, the number of the next free slot.
    union CustomLabelSlot
    {
        BaseAllocator* allocator;
        uintptr_t nextFree;
    };

    void InitializeAllocators();
    void CreateStandardAllocators();
    void CreateDebugAllocator();
    void RegisterAllocator(BaseAllocator* allocator);
    void AssignLabel(MemLabelIdentifier label, BaseAllocator* allocator);
    void AssignLabelToDefaultHeap(MemLabelIdentifier label, DefaultHeap* heap);
    DefaultHeap* GetDefaultHeap(MemLabelId label) const;
    BaseAllocator* GetCustomAllocator(MemLabelId label);
    BaseAllocator* FindLastingAllocatorContaining(const void* pointer);
    void TearDown();
    void* MoveToNewBlock(void* pointer, uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);
    void* ReportOutOfMemoryAndReturnNull(uint64_t size, uint64_t alignment, MemLabelId label, uint32_t options, const char* file, int line);

    bool m_AllocatorsCreated = false;
    std::atomic<bool> m_Ready = false;
    bool m_OneAllocatorForAllLabels = false;
    TLSAllocator<StackAllocator>* m_TempAllocator = nullptr;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackAllocator = nullptr;
    int32_t m_EarlyTemporaryCount = 0;  // counts only until the allocator set is chosen
    BaseAllocator* m_RegisteredAllocators[kMaxRegisteredAllocators] = {};
    int32_t m_RegisteredAllocatorCount = 0;
    Mutex m_CustomLabelMutex;
    CustomLabelSlot m_CustomLabels[kMemCustomLabelSlots];
    LabelEntry m_Labels[kMemLabelCount];
    // The label's allocator when it is a default heap, called without dispatch; else null.
    DefaultHeap* m_DefaultHeaps[kMemLabelCount] = {};
    UnattachedRequestGate m_UnattachedRequests;
};

namespace MemoryManagerDetail
{
extern MemoryManager* s_MemoryManager;
MemoryManager* CreateMemoryManager();
}

inline MemoryManager& GetMemoryManager()
{
    if (__builtin_expect(MemoryManagerDetail::s_MemoryManager == nullptr, 0))
        MemoryManagerDetail::s_MemoryManager = MemoryManagerDetail::CreateMemoryManager();
    return *MemoryManagerDetail::s_MemoryManager;
}

// Requests for new memory (allocations and reallocations) the calling thread has made through
// the memory manager; a test measures what its own thread allocates without other threads' noise.
uint64_t GetThreadAllocationRequestCount();

// Out-of-memory report: printed on the console and logged as a fatal error whose condition is not
// preprocessed.
void ReportOutOfMemory(uint64_t size, uint64_t alignment, MemLabelId label, int line, const char* file);
