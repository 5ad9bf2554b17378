/*
 * Checks the noise module from its stored bytes to its per-particle results. The storage tests
 * wrap a module in a node that the serializer helpers can write and read back, and the binding
 * test sets properties by name on a real particle system. The update tests share a fixture that
 * runs the module over a range of particles and then looks at current noise, accumulated noise,
 * velocity and rotation. Positions and ages are computed from the index, so two arrays filled with
 * the same count can be compared bit for bit. The worker-count comparison runs in a child process,
 * since it tears down the job system.
 */
#include "Runtime/ParticleSystem/modules/Motion/NoiseModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Gives a bare module the two things the serialization helpers work with, a type string and a
// Transfer method, so it can be written and read without a particle system around it.
struct NoiseNode
{
    NoiseModule module { kMemParticles };
    static const char* GetTypeString() { return "NoiseModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// Particles spread over a few noise cells, with both noise sets, per-axis rotation off.
void MakeSpreadParticles(ParticleArrays& particles, size_t count)
{
    particles.EnableAccumulatedNoise();
    particles.EnableCurrentNoise();
    MakeTestParticles(particles, count);
    // Rounds up to whole groups of four, 3001 to 3004, so the spare lanes of the last group also
    // hold defined values when the update works on four particles at once. The arrays must have
    // room for the rounded count.
    const size_t padded = (count + 3) / 4 * 4;
    for (size_t index = 0; index < padded; ++index)
    {
        const float i = float(index);
        // The three fmod periods differ, so particles do not line up on a diagonal: x lies in [-4,
        // 5), y in [-3, 4) and z in [-2, 3). Index 13 gives 9.503, which wraps to 0.503 and lands
        // at x = -3.497.
        particles.position[0].data()[index] = std::fmod(i * 0.731f, 9.0f) - 4.0f;
        particles.position[1].data()[index] = std::fmod(i * 1.377f, 7.0f) - 3.0f;
        particles.position[2].data()[index] = std::fmod(i * 0.419f, 5.0f) - 2.0f;
        // Ages are percentages and wrap below 100: index 28 gives 103.6, stored as about 3.6.
        particles.agePercent.data()[index] = std::fmod(i * 3.7f, 100.0f);
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.accumulatedNoise[axis].data()[index] = 0.0f;
            particles.currentNoise[axis].data()[index] = 0.0f;
        }
    }
}

// N made (0, 0, 1) whatever the position: every component remapped to a constant, no damping,
// frequency 0.5 so that the remapped value times 2f is the constant itself.
void ForceNoiseAlongZ(NoiseModule& module)
{
    module.enabled = true;
    module.separateAxes = true;
    module.damping = false;
    module.frequency = 0.5f;
    module.remapEnabled = true;
    module.remap.Reset(kMinMaxCurveScalar, 0.0f);
    module.remapY.Reset(kMinMaxCurveScalar, 0.0f);
    module.remapZ.Reset(kMinMaxCurveScalar, 1.0f);
}

// Averages the vector lengths of the current noise, summing in double so that hundreds of float
// terms lose little precision. The count must be above zero, as it is the divisor.
float MeanNoiseLength(const ParticleArrays& particles, size_t count)
{
    double sum = 0.0;
    for (size_t index = 0; index < count; ++index)
    {
        const float x = particles.currentNoise[0][index], y = particles.currentNoise[1][index], z = particles.currentNoise[2][index];
        sum += std::sqrt(x * x + y * y + z * z);
    }
    return float(sum / double(count));
}

// Compares bit patterns instead of values: 0.0 and -0.0 count as different, and two NaNs with the
// same bits as equal. Both arrays must hold at least `count` floats.
bool SameFloats(const float* a, const float* b, size_t count)
{
    return std::memcmp(a, b, count * sizeof(float)) == 0;
}
bool SameFloats(const ParticleFloats& a, const ParticleFloats& b, size_t count)
{
    return SameFloats(a.data(), b.data(), count);
}
bool SameFloats(const std::vector<float>& a, const ParticleFloats& b, size_t count)
{
    return SameFloats(a.data(), b.data(), count);
}

class NoiseUpdateTest : public ::testing::Test
{
protected:
    // Runs one update over [first, end) with the same step in all four lanes. The defaults stand
    // for an ordinary full step of 0.1; the final argument stays 0.5, so a test that calls the
    // module directly must pass the same value to get comparable results.
    void Update(size_t first, size_t end, float step = 0.1f, bool fullStep = true)
    {
        module.Update(settings, particles, first, end, SplatFloat4(step), fullStep, 0.5f);
    }

