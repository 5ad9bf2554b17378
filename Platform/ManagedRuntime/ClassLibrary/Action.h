#pragma once
// System.Action and System.Func`1: the class library's parameterless delegates.
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"
#include "Platform/ManagedRuntime/OrvaneDelegate.h"

namespace System
{
// void Action()
struct Action : MulticastDelegate
{
    void Invoke() { OrvaneDelegateInvoke<void>(this); }
};

// TResult Func<TResult>(); instantiated for System.Boolean.
template<class TResult>
struct Func : MulticastDelegate
{
    TResult Invoke() { return OrvaneDelegateInvoke<TResult>(this); }
};
}
