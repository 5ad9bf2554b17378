// How the readers' cost grows with what a file asks for, each with its fitted complexity: a
// node-by-node type tree and a boot configuration from 64 KB to 1 MB (linear; the 1 MB reads are
// the figures "well under a second"), and the converting reader passing a stored array of 1,000
// to 1,000,000 elements that take no bytes (constant).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Misc/Settings/BootConfig.h"
#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/LargeReaderInputs.h"

namespace
{
constexpr uint64_t kBlockSize = 7168;

void TypeTree_NodeByNode(benchmark::State& state)
{
    const std::string bytes = NodeByNodeTreeOfGroups(int32_t(state.range(0)));
    for (auto _ : state)
    {
        TypeTree tree(kMemTypeTree);
        const uint8_t* read = reinterpret_cast<const uint8_t*>(bytes.data());
        if (!ReadTypeTree(tree, &read, read + bytes.size(), 9, false))
            state.SkipWithError("the tree did not read");
        benchmark::DoNotOptimize(tree.Nodes().data());
    }
    state.SetComplexityN(int64_t(bytes.size()));
    state.SetLabel(std::to_string(bytes.size() / 1024) + " KB");
}

void BootConfig_Parse(benchmark::State& state)
{
    const std::string text = BootConfigOfKeysAndValues(int32_t(state.range(0)));
    for (auto _ : state)
    {
        BootConfig config;
        config.ParseText(nullptr, 0, text.c_str());
        benchmark::DoNotOptimize(config.GetValue("many", 0));
    }
    state.SetComplexityN(int64_t(text.size()));
    state.SetLabel(std::to_string(text.size() / 1024) + " KB");
}

struct ValueOnly
{
    int32_t value = 0;

    static const char* GetTypeString() { return "Single"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "value"); }
};

void ConvertingRead_SkipEmptyElements(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    TypeTree tree(kMemTypeTree);
    TreeOfItemsThatTakeNoBytes(tree);

    // The count, then as many bytes as the count claims at one byte per element.
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t*> blocks;
    const uint64_t length = 4 + uint64_t(count) + 4;
    for (uint64_t offset = 0; offset < length; offset += kBlockSize)
    {
        storage.emplace_back(kBlockSize, 0);
        blocks.push_back(storage.back().data());
    }
    memcpy(blocks[0], &count, sizeof(count));
    MemoryCacherReadBlocks source(blocks.data(), int64_t(length), kBlockSize);

    for (auto _ : state)
    {
        ValueOnly target;
        ConvertingBinaryRead read(source, 0, length, tree, 0, kMemTempAlloc);
        read.Transfer(target, "Base");
        read.End();
        benchmark::DoNotOptimize(target.value);
    }
    state.SetComplexityN(count);
}

BENCHMARK(TypeTree_NodeByNode)->RangeMultiplier(2)->Range(275, 4400)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BootConfig_Parse)->RangeMultiplier(2)->Range(2250, 36000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertingRead_SkipEmptyElements)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::o1)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, BenchmarkProgram {});
}
