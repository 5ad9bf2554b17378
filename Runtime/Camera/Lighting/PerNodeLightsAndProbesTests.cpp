/*
 * Checks which lights and probes each render node gets, and in what order. Most tests fill a light
 * fixture and a node queue, schedule the list jobs, complete the matching fence and only then
 * compare the arrays; the spot cone test calls the culling function directly. Fixtures are
 * declared before the lists they feed, so the lists are destroyed first and wait for their jobs
 * while the nodes and lights still exist. The last test compares a fixed scene's lists built in
 * this process with those a child process prints for one and four workers.
 */
#include "Runtime/Camera/Lighting/PerNodeLightsAndProbes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Rendering/CulledLightFixtures.h"
#include "Runtime/Testing/Rendering/RenderNodeFixtures.h"

namespace
{
// Culled lights in the record order light culling produces, owned by the test.
struct TestLights
{
    ~TestLights() { lights.Release(); }

    // The order of the calls gives the light indices that the tests expect. Callers finish
    // changing the returned record before adding another light, so none depends on the reference
    // surviving growth of the records.
    CulledLightRecord& Add(int32_t type, const Vector3f& position, float range, float importance, bool faded = false)
    {
        return AddCulledLight(lights, type, position, range, importance, faded);
    }

    CulledLights lights;
};

struct TestNodes
{
    TestNodes() : queue(kMemTempJobAlloc) {}

    // The default index means no lightmap; a test passes a real index, such as 3, to get a
    // lightmapped node. Nodes are numbered in the order they are added.
    RenderNode& Add(const Vector3f& center, uint16_t lightmapIndex = 0xFFFF) { return AddBoxNode(queue, center, lightmapIndex); }

    // Keeps the list order, so one vector comparison checks both which lights are listed and how
    // they rank. A node without a list gives an empty vector, because the count of 0 keeps the
    // loop from touching the null pointer. Complete the light fence first.
    std::vector<int32_t> Lights(const PerNodeLightsAndProbes& lists, uint32_t node) const
    {
        int32_t count = 0;
        const NodeLightEntry* entries = lists.GetNodeLights(node, count);
        std::vector<int32_t> indices;
        for (int32_t i = 0; i < count; ++i)
            indices.push_back(entries[i].lightIndex);
        return indices;
    }

    RenderNodeQueue queue;
};
}

