/*
 * Stores items in the first _size slots of a managed array and moves them to a larger array when
 * it is full. Methods that change the list bump _version; an enumerator copies it when made and
 * raises at the next MoveNext if the two differ. Searches go through OrvaneDefaultEquals. A
 * constructor must run before use, since it makes the array that the other methods read without a
 * null test. DescribeList registers the class with the runtime.
 */
#pragma once
// System.Collections.Generic.List`1: growable storage over a managed item array, with a version
// that its enumerators check.
#include <algorithm>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/EqualityComparer.h"
#include "Platform/ManagedRuntime/ClassLibrary/Predicate.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Collections::Generic
{
template<class T>
struct List : OrvaneObject
{
    OrvaneArrayOf<T>* _items;
    // Items in use; the array's length is the capacity, and slots from _size on hold no items.
    int32_t _size;
    int32_t _version;
    OrvaneObject* _syncRoot;

    // List`1.Enumerator: fails once the list changed after it was made.
    struct Enumerator
    {
        List* _list;
        int32_t _index;
        int32_t _version;
        T _current;

        bool MoveNext()
        {
            // Tested before the end, so a change is noticed even when no items are left to walk.
            if (_version != _list->_version)
                OrvaneRaiseCollectionModified();
            if (_index >= _list->_size)
                return false;
            _current = _list->_items->Elements()[_index++];
            return true;
        }
        T get_Current() const { return _current; }
        void Dispose() {}
    };

    static List* New(int32_t capacity = 0)
    {
        List* list = OrvaneNew<List>();
        list->ctorCapacity(capacity);
        return list;
    }

    void ctor() { ctorCapacity(0); }
    void ctorCapacity(int32_t capacity)
    {
        if (capacity < 0)
            RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
        _items = OrvaneNewArrayOf<T>(capacity);
    }

    int32_t get_Count() const { return _size; }
    int32_t get_Capacity() const { return _items->Length(); }

    T get_Item(int32_t index)
    {
        CheckIndex(index);
        return _items->Elements()[index];
    }

    void set_Item(int32_t index, T item)
    {
        CheckIndex(index);
        _items->Elements()[index] = item;
        // Replacing an item counts as a change too, so doing it inside a range-for raises at the
        // next step.
        ++_version;
    }

    void Add(T item)
    {
        if (_size == _items->Length())
            Grow(_size + 1);
        _items->Elements()[_size++] = item;
        ++_version;
    }

    void Insert(int32_t index, T item)
    {
        // As unsigned, a negative index turns into a large number, so one test covers both ends;
        // an index equal to _size is allowed and appends.
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(_size))
            RaiseArgumentOutOfRange("index", "Index must be within the bounds of the List.");
        if (_size == _items->Length())
            Grow(_size + 1);
        // The ranges overlap, hence memmove and not memcpy. Inserting at 1 in a list of 4 moves 4
        // - 1 = 3 items, from slots 1 to 3 into 2 to 4; the growth above has made room for the
        // last.
        __builtin_memmove(_items->Elements() + index + 1, _items->Elements() + index, sizeof(T) * static_cast<size_t>(_size - index));
        _items->Elements()[index] = item;
        ++_size;
        ++_version;
    }

    void RemoveAt(int32_t index)
    {
        CheckIndex(index);
        // Lowered first, so that _size - index counts the items after the removed one: removing
        // index 1 from 4 items moves 3 - 1 = 2.
        --_size;
        __builtin_memmove(_items->Elements() + index, _items->Elements() + index + 1, sizeof(T) * static_cast<size_t>(_size - index));
        // The move leaves the old last slot filled; clearing it stops the array from holding on to
        // a reference.
        _items->Elements()[_size] = T {};
        ++_version;
    }

    bool Remove(T item)
    {
        const int32_t index = IndexOf(item);
        if (index < 0)
            return false;
        RemoveAt(index);
        return true;
    }

    int32_t IndexOf(T item)
    {
        for (int32_t i = 0; i < _size; ++i)
        {
            if (OrvaneDefaultEquals(_items->Elements()[i], item))
                return i;
        }
        return -1;
    }

    bool Contains(T item) { return IndexOf(item) >= 0; }

    void Clear()
    {
        // Drops the references but keeps the array, so the capacity stays.
        for (int32_t i = 0; i < _size; ++i)
            _items->Elements()[i] = T {};
        _size = 0;
        ++_version;
    }

    // Sorts in place with the comparison (a heap sort: no side buffer the collector cannot see, and a
    // comparison that contradicts itself leaves some order without reading outside the list).
    void Sort(System::Comparison<T>* comparison)
    {
        if (comparison == nullptr)
            OrvaneRaiseArgumentNull("comparison");
        T* items = _items->Elements();
        auto less = [comparison](T a, T b) { return comparison->Invoke(a, b) < 0; };
        // make_heap brings the greatest item to the front, and sort_heap then moves it behind a
        // shrinking heap, which gives ascending order; items that compare equal may change their
        // relative order.
        std::make_heap(items, items + _size, less);
        std::sort_heap(items, items + _size, less);
        ++_version;
    }

    OrvaneArrayOf<T>* ToArray()
    {
        // As long as _size, not the capacity; references are copied, not the objects behind them.
        OrvaneArrayOf<T>* array = OrvaneNewArrayOf<T>(_size);
        __builtin_memcpy(array->Elements(), _items->Elements(), sizeof(T) * static_cast<size_t>(_size));
        return array;
    }

    Enumerator GetEnumerator() { return Enumerator { this, 0, _version, T {} }; }
    OrvaneEnumeratorIterator<Enumerator> begin() { return OrvaneEnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() { return {}; }

private:
    void CheckIndex(int32_t index)
    {
        // The unsigned comparison rejects negative indexes as well; unlike in Insert, _size itself
        // is out of range.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            RaiseArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    }

    void Grow(int32_t needed)
    {
        // Capacities go 0, 4, 8, 16 and so on, while a list made with 3 goes to 6.
        int32_t capacity = _items->Length() == 0 ? 4 : _items->Length() * 2;
        if (capacity < needed)
            capacity = needed;
        OrvaneArrayOf<T>* items = OrvaneNewArrayOf<T>(capacity);
        __builtin_memcpy(items->Elements(), _items->Elements(), sizeof(T) * static_cast<size_t>(_size));
        _items = items;
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Pins the layout: _items starts 16 bytes into the object, the 8-byte pointer ends at 24, and the
// 4-byte _size ends at 28.
static_assert(offsetof(List<int32_t>, _items) == 16 && offsetof(List<int32_t>, _size) == 24 && offsetof(List<int32_t>, _version) == 28);
#pragma GCC diagnostic pop

// What every List`1 registers, its definition and each instance used.
template<class T>
void DescribeList(OrvaneClassBuilder& builder)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD_OF(List<T>, _items, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(List<T>, _size, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(List<T>, _version, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(List<T>, _syncRoot, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    // Both constructors are registered as .ctor and differ by their parameters.
    ORVANE_METHOD(".ctor", &List<T>::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &List<T>::ctorCapacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &List<T>::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Capacity", &List<T>::get_Capacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Item", &List<T>::get_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Item", &List<T>::set_Item, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Add", &List<T>::Add, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Insert", &List<T>::Insert, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("RemoveAt", &List<T>::RemoveAt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Remove", &List<T>::Remove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IndexOf", &List<T>::IndexOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &List<T>::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &List<T>::Clear, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToArray", &List<T>::ToArray, kOrvaneInstance, kOrvaneNotVirtual);
}
}
