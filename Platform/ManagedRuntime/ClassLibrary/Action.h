#pragma once
// System.Action, System.Action`1 and System.Func`1: the class library's parameterless and
// one-argument delegates.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneDelegate.h"

namespace System
{
// void Action()
struct Action : MulticastDelegate
{
    void Invoke() { OrvaneDelegateInvoke<void>(this); }
};

// void Action<T>(T obj); each instantiation is registered by the code that uses it.
template<class T>
struct Action1 : MulticastDelegate
{
    void Invoke(T obj) { OrvaneDelegateInvoke<void>(this, obj); }
};

// TResult Func<TResult>(); instantiated for System.Boolean.
template<class TResult>
struct Func : MulticastDelegate
{
    TResult Invoke() { return OrvaneDelegateInvoke<TResult>(this); }
};
}
