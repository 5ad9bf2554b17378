#pragma once
// System.Collections.Hashtable: object keys to object values, kept like Dictionary`2 (keys by
// their Equals and GetHashCode, boxed values by value). Reading a missing key answers null.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"

namespace System::Collections
{
struct Hashtable : Generic::Dictionary<OrvaneObject*, OrvaneObject*>
{
    void ctor() {}
    // The capacity is only a hint here.
    void ctor(int32_t capacity)
    {
        if (capacity < 0)
            RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
    }
    // Null for a missing key; ArgumentNullException for a null key.
    OrvaneObject* get_Item(OrvaneObject* key)
    {
        OrvaneObject* value = nullptr;
        TryGetValue(key, &value);
        return value;
    }
    bool Contains(OrvaneObject* key) { return ContainsKey(key); }
    // Removing a missing key does nothing.
    void Remove(OrvaneObject* key) { Dictionary::Remove(key); }
    // A new table with the same entries (keys and values shared).
    Hashtable* Clone()
    {
        Hashtable* copy = OrvaneNew<Hashtable>();
        for (auto entry : *this)
            copy->Add(entry.key, entry.value);
        return copy;
    }
};
}
