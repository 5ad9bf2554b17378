#include "Runtime/Utilities/Crc32.h"

namespace
{
constexpr uint32_t kPolynomial = 0x04C11DB7u;

uint32_t ReverseBits(uint32_t value, int bitCount)
{
    uint32_t reversed = 0;
    for (int bit = 0; bit < bitCount; ++bit)
    {
        reversed = (reversed << 1) | (value & 1u);
        value >>= 1;
    }
    return reversed;
}

// The entry for one byte: the polynomial is applied most significant bit first, and the bit
// reversals around it give the entry of the least-significant-bit-first checksum.
uint32_t ComputeTableEntry(uint32_t byteValue)
{
    uint32_t remainder = ReverseBits(byteValue, 8) << 24;
    for (int step = 0; step < 8; ++step)
        remainder = (remainder & 0x80000000u) ? (remainder << 1) ^ kPolynomial : remainder << 1;
    return ReverseBits(remainder, 32);
}

struct Crc32Table
{
    uint32_t entries[256];

    Crc32Table()
    {
        for (uint32_t byteValue = 0; byteValue < 256; ++byteValue)
            entries[byteValue] = ComputeTableEntry(byteValue);
    }
};

// Built on first use; the language guarantees one thread builds it and the others wait.
const Crc32Table& GetCrc32Table()
{
    static const Crc32Table table;
    return table;
}
}

uint32_t Crc32Begin()
{
    return 0xFFFFFFFFu;
}

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint32_t* entries = GetCrc32Table().entries;
    const uint8_t* current = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = current + length;
    for (; current != end; ++current)
        crc = entries[(crc ^ *current) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32End(uint32_t crc)
{
    return ~crc;
}
