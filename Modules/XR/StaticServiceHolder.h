#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

// One lazily created service object: made by the engine's start-up pass at the holder's order
// (or by the first access before that), destroyed by the shutdown pass. Creation is guarded by
// a spin lock; the pointer is published after construction.
template<class T>
class StaticServiceHolder
{
public:
    StaticServiceHolder(MemLabelId label, int32_t order)
        : m_Label(label), m_Registration(&StaticServiceHolder::InitializeThunk, &StaticServiceHolder::CleanupThunk, order, this)
    {
    }

    T& Get()
    {
        if (T* object = m_Object.load(std::memory_order_acquire))
            return *object;
        while (m_Lock.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
        T* object = m_Object.load(std::memory_order_relaxed);
        if (object == nullptr)
        {
            object = NewObjectWithLabel<T>(m_Label);
            m_Object.store(object, std::memory_order_release);
        }
        m_Lock.store(false, std::memory_order_release);
        return *object;
    }

    // Null until created.
    T* TryGet() const { return m_Object.load(std::memory_order_acquire); }

    void Destroy()
    {
        T* object = m_Object.exchange(nullptr, std::memory_order_acq_rel);
        DeleteObjectWithLabel(object, m_Label);
    }

private:
    static void InitializeThunk(void* holder) { static_cast<StaticServiceHolder*>(holder)->Get(); }
    static void CleanupThunk(void* holder) { static_cast<StaticServiceHolder*>(holder)->Destroy(); }

    std::atomic<T*> m_Object { nullptr };
    std::atomic<bool> m_Lock { false };
    MemLabelId m_Label;
    StaticInitRegistration m_Registration;
};
