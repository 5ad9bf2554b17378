// Finding the transforms that moved this frame: 1,000 hierarchies of 100 transforms, of which 100
// hierarchies have all their 10,000 transforms moved. The dispatcher gathers with
// GetChangedTransforms (jobs over the queued hierarchies only); the baseline scans a changed flag
// on each of the 100,000 transform objects on one thread. The moves themselves (marking each
// moved root and queueing its hierarchy, or setting 10,000 flags) happen outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
constexpr uint32_t kHierarchyCount = 1000;
constexpr uint32_t kTransformsPerHierarchy = 100;
constexpr uint32_t kMovedHierarchyStride = 10;  // every tenth hierarchy moves: 100 of them

// A root with 99 children.
TransformHierarchy* BuildHierarchy(TransformChangeSystemHandle system)
{
    TransformHierarchy* hierarchy = TransformHierarchy::Create(kTransformsPerHierarchy, kMemTransform);
    TransformHierarchy::TakeFreeRun(*hierarchy, int32_t(kTransformsPerHierarchy) - 1);
    for (uint32_t slot = 0; slot < kTransformsPerHierarchy; ++slot)
    {
        hierarchy->parentIndices[slot] = slot == 0 ? -1 : 0;
        hierarchy->deepChildCount[slot] = slot == 0 ? kTransformsPerHierarchy : 1;
        hierarchy->transforms[slot] = nullptr;
        TransformChangeDispatch::SetSystemInterested(*hierarchy, slot, system, true);
    }
    return hierarchy;
}

void DispatcherGather(benchmark::State& state)
{
    TransformChangeSystemHandle system = TransformChangeDispatch::RegisterSystem("BenchmarkSystem", TransformChangeFlag(kChangePosition));
    const uint64_t bit = uint64_t(1) << system;
    std::vector<TransformHierarchy*> hierarchies;
    for (uint32_t number = 0; number < kHierarchyCount; ++number)
        hierarchies.push_back(BuildHierarchy(system));
    dynamic_array<TransformAccess> changed;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint32_t number = 0; number < kHierarchyCount; number += kMovedHierarchyStride)
        {
            // Moving the root moves its whole tree.
            TransformHierarchy& hierarchy = *hierarchies[number];
            TransformHierarchy::MarkChanged(hierarchy, 0, bit, bit);
            TransformChangeDispatch::QueueChangedHierarchy(hierarchy);
        }
        state.ResumeTiming();
        const uint32_t count = TransformChangeDispatch::GetChangedTransforms(system, changed);
        if (count != kHierarchyCount / kMovedHierarchyStride * kTransformsPerHierarchy)
            state.SkipWithError("wrong number of changed transforms");
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetItemsProcessed(state.iterations() * kHierarchyCount * kTransformsPerHierarchy);

    for (TransformHierarchy* hierarchy : hierarchies)
        TransformHierarchy::Destroy(hierarchy);
    TransformChangeDispatch::UnregisterSystem(system);
}

// A transform object as it would be without shared storage: its pose, its parent and a flag.
struct FlaggedTransform
{
    float position[4];
    float rotation[4];
    float scale[4];
    FlaggedTransform* parent;
    bool changed;
};

void FlagScan(benchmark::State& state)
{
    const uint32_t total = kHierarchyCount * kTransformsPerHierarchy;
    std::vector<FlaggedTransform> transforms(total);
    std::vector<FlaggedTransform*> changed;
    changed.reserve(total);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (uint32_t number = 0; number < kHierarchyCount; number += kMovedHierarchyStride)
        {
            for (uint32_t slot = 0; slot < kTransformsPerHierarchy; ++slot)
                transforms[number * kTransformsPerHierarchy + slot].changed = true;
        }
        state.ResumeTiming();
        changed.clear();
        for (FlaggedTransform& transform : transforms)
        {
            if (!transform.changed)
                continue;
            transform.changed = false;
            changed.push_back(&transform);
        }
        if (changed.size() != kHierarchyCount / kMovedHierarchyStride * kTransformsPerHierarchy)
            state.SkipWithError("wrong number of changed transforms");
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetItemsProcessed(state.iterations() * total);
}

BENCHMARK(DispatcherGather)->Name("Gather_TransformChangeDispatch")->UseRealTime();
BENCHMARK(FlagScan)->Name("Gather_FlagScan")->UseRealTime();

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("10,000 of 100,000 moved, dispatcher vs flag scan", "Gather_FlagScan/real_time", "Gather_TransformChangeDispatch/real_time");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
