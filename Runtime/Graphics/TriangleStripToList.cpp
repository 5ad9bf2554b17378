/*
 * Gives the strip templates of the header plain 16-bit and 32-bit entry points. Counting and
 * converting pass straight through, and both append functions share one helper that counts first,
 * grows the list once and converts into the new tail.
 */
#include "Runtime/Graphics/TriangleStripToList.h"

uint32_t CountStripTriangles16(const uint16_t* strip, size_t count)
{
    return CountStripTriangles(strip, count);
}

uint32_t CountStripTriangles32(const uint32_t* strip, size_t count)
{
    return CountStripTriangles(strip, count);
}

void ConvertStripToTriangles16(const uint16_t* strip, size_t count, uint32_t* output)
{
    ConvertStripToTriangles(strip, count, output);
}

void ConvertStripToTriangles32(const uint32_t* strip, size_t count, uint32_t* output)
{
    ConvertStripToTriangles(strip, count, output);
}

namespace
{
template<class Index>
void AppendStrip(const Index* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    const size_t added = size_t(CountStripTriangles(strip, count)) * 3;
    if (added == 0)
        return;
    const size_t first = triangles.size();
    triangles.resize_initialized(first + added, 0);
    // The address is taken after the resize, which may move the storage; for that reason the strip
    // must not lie inside the list either.
    ConvertStripToTriangles(strip, count, triangles.data() + first);
}
}

void AppendStripAsTriangles16(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    AppendStrip(strip, count, triangles);
}

void AppendStripAsTriangles32(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles)
{
    AppendStrip(strip, count, triangles);
}
