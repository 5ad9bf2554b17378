#pragma once
// InstancePool`1: a stack of idle objects handed out and taken back, with optional actions run on
// each hand-out and return, and counts. ListPool`1: one process-wide pool of lists per element
// type whose lists come back empty. After warm-up both only pop and push.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashSet.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Stack.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/events/EventListener.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace VorelEngine::Events
{
// An object compared by reference alone, whatever its class's own equality says.
struct PooledObjectKey
{
    OrvaneObject* reference;

    bool Equals(const PooledObjectKey& other) const { return reference == other.reference; }
    int32_t GetHashCode() const { return reference != nullptr ? System::Object_GetHashCode(reference) : 0; }
};

// Objects of the reference type T (a pointer to a managed class with a parameterless constructor).
// The get and release actions are listeners of the shared reference instance.
template<class T>
struct InstancePool : OrvaneObject
{
    using Listener = EventListener<OrvaneObject*>;

    System::Collections::Generic::Stack<OrvaneObject*>* m_Idle;             // top: the most recently released
    System::Collections::Generic::HashSet<PooledObjectKey>* m_IdleMembers;  // exactly the objects of m_Idle
    Listener* m_OnGet;          // may be null
    Listener* m_OnRelease;      // may be null; runs before the object is stored
    int32_t m_CreatedCount;     // never decreases

    void ctor(Listener* onGet, Listener* onRelease)
    {
        m_Idle = System::Collections::Generic::Stack<OrvaneObject*>::New();
        m_IdleMembers = OrvaneNew<System::Collections::Generic::HashSet<PooledObjectKey>>();
        m_OnGet = onGet;
        m_OnRelease = onRelease;
    }

    T Get()
    {
        T object;
        if (m_Idle->get_Count() == 0)
        {
            object = Create();
            ++m_CreatedCount;
        }
        else
        {
            object = static_cast<T>(m_Idle->Pop());
            m_IdleMembers->Remove(PooledObjectKey { object });
        }
        if (m_OnGet != nullptr)
            m_OnGet->Invoke(object);
        return object;
    }

    // An object already idle (released twice) is reported and not stored again, so two later Get
    // calls never share it.
    void Release(T object)
    {
        if (object != nullptr && m_IdleMembers->Contains(PooledObjectKey { object }))
        {
            Debug::LogError(OrvaneNewString("Internal error. Trying to release an object that is already in the pool."));
            return;
        }
        if (m_OnRelease != nullptr)
            m_OnRelease->Invoke(object);
        m_Idle->Push(object);
        if (object != nullptr)
            m_IdleMembers->Add(PooledObjectKey { object });
    }

    int32_t get_createdCount() { return m_CreatedCount; }
    int32_t get_activeCount() { return m_CreatedCount - m_Idle->get_Count(); }
    int32_t get_pooledCount() { return m_Idle->get_Count(); }

private:
    static T Create()
    {
        using Class = std::remove_pointer_t<T>;
        Class* made = OrvaneNew<Class>();
        if constexpr (requires(Class* c) { c->ctor(); })
            made->ctor();
        return made;
    }
};

// The registration of InstancePool`1 over T, for the file that registers that instance.
template<class T>
void DescribeInstancePoolFields(OrvaneClassBuilder& builder)
{
    using Self = InstancePool<T>;
    ORVANE_FIELD_OF(Self, m_Idle, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_FIELD_OF(Self, m_IdleMembers, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_FIELD_OF(Self, m_OnGet, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_FIELD_OF(Self, m_OnRelease, kOrvaneFieldPrivate | kOrvaneFieldReadOnly);
    ORVANE_FIELD_OF(Self, m_CreatedCount, kOrvaneFieldPrivate);
}

template<class T>
void DescribeInstancePool(OrvaneClassBuilder& builder)
{
    using Self = InstancePool<T>;
    ORVANE_INFLATED_FROM(InstancePool<OrvaneGenericParameter<0>>, T);
    DescribeInstancePoolFields<T>(builder);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Get", &Self::Get, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Release", &Self::Release, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_createdCount", &Self::get_createdCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_activeCount", &Self::get_activeCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_pooledCount", &Self::get_pooledCount, kOrvaneInstance, kOrvaneNotVirtual);
}

// Lists of T borrowed and given back; a list comes back emptied and keeps its capacity.
template<class T>
struct ListPool : OrvaneObject
{
    using ListType = System::Collections::Generic::List<T>;

    static inline InstancePool<ListType*>* s_Pool = nullptr;
    static inline EventListener<OrvaneObject*>* s_ClearAction = nullptr;

    static void cctor()
    {
        if (s_ClearAction == nullptr)
            s_ClearAction = OrvaneNewDelegate<EventListener<OrvaneObject*>>(nullptr, &ClearList);
        InstancePool<ListType*>* pool = OrvaneNew<InstancePool<ListType*>>();
        pool->ctor(nullptr, s_ClearAction);
        s_Pool = pool;
    }

    static ListType* Get()
    {
        OrvaneEnsureClassInitialized(OrvaneClassOf<ListPool>());
        return s_Pool->Get();
    }
    static void Release(ListType* list)
    {
        OrvaneEnsureClassInitialized(OrvaneClassOf<ListPool>());
        s_Pool->Release(list);
    }
    static void ClearList(ListType* list)
    {
        if (list == nullptr)
            OrvaneRaiseNullReference();
        list->Clear();
    }
};
}
