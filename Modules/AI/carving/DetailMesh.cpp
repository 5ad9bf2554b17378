/*
 * Unpacks a tile's detail triangles into a form that can be searched per polygon, and uses it to
 * find the height at a point and to cut out the detail inside a convex outline. Decoding comes
 * first and gives polygons with many triangles a tree of bounding boxes. Both uses run through one
 * query, which hands batches of triangle numbers to a callback: one callback keeps the best
 * height, the other clips each triangle and welds the pieces into a new mesh. Positions are
 * relative to the tile centre until the clipped mesh is returned.
 */
#include "Modules/AI/carving/DetailMesh.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/carving/CarveHull.h"
#include "Modules/AI/carving/DynamicMesh.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"
#include "Runtime/Allocator/Memory.h"

namespace
{
constexpr int kTreeTriangleThreshold = 6;  // polygons with more detail triangles get a tree
constexpr int kBatchSize = 32;
constexpr int kClipWelderBuckets = 64;
// Half the width in x/z of the search box around a point. It does not limit how far away the
// chosen edge may be, since polygons without a tree offer all their triangles.
constexpr float kPickRadius = 0.1f;

// Collects indices on the stack and hands them over 32 at a time.
struct TriangleBatch
{
    TriangleBatch(const DetailMesh& inMesh, const DetailMeshPoly& inPoly, QueryDetailBVTreeCallback& inCallback)
        : mesh(inMesh), poly(inPoly), callback(inCallback) {}

    const DetailMesh& mesh;
    const DetailMeshPoly& poly;
    QueryDetailBVTreeCallback& callback;
    int32_t pending[kBatchSize];
    int count = 0;

    void Add(int32_t triangle)
    {
        // Room is made before adding, so triangles may still be waiting after the last Add;
        // whoever fills the batch has to call Flush at the end.
        if (count == kBatchSize)
            Flush();
        pending[count++] = triangle;
    }
    void Flush()
    {
        if (count > 0)
            callback.Process(mesh, poly, pending, count);
        count = 0;
    }
};

// The triangle number counts within the whole tile, while the stored corner indices count from the
// polygon's first vertex. Each triangle takes four words, the fourth being its edge flags, so
// corner must be 0 to 2.
Vector3f TriangleVertex(const DetailMesh& mesh, const DetailMeshPoly& poly, int32_t triangle, int corner)
{
    return mesh.vertices[poly.vertBase + mesh.triangles[size_t(triangle) * 4 + corner]];
}

// Takes the height from a triangle that covers the point in x/z, or else from the nearest triangle
// edge. The best result carries over from one batch to the next.
class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    PickHeightCallback(const Vector3f& point, float startHeight) : m_Point(point), m_Height(startHeight) {}

    void Process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles, int count) override
    {
        for (int k = 0; k < count; ++k)
        {
            const Vector3f a = TriangleVertex(mesh, poly, triangles[k], 0);
            const Vector3f b = TriangleVertex(mesh, poly, triangles[k], 1);
            const Vector3f e = TriangleVertex(mesh, poly, triangles[k], 2);
            float height;
            if (TriangleHeightAt(m_Point, a, b, e, height))
            {
                // Distance 0 shuts out edge candidates from here on. Another covering triangle
                // still overwrites the height, so the last one wins.
                m_Height = height;
                m_Best = 0.0f;
                continue;
            }
            if (!(m_Best > 0.0f))
                continue;
            const Vector3f* ends[3][2] = { { &a, &b }, { &b, &e }, { &e, &a } };
            float nearest = FLT_MAX;
            float candidate = m_Height;
            for (const auto& edge : ends)
            {
                float s;
                const float distance = SegmentDistanceSqrXZ(m_Point, *edge[0], *edge[1], s);
                if (distance < nearest)
                {
                    // Interpolates along the edge: end heights 2 and 4 with s = 0.25 give 2.5.
                    candidate = edge[0]->y + (edge[1]->y - edge[0]->y) * s;
                    nearest = distance;
                }
            }
            if (nearest < m_Best)
            {
                m_Height = candidate;
                m_Best = nearest;
            }
        }
    }

    float GetHeight() const { return m_Height; }

private:
    Vector3f m_Point;
    float m_Height;
    float m_Best = FLT_MAX;
};

