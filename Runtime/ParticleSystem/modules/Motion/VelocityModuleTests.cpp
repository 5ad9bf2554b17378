/*
 * Checks the velocity module's stored form, its linear, speed-modifier and orbital passes, its
 * jump to a given age, its bounds and its named properties. Most tests set curves on a
 * VelocityFixture, run Step and compare the animated velocity with a worked value or with the
 * scalar curve evaluation and the particle's own random draw. The orbital kernels are held against
 * a reference in double precision over 125 variant combinations. The last tests drive a whole
 * particle system, where positions must follow from velocity times age in both the stepped and the
 * procedural update.
 */
#include "Runtime/ParticleSystem/modules/Motion/VelocityModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdate.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ModuleTestParticles.h"
#include "Runtime/ParticleSystem/modules/Motion/VelocityOrbitalKernels.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Supplies the type name and Transfer used by the serialization helpers and passes the work on to
// the module.
struct VelocityNode
{
    VelocityModule module { kMemParticles };
    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The older layout: the module without its "inWorldSpace" field.
struct OlderVelocityNode
{
    VelocityModule module { kMemParticles };
    // The same type name as the current node, so that only the field list differs between the two
    // layouts.
    static const char* GetTypeString() { return "VelocityModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        module.TransferEnabled(transfer);
        const char* names[] = { "x", "y", "z", "orbitalX", "orbitalY", "orbitalZ", "orbitalOffsetX", "orbitalOffsetY", "orbitalOffsetZ",
            "radial", "speedModifier" };
        for (int32_t k = 0; k < VelocityModule::kCurveCount; ++k)
            TransferMinMaxCurveField(transfer, module.CurveAt(k), names[k]);
    }
};

// A curve that a kernel reads in `variant`, its values around `base`.
void MakeCurve(MinMaxCurve& curve, MinMaxCurveEvalClass variant, float base)
{
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // goes on.
    ASSERT_TRUE(MakeCurveOfVariant(curve, variant, base)) << variant;
}

// `turns` counts full circles: 0.25 is 90 degrees and takes (x, y) to (-y, x), then scaled. The
// quaternion is built from half the angle.
Matrix4x4f RotationAboutZ(float turns, float scale, const Vector3f& translation)
{
    Matrix4x4f m;
    const float angle = turns * 2.0f * kPi;
    m.SetRotationTranslationScale(translation, Quaternionf(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)), Vector3f(scale, scale, scale));
    return m;
}

// One module over a few particles of a system that simulates in local space unless told.
struct VelocityFixture
{
    explicit VelocityFixture(size_t count = 4) : settings(kMemParticles), state(kMemParticles), particles(kMemParticles)
    {
        MakeTestParticles(particles, count);
        module.enabled = true;
    }

    // Also switches the system to world simulation, so a case that wants a local system has to set
    // the space again afterwards. The inverse is renewed along with the matrix because the
    // transforms are built from both.
    void SetEmitter(const Matrix4x4f& localToWorld)
    {
        settings.moveWithTransform = kSimulationSpaceWorld;
        state.m_EmitterMatrix = localToWorld;
        localToWorld.InvertAffine(&state.m_WorldToSimulation);
    }
    void SetSpeedModifiers(float value)
    {
        // Enabled first, as this is what gives the arrays their speed modifiers.
        particles.EnableSpeedModifier();
        // Rounds the count up to whole groups, for example 6 to 8, because kernels read four
        // entries at a time and the lanes past the last particle should hold a defined value as
        // well.
        for (size_t index = 0; index < (particles.Count() + 3) / 4 * 4; ++index)
            particles.speedModifier.data()[index] = value;
    }
    void SetPosition(size_t index, const Vector3f& p)
    {
        particles.position[0][index] = p.x;
        particles.position[1][index] = p.y;
        particles.position[2][index] = p.z;
    }
    // Gives the four lanes the same step; the test with a different step per lane calls Update
    // itself.
    void Step(float dt) { module.Update(settings, state, particles, 0, particles.Count(), SplatFloat4(dt)); }
    Vector3f Animated(size_t index) const { return ParticleVectorAt(particles.animatedVelocity, index); }
    Vector3f Position(size_t index) const { return ParticleVectorAt(particles.position, index); }

    static Vector3f ParticleVectorAt(const ParticleFloats (&arrays)[3], size_t index)
    {
        return Vector3f(arrays[0][index], arrays[1][index], arrays[2][index]);
    }

    // Starts with its reset curves, so a test sets only those it is about and the passes of the
    // others are skipped or neutral.
    VelocityModule module { kMemParticles };
    ParticleSystemMainSettings settings;
    ParticleSystemState state;
    ParticleArrays particles;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// Every 32-bit value of the arrays the module may write.
std::vector<float> Snapshot(const ParticleArrays& particles)
{
    std::vector<float> values;
    for (int axis = 0; axis < 3; ++axis)
    {
        values.insert(values.end(), particles.animatedVelocity[axis].begin(), particles.animatedVelocity[axis].end());
        values.insert(values.end(), particles.position[axis].begin(), particles.position[axis].end());
    }
    // Kept at the end so that a test can cut the modifiers off and compare the rest alone.
    if (particles.usesSpeedModifier)
        values.insert(values.end(), particles.speedModifier.begin(), particles.speedModifier.end());
    return values;
}
}

TEST(VelocityModuleRecord, AResetModuleChangesNothingEvenWhenEnabled)
{
    VelocityFixture f(6);
    f.SetSpeedModifiers(0.25f);
    for (size_t index = 0; index < 6; ++index)
    {
        // Different places and ages, so that an effect depending on either would show in at least
        // one particle.
        f.SetPosition(index, Vector3f(float(index), 1.0f, -2.0f));
        f.particles.agePercent[index] = 15.0f * float(index);
    }
    EXPECT_FALSE(VelocityModule(kMemParticles).enabled);
    EXPECT_FALSE(f.module.inWorldSpace);
    EXPECT_EQ(1.0f, f.module.speedModifier.scalar);
    const std::vector<float> before = Snapshot(f.particles);
    f.Step(0.1f);
    std::vector<float> after = Snapshot(f.particles);
    // The speed-modifier pass writes the constant 1 over every value; nothing else moves.
    for (size_t index = after.size() - f.particles.speedModifier.size(); index < after.size(); ++index)
        EXPECT_EQ(1.0f, after[index]);
    // The modifiers went from 0.25 to 1, so they are removed before velocities and positions are
    // compared bit for bit.
    after.resize(after.size() - f.particles.speedModifier.size());
    EXPECT_EQ(std::vector<float>(before.begin(), before.begin() + after.size()), after);
}

