#pragma once

#include "Runtime/Core/ThreadSharedObject.h"

// The control block shared by the holders of a weak reference. It outlives its target: the
// target clears its pointer when it dies, and the last holder's Release frees the block.
class WeakPtrSharedData : public ThreadSharedObject<WeakPtrSharedData, SharedObjectDeleteReleaseOp<WeakPtrSharedData> >
{
public:
    explicit WeakPtrSharedData(MemLabelId label) : ThreadSharedObject(label) {}
};

// Weak references to a T go through WeakPtr<T>::SharedData, whose target is null once the T is gone.
template<class T>
struct WeakPtr
{
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(MemLabelId label, T* target) : WeakPtrSharedData(label), m_Target(target) {}

        virtual T* GetTarget() const { return m_Target; }
        // Called by the target as it dies.
        void ClearTarget() { m_Target = nullptr; }

    private:
        T* m_Target;  // null once the target is gone
    };
};