// Turns each clipped triangle into a fan. One welder serves the whole query, so pieces of
// neighbouring triangles can share vertices.
class ClipCallback : public ClipDetailTrianglesCallback
{
public:
    ClipCallback(const dynamic_array<Plane>& planes, ClippedDetailMesh& clipped, float tolerance)
        : ClipDetailTrianglesCallback(planes)
        , m_Clipped(clipped)
        , m_Welder(clipped.vertices, tolerance, kClipWelderBuckets)
    {
    }

protected:
    void ProcessClipped(const dynamic_array<Vector3f>& points) override
    {
        if (points.size() <= 2)
            return;
        const Vector3f& p0 = points[0];
        const int w0 = m_Welder.FindOrAdd(p0);
        int previous = m_Welder.FindOrAdd(points[1]);
        for (size_t at = 2; at < points.size(); ++at)
        {
            const int current = m_Welder.FindOrAdd(points[at]);
            const Vector3f& pPrevious = points[at - 1];
            const Vector3f& pCurrent = points[at];
            // Twice the area of the fan triangle in x/z, positive when clockwise. Slivers are
            // dropped: legs of 0.005 and 0.01 at a right angle give 0.00005, below the limit.
            // Triangles with two corners welded into one are dropped as well.
            const float turn = (pPrevious.z - p0.z) * (pCurrent.x - p0.x) - (pPrevious.x - p0.x) * (pCurrent.z - p0.z);
            if (w0 != previous && w0 != current && previous != current && !(turn < 1e-4f))
            {
                m_Clipped.indices.push_back(uint16_t(w0));
                m_Clipped.indices.push_back(uint16_t(previous));
                m_Clipped.indices.push_back(uint16_t(current));
            }
            // Moves on even after a dropped triangle, so that the next one starts at this point.
            previous = current;
        }
    }

private:
    ClippedDetailMesh& m_Clipped;
    VertexWelder m_Welder;
};
}

ClipDetailTrianglesCallback::ClipDetailTrianglesCallback(const dynamic_array<Plane>& planes)
    : m_Planes(planes)
    , m_Points(kMemTempAlloc)
    , m_Scratch(kMemTempAlloc)
{
}

void ClipDetailTrianglesCallback::Process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles, int count)
{
    for (int k = 0; k < count; ++k)
    {
        // Refilled for each triangle because clipping changes the list in place. ProcessClipped is
        // called even when nothing is left, so an override must cope with an empty list.
        m_Points.clear();
        for (int corner = 0; corner < 3; ++corner)
            m_Points.push_back(TriangleVertex(mesh, poly, triangles[k], corner));
        ClipPolygonByPlanes(m_Points, m_Planes.data(), int(m_Planes.size()), m_Scratch);
        ProcessClipped(m_Points);
    }
}

DetailMesh::DetailMesh()
    : vertices(kMemTempAlloc)
    , triangles(kMemTempAlloc)
    , polys(kMemTempAlloc)
    , nodes(kMemTempAlloc)
{
}

ClippedDetailMesh::ClippedDetailMesh()
    : polygon(-1)
    , vertices(kMemTempAlloc)
    , indices(kMemTempAlloc)
{
}

