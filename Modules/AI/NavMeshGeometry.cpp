/*
 * Measures and clips segments, triangles and convex polygons, and splices polygon paths. The
 * geometric functions keep no state and hand extra results back through their arguments. Both
 * splices find the last polygon that path and visited share, shift the part of the path that
 * stays, then write the new head from visited. That list must not lie in the path's own storage,
 * because the shift comes before the copy.
 */
#include "Modules/AI/NavMeshGeometry.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/FloatMath.h"

namespace
{
// The last pair (path index, visited index) naming one polygon, searched from the end of the
// path and, per path entry, from the end of the visited list. False when none.
bool FindLastSharedPolygon(const dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int visitedCount, int& pathIndex, int& visitedIndex)
{
    // The outer loop runs over the path, so its furthest shared entry wins: path {A, B, C} with
    // visited {C, A} gives pathIndex 2 and visitedIndex 0.
    for (int i = int(path.size()) - 1; i >= 0; --i)
    {
        for (int j = visitedCount - 1; j >= 0; --j)
        {
            if (path[i] == visited[j])
            {
                pathIndex = i;
                visitedIndex = j;
                return true;
            }
        }
    }
    return false;
}

// Makes path[0 .. headCount) room for a new head of newHeadCount entries, keeping the tail from
// keepFrom on; the caller writes the head.
bool ReplacePathHead(dynamic_array<NavMeshPolyRef>& path, int keepFrom, int newHeadCount)
{
    const int tailCount = int(path.size()) - keepFrom;
    const int newSize = newHeadCount + tailCount;
    if (newSize > int(path.size()))
    {
        // Growth comes before the shift so that the tail has room to land; a size that did not
        // take ends the call before any entry moves.
        path.resize_uninitialized(newSize);
        if (int(path.size()) != newSize)
            return false;
    }
    // The old and new tail ranges can overlap, hence memmove. A shrinking path is cut only after
    // this copy.
    memmove(path.data() + newHeadCount, path.data() + keepFrom, sizeof(NavMeshPolyRef) * tailCount);
    path.resize_uninitialized(newSize);
    return true;
}
}

float SegmentDistanceSqr(const Vector3f& p, const Vector3f& a, const Vector3f& b, float& t)
{
    const Vector3f d = b - a;
    const float lengthSqr = Dot(d, d);
    t = lengthSqr != 0.0f ? Clamp01(Dot(d, p - a) / lengthSqr) : 0.0f;
    return SqrMagnitude(a + d * t - p);
}

bool TriangleHeightAt(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& height)
{
    const float acx = c.x - a.x, acz = c.z - a.z;
    const float abx = b.x - a.x, abz = b.z - a.z;
    const float apx = p.x - a.x, apz = p.z - a.z;
    const float d00 = acx * acx + acz * acz;
    const float d01 = acx * abx + acz * abz;
    const float d02 = acx * apx + acz * apz;
    const float d11 = abx * abx + abz * abz;
    const float d12 = abx * apx + abz * apz;
    const float inv = 1.0f / (d00 * d11 - d01 * d01);
    // u is the weight of b and v that of c. For a (0,0,0), b (1,2,0), c (0,4,1) and p at x 0.25, z
    // 0.5 they are 0.25 and 0.5, so the height is 0.5 + 2 = 2.5.
    const float u = (d00 * d12 - d01 * d02) * inv;
    const float v = (d11 * d02 - d01 * d12) * inv;
    const float epsilon = 1e-4f;
    // A degenerate triangle gives non-finite u and v, which fail these tests.
    if (!(u >= -epsilon && v >= -epsilon && u + v <= 1.0f + epsilon))
        return false;
    height = a.y + u * (b.y - a.y) + v * (c.y - a.y);
    return true;
}

