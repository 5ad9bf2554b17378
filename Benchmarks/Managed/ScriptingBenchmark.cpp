// The scripting bridge's per-call costs against a plain C++ virtual call: a ScriptingInvocation of
// a no-op managed instance method (limit 40x), one internal call from managed code to a binding
// that checks its engine-object `this` (limit 4x), the managed Behaviour.enabled getter on a live
// script component (limit 4x) and the managed GetComponent<T>() on a game object (no limit). None
// may move the memory manager's counters: each loop compares every allocator's live count and
// bytes before and after.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Benchmarks/Managed/VirtualCallBaseline.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
constexpr double kInvocationLimit = 40.0;
constexpr double kInternalCallLimit = 4.0;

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
    AllocatorCounterWatch watch("ScriptingInvocationNoOp");
    for (auto _ : state)
    {
        for (int i = 0; i < kVirtualCallBatch; ++i)
        {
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
    return GetNativeSelfOrThrow<NativeCounter>(self)->count += amount;
}

// Managed code's side: the member calls its internal call through the cached slot.
int32_t (*s_StepSlot)(OrvaneObject*, int32_t) = nullptr;
int32_t ManagedStep(OrvaneObject* self, int32_t amount)
{
    return OrvaneInternalCall(s_StepSlot, "Benchmarks.Counter::Step(System.Int32)")(self, amount);
}

void InternalCallCheckingThis(benchmark::State& state)
{
    NativeCounter native;
    ScriptingObjectPtr wrapper = CreateScriptingObject(TestClass(kTestCoreModuleImage, "VorelEngine", "Object"));
    SetCachedPtrOnScriptingWrapper(wrapper, &native);
    OrvaneObject* self = reinterpret_cast<OrvaneObject*>(wrapper);
    benchmark::DoNotOptimize(self);
    AllocatorCounterWatch watch("InternalCallCheckingThis");
    for (auto _ : state)
    {
        for (int i = 0; i < kVirtualCallBatch; ++i)
            ManagedStep(self, 1);
    }
    benchmark::DoNotOptimize(native.count);
    state.SetItemsProcessed(state.iterations() * kVirtualCallBatch);
}

// A game object with a script component, made through the managed API.
VorelEngine::GameObject* s_GameObject = nullptr;
VorelEngine::Behaviour* s_Behaviour = nullptr;

void BehaviourEnabled(benchmark::State& state)
{
    VorelEngine::Behaviour* behaviour = s_Behaviour;
    benchmark::DoNotOptimize(behaviour);
    AllocatorCounterWatch watch("BehaviourEnabled");
    for (auto _ : state)
    {
        for (int i = 0; i < kVirtualCallBatch; ++i)
            benchmark::DoNotOptimize(behaviour->get_enabled());
    }
    state.SetItemsProcessed(state.iterations() * kVirtualCallBatch);
}

void GetComponentGeneric(benchmark::State& state)
{
    VorelEngine::GameObject* gameObject = s_GameObject;
    benchmark::DoNotOptimize(gameObject);
    AllocatorCounterWatch watch("GetComponentGeneric");
    for (auto _ : state)
    {
        for (int i = 0; i < kVirtualCallBatch; ++i)
            benchmark::DoNotOptimize(gameObject->GetComponent<VorelEngine::Transform>());
    }
    state.SetItemsProcessed(state.iterations() * kVirtualCallBatch);
}

BENCHMARK(ScriptingInvocationNoOp);
BENCHMARK(InternalCallCheckingThis);
BENCHMARK(BehaviourEnabled);
BENCHMARK(GetComponentGeneric);
BENCHMARK(NativeVirtualCall);

void Start()
{
    RegisterInternalCall("Benchmarks.Counter::Step", reinterpret_cast<const void*>(&Binding_Step));
    s_GameObject = OrvaneNew<VorelEngine::GameObject>();
    s_GameObject->ctor(OrvaneNewString("Benchmark"));
    s_Behaviour = s_GameObject->AddComponent<ScriptingTests::Camera>();
    // Both stay reachable from the native objects' handles; the type object is made once here.
    s_GameObject->GetComponent<VorelEngine::Transform>();
}

void Stop()
{
    VorelEngine::Object::DestroyImmediate(s_GameObject);
    s_GameObject = nullptr;
    s_Behaviour = nullptr;
}

void PrintCost(const MedianCollector& times, const char* label, const char* name, double limit)
{
    const double baseline = times.Median("NativeVirtualCall");
    const double contender = times.Median(name);
    if (baseline <= 0.0 || contender <= 0.0)
        return;
    const double ratio = contender / baseline;
    char verdict[32] = "no limit";
    if (limit > 0.0)
        std::snprintf(verdict, sizeof(verdict), "limit %.0fx: %s", limit, ratio <= limit ? "met" : "MISSED");
    std::printf("  %-34s %14.1f ns %14.1f ns %8.2fx  %s; allocator counters %s\n", label, baseline, contender, ratio, verdict,
        AllocatorCountersMoved(name) ? "MOVED" : "unchanged");
}

void PrintSummary(const MedianCollector& times)
{
    std::printf("\n  %-34s %17s %17s %9s\n", "cost (engine / C++ virtual call)", "virtual call", "engine", "ratio");
    PrintCost(times, "ScriptingInvocation, no-op method", "ScriptingInvocationNoOp", kInvocationLimit);
    PrintCost(times, "Internal call checking this", "InternalCallCheckingThis", kInternalCallLimit);
    PrintCost(times, "Behaviour.enabled", "BehaviourEnabled", kInternalCallLimit);
    PrintCost(times, "GetComponent<Transform>()", "GetComponentGeneric", 0.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.summary = PrintSummary;
    return RunManagedBenchmarks(argc, argv, program);
}
