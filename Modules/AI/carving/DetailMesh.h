#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Vector3f.h"

// A baked polygon's share of the decoded detail mesh. Vertices are the polygon's own followed by
// its detail vertices; nodeCount is 0 when the polygon has no tree.
struct DetailMeshPoly
{
    uint32_t vertBase;
    uint32_t vertCount;
    uint32_t triBase;
    uint32_t triCount;
    uint32_t nodeBase;
    uint32_t nodeCount;
};

// index: in a leaf the triangle's number within its polygon; in an inner node minus the number of
// nodes below it.
struct DetailBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t index;
};

// The detail triangles of a baked tile decoded once per rebuild, in tile space relative to the tile
// centre. Triangles keep their baked index: four words each, three vertex numbers within the
// polygon's vertex list and the edge flags.
struct DetailMesh
{
    DetailMesh();
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles;
    dynamic_array<DetailMeshPoly> polys;
    dynamic_array<DetailBVNode> nodes;
};

// Receives the triangles a tree query finds, 1 to 32 global triangle indices per call.
class QueryDetailBVTreeCallback
{
public:
    virtual ~QueryDetailBVTreeCallback() = default;
    virtual void Process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles, int count) = 0;
};

// Clips each triangle it receives by convex planes and hands on what remains (possibly nothing).
class ClipDetailTrianglesCallback : public QueryDetailBVTreeCallback
{
public:
    explicit ClipDetailTrianglesCallback(const dynamic_array<Plane>& planes);
    void Process(const DetailMesh& mesh, const DetailMeshPoly& poly, const int32_t* triangles, int count) override;

protected:
    virtual void ProcessClipped(const dynamic_array<Vector3f>& points) = 0;

private:
    const dynamic_array<Plane>& m_Planes;
    dynamic_array<Vector3f> m_Points;
    dynamic_array<Vector3f> m_Scratch;
};

// The triangles of one cut polygon clipped to its new outline, in tile coordinates.
struct ClippedDetailMesh
{
    ClippedDetailMesh();
    int32_t polygon;  // the dynamic mesh polygon it belongs to
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> indices;  // three per triangle
};

// Decodes a blob in machine order (already validated); positions become relative to center.
// Polygons with more than six detail triangles get a tree.
void DecodeDetailMesh(DetailMesh& mesh, unsigned char* blob, const Vector3f& center);

struct DetailBVItem
{
    Vector3f min;
    Vector3f max;
    int32_t number;
};
void BuildDetailBVTree(dynamic_array<DetailBVNode>& nodes, DetailBVItem* items, int first, int end);

// Walks the polygon's triangles whose boxes overlap the query box in x/z (all of them without a
// tree), in batches of at most 32.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& boxMin, const Vector3f& boxMax,
    QueryDetailBVTreeCallback& callback);

// The height of the detail triangle under point, else of the nearest triangle edge within 0.1,
// else startHeight.
float PickDetailPolyHeight(const DetailMesh& mesh, const DetailMeshPoly& poly, const Vector3f& point, float startHeight);

// The source polygon's detail triangles clipped to the cut polygon's outline (points relative to
// center), welded with the tolerance. Null when fewer than 3 vertices or no triangle remain; the
// caller frees the result with DestroyClippedDetailMesh.
ClippedDetailMesh* ClipDetailMeshes(const DetailMesh& mesh, const Vector3f* points, int count, int32_t polygon,
    int32_t sourcePolygon, const Vector3f& center, float tolerance);
void DestroyClippedDetailMesh(ClippedDetailMesh* clipped);