TEST(VelocityModuleRecord, StoredCurvesReadBackWithTheirOptimizedBitsRebuilt)
{
    VelocityNode stored;
    // Cycled over the eleven curves by k % 5, so that each variant is stored at least twice.
    const MinMaxCurveEvalClass variants[] = { kMinMaxCurveEvalConstant, kMinMaxCurveEvalTwoConstants, kMinMaxCurveEvalOptimizedCurve,
        kMinMaxCurveEvalTwoOptimizedCurves, kMinMaxCurveEvalCurve };
    for (int32_t k = 0; k < VelocityModule::kCurveCount; ++k)
        MakeCurve(stored.module.CurveAt(k), variants[k % 5], 1.0f + float(k));
    stored.module.enabled = true;
    stored.module.inWorldSpace = true;
    // Stale bits: the writer corrects them in memory.
    stored.module.x.SetOptimized(true);
    // z is curve 2 and gets the optimized variant, x is a constant, so both bits now say the
    // opposite of the truth.
    stored.module.z.SetOptimized(false);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    EXPECT_FALSE(stored.module.x.IsOptimized());
    EXPECT_TRUE(stored.module.z.IsOptimized());

    TypeTree tree;
    BuildTypeTree(stored, tree);
    // One is read straight from the bytes, the other by matching fields through the type tree;
    // both must give the same module.
    VelocityNode binary, converted;
    ASSERT_TRUE(ReadBinaryBytes(binary, bytes));
    ASSERT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    for (VelocityNode* read : { &binary, &converted })
    {
        EXPECT_TRUE(read->module.enabled);
        EXPECT_TRUE(read->module.inWorldSpace);
        for (int32_t k = 0; k < VelocityModule::kCurveCount; ++k)
        {
            MinMaxCurve& expected = stored.module.CurveAt(k);
            MinMaxCurve& actual = read->module.CurveAt(k);
            EXPECT_EQ(expected.minMaxState, actual.minMaxState) << k;
            EXPECT_EQ(expected.scalar, actual.scalar) << k;
            EXPECT_EQ(expected.minScalar, actual.minScalar) << k;
            // BuildCurves returns what the bit should be for the curve's present state, so this
            // compares the bit that was read with a fresh answer.
            EXPECT_EQ(actual.BuildCurves(), actual.IsOptimized()) << k;
            // Compares what the curves evaluate to at both ends and in between, which also covers
            // their keys.
            for (float t : { 0.0f, 0.35f, 1.0f })
                EXPECT_EQ(EvaluateMinMaxCurve(expected, t, 0.3f), EvaluateMinMaxCurve(actual, t, 0.3f)) << k << " at " << t;
        }
    }
}

TEST(VelocityModuleRecord, TheStoredFieldsComeInDeclarationOrder)
{
    VelocityNode node;
    TypeTree tree;
    BuildTypeTree(node, tree);
    const char* names[] = { "enabled", "x", "y", "z", "orbitalX", "orbitalY", "orbitalZ", "orbitalOffsetX", "orbitalOffsetY", "orbitalOffsetZ",
        "radial", "speedModifier", "inWorldSpace" };
    TypeTreeIterator field = tree.Root().Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(name, field.Name());
        // Only the first and last fields are flags; the eleven between them are curves.
        const bool flag = std::string(name) == "enabled" || std::string(name) == "inWorldSpace";
        EXPECT_STREQ(flag ? "bool" : "MinMaxCurve", field.Type()) << name;
        if (flag)
        {
            EXPECT_EQ(1, field.GetNode().m_ByteSize) << name;
        }
        field = field.Next();
    }
    // No sibling may be left over, so a field added to the module without extending this list
    // fails here.
    EXPECT_TRUE(field.IsNull());
    // No flags of its own beyond the alignment that follows it.
    EXPECT_EQ(0u, FindTypeTreeNode(tree, "inWorldSpace").GetNode().m_MetaFlag & ~uint32_t(kTransferMetaFlagAlignBytes));
}

TEST(VelocityModuleRecord, AnOlderLayoutWithoutTheSpaceFlagKeepsTheFlagInMemory)
{
    OlderVelocityNode older;
    older.module.x.Reset(kMinMaxCurveScalar, 3.0f);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(older);
    TypeTree tree;
    BuildTypeTree(older, tree);
    // Both starting values are needed: with false alone, a reader that reset the flag would look
    // the same as one that left it untouched.
    for (bool held : { false, true })
    {
        VelocityNode read;
        read.module.inWorldSpace = held;
        ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
        EXPECT_EQ(held, read.module.inWorldSpace);
        EXPECT_EQ(3.0f, read.module.x.scalar);
    }
}

TEST(VelocityModuleLinear, CurvesInDifferentModesAreRefusedWithOneErrorPerCall)
{
    VelocityFixture f;
    f.SetSpeedModifiers(0.75f);
    f.module.x.Reset(kMinMaxCurveScalar, 1.0f);
    // y stays a plain constant like x, so z is the only curve in another mode.
    f.module.z.Reset(kMinMaxCurveTwoScalars, 2.0f);
    f.module.speedModifier.Reset(kMinMaxCurveScalar, 3.0f);
    // With this orbit and a modifier curve of 3, either pass would leave a trace if it ran despite
    // the refusal.
    f.module.orbitalZ.Reset(kMinMaxCurveScalar, 1.0f);
    const std::vector<float> before = Snapshot(f.particles);
    LogRecorder log;
    f.Step(0.1f);
    f.Step(0.1f);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Particle Velocity curves must all be in the same mode");
    // Two steps must give two entries, so the message is not limited to its first occurrence.
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(kLogTypeError, errors[0].type);
    EXPECT_EQ(0, errors[0].instanceID);
    // The modifiers are part of the snapshot and still hold 0.75, not 3.
    EXPECT_EQ(before, Snapshot(f.particles));
}