    ParticleSystemMainSettings settings { kMemParticles };
    NoiseModule module { kMemParticles };
    ParticleArrays particles { kMemParticles };
};
}

TEST(NoiseModule, StoredValuesOutOfRangeAreCorrectedOnReading)
{
    // The first five members are written and the last five are expected after reading. Row one
    // lies at or below the lower limits, row two above the upper ones, and row three is in range
    // and must come back unchanged, which catches a clamp that is too tight.
    struct Case { int32_t octaves, quality; float frequency, multiplier, scale; int32_t octavesRead, qualityRead; float frequencyRead, multiplierRead, scaleRead; };
    const Case cases[] = {
        { 0, -3, 0.0f, -1.0f, 0.5f, 1, 0, 0.0001f, 0.0f, 1.0f },
        { 9, 7, 2e6f, 3.0f, 9.0f, 4, 2, 100000.0f, 1.0f, 4.0f },
        { 3, 1, 2.5f, 0.25f, 3.0f, 3, 1, 2.5f, 0.25f, 3.0f },
    };
    for (const Case& test : cases)
    {
        NoiseNode written;
        written.module.octaves = test.octaves;
        written.module.quality = test.quality;
        written.module.frequency = test.frequency;
        written.module.octaveMultiplier = test.multiplier;
        written.module.octaveScale = test.scale;
        // Two-scalar mode puts both ends of the strength curve under test in one pass: 5e5 must
        // come back as 100000 and -5e5 as -100000.
        written.module.strength.Reset(kMinMaxCurveTwoScalars, 5e5f);
        written.module.strength.minScalar = -5e5f;
        written.module.sizeAmount.Reset(kMinMaxCurveScalar, 5e5f);
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
        NoiseNode read;
        ASSERT_TRUE(ReadBinaryBytes(read, bytes));
        EXPECT_EQ(test.octavesRead, read.module.octaves);
        EXPECT_EQ(test.qualityRead, read.module.quality);
        EXPECT_EQ(test.frequencyRead, read.module.frequency);
        EXPECT_EQ(test.multiplierRead, read.module.octaveMultiplier);
        EXPECT_EQ(test.scaleRead, read.module.octaveScale);
        EXPECT_EQ(100000.0f, read.module.strength.scalar);
        EXPECT_EQ(-100000.0f, read.module.strength.minScalar);
        EXPECT_EQ(5e5f, read.module.sizeAmount.scalar);  // the amounts keep no range
        // The writer wrote what it held, then corrected its memory.
        EXPECT_EQ(test.octavesRead, written.module.octaves);
    }
}

TEST(NoiseModule, AResetModuleStoresSeparateAxesBeforeFrequencyWithEveryBoolPadded)
{
    NoiseNode node;
    // Set so that the flag is stored as a 1, which gives the searched pattern a distinct start.
    node.module.separateAxes = true;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(node);
    // separateAxes, frequency 0.5, damping, octaves 1, octaveMultiplier 0.5, octaveScale 2, quality 2.
    const uint8_t expected[] = { 1, 0, 0, 0, 0, 0, 0, 0x3F, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0x40, 2, 0, 0, 0 };
    // The pattern is seven four-byte fields, 28 bytes, and can only start on a four-byte boundary,
    // hence the stride of 4. The bound on `at` keeps the compare inside the buffer. Searching for
    // the run, instead of using a fixed offset, leaves the test independent of the size of the
    // curves stored before it.
    bool found = false;
    for (size_t at = 0; at + sizeof(expected) <= bytes.size() && !found; at += 4)
        found = std::memcmp(bytes.data() + at, expected, sizeof(expected)) == 0;
    EXPECT_TRUE(found);
    EXPECT_EQ(0u, bytes.size() % 4);
}

