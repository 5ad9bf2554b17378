// The per-camera particle geometry: systems of 2,000 billboards sorted by distance, scheduled
// through ScheduleGeometryJobs and run to completion on the recording device. 8 systems beside
// 80, so that a cost growing with the list shows; 8 systems with two job workers beside the
// calling thread alone; and the same systems unsorted. Trails: one system of 100 and one of
// 1,000 particles, each particle trailing 20 recorded points. Mesh particles: one system of 200
// cubes beside one of 2,000, copied on the CPU path with 32-bit indices.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
// This value is also spelt out as "workers:2" in the names that PrintLimits and PrintSummary look
// up, so the two have to change together.
constexpr int32_t kWorkers = 2;
constexpr size_t kParticles = 2000;

// The objects listed here are destroyed by DestroySystems. The renderers are components of those
// objects and are only borrowed, in the contiguous form ScheduleGeometryJobs takes.
std::vector<GameObject*> s_Objects;
std::vector<BaseRenderer*> s_Renderers;

// Both lists are emptied together, since the renderer pointers would dangle once their objects are
// gone. With empty lists it does nothing, so it can be called before a build, after a run and
// again at the end.
void DestroySystems()
{
    for (GameObject* gameObject : s_Objects)
        DestroyObjectImmediate(gameObject);
    s_Objects.clear();
    s_Renderers.clear();
}

// `count` systems of 2,000 particles scattered in front of the camera.
void MakeSystems(int count, uint16_t sortMode)
{
    DestroySystems();
    // The fixed start gives the same scatter on every call. The top 24 bits over 2^24 fit a float
    // exactly and give a value from 0 up to, but not including, 1.
    uint32_t random = 12345;
    auto next = [&random] { random = random * 1664525u + 1013904223u; return float(random >> 8) / float(1 << 24); };
    for (int index = 0; index < count; ++index)
    {
        GameObject* gameObject = CreateGameObject("Particles", "Transform", nullptr);
        s_Objects.push_back(gameObject);
        auto& system = *static_cast<ParticleSystem*>(AddComponentByType(*gameObject, &ParticleSystem::s_TypeRecord, nullptr, nullptr));
        // The system brings its renderer along.
        auto& renderer = *static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
        renderer.m_SortMode = sortMode;
        ParticleArrays& particles = system.GetParticles();
        MakeTestParticles(particles, kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            // x and y fall between -10 and 10 and z between -5 and about -55. The depths come in
            // no order, so the sort has real work to do.
            particles.position[0][i] = next() * 20.0f - 10.0f;
            particles.position[1][i] = next() * 20.0f - 10.0f;
            particles.position[2][i] = -5.0f - next() * 50.0f;
        }
        s_Renderers.push_back(&renderer);
    }
}

// The timed frames: the systems' geometry scheduled and run to completion, each iteration.
void RunFrames(benchmark::State& state)
{
    const ParticleCameraView view;
    GfxDevice& device = GetGfxDevice();
    uint32_t frame = 0;
    for (auto _ : state)
    {
        ParticleSystemRenderer::ScheduleGeometryJobs(s_Renderers.data(), uint32_t(s_Renderers.size()), view);
        // Waiting here puts the jobs' own work inside the measured time and keeps one iteration's
        // jobs from running into the next.
        device.FinishGeometryJobs();
        // A new frame lets the dynamic geometry reuse its memory, as the player's frames do.
        if (DynamicVBO* vbo = device.GetDynamicVBO())
            vbo->NewFrame(frame++);
        benchmark::ClobberMemory();
    }
}

// The worker count is global, so it is put back to kWorkers at the end: the trail and mesh
// benchmarks do not set it themselves.
void ScheduleGeometry(benchmark::State& state)
{
    const int32_t workers = int32_t(state.range(1));
    UseJobWorkers(workers);
    MakeSystems(int(state.range(0)), state.range(2) != 0 ? kParticleSortByDistance : kParticleSortNone);
    RunFrames(state);
    // Read before DestroySystems empties the list; 80 systems give 160,000 particles.
    state.counters["particles"] = double(s_Renderers.size() * kParticles);
    DestroySystems();
    UseJobWorkers(kWorkers);
}

// The first case is the base, and each of the others changes one argument: the number of systems,
// the workers or the sorting. Real time is used because the calling thread's CPU time would leave
// out work done on the job workers.
BENCHMARK(ScheduleGeometry)
    ->Args({ 8, kWorkers, 1 })->Args({ 80, kWorkers, 1 })->Args({ 8, 0, 1 })->Args({ 8, kWorkers, 0 })
    ->ArgNames({ "systems", "workers", "sorted" })->Unit(benchmark::kMicrosecond)->UseRealTime();

