// A navigation tile blob as the loader hands it to the mesh: converted when its magic reads in
// the other byte order, then added beside a sound neighbour tile and an off-mesh connection, and
// read through the lookups and queries before it is removed again.
#include <cstring>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Word-aligned copy, as the serialized byte arrays are. Inputs whose header asks for another
    // size below 16 KB are cut or padded to it, so that mutated counts and indices reach the checks
    // behind the size rule. (Larger sound tiles only cost time: a tree naming one polygon in every
    // leaf over thousands of detail triangles is valid and slow.)
    std::vector<uint32_t> words((size + 3) / 4);
    if (size > 0)
        memcpy(words.data(), data, size);
    unsigned char* blob = reinterpret_cast<unsigned char*>(words.data());
    if (size >= sizeof(NavMeshDataHeader))
    {
        uint32_t magic;
        memcpy(&magic, blob, 4);
        const bool foreign = magic == kNavMeshMagicSwapped && NavMeshHeaderSwapEndian(blob);
        NavMeshDataHeader header;
        memcpy(&header, blob, sizeof(header));
        const int64_t wanted = NavMeshDataSizeFromHeader(header);
        if (wanted >= int64_t(sizeof(header)) && wanted < (1 << 14))
        {
            size = size_t(wanted);
            words.resize((size + 3) / 4);
            blob = reinterpret_cast<unsigned char*>(words.data());
        }
        if (foreign)
            NavMeshDataSwapEndian(blob, int(size));
    }

    static std::vector<uint8_t> neighbour = WriteNavMeshTile(MakeQuadGridTile(1, 0, 2, 1.0f, 0.0f));
    NavMesh mesh;
    NavMeshBuildSettings settings;
    settings.cellSize = 1.0f;
    settings.tileSize = 2;
    const int32_t surface = mesh.AddSurface(2, settings, Vector3f::zero, Quaternionf::identity);
    if (NavMeshStatusFailed(mesh.AddTile(neighbour.data(), int32_t(neighbour.size()), 0, surface, nullptr)))
        __builtin_trap();
    OffMeshConnectionParams params = {};
    params.startPos = Vector3f(0.5f, 0, 0.5f);
    params.endPos = Vector3f(2.5f, 0, 1.5f);
    params.up = Vector3f::yAxis;
    params.width = 1.0f;
    params.costModifier = -1;
    params.linkDirection = 1;
    params.flags = 1;
    mesh.AddOffMeshConnection(params, 0.5f, 0.5f);

    NavMeshPolyRef tileRef = 0;
    if (NavMeshStatusFailed(mesh.AddTile(blob, int32_t(size), 0, surface, &tileRef)))
        return 0;

    const NavMeshTile* tile = mesh.GetTileByRef(tileRef);
    const NavMeshDataHeader& header = *tile->header;
    const Vector3f low(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f high(header.bmax[0], header.bmax[1], header.bmax[2]);
    const Vector3f centre = (low + high) * 0.5f;
    const Vector3f extents(1.0f, 1.0f, 1.0f);
    const NavMeshQuery query(&mesh);
    const QueryFilter filter;
    NavMeshPolyRef nearest = 0;
    Vector3f point;
    query.FindNearestPoly(centre, extents, filter, &nearest, &point);
    mesh.FindNearestPoly(-1, Vector3f(1.0f, 0.0f, 0.5f), extents, &point);
    for (int32_t polygon = 0; polygon < header.polyCount && polygon < 64; ++polygon)
    {
        const NavMeshPolyRef ref = tileRef | NavMeshPolyRef(polygon);
        Vector3f vertices[6];
        NavMeshPolyRef neighbours[6 * 4];
        mesh.GetPolyGeometry(ref, vertices, neighbours, 4);
        float height;
        query.GetPolyHeight(ref, centre, &height);
        query.ClosestPointOnPoly(ref, centre, &point);
    }
    NavMeshPolyRef refs[16];
    float ranges[32];
    int count = 0;
    mesh.FindPolygonsOverlappingSegment(-1, low, high, 1.0f, refs, ranges, &count, 16);
    if (NavMeshStatusFailed(mesh.RemoveTile(tileRef, surface, nullptr, nullptr)))
        __builtin_trap();
    return 0;
}
