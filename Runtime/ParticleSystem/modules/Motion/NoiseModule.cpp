/*
 * Samples a curl-noise field at each particle and turns it into changes of velocity, rotation and
 * size. Update advances the scroll, cuts the range into jobs and waits for them; each job fills a
 * NoiseCurlSettings and walks its particles in blocks, where SampleBlock evaluates curves,
 * samples, remaps, scales and applies. The jobs share the module and its curves read-only and
 * write separate groups of four particles, which is why range starts and chunk lengths are
 * multiples of 4. UpdateSize is a later pass that reads the current noise stored by Update, so it
 * must run after it in a step. The rest holds defaults, ranges, serialization and the numbered
 * property rows.
 */
#include "Runtime/ParticleSystem/modules/Motion/NoiseModule.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/Motion/NoiseField.h"
#include "Runtime/ParticleSystem/modules/ParticleModuleKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

namespace
{
// One salt per use keeps a particle's random values for strength, position, rotation and size
// apart, though they come from the same seed. Changing a salt changes the look of effects that use
// random curves.
constexpr uint32_t kStrengthSalt = 0x3EDCBA94u;
constexpr uint32_t kPositionAmountSalt = 0xB77CE39Au;
constexpr uint32_t kRotationAmountSalt = 0xA92BEDCBu;
constexpr uint32_t kSizeAmountSalt = 0x38683AAFu;

// The range kept for the setting by ClampSettings and by the property setter.
constexpr float kMinimumFrequency = 0.0001f;
constexpr float kMaximumFrequency = 100000.0f;
// A second, lower bound applied only when sampling, because the field is public and can be written
// without clamping, and the kernel divides by the frequency.
constexpr float kSamplingFrequencyFloor = 0.000001f;
constexpr float kHalfDegreeInRadians = 0.008726646f;  // pi / 360

// A multiple of 4, so rounding a chunk up to whole groups can never take it past this limit.
constexpr size_t kParticlesPerJob = 500;
// Enough for 31 x 500 = 15500 particles before Update has to allocate its records.
constexpr size_t kRecordsOnStack = 31;
constexpr size_t kPairsOnStack = 124;
// Particles a sampling kernel keeps its per-particle curve values for at a time.
constexpr size_t kSampleBlock = 256;

// The last column is the index that NoiseCurveOfRow, GetNoiseProperty and SetNoiseProperty work
// on. In the curve rows, 1 to 6 and 11 to 24, odd means scalar and even means minScalar, so a row
// inserted among them shifts that arithmetic and the switches.
const ModulePropertyRow kNoiseRows[] = {
    { "NoiseModule.enabled", &PlainTypes::Bool, 0 },
    { "NoiseModule.strength.scalar", &PlainTypes::Float, 1 },
    { "NoiseModule.strength.minScalar", &PlainTypes::Float, 2 },
    { "NoiseModule.strengthY.scalar", &PlainTypes::Float, 3 },
    { "NoiseModule.strengthY.minScalar", &PlainTypes::Float, 4 },
    { "NoiseModule.strengthZ.scalar", &PlainTypes::Float, 5 },
    { "NoiseModule.strengthZ.minScalar", &PlainTypes::Float, 6 },
    { "NoiseModule.frequency", &PlainTypes::Float, 7 },
    { "NoiseModule.damping", &PlainTypes::Bool, 8 },
    { "NoiseModule.octaveMultiplier", &PlainTypes::Float, 9 },
    { "NoiseModule.octaveScale", &PlainTypes::Float, 10 },
    { "NoiseModule.scrollSpeed.scalar", &PlainTypes::Float, 11 },
    { "NoiseModule.scrollSpeed.minScalar", &PlainTypes::Float, 12 },
    { "NoiseModule.remap.scalar", &PlainTypes::Float, 13 },
    { "NoiseModule.remap.minScalar", &PlainTypes::Float, 14 },
    { "NoiseModule.remapY.scalar", &PlainTypes::Float, 15 },
    { "NoiseModule.remapY.minScalar", &PlainTypes::Float, 16 },
    { "NoiseModule.remapZ.scalar", &PlainTypes::Float, 17 },
    { "NoiseModule.remapZ.minScalar", &PlainTypes::Float, 18 },
    { "NoiseModule.positionAmount.scalar", &PlainTypes::Float, 19 },
    { "NoiseModule.positionAmount.minScalar", &PlainTypes::Float, 20 },
    { "NoiseModule.rotationAmount.scalar", &PlainTypes::Float, 21 },
    { "NoiseModule.rotationAmount.minScalar", &PlainTypes::Float, 22 },
    { "NoiseModule.sizeAmount.scalar", &PlainTypes::Float, 23 },
    { "NoiseModule.sizeAmount.minScalar", &PlainTypes::Float, 24 },
};
constexpr int32_t kNoiseRowCount = int32_t(sizeof(kNoiseRows) / sizeof(kNoiseRows[0]));


// A remap curve of the default: -1 at 0 rising in a straight line to 1 at 1, which passes the
// field through unchanged.
void ResetRemapCurve(MinMaxCurve& curve)
{
    // The single-curve mode with a scalar of 1 leaves the key values unscaled.
    curve.Reset(kMinMaxCurveSingleCurve, 1.0f);
    Keyframe keys[2] = { Keyframe(0.0f, -1.0f), Keyframe(1.0f, 1.0f) };
    // The slope of the straight line: (1 - (-1)) / (1 - 0) = 2, on both ends so that the segment
    // does not bend.
    keys[0].outSlope = 2.0f;
    keys[1].inSlope = 2.0f;
    curve.GetMaxCurve().Assign(keys, keys + 2);
    // Built after the keys are assigned, since the optimized flag must describe the new keys and
    // not the old ones.
    curve.SetOptimized(curve.BuildCurves());
}

// What one sampling job works on; 64 bytes.
struct NoiseJobData
{
    // Borrowed, like the particles: the records own nothing, and both objects must outlive the
    // jobs.
    const NoiseModule* module;
    ParticleArrays* particles;
    uint64_t first;
    uint64_t end;
    float u, v, w;  // the per-system offsets before their scaling by 100
    Float4 deltaTime;
};
// With 8-byte pointers, the first four members take 32 bytes, the three floats 12, padding 4 and
// the 16-byte aligned deltaTime 16.
static_assert(sizeof(NoiseJobData) == 64, "noise job records are 64 bytes");

// A curve's values for `count` particles (a multiple of 4) into `out`, the variant chosen once.
// Curves without polynomial forms are read key by key through caches of this call's own, so that
// jobs share the module's curves without writing them.
void EvaluateCurveBlock(const MinMaxCurve& curve, const float* t, const float* r, float* out, size_t count)
{
    // The lanes only read the curve; none of its caches is touched below.
    const ModuleCurveLanes lanes(const_cast<MinMaxCurve&>(curve));
    if (lanes.variant == kMinMaxCurveEvalCurve)
    {
        // A missing record is not an error: its side of the curve counts as 0.
        const MinMaxCurveRecord* maxRecord = curve.FindMaxRecord();
        const MinMaxCurveRecord* minRecord = curve.UsesMinCurve() ? curve.FindMinRecord() : nullptr;
        // Local to the call, so two jobs evaluating the same curve at once never share a cache.
        AnimationCurve::Cache maxCache, minCache;
        for (size_t index = 0; index < count; ++index)
        {
            const float high = maxRecord != nullptr ? const_cast<AnimationCurve&>(maxRecord->curve).Evaluate(t[index], &maxCache) * curve.scalar : 0.0f;
            if (!curve.UsesMinCurve())
            {
                // With a single curve the random value plays no part.
                out[index] = high;
                continue;
            }
            const float low = minRecord != nullptr ? const_cast<AnimationCurve&>(minRecord->curve).Evaluate(t[index], &minCache) * curve.scalar : 0.0f;
            // The random value blends between the two curves: low 1, high 3 and r 0.25 give 1 + 2
            // x 0.25 = 1.5. An r of 1 gives the upper curve.
            out[index] = low + (high - low) * r[index];
        }
        return;
    }
    DispatchCurveVariant(lanes.variant, [&]<MinMaxCurveEvalClass V>() {
        // The dispatcher instantiates this lambda per variant; the key-by-key one has already
        // returned above, so its body is left empty here.
        if constexpr (V != kMinMaxCurveEvalCurve)
        {
            for (size_t group = 0; group < count; group += 4)
                StoreFloat4(out + group, lanes.template Evaluate4<V>(LoadFloat4(t + group), LoadFloat4(r + group)));
        }
    });
}

// The first three draws of each particle's strength generator, one array per draw.
void StrengthDraws(const uint32_t* seeds, size_t count, int draws, float* out[3])
{
    for (size_t index = 0; index < count; ++index)
    {
        // The generator is seeded afresh from the particle's own seed, so a particle gets the same
        // values in every step without storing them, whichever job handles it. Draw 0 is the same
        // with one draw or three, so switching separateAxes leaves the x value unchanged.
        RandomState random;
        random.SetSeed(seeds[index] + kStrengthSalt);
        for (int draw = 0; draw < draws; ++draw)
            out[draw][index] = RandomBitsToUnitFloat(random.Get());
    }
}

// One value per particle hashed from seed and salt alone, four at a time; count must be a multiple
// of 4 or the last store runs past it.
void SeedDraws(const uint32_t* seeds, uint32_t salt, size_t count, float* out)
{
    for (size_t group = 0; group < count; group += 4)
        StoreFloat4(out + group, ParticleSeedRandom4(seeds + group, salt));
}

// Samples, remaps, scales and applies the field for particles [first, first + count), count a
// multiple of 4 and at most kSampleBlock.
template<int Dimensions, bool Fractal>
void SampleBlock(const NoiseJobData& job, const NoiseCurlSettings& curl, size_t first, size_t count)
{
    const NoiseModule& module = *job.module;
    ParticleArrays& particles = *job.particles;
    const uint32_t* seeds = particles.seed.data() + first;
    // The floored frequency from the curl settings, not the module's raw one, since it is a
    // divisor below.
    const float f = curl.frequency;
    const int axes = module.separateAxes ? 3 : 1;

    // Scratch space for one block on the job's stack; its fixed size is the reason count may not
    // exceed kSampleBlock.
    alignas(16) float t[kSampleBlock];
    alignas(16) float draws[3][kSampleBlock];
    alignas(16) float strength[3][kSampleBlock];
    alignas(16) float field[3][kSampleBlock];
    alignas(16) float amount[kSampleBlock];
    // Age is held as 0 to 100, while the curves take 0 to 1.
    for (size_t group = 0; group < count; group += 4)
        StoreFloat4(t + group, LoadFloat4(particles.agePercent.data() + first + group) * 0.01f);

    float* drawArrays[3] = { draws[0], draws[1], draws[2] };
    // Only as many draws as there are strength curves to evaluate; without separateAxes the other
    // two arrays stay unwritten.
    StrengthDraws(seeds, count, axes, drawArrays);
    const MinMaxCurve* strengthCurves[3] = { &module.strength, &module.strengthY, &module.strengthZ };
    for (int axis = 0; axis < axes; ++axis)
        EvaluateCurveBlock(*strengthCurves[axis], t, draws[axis], strength[axis], count);

    for (size_t group = 0; group < count; group += 4)
    {
        // The sample yields one value per axis for four particles; it is stored by axis because
        // the later steps each run over one axis at a time.
        Float4 value[3];
        NoiseCurl4<Dimensions, Fractal>(LoadFloat4(particles.position[0].data() + first + group),
            LoadFloat4(particles.position[1].data() + first + group), LoadFloat4(particles.position[2].data() + first + group), curl, value);
        for (int axis = 0; axis < 3; ++axis)
            StoreFloat4(field[axis] + group, value[axis]);
    }

    if (module.remapEnabled)
    {
        // Each component mapped from [-2f, 2f] to the curve's input [0, 1], and its value back.
        alignas(16) float input[kSampleBlock];
        alignas(16) float ones[kSampleBlock];
        // A fixed random value of 1 makes a two-curve remap read its upper curve, so remapping
        // does not vary from particle to particle.
        std::fill(ones, ones + count, 1.0f);
        const MinMaxCurve* remapCurves[3] = { &module.remap, &module.remapY, &module.remapZ };
        // Together with the 0.5 factor and offset below this is value / (4f) + 0.5. At f = 0.5 a
        // field value of 0.5 becomes 0.75; the default curve returns 0.5, and times 2f = 1 that is
        // the 0.5 it started as. Values beyond +-2f are clamped to the ends of the curve.
        const float toInput = 0.5f / f;
        for (int axis = 0; axis < 3; ++axis)
        {
            for (size_t group = 0; group < count; group += 4)
                StoreFloat4(input + group, ClampUnit4(LoadFloat4(field[axis] + group) * toInput * 0.5f + 0.5f));
            EvaluateCurveBlock(*remapCurves[module.separateAxes ? axis : 0], input, ones, field[axis], count);
            for (size_t group = 0; group < count; group += 4)
                StoreFloat4(field[axis] + group, LoadFloat4(field[axis] + group) * (2.0f * f));
        }
    }

    // The noise vector N, kept in `field`.
    const Float4 damping = SplatFloat4(module.damping ? 1.0f / f : 1.0f);
    // The noise derivatives grow in proportion to the frequency, so damping by 1 / f keeps the
    // strength comparable when the frequency changes. Without separateAxes the x strength serves
    // the three axes.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float* scale = strength[module.separateAxes ? axis : 0];
        for (size_t group = 0; group < count; group += 4)
            StoreFloat4(field[axis] + group, damping * LoadFloat4(scale + group) * LoadFloat4(field[axis] + group));
    }

