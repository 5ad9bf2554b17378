#include "Runtime/Math/Hash/SpookyHash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{
using HashPair = std::pair<uint64_t, uint64_t>;

// The published test buffer: byte k holds k + 128, truncated to a byte.
std::vector<uint8_t> MakeReferenceBuffer()
{
    std::vector<uint8_t> buffer(512);
    for (size_t index = 0; index < buffer.size(); ++index)
        buffer[index] = uint8_t(index + 128);
    return buffer;
}

HashPair FreshHash(const void* bytes, size_t length)
{
    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    SpookyHash::Hash128(bytes, length, &hash1, &hash2);
    return {hash1, hash2};
}

struct ReferenceCase
{
    size_t length;
    uint64_t hash1;
    uint64_t hash2;
};

TEST(SpookyHash, MatchesReferenceValuesOnShortAndLongForms)
{
    const ReferenceCase cases[] = {
        {0, 0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL},
        {191, 0x57067b56e13d9e19ULL, 0x2f4af0dc8be304d6ULL},
        {192, 0x246ed6ee77e012bdULL, 0xd3aeed226839e477ULL},
        {511, 0x7195ceb7cc1c8250ULL, 0x2e1729409b8fd713ULL},
    };
    std::vector<uint8_t> buffer = MakeReferenceBuffer();
    for (const ReferenceCase& c : cases)
    {
        HashPair hash = FreshHash(buffer.data(), c.length);
        EXPECT_EQ(hash.first, c.hash1) << "length " << c.length;
        EXPECT_EQ(hash.second, c.hash2) << "length " << c.length;
    }
}

// Every length below 64 walks one of the short form's paths: no 32-byte block, one or more,
// a 16-byte step, and a tail of each byte count from 0 to 15 read in pieces. The low words of
// the first half of each result pin them all.
TEST(SpookyHash, MatchesReferenceValuesForEveryShortTail)
{
    const uint32_t expected[64] = {
        0x6bf50919u, 0x70de1d26u, 0xa2b37298u, 0x35bc5fbfu, 0x8223b279u, 0x5bcb315eu, 0x53fe88a1u, 0xf9f1a233u,
        0xee193982u, 0x54f86f29u, 0xc8772d36u, 0x9ed60886u, 0x5f23d1dau, 0x1ed9f474u, 0xf2ef0c89u, 0x83ec01f9u,
        0xf274736cu, 0x7e9ac0dfu, 0xc7aed250u, 0xb1015811u, 0xe23470f5u, 0x48ac20c4u, 0xe2ab3cd5u, 0x608f8363u,
        0xd0639e68u, 0xc4e8e7abu, 0x863c7c5bu, 0x4ea63579u, 0x99ae8622u, 0x170c658bu, 0x149ba493u, 0x027bca7cu,
        0xe5cfc8b6u, 0xce01d9d7u, 0x11103330u, 0x5d1f5ed4u, 0xca720ecbu, 0xef408aecu, 0x733b90ecu, 0x855737a6u,
        0x9856c65fu, 0x647411f7u, 0x50777c74u, 0xf0f1a8b7u, 0x9d7e55a5u, 0xc68dd371u, 0xfc1af2ccu, 0x75728d0au,
        0x390e5fdcu, 0xf389b84cu, 0xfb0ccf23u, 0xc95bad0eu, 0x5b1cb85au, 0x6bdae14fu, 0x6deb4626u, 0x93047034u,
        0x6f3266c6u, 0xf529c3bdu, 0x396322e7u, 0x3777d042u, 0x1cd6a5a2u, 0x197b402eu, 0xc28d0d2bu, 0x09c1afb4u
    };
    std::vector<uint8_t> buffer = MakeReferenceBuffer();
    for (size_t length = 0; length < 64; ++length)
        EXPECT_EQ(uint32_t(FreshHash(buffer.data(), length).first), expected[length]) << "length " << length;
}

TEST(SpookyHash, EmptyInputNeedsNoBuffer)
{
    EXPECT_EQ(FreshHash(nullptr, 0), HashPair(0x232706fc6bf50919ULL, 0x8b72ee65b4e851c7ULL));
}

