/*
 * Times two groups of navigation queries, each run by NavMeshQuery and by Detour on the same
 * input, and prints how closely the answers agree. Each group has one fixture, built on first use,
 * that owns both meshes, their query objects and the seeded random inputs; benchmarks and
 * agreement reports share it. Setup thus stays outside the timed loops, and a fixture that failed
 * to build makes its benchmarks skip and its report return. The maze tiles for both meshes come
 * from one source, so polygon indices match and references can be translated between them. The
 * reports and time limits run from the hook main passes to RunBenchmarks.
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

#include "Benchmarks/AI/NavMeshBenchmarkSurface.h"
#include "Benchmarks/BenchmarkSupport.h"
#include "Modules/AI/NavMeshGeometry.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

// NavMeshQuery::FindNearestPoly against Detour's dtNavMeshQuery::findNearestPoly on the same
// polygons: a 4 x 4-tile surface of 64 x 64 unit quads per tile over gentle terrain, each quad
// with a detail vertex at its centre, both meshes with BV trees.
//
// The path queries (the sliced search run to its end, GetPath, FindStraightPath and a Raycast)
// against Detour's findPath, findStraightPath and raycast over a flat 2 x 2-tile maze of unit
// quads, walled as a spanning-tree maze with a share of its walls opened again for loops.

namespace
{
const int kQueryCount = 10000;
// Half sizes of the search box. Query points lie from 0.3 below to 1.0 above the terrain height,
// so 4.0 vertically leaves ample room, and the box spans 4 x 4 unit quads in x and z.
const Vector3f kHalfExtents(2.0f, 4.0f, 2.0f);

// Fixture of the nearest-polygon benchmarks. Check ready before using anything in it: after a
// failed build the Detour mesh may be null or partly filled.
struct Meshes
{
    Meshes()
    {
        ready = BuildBenchmarkSurface(vorelMesh, blobs, &detourMesh);
        detourQuery = dtAllocNavMeshQuery();
        // The short circuit keeps init from being handed a null mesh after a failed build.
        ready = ready && dtStatusSucceed(detourQuery->init(detourMesh, 2048));

        // The fixed seed gives both searches, and repeated runs, the same points. The terrain is 4
        // * 64 = 256 units wide, so x and z fall in 0.5 to 255.5, half a unit inside its border.
        std::mt19937 random(7);
        const float extent = float(kTilesPerSide * kQuadsPerSide);
        std::uniform_real_distribution<float> across(0.5f, extent - 0.5f);
        std::uniform_real_distribution<float> above(-0.3f, 1.0f);
        for (int query = 0; query < kQueryCount; ++query)
        {
            const float x = across(random);
            const float z = across(random);
            // Voxel height times 0.01 gives world height: 250 voxels is 2.5, and an offset of 0.4
            // puts the query point at 2.9.
            points.push_back(Vector3f(x, HeightVoxels(x, z) * kCellHeight + above(random), z));
        }
    }

    ~Meshes()
    {
        // The query goes first because it refers to the mesh.
        dtFreeNavMeshQuery(detourQuery);
        dtFreeNavMesh(detourMesh);
    }

    // Declared before vorelMesh so that it is destroyed after it: the mesh's tiles live in these
    // buffers.
    std::deque<std::vector<uint8_t>> blobs;
    NavMesh vorelMesh;
    dtNavMesh* detourMesh = nullptr;
    dtNavMeshQuery* detourQuery = nullptr;
    std::vector<Vector3f> points;
    bool ready = false;
};

Meshes& GetMeshes()
{
    // Built by whichever caller comes first, so PrintAgreement works even when the command line
    // filters the benchmarks out.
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
    // Started after the mesh, query and filter exist, so their construction is not counted.
    // PrintLimits looks the result up by this exact string.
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
    // Each iteration runs the whole point list, so the reported rate is per query, not per pass
    // over 10000 points.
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
            // Passing &point.x as a float array relies on Vector3f holding x, y and z as
            // consecutive floats.
            meshes.detourQuery->findNearestPoly(&point.x, &kHalfExtents.x, &filter, &ref, nearest);
            benchmark::DoNotOptimize(ref);
            benchmark::DoNotOptimize(nearest);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueryCount);
}

// The function names become the benchmark names, which PrintLimits repeats as strings; rename them
// together.
BENCHMARK(FindNearestPoly_NavMeshQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindNearestPoly_Detour)->Unit(benchmark::kMicrosecond);

// Mean of the vertices, not the area centroid. That is enough to tell polygons apart, and the
// vertex order does not matter. count must be positive because the sum is divided by it.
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
    // j trails i and starts at the last vertex, so the closing edge is included: four vertices
    // give the edges 3-0, 0-1, 1-2 and 2-3.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        // The call needs somewhere to put this value; only the distance is used.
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
        // A point missed by either search enters none of the tallies, so the later counts are to
        // be read against found, not against kQueryCount.
        if (ref == 0 || detourRef == 0)
            continue;
        ++found;
        Vector3f vertices[6];
        // GetPolyGeometry fills vertices and returns their count before PolygonCentre's body runs,
        // so the buffer is ready when it is read.
        const Vector3f centre = PolygonCentre(vertices, meshes.vorelMesh.GetPolyGeometry(ref, vertices, nullptr, 0));
        const dtMeshTile* detourTile = nullptr;
        const dtPoly* detourPoly = nullptr;
        // The Unsafe variant skips validation of the reference, which is acceptable here because
        // detourRef is nonzero and was just returned by this mesh's own query.
        meshes.detourMesh->getTileAndPolyByRefUnsafe(detourRef, &detourTile, &detourPoly);
        Vector3f detourCentre = Vector3f::zero;
        for (int k = 0; k < detourPoly->vertCount; ++k)
        {
            // Detour stores vertices as a flat float array, three per vertex: index 5 starts at
            // float 15.
            const float* v = &detourTile->verts[detourPoly->verts[k] * 3];
            detourCentre = detourCentre + Vector3f(v[0], v[1], v[2]);
        }
        detourCentre = detourCentre / float(detourPoly->vertCount);
        const int vertexCount = meshes.vorelMesh.GetPolyGeometry(ref, vertices, nullptr, 0);
        // The limits are squared distances: 1e-8 means centres within 1e-4, and the 1e-6 below
        // means the point is within 1e-3 of our polygon's outline. A pair that passes neither test
        // shows up only as the gap between found and the two counts.
        if (SqrMagnitude(centre - detourCentre) < 1e-8f)
            ++samePolygon;
        else if (OutlineDistanceSqrXZ(point, vertices, vertexCount) < 1e-6f)
            ++edgeTies;
        // Counted for differing polygons as well, since two neighbours can give the same nearest
        // point on their common edge.
        closePoints += Magnitude(nearest - detourNearest) <= 1e-3f ? 1 : 0;
    }
    printf("Agreement over %d queries: both found %d, same polygon %d, a neighbour across the edge the point lies on %d, nearest points within 1e-3 %d\n",
        kQueryCount, found, samePolygon, edgeTies, closePoints);
}


const int kMazeTiles = 2;
const int kMazeQuads = 24;  // per tile side
// 2 * 24 = 48 cells per side, 2304 in all. kMaxNodes at 4096 exceeds that, so the node pool has
// room for a node per quad.
const int kMazeCells = kMazeTiles * kMazeQuads;
const int kPairCount = 1000;
const int kMaxNodes = 4096;
// Capacity of every path buffer below. It is smaller than the 2304 cells, so a corridor that
// visited nearly all of them would not fit.
const int kMaxPath = 1024;

// Which neighbour steps of the maze's cells are open: +x and +z from each cell.
struct MazeLayout
{
    // Each wall is stored once, at the cell with the lower coordinate, so the two sides of a wall
    // cannot disagree.
    std::vector<uint8_t> openPosX = std::vector<uint8_t>(kMazeCells * kMazeCells, 0);
    std::vector<uint8_t> openPosZ = std::vector<uint8_t>(kMazeCells * kMazeCells, 0);

    // Takes a unit step along one axis. From cell 5 a step of -1 in x reads the entry of min(5, 4)
    // = 4, the same one cell 4 reads for +1. Steps out of the grid count as closed, which walls in
    // the maze's outer border.
    bool Open(int cx, int cz, int dx, int dz) const
    {
        const int nx = cx + dx;
        const int nz = cz + dz;
        if (nx < 0 || nz < 0 || nx >= kMazeCells || nz >= kMazeCells)
            return false;
        if (dx != 0)
            return openPosX[cz * kMazeCells + std::min(cx, nx)] != 0;
        return openPosZ[std::min(cz, nz) * kMazeCells + cx] != 0;
    }
};

// Carves the maze by depth-first search with an explicit stack. Each cell is entered once through
// one opened wall, so 2303 openings join all 2304 cells and any start can reach any end.
MazeLayout MakeMaze()
{
    MazeLayout maze;
    std::mt19937 random(11);
    std::vector<uint8_t> visited(kMazeCells * kMazeCells, 0);
    std::vector<int> stack = {0};
    visited[0] = 1;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty())
    {
        const int cell = stack.back();
        const int cx = cell % kMazeCells;
        const int cz = cell / kMazeCells;
        int choices[4];
        int choiceCount = 0;
        for (int k = 0; k < 4; ++k)
        {
            const int nx = cx + steps[k][0];
            const int nz = cz + steps[k][1];
            if (nx >= 0 && nz >= 0 && nx < kMazeCells && nz < kMazeCells && !visited[nz * kMazeCells + nx])
                choices[choiceCount++] = k;
        }
        // Dead end: drop the cell and resume from the one below it, which is still on the stack
        // because moving on only pushes.
        if (choiceCount == 0)
        {
            stack.pop_back();
            continue;
        }
        const int k = choices[random() % choiceCount];
        const int nx = cx + steps[k][0];
        const int nz = cz + steps[k][1];
        // Records the opening at the lower cell, the same indexing Open uses to read it.
        if (steps[k][0] != 0)
            maze.openPosX[cz * kMazeCells + std::min(cx, nx)] = 1;
        else
            maze.openPosZ[std::min(cz, nz) * kMazeCells + cx] = 1;
        visited[nz * kMazeCells + nx] = 1;
        stack.push_back(nz * kMazeCells + nx);
    }
    // Loops: open a share of the remaining walls.
    std::uniform_real_distribution<float> chance(0.0f, 1.0f);
    // Only closed entries draw a random number, because of the short circuit. Entries on the far
    // border can be opened too, without effect: Open rejects a step out of the grid before it
    // looks them up.
    for (uint8_t& open : maze.openPosX)
        open = open || chance(random) < 0.3f;
    for (uint8_t& open : maze.openPosZ)
        open = open || chance(random) < 0.3f;
    return maze;
}

// One maze tile: the quad grid with closed steps turned into walls, tile borders kept as portals
// where the step across is open.
NavMeshTileSource MakeMazeTile(const MazeLayout& maze, int tileX, int tileZ)
{
    NavMeshTileSource source = MakeQuadGridTile(tileX, tileZ, kMazeQuads, 1.0f, 0.0f);
    const int steps[4][2] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};  // the quad edges' order
    for (int row = 0; row < kMazeQuads; ++row)
    {
        for (int column = 0; column < kMazeQuads; ++column)
        {
            // Polygons are addressed row by row, the same order VorelRefAt uses to compute a
            // polygon's index.
            NavMeshTilePolygon& polygon = source.polygons[row * kMazeQuads + column];
            // From tile to maze coordinates: column 3 of tile 1 is cell 27.
            const int cx = tileX * kMazeQuads + column;
            const int cz = tileZ * kMazeQuads + row;
            for (int k = 0; k < 4; ++k)
            {
                // Zero marks an edge without a neighbour; open steps keep the link the grid gave
                // them. The cell on the other side, even in another tile, asks Open about the same
                // entry and is closed too.
                if (!maze.Open(cx, cz, steps[k][0], steps[k][1]))
                    polygon.neis[k] = 0;
            }
        }
    }
    return source;
}

// Rewrites a maze tile in Detour's build format. Polygons keep their order, which DetourRefOf and
// PrintPathAgreement rely on to carry a polygon index from one mesh to the other.
bool AddDetourMazeTile(dtNavMesh& mesh, const NavMeshTileSource& source)
{
    const int nvp = 6;
    std::vector<unsigned short> voxels;
    for (const Vector3f& v : source.vertices)
    {
        // Vertices become voxels relative to the tile's corner: x = 30 in tile 1 gives (30 - 24) /
        // 0.25 = 24. Rounding keeps a small float error from dropping a vertex into the voxel
        // below. The height is 0 because the maze is flat.
        voxels.insert(voxels.end(), {(unsigned short)std::lround((v.x - source.x * kMazeQuads) / kCellSize), 0,
            (unsigned short)std::lround((v.z - source.y * kMazeQuads) / kCellSize)});
    }
    std::vector<unsigned short> polys;
    std::vector<unsigned short> flags;
    std::vector<unsigned char> areas;
    for (const NavMeshTilePolygon& polygon : source.polygons)
    {
        // Detour expects nvp vertex indices followed by nvp neighbours per polygon, 12 values
        // here. The two slots a quad leaves over hold 0xFFFF, Detour's null index.
        for (int k = 0; k < nvp; ++k)
            polys.push_back(k < 4 ? polygon.verts[k] : 0xFFFF);
        for (int k = 0; k < nvp; ++k)
        {
            // Stays 0xFFFF for walls and unused slots, which Detour reads as a solid border.
            unsigned short nei = 0xFFFF;
            if (k < 4 && polygon.neis[k] != 0)
            {
                // Detour's portal directions: 0 -x, 1 +z, 2 +x, 3 -z.
                static const unsigned short kPortalDirection[8] = {2, 0, 1, 0, 0, 0, 3, 0};
                // Inner neighbours are stored one-based in the source and zero-based for Detour,
                // so 5 becomes 4. With the 0x8000 bit set the edge is a portal and its low three
                // bits are a side: 0x8002 maps to 0x8001, Detour's +z.
                nei = (polygon.neis[k] & 0x8000) ? (unsigned short)(0x8000 | kPortalDirection[polygon.neis[k] & 7]) : (unsigned short)(polygon.neis[k] - 1);
            }
            polys.push_back(nei);
        }
        // dtQueryFilter accepts a polygon only when it shares a flag bit with the include mask, so
        // a flag of 0 would make every quad impassable.
        flags.push_back(1);
        areas.push_back(0);
    }
    dtNavMeshCreateParams params;
    // Leaves the optional inputs, such as the detail mesh and off-mesh connections, null or zero,
    // and bmin[1] at 0. The vectors assigned below must stay alive until CreateDetourTile returns,
    // as params only points at them.
    memset(&params, 0, sizeof(params));
    params.verts = voxels.data();
    params.vertCount = int(voxels.size() / 3);
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = int(source.polygons.size());
    params.nvp = nvp;
    params.tileX = source.x;
    params.tileY = source.y;
    // Must equal the corner subtracted from the vertices above, or the tile would be shifted in
    // the world.
    params.bmin[0] = float(source.x * kMazeQuads);
    params.bmin[2] = float(source.y * kMazeQuads);
    params.bmax[0] = params.bmin[0] + float(kMazeQuads);
    params.bmax[1] = 1.0f;
    params.bmax[2] = params.bmin[2] + float(kMazeQuads);
    return CreateDetourTile(mesh, params);
}

// One path request with its end polygons already resolved for both meshes, so the timed loops
// contain no lookup of them.
struct MazePair
{
    Vector3f start, end;
    NavMeshPolyRef startRef, endRef;
    dtPolyRef detourStartRef, detourEndRef;
};

// Fixture of the path benchmarks: both maze meshes, a query object for each and the requests. Its
// query objects hold search state that every request reuses, so requests must run one after
// another.
struct MazeMeshes
{
    MazeMeshes()
    {
        const MazeLayout maze = MakeMaze();
        NavMeshBuildSettings settings;
        settings.cellSize = kCellSize;
        // The tile size is in voxels: 24 / 0.25 = 96.
        settings.tileSize = int(kMazeQuads / kCellSize);
        const int32_t surface = vorelMesh.AddSurface(kMazeTiles * kMazeTiles, settings, Vector3f::zero, Quaternionf::identity);
        detourMesh = CreateDetourMesh(kMazeTiles, kMazeQuads);
        ready = detourMesh != nullptr;
        // z outside and x inside puts the tile at tileZ * 2 + tileX in tileRefs, the index that
        // VorelRefAt, DetourRefOf and PrintPathAgreement compute.
        for (int tileZ = 0; tileZ < kMazeTiles; ++tileZ)
        {
            for (int tileX = 0; tileX < kMazeTiles; ++tileX)
            {
                const NavMeshTileSource source = MakeMazeTile(maze, tileX, tileZ);
                blobs.push_back(WriteNavMeshTile(source));
                NavMeshPolyRef tileRef = 0;
                // After the first failure the remaining AddTile calls are skipped, and so is the
                // dereference of a null detourMesh on the next line.
                ready = ready && !NavMeshStatusFailed(vorelMesh.AddTile(blobs.back().data(), int32_t(blobs.back().size()), 0, surface, &tileRef));
                ready = ready && AddDetourMazeTile(*detourMesh, source);
                tileRefs.push_back(tileRef);
            }
        }
        detourQuery = dtAllocNavMeshQuery();
        ready = ready && dtStatusSucceed(detourQuery->init(detourMesh, kMaxNodes));
        ready = ready && NavMeshStatusSucceed(vorelQuery.Init(&vorelMesh, kMaxNodes));
        if (!ready)
            return;

        std::mt19937 random(5);
        // Keeps points 0.1 inside the maze, so truncating them to a cell gives 0 to 47.
        std::uniform_real_distribution<float> across(0.1f, float(kMazeCells) - 0.1f);
        const QueryFilter filter;
        for (int pair = 0; pair < kPairCount; ++pair)
        {
            MazePair entry;
            entry.start = Vector3f(across(random), 0.0f, across(random));
            entry.end = Vector3f(across(random), 0.0f, across(random));
            entry.startRef = VorelRefAt(entry.start);
            entry.endRef = VorelRefAt(entry.end);
            // Translated from our reference rather than searched for, so both sides start and end
            // in the same quad even when a point lies close to an edge.
            entry.detourStartRef = DetourRefOf(entry.startRef);
            entry.detourEndRef = DetourRefOf(entry.endRef);
            pairs.push_back(entry);
        }
    }

    ~MazeMeshes()
    {
        dtFreeNavMeshQuery(detourQuery);
        dtFreeNavMesh(detourMesh);
    }

    // The quad under a maze point: its tile and index in the grid.
    NavMeshPolyRef VorelRefAt(const Vector3f& p) const
    {
        // For p = (30.5, 0, 10.2) the cell is (30, 10), the tile 0 * 2 + 1 = 1 and the polygon 10
        // * 24 + 6 = 246. The index can be ORed in because the tile references have their low 16
        // bits clear, and 576 quads fit there.
        const int cx = int(p.x);
        const int cz = int(p.z);
        const int tile = (cz / kMazeQuads) * kMazeTiles + cx / kMazeQuads;
        return tileRefs[tile] | NavMeshPolyRef((cz % kMazeQuads) * kMazeQuads + cx % kMazeQuads);
    }

    dtPolyRef DetourRefOf(NavMeshPolyRef ref) const
    {
        // Finds the tile by comparing the reference without its low 16 polygon bits, then joins
        // the same polygon index to Detour's base reference. Tile 3 is at x = 1, z = 1. Without a
        // match it returns 0, Detour's null reference.
        for (size_t tile = 0; tile < tileRefs.size(); ++tile)
        {
            if ((ref & ~NavMeshPolyRef(0xFFFF)) == tileRefs[tile])
            {
                const dtMeshTile* detourTile = detourMesh->getTileAt(int(tile) % kMazeTiles, int(tile) / kMazeTiles, 0);
                return detourMesh->getPolyRefBase(detourTile) | dtPolyRef(DecodePolyIndex(ref));
            }
        }
        return 0;
    }

    // The order matters on destruction, which runs backwards: vorelQuery, then vorelMesh, then the
    // buffers its tiles live in.
    std::deque<std::vector<uint8_t>> blobs;
    NavMesh vorelMesh;
    NavMeshQuery vorelQuery;
    std::vector<NavMeshPolyRef> tileRefs;
    dtNavMesh* detourMesh = nullptr;
    dtNavMeshQuery* detourQuery = nullptr;
    std::vector<MazePair> pairs;
    bool ready = false;
};

MazeMeshes& GetMazeMeshes()
{
    static MazeMeshes meshes;
    return meshes;
}

struct PathResult
{
    int pathCount = 0;
    int straightCount = 0;
    float straightLength = 0.0f;
    float rayT = 0.0f;
};

// Sums the segment lengths; zero or one point gives 0.
float PolylineLength(const Vector3f* points, int count)
{
    float length = 0.0f;
    for (int k = 1; k < count; ++k)
        length += Magnitude(points[k] - points[k - 1]);
    return length;
}

// The four queries one agent's path request makes, into fixed buffers.
struct VorelPathBuffers
{
    NavMeshPolyRef path[kMaxPath];
    Vector3f straight[kMaxPath];
    uint8_t flags[kMaxPath];
    NavMeshPolyRef refs[kMaxPath];
};

PathResult RunVorelPair(MazeMeshes& meshes, const MazePair& pair, const QueryFilter& filter, VorelPathBuffers& buffers)
{
    PathResult result;
    NavMeshQuery& query = meshes.vorelQuery;
    NavMeshStatus status = query.InitSlicedFindPath(pair.startRef, pair.endRef, pair.start, pair.end, filter);
    // The search runs to its end within one request, since the loop repeats until the in-progress
    // bit is gone. Failure ends it as well.
    while (status & kNavMeshInProgress)
        status = query.UpdateSlicedFindPath(kMaxNodes, nullptr);
    query.FinalizeSlicedFindPath(&result.pathCount);
    // Overwrites the count from the finalizing call with the number of polygons in the path
    // buffer, which is what FindStraightPath then takes as its length.
    query.GetPath(buffers.path, &result.pathCount, kMaxPath);
    query.FindStraightPath(pair.start, pair.end, buffers.path, result.pathCount, buffers.straight, buffers.flags, buffers.refs, &result.straightCount, kMaxPath);
    NavMeshRaycastHit hit;
    // The ray goes straight from start to end and does not depend on the path just found. No
    // visited polygons are requested, so only the hit fraction is kept.
    query.Raycast(pair.startRef, pair.start, pair.end, filter, &hit, nullptr, nullptr, 0);
    result.rayT = hit.t;
    return result;
}

struct DetourPathBuffers
{
    dtPolyRef path[kMaxPath];
    float straight[kMaxPath * 3];
    unsigned char flags[kMaxPath];
    dtPolyRef refs[kMaxPath];
};

PathResult RunDetourPair(MazeMeshes& meshes, const MazePair& pair, const dtQueryFilter& filter, DetourPathBuffers& buffers)
{
    PathResult result;
    meshes.detourQuery->findPath(pair.detourStartRef, pair.detourEndRef, &pair.start.x, &pair.end.x, &filter, buffers.path, &result.pathCount, kMaxPath);
    meshes.detourQuery->findStraightPath(&pair.start.x, &pair.end.x, buffers.path, result.pathCount, buffers.straight, buffers.flags, buffers.refs,
        &result.straightCount, kMaxPath);
    float hitNormal[3];
    int rayPathCount = 0;
    meshes.detourQuery->raycast(pair.detourStartRef, &pair.start.x, &pair.end.x, &filter, &result.rayT, hitNormal, nullptr, &rayPathCount, 0);
    // Detour reports FLT_MAX when the ray reaches its end without meeting a wall; clamping to 1
    // makes the fraction comparable with ours.
    if (result.rayT > 1.0f)
        result.rayT = 1.0f;
    return result;
}

void PathQueries_NavMeshQuery(benchmark::State& state)
{
    MazeMeshes& meshes = GetMazeMeshes();
    if (!meshes.ready)
    {
        state.SkipWithError("the maze meshes could not be built");
        return;
    }
    const QueryFilter filter;
    // Static, so these large arrays neither burden the stack nor need an allocation that the
    // counter watch could see.
    static VorelPathBuffers buffers;
    AllocatorCounterWatch watch("PathQueries_NavMeshQuery");
    for (auto _ : state)
    {
        for (const MazePair& pair : meshes.pairs)
        {
            const PathResult result = RunVorelPair(meshes, pair, filter, buffers);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairCount);
}

void PathQueries_Detour(benchmark::State& state)
{
    MazeMeshes& meshes = GetMazeMeshes();
    if (!meshes.ready)
    {
        state.SkipWithError("the maze meshes could not be built");
        return;
    }
    const dtQueryFilter filter;
    static DetourPathBuffers buffers;
    for (auto _ : state)
    {
        for (const MazePair& pair : meshes.pairs)
        {
            const PathResult result = RunDetourPair(meshes, pair, filter, buffers);
            benchmark::DoNotOptimize(result);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairCount);
}

BENCHMARK(PathQueries_NavMeshQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(PathQueries_Detour)->Unit(benchmark::kMillisecond);

// Every pair: the straight-path lengths within 0.1 % and the ray fractions within 1e-4. Where the
// lengths differ the corridor is checked by pulling our string through Detour's corridor.
void PrintPathAgreement()
{
    MazeMeshes& meshes = GetMazeMeshes();
    if (!meshes.ready)
        return;
    const QueryFilter filter;
    const dtQueryFilter detourFilter;
    static VorelPathBuffers vorel;
    static DetourPathBuffers detour;
    int oursShorter = 0, oursLonger = 0;
    int lengthsAgree = 0, sameCorridor = 0, funnelAgreesOnDetourCorridor = 0, raysAgree = 0, rayHits = 0;
    double worstRatio = 0.0, worstRay = 0.0;
    for (const MazePair& pair : meshes.pairs)
    {
        const PathResult ours = RunVorelPair(meshes, pair, filter, vorel);
        const PathResult theirs = RunDetourPair(meshes, pair, detourFilter, detour);
        const float ourLength = PolylineLength(vorel.straight, ours.straightCount);
        // Reads Detour's flat floats as vectors, which needs Vector3f to be exactly three packed
        // floats.
        const float theirLength = PolylineLength(reinterpret_cast<const Vector3f*>(detour.straight), theirs.straightCount);
        // Relative to Detour's length, with a floor against division by zero. Lengths 50.04 and
        // 50.00 give 0.0008 and agree; 50.10 gives 0.002 and is counted as longer.
        const double ratio = std::fabs(double(ourLength) - double(theirLength)) / std::max(double(theirLength), 1e-6);
        worstRatio = std::max(worstRatio, ratio);
        lengthsAgree += ratio <= 1e-3 ? 1 : 0;
        oursShorter += ratio > 1e-3 && ourLength < theirLength ? 1 : 0;
        oursLonger += ratio > 1e-3 && ourLength > theirLength ? 1 : 0;

        // Same means equal counts and equal polygons in order; the loop stops at the first
        // mismatch.
        bool same = ours.pathCount == theirs.pathCount;
        for (int k = 0; same && k < ours.pathCount; ++k)
            same = meshes.DetourRefOf(vorel.path[k]) == detour.path[k];
        sameCorridor += same ? 1 : 0;

        // Our funnel through Detour's corridor.
        NavMeshPolyRef mapped[kMaxPath];
        int mappedCount = 0;
        for (int k = 0; k < theirs.pathCount; ++k)
        {
            const dtMeshTile* tile = nullptr;
            const dtPoly* poly = nullptr;
            meshes.detourMesh->getTileAndPolyByRefUnsafe(detour.path[k], &tile, &poly);
            const int tileIndex = tile->header->y * kMazeTiles + tile->header->x;
            // The reverse of DetourRefOf: the pointer difference is the polygon's index in its
            // tile, joined to our reference of the same tile.
            mapped[mappedCount++] = meshes.tileRefs[tileIndex] | NavMeshPolyRef(poly - tile->polys);
        }
        int count = 0;
        // Reuses vorel.straight, so our own path had to be measured before this point.
        meshes.vorelQuery.FindStraightPath(pair.start, pair.end, mapped, mappedCount, vorel.straight, vorel.flags, vorel.refs, &count, kMaxPath);
        const float pulledLength = PolylineLength(vorel.straight, count);
        // Agreement here while the lengths above differ means the two searches chose different
        // corridors, not that the string pulling differs.
        funnelAgreesOnDetourCorridor += std::fabs(pulledLength - theirLength) <= 1e-3f * std::max(theirLength, 1e-6f) ? 1 : 0;

        const double rayDifference = std::fabs(double(ours.rayT) - double(theirs.rayT));
        worstRay = std::max(worstRay, rayDifference);
        raysAgree += rayDifference <= 1e-4 ? 1 : 0;
        // Counts Detour's hits; after the clamp in RunDetourPair, a free ray is exactly 1.
        rayHits += theirs.rayT < 1.0f ? 1 : 0;
    }
    printf("Path agreement over %d pairs: straight-path lengths within 0.1 %% %d (worst %.6f %%; outside it ours shorter %d, longer %d), same corridor %d, our funnel through Detour's corridor within 0.1 %% %d; "
           "ray fractions within 1e-4 %d (worst %.2e, %d rays hit a wall)\n",
        kPairCount, lengthsAgree, worstRatio * 100.0, oursShorter, oursLonger, sameCorridor, funnelAgreesOnDetourCorridor, raysAgree, worstRay, rayHits);
}

void PrintLimits(const MedianCollector& times)
{
    PrintAgreement();
    printf("Allocator counters over the NavMeshQuery loops: %s\n", AllocatorCountersMoved("FindNearestPoly_NavMeshQuery") ? "MOVED" : "unchanged");
    // The names must match the registered benchmarks, Detour first as the baseline. The counts and
    // sizes in the text are typed by hand and do not follow the constants.
    times.PrintRatioWithinLimit("10000 FindNearestPoly calls, 4x4 tiles of 64x64 quads, NavMeshQuery vs Detour", "FindNearestPoly_Detour", "FindNearestPoly_NavMeshQuery", 1.3);
    PrintPathAgreement();
    printf("Allocator counters over the path query loops: %s\n", AllocatorCountersMoved("PathQueries_NavMeshQuery") ? "MOVED" : "unchanged");
    times.PrintRatioWithinLimit("1000 path requests (search, path, straight path, raycast), 2x2-tile maze of 24x24 quads, NavMeshQuery vs Detour",
        "PathQueries_Detour", "PathQueries_NavMeshQuery", 1.25);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
