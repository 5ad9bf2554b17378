/*
 * Implements the managed list as a native struct over a managed array. Native code makes one
 * through New, since Add and the capacity read _items without a null check. Add replaces the array
 * when it is full and changes the version each time.
 */
#pragma once
// The least of System.Collections.Generic.List`1: growable storage over an item array, with a
// version that enumerators check.
#include "Platform/ManagedRuntime/OrvaneException.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace System::Collections::Generic
{
template<class T>
struct List : OrvaneObject
{
    // Its length is the capacity; elements from _size on are unused. Grow replaces the array, so a
    // pointer into it may go stale after Add.
    OrvaneArrayOf<T>* _items;
    int32_t _size;
    int32_t _version;
    OrvaneObject* _syncRoot;

    static List* New(int32_t capacity)
    {
        if (capacity < 0)
            OrvaneRaiseArgument("capacity must not be negative");
        List* list = OrvaneNew<List>();
        list->_items = OrvaneNewArrayOf<T>(capacity);
        return list;
    }

    int32_t get_Count() const { return _size; }
    int32_t get_Capacity() const { return _items->Length(); }

    T get_Item(int32_t index)
    {
        // The unsigned casts fold both bounds into one test: -1 becomes 4294967295 and fails. The
        // limit is the count, not the capacity.
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_size))
            OrvaneRaiseIndexOutOfRange();
        return _items->Elements()[index];
    }

    void Add(T item)
    {
        if (_size == _items->Length())
            Grow(_size + 1);
        _items->Elements()[_size++] = item;
        ++_version;
    }

private:
    void Grow(int32_t needed)
    {
        // Doubles from a first size of 4, giving 4, 8, 16; a list made with capacity 3 goes to 6.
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
// Pins the field layout after a 16-byte object header, so reordering these fields stops the build.
static_assert(offsetof(List<int32_t>, _items) == 16 && offsetof(List<int32_t>, _size) == 24 && offsetof(List<int32_t>, _version) == 28);
#pragma GCC diagnostic pop
}
