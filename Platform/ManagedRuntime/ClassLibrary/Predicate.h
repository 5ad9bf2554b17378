#pragma once
// System.Predicate`1 and System.Comparison`1: the delegates that the generic collections' filter
// and sort operations take.
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Delegate.h"

namespace System
{
// bool Predicate<T>(T item)
template<class T>
struct Predicate : MulticastDelegate
{
    bool Invoke(T item) { return OrvaneDelegateInvoke<bool>(this, item); }
};

// int Comparison<T>(T x, T y): negative when x sorts first, 0 when equal, positive otherwise.
template<class T>
struct Comparison : MulticastDelegate
{
    int32_t Invoke(T x, T y) { return OrvaneDelegateInvoke<int32_t>(this, x, y); }
};
}
