// Speed of the engine's hashes and checksum against the standard library's string hash, xxHash's
// 128-bit hash (the same fingerprint job as SpookyHash) and zlib's CRC-32, with a summary of the
// speed ratios at the end.
#include <benchmark/benchmark.h>
#include <xxhash.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Math/Hash/CityHash.h"
#include "Runtime/Utilities/Crc32.h"
#include "Runtime/Math/Hash/SpookyHash.h"

namespace
{
// Both the registration and the summary walk this array, so a size added here is measured and
// printed without further changes.
const int64_t kKeySizes[] = {8, 64, 1024, 65536};

std::vector<uint8_t> MakeKey(size_t length)
{
    // Seeding with the length gives every hash the same bytes at a given size, and the same bytes
    // again on the next run.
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
    // The key size that ApplyKeySizes registered for this run. The key is built before the loop,
    // so making it is not timed.
    const size_t length = size_t(state.range(0));
    std::vector<uint8_t> key = MakeKey(length);
    const uint8_t* bytes = key.data();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bytes);
        auto result = hash(bytes, length);
        // Marks the result as used; otherwise a hash without side effects could be removed.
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
    // The leading :: selects the engine's function. Unqualified, the name would find this
    // benchmark, which hides it inside the namespace. Crc32Update below needs the same.
    RunOverKey(state, [](const uint8_t* bytes, size_t length) { return ::CityHash64(bytes, length); });
}

void SpookyHash128(benchmark::State& state)
{
    RunOverKey(state, [](const uint8_t* bytes, size_t length) {
        // Hash128 reads these two as seeds and overwrites them with the hash, so they must be set
        // before the call.
        uint64_t hash1 = 0;
        uint64_t hash2 = 0;
        SpookyHash::Hash128(bytes, length, &hash1, &hash2);
        // Folding the halves together makes both count as used, so neither can be optimised away.
        // Xxh3Hash128 does the same, at the same small extra cost.
        return hash1 ^ hash2;
    });
}

void Xxh3Hash128(benchmark::State& state)
{
    RunOverKey(state, [](const uint8_t* bytes, size_t length) {
        const XXH128_hash_t hash = XXH3_128bits(bytes, length);
        return hash.low64 ^ hash.high64;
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
    // zlib takes a 32-bit length here; the largest key, 65536 bytes, fits easily.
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
BENCHMARK(Xxh3Hash128)->Apply(ApplyKeySizes);
BENCHMARK(ZlibCrc32)->Apply(ApplyKeySizes);
BENCHMARK(Crc32Update)->Apply(ApplyKeySizes);

// The library names a run by function and argument, such as "StdHash/64", and the strings built
// here must match that exactly. The baseline's name comes first and the contender's second.
void PrintSummary(const MedianCollector& times)
{
    for (const char* contender : { "CityHash64", "SpookyHash128" })
        for (int64_t size : kKeySizes)
            times.PrintSpeedUp((std::string(contender) + " vs std::hash, " + std::to_string(size) + " B").c_str(),
                "StdHash/" + std::to_string(size), std::string(contender) + "/" + std::to_string(size));
    for (int64_t size : kKeySizes)
        times.PrintSpeedUp(("SpookyHash128 vs XXH3_128bits, " + std::to_string(size) + " B").c_str(),
            "Xxh3Hash128/" + std::to_string(size), "SpookyHash128/" + std::to_string(size));
    for (int64_t size : kKeySizes)
        times.PrintSpeedUp(("Crc32Update vs zlib, " + std::to_string(size) + " B").c_str(),
            "ZlibCrc32/" + std::to_string(size), "Crc32Update/" + std::to_string(size));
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
