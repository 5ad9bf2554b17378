#include "Runtime/Camera/Culling/SceneCulling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/ChildProcess.h"

namespace
{
// Culling never follows a node's renderer pointer; any non-null address marks a live node.
int g_RendererStandIn;
BaseRenderer* const kLiveRenderer = reinterpret_cast<BaseRenderer*>(&g_RendererStandIn);

// A camera at the origin whose only plane keeps x >= 0, culling one dynamic renderer list.
struct CullingFixture
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    SceneCullingParameters parameters;
    IndexList lists[kRendererListCount] = {};

    CullingFixture()
    {
        parameters.cullingPlanes[0] = Plane(Vector3f(1, 0, 0), 0.0f);
        parameters.cullingPlaneCount = 1;
    }

    SceneNode& Add(const AABB& box)
    {
        SceneNode node;
        node.renderer = kLiveRenderer;
        nodes.push_back(node);
        bounds.push_back(box);
        return nodes.back();
    }

    // The visible indices of every list after culling.
    std::vector<std::vector<int32_t> > Cull()
    {
        for (int32_t list = 0; list < kRendererListCount; ++list)
            parameters.rendererLists[list] = CullingRendererList { bounds.data(), nodes.data(), static_cast<int64_t>(list == kRendererListStatic || list == kRendererListTerrain ? 0 : nodes.size()) };
        CreateVisibleIndexLists(parameters, lists);
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), parameters, lists);
        CompleteJobFence(fence);
        std::vector<std::vector<int32_t> > visible(kRendererListCount);
        for (int32_t list = 0; list < kRendererListCount; ++list)
            visible[list].assign(lists[list].indices, lists[list].indices + lists[list].size);
        DestroyVisibleIndexLists(lists);
        return visible;
    }
};

const AABB kInside(Vector3f(5, 0, 0), Vector3f(1, 1, 1));

TEST(SceneCullingTests, NodeTestsPlanesAndLODSelectWhatIsVisible)
{
    CullingFixture fixture;
    fixture.Add(kInside);                                                  // 0 visible
    fixture.Add(AABB(Vector3f(-1, 0, 0), Vector3f(1, 1, 1)));              // 1 touches the plane: visible
    fixture.Add(AABB(Vector3f(-1.01f, 0, 0), Vector3f(1, 1, 1)));          // 2 outside
    fixture.Add(kInside).flags = 3u << kSceneNodeShadowModeShift;          // 3 shadows only
    fixture.Add(kInside).flags = 1u << kSceneNodeShadowModeShift;          // 4 casts shadows: visible
    fixture.Add(kInside).layer = 4;                                        // 5 layer not in the mask
    fixture.Add(kInside).sceneCullingMask = 1;                             // 6 another scene
    fixture.Add(kInside).flags = kSceneNodeRemovalPending;                 // 7 leaving
    fixture.Add(kInside).renderer = nullptr;                               // 8 no renderer
    SceneNode& lod = fixture.Add(kInside);                                 // 9 level 1 of LOD group 5
    lod.flags = 5;
    lod.lodMask = 2;
    fixture.parameters.cullingMask = ~(1u << 4);

    uint8_t activeMasks[8] = {};
    const LODDataSet lodData { activeMasks, 8, 0 };
    fixture.parameters.lodDataSets = &lodData;
    const std::vector<int32_t> expected = { 0, 1, 4 };
    EXPECT_EQ(fixture.Cull()[kRendererListDynamic], expected) << "level 1 of group 5 is not active";
    activeMasks[5] = 1;
    EXPECT_EQ(fixture.Cull()[kRendererListDynamic], expected) << "only level 0 of group 5 is active";
    activeMasks[5] = 3;
    const std::vector<int32_t> withLOD = { 0, 1, 4, 9 };
    EXPECT_EQ(fixture.Cull()[kRendererListDynamic], withLOD);
    EXPECT_EQ(fixture.Cull()[kRendererListSceneIntermediate], withLOD) << "every list is culled alike";

    // Without planes every candidate stays.
    fixture.parameters.cullingPlaneCount = 0;
    const std::vector<int32_t> noPlanes = { 0, 1, 2, 4, 9 };
    EXPECT_EQ(fixture.Cull()[kRendererListDynamic], noPlanes);

    // A culling mask of 0 leaves every list empty.
    fixture.parameters.cullingMask = 0;
    for (const std::vector<int32_t>& list : fixture.Cull())
        EXPECT_TRUE(list.empty());
}

