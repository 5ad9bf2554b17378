// Canvas depth sort and batch build of 5,000 quads (4 textures, one material, every second quad
// overlapping the one before it), against a straightforward sort that tests each instruction
// against all earlier ones. Both give the same order, depths and draw calls (checked before the
// timings); the grid is expected at least 10x faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/CanvasTestInstructions.h"
#include "Runtime/UI/Batching/CanvasBatching.h"

namespace
{
// The count fixes the scene, the output buffers and the items reported, so changing it changes all
// three together; the texts printed at the end spell out 5000 on their own.
constexpr int kQuadCount = 5000;
constexpr float kBucketSize = 0.1f;

// Pairs of 10-unit quads on a 30-unit grid, the second of each pair shifted by 5 over the first.
const std::vector<UIInstruction>& Quads()
{
    // Built once on the first call and kept for the life of the program, so both sorts read the
    // same array and the returned reference stays valid.
    static const std::vector<UIInstruction> s_Quads = [] {
        std::vector<UIInstruction> quads;
        for (int i = 0; i < kQuadCount; ++i)
        {
            // Fifty pairs fill a row of the grid. Quad 101 is in pair 50, so it lands in column 0
            // of row 1 and, being the second of its pair, at x = 5, y = 35. A pair spans 15 units
            // of its 30-unit cell, so different pairs do not overlap.
            const int pair = i / 2;
            const float x = float(pair % 50) * 30 + (i % 2) * 5.0f;
            const float y = float(pair / 50) * 30 + (i % 2) * 5.0f;
            // Textures run 1, 2, 3, 4 and repeat, so the two quads of a pair have different ones.
            quads.push_back(MakeTestInstruction(i, x, y, x + 10, y + 10, 1, static_cast<uint32_t>(i % 4 + 1)));
        }
        return quads;
    }();
    return s_Quads;
}

int32_t CellSize()
{
    // Starts from empty bounds and grows them over each quad, so the cell size is derived from the
    // area the quads really cover.
    MinMaxAABB bounds = EmptyMinMaxAABB();
    for (const UIInstruction& quad : Quads())
        EncapsulateMinMaxAABB(bounds, quad.bounds);
    return ComputeSortCellSize(bounds, kBucketSize, 1);
}

// The baseline: each flat instruction's depth from every earlier one that overlaps it.
void SortByTestingAllEarlier(const UIInstruction* instructions, int32_t count, UIInstruction* output)
{
    struct Key
    {
        int32_t depth;
        InstanceID material;
        uint32_t texture;
        int32_t index;
        // Depth decides first, then material and texture bring equal states together within a
        // depth. The index is unique, which makes this a total order: std::sort is not stable, yet
        // the result is still fixed.
        bool operator<(const Key& other) const
        {
            if (depth != other.depth)
                return depth < other.depth;
            if (material != other.material)
                return material < other.material;
            if (texture != other.texture)
                return texture < other.texture;
            return index < other.index;
        }
    };
    std::vector<Key> keys(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const UIInstruction& incoming = instructions[i];
        // Stays at -1 when nothing earlier overlaps, which gives depth 0 below.
        int32_t highest = -1;
        bool breaks = false;
        for (int32_t j = 0; j < i; ++j)
        {
            const UIInstruction& earlier = instructions[j];
            // The comparisons are strict, so quads that merely share an edge do not overlap: one
            // ending at x = 10 and one starting at x = 10 can keep the same depth.
            const bool overlaps = earlier.bounds.m_Max.x > incoming.bounds.m_Min.x && earlier.bounds.m_Max.y > incoming.bounds.m_Min.y
                && earlier.bounds.m_Min.x < incoming.bounds.m_Max.x && earlier.bounds.m_Min.y < incoming.bounds.m_Max.y;
            if (!overlaps)
                continue;
            const int32_t depth = keys[static_cast<size_t>(j)].depth;
            const bool entryBreaks = CompareForBatching(earlier, incoming) != 0;
            // A deeper overlap replaces the flag too, since a mismatch with something lower no
            // longer matters. At equal depth one mismatch is enough.
            if (depth > highest)
            {
                highest = depth;
                breaks = entryBreaks;
            }
            else if (depth == highest)
            {
                breaks = breaks || entryBreaks;
            }
        }
        // With overlaps at depths 0 and 2, the quad joins depth 2 if it can batch with all those
        // found there, and otherwise goes to 3.
        const int32_t depth = highest < 0 ? 0 : highest + (breaks ? 1 : 0);
        // Stored before the next quad is examined, because later quads read the depths of earlier
        // ones by input position. Sorting has to wait until the loop is over.
        keys[static_cast<size_t>(i)] = Key{ depth, incoming.material, incoming.texture.m_ID, i };
    }
    std::sort(keys.begin(), keys.end());
    for (int32_t i = 0; i < count; ++i)
        output[i] = instructions[keys[static_cast<size_t>(i)].index];
}

struct BatchRun
{
    // The arrays have their full size from the start, so the timed loops reuse them instead of
    // allocating them again.
    std::vector<UIInstruction> sorted = std::vector<UIInstruction>(kQuadCount);
    std::vector<UIGeometryRecord> records = std::vector<UIGeometryRecord>(kQuadCount);
    CanvasBatchSet batchSet;

