#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Header in front of a block cut from a system block of size + alignment + 7 bytes (default heap,
// and the direct blocks of the dynamic heap). Right before the returned pointer:
//   -8   64 bits  (requested size << 1) | padded flag (set when there is a gap before the header)
//   -12  32 bits  gap length, bytes from the start of the system block to the header (padded only)
// The rest of the gap is filled with 0xAB.
namespace PaddedBlockHeader
{
constexpr uint64_t kOverhead = 7;  // system block size = size + alignment + kOverhead
constexpr unsigned char kGapFill = 0xAB;

// Bytes between the system block and the header that put the returned pointer on the alignment.
inline uint64_t GapFor(const void* systemBlock, uint64_t alignment)
{
    return (alignment - 1) & (0 - reinterpret_cast<uintptr_t>(systemBlock) - 8);
}

inline uint64_t SystemSizeFor(uint64_t size, uint64_t alignment)
{
    return size + alignment + kOverhead;
}

// False when size + alignment + 7 does not fit in 64 bits.
inline bool SystemSizeFits(uint64_t size, uint64_t alignment)
{
    return size <= UINT64_MAX - alignment - kOverhead;
}

// Writes the header for a block whose user data starts gap + 8 bytes into the system block.
inline void* Write(void* systemBlock, uint64_t gap, uint64_t size)
{
    char* header = static_cast<char*>(systemBlock) + gap;
    uint64_t word = (size << 1) | (gap != 0 ? 1 : 0);
    if (gap == 8) [[likely]]
    {
        // The usual gap behind a 16-byte aligned system block: fill and length in one store.
        static_assert(std::endian::native == std::endian::little);
        uint64_t fillAndLength = (uint64_t(8) << 32) | (uint32_t(kGapFill) * 0x01010101u);
        memcpy(systemBlock, &fillAndLength, sizeof(fillAndLength));
    }
    else if (gap != 0)
    {
        uint32_t gapLength = static_cast<uint32_t>(gap);
        if (gap > 4)
            memset(systemBlock, kGapFill, gap - 4);
        memcpy(header - 4, &gapLength, sizeof(gapLength));
    }
    memcpy(header, &word, sizeof(word));
    return header + 8;
}

// A system block from malloc is aligned for any type, so the gap is a multiple of 8 and at most
// alignment - 8: size + alignment bytes always hold the header and the block. The default heap asks
// for this rather than the padded size, which would push many requests into the system's next
// size class.
static_assert(alignof(std::max_align_t) >= 8);

inline uint64_t AlignedSystemSizeFor(uint64_t size, uint64_t alignment)
{
    return size + alignment;
}

inline bool AlignedSystemSizeFits(uint64_t size, uint64_t alignment)
{
    return size <= UINT64_MAX - alignment;
}

inline void* LayOut(void* systemBlock, uint64_t size, uint64_t alignment)
{
    return Write(systemBlock, GapFor(systemBlock, alignment), size);
}

inline uint64_t Word(const void* pointer)
{
    uint64_t word;
    memcpy(&word, static_cast<const char*>(pointer) - 8, sizeof(word));
    return word;
}

inline uint64_t Size(const void* pointer)
{
    return Word(pointer) >> 1;
}

inline uint64_t Gap(const void* pointer)
{
    if ((Word(pointer) & 1) == 0)
        return 0;
    uint32_t gapLength;
    memcpy(&gapLength, static_cast<const char*>(pointer) - 12, sizeof(gapLength));
    return gapLength;
}

inline void* SystemBlock(const void* pointer)
{
    return const_cast<char*>(static_cast<const char*>(pointer)) - 8 - Gap(pointer);
}
}
