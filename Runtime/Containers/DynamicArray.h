#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/Memory.h"

// The engine's growable array. It keeps its memory label beside the data, and it can refer to
// memory it does not own (the top bit of m_capacity set): such memory is never freed, and the
// first growth copies the elements into an owned block as bytes. Elements are relocated as bytes
// (engine strings and records of them may be); elements with a destructor or a copy of their own
// are destroyed and copied one by one, those in memory the array does not own are left alone.
// Alignment 0 means the element type's own alignment.
template<class T, size_t Alignment = 0>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    dynamic_array() : dynamic_array(kMemDynamicArray) {}
    explicit dynamic_array(MemLabelId label) : m_data(nullptr), m_label(label), m_size(0), m_capacity(0) {}
    // The copy has the source's label and owns its elements.
    dynamic_array(const dynamic_array& other) : m_data(nullptr), m_label(other.m_label), m_size(0), m_capacity(0) { *this = other; }
    ~dynamic_array() { clear_dealloc(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (&other == this)
            return *this;
        if (capacity() < other.m_size)
            reserve(other.m_size);
        if (capacity() < other.m_size)
            return *this;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            CopyBytes(m_data, other.m_data, other.m_size);
        }
        else
        {
            DestroyOwned(0, m_size);
            for (size_type index = 0; index < other.m_size; ++index)
                new (m_data + index) T(other.m_data[index]);
        }
        m_size = other.m_size;
        return *this;
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    size_type size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_type capacity() const { return m_capacity & ~kExternalMemoryBit; }
    bool owns_data() const { return (m_capacity & kExternalMemoryBit) == 0; }
    MemLabelId get_memory_label() const { return m_label; }

    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }

    T& operator[](size_type index) { return m_data[index]; }
    const T& operator[](size_type index) const { return m_data[index]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    // Storage for at least n elements. Memory not owned is copied into a new owned block and
    // left as it was. When the block cannot be had, the array is unchanged.
    void reserve(size_type n)
    {
        if (capacity() >= n)
            return;
        if (!owns_data())
        {
            T* block = static_cast<T*>(AllocateWithLabel(ByteCount(n), StorageAlignment(), m_label, 0, "", __LINE__));
            if (block == nullptr)
                return;
            CopyBytes(block, m_data, m_size);
            m_data = block;
            m_capacity = n;
            return;
        }
        T* block = static_cast<T*>(ReallocateWithLabel(m_data, ByteCount(n), StorageAlignment(), m_label, 0, "", __LINE__));
        if (block == nullptr)
            return;
        m_data = block;
        m_capacity = n;
    }

    // New elements are left as the memory holds them; for plain records only.
    void resize_uninitialized(size_type n)
    {
        if (n < m_size)
        {
            ShrinkTo(n);
            return;
        }
        reserve(n);
        if (capacity() >= n)
            m_size = n;
    }

    void resize_initialized(size_type n, const T& value = T())
    {
        if (n < m_size)
        {
            ShrinkTo(n);
            return;
        }
        const T fill(value);  // value may lie in storage that reserve moves
        reserve(n);
        if (capacity() < n)
            return;
        for (size_type index = m_size; index < n; ++index)
            new (m_data + index) T(fill);
        m_size = n;
    }

    void push_back(const T& value)
    {
        if (m_size >= capacity())
        {
            if (Holds(&value))
            {
                const T saved(value);
                push_back(saved);
                return;
            }
            if (!GrowForOneMore())
                return;
        }
        new (m_data + m_size) T(value);
        ++m_size;
    }

    template<class... Args>
    void emplace_back(Args&&... args)
    {
        if (m_size >= capacity() && !GrowForOneMore())
            return;
        new (m_data + m_size) T(std::forward<Args>(args)...);
        ++m_size;
    }

    void pop_back()
    {
        if (m_size > 0)
            ShrinkTo(m_size - 1);
    }

    // Inserts before position; returns the inserted element, or end() when the array could not grow.
    iterator insert(const_iterator position, const T& value)
    {
        const size_type index = static_cast<size_type>(position - m_data);
        // An element of this array would move under the growth or the shift: insert a copy.
        if (Holds(&value))
        {
            const T saved(value);
            return InsertOutside(index, saved);
        }
        return InsertOutside(index, value);
    }

    // Removes [first, last); returns the element that now follows the removed range.
    iterator erase(const_iterator first, const_iterator last)
    {
        size_type begin = static_cast<size_type>(first - m_data);
        size_type finish = static_cast<size_type>(last - m_data);
        DestroyOwned(begin, finish);
        MoveBytes(m_data + begin, m_data + finish, m_size - finish);
        m_size -= finish - begin;
        return m_data + begin;
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }

    // Keeps the memory.
    void clear() { ShrinkTo(0); }

    void clear_dealloc()
    {
        DestroyOwned(0, m_size);
        FreeOwnedData();
        m_size = 0;
        m_capacity = 0;
    }

    // Frees owned memory, then refers to the caller's count elements without owning them.
    void assign_external(T* elements, size_type count)
    {
        clear_dealloc();
        if (elements == nullptr)
            return;
        m_data = elements;
        m_size = count;
        m_capacity = count | kExternalMemoryBit;
    }

    // Frees owned memory, then takes over the caller's block of count elements, allocated under
    // label: the array frees it under that label, and grows under it.
    void assign_owned(T* elements, size_type count, MemLabelId label)
    {
        clear_dealloc();
        m_label = label;
        if (elements == nullptr)
            return;
        m_data = elements;
        m_size = count;
        m_capacity = count;
    }

private:
    static constexpr uint64_t kExternalMemoryBit = uint64_t(1) << 63;

    // Functions rather than constants, so that a record may hold an array of its own type.
    static constexpr size_t StorageAlignment() { return Alignment != 0 ? Alignment : alignof(T); }

    // Counts that do not fit become a size the allocator refuses with its overflow report.
    static uint64_t ByteCount(size_type n)
    {
        const uint64_t maxElements = (kExternalMemoryBit - 1) / sizeof(T);
        return n <= maxElements ? n * sizeof(T) : ~uint64_t(0);
    }

    static void CopyBytes(T* destination, const T* source, size_type count)
    {
        if (count != 0)
            memcpy(static_cast<void*>(destination), static_cast<const void*>(source), count * sizeof(T));
    }

    static void MoveBytes(T* destination, const T* source, size_type count)
    {
        if (count != 0)
            memmove(static_cast<void*>(destination), static_cast<const void*>(source), count * sizeof(T));
    }

    // Destroys [first, last) of owned memory; elements of borrowed memory belong to their owner.
    void DestroyOwned(size_type first, size_type last)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            if (owns_data())
            {
                for (size_type index = first; index < last; ++index)
                    m_data[index].~T();
            }
        }
        (void)first;
        (void)last;
    }

    void ShrinkTo(size_type n)
    {
        DestroyOwned(n, m_size);
        m_size = n;
    }

    bool Holds(const T* element) const
    {
        uintptr_t address = reinterpret_cast<uintptr_t>(element);
        uintptr_t start = reinterpret_cast<uintptr_t>(m_data);
        return address >= start && address < start + m_size * sizeof(T);
    }

    // insert() for a value that lies outside the array.
    iterator InsertOutside(size_type index, const T& value)
    {
        if (m_size >= capacity() && !GrowForOneMore())
            return end();
        MoveBytes(m_data + index + 1, m_data + index, m_size - index);
        new (m_data + index) T(value);
        ++m_size;
        return m_data + index;
    }

    // Doubles the capacity (1 from empty); false when the block cannot be had.
    bool GrowForOneMore()
    {
        size_type current = capacity();
        reserve(current == 0 ? 1 : current * 2);
        return capacity() > m_size;
    }

    void FreeOwnedData()
    {
        if (m_data != nullptr && owns_data())
            FreeWithLabel(m_data, m_label);
        m_data = nullptr;
    }

    T* m_data;
    MemLabelId m_label;
    uint64_t m_size;      // elements
    uint64_t m_capacity;  // elements; the top bit set means m_data is not owned
};
