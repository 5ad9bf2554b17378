// Allocation paths against two system allocators on the same request patterns, in one run:
// glibc malloc/free (looked up in libc itself, as the process's malloc may be mimalloc), and
// mimalloc (Debian libmimalloc2.0, reached with dlopen so that its rows run whichever heap the
// process was linked with). Patterns: a mixed live set (16 B - 16 KiB, some 64 KiB, random free order) through the Default label, and LIFO scratch
// through TempAlloc and TempJobAlloc; on 1, 2, 4 and 8 threads. Each benchmark is repeated and
// the repetitions interleaved, because glibc's speed depends on the state earlier runs left its
// heap in; the summary compares medians.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr int kLiveSlots = 512;
constexpr int kOperations = 8192;
constexpr int kScratchDepth = 8;
constexpr int kRepetitions = 5;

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

struct EngineHeap
{
    MemLabelId label;
    void* Allocate(size_t size) { return AllocateWithLabel(size, 16, label, 0, "", __LINE__); }
    void Free(void* pointer) { FreeWithLabel(pointer, label); }
};

// glibc's own malloc and free, looked up in libc itself: when mimalloc is the process's malloc it
// also takes over glibc's internal entry names, so only the library's own symbols reach glibc.
void* (*s_GlibcMalloc)(size_t) = nullptr;
void (*s_GlibcFree)(void*) = nullptr;

void LoadGlibc()
{
    void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library != nullptr)
    {
        s_GlibcMalloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "malloc"));
        s_GlibcFree = reinterpret_cast<void (*)(void*)>(dlsym(library, "free"));
    }
    if (s_GlibcMalloc == nullptr || s_GlibcFree == nullptr)
    {
        std::printf("glibc's malloc not found: its rows use the process's malloc\n");
        s_GlibcMalloc = malloc;
        s_GlibcFree = free;
    }
}

struct SystemHeap
{
    void* Allocate(size_t size) { return s_GlibcMalloc(size); }
    void Free(void* pointer) { s_GlibcFree(pointer); }
};

// mimalloc's own entry points; null when the library is not installed.
void* (*s_MimallocMalloc)(size_t) = nullptr;
void (*s_MimallocFree)(void*) = nullptr;

void LoadMimalloc()
{
    void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::printf("mimalloc not loaded (%s): its rows are skipped\n", dlerror());
        return;
    }
    s_MimallocMalloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
    s_MimallocFree = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
    if (s_MimallocMalloc == nullptr || s_MimallocFree == nullptr)
        s_MimallocMalloc = nullptr;
}

struct MimallocHeap
{
    void* Allocate(size_t size) { return s_MimallocMalloc(size); }
    void Free(void* pointer) { s_MimallocFree(pointer); }
};

template<class Heap>
void RunMixed(benchmark::State& state, Heap heap)
{
    ThreadAttachment attachment;
    std::vector<Operation> operations = MakeMixedPattern(1234 + state.thread_index());
    std::vector<void*> live(kLiveSlots, nullptr);
    for (auto _ : state)
    {
        for (const Operation& operation : operations)
        {
            heap.Free(live[operation.slot]);
            live[operation.slot] = heap.Allocate(operation.size);
            static_cast<char*>(live[operation.slot])[0] = 1;
        }
    }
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
        for (size_t index = 0; index + kScratchDepth <= sizes.size(); index += kScratchDepth)
        {
            for (int depth = 0; depth < kScratchDepth; ++depth)
            {
                stack[depth] = heap.Allocate(sizes[index + depth]);
                static_cast<char*>(stack[depth])[0] = 1;
            }
            for (int depth = kScratchDepth - 1; depth >= 0; --depth)
                heap.Free(stack[depth]);
        }
    }
    state.SetItemsProcessed(state.iterations() * (sizes.size() / kScratchDepth) * kScratchDepth);
}

bool SkipWithoutMimalloc(benchmark::State& state)
{
    if (s_MimallocMalloc != nullptr)
        return false;
    state.SkipWithError("libmimalloc.so.2 not available");
    return true;
}

void Mixed_Default(benchmark::State& state) { RunMixed(state, EngineHeap{ kMemDefault }); }
void Mixed_Malloc(benchmark::State& state) { RunMixed(state, SystemHeap{}); }
void Mixed_Mimalloc(benchmark::State& state)
{
    if (!SkipWithoutMimalloc(state))
        RunMixed(state, MimallocHeap{});
}
void Scratch_TempAlloc(benchmark::State& state) { RunScratch(state, EngineHeap{ kMemTempAlloc }); }
void Scratch_TempJobAlloc(benchmark::State& state) { RunScratch(state, EngineHeap{ kMemTempJobAlloc }); }
void Scratch_Malloc(benchmark::State& state) { RunScratch(state, SystemHeap{}); }
void Scratch_Mimalloc(benchmark::State& state)
{
    if (!SkipWithoutMimalloc(state))
        RunScratch(state, MimallocHeap{});
}

BENCHMARK(Mixed_Default)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(Mixed_Malloc)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(Mixed_Mimalloc)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(Scratch_TempAlloc)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(Scratch_TempJobAlloc)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(Scratch_Malloc)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(Scratch_Mimalloc)->ThreadRange(1, 8)->UseRealTime();

int AvailableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof(cores), &cores) != 0)
        return 0;
    return CPU_COUNT(&cores);
}

void PrintSummary(const MedianCollector& times)
{
    const int cores = AvailableCores();
    for (int threads : { 1, 2, 4, 8 })
    {
        const std::string suffix = "/real_time/threads:" + std::to_string(threads);
        const bool oversubscribed = cores > 0 && threads > cores;
        const std::string label = ", " + std::to_string(threads) + (threads > 1 ? " threads" : " thread") + (oversubscribed ? "*" : "");
        const struct { const char* benchmark; const char* name; } baselines[] = { { "Malloc", "glibc" }, { "Mimalloc", "mimalloc" } };
        for (const auto& baseline : baselines)
        {
            const std::string against = std::string(" vs ") + baseline.name + label;
            const std::string prefix = std::string("_") + baseline.benchmark + suffix;
            times.PrintSpeedUp(("Default" + against).c_str(), "Mixed" + prefix, "Mixed_Default" + suffix);
            times.PrintSpeedUp(("TempAlloc" + against).c_str(), "Scratch" + prefix, "Scratch_TempAlloc" + suffix);
            times.PrintSpeedUp(("TempJobAlloc" + against).c_str(), "Scratch" + prefix, "Scratch_TempJobAlloc" + suffix);
        }
        if (oversubscribed)
            std::printf("  * %d threads on %d cores: oversubscribed\n", threads, cores);
    }
}
}

int main(int argc, char** argv)
{
    LoadGlibc();
    LoadMimalloc();
    // Interleaved repetitions unless the command line says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool interleaveGiven = false;
    for (int index = 1; index < argc; ++index)
        interleaveGiven |= strncmp(argv[index], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!interleaveGiven)
        arguments.insert(arguments.begin() + 1, interleave);

    BenchmarkProgram program;
    program.defaultRepetitions = kRepetitions;
    program.summary = PrintSummary;
    return RunBenchmarks(static_cast<int>(arguments.size()), arguments.data(), program);
}
