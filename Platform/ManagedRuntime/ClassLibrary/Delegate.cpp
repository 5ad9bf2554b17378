/*
 * Describes the delegate classes and the asynchronous-call types to the runtime and supplies the
 * few members that need code here. Calls on IAsyncResult go through interface slots,
 * AsyncCallback's Invoke hands over to the general delegate invocation, and a call's completion
 * flag is read atomically, since it may be set on another thread. Combining, removing and the
 * reflection functions are registered directly, without wrappers.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

#include <atomic>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/MethodInfo.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace
{
bool Delegate_Equals(OrvaneDelegate* self, OrvaneObject* other)
{
    // The class test has to come first, since the cast that follows is unchecked; a delegate of an
    // unrelated type is unequal even with the same code and target.
    return OrvaneIsInstance(other, self->klass) && OrvaneDelegateEquals(self, static_cast<OrvaneDelegate*>(other));
}

OrvaneObject* Delegate_get_Target(OrvaneDelegate* self) { return self->target; }
}

namespace System
{
// The slot number must be the one given to ORVANE_ABSTRACT_METHOD for this member below, as the
// call finds its target by interface and slot.
bool IAsyncResult::get_IsCompleted() { return OrvaneCallInterface<bool>(this, OrvaneClassOf<IAsyncResult>(), kSlotGetIsCompleted); }
OrvaneObject* IAsyncResult::get_AsyncState() { return OrvaneCallInterface<OrvaneObject*>(this, OrvaneClassOf<IAsyncResult>(), kSlotGetAsyncState); }

void AsyncCallback::Invoke(IAsyncResult* result) { OrvaneDelegateInvoke<void>(this, result); }
}

namespace System::Runtime::Remoting::Messaging
{
// Acquire ordering means that a thread which sees a nonzero flag from a release store also sees
// what was written before that store, such as _result or _exception. The field itself is a plain
// int32_t, so concurrent access has to go through atomic operations.
bool AsyncResult::get_IsCompleted() { return std::atomic_ref<int32_t>(_completed).load(std::memory_order_acquire) != 0; }
}

ORVANE_CLASS(System::Delegate, "System", "Delegate", "mscorlib.dll", System::Object)
{
    builder.Abstract();
    ORVANE_FIELD(code, kOrvaneFieldPrivate);
    ORVANE_FIELD(target, kOrvaneFieldPrivate);
    ORVANE_FIELD(invocationList, kOrvaneFieldPrivate);
    ORVANE_METHOD("Equals", &Delegate_Equals, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("get_Target", &Delegate_get_Target, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Combine", &OrvaneDelegateCombine, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Remove", &OrvaneDelegateRemove, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Method", &System::Reflection::Delegate_get_Method, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateDelegate", &System::Reflection::Delegate_CreateDelegate, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CreateDelegate", &System::Reflection::Delegate_CreateDelegateStatic, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::MulticastDelegate, "System", "MulticastDelegate", "mscorlib.dll", System::Delegate) { builder.Abstract(); }

ORVANE_CLASS(System::AsyncCallback, "System", "AsyncCallback", "mscorlib.dll", System::MulticastDelegate)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &System::AsyncCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(System::IAsyncResult, "System", "IAsyncResult", "mscorlib.dll", OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("get_IsCompleted", bool(), System::IAsyncResult::kSlotGetIsCompleted);
    ORVANE_ABSTRACT_METHOD("get_AsyncState", OrvaneObject*(), System::IAsyncResult::kSlotGetAsyncState);
}

ORVANE_CLASS(OrvaneAsyncResult, "System.Runtime.Remoting.Messaging", "AsyncResult", "mscorlib.dll", System::Object)
{
    ORVANE_FIELD(_asyncDelegate, kOrvaneFieldPrivate);
    ORVANE_FIELD(_arguments, kOrvaneFieldPrivate);
    ORVANE_FIELD(_asyncState, kOrvaneFieldPrivate);
    ORVANE_FIELD(_callback, kOrvaneFieldPrivate);
    ORVANE_FIELD(_result, kOrvaneFieldPrivate);
    ORVANE_FIELD(_exception, kOrvaneFieldPrivate);
    ORVANE_FIELD(_completed, kOrvaneFieldPrivate);
    ORVANE_INTERFACE(System::IAsyncResult);
    // Same names and signatures as the two abstract methods of IAsyncResult, which this class
    // implements.
    ORVANE_METHOD("get_IsCompleted", &OrvaneAsyncResult::get_IsCompleted, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_AsyncState", &OrvaneAsyncResult::get_AsyncState, kOrvaneInstance, kOrvaneNotVirtual);
}
