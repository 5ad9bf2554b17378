#pragma once

#include <cstddef>
#include <cstdint>

// A reference inside a blob: the distance in bytes from this field to its target, 0 for null, so
// a record tree stays valid wherever its bytes move as long as they move together. Copying one on
// its own would point elsewhere, so it cannot be copied.
template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(this)) + m_Offset);
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : reinterpret_cast<const uint8_t*>(target) - reinterpret_cast<const uint8_t*>(this);
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;
};
