/*
 * Function templates that describe one closed instance to a class builder, and a macro that
 * registers the three classes of one argument list through them. Each Describe template first ties
 * the instance to its open definition and then adds its members. Bodies that go into slots of
 * ListenerCall or VorelEventBase let code that knows only those bases reach the typed versions.
 * The typed shortcuts, such as AddListener and a direct Invoke, are registered for at most one
 * argument.
 */
#pragma once
// What each generic instance of the listener delegates, listener calls and events registers, for
// the instances registered here and those that other assemblies add for their own argument types.
// Include only in registration files.
#include <utility>

#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/VorelEvent.h"

namespace VorelEngine::Events
{
// An instance of the generic class Generic over A... (none: the class is not generic).
template<template<class...> class Generic, class... A>
void InflateFromDefinition(OrvaneClassBuilder& builder)
{
    // Without type arguments there is no definition to refer to, so a class such as
    // EventListener<> stays an ordinary one.
    if constexpr (sizeof...(A) > 0)
    {
        [&]<size_t... I>(std::index_sequence<I...>) {
            builder.InflatedFrom(OrvaneClassOf<Generic<OrvaneGenericParameter<static_cast<int>(I)>...>>(), { OrvaneClassOf<A>()... });
        }(std::index_sequence_for<A...>());
    }
}

template<class... T>
void DescribeListenerDelegate(OrvaneClassBuilder& builder)
{
    using Self = EventListener<T...>;
    InflateFromDefinition<EventListener, T...>(builder);
    // Managed delegate types have to be sealed.
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &Self::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &Self::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &Self::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}

template<class... T>
void DescribeDelegateCall(OrvaneClassBuilder& builder)
{
    using Self = DelegateCall<T...>;
    InflateFromDefinition<DelegateCall, T...>(builder);
    ORVANE_FIELD_OF(Self, m_Listener, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctorTargetMethod, kOrvaneInstance, kOrvaneNotVirtual);
    // Fills the abstract slot of ListenerCall, so a caller with just an argument array and a
    // ListenerCall reaches this typed body.
    ORVANE_METHOD("Invoke", &Self::InvokeArguments, kOrvaneInstance, ListenerCall::kSlotInvokeArguments);
    ORVANE_METHOD("Matches", &Self::MatchesBody, kOrvaneInstance, ListenerCall::kSlotMatches);
    // The branch is dropped at compile time for larger arities, so instances with two to four
    // arguments need not have these members.
    if constexpr (Self::kArity <= 1)
    {
        ORVANE_METHOD(".ctor", &Self::ctorListener, kOrvaneInstance, kOrvaneNotVirtual);
        ORVANE_METHOD("add_Listener", &Self::add_Listener, kOrvaneInstance, kOrvaneNotVirtual);
        ORVANE_METHOD("remove_Listener", &Self::remove_Listener, kOrvaneInstance, kOrvaneNotVirtual);
        // With one argument the direct Invoke gets a slot, so that FixedArgumentCall can override
        // it; with none it is not virtual. Both sides of the conditional are compiled, so
        // kSlotInvokeValue has to exist for arity 0 too.
        ORVANE_METHOD("Invoke", &Self::InvokeDirect, kOrvaneInstance, Self::kArity == 1 ? Self::kSlotInvokeValue : kOrvaneNotVirtual);
    }
}

template<class T>
void DescribeFixedArgumentCall(OrvaneClassBuilder& builder)
{
    using Self = FixedArgumentCall<T>;
    InflateFromDefinition<FixedArgumentCall, T>(builder);
    ORVANE_FIELD_OF(Self, m_Argument, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // This line and the next override both ways of invoking, by array and by value, so neither
    // falls through to the version in DelegateCall.
    ORVANE_METHOD("Invoke", &Self::InvokeStored, kOrvaneInstance, ListenerCall::kSlotInvokeArguments);
    ORVANE_METHOD("Invoke", &Self::InvokeStoredValue, kOrvaneInstance, DelegateCall<T>::kSlotInvokeValue);
}

template<class... T>
void DescribeEvent(OrvaneClassBuilder& builder)
{
    using Self = VorelEvent<T...>;
    InflateFromDefinition<VorelEvent, T...>(builder);
    // Working storage of the event, kept out of the saved data.
    ORVANE_FIELD_OF(Self, m_ArgumentArray, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // This and the next line supply the two methods that VorelEventBase leaves abstract.
    ORVANE_METHOD("FindEventMethod", &Self::FindEventMethodBody, kOrvaneInstance, VorelEventBase::kSlotFindEventMethod);
    ORVANE_METHOD("CreateCall", &Self::CreateCallBody, kOrvaneInstance, VorelEventBase::kSlotCreateCall);
    if constexpr (Self::kArity <= 1)
    {
        ORVANE_METHOD("AddListener", &Self::AddListener, kOrvaneInstance, kOrvaneNotVirtual);
        // The cast selects the overload that takes a listener delegate. An event without arguments
        // registers none here and has only the RemoveListener of VorelEventBase.
        if constexpr (Self::kArity == 1)
            OrvaneAddMethod<static_cast<void (Self::*)(typename Self::Listener*)>(&Self::RemoveListener)>(builder, "RemoveListener", kOrvaneInstance, kOrvaneNotVirtual);
        // Shares the managed name CreateCall with the slot method above, but is static and takes
        // no slot.
        ORVANE_METHOD("CreateCall", &Self::CreateCallFromListener, kOrvaneStatic, kOrvaneNotVirtual);
        ORVANE_METHOD("Invoke", &Self::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    }
}

}

// The listener delegate, listener call and event over one argument list, registered together;
// Suffix is the arity mark ("`1") and the three types are names without commas.
#define VOREL_EVENT_INSTANCES(Suffix, ListenerType, CallType, EventType, ...)                                                  \
    ORVANE_CLASS(ListenerType, "VorelEngine.Events", "EventListener" Suffix, kCoreModule, System::MulticastDelegate)            \
    {                                                                                                                          \
        VorelEngine::Events::DescribeListenerDelegate<__VA_ARGS__>(builder);                                                   \
    }                                                                                                                          \
    ORVANE_CLASS(CallType, "VorelEngine.Events", "DelegateCall" Suffix, kCoreModule, VorelEngine::Events::ListenerCall)        \
    {                                                                                                                          \
        VorelEngine::Events::DescribeDelegateCall<__VA_ARGS__>(builder);                                                       \
    }                                                                                                                          \
    ORVANE_CLASS(EventType, "VorelEngine.Events", "VorelEvent" Suffix, kCoreModule, VorelEngine::Events::VorelEventBase)       \
    {                                                                                                                          \
        VorelEngine::Events::DescribeEvent<__VA_ARGS__>(builder);                                                              \
    }

