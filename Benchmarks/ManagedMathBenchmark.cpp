// The managed value types' arithmetic against the engine's native Vector3f and Quaternionf doing
// the same work over the same 4,096 values: add, scale, Dot, Normalize, Lerp, quaternion product
// and vector rotation (limit 1.1x); Quaternion.Euler and Slerp through their internal calls
// against the native functions called directly (limit 3x). No loop may move the memory
// manager's counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Export/MathBindings.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "managed/engine-api/math/Quaternion.h"

namespace
{
constexpr int kValueCount = 4096;
constexpr double kArithmeticLimit = 1.1;
constexpr double kInternalCallLimit = 3.0;

using VorelEngine::Quaternion;
using VorelEngine::Vector3;

// The same numbers in both layouts.
struct Inputs
{
    // Index i holds the same floats in a managed array and its native twin, so the two loops of a
    // pair differ in type and code, not in data.
    Vector3 managedA[kValueCount], managedB[kValueCount];
    Vector3f nativeA[kValueCount], nativeB[kValueCount];
    Quaternion managedQ[kValueCount], managedR[kValueCount];
    Quaternionf nativeQ[kValueCount], nativeR[kValueCount];
    float factor[kValueCount];
};

// Static storage, because these arrays add up to several hundred kilobytes, too much to put on a
// stack without care.
Inputs s_In;
Vector3 s_ManagedVectors[kValueCount];
Vector3f s_NativeVectors[kValueCount];
Quaternion s_ManagedQuaternions[kValueCount];
Quaternionf s_NativeQuaternions[kValueCount];
float s_Floats[kValueCount];

// The fixed seed gives the same inputs on every run, so ratios from separate runs compare like
// with like.
void FillInputs()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (int i = 0; i < kValueCount; ++i)
    {
        // Elements of a braced list are evaluated left to right, so the order of the draws is
        // defined. Drawing inside the Vector3f constructor call would leave the order to the
        // compiler.
        const float a[3] = { value(random), value(random), value(random) };
        const float b[3] = { value(random), value(random), value(random) };
        s_In.managedA[i] = { a[0], a[1], a[2] };
        s_In.nativeA[i] = Vector3f(a[0], a[1], a[2]);
        s_In.managedB[i] = { b[0], b[1], b[2] };
        s_In.nativeB[i] = Vector3f(b[0], b[1], b[2]);
        // The vectors serve a second time as Euler angles in radians, up to about 2 either way.
        // The quaternion is computed once by the native function and copied component by component
        // below, so both layouts start from identical values.
        const Quaternionf q = EulerToQuaternion(Vector3f(a[0], a[1], a[2]), kEulerOrderZXY);
        const Quaternionf r = EulerToQuaternion(Vector3f(b[0], b[1], b[2]), kEulerOrderZXY);
        s_In.nativeQ[i] = q;
        s_In.nativeR[i] = r;
        s_In.managedQ[i] = { q.x, q.y, q.z, q.w };
        s_In.managedR[i] = { r.x, r.y, r.z, r.w };
        // Maps [-2, 2) onto [0, 1): -2 gives 0, 0 gives 0.5 and 1 gives 0.75. The result serves as
        // the scale factor and as t for Lerp and Slerp.
        s_In.factor[i] = (value(random) + 2.0f) * 0.25f;
    }
}

