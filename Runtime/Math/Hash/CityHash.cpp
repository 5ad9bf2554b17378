/*
 * Hashes a byte range to 64 bits through one of four routines chosen by length. Up to 64 bytes,
 * words are read from both ends and may overlap, so no separate tail loop is needed. Longer input
 * seeds its state from the last 64 bytes and then runs over whole blocks from the front. All
 * arithmetic is unsigned and wraps, and every constant, rotation and order of steps is part of the
 * result.
 */
#include "Runtime/Math/Hash/CityHash.h"

#include <bit>
#include <utility>

#include "Runtime/Math/Hash/UnalignedLoad.h"

namespace
{
// All four multipliers are odd, so multiplying by one modulo 2^64 maps distinct values to distinct
// values.
constexpr uint64_t k0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t k1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t k2 = 0x9ae16a3b2f90404fULL;
constexpr uint64_t kMul128To64 = 0x9ddfea08eb382d69ULL;

struct WordPair
{
    uint64_t first;
    uint64_t second;
};

inline uint64_t Rotate(uint64_t value, int shift)
{
    return std::rotr(value, shift);
}

// Multiplication carries only upward, so this folds the top 17 bits back into the low ones.
inline uint64_t ShiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

// Folds two words into one. The short paths pass k2 + length * 2, which stays odd and makes the
// length part of the hash even where the loaded words agree.
inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
{
    uint64_t a = (u ^ v) * mul;
    a ^= a >> 47;
    uint64_t b = (v ^ a) * mul;
    b ^= b >> 47;
    return b * mul;
}

inline uint64_t HashLen16(uint64_t u, uint64_t v)
{
    return HashLen16(u, v, kMul128To64);
}

uint64_t HashLen0to16(const uint8_t* s, size_t length)
{
    // The two loads overlap below 16 bytes: for length 10 they cover bytes 0 to 7 and 2 to 9.
    if (length >= 8)
    {
        uint64_t mul = k2 + length * 2;
        uint64_t a = LoadUnaligned64(s) + k2;
        uint64_t b = LoadUnaligned64(s + length - 8);
        uint64_t c = Rotate(b, 37) * mul + a;
        uint64_t d = (Rotate(a, 25) + b) * mul;
        return HashLen16(c, d, mul);
    }
    // The same scheme with 4-byte loads: length 5 reads bytes 0 to 3 and 1 to 4.
    if (length >= 4)
    {
        uint64_t mul = k2 + length * 2;
        uint64_t a = LoadUnaligned32(s);
        return HashLen16(length + (a << 3), LoadUnaligned32(s + length - 4), mul);
    }
    // First, middle and last byte cover one to three bytes: length 1 reads s[0] three times,
    // length 2 reads s[0], s[1], s[1].
    if (length > 0)
    {
        uint32_t y = uint32_t(s[0]) + (uint32_t(s[length >> 1]) << 8);
        uint32_t z = uint32_t(length) + (uint32_t(s[length - 1]) << 2);
        return ShiftMix(y * k2 ^ z * k0) * k2;
    }
    // Empty input never touches s, so a null pointer is fine here.
    return k2;
}

// Reads 16 bytes from each end, so it needs at least 16; at length 17 the back half starts at byte
// 1.
uint64_t HashLen17to32(const uint8_t* s, size_t length)
{
    uint64_t mul = k2 + length * 2;
    uint64_t a = LoadUnaligned64(s) * k1;
    uint64_t b = LoadUnaligned64(s + 8);
    uint64_t c = LoadUnaligned64(s + length - 8) * mul;
    uint64_t d = LoadUnaligned64(s + length - 16) * k2;
    return HashLen16(Rotate(a + b, 43) + Rotate(c, 30) + d, a + Rotate(b + k2, 18) + c, mul);
}

// Reads 32 bytes from each end, so it needs at least 32. The variables a and b are reused near the
// end, after their first values have been used.
uint64_t HashLen33to64(const uint8_t* s, size_t length)
{
    uint64_t mul = k2 + length * 2;
    uint64_t a = LoadUnaligned64(s) * k2;
    uint64_t b = LoadUnaligned64(s + 8);
    uint64_t c = LoadUnaligned64(s + length - 24);
    uint64_t d = LoadUnaligned64(s + length - 32);
    uint64_t e = LoadUnaligned64(s + 16) * k2;
    uint64_t f = LoadUnaligned64(s + 24) * 9;
    uint64_t g = LoadUnaligned64(s + length - 8);
    uint64_t h = LoadUnaligned64(s + length - 16) * mul;
    uint64_t u = Rotate(a + g, 43) + (Rotate(b, 30) + c) * 9;
    uint64_t v = ((a + g) ^ d) + f + 1;
    uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    uint64_t x = Rotate(e + f, 42) + c;
    uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = ShiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

// Mixes 32 bytes into the two seeds; weak on its own, strong enough inside the 64-byte loop.
WordPair WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
{
    uint64_t w = LoadUnaligned64(s);
    uint64_t x = LoadUnaligned64(s + 8);
    uint64_t y = LoadUnaligned64(s + 16);
    uint64_t z = LoadUnaligned64(s + 24);
    a += w;
    b = Rotate(b + a + z, 21);
    uint64_t c = a;
    a += x;
    a += y;
    b += Rotate(a, 44);
    return {a + z, b + c};
}

// Above 64 bytes: the tail seeds 56 bytes of state, then every 64-byte block is folded in.
uint64_t HashLongerThan64(const uint8_t* s, size_t length)
{
    // These loads reach back up to 64 bytes from the end, which is why shorter input must not come
    // here.
    uint64_t x = LoadUnaligned64(s + length - 40);
    uint64_t y = LoadUnaligned64(s + length - 16) + LoadUnaligned64(s + length - 56);
    uint64_t z = HashLen16(LoadUnaligned64(s + length - 48) + length, LoadUnaligned64(s + length - 24));
    WordPair v = WeakHashLen32WithSeeds(s + length - 64, length, z);
    WordPair w = WeakHashLen32WithSeeds(s + length - 32, y + k1, x);
    x = x * k1 + LoadUnaligned64(s);

    // Leaves the last 1 to 64 bytes to the tail reads above: length 128 gives one pass, 129 gives
    // two. A length above 64 ensures at least one block, as the do-while needs.
    const uint8_t* end = s + ((length - 1) & ~size_t(63));
    do
    {
        x = Rotate(x + y + v.first + LoadUnaligned64(s + 8), 37) * k1;
        y = Rotate(y + v.second + LoadUnaligned64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + LoadUnaligned64(s + 40);
        z = Rotate(z + w.first, 33) * k1;
        // v has to be renewed before w, because it takes the old w.first.
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + LoadUnaligned64(s + 16));
        std::swap(z, x);
        s += 64;
    } while (s != end);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}
}

uint64_t CityHash64(const void* bytes, size_t length)
{
    const uint8_t* s = static_cast<const uint8_t*>(bytes);
    // The tests go upward, so each routine can rely on the minimum length its reads from the end
    // need.
    if (length <= 16)
        return HashLen0to16(s, length);
    if (length <= 32)
        return HashLen17to32(s, length);
    if (length <= 64)
        return HashLen33to64(s, length);
    return HashLongerThan64(s, length);
}