void DecodeDetailMesh(DetailMesh& mesh, unsigned char* blob, const Vector3f& center)
{
    const NavMeshDataHeader& header = *reinterpret_cast<const NavMeshDataHeader*>(blob);
    const NavMeshTileSections tile = GetNavMeshTileSections(blob);
    mesh.polys.resize_uninitialized(header.polyCount);
    mesh.triangles.resize_initialized(size_t(header.detailTriCount) * 4, 0);
    mesh.vertices.reserve(size_t(header.polyCount) * 6 + header.detailVertCount);
    size_t treeTriangles = 0;
    for (int p = 0; p < header.polyCount; ++p)
        if (tile.detailMeshes[p].triCount > kTreeTriangleThreshold)
            treeTriangles += tile.detailMeshes[p].triCount;
    // A tree over n triangles has 2n - 1 nodes, so 7 triangles need 13.
    mesh.nodes.reserve(treeTriangles * 2);

    dynamic_array<DetailBVItem> items(kMemTempAlloc);
    dynamic_array<DetailBVNode> scratch(kMemTempAlloc);
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        const NavMeshPolyDetail& detail = tile.detailMeshes[p];
        DetailMeshPoly& record = mesh.polys[p];
        // Corners are stored ahead of the extra vertices, so a baked index can be added straight
        // to vertBase: with four corners, index 5 is the second extra vertex. A corner shared by
        // several polygons is stored once for each.
        record.vertBase = uint32_t(mesh.vertices.size());
        for (int v = 0; v < poly.vertCount; ++v)
            mesh.vertices.push_back(tile.verts[poly.verts[v]] - center);
        for (int v = 0; v < detail.vertCount; ++v)
            mesh.vertices.push_back(tile.detailVerts[detail.vertBase + v] - center);
        record.vertCount = uint32_t(poly.vertCount) + detail.vertCount;
        // Triangles keep their baked places in the tile, unlike the vertices, which are repacked.
        record.triBase = detail.triBase;
        record.triCount = detail.triCount;
        record.nodeBase = uint32_t(mesh.nodes.size());
        record.nodeCount = 0;
        for (uint32_t t = 0; t < detail.triCount; ++t)
        {
            const NavMeshDetailTri& tri = tile.detailTris[detail.triBase + t];
            uint16_t* words = &mesh.triangles[size_t(detail.triBase + t) * 4];
            words[0] = tri.v[0];
            words[1] = tri.v[1];
            words[2] = tri.v[2];
            words[3] = tri.edgeFlags;
        }
        if (detail.triCount <= kTreeTriangleThreshold)
            continue;
        items.resize_uninitialized(detail.triCount);
        for (uint32_t t = 0; t < detail.triCount; ++t)
        {
            const Vector3f a = TriangleVertex(mesh, record, int32_t(detail.triBase + t), 0);
            const Vector3f b = TriangleVertex(mesh, record, int32_t(detail.triBase + t), 1);
            const Vector3f c = TriangleVertex(mesh, record, int32_t(detail.triBase + t), 2);
            items[t].min = Vector3f(std::min({ a.x, b.x, c.x }), std::min({ a.y, b.y, c.y }), std::min({ a.z, b.z, c.z }));
            items[t].max = Vector3f(std::max({ a.x, b.x, c.x }), std::max({ a.y, b.y, c.y }), std::max({ a.z, b.z, c.z }));
            // Counts within the polygon; the query adds triBase back.
            items[t].number = int32_t(t);
        }
        // Links in a tree are relative steps, so it can be built on its own and then appended at
        // any nodeBase.
        scratch.clear();
        BuildDetailBVTree(scratch, items.data(), 0, int(items.size()));
        for (const DetailBVNode& node : scratch)
            mesh.nodes.push_back(node);
        record.nodeCount = uint32_t(scratch.size());
    }
}

// Writes a node ahead of its children, so that each subtree is one unbroken run. The range must
// hold at least one item, and the items are reordered in place.
void BuildDetailBVTree(dynamic_array<DetailBVNode>& nodes, DetailBVItem* items, int first, int end)
{
    const size_t at = nodes.size();
    DetailBVNode node;
    node.min = items[first].min;
    node.max = items[first].max;
    for (int k = first + 1; k < end; ++k)
    {
        node.min = Vector3f(std::min(node.min.x, items[k].min.x), std::min(node.min.y, items[k].min.y), std::min(node.min.z, items[k].min.z));
        node.max = Vector3f(std::max(node.max.x, items[k].max.x), std::max(node.max.y, items[k].max.y), std::max(node.max.z, items[k].max.z));
    }
    // Final for a leaf, where it is zero or more; an inner node's value is replaced once its
    // children are written.
    node.index = items[first].number;
    nodes.push_back(node);
    if (end - first < 2)
        return;
    const Vector3f extent = node.max - node.min;
    int axis = 0;
    // The widest axis is split, and on a tie the earlier one stays. Indexing from x relies on the
    // three floats lying side by side.
    if (extent.y > extent.x)
        axis = 1;
    if (extent.z > (&extent.x)[axis])
        axis = 2;
    std::sort(items + first, items + end, [axis](const DetailBVItem& a, const DetailBVItem& b) {
        return ((&a.min.x)[axis] + (&a.max.x)[axis]) * 0.5f < ((&b.min.x)[axis] + (&b.max.x)[axis]) * 0.5f;
    });
    // Halving by count leaves neither side empty, even when all centres coincide: three items
    // become one and two.
    const int middle = first + (end - first) / 2;
    BuildDetailBVTree(nodes, items, first, middle);
    BuildDetailBVTree(nodes, items, middle, end);
    // Minus the number of nodes below this one. Over two triangles the root gets -2, so a skip
    // from it lands on the second leaf; that leaf's box lies inside the missed one, so it is
    // passed over as well. The node is reached by index because the array may have moved while
    // growing.
    nodes[at].index = -int32_t(nodes.size() - at - 1);
}