TEST(VelocityModuleLinear, TheVelocityIsAddedInTheSimulationSpaceWithoutTranslation)
{
    struct Case
    {
        const char* name;
        bool systemInWorld;
        bool moduleInWorld;
        Vector3f expected;  // for velocity (1, 2, 0) and an emitter turned a quarter about z, scaled 2, moved (5, 5, 5)
    };
    // The quarter turn takes (1, 2) to (-2, 1), and the scale makes it (-4, 2). With both in world
    // space only the scale applies, giving (2, 4). In a local system the turn is undone: (2, -1)
    // is halved by the inverse scale and doubled again by the emitter scale. The translation of 5
    // must appear in none of them.
    const Case cases[] = {
        { "both local", false, false, Vector3f(1.0f, 2.0f, 0.0f) },
        { "world system, local module", true, false, Vector3f(-4.0f, 2.0f, 0.0f) },
        { "both world: the emitter scale", true, true, Vector3f(2.0f, 4.0f, 0.0f) },
        { "local system, world module", false, true, Vector3f(1.0f, -0.5f, 0.0f) * 2.0f },
    };
    for (const Case& test : cases)
    {
        VelocityFixture f;
        const Matrix4x4f emitter = RotationAboutZ(0.25f, 2.0f, Vector3f(5.0f, 5.0f, 5.0f));
        f.SetEmitter(emitter);
        f.state.m_EmitterScale = Vector3f(2.0f, 2.0f, 2.0f);
        // SetEmitter has put the system into world space, which these rows do not want.
        if (!test.systemInWorld)
            f.settings.moveWithTransform = kSimulationSpaceLocal;
        f.module.inWorldSpace = test.moduleInWorld;
        f.module.x.Reset(kMinMaxCurveScalar, 1.0f);
        f.module.y.Reset(kMinMaxCurveScalar, 2.0f);
        // A value that is there before the step; the check below finds 7 plus the step's own z, so
        // the pass must add and not store.
        f.particles.animatedVelocity[2][1] = 7.0f;
        f.Step(0.1f);
        ExpectNear(test.expected, f.Animated(0), 1e-5f, test.name);
        EXPECT_NEAR(7.0f + test.expected.z, f.Animated(1).z, 1e-5f) << test.name << ": added to what was there";
    }
}

TEST(VelocityModuleLinear, EveryVariantAddsEachAxisValueWithItsOwnRandomDraw)
{
    const MinMaxCurveEvalClass variants[] = { kMinMaxCurveEvalConstant, kMinMaxCurveEvalTwoConstants, kMinMaxCurveEvalOptimizedCurve,
        kMinMaxCurveEvalTwoOptimizedCurves, kMinMaxCurveEvalCurve };
    for (MinMaxCurveEvalClass variant : variants)
    {
        // Seven particles make one full group and one with an unused lane.
        VelocityFixture f(7);
        MinMaxCurve* const curves[3] = { &f.module.x, &f.module.y, &f.module.z };
        for (int axis = 0; axis < 3; ++axis)
            MakeCurve(*curves[axis], variant, 1.0f + float(axis));
        // Spreads the ages from 0 to 100 percent, both ends of the curves included.
        for (size_t index = 0; index < 7; ++index)
            f.particles.agePercent[index] = 100.0f * float(index) / 6.0f;
        f.Step(0.1f);
        for (size_t index = 0; index < 7; ++index)
        {
            const float t = f.particles.agePercent[index] * 0.01f;
            for (int axis = 0; axis < 3; ++axis)
            {
                // Draws are counted from 1, so x, y and z use draws 1, 2 and 3 of the linear salt.
                const float r = ParticleRandomValue(f.particles.seed[index], kVelocityLinearSalt, axis + 1);
                EXPECT_NEAR(EvaluateMinMaxCurve(*curves[axis], t, r), f.particles.animatedVelocity[axis][index], 1e-5f)
                    << "variant " << variant << ", particle " << index << ", axis " << axis;
            }
        }
    }

    // Constants that add nothing, with the pass skipped (constant 0) or run (two constants 0).
    for (MinMaxCurveMode mode : { kMinMaxCurveScalar, kMinMaxCurveTwoScalars })
    {
        VelocityFixture f;
        for (MinMaxCurve* curve : { &f.module.x, &f.module.y, &f.module.z })
            curve->Reset(mode, 0.0f);
        // A value already present must survive both ways: by the pass not running and by its
        // adding 0.
        f.particles.animatedVelocity[0][0] = 1.5f;
        f.Step(0.1f);
        EXPECT_EQ(1.5f, f.particles.animatedVelocity[0][0]) << mode;
        EXPECT_EQ(Vector3f::zero, f.Animated(1)) << mode;
    }
}

TEST(VelocityModuleSpeedModifier, EachParticleKeepsOneValueInRangeForLife)
{
    VelocityFixture f(40);
    f.SetSpeedModifiers(1.0f);
    f.module.speedModifier.Reset(kMinMaxCurveTwoScalars, 2.0f);
    f.module.speedModifier.minScalar = 0.5f;
    // Two particles share a seed in different places and with different neighbours.
    f.particles.seed[37] = f.particles.seed[2];
    f.Step(0.1f);
    std::vector<float> first(f.particles.speedModifier.begin(), f.particles.speedModifier.end());
    for (size_t index = 0; index < 40; ++index)
    {
        EXPECT_LE(0.5f, first[index]);
        EXPECT_GE(2.0f, first[index]);
        const float r = ParticleRandomValue(f.particles.seed[index], kVelocitySpeedModifierSalt, 1);
        // The value runs from minScalar to scalar: a draw of 0 gives 0.5 and a draw near 1 gives
        // almost 2.
        EXPECT_FLOAT_EQ(0.5f + 1.5f * r, first[index]) << index;
        // A new age before the second step; a constant range must not react to it.
        f.particles.agePercent[index] = 80.0f;
    }
    EXPECT_EQ(first[2], first[37]);
    f.Step(0.1f);
    EXPECT_EQ(first, std::vector<float>(f.particles.speedModifier.begin(), f.particles.speedModifier.end()));

    // Without the array the pass does not run.
    VelocityFixture bare;
    bare.module.speedModifier.Reset(kMinMaxCurveTwoScalars, 2.0f);
    bare.Step(0.1f);
    EXPECT_FALSE(bare.particles.usesSpeedModifier);
    EXPECT_TRUE(bare.particles.speedModifier.empty());
}

