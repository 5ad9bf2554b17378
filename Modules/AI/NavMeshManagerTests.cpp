/*
 * Exercises the navigation runtime from loading data to moving transforms: runtime mesh creation
 * and clean-up, surfaces shared between scenes, failed loads, tile swaps for carving, agent
 * registration, the crowd's parameters and the write-back into the transform hierarchy. Some tests
 * build a manager of their own on the stack. Others work on the process-wide one, directly or
 * through callbacks, and those that load data into it take its runtime mesh down again at their
 * end. The agent tests take their objects, floor and manager from a fixture. Expected values come
 * from small numbers worked by hand or, for the turn and the write-back, from a second, slower
 * calculation of the same result.
 */
#include "Modules/AI/NavMeshManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshAgentTestFixture.h"
#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshObstacle.h"
#include "Modules/AI/NavMeshSettings.h"
#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/crowd/CrowdTestFixtures.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Both broken-blob cases below expect this one text, so a wrong magic and a wrong version are
// reported alike.
const char kWrongFormat[] = "Loading NavMesh failed - wrong format. Please rebake the NavMesh.";

// How many tiles of the two-tile floor the mesh has: a polygon found at each tile's centre.
int CountLiveTiles(const NavMesh& mesh)
{
    int count = 0;
    for (int tile = 0; tile < 2; ++tile)
    {
        Vector3f nearest;
        // The probes sit at x = 5 and x = 15 with z = 5. A search extent of 1 keeps each of them
        // well away from the tiles' shared edge at x = 10, so a live tile cannot answer for its
        // missing neighbour.
        if (mesh.FindNearestPoly(0, Vector3f(5.0f + 10.0f * tile, 0.0f, 5.0f), Vector3f(1.0f, 1.0f, 1.0f), &nearest) != 0)
            ++count;
    }
    return count;
}

// Destroys the kept data when the scope ends. Tests with a local manager declare it before that
// manager: locals go in reverse order, so the manager and its surfaces, which hold plain pointers
// to the data, are gone before the data is.
struct DataDeleter
{
    std::vector<NavMeshData*> objects;
    ~DataDeleter()
    {
        for (NavMeshData* data : objects)
            Object::DestroySingleObject(data);
    }
    NavMeshData* Keep(NavMeshData* data)
    {
        objects.push_back(data);
        return data;
    }
};
}

// Level 0 serves as the reference here: the four higher levels differ from one another in their
// sampling numbers but must share its centre bias.
TEST(NavMeshManagerTests, RuntimeMeshCreatesTheCrowdWithTheQualityLevelsAndCleanupRestoresItsSettings)
{
    NavMeshManager manager;
    ASSERT_TRUE(manager.CreateRuntimeMesh());
    ASSERT_NE(nullptr, manager.GetNavMesh());
    ASSERT_NE(nullptr, manager.GetQuery());
    ASSERT_NE(nullptr, manager.GetHeightQuery());
    ASSERT_NE(nullptr, manager.GetCrowd());
    // Row level - 1 holds the divisions, rings and depth of that quality level, so level 3 has to
    // read 7, 2, 3.
    const uint8_t expected[4][3] = { { 5, 2, 1 }, { 5, 2, 2 }, { 7, 2, 3 }, { 7, 3, 3 } };
    const AvoidanceQuality* base = manager.GetCrowd()->GetAvoidanceQuality(0);
    for (int level = 1; level <= 4; ++level)
    {
        const AvoidanceQuality* quality = manager.GetCrowd()->GetAvoidanceQuality(level);
        EXPECT_EQ(expected[level - 1][0], quality->divisions) << level;
        EXPECT_EQ(expected[level - 1][1], quality->rings) << level;
        EXPECT_EQ(expected[level - 1][2], quality->depth) << level;
        EXPECT_EQ(base->centreBias, quality->centreBias) << level;
    }

    // A value other than the default of 2 has to be set first, otherwise the check after the
    // clean-up would pass even if nothing were restored.
    manager.GetCrowd()->SetPredictionTime(7.0f);
    manager.CleanupRuntimeMesh();
    EXPECT_EQ(nullptr, manager.GetNavMesh());
    EXPECT_EQ(nullptr, manager.GetQuery());
    EXPECT_NE(nullptr, manager.GetCrowd()) << "the crowd outlives the runtime mesh";
    EXPECT_FLOAT_EQ(2.0f, manager.GetCrowd()->GetPredictionTime());
    EXPECT_FLOAT_EQ(2.0f, manager.GetPredictionTime());
    EXPECT_EQ(100, manager.GetPathIterationBudget());
}

// Follows the surface count through two loads and two unloads. The scene records act as the
// references: the surface has to survive as long as one record still names its data.
TEST(NavMeshManagerTests, OneDataInTwoScenesIsOneSurfaceUntilTheLastSceneUnloads)
{
    DataDeleter keep;
    NavMeshData* data = keep.Keep(MakeFloorData(2));
    NavMeshManager manager;
    manager.AddSceneNavMeshData(11, data);
    manager.AddSceneNavMeshData(12, data);
    ASSERT_EQ(1u, manager.GetSurfaces().size());
    ASSERT_EQ(2u, manager.GetSceneRecords().size());
    const int32_t surfaceID = manager.GetSurfaces()[0]->surfaceID;
    EXPECT_NE(0, surfaceID);
    // The second record carries the ID of the surface made for the first scene, which shows that
    // the data was not loaded again.
    EXPECT_EQ(surfaceID, manager.GetSceneRecords()[1].surfaceID);
    EXPECT_EQ(2, CountLiveTiles(*manager.GetNavMesh()));

    manager.RemoveSceneNavMeshData(11);
    EXPECT_EQ(1u, manager.GetSurfaces().size());
    EXPECT_EQ(2, CountLiveTiles(*manager.GetNavMesh()));
    manager.RemoveSceneNavMeshData(12);
    EXPECT_TRUE(manager.GetSurfaces().empty());
    EXPECT_EQ(0, CountLiveTiles(*manager.GetNavMesh()));
    EXPECT_NE(nullptr, manager.GetNavMesh()) << "the runtime mesh stays without surfaces";

    // Null data must not even leave a record, unlike a failed load, which leaves one with surface
    // ID 0.
    manager.AddSceneNavMeshData(13, nullptr);
    EXPECT_TRUE(manager.GetSceneRecords().empty());
}

