/*
 * Lets standard containers take their memory from the memory manager. The label is part of the
 * type and objects hold no state, so memory is freed under the label it was allocated with.
 */
#pragma once

#include <cstddef>

#include "Runtime/Allocator/Memory.h"

// Routes standard-container memory through the memory manager under a fixed label.
template<class T, MemLabelIdentifier Label = kMemSTL, int Alignment = 16>
class stl_allocator
{
public:
    typedef T value_type;

    // Spelled out because allocator_traits cannot rebind a template with non-type parameters by
    // itself.
    template<class U>
    struct rebind
    {
        typedef stl_allocator<U, Label, Alignment> other;
    };

    stl_allocator() noexcept = default;
    template<class U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(std::size_t count)
    {
        return static_cast<T*>(AllocateWithLabel(count * sizeof(T), Alignment, Label, 0, "", __LINE__));
    }

    void deallocate(T* pointer, std::size_t) noexcept { FreeWithLabel(pointer, Label); }

    // Equality lets containers hand blocks to one another.
    template<class U>
    bool operator==(const stl_allocator<U, Label, Alignment>&) const noexcept { return true; }
    template<class U>
    bool operator!=(const stl_allocator<U, Label, Alignment>&) const noexcept { return false; }
};
