#pragma once

#include <cfloat>
#include <cstdint>
#include <xmmintrin.h>

#include "Modules/AI/navmesh/NavMesh.h"

// The outline measures behind ClosestPointOnPolyOutline, four edges to a vector.
namespace NavMeshOutline
{
// Four outline edges a -> b against p, each lane taking the steps of the one-edge forms in their
// order, so its figures are those of SegmentDistanceSqrXZ and of the usual crossing test.
struct OutlineEdges
{
    __m128 distance;     // squared x-z distance from p to the segment
    __m128 along;        // t of the nearest segment point, clamped to [0, 1], 0 on a degenerate edge
    uint32_t crossings;  // bit per lane: the edge crosses the ray from p towards +x
};

inline OutlineEdges MeasureOutlineEdges(__m128 ax, __m128 az, __m128 bx, __m128 bz, __m128 px, __m128 pz)
{
    const __m128 zero = _mm_setzero_ps();
    OutlineEdges edges;
    edges.crossings = 0;
    // The quotient only counts where the edge straddles p.z, which most edges do not.
    const __m128 straddles = _mm_xor_ps(_mm_cmpgt_ps(bz, pz), _mm_cmpgt_ps(az, pz));
    if (_mm_movemask_ps(straddles) != 0)
    {
        const __m128 crossX = _mm_add_ps(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(ax, bx), _mm_sub_ps(pz, bz)), _mm_sub_ps(az, bz)), bx);
        edges.crossings = uint32_t(_mm_movemask_ps(_mm_and_ps(straddles, _mm_cmplt_ps(px, crossX))));
    }
    const __m128 dx = _mm_sub_ps(bx, ax);
    const __m128 dz = _mm_sub_ps(bz, az);
    const __m128 lengthSqr = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dz, dz));
    const __m128 projection = _mm_add_ps(_mm_mul_ps(dx, _mm_sub_ps(px, ax)), _mm_mul_ps(dz, _mm_sub_ps(pz, az)));
    __m128 t = _mm_and_ps(_mm_cmpneq_ps(lengthSqr, zero), _mm_div_ps(projection, lengthSqr));
    t = _mm_max_ps(zero, t);
    t = _mm_min_ps(_mm_set1_ps(1.0f), t);
    const __m128 ex = _mm_sub_ps(_mm_add_ps(ax, _mm_mul_ps(t, dx)), px);
    const __m128 ez = _mm_sub_ps(_mm_add_ps(az, _mm_mul_ps(t, dz)), pz);
    edges.distance = _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ez, ez));
    edges.along = t;
    return edges;
}

// Distances outside the live lanes (NaN ones and those past the count) become the largest float,
// which never beats the starting best.
inline __m128 KeepLiveDistances(__m128 distance, __m128 live)
{
    return _mm_or_ps(_mm_and_ps(live, distance), _mm_andnot_ps(live, _mm_set1_ps(FLT_MAX)));
}

// The outline point of the first edge of the smallest distance below the largest float, as a scan
// in edge order with a strict comparison would take; edge k's start vertex is k - 1. Distances of
// edges 4 and on are in the second vector, which holds the largest float for four edges or fewer.
inline bool NearestOutlinePoint(const NavMeshTile& tile, const NavMeshPoly& poly, int count, const __m128* distances, const __m128* along, Vector3f& closest)
{
    __m128 smallest = _mm_min_ps(distances[0], distances[1]);
    smallest = _mm_min_ps(smallest, _mm_shuffle_ps(smallest, smallest, _MM_SHUFFLE(1, 0, 3, 2)));
    smallest = _mm_min_ps(smallest, _mm_shuffle_ps(smallest, smallest, _MM_SHUFFLE(2, 3, 0, 1)));
    const float best = _mm_cvtss_f32(smallest);
    int bestEdge = 0;
    float bestT = 0.0f;
    if (best < FLT_MAX)
    {
        const uint32_t hits = uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(distances[0], smallest)))
            | (count > 4 ? uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(distances[1], smallest))) << 4 : 0u);
        const int lane = __builtin_ctz(hits);
        alignas(16) float alongLanes[8];
        _mm_store_ps(alongLanes, along[0]);
        if (count > 4)
            _mm_store_ps(alongLanes + 4, along[1]);
        bestEdge = lane > 0 ? lane - 1 : count - 1;
        bestT = alongLanes[lane];
    }
    const Vector3f& start = tile.verts[poly.verts[bestEdge]];
    const Vector3f& end = tile.verts[poly.verts[bestEdge + 1 < count ? bestEdge + 1 : 0]];
    closest = start + (end - start) * bestT;
    return best < 1.0f / 8388608.0f;
}