// Runs each broken blob through two situations, a manager without a runtime mesh and one whose
// mesh already exists, and then repairs the data to show that the failure is not remembered.
TEST(NavMeshManagerTests, AFailedLoadLeavesNothingOfTheDataAndTheNextRegistrationRetries)
{
    struct Case
    {
        const char* name;
        void (*breakBlob)(dynamic_array<uint8_t>& blob);
        const char* message;
    };
    // Each case changes the first and the last byte of a four-byte field, bytes 0 to 3 or bytes 4
    // to 7, so the value is wrong at both ends whatever the byte order.
    const Case cases[] = {
        { "magic", [](dynamic_array<uint8_t>& blob) { blob[0] ^= 0x5A; blob[3] ^= 0x5A; }, kWrongFormat },
        { "version", [](dynamic_array<uint8_t>& blob) { blob[4] = 0x7F; blob[7] = 0x7F; }, kWrongFormat },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        DataDeleter keep;
        NavMeshData* data = keep.Keep(MakeFloorData(2));
        // This has to be a copy taken before the blob is broken, because it is put back later for
        // the retry. The second tile is the one broken, so the first is already in the mesh when
        // the load fails and has to be taken out.
        const dynamic_array<uint8_t> good = data->m_NavMeshTiles[1].m_MeshData;
        test.breakBlob(data->m_NavMeshTiles[1].m_MeshData);

        NavMeshManager manager;
        LogRecorder log;
        manager.AddSceneNavMeshData(21, data);
        EXPECT_EQ(1u, log.WithPrefix(test.message).size());
        // The failed load still leaves a record for the scene, with surface ID 0. The later
        // registration for scene 22 therefore brings the count to 2 and not to 1.
        ASSERT_EQ(1u, manager.GetSceneRecords().size());
        EXPECT_EQ(0, manager.GetSceneRecords()[0].surfaceID);
        EXPECT_TRUE(manager.GetSurfaces().empty());
        EXPECT_EQ(nullptr, manager.GetNavMesh()) << "a failed first load cleans the empty runtime mesh up";

        // A mesh that already exists keeps nothing of the failed data either.
        ASSERT_TRUE(manager.CreateRuntimeMesh());
        // Loads directly, without a scene, so no further record appears. The height query is
        // checked next to the tiles because a surface left behind there would not show in the tile
        // count.
        EXPECT_EQ(0, manager.LoadData(*data, Vector3f::zero, Quaternionf::identity));
        EXPECT_EQ(0, CountLiveTiles(*manager.GetNavMesh())) << "the tile added before the bad one is taken out again";
        EXPECT_EQ(0, manager.GetHeightQuery()->GetSurfaceCount());

        data->m_NavMeshTiles[1].m_MeshData = good;
        manager.AddSceneNavMeshData(22, data);
        ASSERT_EQ(2u, manager.GetSceneRecords().size());
        // Only the new record gets the surface; the test reads index 1 because the failed one
        // stays at index 0.
        EXPECT_NE(0, manager.GetSceneRecords()[1].surfaceID);
        EXPECT_EQ(2, CountLiveTiles(*manager.GetNavMesh()));
    }
}

// Covers the other kind of load error: a blob cut to 20 bytes is reported with the tile's index
// and the status in hexadecimal instead of the request to rebake.
TEST(NavMeshManagerTests, TileFailuresOtherThanFormatNameTheTileAndStatus)
{
    DataDeleter keep;
    NavMeshData* data = keep.Keep(MakeFloorData(1));
    data->m_NavMeshTiles[0].m_MeshData.resize_uninitialized(20);  // shorter than a header
    NavMeshManager manager;
    ASSERT_TRUE(manager.CreateRuntimeMesh());
    LogRecorder log;
    EXPECT_EQ(0, manager.LoadData(*data, Vector3f::zero, Quaternionf::identity));
    const std::vector<RecordedLogEntry> entries = log.OfType(kLogTypeError);
    // Counting all errors, not just those with a given prefix, also shows that the wrong-format
    // message is not logged on top of this one.
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("Loading NavMesh tile #0 failed. Error code: 80000000", entries[0].message);
}

// Goes through the tile calls that carving relies on, first with an ID that belongs to no surface
// and then with the real one, following the tile's reference from live to 0 and back to live.
TEST(NavMeshManagerTests, CarvingTileOperationsOnUnknownSurfacesChangeNothing)
{
    DataDeleter keep;
    NavMeshData* data = keep.Keep(MakeFloorData(1));
    NavMeshManager manager;
    const int32_t surfaceID = manager.LoadNavMeshData(*data, Vector3f::zero, Quaternionf::identity);
    ASSERT_NE(0, surfaceID);

    // Only one surface is loaded, so its ID plus 1000 matches nothing.
    EXPECT_EQ(nullptr, manager.GetSurfaceBuildSettings(surfaceID + 1000));
    EXPECT_EQ(&data->m_NavMeshBuildSettings, manager.GetSurfaceBuildSettings(surfaceID));
    EXPECT_EQ(nullptr, manager.GetBakedTile(surfaceID + 1000, 0));
    unsigned char* blob = static_cast<unsigned char*>(AllocateWithLabel(64, 16, kMemAI, 0, __FILE__, __LINE__));
    manager.AddCarvedTile(surfaceID + 1000, 0, blob, 64);  // freed, not leaked or used

    // A refused carved tile is freed and leaves reference 0.
    unsigned char* garbage = static_cast<unsigned char*>(AllocateWithLabel(64, 16, kMemAI, 0, __FILE__, __LINE__));
    // Fresh memory has undefined contents. Clearing it makes the blob the same in every run, so
    // the mesh's refusal does not depend on what was there before.
    std::memset(garbage, 0, 64);
    manager.AddCarvedTile(surfaceID, 0, garbage, 64);
    // The reference is 0 although the baked tile was live before the call: the old tile is out and
    // the refused one did not take its place.
    EXPECT_EQ(0u, manager.GetSurfaces()[0]->tileRefs[0]);

    // The first call finds reference 0 and adds the baked tile. The second finds a live reference
    // and must keep it; adding the tile again could hand out a new reference and leave older ones
    // stale.
    manager.RestoreBakedTile(surfaceID, 0);
    const NavMeshPolyRef restored = manager.GetSurfaces()[0]->tileRefs[0];
    ASSERT_NE(0u, restored);
    manager.RestoreBakedTile(surfaceID, 0);
    EXPECT_EQ(restored, manager.GetSurfaces()[0]->tileRefs[0]) << "a baked tile already live is left alone";

    dynamic_array<NavMeshTileBounds> bounds(kMemTempAlloc);
    manager.CollectTileBounds(bounds);
    ASSERT_EQ(1u, bounds.size());
    EXPECT_EQ(surfaceID, bounds[0].surfaceID);
    // The one-tile floor is 10 units wide and is loaded at the origin without rotation, so the
    // corner is simply 10.
    EXPECT_FLOAT_EQ(10.0f, bounds[0].max.x);
}