// One system of `count` particles whose trails hold 20 recorded points each along a bent path
// in front of the camera; the particles themselves are not drawn, so only the trail job runs.
void MakeTrailSystem(size_t count)
{
    DestroySystems();
    constexpr uint32_t kTrailPoints = 20;
    GameObject* gameObject = CreateGameObject("Trails", "Transform", nullptr);
    s_Objects.push_back(gameObject);
    auto& system = *static_cast<ParticleSystem*>(AddComponentByType(*gameObject, &ParticleSystem::s_TypeRecord, nullptr, nullptr));
    auto& renderer = *static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
    renderer.m_RenderMode = kParticleRenderNone;
    TrailModule& trail = system.GetModules().trail;
    trail.enabled = true;
    // The points recorded below carry times 1 to 20, so at this clock the newest has age 0 and the
    // oldest age 19. The particles' lifetime of 100 is far longer than that.
    trail.clock = float(kTrailPoints);
    trail.lifetime.Reset(kMinMaxCurveScalar, 1.0f);
    ParticleArrays& particles = system.GetParticles();
    MakeTestParticles(particles, count);
    particles.EnableTrailHistory();
    // Keeps the particle capacity and sets the points held for each particle. It has to come
    // before the writes below, which find a particle's points at i * kTrailPoints.
    particles.ResizeTrailHistory(particles.trailHistory.particleCapacity, kTrailPoints);
    ParticleTrailHistory& rings = particles.trailHistory;
    for (size_t i = 0; i < count; ++i)
    {
        particles.invStartLifetime[i] = 1.0f / 100.0f;
        // Rows of 40: 1,000 particles fill 25 rows, with y rising from -10 to 2 in steps of 0.5.
        const float x = float(i % 40) - 20.0f;
        const float y = float(i / 40) * 0.5f - 10.0f;
        for (uint32_t k = 0; k < kTrailPoints; ++k)
            rings.points[i * kTrailPoints + k] = { { x - 0.3f * float(k), y + 0.05f * float(k * k), 20.0f + 0.1f * float(k) }, float(k + 1) };
        particles.position[0][i] = x + 0.3f;
        particles.position[1][i] = y;
        particles.position[2][i] = 20.0f;
        // Describes a full ring that has not wrapped. The positions count within the particle's
        // own block, so they are the same for each particle: particle 3 uses slots 60 to 79 but
        // still has start 0 and head 19.
        rings.start[i] = 0;
        rings.head[i] = kTrailPoints - 1;
        rings.pointCount[i] = kTrailPoints;
    }
    // Set by hand to agree with the rings filled above: 2 * 20 + 4 = 44 vertices a particle, so
    // 4,400 for 100 particles and 44,000 for 1,000.
    particles.trailVertexCount = uint64_t(count) * (2 * kTrailPoints + 4);
    s_Renderers.push_back(&renderer);
}

void ScheduleTrails(benchmark::State& state)
{
    MakeTrailSystem(size_t(state.range(0)));
    RunFrames(state);
    state.counters["particles"] = double(state.range(0));
    DestroySystems();
}

BENCHMARK(ScheduleTrails)->Arg(100)->Arg(1000)->ArgNames({ "particles" })->Unit(benchmark::kMicrosecond)->UseRealTime();

void PrintTrailLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("1,000 particle trails of 20 points against 100", "ScheduleTrails/particles:100/real_time",
        "ScheduleTrails/particles:1000/real_time", 11.0);
}

// A 24-vertex cube with normals, colours and 32-bit indices.
Mesh* MakeColouredCube()
{
    std::vector<TestMeshVertex> cube;
    std::vector<uint16_t> cubeIndices;
    MakeUnitCube(cube, cubeIndices);
    // The byte offsets 0, 12 and 24 in the channel layout below describe this struct, so its
    // fields cannot be moved or resized without changing them.
    struct Vertex
    {
        float position[3];
        float normal[3];
        uint32_t colour;
    };
    std::vector<Vertex> vertices;
    for (const TestMeshVertex& source : cube)
    {
        Vertex vertex;
        std::memcpy(vertex.position, source.position, sizeof(vertex.position));
        std::memcpy(vertex.normal, source.normal, sizeof(vertex.normal));
        // Gives each vertex its own colour. With 24 vertices the low byte runs from 0xC0 to 0xD7,
        // so nothing carries into the next byte.
        vertex.colour = 0xFF8040C0u + uint32_t(vertices.size());
        vertices.push_back(vertex);
    }
    // Widens the cube's 16-bit indices, because the mesh is given kIndexFormat32 data below.
    const std::vector<uint32_t> indices(cubeIndices.begin(), cubeIndices.end());
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo { 0, 0, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelNormal] = ChannelInfo { 0, 12, kChannelFormatFloat32, 3 };
    layout.channels[kVertexChannelColor] = ChannelInfo { 0, 24, kChannelFormatColor32, 4 };
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    mesh->SetVertexData(layout, vertices.data(), uint32_t(vertices.size()));
    SubMesh whole;
    whole.indexCount = uint32_t(indices.size());
    whole.vertexCount = uint32_t(vertices.size());
    mesh->SetIndexData(kIndexFormat32, indices.data(), uint32_t(indices.size()), &whole, 1);
    mesh->RecalculateBounds();
    // The caller has to destroy the mesh; no list in this program keeps it.
    return mesh;
}

