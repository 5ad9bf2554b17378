/*
 * Measures dynamic dispatch by calling Step through a base pointer whose class is chosen at run
 * time.
 */
#include "Benchmarks/Managed/VirtualCallBaseline.h"

#include <cstdint>

namespace
{
struct PlainCounter
{
    virtual ~PlainCounter() = default;
    virtual int32_t Step(int32_t amount) = 0;
    int32_t count = 0;
};

struct PlainFastCounter : PlainCounter
{
    __attribute__((noinline)) int32_t Step(int32_t amount) override { return count += amount; }
};

struct PlainSlowCounter : PlainCounter
{
    // Adding twice the amount keeps this body different from PlainFastCounter's, so the two
    // overrides cannot be merged into one function.
    __attribute__((noinline)) int32_t Step(int32_t amount) override { return count += 2 * amount; }
};

// Two classes behind one factory, so the compiler cannot turn the virtual call into a direct one.
__attribute__((noinline)) PlainCounter* MakePlainCounter(bool fast)
{
    if (fast)
        return new PlainFastCounter();
    return new PlainSlowCounter();
}
}

void NativeVirtualCall(benchmark::State& state)
{
    PlainCounter* counter = MakePlainCounter(state.max_iterations > 0);
    // Hides where the pointer came from, so the class behind it stays unknown inside the loop.
    benchmark::DoNotOptimize(counter);
    for (auto _ : state)
    {
        for (int i = 0; i < kVirtualCallBatch; ++i)
            counter->Step(1);
    }
    benchmark::DoNotOptimize(counter->count);
    delete counter;
    // Items are single calls, so the reported rate is calls per second.
    state.SetItemsProcessed(state.iterations() * kVirtualCallBatch);
}