// Uses the process-wide manager because nothing here tells a manager that the data goes away:
// destroying the object has to be enough. The data is not given to a DataDeleter, since the test
// destroys it itself and a second destroy would hit a dead pointer.
TEST(NavMeshManagerTests, DestroyingTheDataRemovesItsSurfacesAndSceneRecords)
{
    NavMeshManager& manager = *GetNavMeshManager();
    NavMeshData* data = MakeFloorData(1);
    manager.AddSceneNavMeshData(31, data);
    manager.AddSceneNavMeshData(32, data);
    ASSERT_EQ(1u, manager.GetSurfaces().size());
    Object::DestroySingleObject(data);
    EXPECT_TRUE(manager.GetSurfaces().empty());
    EXPECT_TRUE(manager.GetSceneRecords().empty());
    // This manager outlives the test, so its mesh has to go here. A later test expects the
    // process-wide manager to have no runtime mesh.
    manager.CleanupRuntimeMesh();
}

// Looks at the player loop's table rather than calling the steps: initialisation must have put
// both static functions into their slots.
TEST(NavMeshManagerTests, ClassInitialisationInstallsBothSteps)
{
    ASSERT_NE(nullptr, GetNavMeshManager());
    const PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    EXPECT_EQ(&NavMeshManager::AIUpdateStep, table.nativeSteps[kPlayerLoopStepAIUpdate]);
    EXPECT_EQ(&NavMeshManager::AIUpdatePostScriptStep, table.nativeSteps[kPlayerLoopStepAIUpdatePostScript]);
    const ModuleSpec* spec = GetModuleSpec_AI();
    // Asking twice has to give the same pointer, so callers may compare module specs by address.
    EXPECT_EQ(spec, GetModuleSpec_AI());
    EXPECT_EQ(nullptr, spec->dependencies);
    EXPECT_EQ(0u, spec->dependencyCount);
}

// Pins down the swap removal. With slots 0, 1, 2 holding the first, second and third agent,
// removing slot 0 moves the last one into it, so the list becomes third, second. The moved agent's
// stored index has to change from 2 to 0, or its own removal would later take out the wrong entry.
TEST_F(NavMeshAgentTest, UnregisteringTheFirstOfThreeMovesTheThirdIntoItsSlot)
{
    NavMeshAgent* agents[3];
    {
        // No floor is loaded, so adding the agents logs warnings that do not matter here; the
        // recorder catches them.
        LogRecorder quiet;
        for (NavMeshAgent*& agent : agents)
            agent = &Add<NavMeshAgent>(Vector3f::zero);
    }
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(index, agents[index]->GetManagerIndex());
    agents[0]->SetEnabled(false);
    EXPECT_EQ(-1, agents[0]->GetManagerIndex());
    EXPECT_EQ(0, agents[2]->GetManagerIndex());
    ASSERT_EQ(2u, Manager().GetAgents().size());
    EXPECT_EQ(agents[2], Manager().GetAgents()[0]);
    EXPECT_EQ(agents[1], Manager().GetAgents()[1]);
}

// The agent registers first, so the first warning comes when the obstacle joins it on the same
// object. Both components end up registered all the same.
TEST_F(NavMeshAgentTest, AnAgentAndAnObstacleOnOneObjectWarnAndBothRegister)
{
    LogRecorder log;
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f::zero);
    NavMeshObstacle& obstacle = AddTo<NavMeshObstacle>(agent.GetGameObject());
    const std::vector<RecordedLogEntry> warnings =
        log.WithPrefix("NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.");
    ASSERT_EQ(1u, warnings.size());
    // The warning points at the game object and not at one of the components, as the conflict
    // belongs to both.
    EXPECT_EQ(agent.GetGameObject().GetInstanceID(), warnings[0].instanceID);
    EXPECT_NE(-1, agent.GetManagerIndex());
    EXPECT_NE(-1, obstacle.GetManagerIndex());
    EXPECT_NE(nullptr, Manager().GetNavMesh()) << "an obstacle makes an empty runtime mesh";

    // Switching the agent off and on registers it again while the obstacle is still active. That
    // adds the second warning; the recorder has kept the first, hence the count of 2.
    agent.SetEnabled(false);
    agent.SetEnabled(true);
    EXPECT_EQ(2u, log.WithPrefix("NavMeshAgent and NavMeshObstacle").size()) << "once per registration";
}

// Follows one agent through having no mesh, getting one and losing it again. Being registered and
// being on the mesh are separate states: it is registered all along, but queries and destinations
// work only in the middle part.
TEST_F(NavMeshAgentTest, AnAgentWithoutDataWaitsAndJoinsWhenDataLoads)
{
    LogRecorder log;
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f(5.0f, 0.0f, 5.0f));
    EXPECT_EQ(1u, log.WithPrefix("Failed to create agent because there is no valid NavMesh").size());
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.SetDestination(Vector3f(6.0f, 0.0f, 6.0f)));
    EXPECT_EQ(1u, log.WithPrefix("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.").size());
    // Infinity stands for an unknown distance, so a caller that tests for a small distance does
    // not take a waiting agent for one that has arrived.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), agent.GetRemainingDistance());
    EXPECT_EQ(1u, log.WithPrefix("\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.").size());

    // Nothing is called on the agent itself here: loading the data has to bring the waiting agent
    // into the crowd.
    LoadFloor();
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.SetDestination(Vector3f(15.0f, 0.0f, 5.0f)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Not-a-number and infinite coordinates are refused at the entry, each tried on a different
    // axis or call, before they can reach path finding or the agent's position.
    EXPECT_FALSE(agent.SetDestination(Vector3f(nan, 0.0f, 5.0f)));
    EXPECT_FALSE(agent.SetDestination(Vector3f(5.0f, inf, 5.0f)));
    EXPECT_FALSE(agent.Warp(Vector3f(5.0f, 0.0f, nan)));
    EXPECT_TRUE(agent.IsOnNavMesh()) << "a rejected warp target changes nothing";

    Manager().CleanupRuntimeMesh();
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_EQ(0, agent.GetManagerIndex()) << "clean-up keeps agents registered";
}

// The target at 500, 0, 500 lies far off the 20 by 10 floor, so the agent drops out of the crowd
// and says so. The second warp brings it back within the call itself, with no update and no new
// load between.
TEST_F(NavMeshAgentTest, WarpFarAwayLeavesTheMeshAndWarpOntoItRejoinsAtOnce)
{
    LoadFloor();
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f(5.0f, 0.0f, 5.0f));
    ASSERT_TRUE(agent.IsOnNavMesh());
    LogRecorder log;
    EXPECT_FALSE(agent.Warp(Vector3f(500.0f, 0.0f, 500.0f)));
    const std::vector<RecordedLogEntry> warnings = log.WithPrefix("Failed to create agent because it is not close enough to the NavMesh");
    ASSERT_EQ(1u, warnings.size());
    // Here the warning carries the agent component's own ID, in contrast to the agent-and-obstacle
    // warning, which names the game object.
    EXPECT_EQ(agent.GetInstanceID(), warnings[0].instanceID);
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.Warp(Vector3f(12.0f, 0.0f, 3.0f)));
    EXPECT_TRUE(agent.IsOnNavMesh());
}

