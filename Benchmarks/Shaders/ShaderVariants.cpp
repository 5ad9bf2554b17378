// Cached variant look-up of a stage program: 10,000 requests spread over the 256 keyword sets of
// a program with 256 variants, through Tintrix::Program::FindVariant (one XXH32 over the 32-byte
// set and one probe of its own table) and through an std::unordered_map keyed by the 32-byte set
// with the same hash. Both are filled before timing, so only cached answers are measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#ifndef XXH_INLINE_ALL
#define XXH_INLINE_ALL
#endif
#include <xxhash.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Shaders/Tintrix/Program.h"

namespace
{
constexpr int kVariantCount = 256;
constexpr int kRequestCount = 10000;

// Hashes the raw words of the set, so sets with equal words get equal hashes. The map still
// compares keys with == when hashes collide.
struct KeywordSetHash
{
    size_t operator()(const ShaderKeywordSet& keywords) const { return XXH32(keywords.words, sizeof(keywords.words), 0x8F37154Bu); }
};

// 256 distinct sets of three to eight keywords out of 128.
const std::vector<ShaderKeywordSet>& VariantSets()
{
    // The fixed seed gives the same 256 sets in every run, in the same order.
    static const std::vector<ShaderKeywordSet> s_Sets = [] {
        std::vector<ShaderKeywordSet> sets;
        std::mt19937 random(41);
        while (sets.size() < kVariantCount)
        {
            ShaderKeywordSet keywords;
            // The remainder is 0 to 5, so 3 to 8 keywords are drawn. A draw can hit a keyword that
            // is already enabled, leaving the set with fewer than count.
            const int count = 3 + static_cast<int>(random() % 6);
            for (int i = 0; i < count; ++i)
                keywords.Enable(static_cast<int32_t>(random() % 128));
            // Repeated sets are dropped and the outer loop carries on until 256 distinct ones
            // exist. The scan is linear, but it runs only while the list is built.
            bool known = false;
            for (const ShaderKeywordSet& existing : sets)
                known = known || existing == keywords;
            if (!known)
                sets.push_back(keywords);
        }
        return sets;
    }();
    return s_Sets;
}

// Picks at random from VariantSets, about 39 requests per set on average. Both benchmarks replay
// this one list, so they see the same order.
const std::vector<ShaderKeywordSet>& Requests()
{
    static const std::vector<ShaderKeywordSet> s_Requests = [] {
        std::vector<ShaderKeywordSet> requests;
        std::mt19937 random(7);
        for (int i = 0; i < kRequestCount; ++i)
            requests.push_back(VariantSets()[random() % kVariantCount]);
        return requests;
    }();
    return s_Requests;
}

// Adds one sub-program with empty code for each variant set. The caller must give the program back
// with Release.
Tintrix::Program* BuildProgram()
{
    Tintrix::Program* program = NewObjectWithLabel<Tintrix::Program>(kMemShader, kMemShader, kVariantCount, 1);
    const dynamic_array<uint8_t> code(kMemDynamicArray);
    for (const ShaderKeywordSet& keywords : VariantSets())
        program->AddSubProgram(NewObjectWithLabel<Tintrix::SubProgram>(kMemShader, core::string("Bench", kMemString), 0, code, nullptr, keywords));
    return program;
}

void FindVariant_TintrixProgram(benchmark::State& state)
{
    Tintrix::Program* program = BuildProgram();
    const std::vector<ShaderKeywordSet>& requests = Requests();
    int32_t status = 0;
    // Asks for every request once before timing, so the timed loop repeats only look-ups already
    // answered.
    for (const ShaderKeywordSet& request : requests)
        program->FindVariant(request, nullptr, status);
    for (auto _ : state)
    {
        for (const ShaderKeywordSet& request : requests)
            benchmark::DoNotOptimize(program->FindVariant(request, nullptr, status));
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
    program->Release();
}
BENCHMARK(FindVariant_TintrixProgram);

void FindVariant_unordered_map(benchmark::State& state)
{
    Tintrix::Program* program = BuildProgram();
    std::unordered_map<ShaderKeywordSet, Tintrix::SubProgram*, KeywordSetHash> cache;
    const std::vector<ShaderKeywordSet>& requests = Requests();
    // Repeated requests leave the first entry in place. Every set in the request list ends up in
    // the map, which is why the timed loop can dereference find without a check.
    for (const ShaderKeywordSet& request : requests)
        cache.emplace(request, program->FindBestVariant(request));
    for (auto _ : state)
    {
        for (const ShaderKeywordSet& request : requests)
            benchmark::DoNotOptimize(cache.find(request)->second);
    }
    state.SetItemsProcessed(state.iterations() * kRequestCount);
    // The map holds plain pointers to the sub-programs, so the program is released only after the
    // last look-up.
    program->Release();
}
BENCHMARK(FindVariant_unordered_map);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("Cached FindVariant, 10,000 requests among 256 variants, Tintrix::Program vs unordered_map",
        "FindVariant_unordered_map", "FindVariant_TintrixProgram");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
