// Speed of a particle module parameter: 100,000 normalised ages in random order through a
// three-key SingleCurve record, four lanes at a time through its polynomial form (the
// OptimizedCurve class), beside the same record with isOptimized cleared (the Curve class: the
// curve evaluated key by key, times scalar, per particle). Also the colour of TwoGradients
// particles at 10,000 and 100,000 particles.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxGradient.h"

namespace
{
// The kernels below step four ages at a time with no tail loop, so this has to stay a multiple of
// four: 100,000 gives 25,000 steps. It is also the largest count BM_TwoGradients may ask for,
// because that benchmark reads its ages and randoms from the same arrays.
const int kParticleCount = 100000;

// Both arrays are drawn in turn from one generator with a fixed seed, so the benchmarks and
// LargestDifference all work on the same inputs. Changing the order of the two draws changes both
// arrays.
struct Ages
{
    std::vector<float> ages;
    std::vector<float> randoms;

    Ages()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kParticleCount; ++i)
        {
            ages.push_back(unit(random));
            randoms.push_back(unit(random));
        }
    }
};

// The arrays are built on the first call and live until the program ends, so the raw pointers
// taken from them stay valid across benchmarks.
const Ages& GetAges()
{
    static const Ages ages;
    return ages;
}

// Builds the same curve for both classes; only the flag differs. BuildCurves stands to the left of
// && so that it runs even when `optimized` is false, and the flag is set only if the build also
// succeeded.
void MakeThreeKeyCurve(MinMaxCurve& curve, bool optimized)
{
    curve.Reset(kMinMaxCurveSingleCurve, 2.5f);
    // The slope breaks at this key: the curve arrives rising at 2 and leaves falling at -1, so the
    // two segments need different polynomials.
    Keyframe middle(0.35f, 1.5f);
    middle.inSlope = 2.0f;
    middle.outSlope = -1.0f;
    const Keyframe keys[3] = {Keyframe(0.0f, 0.25f), middle, Keyframe(1.0f, 0.75f)};
    curve.GetMaxCurve().Assign(keys, keys + 3);
    curve.SetOptimized(curve.BuildCurves() && optimized);
}

// `count` must be a multiple of four: with 6, the second step would read ages[4] to ages[7]. The
// forms are initialised inside the kernel, so each timed pass pays for that once per 100,000 ages.
void OptimizedCurveKernel(const MinMaxCurve& curve, const float* ages, float* values, int count)
{
    OptimizedMinMaxCurve forms;
    forms.Init(curve);
    for (int i = 0; i < count; i += 4)
    {
        const Float4 t = {ages[i], ages[i + 1], ages[i + 2], ages[i + 3]};
        const Float4 value = forms.EvaluateMax4(t);
        // Copying the bytes makes no demand on the alignment of `values`, which is only a float
        // array.
        __builtin_memcpy(values + i, &value, sizeof(value));
    }
}

// Evaluate returns the bare key curve, so the scalar is applied here. At age 0 that gives 0.25 *
// 2.5 = 0.625, and at the middle key 1.5 * 2.5 = 3.75.
void CurveKernel(MinMaxCurve& curve, const float* ages, float* values, int count)
{
    AnimationCurve& keys = curve.GetMaxCurve();
    for (int i = 0; i < count; ++i)
        values[i] = keys.Evaluate(ages[i]) * curve.scalar;
}

void BM_CurveClass(benchmark::State& state)
{
    MinMaxCurve curve;
    MakeThreeKeyCurve(curve, false);
    std::vector<float> values(kParticleCount);
    for (auto _ : state)
    {
        CurveKernel(curve, GetAges().ages.data(), values.data(), kParticleCount);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}

void BM_OptimizedCurveClass(benchmark::State& state)
{
    MinMaxCurve curve;
    MakeThreeKeyCurve(curve, true);
    std::vector<float> values(kParticleCount);
    // Created after the curve and the output array, so that their set-up comes before the watch.
    // PrintSummary asks for the result under this same name.
    AllocatorCounterWatch watch("OptimizedCurveClass");
    for (auto _ : state)
    {
        OptimizedCurveKernel(curve, GetAges().ages.data(), values.data(), kParticleCount);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kParticleCount);
}

void BM_TwoGradients(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    MinMaxGradient gradient;
    gradient.SetMode(kMinMaxGradientTwoGradients);
    Gradient& max = gradient.GetMaxGradient();
    max.m_NumColorKeys = 3;
    max.m_Keys[0] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    max.m_Keys[1] = ColorRGBAf(0.0f, 1.0f, 0.0f, 0.5f);
    max.m_Keys[2] = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    // Key times are 16-bit, so 30000 lies at about 0.46 of the range and the two colour segments
    // are of unequal length.
    max.m_ColorTimes[1] = 30000;
    max.m_ColorTimes[2] = 65535;
    gradient.GetMinGradient().m_Keys[1] = ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f);
    // Selected once, after the mode and keys are set, so that the loop times only the calls, one
    // for each four particles.
    const MinMaxGradientEvaluator evaluate = SelectMinMaxGradientEvaluator(gradient);
    std::vector<PackedColorRGBA> colors(count);
    const float* ages = GetAges().ages.data();
    const float* randoms = GetAges().randoms.data();
    for (auto _ : state)
    {
        for (int i = 0; i < count; i += 4)
        {
            const Float4 t = {ages[i], ages[i + 1], ages[i + 2], ages[i + 3]};
            const Float4 r = {randoms[i], randoms[i + 1], randoms[i + 2], randoms[i + 3]};
            evaluate(gradient, t, r, colors.data() + i);
        }
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_CurveClass)->Name("CurveClass")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OptimizedCurveClass)->Name("OptimizedCurveClass")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoGradients)->Name("EvaluateMinMaxGradient4TwoGradients")->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Both classes must give the same values before their times mean anything.
double LargestDifference()
{
    MinMaxCurve slow;
    MakeThreeKeyCurve(slow, false);
    MinMaxCurve fast;
    MakeThreeKeyCurve(fast, true);
    std::vector<float> slowValues(kParticleCount);
    std::vector<float> fastValues(kParticleCount);
    CurveKernel(slow, GetAges().ages.data(), slowValues.data(), kParticleCount);
    OptimizedCurveKernel(fast, GetAges().ages.data(), fastValues.data(), kParticleCount);
    double largest = 0.0;
    // The subtraction is done in double so that it adds no float rounding of its own to the
    // result.
    for (int i = 0; i < kParticleCount; ++i)
        largest = std::fmax(largest, std::fabs(double(slowValues[i]) - double(fastValues[i])));
    return largest;
}

// The comparison runs here, outside the timed loops, and a miss is only printed. The benchmark
// names must match those registered above.
void PrintSummary(const MedianCollector& times)
{
    const double difference = LargestDifference();
    std::printf("      largest difference between the classes: %.3g (%s 1e-5)\n", difference, difference <= 1e-5 ? "within" : "NOT within");
    times.PrintSpeedUp("100,000 ages through a three-key curve", "CurveClass", "OptimizedCurveClass");
    std::printf("      allocator counters during the optimized class: %s\n", AllocatorCountersMoved("OptimizedCurveClass") ? "MOVED" : "unchanged");
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.summary = PrintSummary;
    return RunBenchmarks(argc, argv, program);
}
