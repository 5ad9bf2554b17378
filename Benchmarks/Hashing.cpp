// Speed of the engine's hashes and checksum against the standard library's string hash and
// zlib's CRC-32, with a summary of the speed ratios at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
const int64_t kKeySizes[] = {8, 64, 1024, 65536};

std::vector<uint8_t> MakeKey(size_t length)
{
    std::mt19937 random(static_cast<uint32_t>(length));
    std::vector<uint8_t> key(length);
    for (uint8_t& byte : key)
        byte = uint8_t(random());
    return key;
}

// Runs the hash over one key per iteration; the key's address is hidden from the optimiser so
// the hash cannot be hoisted out of the loop.
template <typename HashFunction>
void RunOverKey(benchmark::State& state, HashFunction hash)
{
    const size_t length = size_t(state.range(0));
    std::vector<uint8_t> key = MakeKey(length);
    const uint8_t* bytes = key.data();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bytes);
        auto result = hash(bytes, length);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

void StdHash(benchmark::State& state)
{
    RunOverKey(state, [](const uint8_t* bytes, size_t length) {
        return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes), length));
    });
}

void CityHash64(benchmark::State& state)
{
    RunOverKey(state, [](const uint8_t* bytes, size_t length) { return ::CityHash64(bytes, length); });
}

void SpookyHash128(benchmark::State& state)
{
    RunOverKey(state, [](const uint8_t* bytes, size_t length) {
        uint64_t hash1 = 0;
        uint64_t hash2 = 0;
        SpookyHash::Hash128(bytes, length, &hash1, &hash2);
        return hash1 ^ hash2;
    });
}

void Crc32Update(benchmark::State& state)
{
    RunOverKey(state, [](const uint8_t* bytes, size_t length) {
        return Crc32End(::Crc32Update(Crc32Begin(), bytes, length));
    });
}

void ZlibCrc32(benchmark::State& state)
{
    RunOverKey(state, [](const uint8_t* bytes, size_t length) { return crc32(0, bytes, uInt(length)); });
}

void ApplyKeySizes(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t size : kKeySizes)
        benchmark->Arg(size);
}

BENCHMARK(StdHash)->Apply(ApplyKeySizes);
BENCHMARK(CityHash64)->Apply(ApplyKeySizes);
BENCHMARK(SpookyHash128)->Apply(ApplyKeySizes);
BENCHMARK(ZlibCrc32)->Apply(ApplyKeySizes);
BENCHMARK(Crc32Update)->Apply(ApplyKeySizes);

// Keeps the median of each benchmark (or its only run when there are no repetitions), in
// nanoseconds, keyed "name/size".
class MedianCollector : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const std::string key = run.run_name.function_name + "/" + run.run_name.args;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[key] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && medians.count(key) == 0)
                medians[key] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double Median(const char* name, int64_t size) const
    {
        auto found = medians.find(std::string(name) + "/" + std::to_string(size));
        return found == medians.end() ? 0.0 : found->second;
    }
};

// Prints each contender's time against its baseline; a ratio above 1 means the engine's is faster.
void PrintRatios(const MedianCollector& collector, const char* baseline, const char* contender)
{
    std::printf("\n%-14s %8s %14s %14s %8s\n", contender, "bytes", baseline, contender, "speed-up");
    for (int64_t size : kKeySizes)
    {
        const double baselineTime = collector.Median(baseline, size);
        const double contenderTime = collector.Median(contender, size);
        if (baselineTime <= 0.0 || contenderTime <= 0.0)
            continue;
        std::printf("%-14s %8lld %11.1f ns %11.1f ns %7.2fx\n", "", static_cast<long long>(size), baselineTime,
                    contenderTime, baselineTime / contenderTime);
    }
}
}

// Five repetitions by default so that the summary uses medians; flags given on the command line
// come later and win.
int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    arguments.insert(arguments.begin() + 1, {repetitions, aggregatesOnly});
    int argumentCount = int(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data()))
        return 1;

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nMedian times per key and speed-up over the baseline:");
    PrintRatios(collector, "StdHash", "CityHash64");
    PrintRatios(collector, "StdHash", "SpookyHash128");
    PrintRatios(collector, "ZlibCrc32", "Crc32Update");
    return 0;
}