TEST(NoiseModule, EverySerializerKeepsTheSettingsAndTheDefaultRemapPassesValuesThrough)
{
    NoiseNode node;
    node.module.enabled = true;
    node.module.separateAxes = true;
    node.module.damping = false;
    node.module.octaves = 3;
    node.module.quality = 1;
    node.module.remapEnabled = true;
    // A two-scalar remapY beside an untouched remap shows that each curve keeps its own mode:
    // remap must still come back as a single curve.
    node.module.remapY.Reset(kMinMaxCurveTwoScalars, 2.0f);
    CheckThroughEverySerializer(node, [](const NoiseNode& expected, const NoiseNode& actual) {
        EXPECT_EQ(expected.module.separateAxes, actual.module.separateAxes);
        EXPECT_EQ(expected.module.damping, actual.module.damping);
        EXPECT_EQ(expected.module.octaves, actual.module.octaves);
        EXPECT_EQ(expected.module.quality, actual.module.quality);
        EXPECT_EQ(expected.module.remapEnabled, actual.module.remapEnabled);
        EXPECT_EQ(kMinMaxCurveTwoScalars, actual.module.remapY.GetMode());
        EXPECT_EQ(kMinMaxCurveSingleCurve, actual.module.remap.GetMode());
        EXPECT_TRUE(actual.module.remap.IsOptimized());
    });
    MinMaxCurve& remap = node.module.remap;
    for (float t : { 0.0f, 0.25f, 0.5f, 1.0f })
        EXPECT_NEAR(2.0f * t - 1.0f, EvaluateMinMaxCurve(remap, t, 1.0f), 1e-5f);
}

namespace
{
// The alias gives these binding tests a suite name of their own while reusing the shared fixture
// with its system and binding.
typedef ParticleModuleBindingTest NoiseBindingTest;
}

TEST_F(NoiseBindingTest, WritesKeepTheirRangesAndTheBoolRulesDiffer)
{
    // Each row is written by name and read back before the next one runs, so rows naming the same
    // property do not disturb each other. Strength and remap curves are held to 100000 either way,
    // while the size and rotation amounts keep 5e5.
    struct Case { const char* name; float value, stored; };
    const Case cases[] = {
        { "NoiseModule.frequency", 2e6f, 100000.0f },
        { "NoiseModule.frequency", 0.0f, 0.0001f },
        { "NoiseModule.damping", 0.0f, 0.0f },
        { "NoiseModule.damping", 0.0005f, 1.0f },  // any non-zero value
        { "NoiseModule.enabled", 0.0005f, 0.0f },  // the usual bool rule
        { "NoiseModule.strength.scalar", 5e5f, 100000.0f },
        { "NoiseModule.remapZ.minScalar", -5e5f, -100000.0f },
        { "NoiseModule.sizeAmount.scalar", 5e5f, 5e5f },
        { "NoiseModule.rotationAmount.minScalar", -5e5f, -5e5f },
        { "NoiseModule.octaveMultiplier", 1.5f, 1.0f },
        { "NoiseModule.octaveScale", 0.5f, 1.0f },
        { "NoiseModule.scrollSpeed.scalar", 3.0f, 3.0f },
    };
    for (const Case& test : cases)
    {
        m_Binding.SetFloat(*m_System, test.name, test.value);
        EXPECT_EQ(test.stored, m_Binding.GetFloat(*m_System, test.name)) << test.name;
    }
    NoiseModulePropertyBindings bindings;
    // A reference to the live module, so the checks below see what the write did; octaves is
    // copied by value first for the same reason.
    const NoiseModule& module = m_System->GetModules().noise;
    const int32_t octaves = module.octaves;
    // Index 25 does not hand back what was written: it reads as 0, and octaves stays as it was.
    // scrollSpeed.scalar is expected to hold 3, the value the last table row already gave it.
    bindings.SetFloat(*m_System, 25, 3.0f);
    EXPECT_EQ(0.0f, bindings.GetFloat(*m_System, 25));
    EXPECT_EQ(octaves, module.octaves);
    EXPECT_EQ(3.0f, module.scrollSpeed.scalar);
}