// Other tests predict kernel results from the scalar generator, which holds only if the four-lane
// version gives exactly the same floats. Hence the comparison is for equality and not within a
// tolerance.
TEST(ParticleRandomValues, TheFourLaneDrawsAreTheScalarGeneratorsFirstFloats)
{
    // 0 and the largest 32-bit value are included because seed arithmetic wraps around at those
    // ends.
    alignas(16) const uint32_t seeds[4] = { 0u, 1u, 0x9E3779B9u, 0xFFFFFFFFu };
    Float4 values[3];
    ParticleRandomValues4(seeds, kVelocityOrbitalSalt, values, 3);
    const Float4 first = ParticleSeedRandom4(seeds, kVelocityOrbitalSalt);
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(ParticleSeedRandom(seeds[lane], kVelocityOrbitalSalt), first[lane]) << lane;
        // Draw k is stored at values[k - 1], so the numbering from 1 must not be mixed up with the
        // array index.
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(ParticleRandomValue(seeds[lane], kVelocityOrbitalSalt, k), values[k - 1][lane]) << lane << ", draw " << k;
    }
}

TEST(VelocityModuleOrbital, OrbitsAndPushesCoverTheStepsDisplacement)
{
    struct Case
    {
        const char* name;
        float orbitalZ;
        float radial;
        Vector3f centre;
        Vector3f position;
        float speedModifier;  // 0: no speed-modifier array
        Vector3f emitterTranslation;
        Vector3f expected;
    };
    // A speed of pi over 0.5 s is a quarter turn from (1, 0) to (0, 1); that displacement (-1, 1)
    // over 0.5 s is (-2, 2). With modifier 2 and half the speed the turn is the same, but the
    // velocity is (-1, 1), since the integration multiplies by the modifier again. At the centre
    // there is no direction to push in, and a modifier of 1e-10 must give 0 instead of a division
    // by almost nothing.
    const Case cases[] = {
        { "quarter turn", kPi, 0.0f, Vector3f::zero, Vector3f(1.0f, 0.0f, 0.0f), 0.0f, Vector3f::zero, Vector3f(-2.0f, 2.0f, 0.0f) },
        { "radial push", 0.0f, 2.0f, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f), 0.0f, Vector3f::zero, Vector3f(2.0f, 0.0f, 0.0f) },
        { "at the centre", 0.0f, 2.0f, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f), 0.0f, Vector3f::zero, Vector3f::zero },
        { "speed modified", kPi * 0.5f, 0.0f, Vector3f::zero, Vector3f(1.0f, 0.0f, 0.0f), 2.0f, Vector3f::zero, Vector3f(-1.0f, 1.0f, 0.0f) },
        { "stopped by the modifier", kPi, 2.0f, Vector3f::zero, Vector3f(1.0f, 0.0f, 0.0f), 1e-10f, Vector3f::zero, Vector3f::zero },
        { "world system about a moved emitter", kPi, 0.0f, Vector3f::zero, Vector3f(11.0f, 0.0f, 0.0f), 0.0f, Vector3f(10.0f, 0.0f, 0.0f),
          Vector3f(-2.0f, 2.0f, 0.0f) },
    };
    for (const Case& test : cases)
    {
        VelocityFixture f;
        // This also puts the system in world space; the particle at 11 then lies 1 from the
        // emitter at 10 and turns like the first case.
        if (test.emitterTranslation != Vector3f::zero)
            f.SetEmitter(RotationAboutZ(0.0f, 1.0f, test.emitterTranslation));
        if (test.speedModifier != 0.0f)
            f.SetSpeedModifiers(test.speedModifier);
        // Both ends are equal, so the draw has no influence and the pass writes exactly the value
        // of the case. With 0 there is no array and the curve goes unused.
        f.module.speedModifier.Reset(kMinMaxCurveTwoScalars, test.speedModifier);
        f.module.speedModifier.minScalar = test.speedModifier;
        f.module.orbitalZ.Reset(kMinMaxCurveScalar, test.orbitalZ);
        f.module.radial.Reset(kMinMaxCurveScalar, test.radial);
        f.module.orbitalOffsetX.Reset(kMinMaxCurveScalar, test.centre.x);
        f.SetPosition(0, test.position);
        f.Step(0.5f);
        ExpectNear(test.expected, f.Animated(0), 1e-6f * 4.0f, test.name);
    }

    // Each lane turns by its own step, as new particles do over their share of the emission step.
    {
        VelocityFixture lanes;
        lanes.module.orbitalZ.Reset(kMinMaxCurveScalar, kPi);
        // Four different steps in one group; a kernel that took the first lane's step for the rest
        // would fail in the other three.
        const float steps[4] = { 0.5f, 0.25f, 0.1f, 1.0f };
        for (size_t index = 0; index < 4; ++index)
            lanes.SetPosition(index, Vector3f(1.0f, 0.0f, 0.0f));
        lanes.module.Update(lanes.settings, lanes.state, lanes.particles, 0, 4, Float4 { steps[0], steps[1], steps[2], steps[3] });
        for (size_t index = 0; index < 4; ++index)
        {
            const float angle = kPi * steps[index];
            // Displacement on the unit circle divided by the step: the first lane gives (-2, 2),
            // and the last, half a turn in 1 s, gives (-2, 0).
            const Vector3f expected((std::cos(angle) - 1.0f) / steps[index], std::sin(angle) / steps[index], 0.0f);
            ExpectNear(expected, lanes.Animated(index), 1e-5f, "lane " + std::to_string(index));
        }
    }

    // The integration (times the modifier and dt) carries the particle a quarter turn.
    VelocityFixture f;
    f.SetSpeedModifiers(2.0f);
    f.module.speedModifier.Reset(kMinMaxCurveScalar, 2.0f);
    f.module.orbitalZ.Reset(kMinMaxCurveScalar, kPi * 0.5f);
    f.SetPosition(0, Vector3f(1.0f, 0.0f, 0.0f));
    f.Step(0.5f);
    // The angle is pi / 2 * 2 * 0.5, a quarter turn, and the stored velocity is (-1, 1, 0).
    // Multiplied by modifier 2 and 0.5 s it moves (1, 0, 0) exactly to (0, 1, 0), which shows that
    // dividing by the modifier in the pass and multiplying in the integration cancel out.
    IntegrateAndAge(f.particles, 0, SplatFloat4(0.5f), false, nullptr);
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), f.Position(0), 1e-6f, "after the integration");
}