// Checks the values handed to the crowd rather than the component's fields, and then that
// out-of-range fields are pulled back into range.
TEST_F(NavMeshAgentTest, CrowdParametersFollowScaleAndClampedFields)
{
    LogRecorder quiet;
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f::zero, Vector3f(2.0f, 1.0f, 3.0f));
    NavMeshAgentParams params {};
    agent.GetCrowdAgentParams(params);
    // The default radius of 0.5 grows with the larger horizontal scale, max(2, 3) = 3, which gives
    // 1.5. The default height of 2 takes the vertical scale of 1 and stays 2.
    EXPECT_FLOAT_EQ(1.5f, params.radius);
    EXPECT_FLOAT_EQ(2.0f, params.height);
    EXPECT_EQ(49, params.priority);

    struct Case
    {
        int32_t priority;
        uint8_t crowdPriority;
    };
    // The crowd counts priority the other way round: the field is clamped to 0 to 99 and
    // subtracted from 99. So 120 becomes 99 and gives 0, while 0 and -5 both give 99.
    for (const Case& test : { Case { 120, 0 }, Case { 0, 99 }, Case { -5, 99 } })
    {
        agent.avoidancePriority = test.priority;
        agent.ApplyParameterChange();
        agent.GetCrowdAgentParams(params);
        EXPECT_EQ(test.crowdPriority, params.priority) << test.priority;
    }
    agent.m_Radius = 0.0f;
    agent.m_Speed = -1.0f;
    agent.ApplyParameterChange();
    // The clamped values are written back into the fields. A radius of 0 becomes a tiny positive
    // one, so it never reaches the crowd as zero, and a negative speed becomes 0.
    EXPECT_FLOAT_EQ(1e-5f, agent.m_Radius);
    EXPECT_FLOAT_EQ(0.0f, agent.m_Speed);
}

TEST(NavMeshWriteBatchTests, JobCountsAndBatchesKeepHierarchiesWhole)
{
    struct Case
    {
        int agents;
        int jobs;
    };
    // The rule is min(n / 10 + 1, 16) in whole numbers: 1 gives 0 + 1 = 1, 25 gives 2 + 1 = 3, and
    // 1000 gives 101, which is cut to 16.
    for (const Case& test : { Case { 1, 1 }, Case { 25, 3 }, Case { 1000, 16 } })
        EXPECT_EQ(test.jobs, NavMeshWriteJobCount(test.agents)) << test.agents;

    // 25 agents: the nominal first batch ends at 8, inside the hierarchy of agents 6 to 9.
    std::vector<const void*> hierarchies(25);
    // Made-up addresses: agents 0 to 5 get 1 to 6, agents 6 to 9 share 100, and the rest get 210
    // to 224. They are compared for equality and must not be dereferenced.
    for (int index = 0; index < 25; ++index)
        hierarchies[index] = reinterpret_cast<const void*>(uintptr_t(index < 6 ? index + 1 : (index < 10 ? 100 : index + 200)));
    int32_t starts[kNavMeshMaxWriteJobs + 1];
    ASSERT_EQ(3, PartitionNavMeshWriteBatches(hierarchies.data(), 25, starts));
    EXPECT_EQ(0, starts[0]);
    EXPECT_EQ(10, starts[1]) << "the batch end moves past the shared hierarchy";
    EXPECT_EQ(25, starts[3]);
    for (int job = 1; job < 3; ++job)
    {
        // A boundary at 0 or 25 belongs to an empty batch and has no agent on one of its sides;
        // comparing there would read outside the array.
        if (starts[job] > 0 && starts[job] < 25)
        {
            EXPECT_NE(hierarchies[starts[job] - 1], hierarchies[starts[job]]);
        }
    }
}

// The turn's own polynomials against the rule worked out in double precision: velocities in
// every octant around a level and a tilted heading, with the angular limit, the proportional
// limit and the whole turn deciding.
TEST(NavMeshWriteBatchTests, TheTurnFollowsTheLimitedYawInEveryDirection)
{
    struct Case
    {
        float angularSpeed;
        float deltaTime;
        float speed;
    };
    const double pi = 3.14159265358979323846;
    // Scales the axis (0.2, 1, 0.3) to unit length and multiplies it by the sine of the half angle
    // 0.35. Together with cos(0.35) this is a unit quaternion for a turn of 0.7 radians.
    const float tilt = std::sin(0.35f) / std::sqrt(1.0f + 0.04f + 0.09f);
    const Quaternionf headings[] = { Quaternionf::identity, Quaternionf(0.2f * tilt, tilt, 0.3f * tilt, std::cos(0.35f)) };
    // From the level heading, the first case allows 12 degrees a step and (1.5 + 1) * 0.1 = 0.25
    // of the angle: 10 degrees turns by 2.5, while 55 would turn by 13.75 and is held to 12. The
    // last allows 720 degrees and four times the angle, so the whole turn is made.
    for (const Quaternionf& start : headings)
        for (const Case& test : { Case { 120.0f, 0.1f, 1.5f }, Case { 120.0f, 1.0f / 30.0f, 0.2f }, Case { 720.0f, 1.0f, 3.0f } })
            for (int octant = 0; octant < 8; ++octant)
            {
                // The extra 10 degrees keep the directions off the axes. From the level heading
                // none lies exactly behind, where a left and a right turn would be equally short
                // and the sign would hang on rounding.
                const double direction = (octant * 45.0 + 10.0) * pi / 180.0;
                const Vector3f velocity(float(std::sin(direction)) * test.speed, 0.3f, float(std::cos(direction)) * test.speed);
                const Quaternionf turned = TurnTowardsVelocity(start, velocity, test.angularSpeed, test.deltaTime);

                const double qx = start.x, qy = start.y, qz = start.z, qw = start.w;
                // The conjugate of the heading takes the velocity into the heading's own frame,
                // with t = 2 * (u x v) and v + w * t + u x t. Only x and z are worked out, since
                // the yaw does not depend on the local height.
                const double ux = -qx, uy = -qy, uz = -qz, w = qw;
                const double vx = velocity.x, vy = velocity.y, vz = velocity.z;
                const double tx = 2.0 * (uy * vz - uz * vy), ty = 2.0 * (uz * vx - ux * vz), tz = 2.0 * (ux * vy - uy * vx);
                const double localX = vx + w * tx + (uy * tz - uz * ty), localZ = vz + w * tz + (ux * ty - uy * tx);
                // Measured from local forward +z towards +x, so 0 means the velocity already
                // points ahead and the sign tells which way to turn.
                const double angle = std::atan2(localX, localZ);
                // Two rates compete: the angular speed in radians per second, and the remaining
                // angle times the horizontal speed plus 1. The smaller one times the step is the
                // limit, and the next line also stops the turn at the angle itself so that it
                // cannot overshoot.
                const double limit = std::min(test.angularSpeed * pi / 180.0, std::fabs(angle) * (std::sqrt(localX * localX + localZ * localZ) + 1.0)) * test.deltaTime;
                const double turn = std::copysign(std::min(limit, std::fabs(angle)), angle);
                const double s = std::sin(turn * 0.5), c = std::cos(turn * 0.5);
                // This is the start rotation multiplied on the right by the yaw (0, s, 0, c),
                // written out. Being on the right, the yaw turns about the heading's own up axis,
                // which matters for the tilted start.
                const double expected[4] = { qx * c - qz * s, qw * s + qy * c, qx * s + qz * c, qw * c - qy * s };
                // The result is brought to unit length before comparing, so the check is on the
                // rotation and not on any drift in length. The signs still have to match: a
                // negated quaternion would fail although it is the same rotation.
                const float length = std::sqrt(turned.x * turned.x + turned.y * turned.y + turned.z * turned.z + turned.w * turned.w);
                const float actual[4] = { turned.x / length, turned.y / length, turned.z / length, turned.w / length };
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(expected[k], actual[k], 2e-6) << "octant " << octant << ", speed " << test.speed << ", component " << k;
            }
    // Next to no velocity in the horizontal plane: the heading stays exactly.
    const Quaternionf turned = Quaternionf(0.0f, std::sin(0.4f), 0.0f, std::cos(0.4f));
    // The horizontal speed is about 0.028, and the 5 units per second upwards do not count towards
    // it. The comparison is exact because the input has to come back untouched.
    EXPECT_EQ(turned, TurnTowardsVelocity(turned, Vector3f(0.02f, 5.0f, 0.02f), 120.0f, 0.1f));
}

