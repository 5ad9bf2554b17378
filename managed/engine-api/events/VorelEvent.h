#pragma once
// Engine events: a managed object held as a field (a button's click, a slider's value change)
// whose Invoke calls its persistent listeners in stored order, then its run-time listeners in the
// order they were added. Calls are built lazily and the executing list is rebuilt only after a
// change, so an invocation without changes allocates nothing.
#include "managed/engine-api/events/ListenerCallList.h"
#include "managed/engine-api/events/PersistentListener.h"

namespace VorelEngine::Events
{
struct VorelEventBase : OrvaneObject
{
    enum : int32_t { kSlotFindEventMethod = OrvaneObject::kVirtualSlotCount, kSlotCreateCall, kVirtualSlotCount };

    ListenerCallList* m_CallList;
    PersistentListenerGroup* m_Persistent;  // stored
    OrvaneString* m_ClassName;              // stored; the event's class, for tools
    bool m_PersistentDirty;                 // persistent calls must be rebuilt before the next invocation

    void ctor();
    void AddCall(ListenerCall* call) { m_CallList->AddListener(call); }
    void RemoveListener(OrvaneObject* target, System::Reflection::MethodInfo* method) { m_CallList->RemoveListener(target, method); }
    CallList* PrepareCalls();
    void RebuildPersistentIfDirty();
    void MarkPersistentDirty();
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();
    static OrvaneString* ToString(VorelEventBase* self);

    // The method of the target that takes the event's own argument types, and a call of the
    // event's arity over it: supplied by each event class.
    System::Reflection::MethodInfo* FindEventMethod(OrvaneString* name, OrvaneObject* target)
    {
        return OrvaneCallVirtual<System::Reflection::MethodInfo*>(this, kSlotFindEventMethod, name, target);
    }
    ListenerCall* CreateCall(OrvaneObject* target, System::Reflection::MethodInfo* method)
    {
        return OrvaneCallVirtual<ListenerCall*>(this, kSlotCreateCall, target, method);
    }

    System::Reflection::MethodInfo* FindListenerMethod(PersistentListener* listener);
    System::Reflection::MethodInfo* FindListenerMethod(OrvaneString* name, OrvaneObject* target, ListenerMode mode, System::Type* argumentType);
    // An instance method of that name and exactly these parameter types, searched from the
    // target's class towards its bases; never a static one, never one of System.Object.
    static System::Reflection::MethodInfo* FindCompatibleMethod(OrvaneObject* target, OrvaneString* name, OrvaneArrayOf<System::Type*>* types);
};

template<class... T>
OrvaneArrayOf<System::Type*>* ArgumentTypes()
{
    OrvaneArrayOf<System::Type*>* types = OrvaneNewArrayOf<System::Type*>(static_cast<int64_t>(sizeof...(T)));
    [[maybe_unused]] int32_t index = 0;
    ((types->Elements()[index++] = System::TypeOf<T>()), ...);
    return types;
}

// The event of T... (none to four arguments); the no- and one-argument forms add, remove and
// invoke listeners, the others only bind persistent ones.
template<class... T>
struct VorelEvent : VorelEventBase
{
    using Listener = EventListener<T...>;
    static constexpr int32_t kArity = static_cast<int32_t>(sizeof...(T));

    ArgumentArray* m_ArgumentArray;     // made once, for calls of another arity

    using VorelEventBase::RemoveListener;

    void ctor()
    {
        m_ArgumentArray = nullptr;
        VorelEventBase::ctor();
    }

    void AddListener(Listener* listener) { AddCall(CreateCallFromListener(listener)); }
    static ListenerCall* CreateCallFromListener(Listener* listener)
    {
        DelegateCall<T...>* call = OrvaneNew<DelegateCall<T...>>();
        call->ctorListener(listener);
        return call;
    }
    void RemoveListener(Listener* listener)
    {
        if (listener == nullptr)
            OrvaneRaiseNullReference();
        VorelEventBase::RemoveListener(listener->target, VorelEngineInternal::DelegateUtility::GetMethod(listener));
    }

    static System::Reflection::MethodInfo* FindEventMethodBody(VorelEvent*, OrvaneString* name, OrvaneObject* target)
    {
        return FindCompatibleMethod(target, name, ArgumentTypes<T...>());
    }
    static ListenerCall* CreateCallBody(VorelEvent*, OrvaneObject* target, System::Reflection::MethodInfo* method)
    {
        DelegateCall<T...>* call = OrvaneNew<DelegateCall<T...>>();
        call->ctorTargetMethod(target, method);
        return call;
    }

    // Walks by index, reading the count before every step: a listener that invokes the event
    // again rebuilds the same list object and the outer walk goes on over it.
    void Invoke(T... arguments)
    {
        static_assert(kArity <= 1, "only the no- and one-argument events invoke");
        CallList* calls = PrepareCalls();
        for (int32_t i = 0; i < calls->get_Count(); ++i)
        {
            ListenerCall* call = calls->get_Item(i);
            if (OrvaneIsInstance(call, OrvaneClassOf<DelegateCall<T...>>()))
            {
                if constexpr (kArity == 0)
                    DelegateCall<>::InvokeDirect(static_cast<DelegateCall<>*>(call));
                else
                    static_cast<DelegateCall<T...>*>(call)->InvokeValue(arguments...);
            }
            else if (OrvaneIsInstance(call, OrvaneClassOf<DelegateCall<>>()))
                DelegateCall<>::InvokeDirect(static_cast<DelegateCall<>*>(call));
            else
                call->Invoke(FillArgumentArray(arguments...));
        }
    }

private:
    ArgumentArray* FillArgumentArray(T... arguments)
    {
        if (m_ArgumentArray == nullptr)
            m_ArgumentArray = OrvaneNewArrayOf<OrvaneObject*>(kArity);
        [[maybe_unused]] int32_t index = 0;
        ((m_ArgumentArray->Elements()[index++] = OrvaneBoxArgument(arguments)), ...);
        return m_ArgumentArray;
    }
};
}
