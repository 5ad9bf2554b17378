#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GeoAllocator.h"

namespace Geo
{
// A fixed-size kit array of trivially copyable elements, allocated through the kit's allocator.
template<class T>
class GeoArray
{
public:
    GeoArray() = default;
    ~GeoArray() { Clear(); }
    GeoArray(const GeoArray&) = delete;
    GeoArray& operator=(const GeoArray&) = delete;

    // Holds count zeroed elements; false (logged, array left empty) when they cannot be allocated.
    bool Init(int32_t count)
    {
        Clear();
        if (count <= 0)
            return true;
        const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
        void* block = bytes <= kMaxBytes ? GeoAlloc(static_cast<size_t>(bytes), 16, "GeoArray") : nullptr;
        if (block == nullptr)
        {
            GeoLog(kGeoLogError, "Critical Error, unable to allocate %d bytes for %d objects in GeoArray::Init()",
                   static_cast<int32_t>(bytes > kMaxBytes ? kMaxBytes : bytes), count);
            return false;
        }
        m_Data = static_cast<T*>(block);
        m_Count = count;
        for (int32_t i = 0; i < count; ++i)
            m_Data[i] = T();
        return true;
    }
    void Clear()
    {
        GeoFree(m_Data, "GeoArray");
        m_Data = nullptr;
        m_Count = 0;
    }

    int32_t GetSize() const { return m_Count; }
    T* GetArray() { return m_Data; }
    const T* GetArray() const { return m_Data; }
    T& operator[](int32_t index) { return m_Data[index]; }
    const T& operator[](int32_t index) const { return m_Data[index]; }

private:
    // The kit counts bytes in 32-bit ints: a larger array cannot be allocated.
    static constexpr uint64_t kMaxBytes = INT32_MAX;

    T* m_Data = nullptr;  // null while empty
    int32_t m_Count = 0;
};
}
