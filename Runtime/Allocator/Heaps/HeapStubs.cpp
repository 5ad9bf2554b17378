// Interim malloc-backed bodies for allocator classes whose real implementation is not in yet.
// Each section goes away when its class's own source file lands.
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/Heaps/DebugAllocator.h"
#include "Runtime/Allocator/Heaps/DynamicHeapAllocator.h"
#include "Runtime/Allocator/Heaps/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/Heaps/LowLevelAllocator.h"
#include "Runtime/Allocator/Heaps/VorelDefaultAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Sits directly before the returned pointer, so a block can be freed, sized and matched to its
// heap from the pointer alone. It takes 24 bytes where pointers have 64 bits.
struct StubHeader
{
    // Address of the heap object that allocated the block; StubFree clears it before returning the
    // memory.
    const void* owner;
    // Distance from the system block to the returned pointer, needed to find the address that free
    // expects.
    uint64_t offset;
    // The size as requested, without header or padding.
    uint64_t size;
};

// Rounds the header size up to a multiple of the alignment, which must be a power of two for the
// mask to work. With a 24-byte header, alignment 16 gives 32 and alignment 64 gives 64.
uint64_t StubOffset(uint64_t alignment)
{
    return (sizeof(StubHeader) + alignment - 1) & ~(alignment - 1);
}

// The header ends at the pointer, not at the start of the system block: with an offset of 64, the
// first 40 bytes are padding.
StubHeader* HeaderOf(const void* pointer)
{
    return reinterpret_cast<StubHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(StubHeader));
}

// Both the system block and the offset are multiples of the alignment, so the returned pointer is
// too. posix_memalign accepts only powers of two that are multiples of the pointer size; other
// alignments end in null.
void* StubAllocate(const void* owner, uint64_t size, uint64_t alignment)
{
    uint64_t offset = StubOffset(alignment);
    void* base = nullptr;
    if (posix_memalign(&base, alignment, offset + size) != 0)
        return nullptr;
    char* pointer = static_cast<char*>(base) + offset;
    *HeaderOf(pointer) = StubHeader{ owner, offset, size };
    return pointer;
}

void StubFree(void* pointer)
{
    if (pointer == nullptr)
        return;
    StubHeader* header = HeaderOf(pointer);
    header->owner = nullptr;
    // The offset has to be read from the header before this call, since the header is part of the
    // memory being released.
    free(static_cast<char*>(pointer) - header->offset);
}

// Null is answered without a read. For other pointers the header bytes in front are read whoever
// owns them, so they must be readable.
bool StubContains(const void* owner, const void* pointer)
{
    return pointer != nullptr && HeaderOf(pointer)->owner == owner;
}

// Moves the block on each successful call, even when it shrinks, so old pointers become stale. If
// the new block cannot be had, the old one stays valid and null is returned. A null pointer makes
// this a plain allocation.
void* StubReallocate(const void* owner, void* pointer, uint64_t size, uint64_t alignment)
{
    void* fresh = StubAllocate(owner, size, alignment);
    if (fresh != nullptr && pointer != nullptr)
    {
        uint64_t old = HeaderOf(pointer)->size;
        memcpy(fresh, pointer, old < size ? old : size);
        StubFree(pointer);
    }
    return fresh;
}
}

// Bodies for the five overrides of a class that is not a template; constructors are written
// separately. GetPtrSize reads the header unchecked, so it needs a live, non-null block.
#define VOREL_STUB_BODIES(C)                                                                              \
    void* C::Allocate(uint64_t size, uint64_t alignment) { return StubAllocate(this, size, alignment); }  \
    void* C::Reallocate(void* p, uint64_t size, uint64_t alignment) { return StubReallocate(this, p, size, alignment); } \
    void C::Deallocate(void* p) { StubFree(p); }                                                          \
    bool C::Contains(const void* p) const { return StubContains(this, p); }                               \
    uint64_t C::GetPtrSize(const void* p) const { return HeaderOf(p)->size; }