TEST(PerNodeLightLists, NoCulledLightsOrNoNodesScheduleNothing)
{
    TestNodes nodes;
    nodes.Add(Vector3f(0, 0, 0));
    TestLights lights;
    PerNodeLightsAndProbes lists;
    SchedulePerNodeLightLists(1, nodes.queue, lights.lights, lists);
    EXPECT_EQ(lists.lightFence.group, nullptr);
    EXPECT_TRUE(lists.lightOffsets.empty());
    // Starts at -1 so that the last check shows GetNodeLights writes the 0 itself.
    int32_t count = -1;
    EXPECT_EQ(lists.GetNodeLights(0, count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(PerNodeLightLists, ForwardNodesListReachingLightsBestFirstAndMarkFadedOnes)
{
    TestLights lights;
    lights.Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f, 1.0f).bakeKind = 2;   // 0: baked, skipped by lightmapped nodes
    lights.Add(kLightPoint, Vector3f(0, 0, 0), 5.0f, 2.0f);                      // 1: visible point
    lights.Add(kLightPoint, Vector3f(20, 0, 0), 2.0f, 5.0f);                     // 2: out of reach of node 0
    lights.Add(kLightPoint, Vector3f(1, 0, 0), 5.0f, 4.0f, true).renderMode = kLightRenderModeNotImportant;   // 3: faded
    TestNodes nodes;
    nodes.Add(Vector3f(0, 0, 0));
    nodes.Add(Vector3f(0, 0, 0), 3);      // lightmapped
    // Sits at light 2's centre, where that light scores its full importance of 5 and so ranks
    // before the directional light's 1.
    nodes.Add(Vector3f(20, 0, 0)).layer = 4;
    lights.lights.records[1].cullingMask = ~(1u << 4);

    PerNodeLightsAndProbes lists;
    SchedulePerNodeLightLists(1, nodes.queue, lights.lights, lists);
    CompleteJobFence(lists.lightFence);
    // Three nodes need four offsets. The last is the total, 3 + 2 + 2 = 7 entries, and is compared
    // without kOffsetMask, so it must not carry the faded bit.
    ASSERT_EQ(lists.lightOffsets.size(), 4u);
    EXPECT_EQ(lists.lightOffsets[3], static_cast<uint32_t>(lists.lightEntries.size()));
    // The point light at the node scores 2 x 1; the directional one 1; the faded light's -1000
    // bias puts it last.
    EXPECT_EQ(nodes.Lights(lists, 0), (std::vector<int32_t> { 1, 0, 3 }));
    EXPECT_TRUE(lists.HasFadedLights(0));
    // A lightmapped node never lists a light whose bake kind is not 0.
    EXPECT_EQ(nodes.Lights(lists, 1), (std::vector<int32_t> { 1, 3 }));
    // Node 2 is outside light 3's reach and on a layer light 1 does not light.
    EXPECT_EQ(nodes.Lights(lists, 2), (std::vector<int32_t> { 2, 0 }));
    EXPECT_FALSE(lists.HasFadedLights(2));
}

TEST(PerNodeLightLists, DeferredPathListsOnlyNodesTheForwardLoopMayDraw)
{
    TestLights lights;
    lights.Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f, 1.0f);
    TestNodes nodes;
    nodes.Add(Vector3f(0, 0, 0));                                      // no material left for the forward loop
    nodes.Add(Vector3f(0, 0, 0)).rendererFlags = 1u << kLightProbeUsageShift;   // uses light probes
    RenderNodeMaterial transparent { nullptr, 3000, 0 };
    RenderNode& blended = nodes.Add(Vector3f(0, 0, 0));                  // drawn by the forward loop
    blended.materials = &transparent;
    blended.materialCount = 1;
    PerNodeLightsAndProbes lists;
    SchedulePerNodeLightLists(3, nodes.queue, lights.lights, lists);
    CompleteJobFence(lists.lightFence);
    // The directional light reaches all three nodes alike, so the empty list comes from the path's
    // choice of nodes and not from culling.
    EXPECT_TRUE(nodes.Lights(lists, 0).empty());
    EXPECT_EQ(nodes.Lights(lists, 1), (std::vector<int32_t> { 0 }));
    EXPECT_EQ(nodes.Lights(lists, 2), (std::vector<int32_t> { 0 }));
    // The queue only borrows this pointer. The material is declared after the nodes and so is
    // destroyed before them; clearing the pointer keeps the queue from holding a dangling one
    // during its own destruction.
    blended.materials = nullptr;
    blended.materialCount = 0;
}

TEST(PerNodeLightLists, SpotLightsCullNodesOutsideTheirCone)
{
    TestLights lights;
    // At the origin, pointing down +z (its world-to-light matrix is the identity).
    CulledLightRecord& spot = lights.Add(kLightSpot, Vector3f(0, 0, 0), 10.0f, 1.0f);
    // The spot's clip matrix is its projection times this one, so with the identity the node
    // centres below can be read as positions in the light's own space.
    spot.light->worldToLight = Matrix4x4f::identity;
    struct Case
    {
        Vector3f center;
        bool culled;
    };
    // Only the last centre is farther away than the range of 10. The one at (5, 0, 4) is about 6.4
    // away, but at z = 4 a 60-degree cone reaches only 4 x tan 30 = 2.3 sideways, so the cone has
    // to reject it.
    const Case cases[] = {
        { Vector3f(0, 0, 5), false },
        { Vector3f(0, 0, -5), true },    // behind the light
        { Vector3f(5, 0, 4), true },     // beside the 60-degree cone
        { Vector3f(0, 0, 30), true },    // beyond its range
    };
    for (const Case& c : cases)
    {
        TestNodes nodes;
        const RenderNode& node = nodes.Add(c.center);
        EXPECT_EQ(IsSpotLightCulledForNode(spot, 1u, false, node), c.culled) << c.center.x << " " << c.center.z;
    }
    TestNodes nodes;
    const RenderNode& node = nodes.Add(Vector3f(0, 0, 5), 0);
    // This node passed the cone test above, so baking alone decides here. The same light and node
    // give both answers, which shows that the lightmapped argument counts and not the node's own
    // lightmap index.
    spot.bakeKind = 1;
    EXPECT_TRUE(IsSpotLightCulledForNode(spot, 1u, true, node));
    EXPECT_FALSE(IsSpotLightCulledForNode(spot, 1u, false, node));
}

TEST(PerNodeLightLists, RenderModeBiasAndShadowsRankTheLights)
{
    struct Case
    {
        float importance;
        int32_t renderMode;
        bool shadows;
    };
    // Directional lights score their importance, x16 with shadows, plus the render mode's bias;
    // a stored mode outside 0-3 adds nothing.
    const Case cases[] = {
        { 3.0f, kLightRenderModeAuto, false },           // 0: 3
        { 1.0f, kLightRenderModeImportant, false },      // 1: 1001
        { 9.0f, kLightRenderModeNotImportant, false },   // 2: -991
        { 2.0f, 7, false },                              // 3: 2
        { 4.0f, kLightRenderModeAuto, true },            // 4: 64
        { 2.5f, -1, false },                             // 5: 2.5
    };
    TestLights lights;
    for (const Case& c : cases)
    {
        CulledLightRecord& record = lights.Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f, c.importance);
        record.renderMode = c.renderMode;
        record.light->shadows.type = c.shadows ? 1 : 0;
    }
    TestNodes nodes;
    nodes.Add(Vector3f(0, 0, 0));
    PerNodeLightsAndProbes lists;
    SchedulePerNodeLightLists(1, nodes.queue, lights.lights, lists);
    CompleteJobFence(lists.lightFence);
    // By score: 1001, 64, 3, 2.5, 2, -991. Light 2 has the highest importance, 9, yet comes last
    // because of its bias.
    EXPECT_EQ(nodes.Lights(lists, 0), (std::vector<int32_t> { 1, 4, 0, 5, 3, 2 }));
    int32_t count = 0;
    const NodeLightEntry* entries = lists.GetNodeLights(0, count);
    ASSERT_EQ(count, 6);
    // The order alone would not pin down the factors: a shadow factor of 2 would give light 4 a
    // score of 8 and the same ranking. The weights fix the bias at 1000 and the factor at 16.
    EXPECT_FLOAT_EQ(entries[0].weight, 1001.0f);
    EXPECT_FLOAT_EQ(entries[1].weight, 64.0f);
}

