/*
 * Tests obstacle carving at two levels: RebuildCarvedTile called directly on written tile blobs,
 * and TileCarver driven through the manager with obstacles, surfaces, paths and an agent. The
 * direct tests read the rebuilt blob back and compare its areas, flags, border codes and links
 * with the cells its polygons came from. The manager tests depend on the order sync, collect,
 * schedule, apply; a tile swap shows only after the last step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTestFixture.h"
#include "Modules/AI/NavMeshObstacle.h"
#include "Modules/AI/carving/CarvedTileRebuild.h"
#include "Modules/AI/carving/CarvingVolume.h"
#include "Modules/AI/carving/TileCarver.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"
#include "Modules/AI/navmesh/NavMeshTileFormat.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Runtime/Allocator/Memory.h"

namespace
{
// The box is aligned with the world axes, so position plus and minus extents gives its exact
// bounds. Extents are half sizes: 0.5 makes a box 1 unit wide.
CarvingVolume MakeBoxVolume(const Vector3f& position, const Vector3f& extents)
{
    CarvingVolume volume {};
    volume.kind = 1;
    volume.position = position;
    volume.extents = extents;
    volume.xAxis = Vector3f(1, 0, 0);
    volume.yAxis = Vector3f(0, 1, 0);
    volume.zAxis = Vector3f(0, 0, 1);
    volume.bounds = MinMaxAABB(position - extents, position + extents);
    return volume;
}

// 10 x 10 unit quads over [0, 10]^2 whose areas cycle 0, 1, 2.
std::vector<uint8_t> WriteAreaTile(bool withTree)
{
    NavMeshTileSource source = MakeQuadGridTile(0, 0, 10, 1.0f, 0.0f);
    for (size_t p = 0; p < source.polygons.size(); ++p)
        source.polygons[p].area = uint8_t(p % 3);
    source.buildBVTree = withTree;
    return WriteNavMeshTile(source);
}

// Owns the blob a rebuild returns. Code that hands the blob on must null the pointer first, or the
// destructor would free it a second time.
struct Rebuilt
{
    unsigned char* blob = nullptr;
    int32_t size = 0;
    CarveStatus status = kCarveNotPossible;
    ~Rebuilt() { FreeWithLabel(blob, kMemAI); }
};

// The tile sits unrotated at the origin, so volumes and tile share coordinates. The 2.0 is the
// agent height and the 0.5 the radius by which a footprint grows: extents of 0.5 cut a hole 2
// units wide.
void Rebuild(Rebuilt& result, const std::vector<uint8_t>& baked, std::initializer_list<CarvingVolume> volumes)
{
    const std::vector<CarvingVolume> list(volumes);
    result.status = RebuildCarvedTile(result.blob, result.size, baked.data(), int32_t(baked.size()), list.data(), int(list.size()),
        Vector3f::zero, Quaternionf::identity, 2.0f, 0.5f, 1.0f / 64.0f);
}

// Sums a triangle fan around the first vertex. The result is signed: corners (0,0), (0,1), (1,1),
// given as x and z, yield +0.5 and the reverse order -0.5, so a polygon wound the other way lowers
// a total. The centroid is the plain average of the vertices.
float PolyArea(const NavMeshTileSections& tile, const NavMeshPoly& poly, Vector3f& centroid)
{
    float twice = 0.0f;
    centroid = Vector3f::zero;
    for (int k = 0; k < poly.vertCount; ++k)
        centroid = centroid + tile.verts[poly.verts[k]] / float(poly.vertCount);
    const Vector3f& a = tile.verts[poly.verts[0]];
    for (int k = 1; k + 1 < poly.vertCount; ++k)
    {
        const Vector3f& b = tile.verts[poly.verts[k]];
        const Vector3f& c = tile.verts[poly.verts[k + 1]];
        twice += (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    }
    return twice * 0.5f;
}
}

TEST(CarvedTileRebuildTests, StatusFollowsWhatTheVolumesCut)
{
    const std::vector<uint8_t> baked = WriteAreaTile(false);
    std::vector<uint8_t> wrongMagic = baked;
    // Only the first byte changes and the size stays right, so the rejection has to come from the
    // header check; the box in that case would otherwise cut the tile.
    wrongMagic[0] ^= 0xFF;
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* blob;
        std::vector<CarvingVolume> volumes;
        CarveStatus status;
        bool hasBlob;
    };
    // The second box spans y 3 to 4, above the agent height of 2. The fourth spans -1 to 11 and
    // covers the whole tile, which counts as rebuilt but has no blob. The last one, grown by 0.5,
    // spans x 4.3 to 6.3 and so cuts through cells instead of dropping whole ones.
    const Case cases[] = {
        { "no volumes", &baked, {}, kCarveNothingToDo, false },
        { "over the tile's box, above an agent height", &baked, { MakeBoxVolume(Vector3f(5, 3.5f, 5), Vector3f(1, 0.5f, 1)) }, kCarveNothingToDo, false },
        { "wrong magic", &wrongMagic, { MakeBoxVolume(Vector3f(5, 0, 5), Vector3f(1, 1, 1)) }, kCarveNotPossible, false },
        { "over the whole tile", &baked, { MakeBoxVolume(Vector3f(5, 0, 5), Vector3f(6, 1, 6)) }, kCarveRebuilt, false },
        { "in the middle", &baked, { MakeBoxVolume(Vector3f(5.3f, 0, 5.2f), Vector3f(0.5f, 1, 0.5f)) }, kCarveRebuilt, true },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Rebuilt result;
        result.status = RebuildCarvedTile(result.blob, result.size, test.blob->data(), int32_t(test.blob->size()), test.volumes.data(),
            int(test.volumes.size()), Vector3f::zero, Quaternionf::identity, 2.0f, 0.5f, 1.0f / 64.0f);
        EXPECT_EQ(test.status, result.status);
        EXPECT_EQ(test.hasBlob, result.blob != nullptr);
    }
}

TEST(CarvedTileRebuildTests, ARebuiltTileKeepsAreasFlagsAndDetailAndDropsTheTree)
{
    // Baked with a tree, so that a node count of 0 below shows the rebuild dropped it.
    const std::vector<uint8_t> baked = WriteAreaTile(true);
    Rebuilt result;
    Rebuild(result, baked, { MakeBoxVolume(Vector3f(5.3f, 0, 5.2f), Vector3f(0.5f, 1, 0.5f)) });
    ASSERT_EQ(kCarveRebuilt, result.status);
    ASSERT_NE(nullptr, result.blob);
    ASSERT_EQ(kNavMeshSuccess, ValidateNavMeshData(result.blob, result.size));
    const NavMeshDataHeader& header = *reinterpret_cast<const NavMeshDataHeader*>(result.blob);
    EXPECT_EQ(0, header.bvNodeCount);
    const NavMeshTileSections tile = GetNavMeshTileSections(result.blob);
    float total = 0.0f;
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        Vector3f centroid;
        total += PolyArea(tile, poly, centroid);
        // Relies on a piece staying within the cell it was cut from, with ten cells to a row along
        // x. A centroid at x 7.5, z 3.5 gives 3 * 10 + 7 = 37, so area 1 and flags 2.
        const int source = int(std::floor(centroid.z)) * 10 + int(std::floor(centroid.x));
        EXPECT_EQ(source % 3, poly.area) << "polygon " << p;
        EXPECT_EQ(1u << poly.area, poly.flags);
        // The box at 5.3, 5.2 reaches 0.5 plus the 0.5 growth to each side: 4.3 to 6.3 in x and
        // 4.2 to 6.2 in z.
        EXPECT_FALSE(centroid.x > 4.3f && centroid.x < 6.3f && centroid.z > 4.2f && centroid.z < 6.2f) << "inside the grown footprint";
        const NavMeshPolyDetail& detail = tile.detailMeshes[p];
        // A cut polygon has either its own clipped triangles or the fan over its outline.
        if (detail.vertCount == 0)
        {
            EXPECT_EQ(poly.vertCount - 2, detail.triCount);
        }
        else
            EXPECT_GE(detail.vertCount, 3);
    }
    // The tile's area of 100 less the hole's 4. The sum also catches missing or overlapping
    // pieces, which the checks on single polygons would let through.
    EXPECT_NEAR(96.0f, total, 1e-3f) << "the grown 2 x 2 footprint is gone, nothing else";
}

// The grown footprint spans x -0.8 to 1.2 and z 4 to 6, so it reaches across the border at x 0.
// The blob's side codes are checked first, then the links it gets in a mesh that already holds the
// left neighbour.
TEST(CarvedTileRebuildTests, ACutAlongTheBorderKeepsSideCodesAndLinksToTheNeighbour)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 10);
    const NavMeshPolyRef left = fixture.AddTile(MakeQuadGridTile(-1, 0, 10, 1.0f, 0.0f), surface);
    ASSERT_NE(0u, left);
    const std::vector<uint8_t> baked = WriteNavMeshTile(MakeQuadGridTile(0, 0, 10, 1.0f, 0.0f));
    Rebuilt result;
    Rebuild(result, baked, { MakeBoxVolume(Vector3f(0.2f, 0, 5), Vector3f(0.5f, 1, 0.5f)) });
    ASSERT_EQ(kCarveRebuilt, result.status);

    const NavMeshTileSections tile = GetNavMeshTileSections(result.blob);
    const NavMeshDataHeader& header = *reinterpret_cast<const NavMeshDataHeader*>(result.blob);
    int borderEdges = 0;
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const Vector3f& a = tile.verts[poly.verts[e]];
            const Vector3f& b = tile.verts[poly.verts[(e + 1) % poly.vertCount]];
            // Border vertices have to sit at exactly 0 or 10: one that drifted would go uncounted,
            // and the total would fall short of 8.
            if (a.x == 0.0f && b.x == 0.0f)
            {
                ++borderEdges;
                EXPECT_EQ(0x8004, poly.neis[e]);
            }
            if (a.z == 10.0f && b.z == 10.0f)
            {
                EXPECT_EQ(0x8002, poly.neis[e]);
            }
            if (a.x == 10.0f && b.x == 10.0f)
            {
                EXPECT_EQ(0x8000, poly.neis[e]);
            }
            if (a.z == 0.0f && b.z == 0.0f)
            {
                EXPECT_EQ(0x8006, poly.neis[e]);
            }
        }
    }
    EXPECT_EQ(8, borderEdges) << "the hole takes 2 of the 10 border edges; the rest stay on it";

    NavMeshPolyRef carvedRef = 0;
    // The mesh takes the blob over through kTileOwnsData, so the pointer is cleared to keep the
    // destructor of result from freeing it too. The header reference still reads that blob in the
    // loop below, so the tile must stay in the mesh until then.
    unsigned char* owned = result.blob;
    result.blob = nullptr;
    ASSERT_FALSE(NavMeshStatusFailed(fixture.mesh.AddTile(owned, result.size, kTileOwnsData, surface, &carvedRef)));
    int crossLinks = 0;
    // Tile ref plus polygon index gives the polygon's ref. Links within the carved tile are
    // visited too but add 0.
    for (int p = 0; p < header.polyCount; ++p)
        for (NavMeshPolyRef target : fixture.LinkTargets(carvedRef + NavMeshPolyRef(p)))
            crossLinks += fixture.mesh.GetTileByRef(target) == fixture.mesh.GetTileByRef(left) ? 1 : 0;
    EXPECT_EQ(8, crossLinks) << "every border piece outside the hole links to the left tile";
}

namespace
{
enum TileState
{
    kTileGone,
    kTileBaked,
    kTileCarved,
};

class TileCarverTest : public NavMeshAgentTest
{
protected:
    // The fields are written directly after the obstacle has been added, so MarkShapeChanged has
    // to come last. A stationary time of 0 lets the obstacle count as still without a wait.
    NavMeshObstacle& AddCarvingBox(const Vector3f& position, const Vector3f& extents, bool onlyStationary = false)
    {
        NavMeshObstacle& obstacle = Add<NavMeshObstacle>(position);
        obstacle.m_Shape = NavMeshObstacle::kBox;
        obstacle.m_Extents = extents;
        obstacle.m_Carve = true;
        obstacle.m_CarveOnlyStationary = onlyStationary;
        obstacle.m_TimeToStationary = 0.0f;
        obstacle.MarkShapeChanged();
        return obstacle;
    }

    // The late step schedules; the next navigation update applies.
    static void LateStep()
    {
        Manager().UpdatePostScript();
        Manager().Update();
    }

    // Compares pointers, not contents: a tile is baked only while the mesh uses the very bytes
    // stored in the surface's data, and any other blob counts as carved. It looks at the first
    // surface only.
    TileState StateOf(int tileIndex) const
    {
        const NavMeshSurfaceData& surface = *Manager().GetSurfaces()[0];
        const NavMeshPolyRef ref = surface.tileRefs[tileIndex];
        if (ref == 0)
            return kTileGone;
        const NavMeshTile* tile = Manager().GetNavMesh()->GetTileByRef(ref);
        return tile->data == surface.data->m_NavMeshTiles[tileIndex].m_MeshData.data() ? kTileBaked : kTileCarved;
    }

    static void MoveTo(NavMeshObstacle& obstacle, const Vector3f& position)
    {
        obstacle.GetGameObject().QueryTransform()->SetPosition(position);
    }

    // Corner count of the straight path between two points on the mesh; 0 when none.
    static int CornerCount(const Vector3f& from, const Vector3f& to, std::vector<Vector3f>* corners = nullptr)
    {
        NavMeshQuery& query = *Manager().GetQuery();
        QueryFilter filter;
        const Vector3f extents(1, 1, 1);
        NavMeshPolyRef start = 0, end = 0;
        Vector3f startPoint, endPoint;
        query.FindNearestPoly(from, extents, filter, &start, &startPoint);
        query.FindNearestPoly(to, extents, filter, &end, &endPoint);
        if (start == 0 || end == 0)
            return 0;
        // The large budget lets a single update call do the search; the calls still have to come
        // in the order init, update, finalize, get.
        query.InitSlicedFindPath(start, end, startPoint, endPoint, filter);
        int done = 0;
        query.UpdateSlicedFindPath(100000, &done);
        int count = 0;
        query.FinalizeSlicedFindPath(&count);
        std::vector<NavMeshPolyRef> path(512);
        query.GetPath(path.data(), &count, int(path.size()));
        std::vector<Vector3f> points(64);
        std::vector<uint8_t> flags(64);
        std::vector<NavMeshPolyRef> refs(64);
        int cornerCount = 0;
        // Both end points count as corners, so a direct line gives 2 and a larger count means the
        // path bends.
        query.FindStraightPath(startPoint, endPoint, path.data(), count, points.data(), flags.data(), refs.data(), &cornerCount, 64);
        if (corners != nullptr)
            corners->assign(points.begin(), points.begin() + cornerCount);
        return cornerCount;
    }
};
}

TEST_F(TileCarverTest, AnObstacleCarvesTheTilesItTouchesAndLeavesBakedTilesBehind)
{
    LoadFloor();
    NavMeshObstacle& obstacle = AddCarvingBox(Vector3f(5, 0, 5), Vector3f(0.5f, 0.5f, 0.5f));
    LateStep();
    EXPECT_EQ(kTileCarved, StateOf(0));
    EXPECT_EQ(kTileBaked, StateOf(1));

    MoveTo(obstacle, Vector3f(15, 0, 5));
    LateStep();
    EXPECT_EQ(kTileBaked, StateOf(0)) << "the tile it left gets its baked blob back";
    EXPECT_EQ(kTileCarved, StateOf(1));

    // Noted while tile 0 is back on its baked blob; the same ref after the next step shows that
    // work on tile 1 did not replace it.
    const NavMeshPolyRef bakedRef = Manager().GetSurfaces()[0]->tileRefs[0];
    obstacle.SetEnabled(false);
    LateStep();
    EXPECT_EQ(kTileBaked, StateOf(1)) << "removing the last obstacle restores the tile";
    EXPECT_EQ(bakedRef, Manager().GetSurfaces()[0]->tileRefs[0]) << "an already baked tile is left alone";

    obstacle.SetEnabled(true);
    // The box now spans -1 to 11 in x and z and leaves nothing of tile 0. It also reaches into
    // tile 1, whose state is not checked here.
    obstacle.m_Extents = Vector3f(6, 1, 6);
    MoveTo(obstacle, Vector3f(5, 0, 5));
    obstacle.MarkShapeChanged();
    LateStep();
    EXPECT_EQ(kTileGone, StateOf(0)) << "a volume over the whole tile takes it out";
}

// A fresh slot has empty bounds until a collection refreshes it, so its removal leaves no area to
// rebuild. The carver is called directly so that no collection comes between add and remove.
TEST_F(TileCarverTest, AddedAndRemovedBeforeACollectionDirtiesNothing)
{
    LoadFloor();
    NavMeshObstacle& obstacle = Add<NavMeshObstacle>(Vector3f(5, 0, 5));
    TileCarver& carver = *Manager().GetCarver();
    int32_t handle = carver.AddObstacle(obstacle);
    carver.RemoveObstacle(handle);
    EXPECT_EQ(-1, handle);
    carver.CollectTasks();
    EXPECT_TRUE(carver.GetTasks().empty());
}

// The obstacle is there before the surface. No LateStep follows the load, so the floor has to be
// carved by the time LoadFloor returns, with no task or job left over.
TEST_F(TileCarverTest, ANewSurfaceArrivesCarvedWhereAnObstacleStands)
{
    AddCarvingBox(Vector3f(5, 0, 5), Vector3f(0.5f, 0.5f, 0.5f));
    ASSERT_NE(nullptr, Manager().GetCarver()) << "an obstacle makes the runtime mesh and its carver";
    LoadFloor();
    EXPECT_EQ(kTileCarved, StateOf(0));
    EXPECT_EQ(kTileBaked, StateOf(1)) << "no volume touches it: no task";
    EXPECT_TRUE(Manager().GetCarver()->GetTasks().empty());
    EXPECT_FALSE(Manager().GetCarver()->HasPendingJobs());
}

// Calls the steps one by one, because the task list has to be read after collecting and before the
// outcomes are applied, which empties it.
TEST_F(TileCarverTest, OnlyTilesWhoseWidenedBoxTouchesTheObstacleAreScheduledOnce)
{
    // A 4 x 4-tile surface, tile index = row * 4 + column.
    m_Data = MakeNavMeshData();
    m_Data->m_NavMeshBuildSettings.cellSize = 1.0f;
    m_Data->m_NavMeshBuildSettings.tileSize = 10;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            m_Data->m_NavMeshTiles.push_back(NavMeshTileData());
            SetBlob(m_Data->m_NavMeshTiles.back(), WriteNavMeshTile(MakeQuadGridTile(column, row, 10, 1.0f, 0.0f)));
        }
    Manager().AddSceneNavMeshData(41, m_Data);

    struct Case
    {
        Vector3f position;
        std::vector<int32_t> tiles;
    };
    // Tiles are 10 units wide. Position 15, 25 is in column 1, row 2: tile 2 * 4 + 1 = 9. Around
    // 20, 20 the box covers 19.5 to 20.5, so columns 1 and 2 in rows 1 and 2 give 5, 6, 9 and 10.
    const Case cases[] = {
        { Vector3f(15, 0, 25), { 9 } },
        { Vector3f(20, 0, 20), { 5, 6, 9, 10 } },
    };
    for (const Case& test : cases)
    {
        NavMeshObstacle& obstacle = AddCarvingBox(test.position, Vector3f(0.5f, 0.5f, 0.5f));
        TileCarver& carver = *Manager().GetCarver();
        Manager().SyncObstacles(0.1f);
        carver.CollectTasks();
        std::vector<int32_t> scheduled;
        for (const CarveTask& task : carver.GetTasks())
            scheduled.push_back(task.tileIndex);
        // Task order is not checked, but a tile listed twice would still fail, since duplicates
        // stay in the vector.
        std::sort(scheduled.begin(), scheduled.end());
        EXPECT_EQ(test.tiles, scheduled);
        carver.ScheduleTasks();
        carver.ApplyOutcomes();
        for (int frame = 0; frame < 3; ++frame)
        {
            Manager().SyncObstacles(0.1f);
            carver.CollectTasks();
            EXPECT_TRUE(carver.GetTasks().empty()) << "a still obstacle schedules nothing";
        }
        // The late step uses up the area this obstacle leaves; without it those tiles would turn
        // up in the next case's list.
        obstacle.SetEnabled(false);
        LateStep();
    }
}

TEST_F(TileCarverTest, PathsAndAgentsGoAroundAStationaryBoxAndStraightOnceItLeaves)
{
    LoadFloor();
    const Vector3f from(5, 0, 5);
    const Vector3f to(15, 0, 5);
    ASSERT_EQ(2, CornerCount(from, to));

    NavMeshObstacle& obstacle = AddCarvingBox(Vector3f(10, 0, 5), Vector3f(1, 1, 2.5f), true);
    // The first sync records the position; the second finds it unchanged and, with a stationary
    // time of 0, the obstacle counts as still. Until then it would not carve, because it carves
    // only when stationary.
    Manager().SyncObstacles(0.1f);  // snapshot
    Manager().SyncObstacles(0.1f);
    ASSERT_FALSE(obstacle.IsMoving());
    Manager().UpdateCarving();
    EXPECT_TRUE(Manager().GetCarver()->HasPendingJobs() || !Manager().GetCarver()->GetTasks().empty());
    Manager().Update();
    EXPECT_EQ(kTileCarved, StateOf(0));
    EXPECT_EQ(kTileCarved, StateOf(1));
    std::vector<Vector3f> corners;
    EXPECT_GT(CornerCount(from, to, &corners), 2) << "the path bends around the box";
    // 1.4 and 2.9 are the box's half sizes 1 and 2.5 plus 0.4, so the path must keep a margin and
    // not merely miss the box.
    for (const Vector3f& corner : corners)
        EXPECT_FALSE(std::fabs(corner.x - 10.0f) < 1.4f && std::fabs(corner.z - 5.0f) < 2.9f) << "a corner inside the carved hole";

    NavMeshAgent& agent = Add<NavMeshAgent>(from);
    ASSERT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination(to));
    Transform& walker = *agent.GetGameObject().QueryTransform();
    // 400 steps of 0.05 give the agent 20 seconds for a detour on a 10-unit walk. Its position is
    // tested against the bare box, without the margin used for corners.
    for (int step = 0; step < 400; ++step)
    {
        Manager().UpdateCrowd(0.05f);
        const Vector3f at = walker.GetPosition();
        ASSERT_FALSE(std::fabs(at.x - 10.0f) < 1.0f && std::fabs(at.z - 5.0f) < 2.5f) << "step " << step << " walked into the box";
    }
    EXPECT_LT(Magnitude(walker.GetPosition() - to), 1.0f) << "the agent arrives";

    MoveTo(obstacle, Vector3f(10, 0, 30));
    // One sync is enough, as a changed position makes the obstacle moving at once. It then stops
    // carving and is left to crowd avoidance, so both tiles go back to their baked blobs.
    Manager().SyncObstacles(0.1f);
    EXPECT_TRUE(obstacle.IsMoving());
    EXPECT_NE(0u, Manager().GetObstacles()[obstacle.GetManagerIndex()].crowdHandle) << "avoided while it moves";
    Manager().UpdateCarving();
    Manager().Update();
    EXPECT_EQ(kTileBaked, StateOf(0));
    EXPECT_EQ(kTileBaked, StateOf(1));
    EXPECT_EQ(2, CornerCount(from, to)) << "direct again";
}

// UpdatePostScript runs here without the Update that would apply its work, so the load and the
// cleanup each meet outstanding tasks. Both have to complete the jobs and apply the outcomes
// before they change the mesh.
TEST_F(TileCarverTest, PendingCarvingCompletesBeforeLoadsAndCleanUpAndGuardsTheMesh)
{
    LoadFloor();
    AddCarvingBox(Vector3f(5, 0, 5), Vector3f(0.5f, 0.5f, 0.5f));
    TileCarver& carver = *Manager().GetCarver();
    Manager().UpdatePostScript();
    ASSERT_FALSE(carver.GetTasks().empty()) << "scheduled, applied by the next update";
    if (carver.HasPendingJobs())
    {
        EXPECT_GT(Manager().GetNavMesh()->GetFenceCount(), 0) << "tile changes complete the carve jobs";
    }

    NavMeshData* second = MakeFloorData(1);
    const int32_t surfaceID = Manager().LoadNavMeshData(*second, Vector3f(0, 0, 50), Quaternionf::identity);
    EXPECT_NE(0, surfaceID);
    EXPECT_TRUE(carver.GetTasks().empty());
    EXPECT_FALSE(carver.HasPendingJobs());
    EXPECT_EQ(kTileCarved, StateOf(0)) << "the pending carve was applied before the load";

    // Standing over the other tile gives the carver new work, so the cleanup also starts with
    // tasks waiting.
    MoveTo(*Manager().GetObstacles()[0].obstacle, Vector3f(15, 0, 5));
    Manager().UpdatePostScript();
    ASSERT_FALSE(carver.GetTasks().empty());
    Manager().CleanupRuntimeMesh();
    EXPECT_TRUE(carver.GetTasks().empty()) << "completed and applied before the mesh goes";
    EXPECT_FALSE(carver.HasPendingJobs());
    Manager().RemoveNavMeshData(second);
    Object::DestroySingleObject(second);
}