TEST(SceneCullingTests, LayerDistancesCullSphericallyOrByAPlaneParallelToTheFarPlane)
{
    CullingFixture fixture;
    fixture.parameters.cullingPlaneCount = 0;
    fixture.parameters.position = Vector3f(0, 0, 0);
    fixture.Add(AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1))).layer = 1;   // 0 exactly at layer 1's limit
    fixture.Add(AABB(Vector3f(10.01f, 0, 0), Vector3f(1, 1, 1))).layer = 1; // 1 beyond it
    fixture.Add(AABB(Vector3f(1000, 0, 0), Vector3f(1, 1, 1))).layer = 2;  // 2 layer 2 has no limit
    fixture.parameters.layerCullDistances[1] = 10.0f;

    fixture.parameters.layerCullMode = kLayerCullNone;
    EXPECT_EQ(fixture.Cull()[kRendererListDynamic], (std::vector<int32_t> { 0, 1, 2 }));
    fixture.parameters.layerCullMode = kLayerCullSpherical;
    EXPECT_EQ(fixture.Cull()[kRendererListDynamic], (std::vector<int32_t> { 0, 2 }));

    // Planar: far plane looking back along -x; layer 1's plane keeps x <= 9, so box 0 (from
    // x = 9) touches it and box 1 lies beyond; layer 2's plane keeps x <= 2000.
    fixture.parameters.cullingPlanes[5] = Plane(Vector3f(-1, 0, 0), 100.0f);
    fixture.parameters.layerCullDistances[1] = 9.0f;
    fixture.parameters.layerCullDistances[2] = 2000.0f;
    fixture.parameters.layerCullMode = kLayerCullPlanar;
    EXPECT_EQ(fixture.Cull()[kRendererListDynamic], (std::vector<int32_t> { 0, 2 }));
}

TEST(SceneCullingTests, CasterBoundsAreTheUnionOfTheListedBoxes)
{
    const AABB boxes[3] = { AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(100, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(5, -3, 2), Vector3f(1, 2, 3)) };
    int32_t indices[2] = { 0, 2 };
    const MinMaxAABB both = CalculateCasterBounds(boxes, IndexList { indices, 2, 2 });
    EXPECT_EQ(both.m_Min, Vector3f(-1, -5, -1));
    EXPECT_EQ(both.m_Max, Vector3f(6, 1, 5));
    const MinMaxAABB none = CalculateCasterBounds(boxes, IndexList { indices, 0, 2 });
    EXPECT_EQ(none.m_Min, Vector3f::infinity);
    EXPECT_EQ(none.m_Max, -Vector3f::infinity);
}

// Records the slices the culling jobs hand to the filter; drops odd indices.
struct FilterRecord
{
    std::mutex lock;
    const int32_t* outputStart = nullptr;
    std::vector<std::pair<int64_t, int32_t> > slices;  // (offset in the output, size)

    static void DropOdd(const SceneNode*, const AABB*, IndexList& list, void* userData)
    {
        FilterRecord& record = *static_cast<FilterRecord*>(userData);
        {
            std::lock_guard<std::mutex> guard(record.lock);
            record.slices.emplace_back(list.indices - record.outputStart, list.size);
        }
        int32_t kept = 0;
        for (int32_t i = 0; i < list.size; ++i)
        {
            if (list.indices[i] % 2 == 0)
                list.indices[kept++] = list.indices[i];
        }
        list.size = kept;
    }
};

// The main queue is rebuilt with three workers, so this runs in a process of its own. A list of
// 1,000 nodes runs as four equal ranges, one chunk per job; one of 20,000 is shared by its jobs
// in 19 chunks of 1,053 nodes (the last 1,046), which the filter sees one by one.
TEST(SceneCullingTests, DISABLED_ChildSlicesOnThreeWorkers)
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    CreateJobQueue("Vorel Job System", "Worker Thread", 3);

    for (int32_t count : { 1000, 20000 })
    {
        std::vector<SceneNode> nodes(count);
        std::vector<AABB> bounds(count, kInside);
        for (SceneNode& node : nodes)
            node.renderer = kLiveRenderer;
        SceneCullingParameters parameters;
        parameters.rendererLists[kRendererListDynamic] = CullingRendererList { bounds.data(), nodes.data(), count };
        FilterRecord record;
        parameters.cullFilter = FilterRecord::DropOdd;
        parameters.cullFilterUserData = &record;
        IndexList lists[kRendererListCount];
        CreateVisibleIndexLists(parameters, lists);
        record.outputStart = lists[kRendererListDynamic].indices;
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), parameters, lists);
        CompleteJobFence(fence);

        std::sort(record.slices.begin(), record.slices.end());
        std::string slices;
        for (const std::pair<int64_t, int32_t>& slice : record.slices)
            slices += std::to_string(slice.first) + ":" + std::to_string(slice.second) + " ";
        const IndexList& visible = lists[kRendererListDynamic];
        bool ascendingEvens = visible.size == count / 2;
        for (int32_t i = 0; i < visible.size && ascendingEvens; ++i)
            ascendingEvens = visible.indices[i] == 2 * i;
        printf("%d: slices=%s\n%d: ascendingEvens=%d\n", count, slices.c_str(), count, ascendingEvens ? 1 : 0);
        DestroyVisibleIndexLists(lists);
    }

    DestroyJobQueue();
    InitializeJobSystem();
}

