// The managed value types' arithmetic against the engine's native Vector3f and Quaternionf doing
// the same work over the same 4,096 values: add, scale, Dot, Normalize, Lerp, quaternion product
// and vector rotation (limit 1.1x); Quaternion.Euler, Slerp and transform.position (a set and a
// get per value) through their internal calls against the native functions called directly
// (limit 3x). No loop may move the memory manager's counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Quaternion.h"

namespace
{
constexpr int kValueCount = 4096;
constexpr double kArithmeticLimit = 1.1;
constexpr double kInternalCallLimit = 3.0;

using VorelEngine::Quaternion;
using VorelEngine::Vector3;

// One side's inputs and outputs. Both sides use this same layout at the same alignment, so
// neither loop gains or loses from where its arrays happen to fall in the caches.
template<class V, class Q>
struct alignas(4096) Values
{
    V a[kValueCount], b[kValueCount];
    Q q[kValueCount], r[kValueCount];
    float factor[kValueCount];
    // Results go to arrays of their own, so a pass never changes its operands and each iteration
    // repeats the same work.
    V vectors[kValueCount];
    Q quaternions[kValueCount];
    float floats[kValueCount];
};

Values<Vector3, Quaternion> s_Managed;
Values<Vector3f, Quaternionf> s_Native;

// The same numbers on both sides.
void FillInputs()
{
    // A fixed seed gives the same inputs on each run, so results from different runs can be
    // compared.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (int i = 0; i < kValueCount; ++i)
    {
        // The draws stand in a braced list because its elements are evaluated from left to right.
        // As function arguments their order would be up to the compiler, and x, y and z could swap
        // between builds.
        const float a[3] = { value(random), value(random), value(random) };
        const float b[3] = { value(random), value(random), value(random) };
        s_Managed.a[i] = { a[0], a[1], a[2] };
        s_Native.a[i] = Vector3f(a[0], a[1], a[2]);
        s_Managed.b[i] = { b[0], b[1], b[2] };
        s_Native.b[i] = Vector3f(b[0], b[1], b[2]);
        // The vector's components serve as angles in radians, from -2 to 2, or about 115 degrees
        // either way. The managed side later gets the finished components copied over instead of
        // computing its own, so both sides start from identical quaternions.
        const Quaternionf q = EulerToQuaternion(Vector3f(a[0], a[1], a[2]), kEulerOrderZXY);
        const Quaternionf r = EulerToQuaternion(Vector3f(b[0], b[1], b[2]), kEulerOrderZXY);
        s_Native.q[i] = q;
        s_Native.r[i] = r;
        s_Managed.q[i] = { q.x, q.y, q.z, q.w };
        s_Managed.r[i] = { r.x, r.y, r.z, r.w };
        // Moves a draw from the range -2 to 2 into 0 to 1, so a draw of 1 becomes 0.75. Lerp and
        // Slerp therefore get factors inside their normal range.
        const float factor = (value(random) + 2.0f) * 0.25f;
        s_Managed.factor[i] = factor;
        s_Native.factor[i] = factor;
    }
}

// One pass of `operation` over every index per iteration, watched for allocations.
template<class Operation>
void OverAllValues(benchmark::State& state, const char* name, Operation operation)
{
    // The outputs are never read, so without escaping the compiler could drop the whole loop.
    benchmark::DoNotOptimize(s_Managed);
    benchmark::DoNotOptimize(s_Native);
    // Set up after the preparation and before the first pass. The name given here is the one
    // PrintLimits later passes to AllocatorCountersMoved.
    AllocatorCounterWatch watch(name);
    for (auto _ : state)
    {
        for (int i = 0; i < kValueCount; ++i)
            operation(i);
        // Makes the compiler assume that the escaped arrays may be read or changed here, so it
        // must finish the stores of each pass and can't merge passes together.
        benchmark::ClobberMemory();
    }
    // Counts values instead of passes, so the reported rate is operations per second.
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

// NormalizeSafely also reports the reciprocal length, which this comparison doesn't need, so it
// goes to a local and is dropped.
Vector3f NativeNormalize(const Vector3f& v)
{
    float reciprocalLength;
    return NormalizeSafely(v, 1e-5f, &reciprocalLength);
}

// Quaternionf has no vector rotation of its own; this is the rotation written with Vector3f.
Vector3f NativeRotate(const Quaternionf& q, const Vector3f& v)
{
    // Computes v + w * t + axis x t with t = 2 * (axis x v), which needs a unit quaternion. For 90
    // degrees about z, q is (0, 0, 0.707, 0.707). With v = (1, 0, 0), t is (0, 1.414, 0), the w
    // term adds (0, 1, 0) and the last cross product adds (-1, 0, 0), which leaves (0, 1, 0).
    const Vector3f axis(q.x, q.y, q.z);
    const Vector3f t = Cross(axis, v) * 2.0f;
    return v + t * q.w + Cross(axis, t);
}

// In the pairs below, each lambda has its own type, so OverAllValues is instantiated per operation
// and the compiler can inline the body into the loop. The string must equal the function's name,
// because PrintLimits uses one name to find both the time and the counters.
void ManagedAdd(benchmark::State& s) { OverAllValues(s, "ManagedAdd", [](int i) { s_Managed.vectors[i] = s_Managed.a[i] + s_Managed.b[i]; }); }
void NativeAdd(benchmark::State& s) { OverAllValues(s, "NativeAdd", [](int i) { s_Native.vectors[i] = s_Native.a[i] + s_Native.b[i]; }); }
void ManagedScale(benchmark::State& s) { OverAllValues(s, "ManagedScale", [](int i) { s_Managed.vectors[i] = s_Managed.a[i] * s_Managed.factor[i]; }); }
void NativeScale(benchmark::State& s) { OverAllValues(s, "NativeScale", [](int i) { s_Native.vectors[i] = s_Native.a[i] * s_Native.factor[i]; }); }
void ManagedDot(benchmark::State& s) { OverAllValues(s, "ManagedDot", [](int i) { s_Managed.floats[i] = Vector3::Dot(s_Managed.a[i], s_Managed.b[i]); }); }
void NativeDot(benchmark::State& s) { OverAllValues(s, "NativeDot", [](int i) { s_Native.floats[i] = Dot(s_Native.a[i], s_Native.b[i]); }); }
void ManagedNormalize(benchmark::State& s) { OverAllValues(s, "ManagedNormalize", [](int i) { s_Managed.vectors[i] = Vector3::Normalize(s_Managed.a[i]); }); }
void NativeNormalizeSafely(benchmark::State& s) { OverAllValues(s, "NativeNormalizeSafely", [](int i) { s_Native.vectors[i] = NativeNormalize(s_Native.a[i]); }); }
void ManagedLerp(benchmark::State& s)
{
    OverAllValues(s, "ManagedLerp", [](int i) { s_Managed.vectors[i] = Vector3::Lerp(s_Managed.a[i], s_Managed.b[i], s_Managed.factor[i]); });
}
void NativeLerp(benchmark::State& s)
{
    // Both sides clamp t to [0, 1] first.
    OverAllValues(s, "NativeLerp", [](int i) {
        // With a = 1, b = 2 and a factor of 0.25, a component comes out as 1.25.
        s_Native.vectors[i] = s_Native.a[i] + (s_Native.b[i] - s_Native.a[i]) * std::clamp(s_Native.factor[i], 0.0f, 1.0f);
    });
}
void ManagedProduct(benchmark::State& s) { OverAllValues(s, "ManagedProduct", [](int i) { s_Managed.quaternions[i] = s_Managed.q[i] * s_Managed.r[i]; }); }
void NativeProduct(benchmark::State& s) { OverAllValues(s, "NativeProduct", [](int i) { s_Native.quaternions[i] = s_Native.q[i] * s_Native.r[i]; }); }
void ManagedRotate(benchmark::State& s) { OverAllValues(s, "ManagedRotate", [](int i) { s_Managed.vectors[i] = s_Managed.q[i] * s_Managed.a[i]; }); }
void NativeRotateVector(benchmark::State& s) { OverAllValues(s, "NativeRotateVector", [](int i) { s_Native.vectors[i] = NativeRotate(s_Native.q[i], s_Native.a[i]); }); }
void ManagedEuler(benchmark::State& s) { OverAllValues(s, "ManagedEuler", [](int i) { s_Managed.quaternions[i] = Quaternion::Euler(s_Managed.a[i] * 57.0f); }); }
void NativeEuler(benchmark::State& s)
{
    // Quaternion::Euler gets degrees, while EulerToQuaternion gets radians, hence the second
    // factor. An input of 1 becomes 57 degrees, or about 0.995 radians, on both sides.
    OverAllValues(s, "NativeEuler", [](int i) { s_Native.quaternions[i] = EulerToQuaternion(s_Native.a[i] * 57.0f * 0.017453292f, kEulerOrderZXY); });
}
void ManagedSlerp(benchmark::State& s)
{
    OverAllValues(s, "ManagedSlerp", [](int i) { s_Managed.quaternions[i] = Quaternion::Slerp(s_Managed.q[i], s_Managed.r[i], s_Managed.factor[i]); });
}
void NativeSlerp(benchmark::State& s)
{
    OverAllValues(s, "NativeSlerp", [](int i) { s_Native.quaternions[i] = Slerp(s_Native.q[i], s_Native.r[i], s_Native.factor[i]); });
}

// One transform, moved and read back by both sides: natively, and through its managed wrapper.
GameObject* s_GameObject = nullptr;
// Both pointers are set in Start and cleared in Stop, so the position benchmarks can only run
// between the two.
Transform* s_NativeTransform = nullptr;
VorelEngine::Transform* s_ManagedTransform = nullptr;

// One item is a set followed by a get, so the time per item covers two calls on either side.
void NativePosition(benchmark::State& s)
{
    OverAllValues(s, "NativePosition", [](int i) {
        s_NativeTransform->SetPosition(s_Native.a[i]);
        s_Native.vectors[i] = s_NativeTransform->GetPosition();
    });
}
void ManagedPosition(benchmark::State& s)
{
    OverAllValues(s, "ManagedPosition", [](int i) {
        s_ManagedTransform->set_position(s_Managed.a[i]);
        s_Managed.vectors[i] = s_ManagedTransform->get_position();
    });
}

// Each native loop is registered next to its managed partner, so the two halves of a ratio are
// measured close together.
BENCHMARK(NativeAdd);
BENCHMARK(ManagedAdd);
BENCHMARK(NativeScale);
BENCHMARK(ManagedScale);
BENCHMARK(NativeDot);
BENCHMARK(ManagedDot);
BENCHMARK(NativeNormalizeSafely);
BENCHMARK(ManagedNormalize);
BENCHMARK(NativeLerp);
BENCHMARK(ManagedLerp);
BENCHMARK(NativeProduct);
BENCHMARK(ManagedProduct);
BENCHMARK(NativeRotateVector);
BENCHMARK(ManagedRotate);
BENCHMARK(NativeEuler);
BENCHMARK(ManagedEuler);
BENCHMARK(NativeSlerp);
BENCHMARK(ManagedSlerp);
BENCHMARK(NativePosition);
BENCHMARK(ManagedPosition);

// The bindings are registered before any benchmark runs, since the managed Euler and Slerp reach
// native code through internal calls.
void Start()
{
    RegisterMathBindings();
    FillInputs();
    s_GameObject = CreateGameObject("Moved", "Transform", nullptr);
    s_NativeTransform = s_GameObject->QueryTransform();
    // The wrapper is taken from the native transform itself, so both position loops move the same
    // object.
    s_ManagedTransform = reinterpret_cast<VorelEngine::Transform*>(GetOrCreateScriptingWrapper(s_NativeTransform));
}

// Destroying the game object also ends its transform, so all three pointers are cleared together.
void Stop()
{
    DestroyObjectImmediate(s_GameObject);
    s_GameObject = nullptr;
    s_NativeTransform = nullptr;
    s_ManagedTransform = nullptr;
}

void PrintLimits(const MedianCollector& times)
{
    // The two names are lookup keys and must match the registered benchmarks; the label is only
    // printed.
    struct Row { const char* label; const char* native; const char* managed; double limit; };
    const Row rows[] = {
        { "Vector3 add", "NativeAdd", "ManagedAdd", kArithmeticLimit },
        { "Vector3 scale", "NativeScale", "ManagedScale", kArithmeticLimit },
        { "Vector3.Dot", "NativeDot", "ManagedDot", kArithmeticLimit },
        { "Vector3.Normalize", "NativeNormalizeSafely", "ManagedNormalize", kArithmeticLimit },
        { "Vector3.Lerp", "NativeLerp", "ManagedLerp", kArithmeticLimit },
        { "Quaternion product", "NativeProduct", "ManagedProduct", kArithmeticLimit },
        { "Quaternion * Vector3", "NativeRotateVector", "ManagedRotate", kArithmeticLimit },
        { "Quaternion.Euler (internal call)", "NativeEuler", "ManagedEuler", kInternalCallLimit },
        { "Quaternion.Slerp (internal call)", "NativeSlerp", "ManagedSlerp", kInternalCallLimit },
        { "transform.position (internal calls)", "NativePosition", "ManagedPosition", kInternalCallLimit },
    };
    for (const Row& row : rows)
    {
        times.PrintRatioWithinLimit(row.label, row.native, row.managed, row.limit);
        // Movement on either side marks the row, so "unchanged" means that neither loop moved the
        // counters.
        std::printf("      allocator counters: %s\n", AllocatorCountersMoved(row.native) || AllocatorCountersMoved(row.managed) ? "MOVED" : "unchanged");
    }
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    // An odd number of repetitions gives the median a middle run, so one disturbed run doesn't
    // decide a ratio.
    program.defaultRepetitions = 5;
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