bool ClipSegmentByPolygonXZ(const Vector3f& p0, const Vector3f& p1, const Vector3f* vertices, int vertexCount,
    float& tmin, float& tmax, int& entryEdge, int& exitEdge)
{
    tmin = 0.0f;
    tmax = 1.0f;
    entryEdge = -1;
    exitEdge = -1;
    const float dirX = p1.x - p0.x;
    const float dirZ = p1.z - p0.z;
    for (int i = 0, j = vertexCount - 1; i < vertexCount; j = i++)
    {
        const float edgeX = vertices[i].x - vertices[j].x;
        const float edgeZ = vertices[i].z - vertices[j].z;
        const float diffX = p0.x - vertices[j].x;
        const float diffZ = p0.z - vertices[j].z;
        // For vertices clockwise seen from above, n is at least 0 when p0 is on the inner side,
        // and n - t * d is the same measure at t. The opposite winding would swap inside and
        // outside.
        const float n = edgeZ * diffX - edgeX * diffZ;
        const float d = dirZ * edgeX - dirX * edgeZ;
        if (std::fabs(d) < 1e-8f)
        {
            if (n < 0.0f)
                return false;
            continue;
        }
        const float t = n / d;
        // The measure grows along the segment, so this edge can only raise the entry. Going from x
        // = -1 to 3 across the edge at x = 0, n = -1 and d = -4 give t = 0.25.
        if (d < 0.0f)
        {
            if (t > tmin)
            {
                tmin = t;
                entryEdge = j;
            }
            if (tmin > tmax)
                return false;
        }
        else
        {
            if (t < tmax)
            {
                tmax = t;
                exitEdge = j;
            }
            if (tmax < tmin)
                return false;
        }
    }
    return true;
}

bool SplicePathShortcut(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int visitedCount)
{
    int pathIndex, visitedIndex;
    if (!FindLastSharedPolygon(path, visited, visitedCount, pathIndex, visitedIndex))
        return false;
    // The shared polygon stays as the first tail entry: {A, B, C} with visited {X, Y, B} keeps {B,
    // C} behind the head {X, Y}.
    if (!ReplacePathHead(path, pathIndex, visitedIndex))
        return false;
    for (int k = 0; k < visitedIndex; ++k)
        path[k] = visited[k];
    return true;
}

bool SplicePathAfterMove(dynamic_array<NavMeshPolyRef>& path, const NavMeshPolyRef* visited, int visitedCount)
{
    int pathIndex, visitedIndex;
    if (!FindLastSharedPolygon(path, visited, visitedCount, pathIndex, visitedIndex))
        return false;
    // Here the head includes the shared polygon, so the tail starts one later: {A, B, C} with
    // visited {X, B, Y} becomes {Y, B} plus {C}.
    const int headCount = visitedCount - visitedIndex;
    if (!ReplacePathHead(path, pathIndex + 1, headCount))
        return false;
    for (int k = 0; k < headCount; ++k)
        path[k] = visited[visitedCount - 1 - k];
    return true;
}

int ClipPolygonByPlane(const Vector3f* input, int count, Vector3f* output, const Vector3f& normal, float offset)
{
    constexpr int kMaxVertices = 6;
    // More vertices than the distance buffer holds is refused rather than overrun.
    if (count <= 0 || count > kMaxVertices)
        return 0;
    float distance[kMaxVertices];
    for (int k = 0; k < count; ++k)
        distance[k] = Dot(input[k], normal) + offset;

    int written = 0;
    for (int k = 0, previous = count - 1; k < count; previous = k++)
    {
        const bool previousInside = distance[previous] >= 0.0f;
        const bool currentInside = distance[k] >= 0.0f;
        if (previousInside != currentInside)
        {
            // A vertex exactly on the plane counts as inside, so its edge to an outside neighbour
            // yields t = 0 or 1 and repeats that vertex in the output.
            const float t = distance[previous] / (distance[previous] - distance[k]);
            output[written++] = input[previous] + (input[k] - input[previous]) * t;
        }
        if (currentInside)
            output[written++] = input[k];
    }
    return written;
}
