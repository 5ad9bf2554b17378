// Placement of new particles by the shape module: a sphere, a cone with random arc and random
// direction 0.5, and the surface of a 2,000-triangle mesh in triangle placement, each emitting
// 10,000 particles beside 100,000 in batches of 1,000 (the mesh table built once, before the
// loop). The summary checks that 100,000 stays within 11 times the cost of 10,000 and that the
// sphere's mean radius and the mesh's share of particles per band of triangles agree between the
// two runs within 2 %.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
constexpr size_t kBatch = 1000;
constexpr int kTriangles = 2000;
constexpr int kBands = 10;

// Triangle i spans x from i to i + 1 with a height that varies along the strip, so the areas
// differ and a particle's triangle is floor(x).
Mesh* GetStripMesh()
{
    static Mesh* mesh = [] {
        std::vector<TestMeshVertex> vertices;
        std::vector<uint16_t> indices;
        for (int i = 0; i < kTriangles; ++i)
        {
            const float height = 1.0f + float(i % 7);
            const uint16_t first = uint16_t(vertices.size());
            vertices.push_back({{float(i), 0, 0}, {0, 0, 1}, {0, 0}});
            vertices.push_back({{float(i) + 1.0f, 0, 0}, {0, 0, 1}, {1, 0}});
            vertices.push_back({{float(i), height, 0}, {0, 0, 1}, {0, 1}});
            indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2)});
        }
        return CreateTestMesh(vertices, indices);
    }();
    return mesh;
}

enum ShapeCase { kSphereCase, kConeCase, kMeshCase };

struct ShapeRun
{
    explicit ShapeRun(ShapeCase which) : shape(kMemParticles), settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        settings.randomSeed = 11;
        shape.ResetSeed(settings);
        if (which == kSphereCase)
            shape.type = kShapeSphere;
        if (which == kConeCase)
            shape.randomDirectionAmount = 0.5f;
        if (which == kMeshCase)
        {
            shape.type = kShapeMesh;
            shape.placementMode = kMeshPlacementTriangle;
            shape.m_Mesh = PPtr<Mesh>(GetStripMesh());
            shape.PrepareForEmission(Matrix4x4f::identity);
        }
    }
    ~ShapeRun() { shape.ReleaseMeshData(); }

    // Emits `count` particles from cleared positions in batches, as a step's emission does.
    void Emit(size_t count)
    {
        particles.Reserve(count);
        particles.Resize(count);
        for (int axis = 0; axis < 3; ++axis)
            std::fill(particles.position[axis].begin(), particles.position[axis].end(), 0.0f);
        for (size_t first = 0; first < count; first += kBatch)
        {
            particles.Resize(first + kBatch);
            shape.Emit(particles, ShapeEmitArguments{settings, state, {}, Matrix4x4f::identity, first, true, kBatch});
        }
    }

    ShapeModule shape;
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

void BM_ShapeEmit(benchmark::State& state, ShapeCase which)
{
    const size_t count = size_t(state.range(0));
    ShapeRun run(which);
    run.Emit(count);
    // Emission allocates nothing: the storage is reserved and the table built already.
    const char* watched = which != kMeshCase ? "" : (count == 100000 ? "EmitMeshTriangles/100000" : "EmitMeshTriangles/10000");
    AllocatorCounterWatch watch(watched);
    for (auto _ : state)
    {
        run.Emit(count);
        benchmark::DoNotOptimize(run.particles.position[0].data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

BENCHMARK_CAPTURE(BM_ShapeEmit, Sphere, kSphereCase)->Name("EmitSphere")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShapeEmit, Cone, kConeCase)->Name("EmitCone")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShapeEmit, Mesh, kMeshCase)->Name("EmitMeshTriangles")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

double MeanRadius(size_t count)
{
    ShapeRun run(kSphereCase);
    run.Emit(count);
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const ParticleArrays& p = run.particles;
        sum += std::sqrt(double(p.position[0][i]) * p.position[0][i] + double(p.position[1][i]) * p.position[1][i] + double(p.position[2][i]) * p.position[2][i]);
    }
    return sum / double(count);
}

// The fraction of particles in each band of kTriangles / kBands triangles.
std::vector<double> BandShares(size_t count)
{
    ShapeRun run(kMeshCase);
    run.Emit(count);
    std::vector<double> shares(kBands, 0.0);
    for (size_t i = 0; i < count; ++i)
    {
        const int triangle = std::min(std::max(int(run.particles.position[0][i]), 0), kTriangles - 1);
        shares[triangle / (kTriangles / kBands)] += 1.0 / double(count);
    }
    return shares;
}

void PrintSummary(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("sphere, 100,000 beside 10,000", "EmitSphere/10000", "EmitSphere/100000", 11.0);
    times.PrintRatioWithinLimit("cone, 100,000 beside 10,000", "EmitCone/10000", "EmitCone/100000", 11.0);
    times.PrintRatioWithinLimit("mesh, 100,000 beside 10,000", "EmitMeshTriangles/10000", "EmitMeshTriangles/100000", 11.0);
    const double small = MeanRadius(10000), large = MeanRadius(100000);
    const double radiusDifference = std::fabs(small - large) / large;
    std::printf("      sphere mean radius: %.4f beside %.4f, %.2f %% apart (%s 2 %%)\n", small, large, 100.0 * radiusDifference,
        radiusDifference <= 0.02 ? "within" : "NOT within");
    const std::vector<double> a = BandShares(10000), b = BandShares(100000);
    double largest = 0.0;
    for (int band = 0; band < kBands; ++band)
        largest = std::fmax(largest, std::fabs(a[band] - b[band]));
    std::printf("      mesh shares per band of %d triangles: largest difference %.2f points (%s 2)\n", kTriangles / kBands, 100.0 * largest,
        largest <= 0.02 ? "within" : "NOT within");
    std::printf("      allocator counters during the mesh emission: %s\n", AllocatorCountersMoved("EmitMeshTriangles/100000") ? "MOVED" : "unchanged");
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
