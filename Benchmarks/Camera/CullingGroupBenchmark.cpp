// One camera's evaluation of culling groups: 100,000 and 1,000,000 spheres in 4 groups, each with
// 3 distance bands, against the 6 planes of a camera, events reported to a sink that only counts
// them. Run on the calling thread alone (no job queue) and on 2 workers beside it (the calling
// thread helps while it waits). The figure: 1,000,000 spheres within 11 times the time of 100,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Jobs/JobSystem.h"

namespace
{
const InstanceID kCamera = 1;
const int32_t kGroupCount = 4;

int64_t s_EventCount = 0;

void CountEvents(CullingGroup&, const CullingGroupEvent*, int32_t count)
{
    s_EventCount += count;
}

struct SphereScene
{
    std::vector<BoundingSphere> spheres[kGroupCount];
    CullingGroup* groups[kGroupCount] = {};
    SceneCullingParameters parameters;
};

// A 90-degree camera at the origin looking down +z, near 0.3, far 100; spheres fill a volume
// around it, so about a fifth are inside.
SceneCullingParameters CameraPlanes()
{
    SceneCullingParameters parameters;
    const float diagonal = 1.0f / std::sqrt(2.0f);
    const Plane planes[6] = {
        Plane(Vector3f(diagonal, 0, diagonal), 0.0f), Plane(Vector3f(-diagonal, 0, diagonal), 0.0f),
        Plane(Vector3f(0, diagonal, diagonal), 0.0f), Plane(Vector3f(0, -diagonal, diagonal), 0.0f),
        Plane(Vector3f(0, 0, 1), -0.3f), Plane(Vector3f(0, 0, -1), 100.0f),
    };
    std::copy(planes, planes + 6, parameters.cullingPlanes);
    parameters.cullingPlaneCount = 6;
    return parameters;
}

SphereScene& MakeScene(int32_t sphereCount)
{
    static SphereScene* s_Scene = nullptr;
    static int32_t s_Count = 0;
    if (s_Scene != nullptr && s_Count == sphereCount)
        return *s_Scene;
    if (s_Scene != nullptr)
    {
        for (CullingGroup* group : s_Scene->groups)
            CullingGroup::Destroy(group);
        delete s_Scene;
    }
    s_Scene = new SphereScene();
    s_Count = sphereCount;
    s_Scene->parameters = CameraPlanes();
    std::mt19937 random(17);
    std::uniform_real_distribution<float> position(-120.0f, 120.0f);
    std::uniform_real_distribution<float> radius(0.1f, 2.0f);
    const float bands[3] = { 100.0f, 1000.0f, 10000.0f };
    for (int32_t g = 0; g < kGroupCount; ++g)
    {
        std::vector<BoundingSphere>& spheres = s_Scene->spheres[g];
        for (int32_t i = 0; i < sphereCount / kGroupCount; ++i)
            spheres.push_back(BoundingSphere { Vector3f(position(random), position(random), position(random)), radius(random) });
        CullingGroup* group = NewObjectWithLabel<CullingGroup>(kMemCulling);
        group->SetBoundingSpheres(spheres.data(), static_cast<int32_t>(spheres.size()));
        group->SetTargetCamera(kCamera);
        group->SetBoundingDistances(bands, 3);
        s_Scene->groups[g] = group;
    }
    return *s_Scene;
}

// workers 0: no job queue, everything on the calling thread.
void UseWorkers(int32_t workers)
{
    static int32_t s_Workers = -1;
    if (s_Workers == workers)
        return;
    ShutdownJobSystem();
    ShutdownJobQueues();
    if (workers > 0)
    {
        CreateJobQueue("Vorel Job System", "Worker Thread", workers);
        InitializeJobSystem();
    }
    s_Workers = workers;
}

template<int32_t Workers>
void CullingGroups(benchmark::State& state)
{
    UseWorkers(Workers);
    const int32_t sphereCount = static_cast<int32_t>(state.range(0));
    SphereScene& scene = MakeScene(sphereCount);
    for (auto _ : state)
    {
        CullingGroup::ProcessCullingGroups(scene.parameters, kCamera, nullptr, JobFence(), CountEvents);
        benchmark::DoNotOptimize(s_EventCount);
    }
    state.SetItemsProcessed(state.iterations() * sphereCount);
}

void CullingGroups_CallingThread(benchmark::State& state)
{
    CullingGroups<0>(state);
}
BENCHMARK(CullingGroups_CallingThread)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void CullingGroups_TwoWorkers(benchmark::State& state)
{
    CullingGroups<2>(state);
}
BENCHMARK(CullingGroups_TwoWorkers)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("100,000 spheres, 2 workers vs the calling thread", "CullingGroups_CallingThread/100000/real_time", "CullingGroups_TwoWorkers/100000/real_time");
    times.PrintSpeedUp("1,000,000 spheres, 2 workers vs the calling thread", "CullingGroups_CallingThread/1000000/real_time", "CullingGroups_TwoWorkers/1000000/real_time");
}

// Ten times the spheres within eleven times the time: the evaluation stays linear.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("1,000,000 vs 100,000 spheres, calling thread", "CullingGroups_CallingThread/100000/real_time", "CullingGroups_CallingThread/1000000/real_time", 11.0);
    times.PrintRatioWithinLimit("1,000,000 vs 100,000 spheres, 2 workers", "CullingGroups_TwoWorkers/100000/real_time", "CullingGroups_TwoWorkers/1000000/real_time", 11.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