// One pass of `operation` over every index per iteration, watched for allocations.
template<class Operation>
void OverAllValues(benchmark::State& state, const char* name, Operation operation)
{
    // The outputs are never read, so without escaping the compiler could drop the whole loop.
    benchmark::DoNotOptimize(s_ManagedVectors);
    benchmark::DoNotOptimize(s_NativeVectors);
    benchmark::DoNotOptimize(s_ManagedQuaternions);
    benchmark::DoNotOptimize(s_NativeQuaternions);
    benchmark::DoNotOptimize(s_Floats);
    // PrintLimits asks for the counters by this name and uses the same string to find the times,
    // so it has to equal the name of the registered function.
    AllocatorCounterWatch watch(name);
    for (auto _ : state)
    {
        // The operation is a template parameter, so the lambda can be inlined and the loop times
        // the arithmetic rather than an indirect call per value.
        for (int i = 0; i < kValueCount; ++i)
            operation(i);
        // Makes the compiler treat the outputs as read after each pass. Without it, passes that
        // store the same results again could be merged.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}

// NormalizeSafely also hands back the reciprocal length through a pointer; it is dropped here
// because only the vector is compared.
Vector3f NativeNormalize(const Vector3f& v)
{
    float reciprocalLength;
    return NormalizeSafely(v, 1e-5f, &reciprocalLength);
}

// Quaternionf has no vector rotation of its own; this is the rotation written with Vector3f.
Vector3f NativeRotate(const Quaternionf& q, const Vector3f& v)
{
    // For a unit quaternion, t = 2 (axis x v) and the result is v + w t + axis x t. A quarter turn
    // about z has z = w = 0.7071; with v = (1, 0, 0), t is (0, 1.414, 0), w t is (0, 1, 0) and
    // axis x t is (-1, 0, 0), which sum to (0, 1, 0).
    const Vector3f axis(q.x, q.y, q.z);
    const Vector3f t = Cross(axis, v) * 2.0f;
    return v + t * q.w + Cross(axis, t);
}

// Each managed function below has a native partner that reads the same indices and stores a result
// of the same kind, so loads and stores weigh equally on both sides.
void ManagedAdd(benchmark::State& s) { OverAllValues(s, "ManagedAdd", [](int i) { s_ManagedVectors[i] = s_In.managedA[i] + s_In.managedB[i]; }); }
void NativeAdd(benchmark::State& s) { OverAllValues(s, "NativeAdd", [](int i) { s_NativeVectors[i] = s_In.nativeA[i] + s_In.nativeB[i]; }); }
void ManagedScale(benchmark::State& s) { OverAllValues(s, "ManagedScale", [](int i) { s_ManagedVectors[i] = s_In.managedA[i] * s_In.factor[i]; }); }
void NativeScale(benchmark::State& s) { OverAllValues(s, "NativeScale", [](int i) { s_NativeVectors[i] = s_In.nativeA[i] * s_In.factor[i]; }); }
void ManagedDot(benchmark::State& s) { OverAllValues(s, "ManagedDot", [](int i) { s_Floats[i] = Vector3::Dot(s_In.managedA[i], s_In.managedB[i]); }); }
void NativeDot(benchmark::State& s) { OverAllValues(s, "NativeDot", [](int i) { s_Floats[i] = Dot(s_In.nativeA[i], s_In.nativeB[i]); }); }
void ManagedNormalize(benchmark::State& s) { OverAllValues(s, "ManagedNormalize", [](int i) { s_ManagedVectors[i] = Vector3::Normalize(s_In.managedA[i]); }); }
void NativeNormalizeSafely(benchmark::State& s) { OverAllValues(s, "NativeNormalizeSafely", [](int i) { s_NativeVectors[i] = NativeNormalize(s_In.nativeA[i]); }); }
void ManagedLerp(benchmark::State& s)
{
    OverAllValues(s, "ManagedLerp", [](int i) { s_ManagedVectors[i] = Vector3::Lerp(s_In.managedA[i], s_In.managedB[i], s_In.factor[i]); });
}
void NativeLerp(benchmark::State& s)
{
    // Both sides clamp t to [0, 1] first.
    OverAllValues(s, "NativeLerp", [](int i) {
        // FillInputs already keeps the factor within that range, so the clamp changes no value; it
        // is here so that its cost is counted on this side too.
        s_NativeVectors[i] = s_In.nativeA[i] + (s_In.nativeB[i] - s_In.nativeA[i]) * std::clamp(s_In.factor[i], 0.0f, 1.0f);
    });
}
void ManagedProduct(benchmark::State& s) { OverAllValues(s, "ManagedProduct", [](int i) { s_ManagedQuaternions[i] = s_In.managedQ[i] * s_In.managedR[i]; }); }
void NativeProduct(benchmark::State& s) { OverAllValues(s, "NativeProduct", [](int i) { s_NativeQuaternions[i] = s_In.nativeQ[i] * s_In.nativeR[i]; }); }
void ManagedRotate(benchmark::State& s) { OverAllValues(s, "ManagedRotate", [](int i) { s_ManagedVectors[i] = s_In.managedQ[i] * s_In.managedA[i]; }); }
void NativeRotateVector(benchmark::State& s) { OverAllValues(s, "NativeRotateVector", [](int i) { s_NativeVectors[i] = NativeRotate(s_In.nativeQ[i], s_In.nativeA[i]); }); }
// The managed call takes degrees, so inputs up to 2 become angles up to 114. The scaling is inside
// the timed loop on both sides.
void ManagedEuler(benchmark::State& s) { OverAllValues(s, "ManagedEuler", [](int i) { s_ManagedQuaternions[i] = Quaternion::Euler(s_In.managedA[i] * 57.0f); }); }
void NativeEuler(benchmark::State& s)
{
    // The native function takes radians, hence the extra factor of pi / 180: an input of 2 becomes
    // 114 degrees, then about 1.99 radians. The conversion is timed as part of the native work.
    OverAllValues(s, "NativeEuler", [](int i) { s_NativeQuaternions[i] = EulerToQuaternion(s_In.nativeA[i] * 57.0f * 0.017453292f, kEulerOrderZXY); });
}
void ManagedSlerp(benchmark::State& s)
{
    OverAllValues(s, "ManagedSlerp", [](int i) { s_ManagedQuaternions[i] = Quaternion::Slerp(s_In.managedQ[i], s_In.managedR[i], s_In.factor[i]); });
}
void NativeSlerp(benchmark::State& s)
{
    OverAllValues(s, "NativeSlerp", [](int i) { s_NativeQuaternions[i] = Slerp(s_In.nativeQ[i], s_In.nativeR[i], s_In.factor[i]); });
}

// BENCHMARK registers a function under its own name, and PrintLimits looks the times up by that
// text. Renaming a function means changing its row there and the string it passes to
// OverAllValues.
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

// The bindings have to be registered before ManagedEuler and ManagedSlerp run, since those two go
// through internal calls. The inputs are filled by native code alone, so the order of these two
// steps is free.
void Start()
{
    RegisterMathBindings();
    FillInputs();
}

void PrintLimits(const MedianCollector& times)
{
    // The native and managed fields are benchmark names, and limit is the largest accepted ratio
    // of managed to native time.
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
    };
    for (const Row& row : rows)
    {
        times.PrintRatioWithinLimit(row.label, row.native, row.managed, row.limit);
        // One moved counter on either side marks the whole row, so MOVED alone does not tell which
        // of the two loops allocated.
        std::printf("      allocator counters: %s\n", AllocatorCountersMoved(row.native) || AllocatorCountersMoved(row.managed) ? "MOVED" : "unchanged");
    }
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    // Five repetitions give the collector a median to compare, which a single disturbed run hardly
    // shifts.
    program.defaultRepetitions = 5;
    program.afterStart = Start;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
