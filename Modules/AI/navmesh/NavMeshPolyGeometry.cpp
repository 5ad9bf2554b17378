/*
 * Measures one navmesh polygon against a point in two ways: against its detail triangles, which
 * carry the surface height, and against its outline in x-z. The outline test tells whether the
 * point lies inside and moves an outside point to the border, while the height lookup supplies the
 * y of the detail surface for an x-z position. Points are in the tile's local frame, so callers
 * convert before and after. Nothing is kept between calls.
 */
#include "Modules/AI/navmesh/NavMeshPolyGeometry.h"

#include <cfloat>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshPolyOutline.h"

namespace
{
// Closest point of triangle a-b-c to p, by the Voronoi region p falls in.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // Dot products of ab and ac with p taken from each corner pick the region. Each edge is tested
    // only after both its corners have been ruled out.
    const Vector3f ab = b - a;
    const Vector3f ac = c - a;
    const Vector3f ap = p - a;
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc, vb and va are the unscaled barycentric weights of c, b and a; one at or below zero puts
    // p on or beyond the opposite edge. With a (0,0,0), b (4,0,0), c (0,0,4) and p (1,0,-1), d1 is
    // 4, d3 is -12 and vc is -64, so the fraction 4 / 16 gives (1,0,0).
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}
}

Vector3f GetDetailTriVertex(const NavMeshTile& tile, int polyIndex, int vertexIndex)
{
    const NavMeshPoly& poly = tile.polys[polyIndex];
    if (vertexIndex < poly.vertCount)
        return tile.verts[poly.verts[vertexIndex]];
    // vertBase addresses the polygon's first extra vertex, so the corner count comes off first:
    // with four corners, index 5 reads detailVerts[vertBase + 1].
    return tile.detailVerts[tile.detailMeshes[polyIndex].vertBase + (vertexIndex - poly.vertCount)];
}

float ClosestPointOnDetailMesh(const NavMeshTile& tile, int polyIndex, const Vector3f& p, Vector3f& closest)
{
    const NavMeshPolyDetail& detail = tile.detailMeshes[polyIndex];
    float best = FLT_MAX;
    for (int triIndex = 0; triIndex < detail.triCount; ++triIndex)
    {
        const NavMeshDetailTri& tri = tile.detailTris[detail.triBase + triIndex];
        const Vector3f point = ClosestPointOnTriangle(p, GetDetailTriVertex(tile, polyIndex, tri.v[0]), GetDetailTriVertex(tile, polyIndex, tri.v[1]),
            GetDetailTriVertex(tile, polyIndex, tri.v[2]));
        const float distance = SqrMagnitude(point - p);
        // A NaN distance fails this test too. closest is written only here, so it keeps the
        // caller's value when no triangle is accepted.
        if (distance < best)
        {
            best = distance;
            closest = point;
        }
    }
    return best;
}

float GetDetailHeight(const NavMeshTile& tile, int polyIndex, const Vector3f& p)
{
    const NavMeshPolyDetail& detail = tile.detailMeshes[polyIndex];
    for (int triIndex = 0; triIndex < detail.triCount; ++triIndex)
    {
        const NavMeshDetailTri& tri = tile.detailTris[detail.triBase + triIndex];
        float height;
        if (TriangleHeightAt(p, GetDetailTriVertex(tile, polyIndex, tri.v[0]), GetDetailTriVertex(tile, polyIndex, tri.v[1]), GetDetailTriVertex(tile, polyIndex, tri.v[2]), height))
            return height;
    }
    // Reached when no triangle covers p. The height is then interpolated along the nearest edge:
    // from.y 2, to.y 4 and t 0.25 give 2.5.
    float best = FLT_MAX;
    float height = FLT_MAX;
    for (int triIndex = 0; triIndex < detail.triCount; ++triIndex)
    {
        const NavMeshDetailTri& tri = tile.detailTris[detail.triBase + triIndex];
        Vector3f corners[3];
        for (int k = 0; k < 3; ++k)
            corners[k] = GetDetailTriVertex(tile, polyIndex, tri.v[k]);
        for (int k = 0; k < 3; ++k)
        {
            const Vector3f& from = corners[k];
            const Vector3f& to = corners[(k + 1) % 3];
            float t;
            const float distance = SegmentDistanceSqrXZ(p, from, to, t);
            if (distance < best)
            {
                best = distance;
                height = from.y + (to.y - from.y) * t;
            }
        }
    }
    return height;
}

bool ClosestPointOnPolyOutline(const NavMeshTile& tile, const NavMeshPoly& poly, const Vector3f& p, Vector3f& closest)
{
    // Edge k runs from vertex k - 1 to vertex k (edge 0 from the last vertex), measured four to a vector.
    const int count = poly.vertCount < kNavMeshMaxVertsPerPoly ? poly.vertCount : kNavMeshMaxVertsPerPoly;
    if (count == 4)
        return NavMeshOutline::ClosestPointOnQuadOutline(tile, poly, p, closest);
    if (count == 0)
    {
        closest = tile.verts[poly.verts[0]];
        return false;
    }
    const Float4 px = SplatFloat4(p.x);
    const Float4 pz = SplatFloat4(p.z);
    // Two vectors hold eight edges, so kNavMeshMaxVertsPerPoly must not exceed 8. With fewer than
    // four edges the second vector keeps the largest float and cannot win.
    Float4 distances[2] = {SplatFloat4(FLT_MAX), SplatFloat4(FLT_MAX)};
    Float4 along[2];
    uint32_t crossings = 0;
    for (int batch = 0; batch * 4 < count; ++batch)
    {
        // Lanes past the count repeat vertex 0; they are masked out below.
        const int first = batch * 4;
        const Vector3f& v0 = tile.verts[poly.verts[first]];
        const Vector3f& v1 = tile.verts[poly.verts[first + 1 < count ? first + 1 : 0]];
        const Vector3f& v2 = tile.verts[poly.verts[first + 2 < count ? first + 2 : 0]];
        const Vector3f& v3 = tile.verts[poly.verts[first + 3 < count ? first + 3 : 0]];
        const Vector3f& before = tile.verts[poly.verts[first > 0 ? first - 1 : count - 1]];
        const Float4 bx = {v0.x, v1.x, v2.x, v3.x};
        const Float4 bz = {v0.z, v1.z, v2.z, v3.z};
        const Float4 ax = {before.x, v0.x, v1.x, v2.x};
        const Float4 az = {before.z, v0.z, v1.z, v2.z};
        const NavMeshOutline::OutlineEdges edges = NavMeshOutline::MeasureOutlineEdges(ax, az, bx, bz, px, pz);
        crossings |= edges.crossings << first;
        // With six vertices the second batch has first = 4, so only lanes 0 and 1 are live.
        // Comparing the distance with itself drops NaN lanes.
        const Int4 withinCount = Float4{0.0f, 1.0f, 2.0f, 3.0f} < SplatFloat4(float(count - first));
        distances[batch] = NavMeshOutline::KeepLiveDistances(edges.distance, withinCount & (edges.distance == edges.distance));
        along[batch] = edges.along;
    }
    // Inside when the ray crosses the outline an odd number of times.
    if (__builtin_parity(crossings & ((1u << count) - 1)))
    {
        closest = p;
        return true;
    }
    return NavMeshOutline::NearestOutlinePoint(tile, poly, count, distances, along, closest);
}
