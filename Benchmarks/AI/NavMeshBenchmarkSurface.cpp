/*
 * Builds one hilly surface twice, as our NavMesh and as a Detour mesh, so that benchmarks can run
 * both on equal ground. Each tile's vertices, quad centres and bounds are computed once and handed
 * to both tile writers, which take their quads and neighbour links from the same MakeQuadGridTile
 * grid. BuildBenchmarkSurface adds the tiles in pairs and stops at the first failure. The vertex
 * order made here must stay that of the grid, because the grid's polygon indices are used to look
 * the vertices up.
 */
#include "Benchmarks/AI/NavMeshBenchmarkSurface.h"

#include <cmath>
#include <cstring>

#include "Modules/AI/navmesh/NavMesh.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

// Height in voxels, to be multiplied by kCellHeight. The waves keep it between 30 and 170, so the
// cast never sees a negative number; the fraction is cut off. At x = 0, z = 0 it is 100 + 0 + 30 =
// 130.
unsigned short HeightVoxels(float x, float z)
{
    return (unsigned short)(100.0f + 40.0f * std::sin(x * 0.15f) + 30.0f * std::cos(z * 0.11f));
}

// Heights are sampled at world coordinates, not tile-local ones, so two tiles that share an edge
// get equal heights along it and their borders meet.
TilePolygons MakeTilePolygons(int tileX, int tileZ)
{
    TilePolygons tile;
    tile.bmin = Vector3f(float(tileX * kQuadsPerSide), 0.0f, float(tileZ * kQuadsPerSide));
    tile.bmax = tile.bmin + Vector3f(float(kQuadsPerSide), 3.0f, float(kQuadsPerSide));
    for (int row = 0; row <= kQuadsPerSide; ++row)
    {
        for (int column = 0; column <= kQuadsPerSide; ++column)
        {
            // Four voxels to a quad. This fits the one-unit quads and the tile bounds only while
            // kCellSize is 0.25.
            const unsigned short vx = (unsigned short)(column * 4);
            const unsigned short vz = (unsigned short)(row * 4);
            const float x = tile.bmin.x + vx * kCellSize;
            const float z = tile.bmin.z + vz * kCellSize;
            const unsigned short vy = HeightVoxels(x, z);
            tile.voxels.insert(tile.voxels.end(), {vx, vy, vz});
            tile.vertices.push_back(Vector3f(x, tile.bmin.y + vy * kCellHeight, z));
        }
    }
    for (int row = 0; row < kQuadsPerSide; ++row)
    {
        for (int column = 0; column < kQuadsPerSide; ++column)
        {
            const float x = tile.bmin.x + float(column) + 0.5f;
            const float z = tile.bmin.z + float(row) + 0.5f;
            // One centre per quad in polygon order, lifted 0.05 above the sampled height.
            tile.centres.push_back(Vector3f(x, HeightVoxels(x, z) * kCellHeight + 0.05f, z));
        }
    }
    return tile;
}

std::vector<uint8_t> MakeVorelTile(int tileX, int tileZ, const TilePolygons& polygons)
{
    NavMeshTileSource source = MakeQuadGridTile(tileX, tileZ, kQuadsPerSide, 1.0f, 0.0f);
    source.vertices = polygons.vertices;
    source.detailVertices = polygons.centres;
    for (size_t quad = 0; quad < source.polygons.size(); ++quad)
    {
        NavMeshTileDetail detail;
        // Only the centre is stored as a detail vertex, so quad 3 has vertex base 3 and triangle
        // base 12.
        detail.vertBase = uint32_t(quad);
        detail.triBase = uint32_t(quad * 4);
        detail.vertCount = 1;
        detail.triCount = 4;
        source.detailMeshes.push_back(detail);
        // A fan around the centre: indices 0 to 3 are the quad's corners and 4 is the first detail
        // vertex, giving (0, 1, 4), (1, 2, 4), (2, 3, 4) and (3, 0, 4).
        for (uint16_t k = 0; k < 4; ++k)
            source.detailTriangles.push_back({k, uint16_t((k + 1) % 4), 4, 1});
    }
    source.buildBVTree = true;
    source.bvQuantFactor = 1.0f / kCellSize;
    source.boundsGiven = true;
    source.bmin = polygons.bmin;
    source.bmax = polygons.bmax;
    return WriteNavMeshTile(source);
}

bool CreateDetourTile(dtNavMesh& mesh, dtNavMeshCreateParams& params)
{
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.4f;
    params.cs = kCellSize;
    params.ch = kCellHeight;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return false;
    // With DT_TILE_FREE_DATA the mesh owns the data once the tile is added, and frees it with the
    // tile.
    return dtStatusSucceed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr));
}

// Returns null when allocation or init fails. The zeroed origin puts tile (0, 0) at the world
// origin, where MakeTilePolygons places it. Tile and polygon limits share the bits of a polygon
// reference, so init can refuse limits that are too large together.
dtNavMesh* CreateDetourMesh(int tilesPerSide, int quadsPerSide)
{
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshParams params;
    memset(&params, 0, sizeof(params));
    params.tileWidth = float(quadsPerSide);
    params.tileHeight = float(quadsPerSide);
    params.maxTiles = tilesPerSide * tilesPerSide;
    params.maxPolys = quadsPerSide * quadsPerSide;
    if (mesh != nullptr && !dtStatusSucceed(mesh->init(&params)))
    {
        dtFreeNavMesh(mesh);
        return nullptr;
    }
    return mesh;
}