// A vertex as (x, y, z, 0), read without touching the memory after it.
inline __m128 LoadVertex(const Vector3f& v)
{
    return _mm_movelh_ps(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x)), _mm_load_ss(&v.z));
}

// ClosestPointOnPolyOutline for a polygon of four vertices, most of a mesh: one batch, every lane
// live, edge starts the corners turned by one lane. The corners are loaded whole and transposed,
// and the nearest point is taken from the lanes of the edge measure. Inline, so that the path
// search measures its neighbours without a call.
inline bool ClosestPointOnQuadOutline(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& p, Vector3f& closest)
{
    __m128 bx = LoadVertex(tile.verts[poly.verts[0]]);
    __m128 by = LoadVertex(tile.verts[poly.verts[1]]);
    __m128 bz = LoadVertex(tile.verts[poly.verts[2]]);
    __m128 unused = LoadVertex(tile.verts[poly.verts[3]]);
    _MM_TRANSPOSE4_PS(bx, by, bz, unused);
    const __m128 ax = _mm_shuffle_ps(bx, bx, _MM_SHUFFLE(2, 1, 0, 3));
    const __m128 az = _mm_shuffle_ps(bz, bz, _MM_SHUFFLE(2, 1, 0, 3));
    const OutlineEdges edges = MeasureOutlineEdges(ax, az, bx, bz, _mm_set1_ps(p.x), _mm_set1_ps(p.z));
    if (__builtin_parity(edges.crossings))
    {
        closest = p;
        return true;
    }
    // The smallest live distance; all four lanes are edges, so nothing else bounds it.
    const __m128 distance = KeepLiveDistances(edges.distance, _mm_cmpord_ps(edges.distance, edges.distance));
    __m128 smallest = _mm_min_ps(distance, _mm_shuffle_ps(distance, distance, _MM_SHUFFLE(1, 0, 3, 2)));
    smallest = _mm_min_ps(smallest, _mm_shuffle_ps(smallest, smallest, _MM_SHUFFLE(2, 3, 0, 1)));
    const float best = _mm_cvtss_f32(smallest);
    if (best < FLT_MAX)
    {
        // Lane k is the edge from corner k - 1 to corner k: its point is start + (end - start) * t.
        const int lane = __builtin_ctz(uint32_t(_mm_movemask_ps(_mm_cmpeq_ps(distance, smallest))));
        const __m128 ay = _mm_shuffle_ps(by, by, _MM_SHUFFLE(2, 1, 0, 3));
        alignas(16) float pointX[4], pointY[4], pointZ[4];
        _mm_store_ps(pointX, _mm_add_ps(ax, _mm_mul_ps(_mm_sub_ps(bx, ax), edges.along)));
        _mm_store_ps(pointY, _mm_add_ps(ay, _mm_mul_ps(_mm_sub_ps(by, ay), edges.along)));
        _mm_store_ps(pointZ, _mm_add_ps(az, _mm_mul_ps(_mm_sub_ps(bz, az), edges.along)));
        closest = Vector3f(pointX[lane], pointY[lane], pointZ[lane]);
    }
    else
    {
        // No measurable edge: the first edge's start, as the scan in edge order gives.
        const Vector3f& start = tile.verts[poly.verts[0]];
        const Vector3f& end = tile.verts[poly.verts[1]];
        closest = start + (end - start) * 0.0f;
    }
    return best < 1.0f / 8388608.0f;
}
}
