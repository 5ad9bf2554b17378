/*
 * Cuts a set of volumes out of one navigation tile and writes what is left as a new blob. The
 * volumes are brought into the surface's frame and become footprints, against which the tile's
 * polygons are clipped; cut polygons then get their vertex heights back from the detail mesh. The
 * output takes two passes over the finalized polygons: the first counts detail vertices and
 * triangles so that one allocation can hold everything, the second fills it. Both passes must
 * choose the same case for each polygon: copied baked detail, clipped detail or a plain fan.
 */
#include "Modules/AI/carving/CarvedTileRebuild.h"

#include <cmath>
#include <cstring>

#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/carving/CarveHull.h"
#include "Modules/AI/carving/CarvingVolume.h"
#include "Modules/AI/carving/DetailMesh.h"
#include "Modules/AI/carving/DynamicMesh.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
constexpr float kBorderDistance = 0.01f;
// A squared distance: 1e-4 stands for 0.01, the same reach as kBorderDistance.
constexpr float kEdgeMaskDistanceSqr = 1e-4f;

Vector3f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector3f(m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
        m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
        m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3));
}

Vector3f TransformDirection(const Matrix4x4f& m, const Vector3f& d)
{
    return Vector3f(m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z,
        m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z,
        m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z);
}

// Kind and extents stay as they are, because the matrix holds only a rotation and a translation
// and so keeps lengths. The result is not yet relative to the tile centre; the hull functions are
// handed the centre for that.
CarvingVolume ToTileSpace(const CarvingVolume& volume, const Matrix4x4f& toSurface)
{
    CarvingVolume local = volume;
    local.position = TransformPoint(toSurface, volume.position);
    local.xAxis = TransformDirection(toSurface, volume.xAxis);
    local.yAxis = TransformDirection(toSurface, volume.yAxis);
    local.zAxis = TransformDirection(toSurface, volume.zAxis);
    local.bounds = TransformAABBSlow(volume.bounds, toSurface);
    return local;
}

bool OnBound(float a, float b, float bound)
{
    // The farther end decides, so an edge that touches the bound with one end only does not count.
    return std::fmax(std::fabs(a - bound), std::fabs(b - bound)) < kBorderDistance;
}

// The side code of an open edge that lies on the tile's bounds, else 0.
uint16_t BorderCode(const Vector3f& from, const Vector3f& to, const NavMeshDataHeader& header)
{
    // Outlines run clockwise in x/z, so the direction tells which side an edge faces. In the
    // square (0,0), (0,1), (1,1), (1,0) the edge from (1,1) to (1,0) has falling z and is the +x
    // side. An edge on a bound that runs the other way gets no code from it.
    if (to.z < from.z && OnBound(from.x, to.x, header.bmax[0]))
        return kNavMeshExtLink | kTileSidePosX;
    if (to.x > from.x && OnBound(from.z, to.z, header.bmax[2]))
        return kNavMeshExtLink | kTileSidePosZ;
    if (to.z > from.z && OnBound(from.x, to.x, header.bmin[0]))
        return kNavMeshExtLink | kTileSideNegX;
    if (to.x < from.x && OnBound(from.z, to.z, header.bmin[2]))
        return kNavMeshExtLink | kTileSideNegZ;
    return 0;
}

// Owns the clipped detail meshes of one rebuild, one slot per mesh polygon.
struct ClippedMeshes
{
    dynamic_array<ClippedDetailMesh*> meshes { kMemTempAlloc };
    ~ClippedMeshes()
    {
        // Runs on early returns too. Slots of polygons without a clipped mesh are null, which the
        // destroy function accepts.
        for (ClippedDetailMesh* mesh : meshes)
            DestroyClippedDetailMesh(mesh);
    }
};
}