bool AddDetourTile(dtNavMesh& mesh, int tileX, int tileZ, const TilePolygons& polygons)
{
    const int nvp = 6;
    const NavMeshTileSource grid = MakeQuadGridTile(tileX, tileZ, kQuadsPerSide, 1.0f, 0.0f);
    std::vector<unsigned short> polys;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas;
    std::vector<unsigned int> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<unsigned char> detailTris;
    for (size_t quad = 0; quad < grid.polygons.size(); ++quad)
    {
        const NavMeshTilePolygon& polygon = grid.polygons[quad];
        // Each polygon takes twelve entries: six vertex slots, then six neighbour slots, with
        // 0xFFFF in the unused ones.
        for (int k = 0; k < nvp; ++k)
            polys.push_back(k < 4 ? polygon.verts[k] : 0xFFFF);
        for (int k = 0; k < nvp; ++k)
        {
            // Tile borders stay portals, so Detour links the tiles as our mesh does: Detour's
            // portal directions are 0 -x, 1 +z, 2 +x, 3 -z.
            static const unsigned short kPortalDirection[8] = {2, 0, 1, 0, 0, 0, 3, 0};
            unsigned short nei = 0xFFFF;
            // Our neighbour value is 0 for none, index + 1 inside the tile, or 0x8000 with a side
            // for a tile border. So 5 becomes polygon 4, 0x8002 becomes 0x8001 (+z), and 0 stays
            // 0xFFFF, a wall.
            if (k < 4 && polygon.neis[k] != 0)
                nei = (polygon.neis[k] & 0x8000) ? (unsigned short)(0x8000 | kPortalDirection[polygon.neis[k] & 7]) : (unsigned short)(polygon.neis[k] - 1);
            polys.push_back(nei);
        }
        // Detour's default filter passes only polygons that share a flag with its include mask, so
        // a polygon with no flags could not be walked.
        flags.push_back(1);
        areas.push_back(0);
        // Both bases are read before this quad's data is appended. Quad 2 gets vertex base 10 and
        // triangle base 8. Unlike our tile, Detour's input lists the four corners ahead of the
        // centre, hence 5 vertices.
        detailMeshes.insert(detailMeshes.end(), {unsigned(detailVerts.size() / 3), 5u, unsigned(detailTris.size() / 4), 4u});
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f& v = polygons.vertices[polygon.verts[k]];
            detailVerts.insert(detailVerts.end(), {v.x, v.y, v.z});
        }
        const Vector3f& centre = polygons.centres[quad];
        detailVerts.insert(detailVerts.end(), {centre.x, centre.y, centre.z});
        for (unsigned char k = 0; k < 4; ++k)
            detailTris.insert(detailTris.end(), {k, (unsigned char)((k + 1) % 4), 4, 1});
    }

    // Holds pointers into the local vectors above, which therefore have to live until
    // CreateDetourTile returns. Zeroing leaves the tile without off-mesh connections.
    dtNavMeshCreateParams params;
    memset(&params, 0, sizeof(params));
    params.verts = polygons.voxels.data();
    params.vertCount = int(polygons.voxels.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = int(grid.polygons.size());
    params.nvp = nvp;
    params.detailMeshes = detailMeshes.data();
    params.detailVerts = detailVerts.data();
    params.detailVertsCount = int(detailVerts.size() / 3);
    params.detailTris = detailTris.data();
    params.detailTriCount = int(detailTris.size() / 4);
    params.tileX = tileX;
    params.tileY = tileZ;
    memcpy(params.bmin, &polygons.bmin.x, sizeof(params.bmin));
    memcpy(params.bmax, &polygons.bmax.x, sizeof(params.bmax));
    return CreateDetourTile(mesh, params);
}

// Returns false at the first tile that either mesh refuses. *detourMesh may then be null or partly
// filled, and in either case it is the caller's to free.
bool BuildBenchmarkSurface(NavMesh& vorelMesh, std::deque<std::vector<uint8_t>>& blobs, dtNavMesh** detourMesh)
{
    NavMeshBuildSettings settings;
    settings.cellSize = kCellSize;
    settings.tileSize = int(kQuadsPerSide / kCellSize);
    const int32_t surface = vorelMesh.AddSurface(kTilesPerSide * kTilesPerSide, settings, Vector3f::zero, Quaternionf::identity);

    *detourMesh = CreateDetourMesh(kTilesPerSide, kQuadsPerSide);
    bool ready = *detourMesh != nullptr;
    for (int tileZ = 0; tileZ < kTilesPerSide && ready; ++tileZ)
    {
        for (int tileX = 0; tileX < kTilesPerSide && ready; ++tileX)
        {
            const TilePolygons polygons = MakeTilePolygons(tileX, tileZ);
            // A deque keeps its elements in place as it grows, so the blobs already handed to
            // AddTile do not move. The caller owns them.
            blobs.push_back(MakeVorelTile(tileX, tileZ, polygons));
            ready = !NavMeshStatusFailed(vorelMesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surface, nullptr));
            ready = ready && AddDetourTile(**detourMesh, tileX, tileZ, polygons);
        }
    }
    return ready;
}