    // The strength draws are used up by now, so their first array is free to be reused.
    SeedDraws(seeds, kPositionAmountSalt, count, draws[0]);
    EvaluateCurveBlock(module.positionAmount, t, draws[0], amount, count);
    for (int axis = 0; axis < 3; ++axis)
    {
        // Added to what is there, so velocity already written by other steps is kept.
        float* velocity = particles.animatedVelocity[axis].data() + first;
        for (size_t group = 0; group < count; group += 4)
            StoreFloat4(velocity + group, LoadFloat4(velocity + group) + LoadFloat4(amount + group) * LoadFloat4(field[axis] + group));
    }

    // A scalar of 0, the default, skips the draws, the curve and the rotation writes.
    if (module.rotationAmount.scalar != 0.0f)
    {
        SeedDraws(seeds, kRotationAmountSalt, count, draws[0]);
        EvaluateCurveBlock(module.rotationAmount, t, draws[0], amount, count);
        // Half a degree per unit of amount times noise and second: an amount of 90 with a noise of
        // 1 turns a particle by 45 degrees, about 0.785 radians, in one second.
        const Float4 turn = job.deltaTime * kHalfDegreeInRadians;
        // Without 3D rotation only the z angle is turned, by the z component of the noise.
        for (int axis = particles.usesRotation3D ? 0 : 2; axis < 3; ++axis)
        {
            float* rotation = particles.rotation[axis].data() + first;
            for (size_t group = 0; group < count; group += 4)
                StoreFloat4(rotation + group, LoadFloat4(rotation + group) + turn * LoadFloat4(amount + group) * LoadFloat4(field[axis] + group));
        }
    }

