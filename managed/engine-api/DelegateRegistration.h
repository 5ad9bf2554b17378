#pragma once
// Registration shared by the engine API's delegate classes.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

// Sealed, with its synchronous and asynchronous invokes; the constructor is the runtime's.
template<class Delegate>
void DescribeDelegateInvokes(OrvaneClassBuilderOf<Delegate>& builder)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &Delegate::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginInvoke", &Delegate::BeginInvoke, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndInvoke", &Delegate::EndInvoke, kOrvaneInstance, kOrvaneNotVirtual);
}
