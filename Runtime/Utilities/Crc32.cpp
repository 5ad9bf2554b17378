#include "Runtime/Utilities/Crc32.h"

#include <atomic>

#include "Runtime/Callbacks/StaticInitRegistry.h"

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

uint32_t s_Table[256];
// Set by the static initialiser once the table is complete, cleared by its clean-up.
std::atomic<bool> s_TableReady = false;

void BuildTable(void*)
{
    for (uint32_t byteValue = 0; byteValue < 256; ++byteValue)
        s_Table[byteValue] = ComputeTableEntry(byteValue);
    s_TableReady.store(true, std::memory_order_release);
}

void ForgetTable(void*)
{
    s_TableReady.store(false, std::memory_order_release);
}

StaticInitRegistration s_TableRegistration(BuildTable, ForgetTable, 0);

// Without the table (before engine start or after shutdown) the same checksum, a bit at a time.
uint32_t UpdateBitwise(uint32_t crc, const uint8_t* current, const uint8_t* end)
{
    const uint32_t reflectedPolynomial = ReverseBits(kPolynomial, 32);
    for (; current != end; ++current)
    {
        crc ^= *current;
        for (int step = 0; step < 8; ++step)
            crc = (crc & 1u) ? (crc >> 1) ^ reflectedPolynomial : crc >> 1;
    }
    return crc;
}
}

uint32_t Crc32Begin()
{
    return 0xFFFFFFFFu;
}

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t length)
{
    const uint8_t* current = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = current + length;
    if (!s_TableReady.load(std::memory_order_acquire))
        return UpdateBitwise(crc, current, end);
    const uint32_t* entries = s_Table;
    for (; current != end; ++current)
        crc = entries[(crc ^ *current) & 0xFFu] ^ (crc >> 8);
    return crc;
}

uint32_t Crc32End(uint32_t crc)
{
    return ~crc;
}