    for (int axis = 0; axis < 3; ++axis)
    {
        // The flags tell whether these attribute arrays are in use. The sum integrates the noise
        // over time.
        if (particles.usesAccumulatedNoise)
        {
            float* sum = particles.accumulatedNoise[axis].data() + first;
            for (size_t group = 0; group < count; group += 4)
                StoreFloat4(sum + group, LoadFloat4(sum + group) + job.deltaTime * LoadFloat4(field[axis] + group));
        }
        // Stored as strength and damping left it, without the position or rotation amount;
        // UpdateSize reads it and applies its own amount.
        if (particles.usesCurrentNoise)
            std::copy(field[axis], field[axis] + count, particles.currentNoise[axis].data() + first);
    }
}

// The sampling kernel of one job, one instance per dimension count and octave form.
template<int Dimensions, bool Fractal>
void SampleNoiseJob(void* userData)
{
    const NoiseJobData& job = *static_cast<const NoiseJobData*>(userData);
    const NoiseModule& module = *job.module;
    NoiseCurlSettings curl;
    // The unit draws become offsets of up to 100, so systems with different seeds sample different
    // regions of the field.
    curl.offset[0] = job.u * 100.0f;
    curl.offset[1] = job.v * 100.0f;
    curl.offset[2] = job.w * 100.0f;
    curl.scroll = module.scrollOffset;
    curl.frequency = std::max(module.frequency, kSamplingFrequencyFloor);
    curl.octaves = module.octaves;
    curl.octaveScale = module.octaveScale;
    curl.octaveMultiplier = module.octaveMultiplier;
    // Whole groups of four: the arrays have room for the last one.
    const size_t end = (size_t(job.end) + 3) & ~size_t(3);
    // A job of 500 particles runs as blocks of 256 and 244. Since first and the rounded end are
    // multiples of 4, each block length is too, as SampleBlock requires.
    for (size_t block = size_t(job.first); block < end; block += kSampleBlock)
        SampleBlock<Dimensions, Fractal>(job, curl, block, std::min(kSampleBlock, end - block));
}

