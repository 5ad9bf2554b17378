#pragma once
// System.Threading.Interlocked: atomic operations on fields and array elements, sequentially
// consistent. The reference forms are what static event accessors use for their lock-free updates.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Threading
{
struct Interlocked : OrvaneObject
{
    static int32_t Increment(int32_t& location);
    static int64_t Increment64(int64_t& location);
    static int32_t Decrement(int32_t& location);
    static int64_t Decrement64(int64_t& location);
    // The new value.
    static int32_t Add(int32_t& location, int32_t value);
    static int64_t Add64(int64_t& location, int64_t value);
    // Each answers the value the location held before.
    static int32_t Exchange(int32_t& location, int32_t value);
    static int64_t Exchange64(int64_t& location, int64_t value);
    static float ExchangeSingle(float& location, float value);
    static double ExchangeDouble(double& location, double value);
    static OrvaneObject* ExchangeObject(OrvaneObject*& location, OrvaneObject* value);
    static int32_t CompareExchange(int32_t& location, int32_t value, int32_t comparand);
    static int64_t CompareExchange64(int64_t& location, int64_t value, int64_t comparand);
    static float CompareExchangeSingle(float& location, float value, float comparand);
    static double CompareExchangeDouble(double& location, double value, double comparand);
    static OrvaneObject* CompareExchangeObject(OrvaneObject*& location, OrvaneObject* value, OrvaneObject* comparand);
    static int64_t Read(int64_t& location);

    // The generic reference forms (Exchange<T>, CompareExchange<T>) for managed code in C++.
    template<class T>
    static T* ExchangeReference(T*& location, T* value)
    {
        return static_cast<T*>(ExchangeObject(reinterpret_cast<OrvaneObject*&>(location), value));
    }
    template<class T>
    static T* CompareExchangeReference(T*& location, T* value, T* comparand)
    {
        return static_cast<T*>(CompareExchangeObject(reinterpret_cast<OrvaneObject*&>(location), value, comparand));
    }
};
}