// Every byte inside the range must change the hash and no byte after it may: catches words
// read from the wrong offset or past the end around the 16- and 32-byte steps of the short
// form, the 192-byte switch to the long form and its 96-byte blocks.
TEST(SpookyHash, DependsOnExactlyTheBytesInRange)
{
    const size_t lengths[] = {1, 3, 4, 5, 8, 9, 12, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 191,
                              192, 193, 200, 287, 288, 289, 383, 384, 385};
    std::vector<uint8_t> buffer = MakeReferenceBuffer();
    for (size_t length : lengths)
    {
        const HashPair original = FreshHash(buffer.data(), length);
        for (size_t index = 0; index <= length; ++index)
        {
            buffer[index] ^= 0x01;
            const HashPair changed = FreshHash(buffer.data(), length);
            buffer[index] ^= 0x01;
            if (index < length)
                EXPECT_NE(changed, original) << "length " << length << ", byte " << index;
            else
                EXPECT_EQ(changed, original) << "length " << length << ", byte past the end";
        }
    }
}

// Zero-filled messages differ only in length, so the length (short form) and the byte count
// of the padded last block (long form) must keep them all apart.
TEST(SpookyHash, ZeroMessagesOfEveryLengthDiffer)
{
    std::vector<uint8_t> zeros(400, 0);
    std::set<HashPair> seen;
    for (size_t length = 0; length < zeros.size(); ++length)
        EXPECT_TRUE(seen.insert(FreshHash(zeros.data(), length)).second) << "length " << length;
}

TEST(SpookyHash, DoesNotDependOnAlignment)
{
    std::vector<uint8_t> buffer = MakeReferenceBuffer();
    for (size_t length : {4, 12, 40, 191, 192, 300})
    {
        const HashPair aligned = FreshHash(buffer.data(), length);
        for (size_t shift = 1; shift < 8; ++shift)
        {
            std::vector<uint8_t> moved(length + shift);
            std::memcpy(moved.data() + shift, buffer.data(), length);
            EXPECT_EQ(FreshHash(moved.data() + shift, length), aligned) << "length " << length << ", shift " << shift;
        }
    }
}

TEST(SpookyHash, SeedsChangeTheResult)
{
    std::vector<uint8_t> buffer = MakeReferenceBuffer();
    for (size_t length : {0, 10, 300})
    {
        const HashPair unseeded = FreshHash(buffer.data(), length);
        for (HashPair seeds : {HashPair(1, 0), HashPair(0, 1)})
        {
            SpookyHash::Hash128(buffer.data(), length, &seeds.first, &seeds.second);
            EXPECT_NE(seeds, unseeded) << "length " << length;
        }
    }
}

TEST(SpookyHash, RunningHashDependsOnHowTheInputIsSplit)
{
    const uint32_t first = 0x11223344u;
    const uint32_t second = 0x55667788u;
    uint8_t both[8];
    std::memcpy(both, &first, 4);
    std::memcpy(both + 4, &second, 4);

    uint64_t hash1 = 0;
    uint64_t hash2 = 0;
    SpookyHash::Hash128(&first, sizeof(first), &hash1, &hash2);
    SpookyHash::Hash128(&second, sizeof(second), &hash1, &hash2);

    EXPECT_NE(HashPair(hash1, hash2), FreshHash(both, sizeof(both)));
}

TEST(SpookyHash, RunningHashDependsOnOrder)
{
    const uint32_t first = 1;
    const uint32_t second = 2;
    uint64_t forward1 = 0, forward2 = 0, backward1 = 0, backward2 = 0;
    SpookyHash::Hash128(&first, 4, &forward1, &forward2);
    SpookyHash::Hash128(&second, 4, &forward1, &forward2);
    SpookyHash::Hash128(&second, 4, &backward1, &backward2);
    SpookyHash::Hash128(&first, 4, &backward1, &backward2);
    EXPECT_NE(HashPair(forward1, forward2), HashPair(backward1, backward2));
}
}
