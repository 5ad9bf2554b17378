/*
 * Implements atomic arithmetic, exchange and compare-and-exchange on plain variables by wrapping
 * them in std::atomic_ref for the length of one operation. The typed entry points funnel into two
 * templates for exchanges and two adders for arithmetic, and the registration then groups them
 * under shared managed names. The variables hold no lock or extra state of their own.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Interlocked.h"

#include <atomic>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace
{
template<class T>
T ExchangeValue(T& location, T value)
{
    // No memory order is given, so the sequentially consistent default applies. atomic_ref needs
    // the location aligned to its required_alignment, which can exceed the type's own alignment
    // for 64-bit values.
    return std::atomic_ref<T>(location).exchange(value);
}

// Floats compare by their bits, as the processor's compare-and-exchange does.
template<class T>
T CompareExchangeValue(T& location, T value, T comparand)
{
    // The strong form does not fail spuriously, so a result equal to the comparand really means
    // the value was stored. With bitwise comparison, a stored -0.0f does not match a comparand of
    // 0.0f.
    std::atomic_ref<T>(location).compare_exchange_strong(comparand, value);
    // A failed exchange overwrites this local copy with the value found; a successful one leaves
    // it equal to the old value. Either way it holds what the location had before.
    return comparand;
}
}

namespace System::Threading
{
int32_t Interlocked::Increment(int32_t& location) { return Add(location, 1); }
int64_t Interlocked::Increment64(int64_t& location) { return Add64(location, 1); }
// Adding -1 works through the unsigned wrap: 5 + 0xFFFFFFFF is 4 modulo 2^32.
int32_t Interlocked::Decrement(int32_t& location) { return Add(location, -1); }
int64_t Interlocked::Decrement64(int64_t& location) { return Add64(location, -1); }

// Wrap-around arithmetic, as in managed code: add as unsigned.
int32_t Interlocked::Add(int32_t& location, int32_t value)
{
    // Accessing an int32_t through its unsigned counterpart is allowed by the aliasing rules.
    std::atomic_ref<uint32_t> cell(reinterpret_cast<uint32_t&>(location));
    // fetch_add returns the old value, so the addend is added again to get the new one. Reading
    // the location a second time could pick up another thread's change. INT32_MAX + 1 gives
    // 0x80000000, which converts to INT32_MIN.
    return static_cast<int32_t>(cell.fetch_add(static_cast<uint32_t>(value)) + static_cast<uint32_t>(value));
}

// Works as Add does, with wrap-around at 64 bits.
int64_t Interlocked::Add64(int64_t& location, int64_t value)
{
    std::atomic_ref<uint64_t> cell(reinterpret_cast<uint64_t&>(location));
    return static_cast<int64_t>(cell.fetch_add(static_cast<uint64_t>(value)) + static_cast<uint64_t>(value));
}

int32_t Interlocked::Exchange(int32_t& location, int32_t value) { return ExchangeValue(location, value); }
int64_t Interlocked::Exchange64(int64_t& location, int64_t value) { return ExchangeValue(location, value); }
float Interlocked::ExchangeSingle(float& location, float value) { return ExchangeValue(location, value); }
double Interlocked::ExchangeDouble(double& location, double value) { return ExchangeValue(location, value); }
OrvaneObject* Interlocked::ExchangeObject(OrvaneObject*& location, OrvaneObject* value) { return ExchangeValue(location, value); }

int32_t Interlocked::CompareExchange(int32_t& location, int32_t value, int32_t comparand) { return CompareExchangeValue(location, value, comparand); }
int64_t Interlocked::CompareExchange64(int64_t& location, int64_t value, int64_t comparand) { return CompareExchangeValue(location, value, comparand); }
float Interlocked::CompareExchangeSingle(float& location, float value, float comparand) { return CompareExchangeValue(location, value, comparand); }
double Interlocked::CompareExchangeDouble(double& location, double value, double comparand) { return CompareExchangeValue(location, value, comparand); }

OrvaneObject* Interlocked::CompareExchangeObject(OrvaneObject*& location, OrvaneObject* value, OrvaneObject* comparand)
{
    // References match by identity: the pointers are compared, not the objects' contents.
    return CompareExchangeValue(location, value, comparand);
}

// An atomic load keeps the two halves of a 64-bit value from different writes from being mixed,
// which a plain read could allow on a 32-bit processor.
int64_t Interlocked::Read(int64_t& location) { return std::atomic_ref<int64_t>(location).load(); }
}

ORVANE_CLASS(System::Threading::Interlocked, "System.Threading", "Interlocked", "mscorlib.dll", System::Object)
{
    using System::Threading::Interlocked;
    // Abstract and sealed together are how managed metadata describes a static class.
    builder.Abstract();
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    // Overloads share one managed name, while the distinct C++ names let each address be taken
    // without a cast to choose among them.
    ORVANE_METHOD("Increment", &Interlocked::Increment, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Increment", &Interlocked::Increment64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Decrement", &Interlocked::Decrement, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Decrement", &Interlocked::Decrement64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &Interlocked::Add, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &Interlocked::Add64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Exchange", &Interlocked::Exchange, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Exchange", &Interlocked::Exchange64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Exchange", &Interlocked::ExchangeSingle, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Exchange", &Interlocked::ExchangeDouble, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Exchange", &Interlocked::ExchangeObject, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareExchange", &Interlocked::CompareExchange, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareExchange", &Interlocked::CompareExchange64, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareExchange", &Interlocked::CompareExchangeSingle, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareExchange", &Interlocked::CompareExchangeDouble, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareExchange", &Interlocked::CompareExchangeObject, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Read", &Interlocked::Read, kOrvaneStatic, kOrvaneNotVirtual);
}
