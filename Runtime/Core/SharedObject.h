#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/Memory.h"

// What the last release does with a shared object: run its (virtual) destructor and free it
// under its label. Objects released this way are made with NewObjectWithLabel.
template<class T>
struct SharedObjectDeleteReleaseOp
{
    static void Release(T* object) { DeleteObjectWithLabel(object, object->GetMemoryLabel()); }
};

// Base of reference-counted records: a memory label and a count that starts at 1. Retain adds a
// reference; the Release that drops the count to 0 hands the object to ReleaseOp. With
// ThreadSafe the count changes atomically, so references may be held on several threads.
template<class T, bool ThreadSafe, class ReleaseOp = SharedObjectDeleteReleaseOp<T> >
class SharedObject
{
public:
    explicit SharedObject(MemLabelId label) : m_Label(label), m_RefCount(1) {}

    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    // The first virtual slot of every shared record; it does nothing unless a kind gives it a use.
    virtual void SharedObjectHook() {}
    virtual ~SharedObject() {}

    void Retain()
    {
        if constexpr (ThreadSafe)
            std::atomic_ref<int32_t>(m_RefCount).fetch_add(1, std::memory_order_relaxed);
        else
            ++m_RefCount;
    }

    // The object may be gone when this returns.
    void Release() { Release(1); }

    // Drops count references at once, for holders that give up several together.
    void Release(int32_t count)
    {
        if constexpr (ThreadSafe)
        {
            // Release for the holders that go on; acquire for the last, so that every other
            // holder's writes happen before the destruction.
            if (std::atomic_ref<int32_t>(m_RefCount).fetch_sub(count, std::memory_order_acq_rel) != count)
                return;
        }
        else if ((m_RefCount -= count) != 0)
        {
            return;
        }
        ReleaseOp::Release(static_cast<T*>(this));
    }

    int32_t GetRefCount() const
    {
        if constexpr (ThreadSafe)
            return std::atomic_ref<const int32_t>(m_RefCount).load(std::memory_order_relaxed);
        else
            return m_RefCount;
    }

    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    int32_t m_RefCount;
};
