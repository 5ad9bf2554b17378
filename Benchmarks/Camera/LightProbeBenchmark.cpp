// Light-probe look-ups and proxy-volume refills. Look-ups: 100,000 positions along a closed path
// through a grid of probes, consecutive positions about one cell apart, each walk starting from
// the cell the previous one found, in a 16 x 16 x 16 and a 32 x 32 x 32 probe grid (about 8 times
// the cells): the walk's cost follows the cells it crosses, not how many there are. Refills: the
// coefficients of an 8^3 and a 32^3 proxy-volume grid (64 times the points) sampled over the
// 16^3 probes on the job system, jobs of 64 points each walking on from its previous point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"

namespace
{
constexpr int kLookupCount = 100000;

struct ProbeCloud
{
    LightProbeData data;
    std::vector<SphericalHarmonicsL2> baked;
    std::vector<Vector3f> path;
    RenderSettingsSnapshot snapshot;
};

// A side^3 grid one unit apart, lit by a field that varies with position, and a path winding
// through its inside in steps of about one cell.
ProbeCloud* BuildCloud(int32_t side)
{
    ProbeCloud* cloud = new ProbeCloud();
    BuildProbeGrid(cloud->data, side, 1.0f);
    for (const Vector3f& position : cloud->data.m_Positions)
    {
        SphericalHarmonicsL2 sh;
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            sh.sh[i] = position.x * 0.01f + position.y * 0.02f + static_cast<float>(i);
        cloud->baked.push_back(sh);
    }
    const float middle = 0.5f * static_cast<float>(side - 1);
    const float radius = middle - 1.0f;
    // A Lissajous curve whose speed stays close to one unit per step.
    float t = 0.0f;
    for (int i = 0; i < kLookupCount; ++i)
    {
        const Vector3f point(middle + radius * std::sin(t), middle + radius * std::sin(1.3f * t + 0.5f), middle + radius * std::sin(0.7f * t + 1.0f));
        cloud->path.push_back(point);
        const Vector3f speed(std::cos(t), 1.3f * std::cos(1.3f * t + 0.5f), 0.7f * std::cos(0.7f * t + 1.0f));
        t += 1.0f / (radius * std::max(Magnitude(speed), 0.3f));
    }
    cloud->snapshot.lightProbeData = &cloud->data;
    cloud->snapshot.bakedCoefficients = cloud->baked.data();
    cloud->snapshot.bakedCoefficientCount = static_cast<uint32_t>(cloud->baked.size());
    return cloud;
}

ProbeCloud*& CloudSlot(int32_t side)
{
    static ProbeCloud* s_Small = nullptr;
    static ProbeCloud* s_Large = nullptr;
    return side == 16 ? s_Small : s_Large;
}

const ProbeCloud& GetCloud(int32_t side)
{
    ProbeCloud*& slot = CloudSlot(side);
    if (slot == nullptr)
        slot = BuildCloud(side);
    return *slot;
}

void DestroyClouds()
{
    for (int32_t side : { 16, 32 })
    {
        delete CloudSlot(side);
        CloudSlot(side) = nullptr;
    }
}

void LightProbeLookup(benchmark::State& state)
{
    const ProbeCloud& cloud = GetCloud(static_cast<int32_t>(state.range(0)));
    int32_t hint = -1;
    for (auto _ : state)
    {
        for (const Vector3f& position : cloud.path)
        {
            ProbeBlendCoordinates coordinates;
            FindProbeBlendCoordinates(cloud.snapshot, position, hint, coordinates);
            hint = coordinates.cell;
            benchmark::DoNotOptimize(coordinates.weights[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookupCount);
    state.counters["cells"] = static_cast<double>(cloud.data.GetTetrahedraCount());
}

void ProxyVolumeRefill(benchmark::State& state)
{
    const ProbeCloud& cloud = GetCloud(16);
    const uint32_t side = static_cast<uint32_t>(state.range(0));
    LightProbeProxyVolumeGrid grid;
    grid.resolution[0] = grid.resolution[1] = grid.resolution[2] = side;
    grid.centre = Vector3f(7.5f, 7.5f, 7.5f);
    grid.extents = Vector3f(7.0f, 7.0f, 7.0f);
    std::vector<float> pixels(static_cast<size_t>(16) * side * side * side);
    for (auto _ : state)
    {
        FillLightProbeProxyVolume(cloud.snapshot, -1, grid, pixels.data(), nullptr, false);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side * side);
}

BENCHMARK(LightProbeLookup)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(ProxyVolumeRefill)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BuildCloudsFirst()
{
    GetCloud(16);
    GetCloud(32);
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("look-up, 32^3 probes over 16^3", "LightProbeLookup/16", "LightProbeLookup/32", 1.5);
    times.PrintRatioWithinLimit("proxy-volume refill, 32^3 points over 8^3", "ProxyVolumeRefill/8/real_time", "ProxyVolumeRefill/32/real_time", 70.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = BuildCloudsFirst;
    program.limits = PrintLimits;
    program.beforeStop = DestroyClouds;
    return RunBenchmarks(argc, argv, program);
}
