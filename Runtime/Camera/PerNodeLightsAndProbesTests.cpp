/*
 * Checks which culled lights end up in each render node's light list, in what order, and with what
 * faded flag. TestLights builds culled-light records and owns their light data; TestNodes builds a
 * queue of box nodes and reads a finished list back as light indices. The list tests schedule the
 * job, wait on its fence and only then read the result. The spot test calls the per-node cull
 * function directly, without a job.
 */
#include "Runtime/Camera/PerNodeLightsAndProbes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/RenderNodeFixtures.h"

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

// Culled lights in the record order light culling produces, owned by the test.
struct TestLights
{
    // Gives back the references to the light data that Add put in the records.
    ~TestLights() { lights.Release(); }

    // Records stay in call order and the counts only say how many there are of each kind, so a
    // test has to add its lights kind by kind, the directional ones first and the faded ones last.
    // The returned reference is good until the next Add, which may move the records.
    CulledLightRecord& Add(int32_t type, const Vector3f& position, float range, float importance, bool faded = false)
    {
        SharedLightData* data = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
        data->Reset();
        data->type = type;
        data->range = range;
        data->spotAngle = 60.0f;
        // Comes after type, range and angle are set, so that it works from this light's values.
        data->Precalc();
        CulledLightRecord record;
        record.light = data;   // the list's reference
        record.type = type;
        record.position = position;
        record.range = range;
        record.importance = importance;
        record.cullingMask = 0xFFFFFFFFu;
        record.offscreen = faded ? 1 : 0;
        // A directional light gets infinite extents, so its box reaches nodes at any distance.
        // Other lights get a cube of half-size range around their position.
        record.bounds = type == kLightDirectional ? AABB(Vector3f(0, 0, 0), Vector3f(kInfinity, kInfinity, kInfinity)) : AABB(position, Vector3f(range, range, range));
        lights.records.push_back(record);
        if (type == kLightDirectional)
            ++lights.directionalCount;
        else if (faded)
            ++(type == kLightSpot ? lights.fadedSpotCount : lights.fadedPointCount);
        else
            ++(type == kLightSpot ? lights.visibleSpotCount : lights.visiblePointCount);
        return lights.records.back();
    }

    CulledLights lights;
};

struct TestNodes
{
    TestNodes() : queue(kMemTempJobAlloc) {}

    // The default index 0xFFFF stands for no lightmap; 0 is already a real one, as the spot test
    // uses it.
    RenderNode& Add(const Vector3f& center, uint16_t lightmapIndex = 0xFFFF) { return AddBoxNode(queue, center, lightmapIndex); }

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
    // Starts at -1 so that the check below proves GetNodeLights wrote the 0 itself.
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
    nodes.Add(Vector3f(20, 0, 0)).layer = 4;
    lights.lights.records[1].cullingMask = ~(1u << 4);

    PerNodeLightsAndProbes lists;
    SchedulePerNodeLightLists(1, nodes.queue, lights.lights, lists);
    // The lists are filled by jobs, so nothing may read them, and nodes and lights must stay
    // alive, until this returns.
    CompleteJobFence(lists.lightFence);
    // Three nodes give four offsets. The last one is the total number of entries, 3 + 2 + 2 = 7 by
    // the lists checked below.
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

// The two nodes differ only in their renderer flags, so the light probe usage bit alone decides
// that the second one gets a list.
TEST(PerNodeLightLists, DeferredPathListsOnlyNodesTheForwardLoopMayDraw)
{
    TestLights lights;
    lights.Add(kLightDirectional, Vector3f(0, 0, 0), 0.0f, 1.0f);
    TestNodes nodes;
    nodes.Add(Vector3f(0, 0, 0));                                      // no material left for the forward loop
    nodes.Add(Vector3f(0, 0, 0)).rendererFlags = 1u << kLightProbeUsageShift;   // uses light probes
    PerNodeLightsAndProbes lists;
    SchedulePerNodeLightLists(3, nodes.queue, lights.lights, lists);
    CompleteJobFence(lists.lightFence);
    EXPECT_TRUE(nodes.Lights(lists, 0).empty());
    EXPECT_EQ(nodes.Lights(lists, 1), (std::vector<int32_t> { 0 }));
}

TEST(PerNodeLightLists, SpotLightsCullNodesOutsideTheirCone)
{
    TestLights lights;
    // At the origin, pointing down +z (its world-to-light matrix is the identity).
    CulledLightRecord& spot = lights.Add(kLightSpot, Vector3f(0, 0, 0), 10.0f, 1.0f);
    // With the identity, a node's world position is also its position in the light's space, so the
    // cases below can be read directly against the cone.
    spot.light->worldToLight = Matrix4x4f::identity;
    struct Case
    {
        Vector3f center;
        bool culled;
    };
    // The cone's half angle is 30 degrees. At z 4 its radius is 4 x tan 30, about 2.3, which
    // leaves a node at x 5 well outside.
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
    // A baked light is culled for a lightmapped node only when the third argument is true; the
    // node and its position are the same in both calls.
    spot.bakeKind = 1;
    EXPECT_TRUE(IsSpotLightCulledForNode(spot, 1u, true, node));
    EXPECT_FALSE(IsSpotLightCulledForNode(spot, 1u, false, node));
}
