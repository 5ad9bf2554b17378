/*
 * Checks the 64-bit hash against fixed reference values and against properties any correct reading
 * of the input must have. A generated byte stream feeds the tests, which together cover the length
 * branches, the empty input, the exact range of bytes read and unaligned starts.
 */
#include "Runtime/Math/Hash/CityHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// The published test data: a pseudo-random byte stream, where the case of length L starts
// at offset L * L.
std::vector<uint8_t> MakeReferenceData()
{
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    // The longest case, 193 bytes starting at 193 * 193, ends exactly at the end of the buffer.
    std::vector<uint8_t> data(193 * 193 + 193);
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t index = 0; index < data.size(); ++index)
    {
        // The sums wrap modulo 2^64, and b adds the already updated a; another order would give
        // another stream and break the expected values.
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + index;
        data[index] = uint8_t(b >> 37);
    }
    return data;
}

struct ReferenceCase
{
    size_t length;
    uint64_t expected;
};

TEST(CityHash64, MatchesReferenceValuesOnEveryLengthPath)
{
    // Lengths 0, 1 and 16 take the shortest path, 17 and 33 the next two, and 65 and 193 the block
    // loop, with one and three passes.
    const ReferenceCase cases[] = {
        {0, 0x9ae16a3b2f90404fULL},
        {1, 0x541150e87f415e96ULL},
        {16, 0x03ead5f21d344056ULL},
        {17, 0x6abbfde37ee03b5bULL},
        {33, 0xc5dc19b876d37a80ULL},
        {65, 0x105191e0ec8f7f60ULL},
        {193, 0x43c64d7484f7f9b2ULL},
    };
    std::vector<uint8_t> data = MakeReferenceData();
    for (const ReferenceCase& c : cases)
        EXPECT_EQ(CityHash64(data.data() + c.length * c.length, c.length), c.expected) << "length " << c.length;
}

TEST(CityHash64, EmptyInputIsK2EvenWithoutBuffer)
{
    EXPECT_EQ(CityHash64(nullptr, 0), 0x9ae16a3b2f90404fULL);
}

// Every byte inside the range must change the hash and no byte after it may: catches words
// read from the wrong offset or past the end on each length path and block boundary.
TEST(CityHash64, DependsOnExactlyTheBytesInRange)
{
    // The lengths sit on both sides of the branch limits 4, 8, 16, 32 and 64, and around the block
    // multiples 128 and 192.
    const size_t lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 48, 63, 64, 65, 127, 128, 129, 191, 192, 193};
    std::vector<uint8_t> data = MakeReferenceData();
    for (size_t length : lengths)
    {
        // Starting inside the buffer leaves a real byte after the range, so the step with index
        // equal to length may flip it.
        uint8_t* bytes = data.data() + 1000;
        const uint64_t original = CityHash64(bytes, length);
        for (size_t index = 0; index <= length; ++index)
        {
            bytes[index] ^= 0x01;
            const uint64_t changed = CityHash64(bytes, length);
            // A second flip restores the byte, so each step differs from the original in one bit
            // only.
            bytes[index] ^= 0x01;
            if (index < length)
                EXPECT_NE(changed, original) << "length " << length << ", byte " << index;
            else
                EXPECT_EQ(changed, original) << "length " << length << ", byte past the end";
        }
    }
}

TEST(CityHash64, DoesNotDependOnAlignment)
{
    std::vector<uint8_t> data = MakeReferenceData();
    // The lengths reach each path that loads whole words; below 4 the hash reads single bytes,
    // where alignment cannot matter.
    for (size_t length : {4, 8, 20, 40, 100, 300})
    {
        const uint64_t aligned = CityHash64(data.data() + 4096, length);
        // Shifts 1 to 7 try the other start offsets within an 8-byte word.
        for (size_t shift = 1; shift < 8; ++shift)
        {
            std::vector<uint8_t> moved(length + shift);
            std::copy(data.begin() + 4096, data.begin() + 4096 + length, moved.begin() + shift);
            EXPECT_EQ(CityHash64(moved.data() + shift, length), aligned) << "length " << length << ", shift " << shift;
        }
    }
}
}
