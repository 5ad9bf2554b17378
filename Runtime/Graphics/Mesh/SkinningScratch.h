#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/Memory.h"

// A per-call array of count elements: on the stack while it needs fewer than 2,000 bytes (31
// matrices), else in the calling thread's temporary memory. Elements are not initialised.
template<class T>
class SkinningScratch
{
public:
    explicit SkinningScratch(size_t count)
    {
        if (count * sizeof(T) < kStackBytes)
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
            m_Data = static_cast<T*>(NewWithLabel(count * sizeof(T), kMemTempAlloc, 64, __FILE__, __LINE__));
    }
    ~SkinningScratch()
    {
        if (m_Data != reinterpret_cast<T*>(m_Stack))
            DeleteWithLabel(m_Data, kMemTempAlloc);
    }
    SkinningScratch(const SkinningScratch&) = delete;
    SkinningScratch& operator=(const SkinningScratch&) = delete;

    T* data() { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }

private:
    enum : size_t { kStackBytes = 2000 };
    alignas(64) unsigned char m_Stack[kStackBytes];
    T* m_Data;
};