// Turns the run-time octave choice into a template instance, so the inner loops carry no branch
// for it.
template<int Dimensions>
JobFunction SamplingKernel(bool fractal)
{
    return fractal ? &SampleNoiseJob<Dimensions, true> : &SampleNoiseJob<Dimensions, false>;
}
}

// For 1001 particles: 3 jobs, 1001 / 3 rounded up is 334, and up to a multiple of 4 is 336, so the
// jobs take 336, 336 and 329. As the chunk never exceeds 500, the last job is not left empty; a
// count of 0 gives one job with a chunk of 0.
NoiseJobSplit SplitNoiseJobs(size_t count)
{
    const size_t jobs = std::max<size_t>((count + kParticlesPerJob - 1) / kParticlesPerJob, 1);
    return { jobs, ((count + jobs - 1) / jobs + 3) & ~size_t(3) };
}

NoiseModule::NoiseModule(MemLabelId label)
{
    // The curves are initialized with the label first, because Reset already assigns keys to the
    // remap curves.
    for (MinMaxCurve* curve : { &strength, &strengthY, &strengthZ, &scrollSpeed, &remap, &remapY, &remapZ, &positionAmount,
             &rotationAmount, &sizeAmount })
        InitCurve(*curve, label);
    Reset();
}

void NoiseModule::Reset()
{
    enabled = false;
    strength.Reset(kMinMaxCurveScalar, 1.0f);
    strengthY.Reset(kMinMaxCurveScalar, 1.0f);
    strengthZ.Reset(kMinMaxCurveScalar, 1.0f);
    frequency = 0.5f;
    separateAxes = false;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    scrollSpeed.Reset(kMinMaxCurveScalar, 0.0f);
    ResetRemapCurve(remap);
    ResetRemapCurve(remapY);
    ResetRemapCurve(remapZ);
    remapEnabled = false;
    positionAmount.Reset(kMinMaxCurveScalar, 1.0f);
    rotationAmount.Reset(kMinMaxCurveScalar, 0.0f);
    sizeAmount.Reset(kMinMaxCurveScalar, 0.0f);
    scrollOffset = 0.0f;
}

