// Shadow casters: the key sort of one caster slice beside std::sort on the same 64-bit keys, for
// slices of a job's worth, a few jobs' worth and a whole large scene of casters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterKeys.h"

namespace
{
const int64_t kCasterKeyCounts[] = {128, 1024, 8192};

// Keys as a scene's casters give them: a dozen materials, a few dozen meshes, one in eight
// mirrored, one in sixteen two-sided, depths spread over the 14 bits, a few sub-meshes.
std::vector<ShadowCasterKey> MakeCasterKeys(size_t count)
{
    std::mt19937_64 random(count);
    std::vector<ShadowCasterKey> keys(count);
    for (size_t i = 0; i < count; ++i)
    {
        uint64_t key = random() % 16384;
        key |= (random() % 4) << 16;
        key |= (random() % 40) << 24;
        key |= (random() % 8 == 0 ? 1ull : 0ull) << 39;
        key |= (random() % 12) << 40;
        key |= (random() % 16 == 0 ? 1ull : 0ull) << 63;
        keys[i] = ShadowCasterKey {key, uint32_t(i), uint32_t(i)};
    }
    return keys;
}

// Sorts a fresh copy of the slice each iteration; both contenders pay the same copy.
template <typename Sort>
void RunCasterKeySort(benchmark::State& state, Sort sort)
{
    const std::vector<ShadowCasterKey> unsorted = MakeCasterKeys(size_t(state.range(0)));
    std::vector<ShadowCasterKey> keys(unsorted.size());
    for (auto _ : state)
    {
        std::copy(unsorted.begin(), unsorted.end(), keys.begin());
        sort(keys.data(), keys.size());
        benchmark::DoNotOptimize(keys.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void ShadowCasterKeySort(benchmark::State& state)
{
    RunCasterKeySort(state, [](ShadowCasterKey* keys, size_t count) { SortShadowCasterKeys(keys, count); });
}

void StdSortCasterKeys(benchmark::State& state)
{
    RunCasterKeySort(state, [](ShadowCasterKey* keys, size_t count) {
        std::sort(keys, keys + count, [](const ShadowCasterKey& a, const ShadowCasterKey& b) { return a.key < b.key; });
    });
}

void ApplyCasterKeyCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t count : kCasterKeyCounts)
        benchmark->Arg(count);
}

BENCHMARK(ShadowCasterKeySort)->Apply(ApplyCasterKeyCounts);
BENCHMARK(StdSortCasterKeys)->Apply(ApplyCasterKeyCounts);

// The caster key sort takes at most 1.1 times std::sort's time on the same keys.
void PrintCasterKeySortLimits(const MedianCollector& times)
{
    for (int64_t count : kCasterKeyCounts)
    {
        const std::string suffix = "/" + std::to_string(count);
        times.PrintRatioWithinLimit(("caster key sort vs std::sort, " + std::to_string(count) + " keys").c_str(), "StdSortCasterKeys" + suffix,
            "ShadowCasterKeySort" + suffix, 1.1);
    }
}
}

// Five repetitions by default so that the limits use medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.limits = PrintCasterKeySortLimits;
    return RunBenchmarks(argc, argv, program);
}
