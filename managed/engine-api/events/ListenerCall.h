#pragma once
// The listener calls of engine events: one object per listener, wrapping a listener delegate of
// the event's arity (DelegateCall) or a one-argument delegate with a stored argument
// (FixedArgumentCall). Events invoke the no- and one-argument forms directly and every other form
// through an argument array, whose length and element types are checked first.
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Interlocked.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/events/EventListener.h"
#include "managed/engine-api/services/logging/TextFormat.h"

namespace VorelEngineInternal
{
// Delegate creation and the delegate's method, as the class library answers them.
struct DelegateUtility : OrvaneObject
{
    // Raises the class library's ArgumentException when the method cannot be bound.
    static OrvaneDelegate* CreateDelegate(System::Reflection::MethodInfo* method, System::Type* type, OrvaneObject* target);
    static OrvaneDelegate* CreateStaticDelegate(System::Type* type, System::Reflection::MethodInfo* method);
    // NullReferenceException for a null delegate.
    static System::Reflection::MethodInfo* GetMethod(OrvaneDelegate* listener);
};
}

namespace VorelEngine::Events
{
using ArgumentArray = OrvaneArrayOf<OrvaneObject*>;

struct ListenerCall : OrvaneObject
{
    enum : int32_t { kSlotInvokeArguments = OrvaneObject::kVirtualSlotCount, kSlotMatches, kVirtualSlotCount };

    void ctor() {}
    // ArgumentNullException for a null target, then for a null method.
    void ctorTargetMethod(OrvaneObject* target, System::Reflection::MethodInfo* method);

    void Invoke(ArgumentArray* arguments) { OrvaneCallVirtual<void>(this, kSlotInvokeArguments, arguments); }
    bool Matches(OrvaneObject* target, System::Reflection::MethodInfo* method)
    {
        return OrvaneCallVirtual<bool>(this, kSlotMatches, target, method);
    }

    // False (the call is skipped) only for a delegate whose target is a destroyed engine object.
    static bool CanInvoke(OrvaneDelegate* listener);
    // Null and instances of T pass; anything else raises ArgumentException naming both types.
    template<class T>
    static void CheckArgument(OrvaneObject* argument)
    {
        if (argument == nullptr || OrvaneIsInstance(argument, OrvaneClassOf<T>()))
            return;
        RaiseWrongArgumentType(argument, System::TypeOf<T>());
    }
    [[noreturn]] static void RaiseWrongArgumentType(OrvaneObject* argument, System::Type* expected);
    [[noreturn]] static void RaiseWrongArgumentCount(int32_t expected);
};

template<class T>
inline T ConvertArgument(OrvaneObject* argument)
{
    if constexpr (OrvaneIsReference<T>)
        return static_cast<T>(OrvaneCastClass(argument, OrvaneClassOf<T>()));
    else
        return OrvaneUnboxValue<T>(argument);
}

// A listener delegate of the arity of T... (none to four arguments). The no- and one-argument
// forms add and remove listeners with a compare-and-exchange loop; the others assign once.
template<class... T>
struct DelegateCall : ListenerCall
{
    using Listener = EventListener<T...>;
    static constexpr int32_t kArity = static_cast<int32_t>(sizeof...(T));
    // The one-argument form's virtual Invoke(T0), which FixedArgumentCall overrides.
    static constexpr int32_t kSlotInvokeValue = ListenerCall::kVirtualSlotCount;
    static constexpr int32_t kVirtualSlotCount = ListenerCall::kVirtualSlotCount + (kArity == 1 ? 1 : 0);

    Listener* m_Listener;

    void ctorTargetMethod(OrvaneObject* target, System::Reflection::MethodInfo* method)
    {
        ListenerCall::ctorTargetMethod(target, method);
        OrvaneDelegate* made = VorelEngineInternal::DelegateUtility::CreateDelegate(method, System::TypeOf<Listener*>(), target);
        if (made != nullptr && made->klass != OrvaneClassOf<Listener>())
            OrvaneRaiseInvalidCast(made->klass, OrvaneClassOf<Listener>());
        if constexpr (kArity <= 1)
            add_Listener(static_cast<Listener*>(made));
        else
            m_Listener = static_cast<Listener*>(made);
    }
    void ctorListener(Listener* listener) { add_Listener(listener); }

    void add_Listener(Listener* listener) { Exchange(listener, &OrvaneDelegateCombine); }
    void remove_Listener(Listener* listener) { Exchange(listener, &OrvaneDelegateRemove); }

    // The one-argument form's virtual entry.
    template<class A>
    void InvokeValue(A argument)
    {
        OrvaneCallVirtual<void>(this, kSlotInvokeValue, argument);
    }

    // Runs the listener unless its engine-object target is gone.
    static void InvokeDirect(DelegateCall* self, T... arguments)
    {
        if (CanInvoke(self->m_Listener))
            self->m_Listener->Invoke(arguments...);
    }

    // Length first, then every element's type, then the target; the array of the no-argument form
    // is ignored whatever its length.
    static void InvokeArguments(DelegateCall* self, ArgumentArray* arguments)
    {
        if constexpr (kArity == 0)
            InvokeDirect(self);
        else
        {
            if (arguments == nullptr)
                OrvaneRaiseNullReference();
            if (arguments->Length() != kArity)
                RaiseWrongArgumentCount(kArity);
            [&]<size_t... I>(std::index_sequence<I...>) {
                (CheckArgument<T>(arguments->Elements()[I]), ...);
                if (!CanInvoke(self->m_Listener))
                    return;
                self->m_Listener->Invoke(ConvertArgument<T>(arguments->Elements()[I])...);
            }(std::index_sequence_for<T...>());
        }
    }

    static bool MatchesBody(DelegateCall* self, OrvaneObject* target, System::Reflection::MethodInfo* method)
    {
        if (self->m_Listener == nullptr)
            OrvaneRaiseNullReference();
        if (self->m_Listener->target != target)
            return false;
        System::Reflection::MethodInfo* own = VorelEngineInternal::DelegateUtility::GetMethod(self->m_Listener);
        return own != nullptr && OrvaneCallVirtual<bool>(own, OrvaneObject::kSlotEquals, static_cast<OrvaneObject*>(method));
    }

private:
    void Exchange(Listener* listener, OrvaneDelegate* (*change)(OrvaneDelegate*, OrvaneDelegate*)) { OrvaneEventExchange(m_Listener, listener, change); }
};

// A one-argument call that always passes its stored argument, whatever it is given.
template<class T>
struct FixedArgumentCall : DelegateCall<T>
{
    T m_Argument;

    void ctor(VorelEngine::Object* target, System::Reflection::MethodInfo* method, T argument)
    {
        DelegateCall<T>::ctorTargetMethod(target, method);
        m_Argument = argument;
    }
    static void InvokeStored(FixedArgumentCall* self, ArgumentArray*) { DelegateCall<T>::InvokeDirect(self, self->m_Argument); }
    static void InvokeStoredValue(FixedArgumentCall* self, T) { DelegateCall<T>::InvokeDirect(self, self->m_Argument); }
};
}
