/*
 * Keeps distinct items by pairing the hash index with a separate flag for null. Add and Remove
 * look the item up through Find, then change either the flag or the index and bump _version. An
 * enumerator copies that version when it is made and compares it at each MoveNext, so a change
 * during a walk raises. DescribeHashSet registers the fields and methods with the runtime.
 */
#pragma once
// System.Collections.Generic.HashSet`1: distinct items in a hash index, versioned enumeration.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashIndex.h"

namespace System::Collections::Generic
{
template<class T>
struct HashSet : OrvaneObject
{
    OrvaneHashIndex<T> _index;
    int32_t _version;

    struct Enumerator
    {
        HashSet* _set;
        int32_t _next;          // -1 first when the set holds null
        int32_t _version;
        T _current;

        bool MoveNext()
        {
            if (_version != _set->_version)
                OrvaneRaiseCollectionModified();
            if (_next < 0)
            {
                // Null comes first, outside the index; the next call starts at entry 0.
                _next = 0;
                _current = T {};
                return true;
            }
            // Freed entries are skipped and their slots are reused, so the order need not be that
            // of adding: after adding A, B, C, removing B and adding D, the walk gives A, D, C.
            while (_next < _set->_index._count)
            {
                const int32_t at = _next++;
                if (_set->_index.IsUsed(at))
                {
                    _current = _set->_index._keys->Elements()[at];
                    return true;
                }
            }
            return false;
        }
        T get_Current() const { return _current; }
        void Dispose() {}
    };

    static HashSet* New() { return OrvaneNew<HashSet>(); }

    void ctor() {}
    int32_t get_Count() const { return _index.Size() + (_hasNull ? 1 : 0); }

    // Null is an item like any other.
    bool Add(T item)
    {
        // Insert does not look for duplicates, so this test is what keeps items distinct; a
        // refused item leaves the version alone.
        if (Find(item) >= 0)
            return false;
        if constexpr (OrvaneIsReference<T>)
        {
            if (item == nullptr)
            {
                _hasNull = true;
                ++_version;
                return true;
            }
        }
        _index.Insert(item);
        ++_version;
        return true;
    }

    bool Contains(T item) { return Find(item) >= 0; }

    bool Remove(T item)
    {
        if (Find(item) < 0)
            return false;
        if constexpr (OrvaneIsReference<T>)
        {
            if (item == nullptr)
                _hasNull = false;
            else
                _index.Remove(item);
        }
        else
            _index.Remove(item);
        ++_version;
        return true;
    }

    void Clear()
    {
        _index.Clear();
        _hasNull = false;
        ++_version;
    }

    Enumerator GetEnumerator() { return Enumerator { this, _hasNull ? -1 : 0, _version, T {} }; }
    OrvaneEnumeratorIterator<Enumerator> begin() { return OrvaneEnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() { return {}; }

    bool _hasNull;      // null is kept apart from the index, which hashes its keys

private:
    // Only the sign of the result matters to the callers: the 0 for a held null is not an entry
    // index.
    int32_t Find(T item)
    {
        if constexpr (OrvaneIsReference<T>)
        {
            if (item == nullptr)
                return _hasNull ? 0 : -1;
        }
        return _index.Find(item);
    }
};

template<class T>
void DescribeHashSet(OrvaneClassBuilder& builder)
{
    using Self = HashSet<T>;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    // The index is embedded by value, so its fields are registered at their offsets inside the
    // set.
    OrvaneDescribeHashIndex<T>(builder, offsetof(Self, _index));
    ORVANE_FIELD_OF(Self, _version, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _hasNull, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &Self::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &Self::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &Self::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Remove", &Self::Remove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Self::Clear, kOrvaneInstance, kOrvaneNotVirtual);
}
}
