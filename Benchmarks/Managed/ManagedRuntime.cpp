// The managed runtime's hot paths against their plain C++ counterparts: allocating 32-byte
// objects with two references (collections included) against malloc/free of a same-sized
// struct; a virtual call through the class vtable and an interface call against a C++ virtual
// call; orvane_runtime_invoke of a static two-int method, and of a method without arguments that
// does nothing against a C++ virtual call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/Managed/VirtualCallBaseline.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
// Calls or allocations in one pass of a timed loop. Loops that use it multiply it into
// SetItemsProcessed, so their item rate counts single operations and not passes.
constexpr int kBatch = kVirtualCallBatch;

// Two references after the object header: 16 bytes of header plus 2 x 8 bytes of pointers give the
// 32 that the assertion below checks.
struct Pair : OrvaneObject
{
    OrvaneObject* first;
    OrvaneObject* second;
};
static_assert(sizeof(Pair) == 32);

// The two header pointers only take up space, so that calloc is asked for as many bytes as a Pair
// occupies.
struct PlainPair
{
    void* header[2];
    PlainPair* first;
    PlainPair* second;
};
static_assert(sizeof(PlainPair) == 32);

struct Counter : OrvaneObject
{
    // Step takes the first slot after those inherited from OrvaneObject. The count that follows is
    // one higher and hides the base's constant, so a derived class can number its own slots from
    // it.
    enum : int32_t { kSlotStep = OrvaneObject::kVirtualSlotCount, kVirtualSlotCount };

    int32_t count;

    // Dispatches on the object's runtime class: on a FastCounter this reaches FastCounter_Step,
    // even through a Counter pointer.
    int32_t Step(int32_t amount) { return OrvaneCallVirtual<int32_t>(this, kSlotStep, amount); }
};

// Adds no field and no slot; it differs from Counter only in what its class registration below
// puts in the Step slot and in the interface it lists.
struct FastCounter : Counter {};

struct IStepper : OrvaneObject
{
    // The 0 is the method's index within the interface and must equal the index given to
    // ORVANE_ABSTRACT_METHOD in the registration of IStepper.
    int32_t Step(int32_t amount) { return OrvaneCallInterface<int32_t>(this, OrvaneClassOf<IStepper>(), 0, amount); }
};

__attribute__((noinline)) int32_t Counter_Step(Counter* self, int32_t amount) { return self->count += amount; }
__attribute__((noinline)) int32_t FastCounter_Step(FastCounter* self, int32_t amount) { return self->count += amount; }
int32_t Add(int32_t a, int32_t b) { return a + b; }
// The clobber gives the otherwise empty body an effect the compiler has to keep.
__attribute__((noinline)) void Nothing() { benchmark::ClobberMemory(); }