TEST(PerNodeProbeLists, NodesListOverlappingProbesOrTheirVisibleCustomProbeAlone)
{
    std::vector<VisibleReflectionProbe> probes(3);
    probes[0].bounds = AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    // A node's custom probe index is matched against dataIndex, while the lists hold positions in
    // this array. Custom index 5 therefore lists 1, and 9 matches no probe, so that node falls
    // back to overlaps.
    probes[0].dataIndex = 4;
    probes[1].bounds = AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
    probes[1].dataIndex = 5;
    probes[2].bounds = AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    probes[2].dataIndex = 6;
    TestNodes nodes;
    const uint32_t blend = 1u << kReflectionProbeUsageShift;
    struct Case
    {
        Vector3f center;
        uint32_t flags;
        int16_t customIndex;
        std::vector<int32_t> listed;
    };
    const Case cases[] = {
        { Vector3f(0, 0, 0), blend, -1, { 0, 2 } },    // overlaps in probe order
        { Vector3f(0, 0, 0), 0, -1, {} },              // probes off
        { Vector3f(0, 0, 0), blend, 5, { 1 } },        // its custom probe, though elsewhere
        { Vector3f(10, 0, 0), blend, 9, { 1 } },       // custom probe not visible: overlaps
        { Vector3f(30, 0, 0), blend, -1, {} },
    };
    for (const Case& c : cases)
    {
        RenderNode& node = nodes.Add(c.center);
        node.rendererFlags = c.flags;
        // Makes the sampling box follow the case's centre, so the expected overlaps can be worked
        // out from the table.
        node.reflectionProbeSamplingAABB = node.worldAABB;
        node.reflectionProbeIndices[0] = c.customIndex;
    }
    PerNodeLightsAndProbes lists;
    // With no probes the call leaves the fence empty, and the same lists object can then be filled
    // by the real call below.
    SchedulePerNodeProbeLists(nodes.queue, nullptr, 0, lists);
    EXPECT_EQ(lists.probeFence.group, nullptr);
    SchedulePerNodeProbeLists(nodes.queue, probes.data(), static_cast<int32_t>(probes.size()), lists);
    CompleteJobFence(lists.probeFence);
    ASSERT_EQ(lists.probeOffsets.size(), std::size(cases) + 1);
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        int32_t count = 0;
        const int32_t* listed = lists.GetNodeProbes(i, count);
        // For a count of 0 the pointer is null, and null to null + 0 is a valid empty range, so
        // the cases without probes need no branch.
        EXPECT_EQ(std::vector<int32_t>(listed, listed + count), cases[i].listed) << i;
    }
}