namespace
{
// The orbital pass for one particle, in double precision, each curve in its own variant.
Vector3f ReferenceOrbitalVelocity(VelocityModule& module, const ParticleArrays& particles, size_t index, float dt)
{
    const float t = particles.agePercent[index] * 0.01f;
    const uint32_t seed = particles.seed[index];
    MinMaxCurve* const orbital[3] = { &module.orbitalX, &module.orbitalY, &module.orbitalZ };
    MinMaxCurve* const offset[3] = { &module.orbitalOffsetX, &module.orbitalOffsetY, &module.orbitalOffsetZ };
    // Without the array the factor is 1, so the formulas below need no second form.
    const double s = particles.usesSpeedModifier ? particles.speedModifier[index] : 1.0;
    double angle[3], p[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // The angle covers the whole step and includes the modifier, as the particle's real path
        // does.
        angle[axis] = EvaluateMinMaxCurve(*orbital[axis], t, ParticleRandomValue(seed, kVelocityOrbitalSalt, axis + 1)) * s * dt;
        // Taken relative to the centre, because turn and push both act around it. The offsets draw
        // with their own salt and so are independent of the angular speeds.
        p[axis] = particles.position[axis][index] - EvaluateMinMaxCurve(*offset[axis], t, ParticleRandomValue(seed, kVelocityOffsetSalt, axis + 1));
    }
    const double rho = EvaluateMinMaxCurve(module.radial, t, ParticleRandomValue(seed, kVelocityRadialSalt, 1)) * s;
    const double sx = std::sin(angle[0]), cx = std::cos(angle[0]);
    const double sy = std::sin(angle[1]), cy = std::cos(angle[1]);
    const double sz = std::sin(angle[2]), cz = std::cos(angle[2]);
    // The turn about z is applied first, then x, then y. With only the z angle set to 90 degrees,
    // (1, 0, 0) becomes (0, 1, 0). Another order would agree for a single axis and differ as soon
    // as two angles are nonzero.
    double q[3] = { (cy * cz + sx * sy * sz) * p[0] + (sx * sy * cz - cy * sz) * p[1] + cx * sy * p[2],
        cx * sz * p[0] + cx * cz * p[1] - sx * p[2], (sx * cy * sz - sy * cz) * p[0] + (sx * cy * cz + sy * sz) * p[1] + cx * cy * p[2] };
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
    double v[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // The push follows the direction after the turn. At the centre there is no direction, so
        // the point is left alone instead of dividing by 0.
        const double pushed = length > 1e-15 ? q[axis] + rho * dt * q[axis] / length : q[axis];
        // Turns the displacement back into a velocity. The integration multiplies by step and
        // modifier, so both are divided out here; the modifier must not be 0.
        v[axis] = (pushed - p[axis]) / dt / s;
    }
    return Vector3f(float(v[0]), float(v[1]), float(v[2]));
}

// Names the kind of each curve separately, so that a case can mix kinds within the angular group
// or the offset group.
struct OrbitalCase
{
    MinMaxCurveEvalClass orbital[3];
    MinMaxCurveEvalClass offset[3];
    MinMaxCurveEvalClass radial;
    bool speedModified;
};

void ExpectOrbitalMatchesReference(const OrbitalCase& test, const std::string& name)
{
    VelocityFixture f(7);
    if (test.speedModified)
    {
        f.SetSpeedModifiers(1.0f);
        // Values from 0.5 to 2.25, a different one for each lane. Eight are written for seven
        // particles because the second group is read whole.
        for (size_t index = 0; index < 8; ++index)
            f.particles.speedModifier.data()[index] = 0.5f + 0.25f * float(index);
    }
    MinMaxCurve* const orbital[3] = { &f.module.orbitalX, &f.module.orbitalY, &f.module.orbitalZ };
    MinMaxCurve* const offset[3] = { &f.module.orbitalOffsetX, &f.module.orbitalOffsetY, &f.module.orbitalOffsetZ };
    for (int axis = 0; axis < 3; ++axis)
    {
        // The base differs by axis (0.7, 1.3, 1.9 for the speeds and 0.3, -0.1, -0.5 for the
        // centre), so swapped axes cannot cancel out.
        MakeCurve(*orbital[axis], test.orbital[axis], 0.7f + 0.6f * float(axis));
        MakeCurve(*offset[axis], test.offset[axis], 0.3f - 0.4f * float(axis));
    }
    MakeCurve(f.module.radial, test.radial, 0.8f);
    for (size_t index = 0; index < 7; ++index)
    {
        f.SetPosition(index, Vector3f(1.0f + 0.3f * float(index), -0.5f * float(index), 0.2f * float(index) - 0.4f));
        // Ages from 5 to 95 percent in steps of 15.
        f.particles.agePercent[index] = 5.0f + 15.0f * float(index);
    }
    const float dt = 0.1f;
    ParticleArrays& particles = f.particles;
    // The speed-modifier pass is not part of this comparison.
    const bool uses = particles.usesSpeedModifier;
    // Identity both ways, so that local and simulation space coincide and the reference needs no
    // transforms.
    const Vector4f identity[4] = { Vector4f(1, 0, 0, 0), Vector4f(0, 1, 0, 0), Vector4f(0, 0, 1, 0), Vector4f(0, 0, 0, 0) };
    // Called directly because Update would first overwrite the modifiers set above with those of
    // the module's own curve.
    AddOrbitalVelocity(f.module, particles, 0, particles.Count(), identity, identity, SplatFloat4(dt));
    ASSERT_EQ(uses, particles.usesSpeedModifier);
    for (size_t index = 0; index < 7; ++index)
    {
        const Vector3f expected = ReferenceOrbitalVelocity(f.module, particles, index, dt);
        // The tolerance grows with the length of the expected velocity, as the rounding of single
        // precision does.
        ExpectNear(expected, f.Animated(index), 2e-4f * (1.0f + Magnitude(expected)), name + ", particle " + std::to_string(index));
    }
}
}

TEST(VelocityModuleOrbital, EveryKernelOfTheFamilyAgreesWithAPerParticleReference)
{
    const MinMaxCurveEvalClass variants[] = { kMinMaxCurveEvalConstant, kMinMaxCurveEvalTwoConstants, kMinMaxCurveEvalTwoOptimizedCurves,
        kMinMaxCurveEvalOptimizedCurve, kMinMaxCurveEvalCurve };
    int leaf = 0;
    for (MinMaxCurveEvalClass o : variants)
        for (MinMaxCurveEvalClass offset : variants)
            for (MinMaxCurveEvalClass radial : variants)
            {
                // Odd combinations use speed modifiers. Each radial run has five entries, so the
                // alternation shifts from run to run and a given radial kind is met both with and
                // without them.
                const OrbitalCase test { { o, o, o }, { offset, offset, offset }, radial, leaf % 2 == 1 };
                ExpectOrbitalMatchesReference(test, "leaf " + std::to_string(leaf) + " (" + std::to_string(o) + ", " + std::to_string(offset) + ", "
                    + std::to_string(radial) + ")");
                ++leaf;
            }
    // Five kinds in three places give 5 * 5 * 5 = 125, which proves that no combination was left
    // out.
    EXPECT_EQ(125, leaf);
}

