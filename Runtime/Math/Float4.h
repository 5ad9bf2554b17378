#pragma once

// Four float lanes in one SSE register: the lane type of the vectorised math. Converts freely to and
// from __m128, and supports lane access (v[2]) and lane-wise operators.
typedef float Float4 __attribute__((vector_size(16)));

// Four int lanes of the same width. Comparing Float4 values gives an Int4 mask (all bits set where
// true) that selects lanes with mask ? a : b.
typedef int Int4 __attribute__((vector_size(16)));

inline Float4 SplatFloat4(float value)
{
    return Float4{value, value, value, value};
}
