#include "Runtime/Allocator/Temporary/TLSAllocator.h"

#include <atomic>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/Temporary/StackAllocator.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// The calling thread's stack allocator. One slot per thread serves every instance, which is why
// only one instance may exist.
template<class StackAllocatorType>
thread_local StackAllocatorType* t_ThreadAllocator = nullptr;

std::atomic<int32_t> s_InstanceCount{0};

// Header word in front of a stack block: (size << 1) | freed.
uint64_t StackBlockSize(const void* pointer)
{
    return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pointer) - 8) >> 1;
}
}

template<class StackAllocatorType>
TLSAllocator<StackAllocatorType>::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    if (s_InstanceCount.fetch_add(1) > 0)
        LogFormatted(kLogModeError, 0, __LINE__, "Only one instance of the TLS allocator is allowed because of TLS implementation");
}

template<class StackAllocatorType>
TLSAllocator<StackAllocatorType>::~TLSAllocator()
{
    s_InstanceCount.fetch_sub(1);
}

template<class StackAllocatorType>
StackAllocatorType* TLSAllocator<StackAllocatorType>::GetCurrentAllocator() const
{
    return t_ThreadAllocator<StackAllocatorType>;
}

template<class StackAllocatorType>
void* TLSAllocator<StackAllocatorType>::Allocate(uint64_t size, uint64_t alignment)
{
    StackAllocatorType* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

template<class StackAllocatorType>
void* TLSAllocator<StackAllocatorType>::Reallocate(void* pointer, uint64_t size, uint64_t alignment)
{
    StackAllocatorType* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->Reallocate(pointer, size, alignment) : nullptr;
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::Deallocate(void* pointer)
{
    if (StackAllocatorType* stack = GetCurrentAllocator())
        stack->Deallocate(pointer);
}

template<class StackAllocatorType>
bool TLSAllocator<StackAllocatorType>::TryDeallocate(void* pointer)
{
    StackAllocatorType* stack = GetCurrentAllocator();
    if (stack == nullptr)
        return false;
    stack->Deallocate(pointer);
    return true;
}

template<class StackAllocatorType>
bool TLSAllocator<StackAllocatorType>::Contains(const void* pointer) const
{
    StackAllocatorType* stack = GetCurrentAllocator();
    return stack != nullptr && stack->Contains(pointer);
}

template<class StackAllocatorType>
uint64_t TLSAllocator<StackAllocatorType>::GetPtrSize(const void* pointer) const
{
    // The thread's own stack also knows the sizes of the blocks it passed to its overflow label.
    if (StackAllocatorType* stack = GetCurrentAllocator())
        return stack->GetPtrSize(pointer);
    return StackBlockSize(pointer);
}

template<class StackAllocatorType>
bool TLSAllocator<StackAllocatorType>::IsUsableOnThisThread() const
{
    return GetCurrentAllocator() != nullptr;
}

// A statistic summed over every attached thread's stack.
template<class StackAllocatorType>
uint64_t TLSAllocator<StackAllocatorType>::SumOverThreads(uint64_t (BaseAllocator::*statistic)() const) const
{
    ScopedMutexLock lock(m_TableMutex);
    uint64_t total = 0;
    for (StackAllocatorType* stack : m_Threads)
        total += stack != nullptr ? (stack->*statistic)() : 0;
    return total;
}

template<class StackAllocatorType>
uint64_t TLSAllocator<StackAllocatorType>::GetAllocatedBytes() const
{
    return SumOverThreads(&BaseAllocator::GetAllocatedBytes);
}

template<class StackAllocatorType>
uint64_t TLSAllocator<StackAllocatorType>::GetReservedBytes() const
{
    return SumOverThreads(&BaseAllocator::GetReservedBytes);
}

template<class StackAllocatorType>
uint64_t TLSAllocator<StackAllocatorType>::GetBookkeepingBytes() const
{
    return SumOverThreads(&BaseAllocator::GetBookkeepingBytes);
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::AttachThread(StackAllocator* stackAllocator)
{
    StackAllocatorType* stack = static_cast<StackAllocatorType*>(stackAllocator);
    t_ThreadAllocator<StackAllocatorType> = stack;

    // A thread beyond the table is served but left out of the totals.
    ScopedMutexLock lock(m_TableMutex);
    for (StackAllocatorType*& entry : m_Threads)
    {
        if (entry == nullptr)
        {
            entry = stack;
            return;
        }
    }
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::DetachThread()
{
    StackAllocatorType* stack = GetCurrentAllocator();
    if (stack == nullptr)
        return;
    t_ThreadAllocator<StackAllocatorType> = nullptr;
    {
        ScopedMutexLock lock(m_TableMutex);
        for (StackAllocatorType*& entry : m_Threads)
        {
            if (entry == stack)
                entry = nullptr;
        }
    }
    stack->~StackAllocatorType();
    FreeWithLabel(stack, kMemManager);
}

template<class StackAllocatorType>
void TLSAllocator<StackAllocatorType>::EndFrame(bool cleanup)
{
    if (StackAllocatorType* stack = GetCurrentAllocator())
        stack->EndFrame(cleanup);
}

template class TLSAllocator<StackAllocator>;
