// Allocation paths against glibc malloc/free on the same request patterns:
// a mixed live set (16 B - 16 KiB, some 64 KiB, random free order) through the Default label,
// and LIFO scratch through TempAlloc (TempJobAlloc as an extra row), on 1, 2 and 4 threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// 8192 operations over 512 slots replace each slot about 16 times per iteration.
constexpr int kLiveSlots = 512;
constexpr int kOperations = 8192;
// Divides 8192 evenly, so one iteration is 1024 bursts of 8 blocks.
constexpr int kScratchDepth = 8;

struct Operation
{
    uint32_t slot;
    uint32_t size;
};

// The same pseudo-random request sequence for every allocator and thread.
std::vector<Operation> MakeMixedPattern(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<Operation> operations(kOperations);
    for (Operation& operation : operations)
    {
        operation.slot = random() % kLiveSlots;
        if (random() % 32 == 0)
            operation.size = 64 * 1024;
        else
            operation.size = 16u << (random() % 11);  // 16 B .. 16 KiB
        operation.size += random() % operation.size;
        if (operation.size > 16 * 1024 && operation.size != 64 * 1024)
            operation.size = 16 * 1024;
    }
    return operations;
}

// Sizes run from 16 to 4111 bytes, so a burst of 8 holds at most 32,888 bytes at once.
std::vector<uint32_t> MakeScratchSizes(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> sizes(kOperations);
    for (uint32_t& size : sizes)
        size = 16 + random() % 4096;
    return sizes;
}

// Attaches benchmark threads to the memory manager so TempAlloc is served by their own stacks.
struct ThreadAttachment
{
    // Remembers whether this object did the attaching, so that the destructor leaves alone a
    // thread that could already use TempAlloc.
    bool attached = false;
    ThreadAttachment()
    {
        if (!GetMemoryManager().GetAllocator(kMemTempAlloc)->IsUsableOnThisThread())
        {
            GetMemoryManager().AttachThread(1024 * 1024);
            attached = true;
        }
    }
    ~ThreadAttachment()
    {
        if (attached)
            GetMemoryManager().DetachThread();
    }
};

// Wraps a label in the Allocate/Free pair the templates below expect. Blocks are freed under the
// label they came from, and 16 is the alignment glibc's malloc gives on 64-bit systems.
struct EngineHeap
{
    MemLabelId label;
    void* Allocate(size_t size) { return AllocateWithLabel(size, 16, label, 0, "", __LINE__); }
    void Free(void* pointer) { FreeWithLabel(pointer, label); }
};

struct SystemHeap
{
    void* Allocate(size_t size) { return malloc(size); }
    void Free(void* pointer) { free(pointer); }
};

template<class Heap>
void RunMixed(benchmark::State& state, Heap heap)
{
    // Declared first so that it is destroyed last, after the remaining blocks have been freed.
    ThreadAttachment attachment;
    // The seed depends only on the thread index: thread 2 uses 1236 with either heap, so the heaps
    // see equal requests while threads differ from one another.
    std::vector<Operation> operations = MakeMixedPattern(1234 + state.thread_index());
    std::vector<void*> live(kLiveSlots, nullptr);
    for (auto _ : state)
    {
        for (const Operation& operation : operations)
        {
            // The first visit to a slot frees the nullptr it was filled with, so a heap's Free has
            // to accept null.
            heap.Free(live[operation.slot]);
            live[operation.slot] = heap.Allocate(operation.size);
            // Writes to the block so that its memory is really touched.
            static_cast<char*>(live[operation.slot])[0] = 1;
        }
    }
    // Blocks survive from one iteration to the next, so the last set is released here, outside the
    // timing.
    for (void*& pointer : live)
        heap.Free(pointer);
    state.SetItemsProcessed(state.iterations() * kOperations);
}

template<class Heap>
void RunScratch(benchmark::State& state, Heap heap)
{
    ThreadAttachment attachment;
    std::vector<uint32_t> sizes = MakeScratchSizes(99 + state.thread_index());
    void* stack[kScratchDepth];
    for (auto _ : state)
    {
        // Takes whole bursts only; a remainder shorter than 8 would be left out, and the item
        // count below rounds down to match.
        for (size_t index = 0; index + kScratchDepth <= sizes.size(); index += kScratchDepth)
        {
            for (int depth = 0; depth < kScratchDepth; ++depth)
            {
                stack[depth] = heap.Allocate(sizes[index + depth]);
                static_cast<char*>(stack[depth])[0] = 1;
            }
            // Frees in reverse order, the last-in, first-out use that stack allocators are built
            // for.
            for (int depth = kScratchDepth - 1; depth >= 0; --depth)
                heap.Free(stack[depth]);
        }
    }
    state.SetItemsProcessed(state.iterations() * (sizes.size() / kScratchDepth) * kScratchDepth);
}

void Mixed_Default(benchmark::State& state) { RunMixed(state, EngineHeap{ kMemDefault }); }
void Mixed_Malloc(benchmark::State& state) { RunMixed(state, SystemHeap{}); }
void Scratch_TempAlloc(benchmark::State& state) { RunScratch(state, EngineHeap{ kMemTempAlloc }); }
void Scratch_TempJobAlloc(benchmark::State& state) { RunScratch(state, EngineHeap{ kMemTempJobAlloc }); }
void Scratch_Malloc(benchmark::State& state) { RunScratch(state, SystemHeap{}); }

// Runs with 1, 2 and 4 threads. UseRealTime puts /real_time in the benchmark's name, and
// PrintSummary builds its suffix to match.
BENCHMARK(Mixed_Default)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(Mixed_Malloc)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(Scratch_TempAlloc)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(Scratch_TempJobAlloc)->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(Scratch_Malloc)->ThreadRange(1, 4)->UseRealTime();

void PrintSummary(const MedianCollector& times)
{
    for (int threads : { 1, 2, 4 })
    {
        // Gives names such as Mixed_Malloc/real_time/threads:2. A changed thread range or timing
        // mode above must be repeated here, or the lookups will not match.
        const std::string suffix = "/real_time/threads:" + std::to_string(threads);
        const std::string label = " (" + std::to_string(threads) + " thread" + (threads > 1 ? "s)" : ")");
        times.PrintSpeedUp(("Default, mixed" + label).c_str(), "Mixed_Malloc" + suffix, "Mixed_Default" + suffix);
        times.PrintSpeedUp(("TempAlloc, scratch" + label).c_str(), "Scratch_Malloc" + suffix, "Scratch_TempAlloc" + suffix);
        times.PrintSpeedUp(("TempJobAlloc, scratch" + label).c_str(), "Scratch_Malloc" + suffix, "Scratch_TempJobAlloc" + suffix);
    }
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
