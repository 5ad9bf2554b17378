/*
 * Copies a byte range out of a block source by acquiring and releasing each block it touches in
 * turn. Whatever a block does not deliver is filled with zeros and turns the result false, but
 * later blocks are still read.
 */
#include "Runtime/SerializedData/Caches/CacheReaderBase.h"

#include <algorithm>
#include <cstring>

bool ReadCachedRange(CacheReaderBase& source, void* destination, uint64_t position, uint64_t size)
{
    const uint64_t blockSize = source.GetBlockSize();
    if (size == 0)
        return true;
    if (blockSize == 0)
    {
        memset(destination, 0, size);
        return false;
    }
    bool complete = true;
    uint8_t* output = static_cast<uint8_t*>(destination);
    const uint64_t rangeEnd = position + size;
    // The last block comes from rangeEnd - 1, so a range ending on an edge leaves the next block
    // alone. The early return for size 0 keeps that subtraction from wrapping.
    for (uint64_t block = position / blockSize; block <= (rangeEnd - 1) / blockSize; ++block)
    {
        const uint64_t blockPosition = block * blockSize;
        const uint64_t from = std::max(position, blockPosition);
        const uint64_t to = std::min(rangeEnd, blockPosition + blockSize);
        const uint8_t* start = nullptr;
        const uint8_t* end = nullptr;
        source.AcquireBlock(static_cast<int32_t>(block), &start, &end);
        const uint64_t available = std::min(to, blockPosition + static_cast<uint64_t>(end - start));
        if (available > from)
            memcpy(output + (from - position), start + (from - blockPosition), available - from);
        if (to > std::max(available, from))
        {
            // If the block ends before the range starts, the gap begins at from, not earlier, so
            // output is never written before its start.
            const uint64_t gap = std::max(available, from);
            memset(output + (gap - position), 0, to - gap);
            complete = false;
        }
        source.ReleaseBlock(static_cast<int32_t>(block));
    }
    return complete;
}
