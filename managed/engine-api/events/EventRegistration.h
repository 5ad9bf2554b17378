#pragma once
// What each generic instance of the listener delegates, listener calls and events registers, for
// the instances registered here and those that other assemblies add for their own argument types.
// Include only in registration files.
#include "managed/engine-api/events/VorelEvent.h"

namespace VorelEngine::Events
{
template<class... T>
void DescribeListenerDelegate(OrvaneClassBuilder& builder)
{
    using Self = EventListener<T...>;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &Self::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &Self::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &Self::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}

template<class... T>
void DescribeDelegateCall(OrvaneClassBuilder& builder)
{
    using Self = DelegateCall<T...>;
    ORVANE_FIELD_OF(Self, m_Listener, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctorTargetMethod, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Invoke", &Self::InvokeArguments, kOrvaneInstance, ListenerCall::kSlotInvokeArguments);
    ORVANE_METHOD("Matches", &Self::MatchesBody, kOrvaneInstance, ListenerCall::kSlotMatches);
    if constexpr (Self::kArity <= 1)
    {
        ORVANE_METHOD(".ctor", &Self::ctorListener, kOrvaneInstance, kOrvaneNotVirtual);
        ORVANE_METHOD("add_Listener", &Self::add_Listener, kOrvaneInstance, kOrvaneNotVirtual);
        ORVANE_METHOD("remove_Listener", &Self::remove_Listener, kOrvaneInstance, kOrvaneNotVirtual);
        ORVANE_METHOD("Invoke", &Self::InvokeDirect, kOrvaneInstance, Self::kArity == 1 ? Self::kSlotInvokeValue : kOrvaneNotVirtual);
    }
}

template<class T>
void DescribeFixedArgumentCall(OrvaneClassBuilder& builder)
{
    using Self = FixedArgumentCall<T>;
    ORVANE_INFLATED_FROM(FixedArgumentCall<OrvaneGenericParameter<0>>, T);
    ORVANE_FIELD_OF(Self, m_Argument, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Invoke", &Self::InvokeStored, kOrvaneInstance, ListenerCall::kSlotInvokeArguments);
    ORVANE_METHOD("Invoke", &Self::InvokeStoredValue, kOrvaneInstance, DelegateCall<T>::kSlotInvokeValue);
}

template<class... T>
void DescribeEvent(OrvaneClassBuilder& builder)
{
    using Self = VorelEvent<T...>;
    ORVANE_FIELD_OF(Self, m_ArgumentArray, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("FindEventMethod", &Self::FindEventMethodBody, kOrvaneInstance, VorelEventBase::kSlotFindEventMethod);
    ORVANE_METHOD("CreateCall", &Self::CreateCallBody, kOrvaneInstance, VorelEventBase::kSlotCreateCall);
    if constexpr (Self::kArity <= 1)
    {
        ORVANE_METHOD("AddListener", &Self::AddListener, kOrvaneInstance, kOrvaneNotVirtual);
        if constexpr (Self::kArity == 1)
            OrvaneAddMethod<static_cast<void (Self::*)(typename Self::Listener*)>(&Self::RemoveListener)>(builder, "RemoveListener", kOrvaneInstance, kOrvaneNotVirtual);
        ORVANE_METHOD("CreateCall", &Self::CreateCallFromListener, kOrvaneStatic, kOrvaneNotVirtual);
        ORVANE_METHOD("Invoke", &Self::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    }
}

}