// Walks an agent across the floor and back through the manager's crowd step, watching both the
// transform and the distance that the agent reports.
TEST_F(NavMeshAgentTest, ADestinationWalksTheTransformThereAndDeltaZeroChangesNothing)
{
    LoadFloor();
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f(2.0f, 0.0f, 5.0f));
    agent.m_BaseOffset = 1.0f;
    ASSERT_TRUE(agent.IsOnNavMesh());
    Transform& transform = *agent.GetGameObject().QueryTransform();
    ASSERT_TRUE(agent.SetDestination(Vector3f(16.0f, 0.0f, 5.0f)));

    // The destination is already set, so the agent has a reason to move; only the zero step holds
    // it where it is.
    const Vector3f before = transform.GetPosition();
    Manager().UpdateCrowd(0.0f);
    EXPECT_EQ(before, transform.GetPosition());

    // 300 steps of 1/30 second are 10 seconds of walking, enough for the 14 units from x = 2 to x
    // = 16 and for settling there.
    for (int frame = 0; frame < 300; ++frame)
        Manager().UpdateCrowd(1.0f / 30.0f);
    EXPECT_NEAR(0.0f, agent.GetRemainingDistance(), 0.05f);

    // Until the path to a new destination is found, the distance left is unknown, not the old 0.
    ASSERT_TRUE(agent.SetDestination(Vector3f(4.0f, 0.0f, 5.0f)));
    EXPECT_TRUE(std::isinf(agent.GetRemainingDistance()));
    // One step is enough to find the new path. The agent has hardly left x = 16 by then, so about
    // 16 - 4 = 12 units remain.
    Manager().UpdateCrowd(1.0f / 30.0f);
    EXPECT_NEAR(12.0f, agent.GetRemainingDistance(), 0.5f);
    ASSERT_TRUE(agent.SetDestination(Vector3f(16.0f, 0.0f, 5.0f)));
    for (int frame = 0; frame < 300; ++frame)
        Manager().UpdateCrowd(1.0f / 30.0f);
    EXPECT_NEAR(16.0f, transform.GetPosition().x, 0.1f);
    EXPECT_NEAR(1.0f, transform.GetPosition().y, 1e-3f) << "the pivot stands the base offset above the feet";
}

TEST_F(NavMeshAgentTest, TheHeadingTurnsNoFasterThanTheAngularSpeed)
{
    LoadFloor();
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f(10.0f, 0.0f, 5.0f), Vector3f(1.0f, 2.0f, 1.0f));
    agent.m_BaseOffset = 1.0f;
    ASSERT_TRUE(agent.IsOnNavMesh());
    Transform& transform = *agent.GetGameObject().QueryTransform();
    // The walk goes along +x, a quarter turn from the initial forward axis +z.
    ASSERT_TRUE(agent.SetDestination(Vector3f(18.0f, 0.0f, 5.0f)));
    // Two steps get the agent moving first, so the third one, which is measured, is a step with a
    // velocity to turn towards.
    Manager().UpdateCrowd(0.1f);
    Manager().UpdateCrowd(0.1f);
    const Quaternionf start = transform.GetRotation();
    Manager().UpdateCrowd(0.1f);
    const float turned = QuaternionAngle(start, transform.GetRotation());
    EXPECT_GT(turned, 0.0f);
    // At the default 120 degrees per second a step of 0.1 seconds may turn 12 degrees, about 0.209
    // radians; the small addition covers rounding.
    EXPECT_LE(turned, 120.0f * 2.0f * 3.14159265f / 360.0f * 0.1f + 1e-4f);
    EXPECT_NEAR(2.0f, transform.GetPosition().y, 1e-3f) << "base offset 1 under scale 2";
}

