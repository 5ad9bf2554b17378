// Per-node light and reflection-probe lists of 20,000 render nodes with 24 culled lights (two of
// them faded) and 32 visible probes: the job-system lists on 1, 2 and 4 workers against a
// straightforward one-thread version that keeps a vector per node, runs the same tests and
// sorts with std::sort. Both must produce the same lists; that is checked before timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/PerNodeLightsAndProbes.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Testing/Rendering/CulledLightFixtures.h"
#include "Runtime/Testing/Rendering/RenderNodeFixtures.h"

namespace
{
constexpr int kNodeCount = 20000;

struct Scene
{
    // The node queue has no default memory label here, so the scene passes one when it is built.
    Scene() : nodes(kMemRenderer) {}
    // Deleting the scene is enough to free it: the lights are released by hand here, and the other
    // members clean up after themselves.
    ~Scene() { lights.Release(); }

    RenderNodeQueue nodes;
    CulledLights lights;
    std::vector<VisibleReflectionProbe> probes;
};

Scene* s_Scene = nullptr;

// Builds the scene on the first call and hands out the same one afterwards, so both versions work
// on identical nodes, lights and probes.
Scene& GetScene()
{
    if (s_Scene != nullptr)
        return *s_Scene;
    s_Scene = new Scene();
    Scene& scene = *s_Scene;
    // The fixed seed repeats the same scene from run to run, which keeps times of separate runs
    // comparable.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> place(-150.0f, 150.0f);
    std::uniform_real_distribution<float> height(0.0f, 20.0f);
    float importance = 1.0f;
    // Adds before returning, so the first light gets 1.37, the second 1.74, and so on.
    auto next = [&]() { return importance += 0.37f; };
    // Every importance differs, so no two scores tie and both versions order alike.
    const int32_t counts[5] = { 2, 8, 10, 2, 2 };
    // The groups follow the order of the ranges in BuildSimpleLists: directional, spot, point,
    // faded spot, faded point. Adding a group or changing the order here means changing the
    // offsets there too.
    const int32_t types[5] = { kLightDirectional, kLightSpot, kLightPoint, kLightSpot, kLightPoint };
    for (int32_t group = 0; group < 5; ++group)
    {
        for (int32_t i = 0; i < counts[group]; ++i)
        {
            const Vector3f position(place(random), height(random), place(random));
            // The translation is negated because the matrix goes from world to light space: the
            // light's own position must land on the origin.
            AddCulledLight(scene.lights, types[group], position, 40.0f, next(), group >= 3).light->worldToLight.SetTranslate(-position);
        }
    }

    for (int32_t i = 0; i < 32; ++i)
    {
        VisibleReflectionProbe probe;
        probe.bounds = AABB(Vector3f(place(random), 5.0f, place(random)), Vector3f(25.0f, 15.0f, 25.0f));
        // Equal to the probe's place in the vector, so a node's custom index of 0 to 31 always
        // finds a probe.
        probe.dataIndex = i;
        probe.visible = 1;
        scene.probes.push_back(probe);
    }
    for (int32_t i = 0; i < kNodeCount; ++i)
    {
        // Nodes 0, 7, 14 and so on get lightmap index 3 and count as lightmapped; 0xFFFF is not
        // below the 0xFFFE limit in AddReachingLights, so the others do not.
        RenderNode& node = AddBoxNode(scene.nodes, Vector3f(place(random), height(random), place(random)), i % 7 == 0 ? 3 : 0xFFFF);
        node.layer = static_cast<uint32_t>(i % 4);
        // BuildSimpleLists does not look at the usage bits and gives every node its probes, so all
        // nodes carry the same usage.
        node.rendererFlags = 1u << kReflectionProbeUsageShift;
        node.reflectionProbeSamplingAABB = node.worldAABB;
        // One node in 50 names a custom probe, which replaces the overlap search: node 50 names
        // probe 18, node 100 probe 4. The rest hold -1, meaning none.
        node.reflectionProbeIndices[0] = i % 50 == 0 ? static_cast<int16_t>(i % 32) : -1;
    }
    return scene;
}

// The straightforward version: one vector per node for each list.
struct SimpleLists
{
    // Indexed by node; each list ends up sorted by falling weight.
    std::vector<dynamic_array<NodeLightEntry>> lights;
    // Holds positions in the scene's probe vector, not dataIndex values.
    std::vector<std::vector<int32_t>> probes;
};

// Tests the lights in [first, end), which must all be of the given type, and appends those that
// reach the node. Directional lights need only pass the bake and layer tests, as they have no
// range to check.
void AddReachingLights(const CulledLights& lights, int32_t first, int32_t end, int32_t type, const RenderNode& node, dynamic_array<NodeLightEntry>& list)
{
    const uint32_t layerBit = 1u << node.layer;
    const bool lightmapped = node.lightmapIndex < 0xFFFE;
    for (int32_t index = first; index < end; ++index)
    {
        const CulledLightRecord& light = lights.records[static_cast<size_t>(index)];
        bool reaches = true;
        // The spot test is given the layer bit and the lightmapped flag itself, so spots skip the
        // separate check below.
        if (type == kLightSpot)
            reaches = !IsSpotLightCulledForNode(light, layerBit, lightmapped, node);
        else if ((lightmapped && light.bakeKind != 0) || (light.cullingMask & layerBit) == 0)
            reaches = false;
        else if (type == kLightPoint)
        {
            const Sphere sphere(light.position, light.range);
            // The oriented-box test runs only if the world box touches the sphere; it drops lights
            // that reach just the empty corners of the world box.
            reaches = IntersectAABBSphere(node.worldAABB, sphere) && IntersectSphereOrientedBox(node.localAABB, node.worldMatrix, node.transformFlags, sphere);
        }
        if (reaches)
            AddNodeLight(lights, node.worldAABB.m_Center, index, list);
    }
}

void BuildSimpleLists(const Scene& scene, SimpleLists& output)
{
    const CulledLights& lights = scene.lights;
    output.lights.clear();
    output.probes.clear();
    // The clear above matters: resize alone would keep last iteration's lists, and new entries
    // would be added to them. It also means every node's list is allocated anew on each call.
    output.lights.resize(kNodeCount, dynamic_array<NodeLightEntry>(kMemDynamicArray));
    output.probes.resize(kNodeCount);
    // Each offset is the end of one range and the start of the next. The scene's counts of 2, 8,
    // 10, 2 and 2 give 2, 10, 20, 22 and 24.
    const int32_t spots = lights.directionalCount;
    const int32_t points = spots + lights.visibleSpotCount;
    const int32_t fadedSpots = points + lights.visiblePointCount;
    const int32_t fadedPoints = fadedSpots + lights.fadedSpotCount;
    const int32_t end = fadedPoints + lights.fadedPointCount;
    for (int32_t i = 0; i < kNodeCount; ++i)
    {
        const RenderNode& node = scene.nodes.nodes[i];
        dynamic_array<NodeLightEntry>& list = output.lights[static_cast<size_t>(i)];
        AddReachingLights(lights, 0, spots, kLightDirectional, node, list);
        AddReachingLights(lights, spots, points, kLightSpot, node, list);
        AddReachingLights(lights, points, fadedSpots, kLightPoint, node, list);
        AddReachingLights(lights, fadedSpots, fadedPoints, kLightSpot, node, list);
        AddReachingLights(lights, fadedPoints, end, kLightPoint, node, list);
        std::sort(list.begin(), list.end(), [](const NodeLightEntry& a, const NodeLightEntry& b) { return a.weight > b.weight; });

        std::vector<int32_t>& probes = output.probes[static_cast<size_t>(i)];
        const int16_t custom = node.reflectionProbeIndices[0];
        // Stops at the first match, and does not run at all without a custom probe.
        for (size_t probe = 0; custom != -1 && probe < scene.probes.size() && probes.empty(); ++probe)
        {
            if (scene.probes[probe].dataIndex == custom)
                probes.push_back(static_cast<int32_t>(probe));
        }
        // Read once before the next loop, because that loop fills the same list; testing the list
        // itself there would stop after the first overlapping probe.
        const bool customListed = !probes.empty();
        for (size_t probe = 0; !customListed && probe < scene.probes.size(); ++probe)
        {
            if (CalculateProbeOverlapVolume(scene.probes[probe].bounds, node.reflectionProbeSamplingAABB) > 0.0f)
                probes.push_back(static_cast<int32_t>(probe));
        }
    }
}

// Schedules both kinds of list before waiting for either, so their jobs may overlap. Both fences
// must be complete before the lists are read or destroyed.
void BuildJobLists(const Scene& scene, PerNodeLightsAndProbes& lists)
{
    SchedulePerNodeLightLists(1, scene.nodes, scene.lights, lists);
    SchedulePerNodeProbeLists(scene.nodes, scene.probes.data(), static_cast<int32_t>(scene.probes.size()), lists);
    CompleteJobFence(lists.lightFence);
    CompleteJobFence(lists.probeFence);
}

// Lights of equal score keep no defined order, so each node's lights are compared by score and
// then index.
void SortForComparison(std::vector<NodeLightEntry>& entries)
{
    std::sort(entries.begin(), entries.end(), [](const NodeLightEntry& a, const NodeLightEntry& b) {
        return a.weight != b.weight ? a.weight > b.weight : a.lightIndex < b.lightIndex;
    });
}

// Compares copies, so sorting leaves both inputs as they were. On a mismatch it returns at once,
// and pairs then counts only the nodes before it.
bool ListsEqual(const SimpleLists& simple, const PerNodeLightsAndProbes& lists, size_t& pairs)
{
    pairs = 0;
    for (uint32_t i = 0; i < kNodeCount; ++i)
    {
        int32_t count = 0;
        const NodeLightEntry* entries = lists.GetNodeLights(i, count);
        std::vector<NodeLightEntry> actual(entries, entries + count);
        std::vector<NodeLightEntry> expected(simple.lights[i].begin(), simple.lights[i].end());
        SortForComparison(actual);
        SortForComparison(expected);
        if (actual.size() != expected.size())
            return false;
        for (size_t k = 0; k < actual.size(); ++k)
        {
            // Weights must match exactly, with no tolerance.
            if (actual[k].lightIndex != expected[k].lightIndex || actual[k].weight != expected[k].weight)
                return false;
        }
        const int32_t* probes = lists.GetNodeProbes(i, count);
        // Unlike the lights, probes are not sorted first, so their order must agree as well.
        if (std::vector<int32_t>(probes, probes + count) != simple.probes[i])
            return false;
        pairs += expected.size() + simple.probes[i].size();
    }
    return true;
}

void UseWorkers(int32_t workers)
{
    // Keeps the running workers when the count already fits. Otherwise the job system goes down
    // before its queues, and the new queue exists before the system starts again. No jobs may be
    // pending at this point.
    if (GetJobWorkerCount() == workers)
        return;
    ShutdownJobSystem();
    ShutdownJobQueues();
    CreateJobQueue("Vorel Job System", "Worker Thread", workers);
    InitializeJobSystem();
}

void NodeLists_OneThreadVectors(benchmark::State& state)
{
    const Scene& scene = GetScene();
    // Lives outside the loop, so the outer vectors keep their storage between iterations, while
    // the per-node lists are still freed and allocated inside the timed part.
    SimpleLists simple;
    for (auto _ : state)
    {
        BuildSimpleLists(scene, simple);
        benchmark::DoNotOptimize(simple.lights.data());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(NodeLists_OneThreadVectors)->UseRealTime()->Unit(benchmark::kMillisecond);

void NodeLists_Jobs(benchmark::State& state)
{
    const int32_t workers = static_cast<int32_t>(state.range(0));
    UseWorkers(workers);
    const Scene& scene = GetScene();
    for (auto _ : state)
    {
        // Created in the loop, so each iteration also pays for allocating and freeing the lists.
        PerNodeLightsAndProbes lists;
        BuildJobLists(scene, lists);
        benchmark::DoNotOptimize(lists.lightEntries.data());
    }
    state.counters["workers"] = workers;
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
// Wall-clock time is needed because the calling thread's CPU time would leave out the workers. It
// also adds "/real_time" to the row names that the summary and limits look up.
BENCHMARK(NodeLists_Jobs)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// Both versions must agree before their times mean anything.
void CheckListsAgree()
{
    // This runs before the benchmarks, so building the scene falls outside every measurement.
    const Scene& scene = GetScene();
    SimpleLists simple;
    BuildSimpleLists(scene, simple);
    for (int32_t workers : { 1, 4 })
    {
        UseWorkers(workers);
        PerNodeLightsAndProbes lists;
        BuildJobLists(scene, lists);
        size_t pairs = 0;
        // A mismatch is only printed; the benchmarks still run afterwards.
        const bool equal = ListsEqual(simple, lists, pairs);
        printf("lists on %d workers equal to the one-thread version: %s (%zu light and probe entries)\n", workers, equal ? "yes" : "NO", pairs);
    }
}

void DestroyScene()
{
    delete s_Scene;
    // Cleared so that a later GetScene would build a new scene rather than return a deleted one.
    s_Scene = nullptr;
}

void PrintSummary(const MedianCollector& times)
{
    for (const char* workers : { "1", "2", "4" })
    {
        const std::string label = std::string("node lists, ") + workers + " worker(s) vs one thread with vectors";
        // The names must match the registered rows exactly, for example
        // "NodeLists_Jobs/4/real_time".
        times.PrintSpeedUp(label.c_str(), "NodeLists_OneThreadVectors/real_time", std::string("NodeLists_Jobs/") + workers + "/real_time");
    }
}

// The target: on 4 workers at least 2.5 times as fast as the one-thread version.
void PrintLimits(const MedianCollector& times)
{
    // The limit is 1 / 2.5 = 0.4: if one thread takes 10 ms, 4 workers may take 4 ms.
    times.PrintRatioWithinLimit("node lists, 4 workers over one thread with vectors", "NodeLists_OneThreadVectors/real_time", "NodeLists_Jobs/4/real_time", 0.4);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = CheckListsAgree;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    program.beforeStop = DestroyScene;
    return RunBenchmarks(argc, argv, program);
}
