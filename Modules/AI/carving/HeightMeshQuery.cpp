/*
 * Finds the ground height near a point by cutting height-mesh triangles to a square x/z column
 * around it. SnapToHeight asks the meshes first and falls back to the terrain when they give
 * nothing. HeightFromMeshes rejects meshes by their bounds, walks the node tree where there is
 * one, and hands candidate triangles to HeightMeshColumnHeight. One running best height is carried
 * across surfaces and meshes, so each hit narrows the tests after it. Surface entries point at the
 * caller's lists, so an entry has to be removed or rewritten before its lists go away.
 */
#include "Modules/AI/carving/HeightMeshQuery.h"

#include <cmath>

#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshGeometry.h"

namespace
{
constexpr float kMinSampleHalfSize = 0.001f;

// The column test against one box: x and z within s of p, y between the best height so far and
// the top.
bool ColumnOverlapsBox(const Vector3f& p, float s, float best, float top, const Vector3f& min, const Vector3f& max)
{
    // Touching counts as overlap. A box wholly below best cannot raise the result, and while best
    // is still -infinity that last comparison excludes nothing.
    return p.x - s <= max.x && p.x + s >= min.x && p.z - s <= max.z && p.z + s >= min.z && top >= min.y && best <= max.y;
}

void TestTriangle(const HeightMeshData& mesh, int triangle, const Vector3f& p, float s, float top, float& best)
{
    const int base = triangle * 3;
    // A triangle number or vertex index outside the mesh's arrays skips the triangle and leaves
    // best unchanged.
    if (triangle < 0 || base + 2 >= int(mesh.m_Indices.size()))
        return;
    Vector3f corners[3];
    for (int k = 0; k < 3; ++k)
    {
        const int32_t index = mesh.m_Indices[base + k];
        if (index < 0 || index >= int32_t(mesh.m_Vertices.size()))
            return;
        corners[k] = mesh.m_Vertices[index];
    }
    float height;
    // Both comparisons are strict, so ground exactly at p.y + climb is rejected.
    if (HeightMeshColumnHeight(corners, p, s, &height) && height < top && height > best)
        best = height;
}
}

bool HeightMeshColumnHeight(const Vector3f* triangle, const Vector3f& p, float s, float* height)
{
    // Each clip adds at most one vertex: 3, 4, 5, 6.
    Vector3f first[7];
    Vector3f second[7];
    // The four clips keep x >= p.x - s, x <= p.x + s, z >= p.z - s and z <= p.z + s in turn. The
    // two buffers swap roles at each step because a clip reads one while writing the other, which
    // leaves the final polygon in second.
    int count = ClipPolygonByPlane(triangle, 3, first, Vector3f(1, 0, 0), -(p.x - s));
    if (count < 3)
        return false;
    count = ClipPolygonByPlane(first, count, second, Vector3f(-1, 0, 0), p.x + s);
    if (count < 3)
        return false;
    count = ClipPolygonByPlane(second, count, first, Vector3f(0, 0, 1), -(p.z - s));
    if (count < 3)
        return false;
    count = ClipPolygonByPlane(first, count, second, Vector3f(0, 0, -1), p.z + s);
    if (count < 3)
        return false;
    // The clipped piece is flat, so its highest point is one of its vertices.
    float highest = second[0].y;
    for (int k = 1; k < count; ++k)
        highest = second[k].y > highest ? second[k].y : highest;
    *height = highest;
    return true;
}

void HeightMeshQuery::SetSurfaceData(int32_t surfaceID, const dynamic_array<HeightMeshData>& heightMeshes, const dynamic_array<HeightmapData>& heightmaps,
    float cellSize, float agentClimb)
{
    if (heightMeshes.empty() && heightmaps.empty())
        return;
    SurfaceEntry& entry = m_Surfaces[surfaceID];
    entry.heightMeshes = &heightMeshes;
    entry.heightmaps = &heightmaps;
    entry.sampleHalfSize = cellSize > kMinSampleHalfSize ? cellSize : kMinSampleHalfSize;
    entry.climb = agentClimb;
}

void HeightMeshQuery::RemoveSurfaceData(int32_t surfaceID)
{
    m_Surfaces.erase(surfaceID);
}

bool HeightMeshQuery::SnapToHeight(Vector3f& position) const
{
    if (m_Surfaces.empty())
        return false;
    float height;
    if (HeightFromMeshes(position, &height))
    {
        position.y = height;
        return true;
    }
    if (!HeightFromTerrain(position, &height))
        return false;
    position.y = height;
    return true;
}

bool HeightMeshQuery::HeightFromMeshes(const Vector3f& p, float* height) const
{
    // Doubles as the mark for nothing found, tested after the loops.
    float best = -INFINITY;
    for (const auto& surface : m_Surfaces)
    {
        const SurfaceEntry& entry = surface.second;
        const float s = entry.sampleHalfSize;
        // The ceiling uses the climb of this surface, while best may already come from another
        // one.
        const float top = p.y + entry.climb;
        for (const HeightMeshData& mesh : *entry.heightMeshes)
        {
            const Vector3f boundsMin = mesh.m_Bounds.m_Center - mesh.m_Bounds.m_Extent;
            const Vector3f boundsMax = mesh.m_Bounds.m_Center + mesh.m_Bounds.m_Extent;
            if (!ColumnOverlapsBox(p, s, best, top, boundsMin, boundsMax))
                continue;
            const int nodeCount = int(mesh.m_Nodes.size());
            // A mesh without a tree has each of its triangles tested.
            if (nodeCount == 0)
            {
                const int triangleCount = int(mesh.m_Indices.size() / 3);
                for (int triangle = 0; triangle < triangleCount; ++triangle)
                    TestTriangle(mesh, triangle, p, s, top, best);
                continue;
            }
            int index = 0;
            while (index < nodeCount)
            {
                const HeightMeshBVNode& node = mesh.m_Nodes[index];
                const bool overlaps = ColumnOverlapsBox(p, s, best, top, node.min, node.max);
                // In a leaf, i is the first triangle and n the count. In an inner node, i is the
                // negated number of nodes in its subtree, itself included.
                const bool leaf = node.i >= 0;
                if (leaf && overlaps)
                {
                    for (int triangle = node.i; triangle < node.i + node.n; ++triangle)
                        TestTriangle(mesh, triangle, p, s, top, best);
                }
                // Nodes lie in depth-first order, so a step of 1 enters a subtree or passes a
                // leaf. A missed inner node jumps its whole subtree: a root with i = -4 over three
                // leaves moves index from 0 to 4 and ends the walk.
                index += (overlaps || leaf) ? 1 : -node.i;
            }
        }
    }
    const bool found = best > -INFINITY;
    *height = found ? best : p.y;
    return found;
}

bool HeightMeshQuery::HeightFromTerrain(const Vector3f&, float*) const
{
    return false;
}