TEST(VelocityModuleOrbital, GroupCurvesInAnotherModeThanTheirLeadAreReadInTheirOwn)
{
    const MinMaxCurveEvalClass C = kMinMaxCurveEvalConstant, K = kMinMaxCurveEvalTwoConstants, T = kMinMaxCurveEvalTwoOptimizedCurves,
                               P = kMinMaxCurveEvalOptimizedCurve, G = kMinMaxCurveEvalCurve;
    // Each row lists the three angular curves, the three offsets, the radial curve and whether
    // modifiers are used. The orbital groups, unlike the linear one, accept different modes, so
    // the first curve's kind must not decide how the others are read.
    const OrbitalCase cases[] = {
        { { C, K, G }, { C, C, C }, C, false },  // a constant lead over a random and a keyed curve
        { { T, P, P }, { C, C, C }, C, false },  // two curves leading single curves without a min curve
        { { G, C, T }, { P, T, K }, K, true },
        { { C, C, C }, { T, C, P }, G, false },
        { { K, K, C }, { G, G, C }, P, true },
    };
    int index = 0;
    for (const OrbitalCase& test : cases)
        ExpectOrbitalMatchesReference(test, "mixed case " + std::to_string(index++));

    // The linear group refuses mixed modes but reads same-mode curves of mixed optimized state.
    VelocityFixture f(5);
    MakeCurve(f.module.x, kMinMaxCurveEvalOptimizedCurve, 1.0f);
    f.module.y.Reset(kMinMaxCurveSingleCurve, 2.0f);
    // With these four keys y stays unoptimized, as asserted below, while x and z are optimized.
    // All three are single curves, so Update does not refuse them.
    AssignKeys(f.module.y.GetMaxCurve(), { Keyframe(0.0f, 1.0f), Keyframe(0.3f, 2.0f), Keyframe(0.6f, 0.5f), Keyframe(1.0f, 1.5f) });
    f.module.y.SetOptimized(f.module.y.BuildCurves());
    MakeCurve(f.module.z, kMinMaxCurveEvalOptimizedCurve, 3.0f);
    ASSERT_FALSE(f.module.y.IsOptimized());
    for (size_t i = 0; i < 5; ++i)
        f.particles.agePercent[i] = 20.0f * float(i);
    f.Step(0.1f);
    for (size_t i = 0; i < 5; ++i)
    {
        const float t = f.particles.agePercent[i] * 0.01f;
        // y is checked against its own keys: reading it like its optimized neighbours would give
        // other values.
        EXPECT_NEAR(EvaluateMinMaxCurve(f.module.y, t, 0.0f), f.particles.animatedVelocity[1][i], 1e-5f) << i;
        EXPECT_NEAR(EvaluateMinMaxCurve(f.module.z, t, 0.0f), f.particles.animatedVelocity[2][i], 1e-5f) << i;
    }
}

TEST(VelocityModuleOrbital, SkippedOnlyWhenEveryAngularAndRadialSpeedIsZero)
{
    // The offsets alone do nothing.
    VelocityFixture skipped;
    // A centre 5 units away would give a clearly visible velocity if there were any turn or push.
    skipped.module.orbitalOffsetX.Reset(kMinMaxCurveScalar, 5.0f);
    skipped.SetPosition(0, Vector3f(1.0f, 2.0f, 3.0f));
    skipped.Step(0.1f);
    EXPECT_EQ(Vector3f::zero, skipped.Animated(0));

    // Radial between 0.5 and 0: every particle pushed by its own share of up to 0.5.
    VelocityFixture f(8);
    // The scalar is 0 here and only minScalar is not, so a skip that looked at scalars alone would
    // lose the push.
    f.module.radial.Reset(kMinMaxCurveTwoScalars, 0.0f);
    f.module.radial.minScalar = 0.5f;
    for (size_t index = 0; index < 8; ++index)
        f.SetPosition(index, Vector3f(0.0f, 2.0f, 0.0f));
    f.Step(0.1f);
    for (size_t index = 0; index < 8; ++index)
    {
        const float r = ParticleRandomValue(f.particles.seed[index], kVelocityRadialSalt, 1);
        // The value runs from minScalar 0.5 down to scalar 0 as the draw grows, and at (0, 2, 0)
        // away from the centre means along positive y.
        ExpectNear(Vector3f(0.0f, 0.5f - 0.5f * r, 0.0f), f.Animated(index), 1e-5f, "radial " + std::to_string(index));
    }

    // Angular speeds drawn between two zeros: the pass runs and adds 0.
    VelocityFixture zero;
    zero.module.orbitalX.Reset(kMinMaxCurveTwoScalars, 0.0f);
    zero.SetPosition(0, Vector3f(1.0f, 2.0f, 3.0f));
    zero.Step(0.1f);
    ExpectNear(Vector3f::zero, zero.Animated(0), 1e-6f, "two zero constants");
}