TEST_F(NoiseUpdateTest, TheNoiseTurnsMovesAndIsKeptPerParticle)
{
    MakeSpreadParticles(particles, 8);
    ForceNoiseAlongZ(module);
    module.rotationAmount.Reset(kMinMaxCurveScalar, 90.0f);
    // With noise fixed at (0, 0, 1) and a step of one second, the results can be worked out by
    // hand: the turn is 90 x pi / 360 = 0.7853982, and the accumulated noise equals the current
    // noise.
    Update(0, 8, 1.0f);
    for (size_t index = 0; index < 8; ++index)
    {
        EXPECT_NEAR(0.7853982f, particles.rotation[2][index], 1e-6f);  // 90 x pi/360 per second
        EXPECT_EQ(1.0f, particles.animatedVelocity[2][index]);
        EXPECT_EQ(0.0f, particles.animatedVelocity[0][index]);
        EXPECT_EQ(1.0f, particles.currentNoise[2][index]);
        EXPECT_EQ(1.0f, particles.accumulatedNoise[2][index]);
    }
    // Tells the two noise sets apart: the accumulated one adds noise times step, 1 + 1 x 0.5 =
    // 1.5, while the current one is overwritten and stays 1.
    Update(0, 8, 0.5f);
    EXPECT_EQ(1.5f, particles.accumulatedNoise[2][3]);
    EXPECT_EQ(1.0f, particles.currentNoise[2][3]);

    // A remap constant at 0 zeroes every component.
    module.remapZ.Reset(kMinMaxCurveScalar, 0.0f);
    Update(0, 8);
    for (size_t index = 0; index < 8; ++index)
        EXPECT_EQ(0.0f, particles.currentNoise[2][index]);
}

TEST_F(NoiseUpdateTest, ZeroAmountsStillWriteTheNoiseAndMoveNothing)
{
    MakeSpreadParticles(particles, 12);
    module.enabled = true;
    module.positionAmount.Reset(kMinMaxCurveScalar, 0.0f);
    module.rotationAmount.Reset(kMinMaxCurveTwoScalars, 0.0f);
    module.rotationAmount.minScalar = 4.0f;  // a zero scalar skips rotation whatever minScalar says
    Update(0, 12, 0.25f);
    // Counts non-zero noise components, not moved particles: 12 particles with 3 axes give 36, and
    // more than 30 must be non-zero to show that the noise was really evaluated.
    size_t moved = 0;
    for (size_t index = 0; index < 12; ++index)
    {
        EXPECT_EQ(0.0f, particles.animatedVelocity[0][index] + particles.animatedVelocity[1][index] + particles.animatedVelocity[2][index]);
        EXPECT_EQ(0.0f, particles.rotation[2][index]);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Exact equality holds because the accumulated noise starts at 0 and a step of 0.25, a
            // power of two, multiplies without rounding.
            EXPECT_EQ(0.25f * particles.currentNoise[axis][index], particles.accumulatedNoise[axis][index]);
            moved += particles.currentNoise[axis][index] != 0.0f ? 1 : 0;
        }
    }
    EXPECT_GT(moved, 30u);
}

TEST_F(NoiseUpdateTest, DampingKeepsTheStrengthWhenTheFrequencyDoubles)
{
    // Doubling the frequency samples other points of the noise, so single particles cannot be
    // compared; the mean over 400 is steady enough to be. The current noise is overwritten by each
    // update, so one pass leaves nothing behind for the next.
    constexpr size_t kCount = 400;
    MakeSpreadParticles(particles, kCount);
    module.enabled = true;
    for (bool damping : { true, false })
    {
        module.damping = damping;
        module.frequency = 0.8f;
        Update(0, kCount);
        const float low = MeanNoiseLength(particles, kCount);
        module.frequency = 1.6f;
        Update(0, kCount);
        // Undamped noise grows with the frequency, so going from 0.8 to 1.6 should give a ratio
        // near 2; damping cancels that growth and leaves it near 1. Both windows run from about
        // 3/4 to 4/3 of the ideal ratio.
        const float ratio = MeanNoiseLength(particles, kCount) / low;
        if (damping)
            EXPECT_TRUE(ratio > 0.75f && ratio < 1.33f) << ratio;
        else
            EXPECT_TRUE(ratio > 1.5f && ratio < 2.67f) << ratio;
    }
}

TEST_F(NoiseUpdateTest, TheOtherAxesCurvesTakeNoPartWithoutSeparateAxes)
{
    MakeSpreadParticles(particles, 16);
    module.enabled = true;
    module.remapEnabled = true;
    module.octaves = 2;
    Update(0, 16);
    std::vector<float> before[3];
    for (int axis = 0; axis < 3; ++axis)
        before[axis].assign(particles.currentNoise[axis].begin(), particles.currentNoise[axis].end());
    // Values far from the defaults, so that any use of them would show: remapY at a constant 0
    // would wipe out the y component. Bit equality also needs the first run to leave unchanged
    // whatever the second one reads.
    module.strengthY.Reset(kMinMaxCurveScalar, 7.0f);
    module.strengthZ.Reset(kMinMaxCurveScalar, -3.0f);
    module.remapY.Reset(kMinMaxCurveScalar, 0.0f);
    Update(0, 16);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_TRUE(SameFloats(before[axis], particles.currentNoise[axis], 16)) << axis;
    // The counter-check: with separate axes the same curves do count, so y must now differ from
    // the copy. Without it the loop above would also pass if the curves were ignored altogether.
    module.separateAxes = true;
    Update(0, 16);
    EXPECT_FALSE(SameFloats(before[1], particles.currentNoise[1], 16));
}