CarveStatus RebuildCarvedTile(unsigned char*& blob, int32_t& byteSize, const unsigned char* baked, int32_t bakedSize,
    const CarvingVolume* volumes, int volumeCount, const Vector3f& surfacePosition, const Quaternionf& surfaceRotation,
    float height, float radius, float tolerance)
{
    blob = nullptr;
    byteSize = 0;
    if (volumeCount <= 0)
        return kCarveNothingToDo;
    // The counts and sections used below come from the blob, so it has to be validated before the
    // first cast.
    if (baked == nullptr || NavMeshStatusFailed(ValidateNavMeshData(baked, bakedSize)))
        return kCarveNotPossible;

    unsigned char* source = const_cast<unsigned char*>(baked);
    const NavMeshDataHeader& header = *reinterpret_cast<const NavMeshDataHeader*>(source);
    const NavMeshTileSections tile = GetNavMeshTileSections(source);
    // Detail mesh, hulls and clipping mesh all work relative to this point, and it is added back
    // when vertices are written. Small coordinates lose less float precision.
    const Vector3f center = (Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]) + Vector3f(header.bmax[0], header.bmax[1], header.bmax[2])) * 0.5f;

    DetailMesh detail;
    DecodeDetailMesh(detail, source, center);

    Matrix4x4f toSurface;
    toSurface.SetInverseRotationTranslation(surfacePosition, surfaceRotation);
    dynamic_array<DynamicMesh::DetailHull> footprints(kMemTempAlloc);
    dynamic_array<Plane> planes(kMemTempAlloc);
    planes.reserve(32);
    Vector3f points[kCarveMaxVolumePoints];
    for (int v = 0; v < volumeCount; ++v)
    {
        const CarvingVolume local = ToTileSpace(volumes[v], toSurface);
        const int pointCount = GetCarveVolumePoints(local, center, points);
        // A volume without a usable hull is skipped alone; the footprints of the others still
        // gather in one list.
        if (pointCount == 0 || !BuildCarveHull(planes, local, center, points, pointCount, height, radius))
            continue;
        BuildDetailHulls(footprints, planes, GetCarveSearchBox(local, center, height, radius), detail, header, center, tolerance);
    }

    DynamicMesh mesh(tolerance);
    // Vertices go in first and in baked order, since the tile's polygons refer to them by index.
    mesh.Init(header.vertCount, header.polyCount);
    for (int v = 0; v < header.vertCount; ++v)
        mesh.AddVertex(tile.verts[v] - center);
    for (int p = 0; p < header.polyCount; ++p)
        mesh.AddTilePoly(tile.polys[p], p);
    if (!mesh.ClipPolys(footprints.data(), int(footprints.size())))
        return kCarveNothingToDo;
    if (mesh.GetPolyCount() == 0)
        return kCarveRebuilt;

    // Vertices of cut polygons take their heights from the detail triangles of their source.
    dynamic_array<int32_t> heightSource(kMemTempAlloc);
    // -1 marks a vertex that no cut polygon uses, and it keeps its height. A vertex shared by
    // several cut polygons takes the source of the last one.
    heightSource.resize_initialized(mesh.GetVertexCount(), -1);
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
    {
        const DynamicPoly& poly = mesh.GetPoly(p);
        if (poly.carved)
            for (int v = 0; v < poly.vertCount; ++v)
                heightSource[poly.verts[v]] = mesh.GetPolySource(p);
    }
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
    {
        if (heightSource[v] == -1)
            continue;
        Vector3f& vertex = mesh.GetVertex(v);
        vertex.y = PickDetailPolyHeight(detail, detail.polys[heightSource[v]], vertex, vertex.y);
    }
    mesh.Finalize();
    // Read only now, because all that is sized or looped below must match the finalized mesh.
    const int polyCount = mesh.GetPolyCount();
    const int vertCount = mesh.GetVertexCount();
    if (polyCount == 0)
        return kCarveRebuilt;

    ClippedMeshes clipped;
    clipped.meshes.resize_initialized(polyCount, nullptr);
    int64_t detailVertCount = 0;
    int64_t detailTriCount = 0;
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicPoly& poly = mesh.GetPoly(p);
        const int32_t origin = mesh.GetPolySource(p);
        if (!poly.carved)
        {
            detailVertCount += tile.detailMeshes[origin].vertCount;
            detailTriCount += tile.detailMeshes[origin].triCount;
            continue;
        }
        if (poly.vertCount != detail.polys[origin].vertCount)
        {
            Vector3f outline[6];
            const int count = mesh.GetPolyPoints(p, outline);
            clipped.meshes[p] = ClipDetailMeshes(detail, outline, count, p, origin, center, tolerance);
        }
        // A null slot means a fan with no extra vertices and vertCount - 2 triangles, so 3 for
        // five corners. The second pass tests the same slot.
        if (clipped.meshes[p] != nullptr)
        {
            detailVertCount += clipped.meshes[p]->vertices.size();
            detailTriCount += clipped.meshes[p]->indices.size() / 3;
        }
        else
            detailTriCount += poly.vertCount - 2;
    }

    // Summed in 64 bits, so that the limit test sees the true size before it is narrowed to the
    // 32-bit byteSize. 12 is the size in bytes of one Vector3f.
    const int64_t size = int64_t(sizeof(NavMeshDataHeader)) + 12 * int64_t(vertCount) + int64_t(sizeof(NavMeshPoly)) * polyCount
        + int64_t(sizeof(NavMeshPolyDetail)) * polyCount + 12 * detailVertCount + int64_t(sizeof(NavMeshDetailTri)) * detailTriCount;
    if (size > INT32_MAX || detailVertCount > 0xFFFFFFFFll)
        return kCarveRebuilt;
    unsigned char* written = static_cast<unsigned char*>(AllocateWithLabel(uint64_t(size), 16, kMemAI, AllocateOptionMayFail, __FILE__, __LINE__));
    if (written == nullptr)
        return kCarveRebuilt;
    std::memset(written, 0, size_t(size));

    NavMeshDataHeader& out = *reinterpret_cast<NavMeshDataHeader*>(written);
    // Bounds and other settings carry over from the baked header. The new counts must be in place
    // before GetNavMeshTileSections is called on this blob, as it has only the header to find the
    // sections by.
    out = header;
    out.polyCount = polyCount;
    out.vertCount = vertCount;
    out.detailMeshCount = polyCount;
    out.detailVertCount = int32_t(detailVertCount);
    out.detailTriCount = int32_t(detailTriCount);
    // The baked tree describes the old polygons, and the size above leaves no room for one.
    out.bvNodeCount = 0;
    const NavMeshTileSections result = GetNavMeshTileSections(written);
    Vector3f* verts = const_cast<Vector3f*>(result.verts);
    NavMeshPolyDetail* details = const_cast<NavMeshPolyDetail*>(result.detailMeshes);
    Vector3f* detailVerts = const_cast<Vector3f*>(result.detailVerts);
    NavMeshDetailTri* detailTris = const_cast<NavMeshDetailTri*>(result.detailTris);

    for (int v = 0; v < vertCount; ++v)
        verts[v] = mesh.GetVertex(v) + center;
    uint32_t vertBase = 0;
    uint32_t triBase = 0;
    for (int p = 0; p < polyCount; ++p)
    {
        const DynamicPoly& poly = mesh.GetPoly(p);
        const int32_t origin = mesh.GetPolySource(p);
        NavMeshPoly& target = result.polys[p];
        const int n = poly.vertCount;
        std::memcpy(target.verts, poly.verts, sizeof(target.verts));
        std::memcpy(target.neis, poly.neis, sizeof(target.neis));
        target.area = tile.polys[origin].area;
        // One bit per area: area 3 gives 8. The mask keeps the shift below 32, so area 33 shares
        // the bit of area 1.
        target.flags = 1u << (target.area & 31);
        target.vertCount = poly.vertCount;
        // Only edges left without a neighbour can get a border code. The written vertices are used
        // because they include the centre again, as the header's bounds do.
        for (int e = 0; e < n; ++e)
            if (target.neis[e] == 0)
                target.neis[e] = BorderCode(verts[poly.verts[e]], verts[poly.verts[(e + 1) % n]], header);

        NavMeshPolyDetail& record = details[p];
        if (!poly.carved)
        {
            const NavMeshPolyDetail& bakedDetail = tile.detailMeshes[origin];
            record = { vertBase, triBase, bakedDetail.vertCount, bakedDetail.triCount };
            // Triangles can be copied unchanged because their indices count from the polygon's
            // first corner; only the bases in the record move.
            std::memcpy(detailVerts + vertBase, tile.detailVerts + bakedDetail.vertBase, 12 * size_t(bakedDetail.vertCount));
            std::memcpy(detailTris + triBase, tile.detailTris + bakedDetail.triBase, sizeof(NavMeshDetailTri) * bakedDetail.triCount);
        }
        else if (const ClippedDetailMesh* own = clipped.meshes[p])
        {
            const int count = int(own->vertices.size());
            record = { vertBase, triBase, uint16_t(count), uint16_t(own->indices.size() / 3) };
            dynamic_array<uint8_t> masks(kMemTempAlloc);
            // Bit e says that the vertex lies within 0.01 of outline edge e in x/z. A vertex at a
            // corner gets the bits of both edges that meet there.
            masks.resize_initialized(count, 0);
            for (int k = 0; k < count; ++k)
            {
                detailVerts[vertBase + k] = own->vertices[k];
                for (int e = 0; e < n; ++e)
                {
                    float along;
                    if (SegmentDistanceSqrXZ(own->vertices[k], verts[poly.verts[e]], verts[poly.verts[(e + 1) % n]], along) < kEdgeMaskDistanceSqr)
                        masks[k] |= uint8_t(1u << e);
                }
            }
            for (size_t t = 0; t + 2 < own->indices.size(); t += 3)
            {
                const uint16_t i0 = own->indices[t];
                const uint16_t i1 = own->indices[t + 1];
                const uint16_t i2 = own->indices[t + 2];
                NavMeshDetailTri& tri = detailTris[triBase + t / 3];
                // Indices below n mean the polygon's corners and higher ones its detail vertices,
                // so with n = 4 the clipped vertex 2 is written as 6.
                tri.v[0] = uint16_t(n + i0);
                tri.v[1] = uint16_t(n + i1);
                tri.v[2] = uint16_t(n + i2);
                // A triangle edge counts as outline when its ends share a bit: masks 3 and 2 share
                // bit 1. The flags 1, 4 and 16 belong to the edges v0-v1, v1-v2 and v2-v0.
                tri.edgeFlags = uint16_t(((masks[i0] & masks[i1]) ? 1 : 0) | ((masks[i1] & masks[i2]) ? 4 : 0) | ((masks[i2] & masks[i0]) ? 16 : 0));
            }
        }
        else
        {
            record = { 0, triBase, 0, uint16_t(n - 2) };
            for (int j = 0; j + 2 < n; ++j)
            {
                NavMeshDetailTri& tri = detailTris[triBase + j];
                tri.v[0] = 0;
                tri.v[1] = uint16_t(j + 1);
                tri.v[2] = uint16_t(j + 2);
                // In a fan around corner 0, v1-v2 is always an outline edge, v0-v1 only in the
                // first triangle and v2-v0 only in the last. Five corners give 5, 4 and 20; a lone
                // triangle gets 21.
                tri.edgeFlags = uint16_t(4 | (j == 0 ? 1 : 0) | (j == n - 3 ? 16 : 0));
            }
        }
        vertBase += record.vertCount;
        triBase += record.triCount;
    }
    // Set only once the blob is filled, so each earlier return leaves both outputs cleared. The
    // caller owns the blob from here.
    blob = written;
    byteSize = int32_t(size);
    return kCarveRebuilt;
}