TEST(VelocityModuleProcedural, ParticlesMoveByTheIntegralOfTheirAge)
{
    // x constant 2 at half of a 3 s life.
    VelocityFixture f;
    f.module.x.Reset(kMinMaxCurveScalar, 2.0f);
    f.particles.agePercent[0] = 50.0f;
    f.particles.invStartLifetime[0] = 1.0f / 3.0f;
    f.module.IntegrateProcedural(f.settings, f.state, f.particles);
    // Half of 3 s is 1.5 s, and 1.5 s at 2 units per second gives 3.
    ExpectNear(Vector3f(3.0f, 0.0f, 0.0f), f.Position(0), 1e-5f, "position");
    ExpectNear(Vector3f(2.0f, 0.0f, 0.0f), f.Animated(0), 1e-6f, "velocity");

    // Two constants in a world system turned a quarter about z: the step's own random values.
    VelocityFixture world(5), stepped(5);
    // The same setup twice: one is taken straight to its age, the other steps, and their
    // velocities must agree.
    for (VelocityFixture* g : { &world, &stepped })
    {
        g->SetEmitter(RotationAboutZ(0.25f, 1.0f, Vector3f(4.0f, 0.0f, 0.0f)));
        g->module.x.Reset(kMinMaxCurveTwoScalars, 4.0f);
        g->module.x.minScalar = 0.0f;
        // y and z are 0 but still need the mode of x, or the stepped fixture's Update would refuse
        // the curves.
        g->module.y.Reset(kMinMaxCurveTwoScalars, 0.0f);
        g->module.z.Reset(kMinMaxCurveTwoScalars, 0.0f);
        for (size_t index = 0; index < 5; ++index)
        {
            g->particles.agePercent[index] = 50.0f;
            // A lifetime of 2 s at 50 percent is 1 s of age, so displacement and velocity have the
            // same number.
            g->particles.invStartLifetime[index] = 0.5f;
        }
    }
    world.module.IntegrateProcedural(world.settings, world.state, world.particles);
    stepped.Step(0.1f);
    for (size_t index = 0; index < 5; ++index)
    {
        const float vx = 4.0f * ParticleRandomValue(world.particles.seed[index], kVelocityLinearSalt, 1);
        // The quarter turn takes x to y. The emitter's offset of 4 must not appear, since a
        // displacement has no position.
        ExpectNear(Vector3f(0.0f, vx, 0.0f), world.Position(index), 1e-5f, "turned displacement " + std::to_string(index));
        ExpectNear(stepped.Animated(index), world.Animated(index), 1e-6f, "the step's velocity " + std::to_string(index));
    }

    // An axis in another mode than x is integrated in its own: y a flat curve at 3 over 1 s of age.
    VelocityFixture mixed;
    // x stays a constant, so Update would refuse this module; IntegrateProcedural has no such
    // condition.
    mixed.module.y.Reset(kMinMaxCurveSingleCurve, 1.0f);
    // Constant 3 written as a curve: over 1 s the displacement and the velocity are both 3.
    AssignKeys(mixed.module.y.GetMaxCurve(), { Keyframe(0.0f, 3.0f), Keyframe(1.0f, 3.0f) });
    mixed.module.y.SetOptimized(mixed.module.y.BuildCurves());
    mixed.particles.agePercent[0] = 50.0f;
    mixed.particles.invStartLifetime[0] = 0.5f;
    mixed.module.IntegrateProcedural(mixed.settings, mixed.state, mixed.particles);
    ExpectNear(Vector3f(0.0f, 3.0f, 0.0f), mixed.Position(0), 1e-5f, "own mode");
    ExpectNear(Vector3f(0.0f, 3.0f, 0.0f), mixed.Animated(0), 1e-5f, "own mode velocity");
}

TEST(VelocityModuleBounds, TheBoxOfTheLinearCurvesOverTheDuration)
{
    struct Case
    {
        const char* name;
        bool inWorldSpace;
        Vector3f min;
        Vector3f max;
    };
    // In local space the matrix is ignored: 2 * 3 = 6 along x and -1 * 3 = -3 along y. In world
    // space the quarter turn makes x from -y, giving 0 to 3, and y from x, giving 0 to 6, while
    // the translation of 5 leaves no mark.
    const Case cases[] = {
        { "local", false, Vector3f(0.0f, -3.0f, 0.0f), Vector3f(6.0f, 0.0f, 0.0f) },
        { "world: turned, not moved", true, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 6.0f, 0.0f) },
    };
    for (const Case& test : cases)
    {
        VelocityModule module(kMemParticles);
        module.x.Reset(kMinMaxCurveScalar, 2.0f);
        module.y.Reset(kMinMaxCurveScalar, -1.0f);
        module.inWorldSpace = test.inWorldSpace;
        const MinMaxAABB box = module.CalculateVelocityBounds(RotationAboutZ(0.25f, 1.0f, Vector3f(5.0f, 5.0f, 5.0f)), 3.0f);
        ExpectNear(test.min, box.m_Min, 1e-5f, std::string(test.name) + " min");
        ExpectNear(test.max, box.m_Max, 1e-5f, std::string(test.name) + " max");
    }
}

namespace
{
typedef ParticleModuleBindingTest VelocityBindingTest;
}

TEST_F(VelocityBindingTest, EnabledAndCurveScalarsByName)
{
    VelocityModule& module = m_System->GetModules().velocity;
    // The sign is irrelevant to a flag: -0.5 switches it on, while a value as close to 0 as 0.0005
    // switches it off.
    m_Binding.SetFloat(*m_System, "VelocityModule.enabled", -0.5f);
    EXPECT_TRUE(module.enabled);
    m_Binding.SetFloat(*m_System, "VelocityModule.enabled", 0.0005f);
    EXPECT_FALSE(module.enabled);

    m_Binding.SetFloat(*m_System, "VelocityModule.orbitalOffsetY.minScalar", 4.5f);
    // Only curve 7 may have changed. Curve 10 shows 1 because Reset gives the speed modifier 1 in
    // minScalar as well.
    for (int32_t k = 0; k < VelocityModule::kCurveCount; ++k)
        EXPECT_EQ(k == 7 ? 4.5f : (k == 10 ? 1.0f : 0.0f), module.CurveAt(k).minScalar) << k;
    VelocityModulePropertyBindings binding;
    // Index 16 is 2 * 7 + 2, the minScalar just written; 15 is the scalar of the same curve and
    // still 0.
    EXPECT_EQ(4.5f, binding.GetFloat(*m_System, 16));
    EXPECT_EQ(0.0f, binding.GetFloat(*m_System, 15));

    // Past the table: reads 0, writes nothing (the UV table alike).
    module.speedModifier.minScalar = 2.0f;
    // The last row has index 22, so 23 is the first one outside. Decoded it would mean curve 11,
    // which does not exist, so the binding has to stop it.
    binding.SetFloat(*m_System, 23, 9.0f);
    binding.SetFloat(*m_System, -1, 9.0f);
    EXPECT_EQ(0.0f, binding.GetFloat(*m_System, 23));
    EXPECT_EQ(2.0f, module.speedModifier.minScalar);
    UVModulePropertyBindings uv;
    UVModule& sheet = m_System->GetModules().uv;
    sheet.startFrame.minScalar = 0.25f;
    // This table has the flag and two curves, indices 0 to 4, so 5 is the first one outside.
    uv.SetFloat(*m_System, 5, 0.5f);
    EXPECT_EQ(0.0f, uv.GetFloat(*m_System, 5));
    EXPECT_EQ(0.25f, sheet.startFrame.minScalar);

    // Unlike the velocity scalars, these are limited when written: 1.5 comes down to just below 1,
    // and the -2 below is raised to 0.
    m_Binding.SetFloat(*m_System, "UVModule.frameOverTime.scalar", 1.5f);
    EXPECT_EQ(0.9999f, sheet.frameOverTime.scalar);
    m_Binding.SetFloat(*m_System, "UVModule.startFrame.minScalar", -2.0f);
    EXPECT_EQ(0.0f, sheet.startFrame.minScalar);
}