// Shares its limits with SetNoiseProperty; a range changed here has to be changed there as well.
void NoiseModule::ClampSettings()
{
    frequency = Clamp(frequency, kMinimumFrequency, kMaximumFrequency);
    octaves = std::clamp(octaves, 1, 4);
    octaveMultiplier = Clamp01(octaveMultiplier);
    octaveScale = Clamp(octaveScale, 1.0f, 4.0f);
    quality = std::clamp(quality, 0, 2);
    for (MinMaxCurve* curve : { &strength, &strengthY, &strengthZ, &scrollSpeed, &remap, &remapY, &remapZ })
        ClampCurveScalarsBounded(*curve, -kCurveValueLimit, kCurveValueLimit);
    // The amounts have no range to enforce, but their built form must follow the keys a transfer
    // may just have replaced.
    for (MinMaxCurve* curve : { &positionAmount, &rotationAmount, &sizeAmount })
        curve->SetOptimized(curve->BuildCurves());
}

// The order of the calls and the Align after each bool or run of bools define the stored layout,
// so moving one changes how sequentially stored data is read.
template<class TransferFunction>
void NoiseModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    TransferMinMaxCurveField(transfer, strength, "strength");
    TransferMinMaxCurveField(transfer, strengthY, "strengthY");
    TransferMinMaxCurveField(transfer, strengthZ, "strengthZ");
    TransferBool(transfer, separateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(frequency, "frequency");
    TransferBool(transfer, damping, "damping");
    transfer.Align();
    transfer.Transfer(octaves, "octaves");
    transfer.Transfer(octaveMultiplier, "octaveMultiplier");
    transfer.Transfer(octaveScale, "octaveScale");
    transfer.Transfer(quality, "quality");
    TransferMinMaxCurveField(transfer, scrollSpeed, "scrollSpeed");
    TransferMinMaxCurveField(transfer, remap, "remap");
    TransferMinMaxCurveField(transfer, remapY, "remapY");
    TransferMinMaxCurveField(transfer, remapZ, "remapZ");
    TransferBool(transfer, remapEnabled, "remapEnabled");
    transfer.Align();
    TransferMinMaxCurveField(transfer, positionAmount, "positionAmount");
    TransferMinMaxCurveField(transfer, rotationAmount, "rotationAmount");
    TransferMinMaxCurveField(transfer, sizeAmount, "sizeAmount");
    // A writer has written the held values; memory is corrected afterwards in every case.
    ClampSettings();
}