void ScheduleMeshGeometry(benchmark::State& state)
{
    const size_t count = size_t(state.range(0));
    // The capability is global, so the old value is kept and put back at the end. It is switched
    // on before the mesh with 32-bit indices is made.
    const bool wide = GetGraphicsCaps().Supports32BitIndices();
    GetGraphicsCaps().SetSupports32BitIndices(true);
    DestroySystems();
    Mesh* cube = MakeColouredCube();
    GameObject* gameObject = CreateGameObject("MeshParticles", "Transform", nullptr);
    s_Objects.push_back(gameObject);
    auto& system = *static_cast<ParticleSystem*>(AddComponentByType(*gameObject, &ParticleSystem::s_TypeRecord, nullptr, nullptr));
    auto& renderer = *static_cast<ParticleSystemRenderer*>(gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
    renderer.m_RenderMode = kParticleRenderMesh;
    // Instancing is turned off so that the cubes are copied on the CPU, which is the path being
    // timed.
    renderer.m_EnableGPUInstancing = false;
    renderer.m_Meshes[0] = PPtr<Mesh>(cube);
    // The mesh was written straight into the field, so the renderer's cached meshes have to be
    // refreshed before the first frame.
    renderer.UpdateCachedMeshes();
    ParticleArrays& particles = system.GetParticles();
    MakeTestParticles(particles, count);
    for (size_t i = 0; i < count; ++i)
    {
        // Layers of 40 by 40 cubes: 2,000 particles fill one layer of 1,600 at z = -5 and put the
        // other 400 at z = -6.
        particles.position[0][i] = float(i % 40) - 20.0f;
        particles.position[1][i] = float(i / 40 % 40) - 20.0f;
        particles.position[2][i] = -5.0f - float(i / 1600);
    }
    s_Renderers.push_back(&renderer);
    RunFrames(state);
    state.counters["particles"] = double(count);
    // The system goes first, since its renderer still refers to the cube.
    DestroySystems();
    DestroyObjectImmediate(cube);
    GetGraphicsCaps().SetSupports32BitIndices(wide);
}

BENCHMARK(ScheduleMeshGeometry)->Arg(200)->Arg(2000)->ArgNames({ "particles" })->Unit(benchmark::kMicrosecond)->UseRealTime();

// Installs the recording device only when no device exists yet, so one that is already there is
// kept.
void StartDevice()
{
    if (!IsGfxDevice())
        InitializeGfxDevice(new DrawRecordingDevice());
}

// The names are put together from the function, the ArgNames labels and the "/real_time" that
// UseRealTime adds. Any change to a registration has to be repeated in these strings.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("80 sorted systems against 8", "ScheduleGeometry/systems:8/workers:2/sorted:1/real_time",
        "ScheduleGeometry/systems:80/workers:2/sorted:1/real_time", 11.0);
    PrintTrailLimits(times);
    times.PrintRatioWithinLimit("2,000 mesh particles against 200", "ScheduleMeshGeometry/particles:200/real_time",
        "ScheduleMeshGeometry/particles:2000/real_time", 11.0);
}

// The first name is the base and the second the run expected to be faster, so the sorted run comes
// first in the second line.
void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("8 sorted systems, 2 workers vs calling thread", "ScheduleGeometry/systems:8/workers:0/sorted:1/real_time",
        "ScheduleGeometry/systems:8/workers:2/sorted:1/real_time");
    times.PrintSpeedUp("8 systems, unsorted vs sorted", "ScheduleGeometry/systems:8/workers:2/sorted:1/real_time",
        "ScheduleGeometry/systems:8/workers:2/sorted:0/real_time");
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = StartDevice;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    // Runs DestroySystems once more before the stop, for any systems still listed.
    program.beforeStop = DestroySystems;
    return RunBenchmarks(argc, argv, program);
}
