/*
 * Exercises a navigation mesh through its public calls: adding and removing tiles, finding
 * polygons by reference or position, off-mesh connections, and the fences of jobs that use the
 * mesh. Nearly every test builds a NavMeshFixture, adds a surface and then tiles, and keeps the
 * returned references to probe the mesh afterwards. A tile's reference also names its polygon 0,
 * so OR-ing in a small number picks another polygon of the same tile. The top 16 bits hold a salt
 * that tells successive users of one tile slot apart. Blobs added without kTileOwnsData stay the
 * caller's, so the fixture or the test holds them while the mesh uses them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Modules/AI/navmesh/NavMeshTestFixtures.h"
#include "Modules/AI/navmesh/QueryFilter.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/WaitUntil.h"

namespace
{
// The pool holds 4 tiles until the fifth arrives, then 8. The second loop resolves each reference
// afresh after the growth, covering the four tiles added before it and the one that caused it.
TEST(NavMeshTests, FifthTile_GrowsThePoolFromFourToEightAndEarlierReferencesStayValid)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    std::vector<NavMeshPolyRef> refs;
    for (int column = 0; column < 5; ++column)
    {
        refs.push_back(fixture.AddTile(MakeQuadGridTile(column, 0, 2, 1.0f, 0.0f), surface));
        ASSERT_NE(refs.back(), 0u);
        EXPECT_EQ(fixture.mesh.GetTileCapacity(), column < 4 ? 4u : 8u);
    }
    for (int column = 0; column < 5; ++column)
    {
        // A 2x2 grid has polygons 0 to 3, so | 3 names the last polygon of the tile.
        EXPECT_TRUE(fixture.mesh.IsValidPolyRef(refs[column] | 3));
        ASSERT_NE(fixture.mesh.GetTileByRef(refs[column]), nullptr);
        EXPECT_EQ(fixture.mesh.GetTileByRef(refs[column])->header->x, column);
    }
}

TEST(NavMeshTests, RemovedTileReference_StaysInvalidAfterSlotReuseAndTheSaltSkipsZero)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    std::vector<uint8_t> blob = WriteNavMeshTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f));
    NavMeshPolyRef first = 0;
    ASSERT_EQ(fixture.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &first), kNavMeshSuccess);
    EXPECT_EQ(DecodeSalt(first), 1u);

    NavMeshPolyRef current = first;
    // Each round empties the slot and fills it again, which raises the salt by one: 2 after round
    // 1, 65535 after round 65534. The next step would give 0 in 16 bits and is skipped, so round
    // 65535 ends on 1. With salt 0, polygon 0 of slot 0 would get the reference 0, which means no
    // polygon.
    for (int reuse = 1; reuse <= 65535; ++reuse)
    {
        // ASSERT ends the test at the first broken round; EXPECT could repeat the same failure
        // thousands of times.
        ASSERT_EQ(fixture.mesh.RemoveTile(current, surface, nullptr, nullptr), kNavMeshSuccess);
        ASSERT_EQ(fixture.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, &current), kNavMeshSuccess);
        ASSERT_EQ(DecodeTileSlot(current), DecodeTileSlot(first));
        ASSERT_NE(DecodeSalt(current), 0u);
        // After round 1 the slot's salt is 2 while the first reference still carries 1, so it must
        // no longer resolve although the same blob sits in the same slot.
        if (reuse == 1)
        {
            EXPECT_FALSE(fixture.mesh.IsValidPolyRef(first));
            EXPECT_EQ(fixture.mesh.GetTileByRef(first), nullptr);
        }
    }
    EXPECT_EQ(DecodeSalt(current), 1u) << "65535 reuses wrap from 65535 past 0 to 1";
}

TEST(NavMeshTests, SurfaceTransform_IsDroppedOnlyForTheIdentityWithEitherSign)
{
    // A quaternion and its negation are the same rotation, so w = -1 has to count as the identity
    // as well. The two small offsets bracket the tolerance: 0.000009 is taken as zero, 0.000011
    // already needs a transform.
    struct Case
    {
        Vector3f position;
        Quaternionf rotation;
        uint32_t hasTransform;
    } cases[] = {
        {Vector3f::zero, Quaternionf(0, 0, 0, -1), 0},
        {Vector3f::zero, Quaternionf(0, 0, 0, 1), 0},
        {Vector3f(0, 0, 0.000009f), Quaternionf(0, 0, 0, 1), 0},
        {Vector3f(0, 0, 0.000011f), Quaternionf(0, 0, 0, 1), 1},
        {Vector3f::zero, Quaternionf(0, 0.7071068f, 0, 0.7071068f), 1},
    };
    for (const Case& testCase : cases)
    {
        NavMeshFixture fixture;
        const int32_t surface = fixture.AddSurface(1.0f, 2, 0, testCase.position, testCase.rotation);
        const NavMeshPolyRef ref = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
        ASSERT_NE(ref, 0u);
        EXPECT_EQ(fixture.mesh.GetTileByRef(ref)->hasTransform, testCase.hasTransform);
    }
}

TEST(NavMeshTests, RotatedSurface_IsFoundAndReportedInWorldPlaces)
{
    // A quarter turn about y maps local (x, z) to world (z, -x).
    NavMeshFixture fixture;
    // The offset is added after the turn, so local (1.5, 0, 0.5) becomes (0.5, 0, -1.5) and then
    // (10.5, 1, -1.5). The query below starts 0.2 above that point, inside its vertical extent of
    // 1.
    const int32_t surface = fixture.AddSurface(1.0f, 2, 0, Vector3f(10, 1, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    Vector3f nearest;
    const NavMeshPolyRef found = fixture.mesh.FindNearestPoly(0, Vector3f(10.5f, 1.2f, -1.5f), Vector3f(0.1f, 1, 0.1f), &nearest);
    EXPECT_EQ(found, tile | 1) << "local (1.5, 0.5) is the quad of column 1, row 0";
    EXPECT_NEAR(nearest.x, 10.5f, 1e-5f);
    EXPECT_NEAR(nearest.y, 1.0f, 1e-5f);
    EXPECT_NEAR(nearest.z, -1.5f, 1e-5f);
    Vector3f up;
    // A turn about y leaves the up axis alone, so it stays +y on this surface.
    ASSERT_EQ(fixture.mesh.GetUpAxis(found, &up), kNavMeshSuccess);
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
}

// Who frees a blob depends on the flag given to AddTile. Without kTileOwnsData, RemoveTile returns
// the very pointer and size that were added; with it, the caller gets null and 0 and must not
// touch the blob again.
TEST(NavMeshTests, RemoveTile_HandsBackOnlyBlobsTheMeshDoesNotOwn)
{
    NavMesh mesh;
    std::vector<uint8_t> source = WriteNavMeshTile(MakeQuadGridTile(0, 0, 1, 1.0f, 0.0f));
    NavMeshPolyRef unowned = 0;
    ASSERT_EQ(mesh.AddTile(source.data(), int32_t(source.size()), 0, 1, &unowned), kNavMeshSuccess);
    unsigned char* data = nullptr;
    int32_t size = -1;
    ASSERT_EQ(mesh.RemoveTile(unowned, 1, &data, &size), kNavMeshSuccess);
    EXPECT_EQ(data, source.data());
    EXPECT_EQ(size, int32_t(source.size()));

    // The mesh takes this copy over, so it comes from the labelled allocator instead of a vector,
    // which would free its own storage a second time.
    unsigned char* owned = static_cast<unsigned char*>(AllocateWithLabel(source.size(), 16, kMemAI, 0, __FILE__, __LINE__));
    memcpy(owned, source.data(), source.size());
    NavMeshPolyRef ownedRef = 0;
    ASSERT_EQ(mesh.AddTile(owned, int32_t(source.size()), kTileOwnsData, 1, &ownedRef), kNavMeshSuccess);
    // Both outputs still hold the first removal's values here, so null and 0 show that RemoveTile
    // writes them even when it has nothing to hand back.
    ASSERT_EQ(mesh.RemoveTile(ownedRef, 1, &data, &size), kNavMeshSuccess);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
}

// Two tiles may share a grid cell. A search by position then reaches only the one added last,
// while a reference to the earlier tile stays valid.
TEST(NavMeshTests, SecondTileAtOneCell_IsTheOneLookedUpAndBothStayUsable)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef low = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef high = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    ASSERT_NE(low, 0u);
    ASSERT_NE(high, 0u);
    EXPECT_EQ(fixture.mesh.FindNearestPoly(0, Vector3f(0.5f, 0, 0.5f), Vector3f(0.1f, 0.1f, 0.1f), nullptr), high);
    EXPECT_TRUE(fixture.mesh.IsValidPolyRef(low));

    // Removing the hidden tile leaves the cell naming the later one.
    ASSERT_EQ(fixture.mesh.RemoveTile(low, surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(fixture.mesh.FindNearestPoly(0, Vector3f(0.5f, 0, 0.5f), Vector3f(0.1f, 0.1f, 0.1f), nullptr), high);
    // Polygon 0 links to its +z neighbour 2 and its +x neighbour 1 within its own tile. Neither
    // the twin tile nor its removal leaves a link in the list.
    EXPECT_EQ(fixture.LinkTargets(high), (std::vector<NavMeshPolyRef>{high | 2, high | 1}));
}

TEST(NavMeshTests, TileOfASurfaceNeverAdded_IsPlacedAsItsVerticesSay)
{
    NavMeshFixture fixture;
    // The record made for it has the default settings and the all-zero rotation, which turns
    // nothing.
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.5f), 77);
    ASSERT_NE(tile, 0u);
    Vector3f nearest;
    // The search box spans heights 0 to 2 around y = 1, so it reaches the quad at 0.5; x = 1.5 and
    // z = 0.5 fall in polygon 1.
    EXPECT_EQ(fixture.mesh.FindNearestPoly(0, Vector3f(1.5f, 1, 0.5f), Vector3f(0.1f, 1, 0.1f), &nearest), tile | 1);
    EXPECT_EQ(nearest, Vector3f(1.5f, 0.5f, 0.5f));
}

// The tile is added under one surface and removed under another, and the removal still succeeds.
// If the first surface's cell (0, 0) kept naming the slot, a search near the origin would be led
// to whatever tile fills that slot next.
TEST(NavMeshTests, RemovalUnderAnotherSurfaceID_LeavesNoCellNamingAReusedSlot)
{
    NavMeshFixture fixture;
    const int32_t first = fixture.AddSurface(1.0f, 2);
    const int32_t second = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef removed = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), first);
    ASSERT_EQ(fixture.mesh.RemoveTile(removed, second, nullptr, nullptr), kNavMeshSuccess);
    const NavMeshPolyRef reused = fixture.AddTile(MakeQuadGridTile(5, 5, 2, 1.0f, 0.0f), second);
    // Without the same slot being used again, the search below would prove nothing about stale
    // cells.
    ASSERT_EQ(DecodeTileSlot(reused), DecodeTileSlot(removed));
    EXPECT_EQ(fixture.mesh.FindNearestPoly(-1, Vector3f(0.5f, 0, 0.5f), Vector3f(0.2f, 0.2f, 0.2f), nullptr), 0u);
}

TEST(NavMeshTests, PolyGeometry_ReportsTheFirstLinksOfEachEdgeUpToTheEntriesPerEdge)
{
    // One 3x3 quad faces three unit quads of the tile on its +x side.
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 3);
    // Edges run -x, +z, +x, -z in the order of the fixture's vertices, so edge 2 is the one facing
    // the small quads. The other three edges carry border codes too, but no tile lies beyond them.
    const NavMeshPolyRef big = fixture.AddTile(MakeSingleQuadTile(0, 0, 0, 0, 3, 3, 0), surface);
    const NavMeshPolyRef small = fixture.AddTile(MakeQuadGridTile(1, 0, 3, 1.0f, 0.0f), surface);
    const std::vector<NavMeshPolyRef> links = fixture.LinkTargets(big);
    ASSERT_EQ(links.size(), 3u);

    Vector3f vertices[6];
    // Two entries per edge for four edges; edge e fills entries 2e and 2e + 1. Edge 2 therefore
    // owns entries 4 and 5, and its third link is left out. Unused entries are 0.
    NavMeshPolyRef neighbours[4 * 2];
    ASSERT_EQ(fixture.mesh.GetPolyGeometry(big, vertices, neighbours, 2), 4);
    EXPECT_EQ(vertices[2], Vector3f(3, 0, 3));
    const NavMeshPolyRef expected[8] = {0, 0, 0, 0, links[0], links[1], 0, 0};
    for (int entry = 0; entry < 8; ++entry)
        EXPECT_EQ(neighbours[entry], expected[entry]) << entry;
    // Clearing the low 16 bits removes the polygon number and leaves the reference of the tile.
    EXPECT_EQ(links[0] & ~NavMeshPolyRef(0xFFFF), small);
}

TEST(NavMeshTests, OffMeshReference_GivesNullTileAndPolygon)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f)), 0.5f, 0.5f);
    ASSERT_NE(connection, 0u);
    // The pointers start as non-null junk so that the null results must have been written by the
    // call. A connection is a valid reference and gives success, yet it has no tile or polygon, so
    // callers must check the pointers as well as the status.
    const NavMeshTile* tile = reinterpret_cast<const NavMeshTile*>(1);
    const NavMeshPoly* poly = reinterpret_cast<const NavMeshPoly*>(1);
    EXPECT_EQ(fixture.mesh.GetTileAndPolyByRef(connection, &tile, &poly), kNavMeshSuccess);
    EXPECT_EQ(tile, nullptr);
    EXPECT_EQ(poly, nullptr);
}

// Jobs using the mesh register a fence with it. Calls that sync wait for those fences and drop
// them before going on; the NoSync lookup and IsValidPolyRef return while a job is still running.
// The counter shows each wait, as it can only be sure to have risen if the job was finished first.
TEST(NavMeshTests, ChangingOperations_CompleteReaderFencesAndNoSyncLookupsNeverWait)
{
    using namespace JobTestHelpers;
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);

    // The job cannot finish while the gate is shut, so any call that returns before the gate opens
    // has not waited for it.
    Gate gate;
    JobFence held;
    ScheduleJob(held, WaitAtGate, &gate);
    fixture.mesh.AddFence(held);
    const NavMeshTile* found;
    const NavMeshPoly* poly;
    EXPECT_EQ(fixture.mesh.GetTileAndPolyByRefNoSync(tile, &found, &poly), kNavMeshSuccess);
    EXPECT_TRUE(fixture.mesh.IsValidPolyRef(tile));
    // Purging drops finished fences only and does not block, so the held one stays registered.
    fixture.mesh.PurgeCompletedFences();
    EXPECT_FALSE(IsJobFenceDone(held));
    EXPECT_EQ(fixture.mesh.GetFenceCount(), 1);

    // The syncing lookup below blocks this thread until the job ends, so another thread has to
    // open the gate. Opening it after the lookup would deadlock.
    std::thread opener([&]() {
        WaitUntil([&]() { return gate.entered.load() == 1; });
        gate.open.store(true);
    });
    EXPECT_EQ(fixture.mesh.GetTileAndPolyByRef(tile, &found, &poly), kNavMeshSuccess);
    opener.join();
    EXPECT_TRUE(IsJobFenceDone(held));
    EXPECT_EQ(fixture.mesh.GetFenceCount(), 0);

    std::atomic<int> counter = 0;
    JobFence finished;
    ScheduleJob(finished, Increment, &counter);
    fixture.mesh.AddFence(finished);
    std::vector<uint8_t> blob = WriteNavMeshTile(MakeQuadGridTile(1, 0, 2, 1.0f, 0.0f));
    EXPECT_EQ(fixture.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, surface, nullptr), kNavMeshSuccess);
    EXPECT_EQ(counter.load(), 1);
    EXPECT_EQ(fixture.mesh.GetFenceCount(), 0);

    JobFence beforeRemoval;
    ScheduleJob(beforeRemoval, Increment, &counter);
    fixture.mesh.AddFence(beforeRemoval);
    EXPECT_EQ(fixture.mesh.RemoveTile(tile, surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(counter.load(), 2);
    EXPECT_EQ(fixture.mesh.GetFenceCount(), 0);

    JobFence beforeLookup;
    ScheduleJob(beforeLookup, Increment, &counter);
    fixture.mesh.AddFence(beforeLookup);
    // Even a lookup of reference 0, which finds nothing, completes the fences first.
    EXPECT_EQ(fixture.mesh.GetOffMeshConnection(0), nullptr);
    EXPECT_EQ(counter.load(), 3);
    EXPECT_EQ(fixture.mesh.GetFenceCount(), 0);

    JobFence done;
    ScheduleJob(done, Increment, &counter);
    fixture.mesh.AddFence(done);
    // The fence is finished by hand but still registered with the mesh; the purge is what removes
    // it.
    WaitJobFence(done);
    fixture.mesh.PurgeCompletedFences();
    EXPECT_EQ(fixture.mesh.GetFenceCount(), 0);
}

TEST(NavMeshTests, BadReferences_GiveNeutralResultsFromEveryLookup)
{
    NavMeshFixture fixture;
    const int32_t surface = fixture.AddSurface(1.0f, 2);
    const NavMeshPolyRef tile = fixture.AddTile(MakeQuadGridTile(0, 0, 2, 1.0f, 0.0f), surface);
    const NavMeshPolyRef connection = fixture.mesh.AddOffMeshConnection(MakePointConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 1.5f)), 0.5f, 0.5f);
    ASSERT_NE(connection, 0u);
    const int32_t changeCount = fixture.mesh.GetOffMeshConnectionChangeCount();

    // Each reference breaks one part of a good one. The grid has polygons 0 to 3, so 4 is one too
    // many, and slot 9 or above lies past a capacity of 4. Bits 16 and up hold the kind, where 1
    // marks a connection. Flipping bit 48 + 2 turns the tile's salt 1 into 5.
    struct Case
    {
        const char* name;
        NavMeshPolyRef ref;
        bool tileFound;  // GetTileByRef looks at the slot and salt only
    } cases[] = {
        {"zero", 0, false},
        {"wrong salt", tile ^ (NavMeshPolyRef(4) << 48), false},
        {"zero salt", tile & ~(NavMeshPolyRef(0xFFFF) << 48), false},
        {"slot past the capacity", tile + (NavMeshPolyRef(9) << 20), false},
        {"polygon past the count", tile | 4, true},
        {"unknown kind", tile | (NavMeshPolyRef(2) << 16), true},
        {"connection past the capacity", connection + 7, false},
        {"connection with a wrong salt", connection ^ (NavMeshPolyRef(2) << 48), false},
        {"connection kind on a tile slot", tile | (NavMeshPolyRef(1) << 16), true},
        {"all ones", ~NavMeshPolyRef(0), false},
    };
    NavMeshQuery query(&fixture.mesh);
    QueryFilter filter;
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        const NavMeshPolyRef ref = testCase.ref;
        // Looking up reference 0 gives a bare failure; other bad references add the
        // invalid-parameter bit.
        const NavMeshStatus invalid = ref == 0 ? kNavMeshFailure : kNavMeshFailure | kNavMeshInvalidParam;
        EXPECT_EQ(fixture.mesh.GetTileByRef(ref) != nullptr, testCase.tileFound);
        const NavMeshTile* foundTile = nullptr;
        const NavMeshPoly* foundPoly = nullptr;
        EXPECT_EQ(fixture.mesh.GetTileAndPolyByRef(ref, &foundTile, &foundPoly), invalid);
        EXPECT_EQ(fixture.mesh.GetTileAndPolyByRefNoSync(ref, &foundTile, &foundPoly), invalid);
        EXPECT_FALSE(fixture.mesh.IsValidPolyRef(ref));
        EXPECT_EQ(fixture.mesh.GetPolyFlags(ref), 0u);
        EXPECT_EQ(fixture.mesh.GetPolyArea(ref), 0u);
        // Outputs start at 7 to show that a failed call sets both to 0.
        uint32_t flags = 7;
        uint8_t area = 7;
        EXPECT_TRUE(NavMeshStatusFailed(fixture.mesh.GetPolyFlagsAndArea(ref, &flags, &area)));
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(area, 0u);
        Vector3f vertices[6];
        NavMeshPolyRef neighbours[12];
        EXPECT_EQ(fixture.mesh.GetPolyGeometry(ref, vertices, neighbours, 2), 0);
        Vector3f point;
        EXPECT_EQ(fixture.mesh.GetUpAxis(ref, &point), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(fixture.mesh.GetFirstLink(ref), nullptr);
        EXPECT_EQ(fixture.mesh.GetOffMeshConnection(ref), nullptr);
        EXPECT_EQ(fixture.mesh.SetOffMeshConnectionCostModifier(ref, 2), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(fixture.mesh.SetOffMeshConnectionFlags(ref, 2), kNavMeshFailure | kNavMeshInvalidParam);
        // Here a failed call must leave the output alone, unlike GetPolyFlagsAndArea;
        // GetPolyHeight below behaves the same way.
        int32_t userID = 5;
        EXPECT_EQ(fixture.mesh.GetOffMeshConnectionUserID(ref, &userID), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(userID, 5);
        Vector3f start, end;
        EXPECT_EQ(fixture.mesh.GetOffMeshConnectionEndPoints(tile, ref, &start, &end), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(fixture.mesh.GetNearestOffMeshConnectionEndPoints(tile, ref, tile, Vector3f::zero, &start, &end), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(fixture.mesh.RemoveOffMeshConnection(ref), kNavMeshFailure | kNavMeshInvalidParam);
        // Where the slot and salt are right, the reference still leads to the live tile that later
        // cases rely on, so removal is not tried.
        if (!testCase.tileFound)
        {
            EXPECT_EQ(fixture.mesh.RemoveTile(ref, surface, nullptr, nullptr), kNavMeshFailure | kNavMeshInvalidParam);
        }
        // Returns no status to check; the link counts after the loop show that nothing was
        // unlinked.
        fixture.mesh.RemoveLink(ref, tile);
        EXPECT_EQ(query.ClosestPointOnPolyBoundary(ref, Vector3f::zero, &point), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(query.ClosestPointOnPoly(ref, Vector3f::zero, &point), kNavMeshFailure | kNavMeshInvalidParam);
        float height = 3;
        EXPECT_EQ(query.GetPolyHeight(ref, Vector3f::zero, &height), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(height, 3.0f);
        // On failure the point passed in comes back unprojected, so the output is still usable.
        EXPECT_EQ(query.ProjectToPoly(&point, ref, Vector3f(1, 2, 3)), kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(point, Vector3f(1, 2, 3));
        EXPECT_EQ(NavMeshQuery::GetCost(fixture.mesh, filter, ref), 0.0f);
    }
    // Nothing above changed the mesh.
    EXPECT_EQ(fixture.mesh.GetOffMeshConnectionChangeCount(), changeCount);
    EXPECT_TRUE(fixture.mesh.IsValidPolyRef(connection));
    // One link for each end of the connection, which starts over polygon 0 and ends over polygon
    // 3.
    EXPECT_EQ(fixture.LinkTargets(connection).size(), 2u);
    EXPECT_EQ(fixture.LinkTargets(tile).size(), 3u) << "two internal links and the connection's start";
}
}