// Tells apart two sources of transform changes. Moves made by scripts must reach the crowd, while
// the positions that the navigation has just written must not come back to it as if they were
// moves.
TEST_F(NavMeshAgentTest, AScriptMoveReachesTheCrowdNextStepAndTheNavigationsOwnWritesDoNot)
{
    LoadFloor();
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f(5.0f, 0.0f, 5.0f));
    ASSERT_TRUE(agent.IsOnNavMesh());
    Transform& transform = *agent.GetGameObject().QueryTransform();
    const CrowdManager& crowd = *Manager().GetCrowd();
    Manager().UpdateCrowd(0.1f);
    // Interests are bit numbers, and the change query takes a mask of them, hence the shift in 64
    // bits.
    const uint64_t moveReports = uint64_t(1) << NavMeshAgent::GetMoveInterest();
    EXPECT_FALSE(TransformChangeDispatch::HasChanges(moveReports)) << "the write-back's own changes are discarded";

    transform.SetPosition(Vector3f(8.0f, 0.0f, 5.0f));
    Manager().UpdateCrowd(0.0f);
    EXPECT_NEAR(5.0f, crowd.GetAgent(agent.GetCrowdHandle())->position.x, 1e-3f) << "delta 0 reads nothing";
    Manager().ReadMovedAgentTransforms();
    EXPECT_NEAR(8.0f, crowd.GetAgent(agent.GetCrowdHandle())->position.x, 1e-3f);

    // A query syncs a pending move at once.
    transform.SetPosition(Vector3f(3.0f, 0.0f, 5.0f));
    // No destination was set, so the distance is 0. The call matters for its side effect: the
    // crowd has the new position right after it, without a step in between.
    EXPECT_NEAR(0.0f, agent.GetRemainingDistance(), 1e-3f);
    EXPECT_NEAR(3.0f, crowd.GetAgent(agent.GetCrowdHandle())->position.x, 1e-3f);

    // A new scale reaches the crowd's radius at the next step.
    transform.SetLocalScale(Vector3f(3.0f, 1.0f, 3.0f));
    Manager().ReadMovedAgentTransforms();
    // The default radius 0.5 times the horizontal scale 3 gives 1.5.
    EXPECT_FLOAT_EQ(1.5f, crowd.GetAgent(agent.GetCrowdHandle())->params.radius);

    // A disabled agent must withdraw both interests from its slot, or later moves of that
    // transform would still be reported for an agent that is no longer registered.
    agent.SetEnabled(false);
    const TransformAccess access = transform.GetTransformAccess();
    EXPECT_FALSE(TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, NavMeshAgent::GetMoveInterest()));
    EXPECT_FALSE(TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, NavMeshAgent::GetScaleInterest()));
}

// The write-back keeps its sorted order between frames; a transform that moved to another
// hierarchy since, or a new agent, is written where it is now.
TEST_F(NavMeshAgentTest, TheWriteBackFollowsTransformsIntoOtherHierarchies)
{
    LoadFloor();
    NavMeshAgent& first = Add<NavMeshAgent>(Vector3f(4.0f, 0.0f, 4.0f));
    NavMeshAgent& second = Add<NavMeshAgent>(Vector3f(8.0f, 0.0f, 4.0f));
    ASSERT_TRUE(first.IsOnNavMesh() && second.IsOnNavMesh());
    CrowdManager& crowd = *Manager().GetCrowd();
    // Builds the kept order while both agents are still roots, so the later write has an outdated
    // order to notice.
    Manager().WriteAgentTransforms(0.1f);

    // The second agent's transform joins the first's hierarchy, under a turned parent.
    Transform& firstTransform = *first.GetGameObject().QueryTransform();
    Transform& secondTransform = *second.GetGameObject().QueryTransform();
    // With the parent turned, the child's local position differs from its world position. A write
    // that ignored the new parent would therefore miss the target.
    firstTransform.SetRotation(Quaternionf(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f)));
    secondTransform.SetParent(&firstTransform, true);
    // The second object now belongs to the first one's hierarchy, so it leaves the fixture's list
    // and is no longer held there as an object of its own.
    m_GameObjects.pop_back();
    ASSERT_EQ(firstTransform.GetTransformAccess().hierarchy, secondTransform.GetTransformAccess().hierarchy);
    const Vector3f target(9.0f, 0.0f, 6.0f);
    // Sets the crowd's state by hand and then runs just the write-back, so the expected position
    // does not depend on any steering.
    crowd.GetAgent(second.GetCrowdHandle())->position = target;
    Manager().WriteAgentTransforms(0.1f);
    EXPECT_NEAR(0.0f, Magnitude(secondTransform.GetPosition() - target), 1e-4f);

    // Registering another agent makes the kept order invalid; this one has to be written already
    // in the next write-back.
    NavMeshAgent& third = Add<NavMeshAgent>(Vector3f(12.0f, 0.0f, 4.0f));
    ASSERT_TRUE(third.IsOnNavMesh());
    crowd.GetAgent(third.GetCrowdHandle())->position = Vector3f(13.0f, 0.0f, 5.0f);
    Manager().WriteAgentTransforms(0.1f);
    EXPECT_NEAR(0.0f, Magnitude(third.GetGameObject().QueryTransform()->GetPosition() - Vector3f(13.0f, 0.0f, 5.0f)), 1e-4f);
}

// Changing the offset moves the transform at once, without a crowd step: offset 1 under a vertical
// scale of 2 puts the pivot at 2.
TEST_F(NavMeshAgentTest, ANewBaseOffsetLiftsThePivotOverTheCrowdAgent)
{
    LoadFloor();
    NavMeshAgent& agent = Add<NavMeshAgent>(Vector3f(5.0f, 0.0f, 5.0f), Vector3f(1.0f, 2.0f, 1.0f));
    ASSERT_TRUE(agent.IsOnNavMesh());
    agent.SetBaseOffset(1.0f);
    EXPECT_NEAR(2.0f, agent.GetGameObject().QueryTransform()->GetPosition().y, 1e-4f);

    // Without a renderer the second reset gives the default size.
    agent.m_Radius = 3.0f;
    agent.SmartReset();
    EXPECT_FLOAT_EQ(0.5f, agent.m_Radius);
    EXPECT_FLOAT_EQ(2.0f, agent.m_Height);
    EXPECT_FLOAT_EQ(0.0f, agent.m_BaseOffset);
}

// Merging scenes must move the record from handle 51 to 52. Without that, unloading the old handle
// would take away data that the merged scene still uses.
TEST(NavMeshSettingsTests, MergedScenesKeepTheDataUntilTheDestinationUnloads)
{
    DataDeleter keep;
    NavMeshData* data = keep.Keep(MakeFloorData(1));
    NavMeshManager& manager = *GetNavMeshManager();
    manager.AddSceneNavMeshData(51, data);
    VorelScene source;
    VorelScene destination;
    source.handle = 51;
    destination.handle = 52;
    // Goes through the global callback instead of calling the remapping on the manager, so the
    // subscription to it is covered too. The two scenes need nothing but their handles.
    GetGlobalCallbacks().scenesMerged.Invoke(&source, &destination);
    manager.RemoveSceneNavMeshData(51);
    EXPECT_EQ(1u, manager.GetSurfaces().size()) << "the source's record moved to the destination";
    manager.RemoveSceneNavMeshData(52);
    EXPECT_TRUE(manager.GetSurfaces().empty());
    manager.CleanupRuntimeMesh();
}

