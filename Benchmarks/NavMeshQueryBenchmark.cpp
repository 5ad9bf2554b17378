/*
 * Builds the same terrain polygons into two navigation meshes, runs the same 10000 nearest-polygon
 * queries on each, and compares both time and answers. Each tile's points are generated once and
 * handed to two converters, one per mesh format, so differences in the results come from the
 * searches and not the geometry. The meshes and query points live in one static object, built on
 * first use and shared by both benchmarks and the agreement check. A failed build clears its ready
 * flag, which each user tests before querying.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Tools/DataBuilder/NavMeshTileWriter.h"

// NavMeshQuery::FindNearestPoly against Detour's dtNavMeshQuery::findNearestPoly on the same
// polygons: a 4 x 4-tile surface of 64 x 64 unit quads per tile over gentle terrain, each quad
// with a detail vertex at its centre, both meshes with BV trees.

namespace
{
const int kTilesPerSide = 4;
const int kQuadsPerSide = 64;
const float kCellSize = 0.25f;    // horizontal voxel: 4 per quad
const float kCellHeight = 0.01f;  // vertical voxel
const int kQueryCount = 10000;
// The search box is 4 units wide in x and z, so a query has to weigh about 25 one-unit quads. Its
// 4 units up and down exceed the largest offset of a query point from the terrain.
const Vector3f kHalfExtents(2.0f, 4.0f, 2.0f);

// Terrain height in vertical voxels at world (x, z).
unsigned short HeightVoxels(float x, float z)
{
    return (unsigned short)(100.0f + 40.0f * std::sin(x * 0.15f) + 30.0f * std::cos(z * 0.11f));
}

// The shared polygons of one tile: voxel vertices (Detour's input) and the same points as floats
// computed as Detour computes them, plus one detail vertex per quad.
struct TilePolygons
{
    std::vector<unsigned short> voxels;
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> centres;  // detail vertex of quad (row * 64 + column)
    Vector3f bmin;
    Vector3f bmax;
};

// Heights depend on world coordinates alone, so neighbouring tiles agree along their shared
// border: column 64 of tile 0 and column 0 of tile 1 both lie at x = 64. The vertices go row by
// row, 65 to a row, and must keep the order that the grid's polygon indices expect.
TilePolygons MakeTilePolygons(int tileX, int tileZ)
{
    TilePolygons tile;
    tile.bmin = Vector3f(float(tileX * kQuadsPerSide), 0.0f, float(tileZ * kQuadsPerSide));
    tile.bmax = tile.bmin + Vector3f(float(kQuadsPerSide), 3.0f, float(kQuadsPerSide));
    for (int row = 0; row <= kQuadsPerSide; ++row)
    {
        for (int column = 0; column <= kQuadsPerSide; ++column)
        {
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
            // Lifting the centre 0.05 above the terrain makes each quad a shallow pyramid, so the
            // nearest height depends on the detail triangles and not just on the four corners.
            tile.centres.push_back(Vector3f(x, HeightVoxels(x, z) * kCellHeight + 0.05f, z));
        }
    }
    return tile;
}

// Takes the grid's polygons and connectivity but replaces its points with the shared ones. The
// bounds are given explicitly so that both meshes use the same box.
std::vector<uint8_t> MakeVorelTile(int tileX, int tileZ, const TilePolygons& polygons)
{
    NavMeshTileSource source = MakeQuadGridTile(tileX, tileZ, kQuadsPerSide, 1.0f, 0.0f);
    source.vertices = polygons.vertices;
    source.detailVertices = polygons.centres;
    for (size_t quad = 0; quad < source.polygons.size(); ++quad)
    {
        NavMeshTileDetail detail;
        // Each quad owns one detail vertex and four triangles, so quad 10 starts at vertex 10 and
        // triangle 40.
        detail.vertBase = uint32_t(quad);
        detail.triBase = uint32_t(quad * 4);
        detail.vertCount = 1;
        detail.triCount = 4;
        source.detailMeshes.push_back(detail);
        // A fan around the centre: corners are numbered 0 to 3 and the detail vertex follows as 4,
        // giving (0,1,4), (1,2,4), (2,3,4) and (3,0,4).
        for (uint16_t k = 0; k < 4; ++k)
            source.detailTriangles.push_back({k, uint16_t((k + 1) % 4), 4, 1});
    }
    source.buildBVTree = true;
    // Detour derives its own BV quantization as 1 / cs, so this gives both trees the same scale, 4
    // steps per unit.
    source.bvQuantFactor = 1.0f / kCellSize;
    source.boundsGiven = true;
    source.bmin = polygons.bmin;
    source.bmax = polygons.bmax;
    return WriteNavMeshTile(source);
}

// Rewrites the grid in the layout dtCreateNavMeshData reads, and returns false if either building
// or adding the tile fails.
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
        // Each polygon takes 2 * nvp entries: six vertex indices, then six neighbours, with 0xFFFF
        // filling the unused slots.
        for (int k = 0; k < nvp; ++k)
            polys.push_back(k < 4 ? polygon.verts[k] : 0xFFFF);
        // The grid numbers neighbours from 1, with 0 for none, while Detour's input counts from 0:
        // 5 becomes 4. Edges marked with 0x8000 are written as having no neighbour; Detour's
        // nearest search goes through the BV tree and doesn't follow links.
        for (int k = 0; k < nvp; ++k)
            polys.push_back(k < 4 && polygon.neis[k] != 0 && (polygon.neis[k] & 0x8000) == 0 ? (unsigned short)(polygon.neis[k] - 1) : 0xFFFF);
        // Detour's default filter rejects polygons whose flags are 0, so some bit has to be set.
        flags.push_back(1);
        areas.push_back(0);
        // Vertex base, vertex count, triangle base, triangle count. Unlike the other format,
        // Detour's input repeats the four corners before the centre, so quad 10 gives 50, 5, 40,
        // 4. The bases are read before this quad's data is appended.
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

    dtNavMeshCreateParams params;
    // Zero leaves the optional inputs, such as off-mesh connections, empty.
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
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    // This affects Detour's answers: for a point directly over a polygon, only the height
    // difference beyond the climb counts as distance. A point 0.3 above counts as 0, one 0.9 above
    // as 0.5.
    params.walkableClimb = 0.4f;
    params.cs = kCellSize;
    params.ch = kCellHeight;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return false;
    // DT_TILE_FREE_DATA hands the buffer to the mesh once the tile is added, so it is released
    // along with the mesh.
    return dtStatusSucceed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr));
}

struct Meshes
{
    Meshes()
    {
        NavMeshBuildSettings settings;
        settings.cellSize = kCellSize;
        settings.tileSize = int(kQuadsPerSide / kCellSize);
        const int32_t surface = vorelMesh.AddSurface(kTilesPerSide * kTilesPerSide, settings, Vector3f::zero, Quaternionf::identity);

        detourMesh = dtAllocNavMesh();
        dtNavMeshParams params;
        memset(&params, 0, sizeof(params));
        params.tileWidth = float(kQuadsPerSide);
        params.tileHeight = float(kQuadsPerSide);
        params.maxTiles = kTilesPerSide * kTilesPerSide;
        // This is the limit per tile, 4096. With 32-bit references, 16 tiles take 4 bits and the
        // polygons 12, leaving 16 for the salt; Detour's init fails with fewer than 10, which
        // bounds how far these sizes can grow.
        params.maxPolys = kQuadsPerSide * kQuadsPerSide;
        ready = dtStatusSucceed(detourMesh->init(&params));

        for (int tileZ = 0; tileZ < kTilesPerSide; ++tileZ)
        {
            for (int tileX = 0; tileX < kTilesPerSide; ++tileX)
            {
                const TilePolygons polygons = MakeTilePolygons(tileX, tileZ);
                blobs.push_back(MakeVorelTile(tileX, tileZ, polygons));
                ready = ready && !NavMeshStatusFailed(vorelMesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surface, nullptr));
                ready = ready && AddDetourTile(*detourMesh, tileX, tileZ, polygons);
            }
        }
        detourQuery = dtAllocNavMeshQuery();
        ready = ready && dtStatusSucceed(detourQuery->init(detourMesh, 2048));

        std::mt19937 random(7);
        const float extent = float(kTilesPerSide * kQuadsPerSide);
        std::uniform_real_distribution<float> across(0.5f, extent - 0.5f);
        // Query points lie from 0.3 below to 1 above the terrain, on both sides of the 0.4 climb.
        std::uniform_real_distribution<float> above(-0.3f, 1.0f);
        for (int query = 0; query < kQueryCount; ++query)
        {
            const float x = across(random);
            const float z = across(random);
            points.push_back(Vector3f(x, HeightVoxels(x, z) * kCellHeight + above(random), z));
        }
    }

    ~Meshes()
    {
        // The query keeps a pointer to the mesh, so it is freed first.
        dtFreeNavMeshQuery(detourQuery);
        dtFreeNavMesh(detourMesh);
    }

    // Declared before vorelMesh and so destroyed after it: the bytes passed to AddTile outlive the
    // mesh. Appending to the deque doesn't move the earlier blobs.
    std::deque<std::vector<uint8_t>> blobs;
    NavMesh vorelMesh;
    dtNavMesh* detourMesh = nullptr;
    dtNavMeshQuery* detourQuery = nullptr;
    std::vector<Vector3f> points;
    bool ready = false;
};

Meshes& GetMeshes()
{
    static Meshes meshes;
    return meshes;
}

void FindNearestPoly_NavMeshQuery(benchmark::State& state)
{
    Meshes& meshes = GetMeshes();
    if (!meshes.ready)
    {
        state.SkipWithError("the meshes could not be built");
        return;
    }
    const NavMeshQuery query(&meshes.vorelMesh);
    const QueryFilter filter;
    // Starts after the query and filter exist, so their construction isn't counted. PrintLimits
    // looks the result up by this same name.
    AllocatorCounterWatch watch("FindNearestPoly_NavMeshQuery");
    for (auto _ : state)
    {
        for (const Vector3f& point : meshes.points)
        {
            NavMeshPolyRef ref;
            Vector3f nearest;
            query.FindNearestPoly(point, kHalfExtents, filter, &ref, &nearest);
            benchmark::DoNotOptimize(ref);
            benchmark::DoNotOptimize(nearest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueryCount);
}

void FindNearestPoly_Detour(benchmark::State& state)
{
    Meshes& meshes = GetMeshes();
    if (!meshes.ready)
    {
        state.SkipWithError("the meshes could not be built");
        return;
    }
    dtQueryFilter filter;
    for (auto _ : state)
    {
        for (const Vector3f& point : meshes.points)
        {
            dtPolyRef ref;
            float nearest[3];
            // Detour reads three consecutive floats from each pointer, which relies on x, y and z
            // lying side by side in Vector3f.
            meshes.detourQuery->findNearestPoly(&point.x, &kHalfExtents.x, &filter, &ref, nearest);
            benchmark::DoNotOptimize(ref);
            benchmark::DoNotOptimize(nearest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueryCount);
}

BENCHMARK(FindNearestPoly_NavMeshQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindNearestPoly_Detour)->Unit(benchmark::kMicrosecond);

// Plain average of the corners; count must be above zero, as it is the divisor.
Vector3f PolygonCentre(const Vector3f* vertices, int count)
{
    Vector3f sum = Vector3f::zero;
    for (int k = 0; k < count; ++k)
        sum = sum + vertices[k];
    return sum / float(count);
}

// Squared x-z distance from p to the polygon's outline.
float OutlineDistanceSqrXZ(const Vector3f& p, const Vector3f* vertices, int count)
{
    float best = 1e30f;
    // j trails i by one and starts at the last vertex, so the closing edge comes first: for a
    // quad, 3-0, 0-1, 1-2, 2-3.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        float t;
        best = std::fmin(best, SegmentDistanceSqrXZ(p, vertices[j], vertices[i], t));
    }
    return best;
}

// Both searches answer every query point: the same polygon (compared by its centre) and nearest
// points within 1e-3. Where the polygons differ the point lies on the edge the two share, so both
// are equally near; those ties are counted apart.
void PrintAgreement()
{
    Meshes& meshes = GetMeshes();
    if (!meshes.ready)
        return;
    const NavMeshQuery query(&meshes.vorelMesh);
    const QueryFilter filter;
    const dtQueryFilter detourFilter;
    int found = 0, samePolygon = 0, edgeTies = 0, closePoints = 0;
    for (const Vector3f& point : meshes.points)
    {
        NavMeshPolyRef ref = 0;
        Vector3f nearest;
        query.FindNearestPoly(point, kHalfExtents, filter, &ref, &nearest);
        dtPolyRef detourRef = 0;
        Vector3f detourNearest;
        meshes.detourQuery->findNearestPoly(&point.x, &kHalfExtents.x, &detourFilter, &detourRef, &detourNearest.x);
        // A query that either search leaves unanswered is dropped here and shows up only as a
        // lower found count.
        if (ref == 0 || detourRef == 0)
            continue;
        ++found;
        Vector3f vertices[6];
        const Vector3f centre = PolygonCentre(vertices, meshes.vorelMesh.GetPolyGeometry(ref, vertices, nullptr, 0));
        const dtMeshTile* detourTile = nullptr;
        const dtPoly* detourPoly = nullptr;
        // This call doesn't validate the reference, so it needs one that came from this same mesh
        // and isn't 0.
        meshes.detourMesh->getTileAndPolyByRefUnsafe(detourRef, &detourTile, &detourPoly);
        Vector3f detourCentre = Vector3f::zero;
        for (int k = 0; k < detourPoly->vertCount; ++k)
        {
            const float* v = &detourTile->verts[detourPoly->verts[k] * 3];
            detourCentre = detourCentre + Vector3f(v[0], v[1], v[2]);
        }
        detourCentre = detourCentre / float(detourPoly->vertCount);
        const int vertexCount = meshes.vorelMesh.GetPolyGeometry(ref, vertices, nullptr, 0);
        // References from the two meshes can't be compared directly. The limit is 1e-4 units,
        // while neighbouring centres are at least one unit apart, so different quads can't pass as
        // the same.
        if (SqrMagnitude(centre - detourCentre) < 1e-8f)
            ++samePolygon;
        else if (OutlineDistanceSqrXZ(point, vertices, vertexCount) < 1e-6f)
            ++edgeTies;
        closePoints += Magnitude(nearest - detourNearest) <= 1e-3f ? 1 : 0;
    }
    printf("Agreement over %d queries: both found %d, same polygon %d, a neighbour across the edge the point lies on %d, nearest points within 1e-3 %d\n",
        kQueryCount, found, samePolygon, edgeTies, closePoints);
}

void PrintLimits(const MedianCollector& times)
{
    // Runs after the benchmarks have been timed, so its extra queries don't affect the medians.
    PrintAgreement();
    printf("Allocator counters over the NavMeshQuery loops: %s\n", AllocatorCountersMoved("FindNearestPoly_NavMeshQuery") ? "MOVED" : "unchanged");
    times.PrintRatioWithinLimit("10000 FindNearestPoly calls, 4x4 tiles of 64x64 quads, NavMeshQuery vs Detour", "FindNearestPoly_Detour", "FindNearestPoly_NavMeshQuery", 1.3);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
