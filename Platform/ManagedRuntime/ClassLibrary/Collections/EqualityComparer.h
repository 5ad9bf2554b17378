/*
 * Picks at compile time how two elements are compared and how a key is hashed, so strings, other
 * references, structs with their own Equals and plain values share one pair of templates. The hash
 * index calls both; List and Queue use the equality for their searches. An adapter also turns a
 * MoveNext and get_Current enumerator into a C++ iterator.
 */
#pragma once
// The default equality and hash of the generic collections: strings by their characters, other
// references through their virtual Equals and GetHashCode, values by value.
#include <cstring>
#include <iterator>
#include <type_traits>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"

// Two NaN values count as equal here, unlike with ==, so a search can find a NaN item.
template<class T>
inline bool OrvaneDefaultEquals(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, OrvaneString*>)
        return System::String_Equals(a, b);
    else if constexpr (OrvaneIsReference<T>)
    {
        // Covers two nulls as well, so the next test only has to catch a single null, and the
        // virtual call gets a real receiver.
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr)
            return false;
        OrvaneObject* self = const_cast<OrvaneObject*>(static_cast<const OrvaneObject*>(a));
        return OrvaneCallVirtual<bool>(self, OrvaneObject::kSlotEquals, static_cast<OrvaneObject*>(const_cast<std::remove_const_t<std::remove_pointer_t<T>>*>(b)));
    }
    else if constexpr (requires(T& x) { x.Equals(b); })
        return const_cast<T&>(a).Equals(b);
    else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return a == b || (a != a && b != b);
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Never called with a null reference.
template<class T>
inline int32_t OrvaneDefaultHash(const T& value)
{
    if constexpr (std::is_same_v<T, OrvaneString*>)
        return System::String_GetHashCode(value);
    else if constexpr (OrvaneIsReference<T>)
        return OrvaneCallVirtual<int32_t>(const_cast<OrvaneObject*>(static_cast<const OrvaneObject*>(value)), OrvaneObject::kSlotGetHashCode);
    else if constexpr (requires(T& x) { x.GetHashCode(); })
        return const_cast<T&>(value).GetHashCode();
    else
    {
        // FNV-1a over the raw bytes; the result may be negative, and the hash index masks off the
        // sign bit.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
        uint32_t hash = 2166136261u;
        for (size_t i = 0; i < sizeof(T); ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return static_cast<int32_t>(hash);
    }
}

[[noreturn]] inline void OrvaneRaiseCollectionModified()
{
    System::RaiseNew<System::InvalidOperationException>("Collection was modified; enumeration operation may not execute.");
}

// Lets C++ range-for walk a collection through its versioned enumerator:
// `for (OrvaneString* name : *names)` raises like MoveNext when the collection changes.
template<class Enumerator>
class OrvaneEnumeratorIterator
{
public:
    // Moves to the first item at once, because range-for tests for the end before it reads;
    // m_Enumerator must stay declared before m_Valid, whose initializer uses it.
    explicit OrvaneEnumeratorIterator(Enumerator enumerator) : m_Enumerator(enumerator), m_Valid(m_Enumerator.MoveNext()) {}

    decltype(auto) operator*() { return m_Enumerator.get_Current(); }
    OrvaneEnumeratorIterator& operator++()
    {
        m_Valid = m_Enumerator.MoveNext();
        return *this;
    }
    // True while the last MoveNext found an item; the sentinel carries no state.
    bool operator!=(std::default_sentinel_t) const { return m_Valid; }

private:
    Enumerator m_Enumerator;
    bool m_Valid;
};