TEST_F(NoiseUpdateTest, TheScrollAdvancesOnlyInFullStepsAndABadQualityIsReportedAfterIt)
{
    MakeSpreadParticles(particles, 4);
    module.enabled = true;
    module.scrollSpeed.Reset(kMinMaxCurveScalar, 2.0f);
    // Each full step adds speed times step, 2 x 0.1, so two of them give 0.4. The sub-step further
    // down must leave that sum alone, or frames with emission sub-steps would scroll faster than
    // others.
    Update(0, 4, 0.1f);
    Update(0, 4, 0.1f);
    EXPECT_NEAR(0.4f, module.scrollOffset, 1e-6f);
    Update(0, 4, 0.1f, false);  // an emission sub-step
    EXPECT_NEAR(0.4f, module.scrollOffset, 1e-6f);

    // Marker values the noise would overwrite. They must survive the update with the bad quality,
    // while the scroll offset still moves from 0.4 to 0.6, which shows that the offset advances
    // before the quality is examined.
    particles.animatedVelocity[0][0] = 5.0f;
    particles.currentNoise[0][0] = 9.0f;
    module.quality = 3;  // only a direct write can do this
    LogRecorder log;
    Update(0, 4, 0.1f);
    EXPECT_EQ(1u, log.WithPrefix("Unexpected number of dimensions passed to particle noise").size());
    EXPECT_NEAR(0.6f, module.scrollOffset, 1e-6f);
    EXPECT_EQ(5.0f, particles.animatedVelocity[0][0]);
    EXPECT_EQ(9.0f, particles.currentNoise[0][0]);
    module.ResetScrollOffset();
    EXPECT_EQ(0.0f, module.scrollOffset);
}

TEST(NoiseModule, RangesAreSplitIntoJobsOfAtMost500Particles)
{
    // `jobs` is the count divided by 500, rounded up; `chunk` is the even share rounded up to a
    // multiple of 4, so no group of four is split between two jobs. For 1001 that is 3 jobs, a
    // share of 334 raised to 336, and 1001 - 2 x 336 = 329 left for the last.
    struct Case { size_t count, jobs, chunk, last; };
    const Case cases[] = {
        { 4, 1, 4, 4 }, { 500, 1, 500, 500 }, { 501, 2, 252, 249 }, { 1000, 2, 500, 500 }, { 1001, 3, 336, 329 }, { 15500, 31, 500, 500 },
    };
    for (const Case& test : cases)
    {
        const NoiseJobSplit split = SplitNoiseJobs(test.count);
        EXPECT_EQ(test.jobs, split.jobs) << test.count;
        EXPECT_EQ(test.chunk, split.chunk) << test.count;
        EXPECT_EQ(test.last, test.count - (split.jobs - 1) * split.chunk) << test.count;
    }
}

TEST_F(NoiseUpdateTest, JobsGiveTheSameBitsAsInlineRuns)
{
    // 1,000 particles in two jobs, and 20,000 in 40 (records beyond the stack's 31), against the
    // same ranges run inline one job-sized call at a time.
    for (size_t count : { size_t(1000), size_t(20000) })
    {
        ParticleArrays inlineRun(kMemParticles);
        MakeSpreadParticles(particles, count);
        MakeSpreadParticles(inlineRun, count);
        module.enabled = true;
        module.separateAxes = true;
        module.octaves = 3;
        module.quality = 2;
        module.strength.Reset(kMinMaxCurveTwoScalars, 2.0f);
        module.rotationAmount.Reset(kMinMaxCurveScalar, 30.0f);
        Update(0, count);
        const NoiseJobSplit split = SplitNoiseJobs(count);
        // The chunks follow the same split as the jobs, so each call covers one job's range.
        // fullStep is false to keep these extra calls from advancing the scroll offset of the
        // module both runs share; step and final argument match those of the fixture's Update.
        for (size_t first = 0; first < count; first += split.chunk)
            module.Update(settings, inlineRun, first, std::min(first + split.chunk, count), SplatFloat4(0.1f), false, 0.5f);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_TRUE(SameFloats(particles.currentNoise[axis], inlineRun.currentNoise[axis], count)) << count;
            EXPECT_TRUE(SameFloats(particles.animatedVelocity[axis], inlineRun.animatedVelocity[axis], count)) << count;
        }
        EXPECT_TRUE(SameFloats(particles.rotation[2], inlineRun.rotation[2], count)) << count;
    }
}

