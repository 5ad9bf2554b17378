#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Immutable bytes that the platform passes around by counted reference. Data made without a copy
// borrows its bytes and calls its deallocator when the last reference goes, on whatever thread
// drops it.
class NSData
{
public:
    using Deallocator = std::function<void(void* bytes, size_t length)>;

    static std::shared_ptr<NSData> WithBytesNoCopy(void* bytes, size_t length, Deallocator deallocator)
    {
        return std::shared_ptr<NSData>(new NSData(bytes, length, std::move(deallocator)));
    }

    ~NSData()
    {
        if (m_Deallocator)
            m_Deallocator(m_Bytes, m_Length);
    }

    NSData(const NSData&) = delete;
    NSData& operator=(const NSData&) = delete;

    const void* Bytes() const { return m_Bytes; }
    size_t Length() const { return m_Length; }

private:
    NSData(void* bytes, size_t length, Deallocator deallocator) : m_Bytes(bytes), m_Length(length), m_Deallocator(std::move(deallocator)) {}

    void* m_Bytes;
    size_t m_Length;
    Deallocator m_Deallocator;
};