TEST(SceneCullingTests, SmallListsRunInEqualRangesAndLargeOnesInChunksCombinedInOrder)
{
    ChildProcessResult child = RunTestInChildProcess("SceneCullingTests.DISABLED_ChildSlicesOnThreeWorkers");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("1000: slices=0:250 250:250 500:250 750:250 \n"), std::string::npos) << child.output;
    std::string chunks;
    for (int32_t chunk = 0; chunk < 18; ++chunk)
        chunks += std::to_string(chunk * 1053) + ":1053 ";
    chunks += "18954:1046 ";
    EXPECT_NE(child.output.find("20000: slices=" + chunks + "\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("1000: ascendingEvens=1\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("20000: ascendingEvens=1\n"), std::string::npos) << child.output;
}

// 100,000 nodes of mixed layers, scenes, shadow modes and removals around a camera, culled with
// spherical layer distances on 1, 2 and 4 workers, three times each, against the same tests run
// over the whole list on one thread. Runs in a process of its own, as the queue is rebuilt.
TEST(SceneCullingTests, DISABLED_ChildSameResultOnAnyWorkerCount)
{
    ShutdownJobSystem();
    ShutdownJobQueues();

    const int32_t count = 100000;
    std::vector<SceneNode> nodes(count);
    std::vector<AABB> bounds(count);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> position(-60.0f, 60.0f);
    std::uniform_real_distribution<float> size(0.1f, 3.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        bounds[i] = AABB(Vector3f(position(random), position(random), position(random)), Vector3f(size(random), size(random), size(random)));
        SceneNode& node = nodes[i];
        node.renderer = random() % 50 == 0 ? nullptr : kLiveRenderer;
        node.layer = static_cast<int32_t>(random() % 6);
        node.sceneCullingMask = random() % 40 == 0 ? 1 : 0x8000000000000000ull;
        node.flags = static_cast<uint32_t>(random() % 4) << kSceneNodeShadowModeShift;
        if (random() % 30 == 0)
            node.flags |= kSceneNodeRemovalPending;
    }
    SceneCullingParameters parameters;
    const float diagonal = 1.0f / std::sqrt(2.0f);
    const Plane planes[6] = {
        Plane(Vector3f(diagonal, 0, diagonal), 0.0f), Plane(Vector3f(-diagonal, 0, diagonal), 0.0f),
        Plane(Vector3f(0, diagonal, diagonal), 0.0f), Plane(Vector3f(0, -diagonal, diagonal), 0.0f),
        Plane(Vector3f(0, 0, 1), -0.3f), Plane(Vector3f(0, 0, -1), 50.0f),
    };
    std::copy(planes, planes + 6, parameters.cullingPlanes);
    parameters.cullingPlaneCount = 6;
    parameters.cullingMask = ~(1u << 2);
    parameters.layerCullMode = kLayerCullSpherical;
    parameters.layerCullDistances[1] = 20.0f;
    parameters.layerCullDistances[4] = 35.0f;
    parameters.rendererLists[kRendererListDynamic] = CullingRendererList { bounds.data(), nodes.data(), count };

    // The reference: every test over the whole list, in order, on this thread.
    std::vector<int32_t> reference;
    for (int32_t i = 0; i < count; ++i)
    {
        if ((nodes[i].flags >> kSceneNodeShadowModeShift) < 3 && IsNodeCullingCandidate(nodes[i], parameters))
            reference.push_back(i);
    }
    IndexList whole { reference.data(), static_cast<int32_t>(reference.size()), static_cast<int32_t>(reference.size()) };
    CullNodesByFrustum(parameters, bounds.data(), whole);
    CullNodesByLayerDistance(parameters, nodes.data(), bounds.data(), whole);
    reference.resize(whole.size);

    for (int32_t workers : { 1, 2, 4 })
    {
        CreateJobQueue("Vorel Job System", "Worker Thread", workers);
        int32_t matches = 0;
        for (int32_t round = 0; round < 3; ++round)
        {
            IndexList lists[kRendererListCount];
            CreateVisibleIndexLists(parameters, lists);
            JobFence fence;
            ScheduleSceneCullingJobs(fence, JobFence(), parameters, lists);
            CompleteJobFence(fence);
            const IndexList& visible = lists[kRendererListDynamic];
            if (std::vector<int32_t>(visible.indices, visible.indices + visible.size) == reference)
                ++matches;
            DestroyVisibleIndexLists(lists);
        }
        printf("workers%d matches=%d\n", workers, matches);
        DestroyJobQueue();
    }
    printf("visible=%zu\n", reference.size());
    InitializeJobSystem();
}

TEST(SceneCullingTests, TheSameNodesInTheSameOrderOnAnyWorkerCount)
{
    ChildProcessResult child = RunTestInChildProcess("SceneCullingTests.DISABLED_ChildSameResultOnAnyWorkerCount");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    for (const char* line : { "workers1 matches=3\n", "workers2 matches=3\n", "workers4 matches=3\n" })
        EXPECT_NE(child.output.find(line), std::string::npos) << child.output;
    // A scene where the tests decide something: neither nothing nor everything is visible.
    const size_t at = child.output.find("visible=");
    ASSERT_NE(at, std::string::npos) << child.output;
    const long visible = std::strtol(child.output.c_str() + at + 8, nullptr, 10);
    EXPECT_GT(visible, 1000);
    EXPECT_LT(visible, 50000);
}
}