TEST(NoiseModule, TheSizeChannelScalesAroundOneByTheCurrentNoise)
{
    ParticleArrays particles(kMemParticles);
    particles.EnableCurrentNoise();
    particles.EnableAnimatedSize();
    MakeTestParticles(particles, 4);
    NoiseModule module(kMemParticles);
    module.sizeAmount.Reset(kMinMaxCurveScalar, 2.0f);
    const float noise[] = { -1.0f, 0.5f, 0.0f, -3.0f };
    // With an amount of 2 the factor is 1 + noise, never below 0: noise 0.5 gives 1.5, and noise
    // -3 would give -2 but is held at 0, so a size cannot turn negative.
    const float factor[] = { 0.0f, 1.5f, 1.0f, 0.0f };
    for (size_t index = 0; index < 4; ++index)
    {
        particles.currentNoise[0][index] = noise[index];
        particles.startSize[0][index] = 2.0f;
        particles.animatedSize[0][index] = 3.0f;  // a size module's result
    }
    // With false the factor applies to startSize, 2 x 1.5 = 3, and the 3 already in animatedSize
    // is ignored. With true it applies to animatedSize, 3 x 1.5 = 4.5. The sizes are refilled in
    // between because the first call overwrites them.
    module.UpdateSize(particles, false, 0, 4);
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ(2.0f * factor[index], particles.animatedSize[0][index]) << index;
    for (size_t index = 0; index < 4; ++index)
        particles.animatedSize[0][index] = 3.0f;
    module.UpdateSize(particles, true, 0, 4);
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ(3.0f * factor[index], particles.animatedSize[0][index]) << index;

    // A zero scalar leaves sizes alone, even between two constants.
    module.sizeAmount.Reset(kMinMaxCurveTwoScalars, 0.0f);
    module.sizeAmount.minScalar = 4.0f;
    // The expected 0 and 4.5 are what the previous call left. Had this one done its work with a
    // factor of 1, it would have started again from startSize and stored 2.
    module.UpdateSize(particles, false, 0, 4);
    EXPECT_EQ(0.0f, particles.animatedSize[0][0]);
    EXPECT_EQ(4.5f, particles.animatedSize[0][1]);
}

namespace
{
// FNV-1a over the attributes the noise update writes.
uint64_t HashNoiseResults(const ParticleArrays& particles, size_t count)
{
    uint64_t hash = 14695981039346656037ull;
    // Hashes the raw bytes of the first `count` floats, leaving out the padding lanes, so a change
    // in a single bit alters the input. The unsigned product wraps modulo 2^64 as the hash
    // intends.
    auto add = [&](const ParticleFloats& values) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values.data());
        for (size_t index = 0; index < count * sizeof(float); ++index)
            hash = (hash ^ bytes[index]) * 1099511628211ull;
    };
    for (int axis = 0; axis < 3; ++axis)
    {
        add(particles.currentNoise[axis]);
        add(particles.accumulatedNoise[axis]);
        add(particles.animatedVelocity[axis]);
    }
    add(particles.rotation[2]);
    return hash;
}
}

// The main queue is rebuilt with other worker counts, so this runs in a process of its own.
TEST(NoiseModule, DISABLED_ChildUpdateWithWorkerCounts)
{
    // The DISABLED_ prefix keeps the test out of ordinary runs; the test below starts it by name.
    // The existing job system has to go first so that each pass can set up its own queue, and with
    // 0 workers none is created at all.
    ShutdownJobSystem();
    ShutdownJobQueues();
    for (int32_t workers : { 0, 1, 3 })
    {
        if (workers > 0)
            CreateJobQueue("Vorel Job System", "Worker Thread", workers);
        ParticleSystemMainSettings settings(kMemParticles);
        // Module and particles are made afresh for each worker count, so all three hashes start
        // from the same state. The 3001 particles split into 7 jobs, six of 432 and one of 409,
        // which ends in a partly filled group of four.
        NoiseModule module(kMemParticles);
        module.enabled = true;
        module.separateAxes = true;
        module.octaves = 3;
        module.rotationAmount.Reset(kMinMaxCurveScalar, 45.0f);
        ParticleArrays particles(kMemParticles);
        MakeSpreadParticles(particles, 3001);
        for (int step = 0; step < 3; ++step)
            module.Update(settings, particles, 0, 3001, SplatFloat4(0.02f), true, 0.25f);
        // The parent test parses this line: the key must stay nine characters long and the hash
        // exactly 16 hex digits, zero-padded.
        printf("workers%d=%016llx\n", workers, static_cast<unsigned long long>(HashNoiseResults(particles, 3001)));
        if (workers > 0)
            DestroyJobQueue();
    }
    InitializeJobSystem();
}

