/*
 * Measures how long copying a whole vertex buffer through VertexData takes and holds that against
 * a bare memcpy of the same bytes. Both benchmarks read one shared source, filled on first use,
 * before their timed loops begin. The registered names carry the medians to the summary, which
 * checks the ratio of the two against a limit.
 */
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"

namespace
{
const uint32_t kVertexCount = 100000;
// Position, normal, colour and texture coordinate 0: 36 bytes a vertex.
const uint32_t kChannels = 0x1B;

const VertexData& Source()
{
    static VertexData source = [] {
        VertexData data;
        data.Resize(kVertexCount, kChannels, 0, SingleStreamLayout, DefaultChannelFormats);
        // An odd multiplier makes the byte pattern run through all 256 values before repeating: 7,
        // 38, 69 and so on, with index 9 wrapping from 286 to 30.
        for (uint64_t i = 0; i < data.bytes.size(); ++i)
            data.bytes[i] = static_cast<uint8_t>(i * 31 + 7);
        return data;
    }();
    return source;
}

// The vertex data copied into another of the same layout: one block copy.
void IdenticalLayoutCopy(benchmark::State& state)
{
    const VertexData& source = Source();
    VertexData destination;
    for (auto _ : state)
    {
        destination.InitWithFormatsOf(source, kChannels);
        benchmark::DoNotOptimize(destination.bytes.data());
        benchmark::ClobberMemory();
    }
    // Checked once after the loop, so the comparison is not timed; testing the sizes first keeps
    // memcmp from reading past a shorter destination.
    if (destination.bytes.size() != source.bytes.size() || std::memcmp(destination.bytes.data(), source.bytes.data(), source.bytes.size()) != 0)
        state.SkipWithError("the copy differs from its source");
    state.SetBytesProcessed(state.iterations() * int64_t(source.bytes.size()));
}

// The same bytes with memcpy into a buffer kept between iterations.
void MemcpyBaseline(benchmark::State& state)
{
    const VertexData& source = Source();
    std::vector<uint8_t> destination(source.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.bytes.data(), source.bytes.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.bytes.size()));
}

BENCHMARK(IdenticalLayoutCopy)->Name("VertexData_IdenticalLayoutCopy")->Unit(benchmark::kMicrosecond);
BENCHMARK(MemcpyBaseline)->Name("VertexData_memcpy")->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    // Both names must match the strings given to Name() above.
    times.PrintRatioWithinLimit("Identical-layout copy of 100000 vertices vs memcpy", "VertexData_memcpy", "VertexData_IdenticalLayoutCopy", 1.1);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
