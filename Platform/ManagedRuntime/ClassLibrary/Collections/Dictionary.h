#pragma once
// System.Collections.Generic.Dictionary`2: keys in a hash index, values in a parallel managed
// array; enumeration in entry order, versioned.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashIndex.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/KeyValuePair.h"

namespace System::Collections::Generic
{
template<class K, class V>
struct Dictionary : OrvaneObject
{
    OrvaneHashIndex<K> _index;
    OrvaneArrayOf<V>* _values;          // parallel to the index's keys
    int32_t _version;

    struct Enumerator
    {
        Dictionary* _dictionary;
        int32_t _next;
        int32_t _version;
        KeyValuePair<K, V> _current;

        bool MoveNext()
        {
            if (_version != _dictionary->_version)
                OrvaneRaiseCollectionModified();
            const OrvaneHashIndex<K>& index = _dictionary->_index;
            while (_next < index._count)
            {
                const int32_t at = _next++;
                if (index.IsUsed(at))
                {
                    _current = KeyValuePair<K, V> { index._keys->Elements()[at], _dictionary->_values->Elements()[at] };
                    return true;
                }
            }
            return false;
        }
        KeyValuePair<K, V> get_Current() const { return _current; }
        void Dispose() {}
    };

    static Dictionary* New() { return OrvaneNew<Dictionary>(); }

    void ctor() {}
    int32_t get_Count() const { return _index.Size(); }

    V get_Item(K key)
    {
        const int32_t at = _index.Find(CheckedKey(key));
        if (at < 0)
            RaiseNew<KeyNotFoundException>("The given key was not present in the dictionary.");
        return _values->Elements()[at];
    }

    void set_Item(K key, V value)
    {
        const int32_t at = _index.Find(CheckedKey(key));
        if (at >= 0)
            _values->Elements()[at] = value;
        else
            AddNew(key, value);
        ++_version;
    }

    void Add(K key, V value)
    {
        if (_index.Find(CheckedKey(key)) >= 0)
            RaiseArgumentWithParameter("An item with the same key has already been added.", "key");
        AddNew(key, value);
        ++_version;
    }

    bool TryGetValue(K key, V* value)
    {
        const int32_t at = _index.Find(CheckedKey(key));
        if (value != nullptr)
            *value = at >= 0 ? _values->Elements()[at] : V {};
        return at >= 0;
    }

    bool ContainsKey(K key) { return _index.Find(CheckedKey(key)) >= 0; }

    bool ContainsValue(V value)
    {
        for (int32_t i = 0; i < _index._count; ++i)
        {
            if (_index.IsUsed(i) && OrvaneDefaultEquals(_values->Elements()[i], value))
                return true;
        }
        return false;
    }

    bool Remove(K key)
    {
        const int32_t at = _index.Remove(CheckedKey(key));
        if (at < 0)
            return false;
        _values->Elements()[at] = V {};
        ++_version;
        return true;
    }

    void Clear()
    {
        if (_values != nullptr)
            __builtin_memset(static_cast<void*>(_values->Elements()), 0, sizeof(V) * static_cast<size_t>(_values->Length()));
        _index.Clear();
        ++_version;
    }

    Enumerator GetEnumerator() { return Enumerator { this, 0, _version, {} }; }
    OrvaneEnumeratorIterator<Enumerator> begin() { return OrvaneEnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() { return {}; }

private:
    static K CheckedKey(K key)
    {
        if constexpr (OrvaneIsReference<K>)
        {
            if (key == nullptr)
                OrvaneRaiseArgumentNull("key");
        }
        return key;
    }

    void AddNew(K key, V value)
    {
        const int32_t at = _index.Insert(key);
        if (_values == nullptr || _values->Length() != _index._keys->Length())
        {
            OrvaneArrayOf<V>* values = OrvaneNewArrayOf<V>(_index._keys->Length());
            if (_values != nullptr)
                __builtin_memcpy(static_cast<void*>(values->Elements()), _values->Elements(), sizeof(V) * static_cast<size_t>(_values->Length()));
            _values = values;
        }
        _values->Elements()[at] = value;
    }
};

template<class K, class V>
void DescribeDictionary(OrvaneClassBuilder& builder)
{
    using Self = Dictionary<K, V>;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    OrvaneDescribeHashIndex<K>(builder, offsetof(Self, _index));
    ORVANE_FIELD_OF(Self, _values, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _version, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &Self::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &Self::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Item", &Self::set_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &Self::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TryGetValue", &Self::TryGetValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ContainsKey", &Self::ContainsKey, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ContainsValue", &Self::ContainsValue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Remove", &Self::Remove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Self::Clear, kOrvaneInstance, kOrvaneNotVirtual);
}
}