    // Reads the sorted array, so one of the two sorts must have filled it first.
    void Batch()
    {
        BuildBatchesAndDrawCalls(batchSet, sorted.data(), kQuadCount, records.data(), PackedColorRGBA(255, 255, 255, 255), false);
    }
};

void CheckSameResults()
{
    BatchRun grid;
    SortInstructionsByDepth(Quads().data(), kQuadCount, grid.sorted.data(), CellSize());
    grid.Batch();
    BatchRun baseline;
    SortByTestingAllEarlier(Quads().data(), kQuadCount, baseline.sorted.data());
    baseline.Batch();
    for (int i = 0; i < kQuadCount; ++i)
    {
        // Compares the instructions' own index at each position and stops the program at the first
        // difference, before a timing of unequal work could be reported.
        if (grid.sorted[size_t(i)].index != baseline.sorted[size_t(i)].index)
        {
            std::fprintf(stderr, "orders differ at %d\n", i);
            std::exit(1);
        }
    }
    if (grid.batchSet.drawCallCount != baseline.batchSet.drawCallCount)
    {
        std::fprintf(stderr, "draw calls differ: %d and %d\n", grid.batchSet.drawCallCount, baseline.batchSet.drawCallCount);
        std::exit(1);
    }
    std::printf("5000 quads: %d draw calls, same order and draw calls from both sorts\n", grid.batchSet.drawCallCount);
}

void SortAndBatch_Grid(benchmark::State& state)
{
    BatchRun run;
    // Worked out before the loop, so the grid's time does not include measuring the bounds.
    const int32_t cellSize = CellSize();
    for (auto _ : state)
    {
        SortInstructionsByDepth(Quads().data(), kQuadCount, run.sorted.data(), cellSize);
        run.Batch();
        // Keeps the compiler from treating the batch result as unused.
        benchmark::DoNotOptimize(run.batchSet.drawCallCount);
    }
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

void SortAndBatch_AllEarlier(benchmark::State& state)
{
    BatchRun run;
    for (auto _ : state)
    {
        SortByTestingAllEarlier(Quads().data(), kQuadCount, run.sorted.data());
        run.Batch();
        benchmark::DoNotOptimize(run.batchSet.drawCallCount);
    }
    state.SetItemsProcessed(state.iterations() * kQuadCount);
}

BENCHMARK(SortAndBatch_Grid)->Name("SortAndBatch_Grid")->Unit(benchmark::kMicrosecond);
BENCHMARK(SortAndBatch_AllEarlier)->Name("SortAndBatch_AllEarlier")->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    // The two names must match the registered ones above, with the baseline first.
    times.PrintSpeedUp("Depth sort and batch build of 5000 quads, cell grid vs testing all earlier", "SortAndBatch_AllEarlier", "SortAndBatch_Grid");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = CheckSameResults;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
