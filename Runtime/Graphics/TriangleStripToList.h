#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

// Turning triangle strips into lists of separate triangles. Degenerate triangles (two equal
// indices), which strips use to join pieces, are dropped; triangles at odd strip positions swap
// their first two indices so every triangle keeps the winding of the first. The parity is the
// position in the strip, so dropped degenerates do not disturb it.

template<class Index>
inline bool IsDegenerateStripTriangle(const Index* strip, size_t position)
{
    const Index a = strip[position], b = strip[position + 1], c = strip[position + 2];
    return a == b || b == c || a == c;
}

// Number of triangles a strip of `count` indices holds; 0 below three indices.
template<class Index>
inline uint32_t CountStripTriangles(const Index* strip, size_t count)
{
    uint32_t triangles = 0;
    for (size_t position = 0; position + 2 < count; ++position)
        triangles += IsDegenerateStripTriangle(strip, position) ? 0 : 1;
    return triangles;
}

// Writes the triangles to `output`, which holds 3 × CountStripTriangles indices; returns the
// number of indices written.
template<class Index, class OutIndex>
inline size_t ConvertStripToTriangles(const Index* strip, size_t count, OutIndex* output)
{
    size_t written = 0;
    for (size_t position = 0; position + 2 < count; ++position)
    {
        if (IsDegenerateStripTriangle(strip, position))
            continue;
        const bool odd = (position & 1) != 0;
        output[written++] = strip[odd ? position + 1 : position];
        output[written++] = strip[odd ? position : position + 1];
        output[written++] = strip[position + 2];
    }
    return written;
}

uint32_t CountStripTriangles16(const uint16_t* strip, size_t count);
uint32_t CountStripTriangles32(const uint32_t* strip, size_t count);
void ConvertStripToTriangles16(const uint16_t* strip, size_t count, uint32_t* output);
void ConvertStripToTriangles32(const uint32_t* strip, size_t count, uint32_t* output);
// Grow the list by three indices per triangle and convert into the new tail.
void AppendStripAsTriangles16(const uint16_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
void AppendStripAsTriangles32(const uint32_t* strip, size_t count, dynamic_array<uint32_t>& triangles);
