#pragma once

#include <cfloat>
#include <cstdint>

#include "Modules/AI/navmesh/NavMesh.h"
#include "Runtime/Math/Float4.h"

// The outline measures behind ClosestPointOnPolyOutline, four edges to a vector.
namespace NavMeshOutline
{
// Four outline edges a -> b against p, each lane taking the steps of the one-edge forms in their
// order, so its figures are those of SegmentDistanceSqrXZ and of the usual crossing test.
struct OutlineEdges
{
    Float4 distance;     // squared x-z distance from p to the segment
    Float4 along;        // t of the nearest segment point, clamped to [0, 1], 0 on a degenerate edge
    uint32_t crossings;  // bit per lane: the edge crosses the ray from p towards +x
};

inline OutlineEdges MeasureOutlineEdges(Float4 ax, Float4 az, Float4 bx, Float4 bz, Float4 px, Float4 pz)
{
    const Float4 zero = {};
    OutlineEdges edges;
    edges.crossings = 0;
    // The quotient only counts where the edge straddles p.z, which most edges do not.
    const Int4 straddles = (bz > pz) ^ (az > pz);
    if (AnyLaneSet(straddles))
    {
        const Float4 crossX = (ax - bx) * (pz - bz) / (az - bz) + bx;
        edges.crossings = uint32_t(LaneBits(straddles & (px < crossX)));
    }
    const Float4 dx = bx - ax;
    const Float4 dz = bz - az;
    const Float4 lengthSqr = dx * dx + dz * dz;
    const Float4 projection = dx * (px - ax) + dz * (pz - az);
    Float4 t = lengthSqr != zero ? projection / lengthSqr : zero;
    t = MaxFloat4(zero, t);
    t = MinFloat4(SplatFloat4(1.0f), t);
    const Float4 ex = ax + t * dx - px;
    const Float4 ez = az + t * dz - pz;
    edges.distance = ex * ex + ez * ez;
    edges.along = t;
    return edges;
}

// Distances outside the live lanes (NaN ones and those past the count) become the largest float,
// which never beats the starting best.
inline Float4 KeepLiveDistances(Float4 distance, Int4 live)
{
    return live ? distance : SplatFloat4(FLT_MAX);
}

// The smallest lane of v, in every lane.
inline Float4 SmallestLane(Float4 v)
{
    v = MinFloat4(v, __builtin_shufflevector(v, v, 2, 3, 0, 1));
    return MinFloat4(v, __builtin_shufflevector(v, v, 1, 0, 3, 2));
}

// The outline point of the first edge of the smallest distance below the largest float, as a scan
// in edge order with a strict comparison would take; edge k's start vertex is k - 1. Distances of
// edges 4 and on are in the second vector, which holds the largest float for four edges or fewer.
inline bool NearestOutlinePoint(const NavMeshTile& tile, const NavMeshPoly& poly, int count, const Float4* distances, const Float4* along, Vector3f& closest)
{
    const Float4 smallest = SmallestLane(MinFloat4(distances[0], distances[1]));
    const float best = smallest[0];
    int bestEdge = 0;
    float bestT = 0.0f;
    if (best < FLT_MAX)
    {
        const uint32_t hits = uint32_t(LaneBits(distances[0] == smallest)) | (count > 4 ? uint32_t(LaneBits(distances[1] == smallest)) << 4 : 0u);
        const int lane = __builtin_ctz(hits);
        bestEdge = lane > 0 ? lane - 1 : count - 1;
        bestT = along[lane >> 2][lane & 3];
    }
    const Vector3f& start = tile.verts[poly.verts[bestEdge]];
    const Vector3f& end = tile.verts[poly.verts[bestEdge + 1 < count ? bestEdge + 1 : 0]];
    closest = start + (end - start) * bestT;
    return best < 1.0f / 8388608.0f;
}

// ClosestPointOnPolyOutline for a polygon of four vertices, most of a mesh: one batch, every lane
// live, edge starts the corners turned by one lane. The nearest point is taken from the lanes of the
// edge measure. Inline, so that the path search measures its neighbours without a call.
inline bool ClosestPointOnQuadOutline(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& p, Vector3f& closest)
{
    const Vector3f& c0 = tile.verts[poly.verts[0]];
    const Vector3f& c1 = tile.verts[poly.verts[1]];
    const Vector3f& c2 = tile.verts[poly.verts[2]];
    const Vector3f& c3 = tile.verts[poly.verts[3]];
    const Float4 bx = {c0.x, c1.x, c2.x, c3.x};
    const Float4 by = {c0.y, c1.y, c2.y, c3.y};
    const Float4 bz = {c0.z, c1.z, c2.z, c3.z};
    const Float4 ax = __builtin_shufflevector(bx, bx, 3, 0, 1, 2);
    const Float4 az = __builtin_shufflevector(bz, bz, 3, 0, 1, 2);
    const OutlineEdges edges = MeasureOutlineEdges(ax, az, bx, bz, SplatFloat4(p.x), SplatFloat4(p.z));
    if (__builtin_parity(edges.crossings))
    {
        closest = p;
        return true;
    }
    // The smallest live distance; all four lanes are edges, so nothing else bounds it.
    const Float4 distance = KeepLiveDistances(edges.distance, edges.distance == edges.distance);
    const Float4 smallest = SmallestLane(distance);
    const float best = smallest[0];
    if (best < FLT_MAX)
    {
        // Lane k is the edge from corner k - 1 to corner k: its point is start + (end - start) * t.
        const int lane = __builtin_ctz(uint32_t(LaneBits(distance == smallest)));
        const Float4 ay = __builtin_shufflevector(by, by, 3, 0, 1, 2);
        const Float4 pointX = ax + (bx - ax) * edges.along;
        const Float4 pointY = ay + (by - ay) * edges.along;
        const Float4 pointZ = az + (bz - az) * edges.along;
        closest = Vector3f(pointX[lane], pointY[lane], pointZ[lane]);
    }
    else
    {
        // No measurable edge: the first edge's start, as the scan in edge order gives.
        closest = c0 + (c1 - c0) * 0.0f;
    }
    return best < 1.0f / 8388608.0f;
}
}
