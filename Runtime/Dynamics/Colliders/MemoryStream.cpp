/*
 * Keeps a byte buffer with separate write and read positions, so bytes appended first can be read
 * back from the start. Borrowed memory is left to its owner, while a buffer allocated here is
 * freed on destruction.
 */
#include "Runtime/Dynamics/Colliders/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"

MemoryStream::MemoryStream(const uint8_t* data, uint32_t length, MemLabelId label)
    : m_Data(const_cast<uint8_t*>(data))
    , m_Owned(false)
    , m_Label(label)
    , m_Capacity(length)
    , m_Length(length)
{
}

MemoryStream::MemoryStream(uint32_t length, MemLabelId label)
    : m_Label(label)
    , m_Capacity(length)
    , m_Length(length)
{
    if (length != 0)
        m_Data = static_cast<uint8_t*>(AllocateWithLabel(length, 16, m_Label, 0, __FILE__, __LINE__));
}

MemoryStream::~MemoryStream()
{
    if (m_Owned && m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
}

uint32_t MemoryStream::write(const void* source, uint32_t count)
{
    if (count == 0)
        return 0;
    // The sum is taken in 64 bits so that it can't wrap around and pass for a fit.
    if (uint64_t(m_Length) + count > m_Capacity)
    {
        // Growth is added to the capacity, not the length: 5000 bytes written at capacity 4096
        // give 4096 + 10000 = 14096.
        const uint64_t growth = count > 4096 ? uint64_t(count) * 2 : 4096;
        const uint64_t capacity = uint64_t(m_Capacity) + growth;
        if (capacity > UINT32_MAX)
            return 0;
        uint8_t* grown = static_cast<uint8_t*>(AllocateWithLabel(capacity, 16, m_Label, 0, __FILE__, __LINE__));
        if (m_Length != 0)
            std::memcpy(grown, m_Data, m_Length);
        // A borrowed buffer is left alone here; the stream owns the copy from now on.
        if (m_Owned && m_Data != nullptr)
            FreeWithLabel(m_Data, m_Label);
        m_Data = grown;
        m_Owned = true;
        m_Capacity = uint32_t(capacity);
    }
    std::memcpy(m_Data + m_Length, source, count);
    m_Length += count;
    return count;
}

uint32_t MemoryStream::read(void* destination, uint32_t count)
{
    // The inner minimum keeps the unsigned subtraction from wrapping.
    const uint32_t copied = std::min(count, m_Length - std::min(m_ReadPosition, m_Length));
    if (copied != 0)
        std::memcpy(destination, m_Data + m_ReadPosition, copied);
    m_ReadPosition += copied;
    return copied;
}
