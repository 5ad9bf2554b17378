/*
 * Keeps items in first-in, first-out order in an array used as a ring: Enqueue writes at _tail,
 * Dequeue takes from _head, and both positions wrap at the array's length. At turns a distance
 * from the head into a slot, and Contains, Grow and the enumerator read through it. Changes bump
 * _version, which makes enumerators made earlier raise. A constructor must run first, since it
 * makes the array.
 */
#pragma once
// System.Collections.Generic.Queue`1: a ring over a managed array, versioned.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/EqualityComparer.h"

namespace System::Collections::Generic
{
template<class T>
struct Queue : OrvaneObject
{
    OrvaneArrayOf<T>* _array;
    int32_t _head;
    // Slot for the next item; it equals _head both when the queue is empty and when it is full, so
    // _size tells the two apart.
    int32_t _tail;
    int32_t _size;
    int32_t _version;

    // Walks from the head to the tail.
    struct Enumerator
    {
        Queue* _queue;
        int32_t _index;
        int32_t _version;
        T _current;

        bool MoveNext()
        {
            if (_version != _queue->_version)
                OrvaneRaiseCollectionModified();
            if (_index >= _queue->_size)
                return false;
            _current = _queue->At(_index++);
            return true;
        }
        T get_Current() const { return _current; }
        void Dispose() {}
    };

    static Queue* New(int32_t capacity = 0)
    {
        Queue* queue = OrvaneNew<Queue>();
        queue->ctorCapacity(capacity);
        return queue;
    }

    void ctor() { ctorCapacity(0); }
    void ctorCapacity(int32_t capacity)
    {
        if (capacity < 0)
            RaiseArgumentOutOfRange("capacity", "Non-negative number required.");
        _array = OrvaneNewArrayOf<T>(capacity);
    }

    int32_t get_Count() const { return _size; }

    void Enqueue(T item)
    {
        // Must come first: a queue made with capacity 0 has an array of length 0, and the wrap
        // below would divide by it.
        if (_size == _array->Length())
            Grow();
        _array->Elements()[_tail] = item;
        _tail = (_tail + 1) % _array->Length();
        ++_size;
        ++_version;
    }

    T Dequeue()
    {
        // Raises on an empty queue before anything changes, so the wrap below never meets a length
        // of 0.
        const T item = Peek();
        // Clears the slot so the array no longer holds the reference.
        _array->Elements()[_head] = T {};
        _head = (_head + 1) % _array->Length();
        --_size;
        ++_version;
        return item;
    }

    T Peek()
    {
        if (_size == 0)
            RaiseNew<InvalidOperationException>("Queue empty.");
        return _array->Elements()[_head];
    }

    bool Contains(T item)
    {
        for (int32_t i = 0; i < _size; ++i)
        {
            if (OrvaneDefaultEquals(At(i), item))
                return true;
        }
        return false;
    }

    void Clear()
    {
        for (int32_t i = 0; i < _array->Length(); ++i)
            _array->Elements()[i] = T {};
        _head = _tail = _size = 0;
        ++_version;
    }

    // With length 4 and _head 3, index 0 is slot 3 and index 1 is slot (3 + 1) % 4 = 0.
    T At(int32_t index) { return _array->Elements()[(_head + index) % _array->Length()]; }

    Enumerator GetEnumerator() { return Enumerator { this, 0, _version, T {} }; }
    OrvaneEnumeratorIterator<Enumerator> begin() { return OrvaneEnumeratorIterator<Enumerator>(GetEnumerator()); }
    std::default_sentinel_t end() { return {}; }

private:
    void Grow()
    {
        const int32_t capacity = _array->Length() < 4 ? 4 : _array->Length() * 2;
        OrvaneArrayOf<T>* array = OrvaneNewArrayOf<T>(capacity);
        // Copies in queue order, which unrolls the ring: with 4 items and _head 2, slots 2, 3, 0,
        // 1 become 0 to 3. At needs the old array and head, so those are replaced only afterwards.
        for (int32_t i = 0; i < _size; ++i)
            array->Elements()[i] = At(i);
        _array = array;
        _head = 0;
        _tail = _size;
    }
};

template<class T>
void DescribeQueue(OrvaneClassBuilder& builder)
{
    using Self = Queue<T>;
    // New, At and the enumeration members are not registered below.
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD_OF(Self, _array, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _head, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _tail, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _size, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, _version, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Self::ctorCapacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Count", &Self::get_Count, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Enqueue", &Self::Enqueue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dequeue", &Self::Dequeue, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Peek", &Self::Peek, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &Self::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &Self::Clear, kOrvaneInstance, kOrvaneNotVirtual);
}

}
