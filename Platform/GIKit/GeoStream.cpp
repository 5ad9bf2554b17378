/*
 * Builds two stream helpers on the virtual calls: draining the rest of the data and measuring it.
 */
#include "Platform/GIKit/GeoStream.h"

#include <cstddef>

namespace Geo
{
uint64_t IGeoInputStream::ReadToEnd(std::vector<uint8_t>& out)
{
    const size_t start = out.size();
    uint64_t piece = 1024;
    while (piece > 0)
    {
        const size_t at = out.size();
        const uint64_t position = GetPosition();
        out.resize(at + piece);
        if (Read(out.data() + at, 1, piece) == piece)
            continue;
        // A failed read may have moved past bytes it did not hand over.
        out.resize(at);
        SetPosition(position);
        // Ends at 1 / 2 = 0. 1500 bytes arrive as 1024 + 256 + 128 + 64 + 16 + 8 + 4.
        piece /= 2;
    }
    return out.size() - start;
}

uint64_t IGeoInputStream::GetRemaining()
{
    const uint64_t size = GetSize();
    if (size == UINT64_MAX)
        return UINT64_MAX;
    const uint64_t position = GetPosition();
    return position < size ? size - position : 0;
}
}