namespace
{
// A thousand nodes and ten lights of every kind (some faded), with probes, made the same way
// every time; returns a text of both lists' arrays.
std::string BuildNodeListsOfATestScene()
{
    // The fixed seed repeats the scene only within one build: the standard leaves open the
    // distribution's algorithm and the order in which the two place calls of one Vector3f run.
    // Compare the text with another run's, never with a stored literal.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f);
    TestLights lights;
    lights.Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f, 1.0f);
    for (int32_t i = 0; i < 3; ++i)
        lights.Add(kLightSpot, Vector3f(place(random), 0, place(random)), 15.0f, 1.0f + i).light->worldToLight = Matrix4x4f::identity;
    for (int32_t i = 0; i < 4; ++i)
        lights.Add(kLightPoint, Vector3f(place(random), 0, place(random)), 8.0f, 2.0f + i);
    lights.Add(kLightSpot, Vector3f(place(random), 0, place(random)), 10.0f, 1.0f, true).light->worldToLight = Matrix4x4f::identity;
    lights.Add(kLightPoint, Vector3f(place(random), 0, place(random)), 10.0f, 1.0f, true);
    std::vector<VisibleReflectionProbe> probes(6);
    for (VisibleReflectionProbe& probe : probes)
        probe.bounds = AABB(Vector3f(place(random), 0, place(random)), Vector3f(6, 6, 6));
    TestNodes nodes;
    for (int32_t i = 0; i < 1000; ++i)
    {
        RenderNode& node = nodes.Add(Vector3f(place(random), 0, place(random)));
        node.rendererFlags = 1u << kReflectionProbeUsageShift;
        node.reflectionProbeSamplingAABB = node.worldAABB;
    }
    PerNodeLightsAndProbes lists;
    // Both kinds of list are scheduled before either fence is waited on, so their jobs may
    // overlap; each kind writes its own arrays.
    SchedulePerNodeLightLists(1, nodes.queue, lights.lights, lists);
    SchedulePerNodeProbeLists(nodes.queue, probes.data(), static_cast<int32_t>(probes.size()), lists);
    CompleteJobFence(lists.lightFence);
    CompleteJobFence(lists.probeFence);
    std::string text;
    // The offsets are written unmasked, so the text also differs if a node's faded bit does.
    for (uint32_t offset : lists.lightOffsets)
        text += std::to_string(offset) + ",";
    text += "|";
    for (const NodeLightEntry& entry : lists.lightEntries)
        text += std::to_string(entry.lightIndex) + ",";
    text += "|";
    for (int32_t offset : lists.probeOffsets)
        text += std::to_string(offset) + ",";
    for (int32_t probe : lists.probeIndices)
        text += std::to_string(probe) + ",";
    return text;
}

void RebuildJobSystem(int32_t workers)
{
    // The job system stops before its queues go, and the new queue with its worker count must
    // exist before the system starts again.
    ShutdownJobSystem();
    ShutdownJobQueues();
    CreateJobQueue("Vorel Job System", "Worker Thread", workers);
    InitializeJobSystem();
}
}

// The main queue is rebuilt with one and then four workers, so this runs in a process of its own.
TEST(PerNodeLightLists, DISABLED_ChildListsOnOneAndFourWorkers)
{
    // The DISABLED_ prefix keeps an ordinary test run from replacing its own job queue here; the
    // test below starts this one by its full name.
    for (int32_t workers : { 1, 4 })
    {
        RebuildJobSystem(workers);
        WorkRange ranges[kMaxJobsPerWorkload];
        // Uses the scene's own counts, 1000 nodes and 10 lights. At 500 pairs a job the 10000
        // pairs would ask for 20 jobs, but the job limits hold four workers to ten jobs of 100
        // nodes.
        const int32_t count = SplitPerNodeListWork(ranges, 1000, 10, kNodeLightPairsPerJob);
        std::string split;
        for (int32_t i = 0; i < count; ++i)
            split += std::to_string(ranges[i].itemCount) + " ";
        // The test below searches for this exact text, including the space after each range size
        // and the line breaks, so change both together.
        printf("workers=%d split=%s\nlists=%s\n", workers, split.c_str(), BuildNodeListsOfATestScene().c_str());
    }
}

TEST(PerNodeLightLists, ListsAreTheSameOnAnyWorkerCountAndFourWorkersTakeTenJobsOfAHundred)
{
    ChildProcessResult child = RunTestInChildProcess("PerNodeLightLists.DISABLED_ChildListsOnOneAndFourWorkers");
    ASSERT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("workers=4 split=100 100 100 100 100 100 100 100 100 100 \n"), std::string::npos) << child.output;
    // Built with this process's own workers, which makes it a third run to agree with the child's
    // two. The closing line break stops a longer list from matching by its beginning.
    const std::string lists = "lists=" + BuildNodeListsOfATestScene() + "\n";
    const size_t first = child.output.find(lists);
    // Must stop the test on failure: npos + 1 wraps to 0, and the next search would start over
    // from the beginning.
    ASSERT_NE(first, std::string::npos);
    // Searching from just past the first match demands a second copy, so the one-worker and
    // four-worker runs must both have printed these lists.
    EXPECT_NE(child.output.find(lists, first + 1), std::string::npos);
}
