#pragma once
// System.Action, System.Action`1 to System.Action`3 and System.Func`1 to System.Func`3: the class
// library's delegates of up to three arguments.
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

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

// void Action<T1, T2>(T1 arg1, T2 arg2); each instantiation is registered by the code that uses it.
template<class T1, class T2>
struct Action2 : MulticastDelegate
{
    void Invoke(T1 arg1, T2 arg2) { OrvaneDelegateInvoke<void>(this, arg1, arg2); }
};

// void Action<T1, T2, T3>(T1 arg1, T2 arg2, T3 arg3); each instantiation is registered by the code that uses it.
template<class T1, class T2, class T3>
struct Action3 : MulticastDelegate
{
    void Invoke(T1 arg1, T2 arg2, T3 arg3) { OrvaneDelegateInvoke<void>(this, arg1, arg2, arg3); }
};

// TResult Func<TResult>(); instantiated for System.Boolean.
template<class TResult>
struct Func : MulticastDelegate
{
    TResult Invoke() { return OrvaneDelegateInvoke<TResult>(this); }
};

// TResult Func<T, TResult>(T arg); each instantiation is registered by the code that uses it.
template<class T, class TResult>
struct Func2 : MulticastDelegate
{
    TResult Invoke(T arg) { return OrvaneDelegateInvoke<TResult>(this, arg); }
};

// TResult Func<T1, T2, TResult>(T1 arg1, T2 arg2); each instantiation is registered by the code that uses it.
template<class T1, class T2, class TResult>
struct Func3 : MulticastDelegate
{
    TResult Invoke(T1 arg1, T2 arg2) { return OrvaneDelegateInvoke<TResult>(this, arg1, arg2); }
};
}
