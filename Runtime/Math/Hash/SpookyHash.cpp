#include "Runtime/Math/Hash/SpookyHash.h"

#include <bit>
#include <cstring>

#include "Runtime/Math/Hash/UnalignedLoad.h"

namespace
{
constexpr size_t kBlockSize = 12 * 8;
// Messages shorter than this take the short form, which is faster for them.
constexpr size_t kShortLimit = 2 * kBlockSize;
constexpr uint64_t kSeedConstant = 0xdeadbeefdeadbeefULL;

inline uint64_t Rot64(uint64_t value, int shift)
{
    return std::rotl(value, shift);
}

// The value of the first `count` bytes (0 to 8) as a little-endian word. Built from loads that
// may overlap (a byte read twice lands on the same place both times), so that it stays in
// registers instead of going through a copy of variable length.
inline uint64_t LoadPartial(const uint8_t* bytes, size_t count)
{
    if (count >= 4)
        return LoadUnaligned32(bytes) | uint64_t(LoadUnaligned32(bytes + count - 4)) << (8 * (count - 4));
    if (count == 0)
        return 0;
    const size_t middle = count / 2;
    return uint64_t(bytes[0]) | uint64_t(bytes[middle]) << (8 * middle) | uint64_t(bytes[count - 1]) << (8 * (count - 1));
}

// The mixing steps are forced inline so that the state words stay in registers across a block
// instead of going through memory at every call.
//
// One 16-byte step of the short form: the two words join h2 and h3, then the four state words are
// mixed. The first sum takes the second word before h3, the state word that is ready last: the
// same value with one add fewer on the chain from one step to the next.
[[gnu::always_inline]] inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3, uint64_t word0, uint64_t word1)
{
    h2 += word0;
    h2 = Rot64(h2, 50) + word1 + h3; h3 += word1; h0 ^= h2;
    h3 = Rot64(h3, 52); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 30); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 41); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 54); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 48); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 38); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 37); h1 += h2; h3 ^= h1;
    h2 = Rot64(h2, 62); h2 += h3; h0 ^= h2;
    h3 = Rot64(h3, 34); h3 += h0; h1 ^= h3;
    h0 = Rot64(h0, 5); h0 += h1; h2 ^= h0;
    h1 = Rot64(h1, 36); h1 += h2; h3 ^= h1;
}

[[gnu::always_inline]] inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = Rot64(h2, 15); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 52); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 26); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 51); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 28); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 9); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 47); h1 += h0;
    h2 ^= h1; h1 = Rot64(h1, 54); h2 += h1;
    h3 ^= h2; h2 = Rot64(h2, 32); h3 += h2;
    h0 ^= h3; h3 = Rot64(h3, 25); h0 += h3;
    h1 ^= h0; h0 = Rot64(h0, 63); h1 += h0;
}

