// One camera's frame culling of 20,000 mesh renderers: scene culling, the per-renderer-type split
// and render-node preparation of the visible renderers, from Camera::CullDefault to the shared
// renderer scene. Run on 4 job workers, on 1, and on the main thread alone (no job queue, so every
// job runs inline on the calling thread), in one program; quiet and under a background load on
// the same cores (BackgroundLoad), the repetitions of every row interleaved.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kRendererGrid = 200;   // 200 x 100 renderers
constexpr int kRendererRows = 100;

struct World
{
    Camera* camera = nullptr;
    Mesh* mesh = nullptr;
    std::vector<GameObject*> objects;
};

World* s_World = nullptr;

// A camera looking down +z at a wall of small meshes, most of them in view.
void BuildWorld()
{
    // The per-frame node arrays are megabytes; keep the C library from mapping and unmapping
    // them anew every frame, so both runs pay the same for memory.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (!IsGfxDevice())
        InitializeGfxDevice(new GfxDeviceNull());
    s_World = new World();
    World& world = *s_World;
    std::vector<uint16_t> indices = { 0, 1, 2 };
    world.mesh = CreateTestMesh(MakeTestVertices(3), indices);
    for (int row = 0; row < kRendererRows; ++row)
    {
        for (int column = 0; column < kRendererGrid; ++column)
        {
            GameObject* gameObject = CreateGameObject("Renderer", "Transform", nullptr);
            gameObject->QueryTransform()->SetPosition(Vector3f(float(column) - kRendererGrid * 0.5f, float(row) - kRendererRows * 0.5f, 40.0f + float(column % 7)));
            static_cast<MeshFilter*>(AddComponentByType(*gameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(world.mesh);
            AddComponentByType(*gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr);
            world.objects.push_back(gameObject);
        }
    }
    GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    world.objects.push_back(eye);
    world.camera = static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
    world.camera->SetFov(120.0f);
    // The first cull uploads the mesh on the main thread; later ones prepare nodes in jobs.
    CullResults results;
    world.camera->CullDefault(results, 0);
    GetOrCreateSharedRendererScene(results);
}

void DestroyWorld()
{
    if (s_World == nullptr)
        return;
    for (GameObject* gameObject : s_World->objects)
        DestroyObjectImmediate(gameObject);
    Object::DestroySingleObject(s_World->mesh);
    delete s_World;
    s_World = nullptr;
}

void UseWorkers(int32_t workers)
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    if (workers > 0)
    {
        CreateJobQueue("Vorel Job System", "Worker Thread", workers);
        InitializeJobSystem();
    }
}

void FrameCull(benchmark::State& state)
{
    const int32_t workers = static_cast<int32_t>(state.range(0));
    const bool prepareNodes = state.range(1) != 0;
    UseWorkers(workers);
    uint32_t nodes = 0;
    BackgroundLoad load(state.range(2) != 0);
    for (auto _ : state)
    {
        CullResults results;
        s_World->camera->CullDefault(results, 0);
        nodes = prepareNodes ? GetOrCreateSharedRendererScene(results)->nodes.nodeCount : uint32_t(results.visibleLists[kRendererListDynamic].size);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["workers"] = workers;
    state.counters["nodes"] = nodes;
    UseWorkers(-1);
}
// Arguments: workers, whether the render nodes are prepared (1) or culling stops at the visible
// lists (0), and whether the background load runs.
BENCHMARK(FrameCull)->Args({0, 1, 0})->Args({1, 1, 0})->Args({4, 1, 0})->Args({0, 0, 0})->Args({4, 0, 0})
    ->Args({0, 1, 1})->Args({1, 1, 1})->Args({4, 1, 1})->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    BackgroundLoad::PrintDescription();
    times.PrintSpeedUp("frame cull of 20,000 mesh renderers, 4 workers vs the main thread alone", "FrameCull/0/1/0/real_time", "FrameCull/4/1/0/real_time");
    times.PrintSpeedUp("frame cull, 4 workers vs 1", "FrameCull/1/1/0/real_time", "FrameCull/4/1/0/real_time");
    times.PrintSpeedUp("culling and split only, 4 workers vs the main thread alone", "FrameCull/0/0/0/real_time", "FrameCull/4/0/0/real_time");
    times.PrintSpeedUp("loaded: frame cull, 4 workers vs the main thread alone", "FrameCull/0/1/1/real_time", "FrameCull/4/1/1/real_time");
    times.PrintSpeedUp("loaded: frame cull, 4 workers vs 1", "FrameCull/1/1/1/real_time", "FrameCull/4/1/1/real_time");
}

// The targets: 4 workers at least twice as fast as the main thread alone; under the load, never
// slower than 1 worker.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("frame cull, 4 workers over the main thread alone", "FrameCull/0/1/0/real_time", "FrameCull/4/1/0/real_time", 0.5);
    times.PrintRatioWithinLimit("loaded: frame cull, 4 workers over 1", "FrameCull/1/1/1/real_time", "FrameCull/4/1/1/real_time", 1.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.afterStart = BuildWorld;
    program.beforeStop = DestroyWorld;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
