// Light commands queued to the running GI kit worker and drained by it, at two queue lengths, and
// one parallel phase of the GI worker pool with one and with two threads.

#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/MultithreadCpuWorker.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIWorkerCommands.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/HLRTThreadGroup.h"

namespace
{
constexpr int32_t kLightCount = 64;  // distinct lights the commands cycle through, as in a scene

void LightCommands(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    HLRTManager* manager = HLRTManager::Create(Enlighten::UpdateManagerProperties());
    manager->RunUpdateStep();  // starts the kit thread
    manager->QueueFlushAndWait();
    Enlighten::PointLight light {};
    light.range = 10.0f;
    // Every light is known to the worker before the watch, so the loop only replaces records.
    for (int32_t i = 0; i < kLightCount; ++i)
        QueueLightCommand(manager, light, Geo::GeoGuid { 1, static_cast<uint64_t>(i) });
    manager->QueueFlushAndWait();
    const int64_t liveBefore = GeoLiveAllocationCount();
    for (auto _ : state)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            light.colour[0] = static_cast<float>(i);
            QueueLightCommand(manager, light, Geo::GeoGuid { 1, static_cast<uint64_t>(i % kLightCount) });
        }
        manager->QueueFlushAndWait();
    }
    state.counters["kitLiveChange"] = static_cast<double>(GeoLiveAllocationCount() - liveBefore);
    state.SetItemsProcessed(state.iterations() * count);
    HLRTManager::Release(manager);
}

void PoolExecute(benchmark::State& state)
{
    const int32_t threads = static_cast<int32_t>(state.range(0));
    Enlighten::UpdateManagerProperties properties;
    Enlighten::MultithreadCpuWorker worker(properties);
    HLRTThreadGroup* group = CreateGIThreadGroup(threads);
    group->Start();
    Enlighten::TaskProcessor processors[2] = { { &worker, nullptr, 0 }, { &worker, nullptr, 1 } };
    for (auto _ : state)
        group->Execute(processors, "Enlighten Solvers");
    group->Release();
}

BENCHMARK(LightCommands)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PoolExecute)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("10,000 light commands vs 1,000", "LightCommands/1000/real_time", "LightCommands/10000/real_time", 11.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