// The template body is visible only in this source file, so the versions other code links against
// must be instantiated here.
VOREL_INSTANTIATE_TRANSFERS(NoiseModule);

void NoiseModule::Update(const ParticleSystemMainSettings& settings, ParticleArrays& particles, size_t first, size_t end,
    Float4 deltaTime, bool fullStep, float playbackTime)
{
    // Done before the early returns, so the field keeps scrolling while the range is empty. The
    // random argument of 1 picks the upper value of a two-value speed, and the time is passed as a
    // fraction of the system's length.
    if (fullStep)
        scrollOffset += EvaluateMinMaxCurve(scrollSpeed, playbackTime / settings.lengthInSec, 1.0f) * deltaTime[0];
    // ClampSettings keeps quality within 0 to 2, but the member is public; without this test any
    // other value would fall through to the three-dimensional kernel.
    if (quality < 0 || quality > 2)
    {
        LogString("Unexpected number of dimensions passed to particle noise", 0, __FILE__, __LINE__, kLogModeError, 0);
        return;
    }
    if (first >= end)
        return;

    // A single octave needs no weighted sum, so it gets the plain kernel.
    const bool fractal = octaves >= 2;
    const JobFunction kernel = quality == 0 ? SamplingKernel<1>(fractal) : quality == 1 ? SamplingKernel<2>(fractal) : SamplingKernel<3>(fractal);

    const auto [jobs, chunk] = SplitNoiseJobs(end - first);

    // Seeded anew from the system's seed on each call, so the offsets stay the same from step to
    // step and the field does not jump.
    RandomState random;
    random.SetSeed(settings.randomSeed);
    const float u = RandomBitsToUnitFloat(random.Get());
    const float v = RandomBitsToUnitFloat(random.Get());
    const float w = RandomBitsToUnitFloat(random.Get());

    NoiseJobData recordsOnStack[kRecordsOnStack];
    JobArrayItem pairsOnStack[kPairsOnStack];
    const MemLabelId temporary(kMemTempAlloc);
    // The 16-byte alignment is needed for the Float4 in each record.
    NoiseJobData* records = jobs <= kRecordsOnStack ? recordsOnStack
        : static_cast<NoiseJobData*>(AllocateWithLabel(jobs * sizeof(NoiseJobData), 16, temporary, 0, __FILE__, __LINE__));
    for (size_t job = 0; job < jobs; ++job)
    {
        const size_t jobFirst = first + job * chunk;
        // Only the last job's end can be cut short by the range; its kernel rounds it up to a
        // whole group again.
        records[job] = { this, &particles, jobFirst, std::min(jobFirst + chunk, end), u, v, w, deltaTime };
    }

    // Up to 500 particles run directly on the calling thread, without scheduling.
    if (jobs == 1)
    {
        kernel(&records[0]);
    }
    else
    {
        JobArrayItem* pairs = jobs <= kPairsOnStack ? pairsOnStack
            : static_cast<JobArrayItem*>(AllocateWithLabel(jobs * sizeof(JobArrayItem), 8, temporary, 0, __FILE__, __LINE__));
        for (size_t job = 0; job < jobs; ++job)
            pairs[job] = { kernel, &records[job] };
        JobFence fence;
        ScheduleJobArray(fence, pairs, int32_t(jobs));
        // The jobs hold pointers into records, so the wait must come before the memory is freed or
        // the stack frame ends.
        CompleteJobFence(fence);
        if (pairs != pairsOnStack)
            FreeWithLabel(pairs, temporary);
    }
    if (records != recordsOnStack)
        FreeWithLabel(records, temporary);
}

