// Speed of sampling a compiled clip forward at 60 frames per second over its whole length: 64
// float curves keyed every 1/30 s over two seconds, compiled once into dense frames and once
// into streamed cubic keys, each sampled into one value per curve. The baseline evaluates the 64
// source curves one by one with their own caches, as code without compiled clips would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Clips/ClipCurveCollector.h"
#include "Runtime/Animation/Pose/ClipSampler.h"

namespace
{
const int kCurveCount = 64;
const float kClipLength = 2.0f;
const float kKeyRate = 30.0f;
const float kSampleStep = 1.0f / 60.0f;
const int kSamplesPerPass = static_cast<int>(kClipLength / kSampleStep) + 1;

std::vector<AnimationCurve> MakeCurves()
{
    // A fixed seed gives the same curves in every run, so results can be compared between runs.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<AnimationCurve> curves(kCurveCount);
    // 2 s at 30 keys a second is 60 intervals, hence 61 keys with the last at 2.0 s.
    const int keyCount = static_cast<int>(kClipLength * kKeyRate) + 1;
    for (AnimationCurve& curve : curves)
    {
        for (int k = 0; k < keyCount; ++k)
        {
            Keyframe key(static_cast<float>(k) / kKeyRate, value(random));
            // One draw serves both slopes, so the curve passes through each key without a kink.
            key.inSlope = key.outSlope = value(random);
            curve.m_Curve.push_back(key);
        }
    }
    return curves;
}

// Built on the first call and shared from then on. Both compiled clips and the baseline start from
// these same keys, which makes their times comparable.
const std::vector<AnimationCurve>& SourceCurves()
{
    static const std::vector<AnimationCurve> curves = MakeCurves();
    return curves;
}

// One compiled clip with its sampling cache and output.
struct CompiledClip
{
    // Runs the whole compile: gather the curves, count them, build the constant, then create the
    // cache and output that fit it. The order matters, as each step works on the result of the one
    // before. The collector is needed only here and goes away with the constructor.
    explicit CompiledClip(bool streamedOnly)
    {
        ClipCurveCollector collector;
        collector.beginTime = 0.0f;
        collector.endTime = kClipLength;
        collector.sampleRate = kKeyRate;
        for (int i = 0; i < kCurveCount; ++i)
        {
            GenericBinding binding;
            // Each curve gets its own attribute, 1 to 64, so that no two bindings are the same.
            binding.attribute = uint32_t(i + 1);
            binding.typeID = 114;
            // The flag is the only difference between the two clips; SampleCompiled checks
            // afterwards that it had the wanted effect.
            AddFloatCurve(collector, SourceCurves()[i], binding, streamedOnly);
        }
        CountCurves(collector);
        constant = BuildClip(collector, bindings, allocator);
        cache = CreateStreamedClipCache(*constant->m_Clip, scratch);
        output = CreateClipOutput(*constant->m_Clip, scratch);
    }

    // Provides the memory behind constant, so it has to live as long as the clip is sampled. The
    // cache and output come from scratch instead.
    anvora::memory::ChainedAllocator allocator { 65536, kMemAnimation };
    anvora::memory::HeapAllocator scratch { kMemAnimation };
    AnimationClipBindingConstant bindings;
    ClipMuscleConstant* constant = nullptr;
    StreamedClipCache* cache = nullptr;
    ClipOutput* output = nullptr;
};

void EvaluateSourceCurves(benchmark::State& state)
{
    // A copy made before timing starts, so that evaluation works on this run's own curves and
    // leaves the shared ones alone.
    std::vector<AnimationCurve> curves = SourceCurves();
    std::vector<float> values(kCurveCount);
    for (auto _ : state)
    {
        for (int s = 0; s < kSamplesPerPass; ++s)
        {
            // Computed from the index rather than summed up, so that rounding errors do not pile
            // up and both sides sample the same times: s = 30 gives 0.5 s.
            const float time = static_cast<float>(s) * kSampleStep;
            for (int i = 0; i < kCurveCount; ++i)
                values[i] = curves[i].Evaluate(time);
            // Together with the clobber below, this makes the compiler treat the values as read
            // after each sample, so it cannot drop earlier samples that later ones overwrite.
            benchmark::DoNotOptimize(values.data());
            benchmark::ClobberMemory();
        }
    }
    // One item is one curve evaluated at one time, the same unit as in SampleCompiled.
    state.SetItemsProcessed(state.iterations() * kSamplesPerPass * kCurveCount);
}

// Shared body of the dense and streamed benchmarks. The clip is compiled before the loop, so only
// the sampling is timed.
void SampleCompiled(benchmark::State& state, bool streamedOnly)
{
    CompiledClip clip(streamedOnly);
    // All 64 curves must lie in the part under test. Otherwise the time would describe a mixture,
    // and the run ends with an error instead of a number.
    const uint32_t expected = streamedOnly ? clip.constant->m_Clip->m_StreamedClip.curveCount : clip.constant->m_Clip->m_DenseClip.m_CurveCount;
    if (expected != kCurveCount)
    {
        state.SkipWithError("the curves were not compiled into the expected part");
        // SkipWithError only marks the run as failed; it does not leave the function.
        return;
    }
    for (auto _ : state)
    {
        for (int s = 0; s < kSamplesPerPass; ++s)
        {
            // The cache is carried from sample to sample and also across passes, so the jump from
            // the end of the clip back to time 0 is part of the measured cost.
            SampleClip(*clip.constant->m_Clip, static_cast<float>(s) * kSampleStep, *clip.cache, *clip.output);
            benchmark::DoNotOptimize(clip.output->m_Values);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSamplesPerPass * kCurveCount);
}

// BENCHMARK needs a function that takes only the state. This one and the next fix the flag and
// give each variant the name that PrintSummary looks up.
void SampleDenseClip(benchmark::State& state)
{
    SampleCompiled(state, false);
}

void SampleStreamedClip(benchmark::State& state)
{
    SampleCompiled(state, true);
}

BENCHMARK(EvaluateSourceCurves);
BENCHMARK(SampleDenseClip);
BENCHMARK(SampleStreamedClip);

void PrintSummary(const MedianCollector& times)
{
    // Stricter than the streamed limit below: 0.5 against 1.0 of the same baseline.
    times.PrintRatioWithinLimit("64 curves sampled densely, against the source curves", "EvaluateSourceCurves", "SampleDenseClip", 0.5);
    times.PrintRatioWithinLimit("64 curves sampled from streamed keys, against the source curves", "EvaluateSourceCurves", "SampleStreamedClip", 1.0);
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