// Short form: 32-byte blocks through four state words, then the last 0-15 bytes and the length.
[[gnu::always_inline]] inline void HashShort(const uint8_t* bytes, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kSeedConstant;
    uint64_t d = kSeedConstant;
    size_t remainder = length % 32;

    if (length > 15)
    {
        const uint8_t* end = bytes + (length / 32) * 32;
        for (; bytes < end; bytes += 32)
        {
            ShortMix(a, b, c, d, LoadUnaligned64(bytes), LoadUnaligned64(bytes + 8));
            a += LoadUnaligned64(bytes + 16);
            b += LoadUnaligned64(bytes + 24);
        }
        if (remainder >= 16)
        {
            ShortMix(a, b, c, d, LoadUnaligned64(bytes), LoadUnaligned64(bytes + 8));
            bytes += 16;
            remainder -= 16;
        }
    }

    // The last words and the length are summed before they join c and d, again to keep the
    // chain short.
    uint64_t lastC = 0;
    uint64_t lastD = uint64_t(length) << 56;
    if (remainder == 0)
    {
        lastC = kSeedConstant;
        lastD += kSeedConstant;
    }
    else if (remainder <= 8)
    {
        lastC = LoadPartial(bytes, remainder);
    }
    else
    {
        lastC = LoadUnaligned64(bytes);
        lastD += LoadPartial(bytes + 8, remainder - 8);
    }
    c += lastC;
    d += lastD;
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

// The twelve state words of the long form, kept as separate values so that they live in
// registers rather than in an array in memory.
struct LongState
{
    uint64_t s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11;
};

// One 96-byte block into the twelve state words; the block is read word by word in place.
[[gnu::always_inline]] inline void Mix(const uint8_t* block, LongState& state)
{
    auto& [s0, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11] = state;
    s0 += LoadUnaligned64(block + 0); s2 ^= s10; s11 ^= s0; s0 = Rot64(s0, 11); s11 += s1;
    s1 += LoadUnaligned64(block + 8); s3 ^= s11; s0 ^= s1; s1 = Rot64(s1, 32); s0 += s2;
    s2 += LoadUnaligned64(block + 16); s4 ^= s0; s1 ^= s2; s2 = Rot64(s2, 43); s1 += s3;
    s3 += LoadUnaligned64(block + 24); s5 ^= s1; s2 ^= s3; s3 = Rot64(s3, 31); s2 += s4;
    s4 += LoadUnaligned64(block + 32); s6 ^= s2; s3 ^= s4; s4 = Rot64(s4, 17); s3 += s5;
    s5 += LoadUnaligned64(block + 40); s7 ^= s3; s4 ^= s5; s5 = Rot64(s5, 28); s4 += s6;
    s6 += LoadUnaligned64(block + 48); s8 ^= s4; s5 ^= s6; s6 = Rot64(s6, 39); s5 += s7;
    s7 += LoadUnaligned64(block + 56); s9 ^= s5; s6 ^= s7; s7 = Rot64(s7, 57); s6 += s8;
    s8 += LoadUnaligned64(block + 64); s10 ^= s6; s7 ^= s8; s8 = Rot64(s8, 55); s7 += s9;
    s9 += LoadUnaligned64(block + 72); s11 ^= s7; s8 ^= s9; s9 = Rot64(s9, 54); s8 += s10;
    s10 += LoadUnaligned64(block + 80); s0 ^= s8; s9 ^= s10; s10 = Rot64(s10, 22); s9 += s11;
    s11 += LoadUnaligned64(block + 88); s1 ^= s9; s10 ^= s11; s11 = Rot64(s11, 46); s10 += s0;
}

[[gnu::always_inline]] inline void EndPartial(LongState& state)
{
    auto& [h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11] = state;
    h11 += h1; h2 ^= h11; h1 = Rot64(h1, 44);
    h0 += h2; h3 ^= h0; h2 = Rot64(h2, 15);
    h1 += h3; h4 ^= h1; h3 = Rot64(h3, 34);
    h2 += h4; h5 ^= h2; h4 = Rot64(h4, 21);
    h3 += h5; h6 ^= h3; h5 = Rot64(h5, 38);
    h4 += h6; h7 ^= h4; h6 = Rot64(h6, 33);
    h5 += h7; h8 ^= h5; h7 = Rot64(h7, 10);
    h6 += h8; h9 ^= h6; h8 = Rot64(h8, 13);
    h7 += h9; h10 ^= h7; h9 = Rot64(h9, 38);
    h8 += h10; h11 ^= h8; h10 = Rot64(h10, 53);
    h9 += h11; h0 ^= h9; h11 = Rot64(h11, 42);
    h10 += h0; h1 ^= h10; h0 = Rot64(h0, 54);
}

// The padded last block is added into the state, then three rounds spread it through every word.
[[gnu::always_inline]] inline void End(const uint8_t* block, LongState& state)
{
    auto& [h0, h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11] = state;
    h0 += LoadUnaligned64(block + 0); h1 += LoadUnaligned64(block + 8);
    h2 += LoadUnaligned64(block + 16); h3 += LoadUnaligned64(block + 24);
    h4 += LoadUnaligned64(block + 32); h5 += LoadUnaligned64(block + 40);
    h6 += LoadUnaligned64(block + 48); h7 += LoadUnaligned64(block + 56);
    h8 += LoadUnaligned64(block + 64); h9 += LoadUnaligned64(block + 72);
    h10 += LoadUnaligned64(block + 80); h11 += LoadUnaligned64(block + 88);
    EndPartial(state);
    EndPartial(state);
    EndPartial(state);
}

// Long form: whole 96-byte blocks in place; only the final partial block is copied, zero-padded
// and marked with its byte count in the last byte. Kept out of line so that short messages do not
// pay for its twelve registers and block buffer.
[[gnu::noinline]] void HashLong(const uint8_t* bytes, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint64_t seed1 = *hash1;
    const uint64_t seed2 = *hash2;
    LongState state = { seed1, seed2, kSeedConstant, seed1, seed2, kSeedConstant,
        seed1, seed2, kSeedConstant, seed1, seed2, kSeedConstant };

    const uint8_t* end = bytes + (length / kBlockSize) * kBlockSize;
    for (; bytes < end; bytes += kBlockSize)
        Mix(bytes, state);

    size_t remainder = length % kBlockSize;
    uint8_t lastBlock[kBlockSize] = {};
    std::memcpy(lastBlock, end, remainder);
    lastBlock[kBlockSize - 1] = uint8_t(remainder);
    End(lastBlock, state);

    *hash1 = state.s0;
    *hash2 = state.s1;
}
}

void SpookyHash::Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    if (length < kShortLimit)
        HashShort(bytes, length, hash1, hash2);
    else
        HashLong(bytes, length, hash1, hash2);
}