// Works in whole groups of four like the kernels, so it may write up to three entries past end. It
// runs on the calling thread, not in jobs.
void NoiseModule::UpdateSize(ParticleArrays& particles, bool sizeWritten, size_t first, size_t end)
{
    // The current noise is the input and the animated size the output, so without either there is
    // nothing to do.
    if (sizeAmount.scalar == 0.0f || !particles.usesCurrentNoise || !particles.usesAnimatedSize)
        return;
    const ModuleCurveLanes lanes(sizeAmount);
    const int axes = particles.usesSize3D ? 3 : 1;
    DispatchCurveVariant(lanes.variant, [&]<MinMaxCurveEvalClass V>() {
        for (size_t group = first; group < end; group += 4)
        {
            // Variants that don't read time or a random value skip the load or the hash and get
            // zeros.
            const Float4 t = VariantReadsTime(V) ? LoadFloat4(particles.agePercent.data() + group) * 0.01f : SplatFloat4(0.0f);
            const Float4 r = VariantReadsRandom(V) ? ParticleSeedRandom4(particles.seed.data() + group, kSizeAmountSalt) : SplatFloat4(0.0f);
            const Float4 halfAmount = lanes.template Evaluate4<V>(t, r) * 0.5f;
            for (int axis = 0; axis < axes; ++axis)
            {
                // Starting from the start sizes when no size module has written keeps the factor
                // from compounding over the steps. With sizeWritten the result is scaled in place,
                // so the sizes must have been rewritten in this step.
                const float* base = (sizeWritten ? particles.animatedSize[axis] : particles.startSize[axis]).data() + group;
                // The lower bound stops a size from turning negative: an amount of 1 with a noise
                // of -3 gives 1 - 1.5 = -0.5, which becomes 0.
                const Float4 factor = MaxFloat4(1.0f + halfAmount * LoadFloat4(particles.currentNoise[axis].data() + group), SplatFloat4(0.0f));
                StoreFloat4(particles.animatedSize[axis].data() + group, LoadFloat4(base) * factor);
            }
        }
    });
}

