#include "Modules/AI/navmesh/NavMeshPolyGeometry.h"

#include <cfloat>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMesh.h"

namespace
{
// Closest point of triangle a-b-c to p, by the Voronoi region p falls in.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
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
    bool inside = false;
    float best = FLT_MAX;
    int bestEdge = 0;
    float bestT = 0.0f;
    const int count = poly.vertCount;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector3f& vi = tile.verts[poly.verts[i]];
        const Vector3f& vj = tile.verts[poly.verts[j]];
        if ((vi.z > p.z) != (vj.z > p.z) && p.x < (vj.x - vi.x) * (p.z - vi.z) / (vj.z - vi.z) + vi.x)
            inside = !inside;
        float t;
        const float distance = SegmentDistanceSqrXZ(p, vj, vi, t);
        if (distance < best)
        {
            best = distance;
            bestEdge = j;
            bestT = t;
        }
    }
    if (inside)
    {
        closest = p;
        return true;
    }
    const Vector3f& start = tile.verts[poly.verts[bestEdge]];
    const Vector3f& end = tile.verts[poly.verts[(bestEdge + 1) % count]];
    closest = start + (end - start) * bestT;
    return best < 1.0f / 8388608.0f;
}
