// The managed events and containers against the class library's own forms of the same work:
// VorelEvent<float>.Invoke over four run-time listeners against a multicast delegate over the same
// four methods (limit 2x, no collector allocation per invoke); ListedSet<T> remove and re-add by
// value at 1,024 items against List<T> (at least 10x faster); ListPool<T> get and release against
// a new List<T> each time (no collector allocation after warm-up).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "managed/engine-api/events/EventRegistration.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/events/ListedSet.h"

namespace
{
using namespace VorelEngine::Events;
using System::Collections::Generic::List;

constexpr double kInvokeLimit = 2.0;
constexpr double kListedSetSpeedUp = 10.0;
constexpr int32_t kItemCount = 1024;

float s_Sum = 0;
void ListenA(OrvaneObject*, float value) { s_Sum += value; }
void ListenB(OrvaneObject*, float value) { s_Sum -= value * 0.5f; }
void ListenC(OrvaneObject*, float value) { s_Sum += value * 0.25f; }
void ListenD(OrvaneObject*, float value) { s_Sum -= value * 0.125f; }

// Collector allocations per iteration of each loop that must allocate nothing.
double s_InvokeAllocations = -1;
double s_PoolAllocations = -1;

// Keeps the benchmark's objects reachable while it runs.
struct Roots
{
    VorelEvent<float>* event = nullptr;
    EventListener<float>* combined = nullptr;
    ListedSet<OrvaneObject*>* set = nullptr;
    List<OrvaneObject*>* list = nullptr;
    OrvaneArrayOf<OrvaneObject*>* items = nullptr;
};
Roots* s_Roots = nullptr;

EventListener<float>* Listener(void (*method)(OrvaneObject*, float))
{
    return OrvaneNewDelegate<EventListener<float>>(nullptr, method);
}

void EventInvoke(benchmark::State& state)
{
    VorelEvent<float>* event = s_Roots->event;
    event->Invoke(1.0f);  // the executing list is built on the first call
    const uint64_t before = OrvaneThreadAllocationCount();
    for (auto _ : state)
        event->Invoke(1.0f);
    s_InvokeAllocations = static_cast<double>(OrvaneThreadAllocationCount() - before) / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(s_Sum);
}
BENCHMARK(EventInvoke);

void MulticastDelegateInvoke(benchmark::State& state)
{
    EventListener<float>* combined = s_Roots->combined;
    for (auto _ : state)
        OrvaneDelegateInvoke<void>(combined, 1.0f);
    benchmark::DoNotOptimize(s_Sum);
}
BENCHMARK(MulticastDelegateInvoke);

// Removes and re-adds the middle item; both containers keep 1,024 items.
template<class Container>
void RemoveAndAddBack(benchmark::State& state, Container* container)
{
    OrvaneObject* item = s_Roots->items->Elements()[kItemCount / 2];
    for (auto _ : state)
    {
        container->Remove(item);
        container->Add(item);
    }
}
void ListedSetRemoveAdd(benchmark::State& state) { RemoveAndAddBack(state, s_Roots->set); }
BENCHMARK(ListedSetRemoveAdd);
void ListRemoveAdd(benchmark::State& state) { RemoveAndAddBack(state, s_Roots->list); }
BENCHMARK(ListRemoveAdd);

void ListPoolGetRelease(benchmark::State& state)
{
    ListPool<OrvaneObject*>::Release(ListPool<OrvaneObject*>::Get());  // warm-up creates the one list
    const uint64_t before = OrvaneThreadAllocationCount();
    for (auto _ : state)
    {
        List<OrvaneObject*>* list = ListPool<OrvaneObject*>::Get();
        list->Add(nullptr);
        ListPool<OrvaneObject*>::Release(list);
    }
    s_PoolAllocations = static_cast<double>(OrvaneThreadAllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(ListPoolGetRelease);

void NewListEachTime(benchmark::State& state)
{
    for (auto _ : state)
    {
        List<OrvaneObject*>* list = List<OrvaneObject*>::New();
        list->Add(nullptr);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(NewListEachTime);

void Start()
{
    s_Roots = static_cast<Roots*>(OrvaneGCAllocateUncollectable(sizeof(Roots)));
    new (s_Roots) Roots();
    s_Roots->event = OrvaneNew<VorelEvent<float>>();
    s_Roots->event->ctor();
    for (void (*method)(OrvaneObject*, float) : { ListenA, ListenB, ListenC, ListenD })
    {
        EventListener<float>* listener = Listener(method);
        s_Roots->event->AddListener(listener);
        s_Roots->combined = static_cast<EventListener<float>*>(OrvaneDelegateCombine(s_Roots->combined, listener));
    }
    s_Roots->set = OrvaneNew<ListedSet<OrvaneObject*>>();
    s_Roots->set->ctor();
    s_Roots->list = List<OrvaneObject*>::New();
    s_Roots->items = OrvaneNewArrayOf<OrvaneObject*>(kItemCount);
    for (int32_t i = 0; i < kItemCount; ++i)
    {
        OrvaneObject* item = OrvaneNew<System::Object>();
        s_Roots->items->Elements()[i] = item;
        s_Roots->set->Add(item);
        s_Roots->list->Add(item);
    }
}

void Stop()
{
    s_Roots->~Roots();
    OrvaneGCFree(s_Roots);
    s_Roots = nullptr;
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("VorelEvent<float>.Invoke, 4 listeners / multicast delegate", "MulticastDelegateInvoke", "EventInvoke", kInvokeLimit);
    times.PrintRatioWithinLimit("ListedSet remove+add at 1,024 / List (limit 1/10)", "ListRemoveAdd", "ListedSetRemoveAdd", 1.0 / kListedSetSpeedUp);
    times.PrintSpeedUp("ListPool get+release against a new List", "NewListEachTime", "ListPoolGetRelease");
    std::printf("  collector allocations per invoke: %.3f, per pooled get+release: %.3f\n", s_InvokeAllocations, s_PoolAllocations);
}
}

int main(int argc, char** argv)
{
    const BenchmarkProgram program { .afterStart = Start, .limits = PrintLimits, .beforeStop = Stop };
    return RunManagedBenchmarks(argc, argv, program);
}
