#include "Benchmarks/BenchmarkSupport.h"

#include <algorithm>
#include <cstdio>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/Player.h"

namespace
{
// Benchmarks whose loop moved the counters at least once.
std::map<std::string, bool> s_CountersMoved;

// Live allocations and bytes summed over every allocator.
void ReadAllocatorCounters(int64_t* allocations, uint64_t* bytes)
{
    MemoryManager& manager = GetMemoryManager();
    *allocations = 0;
    *bytes = 0;
    auto add = [&](const BaseAllocator* allocator) {
        if (allocator == nullptr)
            return;
        *allocations += allocator->GetAllocationCount();
        *bytes += allocator->GetAllocatedBytes();
    };
    for (int32_t index = 0; index < manager.GetRegisteredAllocatorCount(); ++index)
        add(manager.GetRegisteredAllocator(index));
    add(manager.GetFallbackAllocator());
}
}

AllocatorCounterWatch::AllocatorCounterWatch(const char* name) : m_Name(name) { ReadAllocatorCounters(&m_Allocations, &m_Bytes); }

AllocatorCounterWatch::~AllocatorCounterWatch()
{
    int64_t allocations;
    uint64_t bytes;
    ReadAllocatorCounters(&allocations, &bytes);
    s_CountersMoved[m_Name] |= allocations != m_Allocations || bytes != m_Bytes;
}

bool AllocatorCountersMoved(const std::string& name)
{
    auto found = s_CountersMoved.find(name);
    return found != s_CountersMoved.end() && found->second;
}

void MedianCollector::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
        const std::string name = run.run_name.str();
        // Times come in the benchmark's own unit; the summary keeps nanoseconds.
        const double nanoseconds = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (run.run_type == Run::RT_Iteration)
            m_Runs[name].push_back(nanoseconds);
        else if (run.aggregate_name == "median")
            m_Medians[name] = nanoseconds;
    }
}

double MedianCollector::Median(const std::string& name) const
{
    auto median = m_Medians.find(name);
    if (median != m_Medians.end())
        return median->second;
    auto runs = m_Runs.find(name);
    if (runs == m_Runs.end() || runs->second.empty())
        return 0.0;
    std::vector<double> sorted = runs->second;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

void MedianCollector::PrintSpeedUp(const char* label, const std::string& baseline, const std::string& contender) const
{
    const double baselineTime = Median(baseline);
    const double contenderTime = Median(contender);
    if (baselineTime <= 0.0 || contenderTime <= 0.0)
        return;
    std::printf("  %-34s %14.1f ns %14.1f ns %8.2fx\n", label, baselineTime, contenderTime, baselineTime / contenderTime);
}

void MedianCollector::PrintRatioWithinLimit(const char* label, const std::string& baseline, const std::string& contender, double limit) const
{
    const double baselineTime = Median(baseline);
    const double contenderTime = Median(contender);
    if (baselineTime <= 0.0 || contenderTime <= 0.0)
        return;
    const double ratio = contenderTime / baselineTime;
    std::printf("  %-40s %14.1f ns %14.1f ns %8.2fx  limit %gx: %s\n", label, baselineTime, contenderTime, ratio, limit, ratio <= limit ? "met" : "MISSED");
}

int RunBenchmarks(int argc, char** argv, const BenchmarkProgram& program)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(program.defaultRepetitions);
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (program.interleaveRepetitions)
        arguments.insert(arguments.begin() + 1, interleave);
    if (program.defaultRepetitions > 1)
        arguments.insert(arguments.begin() + 1, { repetitions.data(), aggregatesOnly });
    int argumentCount = static_cast<int>(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data()))
        return 1;

    const char* engineArguments[] = { argv[0] };
    StartEngineRuntime(1, engineArguments);
    PlayerInitEngineWithoutData();
    if (program.afterStart != nullptr)
        program.afterStart();

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (program.summary != nullptr)
    {
        std::printf("\n  %-34s %17s %17s %9s\n", "speed-up (baseline / engine)", "baseline", "engine", "ratio");
        program.summary(collector);
    }
    if (program.limits != nullptr)
    {
        std::printf("\n  %-40s %17s %17s %9s\n", "median (contender / baseline)", "baseline", "contender", "ratio");
        program.limits(collector);
    }

    if (program.beforeStop != nullptr)
        program.beforeStop();
    PlayerShutdownEngineWithoutData();
    return 0;
}
