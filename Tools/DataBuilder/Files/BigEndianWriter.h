/*
 * Builds binary images by appending to a vector the caller owns, so the vector's size is also the
 * current write position.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Appends integers big-endian and strings NUL-terminated to a byte vector.
class BigEndianWriter
{
public:
    explicit BigEndianWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    void U16(uint16_t value) { Unsigned(value, 2); }
    void U32(uint32_t value) { Unsigned(value, 4); }
    void U64(uint64_t value) { Unsigned(value, 8); }
    void String(const std::string& text) { Bytes(text.c_str(), text.size() + 1); }
    void Bytes(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    void Zeros(size_t count) { m_Bytes.insert(m_Bytes.end(), count, 0); }

private:
    void Unsigned(uint64_t value, int byteCount)
    {
        // Starts at the highest byte: 0x0102 in two bytes shifts by 8, then 0, and appends 01, 02.
        for (int shift = (byteCount - 1) * 8; shift >= 0; shift -= 8)
            m_Bytes.push_back(uint8_t(value >> shift));
    }

    // Held by reference, so the vector must outlive the writer.
    std::vector<uint8_t>& m_Bytes;
};
