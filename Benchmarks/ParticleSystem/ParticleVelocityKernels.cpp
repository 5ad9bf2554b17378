// The velocity-over-lifetime module's kernels: the linear pass in two constants with the
// speed-modifier pass, and the orbital pass with constant orbit, centre and radial speed, each over
// 10,000 particles beside 100,000 (the larger run must stay within 11 times the smaller); every
// other curve variant of both passes and the closed-form integration over 10,000.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityModule.h"

namespace
{
// Runs VelocityModule over prepared particle arrays with its curves in a chosen evaluation
// variant. Each benchmark builds a VelocityBench, which fills the arrays, then sets the curves it
// is about, and only then enters the timed loop. The linear, orbital and speed-modifier benchmarks
// share VelocityBench::Run and so the same Update call; they differ in the curves they set and in
// whether the speed-modifier array exists. BM_IntegrateProcedural has a loop of its own because it
// calls another method. Curves that a benchmark does not set keep the module's initial values.
void SetVariant(MinMaxCurve& curve, MinMaxCurveEvalClass variant, float base)
{
    MakeCurveOfVariant(curve, variant, base);
}

// `count` particles spread over their lives and a unit cube, each with its own seed.
void MakeParticles(ParticleArrays& particles, size_t count, bool speedModifier)
{
    particles.Reserve((count + 31) / 32 * 32);
    particles.Resize(count);
    if (speedModifier)
        particles.EnableSpeedModifier();
    // Writes whole groups of four through data(): a count of 10,001 would fill 10,004 elements,
    // which fit in the 10,016 reserved above.
    for (size_t index = 0; index < (count + 3) / 4 * 4; ++index)
    {
        particles.agePercent.data()[index] = float(index % 1000) * 0.1f;
        // The inverse of a 2 s lifetime, so a particle at 50 percent of its life is 1 s old.
        particles.invStartLifetime.data()[index] = 0.5f;
        particles.seed.data()[index] = uint32_t(index * 2654435761u);
        for (int axis = 0; axis < 3; ++axis)
        {
            // The multipliers 3, 4 and 5 keep the axes from moving in step: index 50 gives 0.53,
            // 0.06 and 0.56. The remainder by 97 bounds the values at 0.96.
            particles.position[axis].data()[index] = float((index * (axis + 3)) % 97) * 0.01f;
            particles.animatedVelocity[axis].data()[index] = 0.0f;
        }
        // The array exists only after EnableSpeedModifier, so this write needs the same condition.
        // A factor of 1 leaves speeds as they are.
        if (speedModifier)
            particles.speedModifier.data()[index] = 1.0f;
    }
}

// Owns the module and all the data its update works on, so one local object keeps everything alive
// for a whole benchmark run.
struct VelocityBench
{
    explicit VelocityBench(size_t count, bool speedModifier) : settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        module.enabled = true;
        MakeParticles(particles, count, speedModifier);
    }

    void Run(benchmark::State& bench)
    {
        const size_t count = particles.Count();
        for (auto _ : bench)
        {
            // Successive passes cover the same particles with the same 0.02 s step, and nothing
            // here refills the arrays in between.
            module.Update(settings, state, particles, 0, count, SplatFloat4(0.02f));
            benchmark::DoNotOptimize(particles.animatedVelocity[0].data());
        }
        bench.SetItemsProcessed(int64_t(bench.iterations()) * int64_t(count));
    }