namespace
{
// The curve of a curve row, and whether the row is its minScalar; null for the other rows.
MinMaxCurve* NoiseCurveOfRow(NoiseModule& module, int32_t index, bool& minScalar)
{
    MinMaxCurve* const strengths[] = { &module.strength, &module.strengthY, &module.strengthZ };
    MinMaxCurve* const rest[] = { &module.scrollSpeed, &module.remap, &module.remapY, &module.remapZ, &module.positionAmount,
        &module.rotationAmount, &module.sizeAmount };
    // Set for every index, but meaningful only when a curve is returned.
    minScalar = index % 2 == 0;
    // Two rows per curve, so halving the distance from the first row gives the curve: row 4 gives
    // (4 - 1) / 2 = 1, strengthY, and being even its minScalar.
    if (index >= 1 && index <= 6)
        return strengths[(index - 1) / 2];
    // The same from row 11: row 17 gives (17 - 11) / 2 = 3, the scalar of remapZ. The order of the
    // array must match the rows.
    if (index >= 11 && index <= 24)
        return rest[(index - 11) / 2];
    return nullptr;
}

float GetNoiseProperty(ParticleSystem&, NoiseModule& module, int32_t index)
{
    bool minScalar = false;
    // Curve rows are settled first, so the switch holds only the plain settings; an unknown index
    // reads as 0.
    if (const MinMaxCurve* curve = NoiseCurveOfRow(module, index, minScalar))
        return minScalar ? curve->minScalar : curve->scalar;
    switch (index)
    {
        case 0: return PropertyBoolToValue(module.enabled);
        case 7: return module.frequency;
        case 8: return PropertyBoolToValue(module.damping);
        case 9: return module.octaveMultiplier;
        case 10: return module.octaveScale;
        default: return 0.0f;
    }
}

// Values are clamped on the way in, so a property write needs no ClampSettings call after it. An
// index without a row is ignored.
void SetNoiseProperty(ParticleSystem&, NoiseModule& module, int32_t index, float value)
{
    bool minScalar = false;
    if (MinMaxCurve* curve = NoiseCurveOfRow(module, index, minScalar))
    {
        // The amounts keep no range; the other curves stay within +-100000.
        const float limit = index >= 19 ? kUnboundedCurveValue : kCurveValueLimit;
        if (minScalar)
            SetCurveMinScalarProperty(*curve, value, -limit, limit);
        else
            SetCurveScalarProperty(*curve, value, -limit, limit);
        return;
    }
    switch (index)
    {
        case 0: module.enabled = PropertyValueToBool(value); break;
        case 7: module.frequency = Clamp(value, kMinimumFrequency, kMaximumFrequency); break;
        case 8: module.damping = value != 0.0f; break;  // any non-zero value, however small
        case 9: module.octaveMultiplier = Clamp01(value); break;
        case 10: module.octaveScale = Clamp(value, 1.0f, 4.0f); break;
        default: break;
    }
}
}

// The extern declaration in the header gives this const table external linkage, which lets it
// serve as a template argument of the bindings type there.
const ModulePropertyTable<NoiseModule> kNoiseProperties = {
    &ParticleSystemModules::noise, kNoiseRows, kNoiseRowCount, 0, GetNoiseProperty, SetNoiseProperty,
};
