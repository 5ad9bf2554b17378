/*
 * Keeps a last-in, first-out list in a managed array that grows when full, with the top item at
 * index _size - 1. Push, Pop and Clear raise _version, and an enumerator remembers the version it
 * started with so it can refuse to go on after such a change. DescribeStack turns the template's
 * members into runtime metadata, and the object stack at the end reuses the same code with a
 * larger starting capacity.
 */
#pragma once
// System.Collections.Generic.Stack`1 over a managed array, versioned, and the non-generic
// System.Collections.Stack of objects.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/EqualityComparer.h"

namespace System::Collections::Generic
{
template<class T>
struct Stack : OrvaneObject
{
    OrvaneArrayOf<T>* _array;
    int32_t _size;
    int32_t _version;

    // Walks from the top down.
    struct Enumerator
    {
        Stack* _stack;
        int32_t _index;         // items left to walk
        int32_t _version;
        T _current;

        bool MoveNext()
        {
            // Checked before the end test, so a change is reported even when no items are left to
            // walk.
            if (_version != _stack->_version)
                OrvaneRaiseCollectionModified();
            if (_index <= 0)
                return false;
            // With three items _index starts at 3, and the calls read elements 2, 1 and 0.
            _current = _stack->_array->Elements()[--_index];
            return true;
        }
        T get_Current() const { return _current; }
        void Dispose() {}
    };

    static Stack* New(int32_t capacity = 0)
    {
        Stack* stack = OrvaneNew<Stack>();
        stack->ctorCapacity(capacity);
        return stack;
    }

    void ctor() { ctorCapacity(0); }
    void ctorCapacity(int32_t capacity)
    {
        if (capacity < 0)
            RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
        // _size and _version are not set here, so the constructor counts on a freshly allocated,
        // zeroed object.
        _array = OrvaneNewArrayOf<T>(capacity);
    }

    int32_t get_Count() const { return _size; }

    void Push(T item)
    {
        if (_size == _array->Length())
        {
            // A stack built with capacity 0 grows to 4 on its first Push, then to 8, 16 and so on;
            // one built with capacity 3 goes to 4.
            OrvaneArrayOf<T>* array = OrvaneNewArrayOf<T>(_size < 4 ? 4 : _size * 2);
            __builtin_memcpy(static_cast<void*>(array->Elements()), _array->Elements(), sizeof(T) * static_cast<size_t>(_size));
            _array = array;
        }
        _array->Elements()[_size++] = item;
        ++_version;
    }

    T Pop()
    {
        // Peek raises on an empty stack before anything is changed.
        const T item = Peek();
        // Resetting the slot keeps the array from holding on to a popped object.
        _array->Elements()[--_size] = T {};
        ++_version;
        return item;
    }

    T Peek()
    {
        if (_size == 0)
            RaiseNew<InvalidOperationException>("Stack empty.");
        return _array->Elements()[_size - 1];
    }

    bool Contains(T item)
    {
        for (int32_t i = 0; i < _size; ++i)
        {
            if (OrvaneDefaultEquals(_array->Elements()[i], item))
                return true;
        }
        return false;
    }

    void Clear()
    {
        // Only the used slots are reset; the array keeps its capacity for later pushes.
        for (int32_t i = 0; i < _size; ++i)
            _array->Elements()[i] = T {};
        _size = 0;
        ++_version;
    }

    // The braces follow the field order of Enumerator; starting at _size puts the first read on
    // the top item.
    Enumerator GetEnumerator() { return Enumerator { this, _size, _version, T {} }; }
    OrvaneEnumeratorIterator<Enumerator> begin() { return OrvaneEnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() { return {}; }
};

template<class T>
void DescribeStack(OrvaneClassBuilder& builder)
{
    using Self = Stack<T>;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD_OF(Self, _array, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _size, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _version, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Self::ctorCapacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &Self::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Push", &Self::Push, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Pop", &Self::Pop, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Peek", &Self::Peek, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &Self::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Self::Clear, kOrvaneInstance, kOrvaneNotVirtual);
}
}

namespace System::Collections
{
// The same store as Stack`1 of objects; a new one has room for 16 items.
struct Stack : Generic::Stack<OrvaneObject*>
{
    enum : int32_t { kDefaultCapacity = 16 };

    // Hides the base's ctor rather than overriding it, so a call made through the base type still
    // starts at capacity 0.
    void ctor() { ctorCapacity(kDefaultCapacity); }
};
}