    VelocityModule module { kMemParticles };
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

// Linear pass in one variant; with the speed-modifier array, the speed modifier in two constants.
void BM_UpdateLinear(benchmark::State& bench)
{
    const MinMaxCurveEvalClass variant = MinMaxCurveEvalClass(bench.range(1));
    const bool speedModifier = bench.range(2) != 0;
    VelocityBench b(size_t(bench.range(0)), speedModifier);
    SetVariant(b.module.x, variant, 1.0f);
    SetVariant(b.module.y, variant, 2.0f);
    SetVariant(b.module.z, variant, -1.0f);
    // Stays in two constants whatever variant the linear curves use, so rows with the array differ
    // only in those curves.
    if (speedModifier)
        SetVariant(b.module.speedModifier, kMinMaxCurveEvalTwoConstants, 2.0f);
    b.Run(bench);
}

// Orbital pass with the orbit, the centre and the radial speed all in one variant.
void BM_UpdateOrbital(benchmark::State& bench)
{
    const MinMaxCurveEvalClass variant = MinMaxCurveEvalClass(bench.range(1));
    VelocityBench b(size_t(bench.range(0)), false);
    VelocityModule& m = b.module;
    SetVariant(m.orbitalX, variant, 0.5f);
    SetVariant(m.orbitalY, variant, 1.0f);
    SetVariant(m.orbitalZ, variant, 1.5f);
    SetVariant(m.orbitalOffsetX, variant, 0.25f);
    SetVariant(m.orbitalOffsetY, variant, -0.25f);
    SetVariant(m.orbitalOffsetZ, variant, 0.5f);
    SetVariant(m.radial, variant, 0.75f);
    b.Run(bench);
}

// The speed-modifier pass alone, its curve in one variant.
void BM_SpeedModifier(benchmark::State& bench)
{
    VelocityBench b(size_t(bench.range(0)), true);
    SetVariant(b.module.speedModifier, MinMaxCurveEvalClass(bench.range(1)), 2.0f);
    b.Run(bench);
}

// Times the closed-form integration, which takes no time step and no particle range, unlike
// Update. Run cannot serve here because it calls Update, so the loop and the item count are
// repeated.
void BM_IntegrateProcedural(benchmark::State& bench)
{
    const MinMaxCurveEvalClass variant = MinMaxCurveEvalClass(bench.range(1));
    VelocityBench b(size_t(bench.range(0)), false);
    SetVariant(b.module.x, variant, 1.0f);
    SetVariant(b.module.y, variant, 2.0f);
    SetVariant(b.module.z, variant, -1.0f);
    for (auto _ : bench)
    {
        b.module.IntegrateProcedural(b.settings, b.state, b.particles);
        benchmark::DoNotOptimize(b.particles.position[0].data());
    }
    bench.SetItemsProcessed(int64_t(bench.iterations()) * int64_t(b.particles.Count()));
}

// Adds one row per variant other than two constants, which has a registration of its own. The
// third argument is always passed because BM_UpdateLinear reads range(2).
void OtherVariants(benchmark::internal::Benchmark* b, bool withSpeedModifier)
{
    for (int variant : { kMinMaxCurveEvalConstant, kMinMaxCurveEvalTwoOptimizedCurves, kMinMaxCurveEvalOptimizedCurve, kMinMaxCurveEvalCurve })
        b->Args({ 10000, variant, withSpeedModifier ? 1 : 0 });
}

void PrintLimits(const MedianCollector& times)
{
    // The benchmark library appends the arguments to the name: count, variant as a number, then
    // the speed-modifier flag. The first 1 is therefore the value of kMinMaxCurveEvalTwoConstants,
    // and the 0 in the orbital names that of kMinMaxCurveEvalConstant. Reordering that enum would
    // change the names and leave these strings behind.
    times.PrintRatioWithinLimit("linear, two constants with speed modifier, 100,000 against 10,000", "UpdateLinear/TwoConstants/10000/1/1",
        "UpdateLinear/TwoConstants/100000/1/1", 11.0);
    times.PrintRatioWithinLimit("orbital, all constant, 100,000 against 10,000", "UpdateOrbital/Constant/10000/0", "UpdateOrbital/Constant/100000/0", 11.0);
}
}

BENCHMARK(BM_UpdateLinear)->Name("UpdateLinear/TwoConstants")->Args({ 10000, kMinMaxCurveEvalTwoConstants, 1 })->Args({ 100000, kMinMaxCurveEvalTwoConstants, 1 })->Unit(benchmark::kMicrosecond);
// Apply passes only the benchmark, so the lambda supplies the flag; false keeps the speed-modifier
// array out of these rows.
BENCHMARK(BM_UpdateLinear)->Name("UpdateLinear/Variant")->Apply([](benchmark::internal::Benchmark* b) { OtherVariants(b, false); })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateOrbital)->Name("UpdateOrbital/Constant")->Args({ 10000, kMinMaxCurveEvalConstant })->Args({ 100000, kMinMaxCurveEvalConstant })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateOrbital)->Name("UpdateOrbital/Variant")->Args({ 10000, kMinMaxCurveEvalTwoConstants })->Args({ 10000, kMinMaxCurveEvalTwoOptimizedCurves })
    ->Args({ 10000, kMinMaxCurveEvalOptimizedCurve })->Args({ 10000, kMinMaxCurveEvalCurve })->Unit(benchmark::kMicrosecond);
// Two arguments are enough here, since BM_SpeedModifier always creates the array.
BENCHMARK(BM_SpeedModifier)->Name("SpeedModifier")->Args({ 10000, kMinMaxCurveEvalConstant })->Args({ 10000, kMinMaxCurveEvalTwoConstants })
    ->Args({ 10000, kMinMaxCurveEvalTwoOptimizedCurves })->Args({ 10000, kMinMaxCurveEvalOptimizedCurve })->Args({ 10000, kMinMaxCurveEvalCurve })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntegrateProcedural)->Name("IntegrateProcedural")->Args({ 10000, kMinMaxCurveEvalConstant })->Args({ 10000, kMinMaxCurveEvalTwoConstants })
    ->Args({ 10000, kMinMaxCurveEvalOptimizedCurve })->Args({ 10000, kMinMaxCurveEvalCurve })->Unit(benchmark::kMicrosecond);

// Five repetitions by default, interleaved across the sizes, so that the summary compares medians
// taken under the same load.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
