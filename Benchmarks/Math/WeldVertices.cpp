/*
 * Times two in-place vertex welds on the same 100000 positions and compares their medians. The
 * input is built once from a fixed seed, on first use, and is only read afterwards. Each iteration
 * copies it into working arrays, because a weld rewrites and shrinks what it is given, so both
 * timings include the same copying. After the loop the welded count is checked against half the
 * input.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_map>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/WeldVertices.h"

namespace
{
const int32_t kPositionCount = 100000;

// Half the positions repeat earlier ones; triangles index all of them.
struct WeldInput
{
    WeldInput()
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
        const int32_t distinct = kPositionCount / 2;
        for (int32_t index = 0; index < distinct; ++index)
            positions.push_back(Vector3f(coordinate(random), coordinate(random), coordinate(random)));
        std::uniform_int_distribution<int32_t> earlier(0, distinct - 1);
        for (int32_t index = distinct; index < kPositionCount; ++index)
            positions.push_back(positions[earlier(random)]);
        // Scatters the repeats, so a weld meets new and repeated positions mixed rather than all
        // the new ones first.
        std::shuffle(positions.begin(), positions.end(), random);
        // 7919 shares no factor with 100000, so each position is indexed exactly once, in
        // scattered order: index 13 gives 102947 % 100000 = 2947. The largest product, about 792
        // million, still fits int32_t.
        for (int32_t index = 0; index < kPositionCount; ++index)
            indices.push_back(static_cast<uint32_t>((index * 7919) % kPositionCount));
    }

    dynamic_array<Vector3f> positions;
    dynamic_array<uint32_t> indices;
};

const WeldInput& Input()
{
    static WeldInput input;
    return input;
}

uint32_t Bits(float value)
{
    value += 0.0f;  // -0 and +0 compare equal, so they must hash alike
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

struct PositionHash
{
    size_t operator()(const Vector3f& p) const
    {
        return (size_t(Bits(p.x)) * 73856093u) ^ (size_t(Bits(p.y)) * 19349663u) ^ (size_t(Bits(p.z)) * 83492791u);
    }
};

// Exact comparison without tolerance; a position holding a NaN equals nothing, itself included, so
// it is never merged.
struct PositionEqual
{
    bool operator()(const Vector3f& a, const Vector3f& b) const { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// The straightforward weld: one map from position to welded index.
void WeldWithUnorderedMap(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    std::unordered_map<Vector3f, int32_t, PositionHash, PositionEqual> welded;
    welded.reserve(positions.size());
    remap.resize_uninitialized(positions.size());
    int32_t count = 0;
    for (size_t index = 0; index < positions.size(); ++index)
    {
        // A new position takes count as its value; a repeat finds the earlier entry instead. A B A
        // C gives remap 0 1 0 2 and leaves A B C in front. count never passes index, so no unread
        // position is overwritten.
        auto inserted = welded.emplace(positions[index], count);
        if (inserted.second)
            positions[count++] = positions[index];
        remap[index] = inserted.first->second;
    }
    // Without duplicates remap is the identity, so the indices are already right.
    if (static_cast<size_t>(count) == positions.size())
        return;
    positions.resize_uninitialized(count);
    for (uint32_t& vertex : indices)
        vertex = static_cast<uint32_t>(remap[vertex]);
}

template<void (*Weld)(dynamic_array<Vector3f>&, dynamic_array<uint32_t>&, dynamic_array<int32_t>&)>
void Welding(benchmark::State& state)
{
    const WeldInput& input = Input();
    dynamic_array<Vector3f> positions;
    dynamic_array<uint32_t> indices;
    dynamic_array<int32_t> remap;
    for (auto _ : state)
    {
        positions = input.positions;
        indices = input.indices;
        Weld(positions, indices, remap);
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(indices.data());
    }
    if (positions.size() * 2 != input.positions.size())
        state.SkipWithError("the two welds disagree on the count");
    state.SetItemsProcessed(state.iterations() * kPositionCount);
}

BENCHMARK(Welding<WeldVertices>)->Name("Weld_WeldVertices")->Unit(benchmark::kMicrosecond);
BENCHMARK(Welding<WeldWithUnorderedMap>)->Name("Weld_unordered_map")->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("Weld of 100000 positions, half duplicates, WeldVertices vs unordered_map", "Weld_unordered_map", "Weld_WeldVertices");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
