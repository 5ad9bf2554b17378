#pragma once

// Delegates: creation over a target and a method, Combine and Remove, multicast invocation in
// subscription order (an exception stops the chain; the last result is answered) and the
// asynchronous BeginInvoke/EndInvoke pair on the runtime's thread pool.
//
//   struct Action : System::MulticastDelegate { void Invoke(int32_t value) { OrvaneDelegateInvoke<void>(this, value); } };
#include <atomic>
#include <type_traits>
#include <utility>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Interlocked.h"

// A delegate of the class over `method`; a static method takes no target, an instance method needs one.
OrvaneDelegate* OrvaneDelegateCreate(OrvaneClass* delegateClass, OrvaneObject* target, const OrvaneMethod* method);
// A delegate over a native function without method record; `code` takes the target first when there is one.
OrvaneDelegate* OrvaneDelegateCreateNative(OrvaneClass* delegateClass, OrvaneObject* target, void* code);
// Either may be null; both must be of one delegate class.
OrvaneDelegate* OrvaneDelegateCombine(OrvaneDelegate* first, OrvaneDelegate* second);
// Removes the last occurrence of `value`'s chain from `source`'s; null when nothing is left.
OrvaneDelegate* OrvaneDelegateRemove(OrvaneDelegate* source, OrvaneDelegate* value);
bool OrvaneDelegateEquals(const OrvaneDelegate* first, const OrvaneDelegate* second);

// An event's add and remove accessors over its delegate field.
template<class D>
inline void OrvaneEventAdd(D*& field, D* listener)
{
    field = static_cast<D*>(OrvaneDelegateCombine(field, listener));
}

template<class D>
inline void OrvaneEventRemove(D*& field, D* listener)
{
    field = static_cast<D*>(OrvaneDelegateRemove(field, listener));
}

// The lock-free form of an event accessor: the change of the field is retried until no other
// thread changed it meanwhile; a result that is not exactly of the field's delegate class raises
// InvalidCastException. change is OrvaneDelegateCombine or OrvaneDelegateRemove.
template<class D>
inline void OrvaneEventExchange(D*& field, D* listener, OrvaneDelegate* (*change)(OrvaneDelegate*, OrvaneDelegate*))
{
    // Acquired: the delegate another thread exchanged in is read through (its invocation list).
    D* seen = std::atomic_ref<D*>(field).load(std::memory_order_acquire);
    for (;;)
    {
        OrvaneDelegate* changed = change(seen, listener);
        if (changed != nullptr && changed->klass != OrvaneClassOf<D>())
            OrvaneRaiseInvalidCast(changed->klass, OrvaneClassOf<D>());
        D* before = System::Threading::Interlocked::CompareExchangeReference(field, static_cast<D*>(changed), seen);
        if (before == seen)
            return;
        seen = before;
    }
}

template<class D>
inline D* OrvaneNewDelegate(OrvaneObject* target, const OrvaneMethod* method)
{
    return static_cast<D*>(OrvaneDelegateCreate(OrvaneClassOf<D>(), target, method));
}

template<class D, class Function>
inline D* OrvaneNewDelegate(OrvaneObject* target, Function* function)
{
    return static_cast<D*>(OrvaneDelegateCreateNative(OrvaneClassOf<D>(), target, reinterpret_cast<void*>(function)));
}

template<class R, class... A>
inline R OrvaneInvokeSingleDelegate(OrvaneDelegate* single, A... arguments)
{
    OrvaneObject* target = single->target;
    if (target == nullptr)
        return reinterpret_cast<R (*)(A...)>(single->code)(arguments...);
    // A value-type method takes its value, not the box.
    void* self = target->klass->isValueType ? static_cast<void*>(target + 1) : static_cast<void*>(target);
    return reinterpret_cast<R (*)(void*, A...)>(single->code)(self, arguments...);
}

template<class R, class... A>
inline R OrvaneDelegateInvoke(OrvaneDelegate* delegate, A... arguments)
{
    if (delegate == nullptr)
        OrvaneRaiseNullReference();
    OrvaneArrayOf<OrvaneDelegate*>* chain = delegate->invocationList;
    if (chain == nullptr)
        return OrvaneInvokeSingleDelegate<R>(delegate, arguments...);
    const int32_t last = chain->Length() - 1;
    for (int32_t i = 0; i < last; ++i)
        OrvaneInvokeSingleDelegate<R>(chain->Elements()[i], arguments...);
    return OrvaneInvokeSingleDelegate<R>(chain->Elements()[last], arguments...);
}

template<class A>
inline OrvaneObject* OrvaneBoxArgument(A value)
{
    if constexpr (OrvaneIsReference<A>)
        return value;
    else
        return OrvaneBoxValue(value);
}

template<class A>
inline A OrvaneUnboxArgument(OrvaneObject* object)
{
    if constexpr (OrvaneIsReference<A>)
        return static_cast<A>(object);
    else
        return OrvaneUnboxValue<A>(object);
}

using OrvaneAsyncResult = System::Runtime::Remoting::Messaging::AsyncResult;

template<class R, class... A>
OrvaneObject* OrvaneAsyncDelegateCall(OrvaneAsyncResult* result)
{
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return OrvaneCallAndBox<R>([&] {
            return OrvaneDelegateInvoke<R, A...>(result->_asyncDelegate, OrvaneUnboxArgument<A>(result->_arguments->Elements()[I])...);
        });
    }(std::index_sequence_for<A...>());
}

System::IAsyncResult* OrvaneQueueAsyncCall(OrvaneDelegate* delegate, OrvaneArrayOf<OrvaneObject*>* arguments, System::AsyncCallback* callback,
    OrvaneObject* state, OrvaneObject* (*call)(OrvaneAsyncResult*));
// Waits for the call; raises its exception, else answers its boxed result.
OrvaneObject* OrvaneEndAsyncCall(System::IAsyncResult* result);

// Value arguments are boxed for the trip to the pool thread.
template<class R, class... A>
inline System::IAsyncResult* OrvaneDelegateBeginInvoke(OrvaneDelegate* delegate, System::AsyncCallback* callback, OrvaneObject* state, A... arguments)
{
    if (delegate == nullptr)
        OrvaneRaiseNullReference();
    OrvaneArrayOf<OrvaneObject*>* boxed = OrvaneNewArrayOf<OrvaneObject*>(static_cast<int64_t>(sizeof...(A)));
    int32_t index = 0;
    ((boxed->Elements()[index++] = OrvaneBoxArgument(arguments)), ...);
    return OrvaneQueueAsyncCall(delegate, boxed, callback, state, &OrvaneAsyncDelegateCall<R, A...>);
}

template<class R>
inline R OrvaneDelegateEndInvoke(System::IAsyncResult* result)
{
    OrvaneObject* value = OrvaneEndAsyncCall(result);
    if constexpr (!std::is_void_v<R>)
        return OrvaneUnboxArgument<R>(value);
}