#ifndef VOREL_HAS_LOW_LEVEL_ALLOCATOR
// These add no header, so their blocks must not be passed to StubFree or HeaderOf.
void* LowLevelAllocator::Malloc(size_t size) { return malloc(size); }
void* LowLevelAllocator::Realloc(void* pointer, size_t size) { return realloc(pointer, size); }
void LowLevelAllocator::Free(void* pointer) { free(pointer); }
#endif

#ifndef VOREL_HAS_DEFAULT_ALLOCATOR
template<class L> VorelDefaultAllocator<L>::VorelDefaultAllocator(const char* name) : BaseAllocator(name) {}
template<class L> VorelDefaultAllocator<L>::~VorelDefaultAllocator() {}
template<class L> void* VorelDefaultAllocator<L>::Allocate(uint64_t size, uint64_t alignment) { return StubAllocate(this, size, alignment); }
template<class L> void* VorelDefaultAllocator<L>::Reallocate(void* p, uint64_t size, uint64_t alignment) { return StubReallocate(this, p, size, alignment); }
template<class L> void VorelDefaultAllocator<L>::Deallocate(void* p) { StubFree(p); }
template<class L> bool VorelDefaultAllocator<L>::Contains(const void* p) const { return StubContains(this, p); }
template<class L> uint64_t VorelDefaultAllocator<L>::GetPtrSize(const void* p) const { return HeaderOf(p)->size; }
// The template bodies are visible only in this source file, so this instantiation is what gives
// other files something to link against.
template class VorelDefaultAllocator<LowLevelAllocator>;
#endif

#ifndef VOREL_HAS_DYNAMIC_HEAP_ALLOCATOR
template<class L> DynamicHeapAllocator<L>::DynamicHeapAllocator(uint32_t poolSize, uint32_t threshold, bool locking, const char* name)
    : BaseAllocator(name), m_PoolSize(poolSize), m_SmallRequestThreshold(threshold), m_UseLocking(locking) {}
template<class L> DynamicHeapAllocator<L>::~DynamicHeapAllocator() {}
// Each request gets a system block of its own whatever its size; pool size and threshold play no
// part.
template<class L> void* DynamicHeapAllocator<L>::Allocate(uint64_t size, uint64_t alignment) { return StubAllocate(this, size, alignment); }
template<class L> void* DynamicHeapAllocator<L>::Reallocate(void* p, uint64_t size, uint64_t alignment) { return StubReallocate(this, p, size, alignment); }
template<class L> void DynamicHeapAllocator<L>::Deallocate(void* p) { StubFree(p); }
// The ownership check comes first, so null or another heap's block returns false and stays
// untouched.
template<class L> bool DynamicHeapAllocator<L>::TryDeallocate(void* p) { if (!Contains(p)) return false; StubFree(p); return true; }
template<class L> bool DynamicHeapAllocator<L>::Contains(const void* p) const { return StubContains(this, p); }
template<class L> uint64_t DynamicHeapAllocator<L>::GetPtrSize(const void* p) const { return HeaderOf(p)->size; }
template<class L> bool DynamicHeapAllocator<L>::CheckIntegrity() { return true; }
template class DynamicHeapAllocator<LowLevelAllocator>;
#endif

#ifndef VOREL_HAS_DEBUG_ALLOCATOR
DebugAllocator::DebugAllocator(const char* name) : BaseAllocator(name) {}
DebugAllocator::~DebugAllocator() {}
VOREL_STUB_BODIES(DebugAllocator)
#endif

#ifndef VOREL_HAS_NEW_LABEL_ALLOCATOR
IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}
// IphoneNewLabelAllocator.cpp defines the same members, so a build that includes it must define
// VOREL_HAS_NEW_LABEL_ALLOCATOR to avoid duplicate symbols.
VOREL_STUB_BODIES(IphoneNewLabelAllocator)
#endif

