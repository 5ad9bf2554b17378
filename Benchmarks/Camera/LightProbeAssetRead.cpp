// Reading a light-probe asset of 100,000 probes (a 47 x 47 x 47 grid less the last layers'
// surplus: positions, hull rays, tetrahedra, baked lighting and occlusion) from a file through
// the stream reader the loader uses, with the same file block size, checks included, against
// fread of the same bytes into a plain array.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/SerializedData/Caches/FileCacherRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
const int32_t kProbeCount = 100000;
const uint64_t kFileBlockSize = 7168;   // the loader's
std::string s_Path;
uint64_t s_Length = 0;

LightProbes* MakeProbes()
{
    return static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

void WriteAsset()
{
    LightProbes* probes = MakeProbes();
    BuildProbeGrid(probes->m_Data, 47, 1.0f);
    // Exactly the probe count: drop the surplus probes and the cells that use them.
    probes->m_Data.m_Positions.resize_initialized(kProbeCount);
    dynamic_array<Tetrahedron>& cells = probes->m_Data.m_Tetrahedralization.m_Tetrahedra;
    dynamic_array<Tetrahedron> kept(kMemTempAlloc);
    for (const Tetrahedron& cell : cells)
    {
        bool inside = true;
        for (int32_t corner : cell.indices)
            inside = inside && corner < kProbeCount;
        if (inside)
            kept.push_back(cell);
    }
    cells = kept;
    for (Tetrahedron& cell : cells)
        for (int32_t& neighbor : cell.neighbors)
            neighbor = 0;   // any valid cell: the walk is not measured
    probes->m_Data.m_Tetrahedralization.m_HullRays.resize_initialized(kProbeCount, Vector3f(0, 1, 0));
    probes->m_BakedCoefficients.resize_initialized(kProbeCount);
    for (int32_t i = 0; i < kProbeCount; ++i)
        for (int32_t k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            probes->m_BakedCoefficients[size_t(i)].sh[k] = float(i % 97) * 0.01f + float(k);
    probes->m_BakedLightOcclusion.resize_initialized(kProbeCount);

    const std::vector<uint8_t> bytes = SerializedObjectBytes(*probes);
    Object::DestroySingleObject(probes);
    const char* folder = std::getenv("TMPDIR");
    s_Path = std::string(folder != nullptr ? folder : "/tmp") + "/vorel-light-probe-asset.bin";
    FILE* file = std::fopen(s_Path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    s_Length = bytes.size();
}

void LightProbeAsset_StreamRead(benchmark::State& state)
{
    LightProbes* probes = MakeProbes();
    for (auto _ : state)
    {
        FileCacherRead source(kMemTempAlloc, s_Path.c_str(), kFileBlockSize);
        BinaryStreamRead reader(source, 0, s_Length, 0, kMemBaseObject);
        probes->VirtualRedirectTransfer(reader);
        reader.End();
        benchmark::DoNotOptimize(probes->m_BakedCoefficients.data());
    }
    state.counters["cells"] = double(probes->m_Data.GetTetrahedraCount());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_Length));
    Object::DestroySingleObject(probes);
}

void LightProbeAsset_fread(benchmark::State& state)
{
    std::vector<uint8_t> bytes(s_Length);
    for (auto _ : state)
    {
        FILE* file = std::fopen(s_Path.c_str(), "rb");
        const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s_Length));
}

BENCHMARK(LightProbeAsset_StreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(LightProbeAsset_fread)->Unit(benchmark::kMillisecond);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("100,000-probe asset read over fread of its bytes", "LightProbeAsset_fread", "LightProbeAsset_StreamRead", 1.25);
}

void RemoveAsset()
{
    std::remove(s_Path.c_str());
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 9;
    // The two reads share the page cache and the machine: interleaved, load weighs on both alike.
    program.interleaveRepetitions = true;
    program.afterStart = WriteAsset;
    program.limits = PrintLimits;
    program.beforeStop = RemoveAsset;
    return RunBenchmarks(argc, argv, program);
}
