// Interim malloc-backed bodies for allocator classes whose real implementation is not in yet.
// Each section goes away when its class's own source file lands.
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/Temporary/StackAllocator.h"
#include "Runtime/Allocator/Temporary/TLSAllocator.h"
#include "Runtime/Allocator/Temporary/ThreadsafeLinearAllocator.h"

namespace
{
// Lies directly in front of the pointer handed out, so a block's owner, start and size are found
// from the pointer alone.
struct StubHeader
{
    const void* owner;
    // Distance from the start of the heap block to the pointer; free needs that start back.
    uint64_t offset;
    uint64_t size;
};

// Rounds the header size up to the alignment, which must be a power of two. With a 24-byte header,
// alignment 16 gives (24 + 15) & ~15 = 32 and alignment 64 gives 64.
uint64_t StubOffset(uint64_t alignment)
{
    return (sizeof(StubHeader) + alignment - 1) & ~(alignment - 1);
}

// The pointer must be one that StubAllocate returned, and not null.
StubHeader* HeaderOf(const void* pointer)
{
    return reinterpret_cast<StubHeader*>(const_cast<char*>(static_cast<const char*>(pointer)) - sizeof(StubHeader));
}

void* StubAllocate(const void* owner, uint64_t size, uint64_t alignment)
{
    uint64_t offset = StubOffset(alignment);
    void* base = nullptr;
    // The base is aligned and the offset is a multiple of the alignment, so their sum is aligned
    // as well. posix_memalign also refuses alignments smaller than a pointer, and the caller then
    // gets null.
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
    free(static_cast<char*>(pointer) - header->offset);
}

bool StubContains(const void* owner, const void* pointer)
{
    return pointer != nullptr && HeaderOf(pointer)->owner == owner;
}

void* StubReallocate(const void* owner, void* pointer, uint64_t size, uint64_t alignment)
{
    // The new block is obtained first: if that fails, null is returned and the old block stays
    // valid. A null pointer makes this a plain allocation.
    void* fresh = StubAllocate(owner, size, alignment);
    if (fresh != nullptr && pointer != nullptr)
    {
        uint64_t old = HeaderOf(pointer)->size;
        // Copies the smaller of both sizes: 100 bytes when growing from 100 to 200, 50 when
        // shrinking from 200 to 50.
        memcpy(fresh, pointer, old < size ? old : size);
        StubFree(pointer);
    }
    return fresh;
}
}

// Passes this as the owner, so Contains tells the blocks of two instances apart.
#define VOREL_STUB_BODIES(C)                                                                              \
    void* C::Allocate(uint64_t size, uint64_t alignment) { return StubAllocate(this, size, alignment); }  \
    void* C::Reallocate(void* p, uint64_t size, uint64_t alignment) { return StubReallocate(this, p, size, alignment); } \
    void C::Deallocate(void* p) { StubFree(p); }                                                          \
    bool C::Contains(const void* p) const { return StubContains(this, p); }                               \
    uint64_t C::GetPtrSize(const void* p) const { return HeaderOf(p)->size; }

#ifndef VOREL_HAS_STACK_ALLOCATOR
// The sizes and the overflow label are only recorded. Each request gets its own heap block, so no
// stack fills up here.
StackAllocator::StackAllocator(uint64_t blockSize, MemLabelId overflowLabel, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_ConfiguredBlockSize(blockSize), m_OverflowLabel(overflowLabel) {}
StackAllocator::~StackAllocator() {}
VOREL_STUB_BODIES(StackAllocator)
bool StackAllocator::TryDeallocate(void* p) { StubFree(p); return true; }
void StackAllocator::EndFrame(bool) {}
#endif

#ifndef VOREL_HAS_TLS_ALLOCATOR
// One pointer per thread, shared by all instances of the allocator because it is not a member.
static thread_local StackAllocator* t_StubStack = nullptr;
template<class S> TLSAllocator<S>::TLSAllocator(const char* name) : BaseAllocator(name) {}
template<class S> TLSAllocator<S>::~TLSAllocator() {}
template<class S> S* TLSAllocator<S>::GetCurrentAllocator() const { return t_StubStack; }
template<class S> void* TLSAllocator<S>::Allocate(uint64_t size, uint64_t alignment) { return t_StubStack ? t_StubStack->Allocate(size, alignment) : nullptr; }
template<class S> void* TLSAllocator<S>::Reallocate(void* p, uint64_t size, uint64_t alignment) { return t_StubStack ? t_StubStack->Reallocate(p, size, alignment) : nullptr; }
template<class S> void TLSAllocator<S>::Deallocate(void* p) { t_StubStack->Deallocate(p); }
// False means that the thread has no stack; p is then untouched and can still be freed elsewhere.
template<class S> bool TLSAllocator<S>::TryDeallocate(void* p) { if (!t_StubStack) return false; t_StubStack->Deallocate(p); return true; }
template<class S> bool TLSAllocator<S>::Contains(const void* p) const { return t_StubStack && t_StubStack->Contains(p); }
template<class S> uint64_t TLSAllocator<S>::GetPtrSize(const void* p) const { return t_StubStack->GetPtrSize(p); }
template<class S> bool TLSAllocator<S>::IsUsableOnThisThread() const { return t_StubStack != nullptr; }
// Attaching does not enter the stack in m_Threads here, so the three totals stay zero.
template<class S> uint64_t TLSAllocator<S>::GetAllocatedBytes() const { return 0; }
template<class S> uint64_t TLSAllocator<S>::GetReservedBytes() const { return 0; }
template<class S> uint64_t TLSAllocator<S>::GetBookkeepingBytes() const { return 0; }
// Hands s over to the allocator: DetachThread destroys it and frees its memory under kMemManager,
// so it must have been allocated with that label.
template<class S> void TLSAllocator<S>::AttachThread(StackAllocator* s) { t_StubStack = s; }
template<class S> void TLSAllocator<S>::DetachThread()
{
    StackAllocator* s = t_StubStack;
    // Cleared before the destructor runs, so the thread no longer reaches a stack that is being
    // destroyed. A second detach finds null and does nothing.
    t_StubStack = nullptr;
    if (s) { s->~StackAllocator(); FreeWithLabel(s, kMemManager); }
}
template<class S> void TLSAllocator<S>::EndFrame(bool) {}
// The member bodies are visible only in this source file, so other files link against this
// instantiation. It has to follow the definitions above to include them.
template class TLSAllocator<StackAllocator>;
#endif

#ifndef VOREL_HAS_LINEAR_ALLOCATOR
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlocks, bool check, const char* name)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlocks(maxBlocks), m_CheckOldAllocations(check) {}
ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator() {}
VOREL_STUB_BODIES(ThreadsafeLinearAllocator)
bool ThreadsafeLinearAllocator::TryDeallocate(void* p) { StubFree(p); return true; }
// Requests are not counted here, so both totals read zero even while blocks are live.
uint64_t ThreadsafeLinearAllocator::GetAllocatedBytes() const { return 0; }
uint64_t ThreadsafeLinearAllocator::GetReservedBytes() const { return 0; }
void ThreadsafeLinearAllocator::EndFrame(bool) {}
#endif