// Loads a scene in two states that bring no data, one with no settings object and one whose data
// was destroyed. Neither may leave a record or create a runtime mesh.
TEST(NavMeshSettingsTests, SettingsWithoutDataOrWithMissingDataLeaveTheRuntimeAlone)
{
    NavMeshSettings* settings = static_cast<NavMeshSettings*>(
        Object::Produce(&NavMeshSettings::s_TypeRecord, &NavMeshSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_FALSE(settings->HasNavMeshData());
    NavMeshData* data = MakeFloorData(1);
    settings->m_NavMeshData = data;
    EXPECT_TRUE(settings->HasNavMeshData());
    Object::DestroySingleObject(data);
    EXPECT_FALSE(settings->HasNavMeshData()) << "a missing object answers false";

    NavMeshManager& manager = *GetNavMeshManager();
    VorelScene scene;
    scene.handle = 61;
    // The slot is shared by the whole process, so the object found in it is kept and put back
    // before the temporary settings are destroyed.
    Object* previous = GetManagerFromContext(kNavMeshSettingsSlot);
    SetManagerInContext(kNavMeshSettingsSlot, nullptr);
    NavMeshSettings::OnSceneLoaded(&scene, kLoadSceneSingle);
    SetManagerInContext(kNavMeshSettingsSlot, settings);
    NavMeshSettings::OnSceneLoaded(&scene, kLoadSceneSingle);
    SetManagerInContext(kNavMeshSettingsSlot, previous);
    EXPECT_TRUE(manager.GetSceneRecords().empty());
    // This also relies on the tests before it having taken down the mesh of the shared manager.
    EXPECT_EQ(nullptr, manager.GetNavMesh());
    Object::DestroySingleObject(settings);
}

namespace
{
// Accepts an axis of any length except zero, since it divides by the length. The quaternion holds
// half the angle, so 0.5 radians uses the sine and cosine of 0.25.
Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    const Vector3f unit = axis / Magnitude(axis);
    const float s = std::sin(radians * 0.5f);
    return Quaternionf(unit.x * s, unit.y * s, unit.z * s, std::cos(radians * 0.5f));
}

// One agent's write-back through the transform's own world getters and setters.
void WriteThroughSetters(Transform& transform, const NavMeshAgent& agent, const NavAgentState& state, float deltaTime)
{
    const Vector3f normal(0.0f, 1.0f, 0.0f);  // the flat floor's
    const Quaternionf rotation = transform.GetRotation();
    const Quaternionf aligned = AlignRotationToSurface(rotation, normal);
    // Setting a rotation in world space converts it through the parents and may change its last
    // bits. An unchanged rotation is left alone, because the results are later compared exactly.
    if (aligned != rotation)
        transform.SetRotation(aligned);
    const float verticalScale = transform.GetWorldScaleKind() == 0 ? 1.0f : transform.GetWorldScaleLossy().y;
    // The offset runs along the floor's normal and grows with the vertical world scale, so 0.5
    // under a scale of 1.5 lifts the pivot by 0.75.
    transform.SetPosition(state.position + normal * (agent.m_BaseOffset * verticalScale));
    // Starts from the aligned rotation in hand rather than from the one read back, so no rounding
    // from the setter gets into the turn.
    const Quaternionf turned = TurnTowardsVelocity(aligned, state.velocity, agent.m_AngularSpeed, deltaTime);
    if (turned != aligned)
        transform.SetRotation(turned);
}
}

// The write-back reads each parent chain once for the agents under it and writes the slots
// directly; it must leave every transform exactly as the transform's own setters would: under
// rotated, scaled and mirrored parents, below another agent, tilted, and deeper than the chain
// the write-back keeps at hand.
TEST_F(NavMeshAgentTest, TheWriteBackLeavesTheTransformsTheSettersWould)
{
    LoadFloor();
    GameObject* root = CreateGameObject("Root", "Transform", nullptr);
    m_GameObjects.push_back(root);
    // Attaches first, without keeping the world pose, and then sets the local values, so they are
    // exactly the ones given whatever the parent's pose.
    auto addChild = [](GameObject& parent, const Vector3f& localPosition, const Quaternionf& localRotation, const Vector3f& localScale) -> GameObject& {
        GameObject* child = CreateGameObject("Level", "Transform", nullptr);
        Transform& transform = *child->QueryTransform();
        transform.SetParent(parent.QueryTransform(), false);
        transform.SetLocalPosition(localPosition);
        transform.SetLocalRotation(localRotation);
        transform.SetLocalScale(localScale);
        return *child;
    };
    struct Placement
    {
        const char* name;
        GameObject* parent;  // null: a root
        Vector3f position;   // world
        Quaternionf rotation;
    };
    const Vector3f unit(1.0f, 1.0f, 1.0f);
    GameObject& turned = addChild(*root, Vector3f(5.0f, 0.0f, 5.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 0.5f), unit);
    GameObject& scaled = addChild(addChild(*root, Vector3f(12.0f, 0.0f, 3.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), -0.8f), unit),
        Vector3f(1.0f, 0.0f, 0.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 0.3f), Vector3f(2.0f, 1.5f, 3.0f));
    GameObject& mirrored = addChild(*root, Vector3f(15.0f, 0.0f, 7.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 1.1f), Vector3f(-1.0f, 1.0f, 1.0f));
    GameObject* deep = root;
    // Twenty levels make the long chain. The first is put at x = 17, z = 2, and the others step
    // 0.1 along z; each turns by 0.05, which adds up to 1 radian at the end.
    for (int level = 0; level < 20; ++level)
        deep = &addChild(*deep, Vector3f(level == 0 ? 17.0f : 0.0f, 0.0f, level == 0 ? 2.0f : 0.1f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 0.05f), unit);
    const Placement placements[] = {
        { "root", nullptr, Vector3f(2.0f, 0.0f, 2.0f), Quaternionf::identity },
        { "tilted root", nullptr, Vector3f(3.0f, 0.0f, 8.0f), AxisAngle(Vector3f(1.0f, 0.0f, 0.3f), 0.4f) },
        { "turned parent", &turned, Vector3f(6.0f, 0.0f, 5.0f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 2.0f) },
        { "turned parent, second", &turned, Vector3f(5.0f, 0.0f, 6.5f), AxisAngle(Vector3f(0.2f, 1.0f, 0.0f), -1.0f) },
        { "scaled grandparent", &scaled, Vector3f(13.0f, 0.0f, 4.0f), Quaternionf::identity },
        { "mirrored parent", &mirrored, Vector3f(15.5f, 0.0f, 7.5f), AxisAngle(Vector3f(0.0f, 1.0f, 0.0f), 0.7f) },
        { "deep chain", deep, Vector3f(17.5f, 0.0f, 4.5f), Quaternionf::identity },
    };
    std::vector<NavMeshAgent*> agents;
    {
        LogRecorder quiet;
        for (const Placement& placement : placements)
        {
            NavMeshAgent& agent = Add<NavMeshAgent>(placement.position);
            Transform& transform = *agent.GetGameObject().QueryTransform();
            if (placement.parent != nullptr)
            {
                // The agent is added as a root and then attached with its world pose kept, so it
                // stays at the place where the crowd has it.
                transform.SetParent(placement.parent->QueryTransform(), true);
                m_GameObjects.pop_back();
            }
            transform.SetRotation(placement.rotation);
            // Keeping the world pose can leave a local scale that cancels the parents' scale.
            // Setting it back to 1 lets that scale act on the agent, and the height check for the
            // scaled parent depends on it.
            transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
            agent.m_BaseOffset = 0.5f;
            agents.push_back(&agent);
        }
        // An agent below another agent: the one above moves it.
        NavMeshAgent& carried = Add<NavMeshAgent>(Vector3f(9.0f, 0.0f, 2.0f));
        carried.GetGameObject().QueryTransform()->SetParent(agents[2]->GetGameObject().QueryTransform(), true);
        m_GameObjects.pop_back();
        carried.m_BaseOffset = 0.5f;
        agents.push_back(&carried);
    }
    CrowdManager& crowd = *Manager().GetCrowd();
    for (size_t index = 0; index < agents.size(); ++index)
    {
        ASSERT_TRUE(agents[index]->IsOnNavMesh()) << index;
        NavAgentState& state = *crowd.GetAgent(agents[index]->GetCrowdHandle());
        // Moves the crowd's agents by different amounts: agent 4, for example, goes 0.4 along x
        // and 0.05 back along z. Every written position is then a real change.
        state.position = state.position + Vector3f(0.1f * float(index), 0.0f, -0.05f);
        // The tilted root gets a speed of about 0.014, too little to turn, so it is only brought
        // upright. The others get different directions and speeds from 1 to 4.5, which make them
        // turn.
        state.velocity = index == 1 ? Vector3f(0.01f, 0.0f, 0.01f) : Vector3f(std::cos(float(index)), 0.0f, std::sin(float(index))) * (1.0f + 0.5f * float(index));
    }
    // A system that follows positions, as renderers do, on the carried agent only.
    TransformChangeSystemHandle follower = TransformChangeDispatch::RegisterSystem("WriteBackFollower", TransformChangeFlag(kChangePosition));
    const TransformAccess carriedAccess = agents.back()->GetGameObject().QueryTransform()->GetTransformAccess();
    TransformChangeDispatch::SetSystemInterested(*carriedAccess.hierarchy, carriedAccess.index, follower, true);
    TransformChangeDispatch::HasChanges(~uint64_t(0));

    // Every transform of the tree and the agents, with its local pose before the write-back.
    struct Saved
    {
        Transform* transform;
        Vector3f position;
        Quaternionf rotation;
    };
    std::vector<Saved> saved;
    std::vector<Transform*> pending = { root->QueryTransform() };
    // Agents below a parent are reached from the tree's root or through the agent above them.
    // Adding just the parentless ones keeps a transform from being saved twice.
    for (NavMeshAgent* agent : agents)
        if (agent->GetGameObject().QueryTransform()->GetParent() == nullptr)
            pending.push_back(agent->GetGameObject().QueryTransform());
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        saved.push_back({ transform, transform->GetLocalPosition(), transform->GetLocalRotation() });
        for (uint32_t child = 0; child < transform->GetChildCount(); ++child)
            pending.push_back(transform->GetChild(int32_t(child)));
    }

    const float deltaTime = 0.1f;
    Manager().WriteAgentTransforms(deltaTime);
    std::vector<Saved> written;
    // Keeps the write-back's result in the same order as the saved poses, so equal indices mean
    // the same transform in the comparison at the end.
    for (const Saved& entry : saved)
        written.push_back({ entry.transform, entry.transform->GetLocalPosition(), entry.transform->GetLocalRotation() });
    const uint64_t moveReports = uint64_t(1) << NavMeshAgent::GetMoveInterest();
    EXPECT_FALSE(TransformChangeDispatch::HasChanges(moveReports));
    dynamic_array<TransformAccess> followed(kMemTempAlloc);
    TransformChangeDispatch::GetChangedTransforms(follower, followed);
    ASSERT_EQ(1u, followed.size()) << "other systems see the written transforms";
    EXPECT_EQ(carriedAccess, followed[0]);
    TransformChangeDispatch::UnregisterSystem(follower);

    // Put back as stored: the local setters would renormalise the rotations.
    for (const Saved& entry : saved)
    {
        const TransformAccess access = entry.transform->GetTransformAccess();
        TransformTRS& local = access.hierarchy->localTransforms[access.index];
        local.position = Float4 { entry.position.x, entry.position.y, entry.position.z, 0.0f };
        local.rotation = Float4 { entry.rotation.x, entry.rotation.y, entry.rotation.z, entry.rotation.w };
    }
    // The write-back's order: by hierarchy, then slot.
    std::vector<NavMeshAgent*> ordered = agents;
    std::sort(ordered.begin(), ordered.end(), [](NavMeshAgent* a, NavMeshAgent* b) {
        const TransformAccess left = a->GetGameObject().QueryTransform()->GetTransformAccess();
        const TransformAccess right = b->GetGameObject().QueryTransform()->GetTransformAccess();
        return left.hierarchy != right.hierarchy ? left.hierarchy < right.hierarchy : left.index < right.index;
    });
    // The order counts because writing the agent above also moves the carried one. Both ways have
    // to go through them in the same sequence to end in the same poses.
    for (NavMeshAgent* agent : ordered)
        WriteThroughSetters(*agent->GetGameObject().QueryTransform(), *agent, *crowd.GetAgent(agent->GetCrowdHandle()), deltaTime);
    for (size_t index = 0; index < saved.size(); ++index)
    {
        const Transform& transform = *saved[index].transform;
        SCOPED_TRACE(index);
        // The comparison is exact and covers the whole tree, so it also catches a write that
        // strays into the slot of a parent that should not have moved.
        EXPECT_EQ(transform.GetLocalPosition(), written[index].position);
        EXPECT_EQ(transform.GetLocalRotation(), written[index].rotation);
    }
    // The pivot stands the base offset, scaled by the vertical world scale, above the crowd agent.
    struct Height
    {
        size_t agent;
        float y;
    };
    // Agent 4 stands under the vertical scale of 1.5, so 0.5 * 1.5 = 0.75. Agent 0 is a root, and
    // agents 2 and 7 have unscaled parents, so they keep 0.5.
    for (const Height& height : { Height { 0, 0.5f }, Height { 2, 0.5f }, Height { 4, 0.75f }, Height { 7, 0.5f } })
        EXPECT_NEAR(height.y, agents[height.agent]->GetGameObject().QueryTransform()->GetPosition().y, 1e-4f) << height.agent;
}
