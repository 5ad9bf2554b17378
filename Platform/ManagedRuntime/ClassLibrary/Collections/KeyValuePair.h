/*
 * Holds a key and a value side by side, with a getter for each. DescribeKeyValuePair registers the
 * two fields and the sealed and serializable flags, but not the getters.
 */
#pragma once
// System.Collections.Generic.KeyValuePair`2, the element of a dictionary's enumeration.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Collections::Generic
{
template<class K, class V>
struct KeyValuePair
{
    K key;
    V value;

    K get_Key() const { return key; }
    V get_Value() const { return value; }
};

template<class K, class V>
void DescribeKeyValuePair(OrvaneClassBuilder& builder)
{
    using Pair = KeyValuePair<K, V>;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassSerializable);
    ORVANE_FIELD_OF(Pair, key, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Pair, value, kOrvaneFieldPrivate);
}
}