void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& boxMin, const Vector3f& boxMax,
    QueryDetailBVTreeCallback& callback)
{
    TriangleBatch batch(mesh, poly, callback);
    if (poly.nodeCount == 0)
    {
        // Without a tree each triangle is handed over, even outside the box, so a callback must
        // not count on an overlap.
        for (uint32_t t = 0; t < poly.triCount; ++t)
            batch.Add(int32_t(poly.triBase + t));
        batch.Flush();
        return;
    }
    int32_t i = 0;
    while (i < int32_t(poly.nodeCount))
    {
        const DetailBVNode& node = mesh.nodes[poly.nodeBase + i];
        // Height plays no part: only x and z are compared, and boxes that just touch count as
        // overlapping.
        const bool overlaps = !(boxMin.x > node.max.x || boxMax.x < node.min.x || boxMin.z > node.max.z || boxMax.z < node.min.z);
        const bool leaf = node.index >= 0;
        if (overlaps && leaf)
            batch.Add(int32_t(poly.triBase) + node.index);
        // Overlapping nodes and leaves lead to the next node in the run. A missed inner node has a
        // negative index, so subtracting it jumps forward.
        if (overlaps || leaf)
            ++i;
        else
            i -= node.index;
    }
    batch.Flush();
}

float PickDetailPolyHeight(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& point, float startHeight)
{
    // startHeight comes back unchanged when the query delivers no triangle.
    PickHeightCallback callback(point, startHeight);
    const Vector3f boxMin(point.x - kPickRadius, point.y, point.z - kPickRadius);
    const Vector3f boxMax(point.x + kPickRadius, point.y, point.z + kPickRadius);
    QueryDetailBVTree(mesh, poly, boxMin, boxMax, callback);
    return callback.GetHeight();
}

// Expects a convex clockwise outline of at least one point, relative to center. A returned mesh
// belongs to the caller, who frees it with DestroyClippedDetailMesh; null means that no triangle
// was left.
ClippedDetailMesh* ClipDetailMeshes(const DetailMesh& mesh, const Vector3f* points, int count, int32_t polygon,
    int32_t sourcePolygon, const Vector3f& center, float tolerance)
{
    dynamic_array<Plane> planes(kMemTempAlloc);
    planes.reserve(count);
    Vector3f boxMin = points[0];
    Vector3f boxMax = points[0];
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& from = points[k];
        const Vector3f& to = points[(k + 1) % count];
        // The planes are vertical, so they cut in x and z only and the pieces keep the slope of
        // the detail surface.
        planes.push_back(VerticalEdgePlane(from, to));
        boxMin = Vector3f(std::min(boxMin.x, from.x), std::min(boxMin.y, from.y), std::min(boxMin.z, from.z));
        boxMax = Vector3f(std::max(boxMax.x, from.x), std::max(boxMax.y, from.y), std::max(boxMax.z, from.z));
    }
    const Vector3f widen(2.0f * tolerance, 0.0f, 2.0f * tolerance);
    ClippedDetailMesh* clipped = NewObjectWithLabel<ClippedDetailMesh>(kMemTempAlloc);
    clipped->polygon = polygon;
    {
        // The block ends the welder's life before the vertices it was built on are moved; until
        // then points are compared relative to the centre.
        ClipCallback callback(planes, *clipped, tolerance);
        QueryDetailBVTree(mesh, mesh.polys[sourcePolygon], boxMin - widen, boxMax + widen, callback);
    }
    for (Vector3f& vertex : clipped->vertices)
        vertex = vertex + center;
    if (clipped->vertices.size() < 3 || clipped->indices.size() <= 2)
    {
        DestroyClippedDetailMesh(clipped);
        return nullptr;
    }
    return clipped;
}

void DestroyClippedDetailMesh(ClippedDetailMesh* clipped)
{
    if (clipped != nullptr)
        DeleteObjectWithLabel(clipped, kMemTempAlloc);
}