TEST_F(VelocityBindingTest, ScalarWritesKeepTheOptimizedBitOfTheNewState)
{
    VelocityModule& module = m_System->GetModules().velocity;
    module.radial.Reset(kMinMaxCurveSingleCurve, 1.0f);
    module.x.Reset(kMinMaxCurveScalar, 1.0f);
    // A constant has no optimized curve, so the bit is wrong on purpose; the property write below
    // has to put it right.
    module.x.SetOptimized(true);  // stale
    // The curve object stays the same and only its scale changes, so it must still be optimized
    // and already evaluate with the new factor.
    m_Binding.SetFloat(*m_System, "VelocityModule.radial.scalar", 3.0f);
    m_Binding.SetFloat(*m_System, "VelocityModule.x.scalar", 2.0f);
    EXPECT_EQ(3.0f, module.radial.scalar);
    EXPECT_TRUE(module.radial.IsOptimized());
    EXPECT_EQ(1.5f, EvaluateMinMaxCurve(module.radial, 0.5f, 0.0f));  // the default ramp, times 3
    EXPECT_FALSE(module.x.IsOptimized());
    EXPECT_EQ(2.0f, m_Binding.GetFloat(*m_System, "VelocityModule.x.scalar"));
}

namespace
{
typedef ParticleModuleBindingTest VelocitySystemTest;

// Creates the job, runs it and destroys it, so nothing is carried between frames except what the
// system holds.
void UpdateSystemOnce(ParticleSystem& system, float delta, uint32_t flags)
{
    ParticleSystemUpdateJobData* job = CreateUpdateJobData(system, delta);
    // Set between creation and update so that it is in force for this run. The frames of 0.1 s
    // used here are longer than this limit.
    job->maximumParticleTimestep = 0.05f;
    UpdateSystem(*job, flags, 0);
    DestroyUpdateJobData(job);
}
}

TEST_F(VelocitySystemTest, TheSystemsUpdateCarriesEveryParticleByTheModulesVelocity)
{
    // Stepping and procedural evaluation must put particles in the same places, so both are held
    // to the same formula.
    for (uint32_t flags : { 0u, uint32_t(kParticleUpdateProcedural) })
    {
        ParticleSystemModules& modules = m_System->GetModules();
        // Particles and recorded steps of the first pass are removed; otherwise the second would
        // start with particles made by the other kind of update.
        m_System->GetParticles().Clear();
        m_System->GetState().steps.clear();
        modules.shape.enabled = false;
        // No start speed, so the distance along x can be attributed to the module.
        modules.initial.startSpeed.Reset(kMinMaxCurveScalar, 0.0f);
        // Five frames cover 0.5 s, far less than this lifetime, so no particle dies before it is
        // checked.
        modules.initial.startLifetime.Reset(kMinMaxCurveScalar, 4.0f);
        modules.emission.rateOverTime.Reset(kMinMaxCurveScalar, 20.0f);
        modules.velocity.enabled = true;
        modules.velocity.x.Reset(kMinMaxCurveScalar, 3.0f);
        for (int frame = 0; frame < 5; ++frame)
            UpdateSystemOnce(*m_System, 0.1f, flags);
        const ParticleArrays& particles = m_System->GetParticles();
        // More than four, so that at least one particle lies beyond the first group.
        ASSERT_GT(particles.Count(), 4u) << flags;
        for (size_t index = 0; index < particles.Count(); ++index)
        {
            // Percent to share, then divided by the inverse lifetime to get seconds: 10 percent
            // with 0.25 is 0.4 s, so the particle should be at 1.2.
            const float age = particles.agePercent[index] * 0.01f / particles.invStartLifetime[index];
            EXPECT_NEAR(3.0f * age, particles.position[0][index], 1e-4f) << "flags " << flags << ", particle " << index;
            EXPECT_NEAR(0.0f, particles.position[1][index], 1e-6f) << "flags " << flags << ", particle " << index;
        }
    }
    // The estimated box holds the whole lifetime's travel.
    m_System->GetState().m_IsProcedural = true;
    UpdateSystemOnce(*m_System, 0.1f, kParticleUpdateProcedural);
    // 3 units per second over the 4 s lifetime is 12, although no particle has come that far yet.
    EXPECT_LE(12.0f, m_System->GetState().boundsMax.x);
}

TEST_F(VelocityBindingTest, EveryRowIsFoundByTheCrcOfItsNameAtTheIndexOfItsCurve)
{
    const char* curves[] = { "x", "y", "z", "orbitalX", "orbitalY", "orbitalZ", "orbitalOffsetX", "orbitalOffsetY", "orbitalOffsetZ", "radial",
        "speedModifier" };
    const char* sheetCurves[] = { "frameOverTime", "startFrame" };
    struct Table
    {
        const char* module;
        // Has to follow the curve order of the module, because the position in this list is the k
        // the expected index is computed from.
        const char* const* curves;
        int32_t curveCount;
    };
    for (const Table& table : { Table { "VelocityModule", curves, 11 }, Table { "UVModule", sheetCurves, 2 } })
    {
        // The entry of the flag serves as the reference: the curve rows of the same module must
        // carry the same binding.
        const BoundPropertyEntry* enabled = m_Binding.FindEntry(ParticlePropertyKey((std::string(table.module) + ".enabled").c_str()));
        ASSERT_NE(nullptr, enabled) << table.module;
        EXPECT_EQ(0, enabled->index);
        EXPECT_EQ(&PlainTypes::Bool, enabled->valueType);
        for (int32_t k = 0; k < table.curveCount; ++k)
        {
            for (int32_t half = 0; half < 2; ++half)
            {
                const std::string name = std::string(table.module) + "." + table.curves[k] + (half == 0 ? ".scalar" : ".minScalar");
                const BoundPropertyEntry* entry = m_Binding.FindEntry(ParticlePropertyKey(name.c_str()));
                ASSERT_NE(nullptr, entry) << name;
                // For orbitalOffsetY, k is 7: its scalar is expected at 15 and its minScalar at
                // 16.
                EXPECT_EQ(2 * k + 1 + half, entry->index) << name;
                EXPECT_EQ(enabled->binding, entry->binding) << name;
                EXPECT_EQ(&PlainTypes::Float, entry->valueType) << name;
            }
        }
    }
}
