// Frustum culling of 100,000 boxes against the 6 planes of a camera, on one thread: the packed
// four-planes-at-a-time test that scene culling uses, against a plain loop testing each box
// against each plane in turn. Both read the same boxes and write the kept indices in place.
// Then the whole scene culling (node test, frustum, combine) on the job system with 1, 2 and 4
// workers, each worker and the main thread pinned to a core of its own (RebuildPinnedJobSystem). Jobs: the main thread helps while it waits, as a frame's wait does; Workers: the
// main thread only polls the fence, so the workers alone do the culling. Both also run under a
// background load on the same cores (BackgroundLoad), the repetitions of every row interleaved.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Float4.h"

namespace
{
constexpr int kBoxCount = 100000;

// Culling never follows a node's renderer pointer; any non-null address marks a live node.
int s_RendererStandIn;

struct Scene
{
    std::vector<AABB> bounds;
    std::vector<SceneNode> nodes;
    std::vector<int32_t> allIndices;
    std::vector<int32_t> indices;
    SceneCullingParameters parameters;
};

Scene& GetScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    s_Scene = new Scene();
    Scene& scene = *s_Scene;
    // A 90-degree camera at the origin looking down +z, near 0.3, far 100; boxes fill a volume
    // around it, so about a fifth are visible and the rest fail at varying planes.
    const float diagonal = 1.0f / std::sqrt(2.0f);
    const Plane planes[6] = {
        Plane(Vector3f(diagonal, 0, diagonal), 0.0f), Plane(Vector3f(-diagonal, 0, diagonal), 0.0f),
        Plane(Vector3f(0, diagonal, diagonal), 0.0f), Plane(Vector3f(0, -diagonal, diagonal), 0.0f),
        Plane(Vector3f(0, 0, 1), -0.3f), Plane(Vector3f(0, 0, -1), 100.0f),
    };
    std::copy(planes, planes + 6, scene.parameters.cullingPlanes);
    scene.parameters.cullingPlaneCount = 6;

    std::mt19937 random(11);
    std::uniform_real_distribution<float> position(-120.0f, 120.0f);
    std::uniform_real_distribution<float> size(0.1f, 2.0f);
    for (int i = 0; i < kBoxCount; ++i)
    {
        scene.bounds.push_back(AABB(Vector3f(position(random), position(random), position(random)), Vector3f(size(random), size(random), size(random))));
        SceneNode node;
        node.renderer = reinterpret_cast<BaseRenderer*>(&s_RendererStandIn);
        scene.nodes.push_back(node);
        scene.allIndices.push_back(i);
    }
    scene.indices = scene.allIndices;
    scene.parameters.rendererLists[kRendererListDynamic] = CullingRendererList { scene.bounds.data(), scene.nodes.data(), kBoxCount };
    return scene;
}

void Frustum_ScalarPerPlane(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        std::copy(scene.allIndices.begin(), scene.allIndices.end(), scene.indices.begin());
        int32_t kept = 0;
        for (int32_t i = 0; i < kBoxCount; ++i)
        {
            const int32_t index = scene.indices[i];
            if (IntersectAABBPlaneBounds(scene.bounds[index], scene.parameters.cullingPlanes, 6))
                scene.indices[kept++] = index;
        }
        benchmark::DoNotOptimize(kept);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(Frustum_ScalarPerPlane);

void Frustum_PackedPlanes(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        std::copy(scene.allIndices.begin(), scene.allIndices.end(), scene.indices.begin());
        IndexList list { scene.indices.data(), kBoxCount, kBoxCount };
        CullNodesByFrustum(scene.parameters, scene.bounds.data(), list);
        benchmark::DoNotOptimize(list.size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(Frustum_PackedPlanes);

// The whole scene culling of the dynamic list, scheduled and waited for, per worker count.
template<bool MainThreadHelps>
void RunSceneCulling(benchmark::State& state)
{
    const int32_t workers = static_cast<int32_t>(state.range(0));
    static int32_t s_PinnedWorkers = 0;
    if (s_PinnedWorkers != workers)
    {
        RebuildPinnedJobSystem(workers);
        s_PinnedWorkers = workers;
    }
    Scene& scene = GetScene();
    IndexList lists[kRendererListCount];
    CreateVisibleIndexLists(scene.parameters, lists);
    BackgroundLoad load(state.range(1) != 0);
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleSceneCullingJobs(fence, JobFence(), scene.parameters, lists);
        if (!MainThreadHelps)
        {
            while (!IsJobFenceDone(fence))
                ProcessorYield();
        }
        CompleteJobFence(fence);
        benchmark::DoNotOptimize(lists[kRendererListDynamic].size);
    }
    DestroyVisibleIndexLists(lists);
    state.counters["workers"] = workers;
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}

void SceneCulling_Jobs(benchmark::State& state)
{
    RunSceneCulling<true>(state);
}
// Arguments: workers, and whether the background load runs.
BENCHMARK(SceneCulling_Jobs)->ArgsProduct({ { 1, 2, 4 }, { 0, 1 } })->ArgNames({ "workers", "load" })->UseRealTime();

void SceneCulling_Workers(benchmark::State& state)
{
    RunSceneCulling<false>(state);
}
BENCHMARK(SceneCulling_Workers)->ArgsProduct({ { 1, 2, 4 }, { 0, 1 } })->ArgNames({ "workers", "load" })->UseRealTime();

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("packed planes vs per-plane loop, 100,000 boxes", "Frustum_ScalarPerPlane", "Frustum_PackedPlanes");
    BackgroundLoad::PrintDescription();
    for (const char* load : { "0", "1" })
    {
        const std::string suffix = std::string("/load:") + load + "/real_time";
        const std::string form = *load == '1' ? ", loaded" : "";
        times.PrintSpeedUp(("scene culling, 2 workers vs 1" + form).c_str(), "SceneCulling_Jobs/workers:1" + suffix, "SceneCulling_Jobs/workers:2" + suffix);
        times.PrintSpeedUp(("scene culling, 4 workers vs 1" + form).c_str(), "SceneCulling_Jobs/workers:1" + suffix, "SceneCulling_Jobs/workers:4" + suffix);
        times.PrintSpeedUp(("workers only, 2 workers vs 1" + form).c_str(), "SceneCulling_Workers/workers:1" + suffix, "SceneCulling_Workers/workers:2" + suffix);
        times.PrintSpeedUp(("workers only, 4 workers vs 1" + form).c_str(), "SceneCulling_Workers/workers:1" + suffix, "SceneCulling_Workers/workers:4" + suffix);
    }
}

// The targets: the packed test at least twice as fast as the per-plane loop; scene culling with
// 4 workers at least twice as fast as with 1 on quiet cores, and never slower under the load.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("packed planes, per-plane scalar loop", "Frustum_ScalarPerPlane", "Frustum_PackedPlanes", 0.5);
    times.PrintRatioWithinLimit("scene culling, 4 workers over 1", "SceneCulling_Jobs/workers:1/load:0/real_time", "SceneCulling_Jobs/workers:4/load:0/real_time", 0.5);
    times.PrintRatioWithinLimit("loaded: scene culling, 4 workers over 1", "SceneCulling_Jobs/workers:1/load:1/real_time", "SceneCulling_Jobs/workers:4/load:1/real_time", 1.0);
    times.PrintRatioWithinLimit("loaded: workers only, 4 workers over 1", "SceneCulling_Workers/workers:1/load:1/real_time", "SceneCulling_Workers/workers:4/load:1/real_time", 1.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