TEST(NoiseModule, ResultsAreBitIdenticalWithZeroOneAndThreeWorkers)
{
    const ChildProcessResult child = RunTestInChildProcess("NoiseModule.DISABLED_ChildUpdateWithWorkerCounts");
    ASSERT_EQ(0, child.exitCode) << child.output;
    const size_t at0 = child.output.find("workers0=");
    const size_t at1 = child.output.find("workers1=");
    const size_t at3 = child.output.find("workers3=");
    // Must come before the substr calls: npos + 9 wraps round to 8, which would quietly compare
    // unrelated text.
    ASSERT_TRUE(at0 != std::string::npos && at1 != std::string::npos && at3 != std::string::npos) << child.output;
    const std::string none = child.output.substr(at0 + 9, 16);
    EXPECT_EQ(none, child.output.substr(at1 + 9, 16)) << child.output;
    EXPECT_EQ(none, child.output.substr(at3 + 9, 16)) << child.output;
}

TEST_F(NoiseUpdateTest, FourOctavesWithoutWeightEqualOneOctaveAtEveryQuality)
{
    module.enabled = true;
    module.separateAxes = true;
    // A weight of 0 for the extra octaves must drop them from the sum and from any scaling by
    // total weight, so that four octaves equal one exactly.
    module.octaveMultiplier = 0.0f;
    for (int32_t quality : { 0, 1, 2 })
    {
        module.quality = quality;
        std::vector<float> single[3];
        // One octave has to run first, as it fills `single`, which the four-octave pass is
        // compared with. The particles are rebuilt for each pass so that both sample the same
        // positions.
        for (int32_t octaves : { 1, 4 })
        {
            MakeSpreadParticles(particles, 24);
            module.octaves = octaves;
            Update(0, 24);
            for (int axis = 0; axis < 3; ++axis)
            {
                if (octaves == 1)
                {
                    single[axis].assign(particles.currentNoise[axis].begin(), particles.currentNoise[axis].end());
                    continue;
                }
                for (size_t index = 0; index < 24; ++index)
                    EXPECT_EQ(single[axis][index], particles.currentNoise[axis][index]) << quality << " " << axis;
            }
        }
    }
}

TEST(NoiseModule, TheTypeTreeNamesAndTypesEveryStoredField)
{
    NoiseNode node;
    TypeTree tree;
    BuildTypeTree(node, tree);
    // `next` names the following sibling: after strengthZ, a curve with fields of its own, Next()
    // must reach separateAxes and not step into the curve. A null `next` marks the last stored
    // field.
    struct Field { const char* name; const char* type; const char* next; };
    const Field fields[] = {
        { "strengthZ", "MinMaxCurve", "separateAxes" },
        { "separateAxes", "bool", "frequency" },
        { "frequency", "float", "damping" },
        { "octaves", "int", "octaveMultiplier" },
        { "quality", "int", "scrollSpeed" },
        { "remapEnabled", "bool", "positionAmount" },
        { "sizeAmount", "MinMaxCurve", nullptr },
    };
    for (const Field& field : fields)
    {
        const TypeTreeIterator found = FindTypeTreeNode(tree, field.name);
        ASSERT_FALSE(found.IsNull()) << field.name;
        EXPECT_STREQ(field.type, found.Type()) << field.name;
        if (field.next != nullptr)
            EXPECT_STREQ(field.next, found.Next().Name()) << field.name;
        else
            EXPECT_TRUE(found.Next().IsNull()) << field.name;
    }
    // The scroll offset is running state, so it must not become part of the stored layout.
    EXPECT_TRUE(FindTypeTreeNode(tree, "scrollOffset").IsNull());
}
