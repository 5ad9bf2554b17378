#pragma once

#include "Runtime/BaseClasses/Managers/ManagerContext.h"

// A fresh manager of type T in slot of the manager table for the extent of a scope; the previous
// one, if any, is put back afterwards.
template<class T, int32_t Slot>
class ScopedManager
{
public:
    ScopedManager()
        : m_Previous(GetManagerFromContext(Slot))
        , m_Manager(static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)))
    {
        SetManagerInContext(Slot, m_Manager);
    }
    ~ScopedManager()
    {
        SetManagerInContext(Slot, m_Previous);
        Object::DestroySingleObject(m_Manager);
    }

    ScopedManager(const ScopedManager&) = delete;
    ScopedManager& operator=(const ScopedManager&) = delete;

    T& Get() { return *m_Manager; }

private:
    Object* m_Previous;
    T* m_Manager;
};
