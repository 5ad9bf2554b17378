// The scripting bridge's per-call costs against a plain C++ virtual call: a ScriptingInvocation of
// a no-op managed instance method (limit 40x), and one internal call from managed code to a
// binding that checks its engine-object `this` (limit 4x). Neither may move the memory manager's
// counters: each loop compares every allocator's live count and bytes before and after.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/VirtualCallBaseline.h"
#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"
#include "Runtime/Testing/ManagedTestClasses.h"

namespace
{
// Both limits are multiples of the virtual call's median time. Here they only choose between "met"
// and "MISSED" in the summary.
constexpr double kInvocationLimit = 40.0;
constexpr double kInternalCallLimit = 4.0;

struct AllocatorCounters
{
    int64_t allocations = 0;
    uint64_t bytes = 0;

    // A change in either direction counts, so memory released in the loop is reported as well as
    // memory taken.
    bool operator!=(const AllocatorCounters& other) const { return allocations != other.allocations || bytes != other.bytes; }
};

// Sums the registered allocators and the fallback allocator into one pair of totals. Null entries
// add nothing.
AllocatorCounters ReadCounters()
{
    MemoryManager& manager = GetMemoryManager();
    AllocatorCounters counters;
    auto add = [&](const BaseAllocator* allocator) {
        if (allocator == nullptr)
            return;
        counters.allocations += allocator->GetAllocationCount();
        counters.bytes += allocator->GetAllocatedBytes();
    };
    for (int32_t index = 0; index < manager.GetRegisteredAllocatorCount(); ++index)
        add(manager.GetRegisteredAllocator(index));
    add(manager.GetFallbackAllocator());
    return counters;
}

// Benchmarks whose loop moved the counters at least once.
std::map<std::string, bool> s_CountersMoved;

// Takes the totals when constructed and compares them when destroyed, so it must be declared after
// a benchmark's setup, whose own allocations would otherwise count. The |= keeps a move seen in
// one run from being cleared by a later run of the same benchmark.
class CounterWatch
{
public:
    explicit CounterWatch(const char* name) : m_Name(name), m_Before(ReadCounters()) {}
    ~CounterWatch() { s_CountersMoved[m_Name] |= ReadCounters() != m_Before; }

private:
    // Only the pointer is kept, so the name must outlive the watch. It is also the key that
    // PrintCost looks up, so it must equal the benchmark's name.
    const char* m_Name;
    AllocatorCounters m_Before;
};

ScriptingClassPtr TestClass(const char* image, const char* nameSpace, const char* name)
{
    return GetScriptingClassFromImage(reinterpret_cast<ScriptingImagePtr>(GetManagedTestImage(image)), nameSpace, name);
}

void ScriptingInvocationNoOp(benchmark::State& state)
{
    ScriptingClassPtr klass = TestClass(kTestScriptImage, "ScriptingTests", "Base");
    ScriptingObjectPtr object = CreateScriptingObject(klass);
    ScriptingMethodPtr noOp = FindScriptingMethodInClass(klass, "NoOp", 0);
    benchmark::DoNotOptimize(object);
    CounterWatch watch("ScriptingInvocationNoOp");
    for (auto _ : state)
    {
        // One iteration covers a whole batch. The ratio to NativeVirtualCall is per call only
        // while that benchmark uses the same batch size.
        for (int i = 0; i < kVirtualCallBatch; ++i)
        {
            // Built anew for each call, so the cost of setting up the invocation is part of what
            // is measured.
            ScriptingInvocation invocation(object, noOp);
            ScriptingExceptionPtr exception = nullptr;
            benchmark::DoNotOptimize(invocation.Invoke(&exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * kVirtualCallBatch);
}

// The native record behind the wrapper and the binding that reaches it.
struct NativeCounter
{
    int32_t count = 0;
};

int32_t Binding_Step(ScriptingObjectPtr self, int32_t amount)
{
    // The pointer comes back from the wrapper, where InternalCallCheckingThis stored it, so what
    // is stored there must be a NativeCounter.
    return GetNativeSelfOrThrow<NativeCounter>(self)->count += amount;
}

// Managed code's side: the member calls its internal call through the cached slot.
int32_t (*s_StepSlot)(OrvaneObject*, int32_t) = nullptr;
int32_t ManagedStep(OrvaneObject* self, int32_t amount)
{
    // The name here carries the parameter list, while Start registers the binding without it. The
    // method part must stay the same in both places.
    return OrvaneInternalCall(s_StepSlot, "Benchmarks.Counter::Step(System.Int32)")(self, amount);
}

void InternalCallCheckingThis(benchmark::State& state)
{
    NativeCounter native;
    ScriptingObjectPtr wrapper = CreateScriptingObject(TestClass(kTestCoreModuleImage, "VorelEngine", "Object"));
    // The wrapper now refers to a local variable, so it must not be used for calls after this
    // function returns.
    SetCachedPtrOnScriptingWrapper(wrapper, &native);
    OrvaneObject* self = reinterpret_cast<OrvaneObject*>(wrapper);
    benchmark::DoNotOptimize(self);
    CounterWatch watch("InternalCallCheckingThis");
    for (auto _ : state)
    {
        for (int i = 0; i < kVirtualCallBatch; ++i)
            ManagedStep(self, 1);
    }
    // Makes the final count observable, so the compiler cannot drop the additions as unused.
    benchmark::DoNotOptimize(native.count);
    state.SetItemsProcessed(state.iterations() * kVirtualCallBatch);
}

BENCHMARK(ScriptingInvocationNoOp);
BENCHMARK(InternalCallCheckingThis);
// The baseline has to run in the same program, because PrintCost divides by its median.
BENCHMARK(NativeVirtualCall);

void Start()
{
    // The runtime starts before the binding is registered, and both steps must come before the
    // benchmarks, which look up managed classes and call the binding.
    StartManagedTestRuntime();
    RegisterInternalCall("Benchmarks.Counter::Step", reinterpret_cast<const void*>(&Binding_Step));
}

void Stop() { orvane_shutdown(); }

void PrintCost(const MedianCollector& times, const char* label, const char* name, double limit)
{
    const double baseline = times.Median("NativeVirtualCall");
    const double contender = times.Median(name);
    // Without two positive times there is no row, which also rules out a division by zero.
    if (baseline <= 0.0 || contender <= 0.0)
        return;
    // Medians of 200 ns and 5,000 ns give 25x, which meets a limit of 40 but misses one of 4.
    const double ratio = contender / baseline;
    std::printf("  %-34s %14.1f ns %14.1f ns %8.2fx  limit %.0fx: %s; allocator counters %s\n", label, baseline, contender, ratio,
        limit, ratio <= limit ? "met" : "MISSED", s_CountersMoved[name] ? "MOVED" : "unchanged");
}

void PrintSummary(const MedianCollector& times)
{
    std::printf("\n  %-34s %17s %17s %9s\n", "cost (engine / C++ virtual call)", "virtual call", "engine", "ratio");
    PrintCost(times, "ScriptingInvocation, no-op method", "ScriptingInvocationNoOp", kInvocationLimit);
    PrintCost(times, "Internal call checking this", "InternalCallCheckingThis", kInternalCallLimit);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