// Links objects in chains of 16 and then drops the chain, so garbage builds up steadily while a
// short run of objects stays linked. Nothing is freed by hand; reclaiming is left to the
// collector, inside the timed loop.
void ManagedAllocation(benchmark::State& state)
{
    OrvaneClass* klass = OrvaneClassOf<Pair>();
    Pair* previous = nullptr;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            Pair* pair = static_cast<Pair*>(orvane_object_new(klass));
            pair->first = previous;
            previous = pair;
            // At i = 15, 31, 47 and so on the chain is cut, so the next object starts a new one
            // with a null first.
            if ((i & 15) == 15)
                previous = nullptr;
        }
        benchmark::DoNotOptimize(previous);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void MallocAllocation(benchmark::State& state)
{
    PlainPair* chain[16] = {};
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            PlainPair* pair = static_cast<PlainPair*>(std::calloc(1, sizeof(PlainPair)));
            // At i = 17 the index is 1 and the link goes to chain[0]; at i = 16 it is 0 and the
            // link is null. An entry freed in the last group is therefore overwritten before it is
            // read.
            pair->first = i % 16 > 0 ? chain[i % 16 - 1] : nullptr;
            chain[i % 16] = pair;
            if ((i & 15) == 15)
            {
                for (PlainPair*& held : chain)
                    std::free(held);
            }
        }
        benchmark::DoNotOptimize(chain);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void ManagedVirtualCall(benchmark::State& state)
{
    Counter* counter = static_cast<Counter*>(orvane_object_new(OrvaneClassOf<FastCounter>()));
    // Hides from the compiler which object the pointer holds, so that it cannot resolve the slot
    // ahead of the loop.
    benchmark::DoNotOptimize(counter);
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            counter->Step(1);
    }
    benchmark::DoNotOptimize(counter->count);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void ManagedInterfaceCall(benchmark::State& state)
{
    // In C++ FastCounter is unrelated to IStepper, so a static_cast would not compile. The
    // relation exists only in the class registration, where the runtime looks it up.
    IStepper* stepper = reinterpret_cast<IStepper*>(orvane_object_new(OrvaneClassOf<FastCounter>()));
    benchmark::DoNotOptimize(stepper);
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            stepper->Step(1);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void RuntimeInvoke(benchmark::State& state)
{
    // The method is found by name and argument count once, outside the loop, so the lookup is not
    // timed.
    OrvaneMethod* add = const_cast<OrvaneMethod*>(OrvaneFindMethod(OrvaneClassOf<Counter>(), "Add", 2));
    int32_t a = 20;
    int32_t b = 22;
    // Invoke takes the address of each argument, in parameter order, so a and b have to outlive
    // the loop.
    void* arguments[] = { &a, &b };
    OrvaneObject* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(orvane_runtime_invoke(add, nullptr, arguments, &exception));
}

// Runs in batches, unlike RuntimeInvoke, so its items are single calls like those of the virtual
// call loops.
void RuntimeInvokeNoArguments(benchmark::State& state)
{
    OrvaneMethod* nothing = const_cast<OrvaneMethod*>(OrvaneFindMethod(OrvaneClassOf<Counter>(), "Nothing", 0));
    OrvaneObject* exception = nullptr;
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(orvane_runtime_invoke(nothing, nullptr, nullptr, &exception));
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void StartRuntime() { orvane_init("ORVANE Root Domain"); }
void StopRuntime() { orvane_shutdown(); }

void PrintSummary(const MedianCollector& times)
{
    // Times are looked up by benchmark name, so renaming a benchmark function means changing its
    // string here too.
    times.PrintSpeedUp("Allocation, managed vs malloc", "MallocAllocation", "ManagedAllocation");
    times.PrintSpeedUp("Virtual call, managed vs C++", "NativeVirtualCall", "ManagedVirtualCall");
    times.PrintSpeedUp("Interface call vs C++ virtual call", "NativeVirtualCall", "ManagedInterfaceCall");
    times.PrintSpeedUp("No-op method invoke vs C++ virtual call", "NativeVirtualCall", "RuntimeInvokeNoArguments");
}

BENCHMARK(ManagedAllocation);
BENCHMARK(MallocAllocation);
BENCHMARK(ManagedVirtualCall);
BENCHMARK(ManagedInterfaceCall);
BENCHMARK(NativeVirtualCall);
BENCHMARK(RuntimeInvoke);
BENCHMARK(RuntimeInvokeNoArguments);
}

ORVANE_CLASS(Pair, "Benchmarks", "Pair", "Benchmarks.dll", System::Object)
{
    ORVANE_FIELD(first, kOrvaneFieldPublic);
    ORVANE_FIELD(second, kOrvaneFieldPublic);
}

ORVANE_CLASS(IStepper, "Benchmarks", "IStepper", "Benchmarks.dll", OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("Step", int32_t(int32_t), 0);
}

ORVANE_CLASS(Counter, "Benchmarks", "Counter", "Benchmarks.dll", System::Object)
{
    ORVANE_FIELD(count, kOrvaneFieldPublic);
    // Registered at the slot that Counter::Step calls. Add and Nothing are static and take no
    // slot; the invoke loops find them by name.
    ORVANE_METHOD("Step", &Counter_Step, kOrvaneInstance, Counter::kSlotStep);
    ORVANE_METHOD("Add", &Add, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Nothing", &Nothing, kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(FastCounter, "Benchmarks", "FastCounter", "Benchmarks.dll", Counter)
{
    ORVANE_INTERFACE(IStepper);
    // Reusing Counter's slot makes this an override; a new slot would leave Counter_Step to answer
    // Counter::Step.
    ORVANE_METHOD("Step", &FastCounter_Step, kOrvaneInstance, Counter::kSlotStep);
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = StartRuntime;
    program.beforeStop = StopRuntime;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
