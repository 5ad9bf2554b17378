#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Math/Vector3f.h"

struct NavMeshPoly;

// Welds positions closer than a tolerance onto one vertex of a caller's vertex array. Cells are ten
// tolerances wide and hashed into a power-of-two count of buckets, each a chain through the
// vertices (most recent first).
class VertexWelder
{
public:
    VertexWelder(dynamic_array<Vector3f>& vertices, float tolerance, int bucketCount);

    // Appends p and chains it into its bucket; no merging.
    int Add(const Vector3f& p);
    // The nearest vertex closer than the tolerance (a later one only when strictly nearer), else Add.
    int FindOrAdd(const Vector3f& p);
    void Reserve(int vertexCount) { m_Next.reserve(vertexCount); }

private:
    void CellOf(const Vector3f& p, int32_t cell[3]) const;
    int32_t BucketOf(const int32_t cell[3]) const;

    dynamic_array<Vector3f>& m_Vertices;
    float m_Tolerance;
    float m_CellSize;
    dynamic_array<int32_t> m_Next;   // per vertex, -1 ends a chain
    dynamic_array<int32_t> m_Heads;  // per bucket, -1 when empty
};

// A polygon of the tile being carved. neis[k] is the edge from vertex k to k + 1: 0 none, n + 1
// polygon n of this mesh.
struct DynamicPoly
{
    uint16_t neis[6];
    uint16_t verts[6];
    uint8_t vertCount;  // 3 to 6 in a finished mesh
    uint8_t carved;     // 1 when made by cutting
};

// The polygons of one tile while it is carved, in tile space relative to the tile centre: footprints
// are cut out of the polygons they apply to, what remains is covered by triangles merged back into
// convex polygons of at most six vertices, vertices closer than the tolerance weld, and degenerate
// polygons go. Heights and detail triangles are not its business.
class DynamicMesh
{
public:
    // A carve footprint: vertical planes (inside when normal . q + distance <= 0) and the baked
    // polygons it applies to.
    struct DetailHull
    {
        DetailHull();
        dynamic_array<Plane> planes;
        dynamic_array<int32_t> polygons;
    };

    // A piece of a cut polygon: up to six points, clockwise in x/z.
    struct Piece
    {
        Vector3f points[6];
        int count;
    };

    explicit DynamicMesh(float tolerance);

    void Init(int vertexCount, int polygonCount);
    int AddVertex(const Vector3f& p);
    int FindOrAddVertex(const Vector3f& p);
    void AddTilePoly(const NavMeshPoly& poly, int32_t source);
    // Welds the points and appends a carved polygon; false, and nothing added, when the mesh's
    // 16-bit indices would overflow.
    bool AddPoly(const Vector3f* points, int count, int32_t source);
    // The positions of a polygon's vertices in order; the count.
    int GetPolyPoints(int polygon, Vector3f* points) const;
    // True when any polygon was cut.
    bool ClipPolys(const DetailHull* footprints, int footprintCount);
    void Finalize();

    // The part of a convex polygon inside every plane of the hull, each point labelled with what its
    // arriving edge lies on: below kPlaneLabel the polygon vertex that edge ends at, else
    // kPlaneLabel + plane index. Storage grows with the point and plane counts.
    static void ClipToHull(const Vector3f* points, int count, const DetailHull& hull, float tolerance,
        dynamic_array<Vector3f>& inside, dynamic_array<int32_t>& labels);
    // Triangles covering the polygon outside the hull, from its inside part.
    static void TriangulateOutside(const Vector3f* outline, int outlineCount, const dynamic_array<Vector3f>& inside,
        const dynamic_array<int32_t>& labels, const DetailHull& hull, float tolerance, dynamic_array<Piece>& pieces);
    static void MergePieces(dynamic_array<Piece>& pieces);
    static bool TryMerge(const Piece& a, const Piece& b, Piece& merged);

    static constexpr int32_t kPlaneLabel = 0x80;

    int GetPolyCount() const { return int(m_Polys.size()); }
    int GetVertexCount() const { return int(m_Vertices.size()); }
    const DynamicPoly& GetPoly(int index) const { return m_Polys[index]; }
    int32_t GetPolySource(int index) const { return m_Sources[index]; }
    const Vector3f& GetVertex(int index) const { return m_Vertices[index]; }
    Vector3f& GetVertex(int index) { return m_Vertices[index]; }

private:
    void RemoveDegeneratePolys();
    void RemovePoly(int index);
    void RemoveDuplicateVertices();
    void CompactVertices();
    void BuildNeighbours();
    void MovePoly(int from, int to);

    float m_Tolerance;
    dynamic_array<DynamicPoly> m_Polys;
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_Sources;
    VertexWelder m_Welder;
};

// f(p, q, r) in x/z: positive when p, q, r turn clockwise.
inline float CarveTurnXZ(const Vector3f& p, const Vector3f& q, const Vector3f& r)
{
    return (q.z - p.z) * (r.x - p.x) - (q.x - p.x) * (r.z - p.z);
}
