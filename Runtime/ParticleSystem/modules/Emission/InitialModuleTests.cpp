/*
 * Checks the module's three duties with GoogleTest: reading and writing its stored form, filling
 * start values, and applying gravity. The serialization tests wrap a module in a small node, turn
 * it into bytes and read it back, either directly or through a type tree that describes an older
 * layout. The emission tests fix the seed of the module's generator, emit into particle arrays or
 * script records, and compare the lanes with values worked out by hand or with a second generator
 * advanced in step. That makes the number and order of draws part of what is tested: an extra draw
 * in the module shifts the values that follow it.
 */
#include "Runtime/ParticleSystem/modules/Emission/InitialModule.h"

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Gives the serialization helpers a root object that owns its module. Transfer forwards without
// adding a field, so the bytes start directly with the module's own data.
struct InitialNode
{
    InitialModule module { kMemParticles };
    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// The fields whose stored form older versions had differently.
struct OldInitialNode
{
    // Passed to SetVersion, so it decides which conversions the module runs when it reads these
    // bytes back.
    int32_t version = 1;
    bool enabled = true;
    float gravityModifier = 0.5f;
    // When false the field is left out of both the bytes and the type tree, which is how a node
    // without stored gravity is imitated.
    bool storesGravity = true;
    float inheritVelocity = 0.3f;
    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The field names have to match those the module asks for, because the converting read
        // finds fields through the type tree.
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        // The flag takes one byte; aligning after it puts the following float back on a four-byte
        // boundary.
        transfer.Align();
        if (storesGravity)
            transfer.Transfer(gravityModifier, "gravityModifier");
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};

// Reads stored data laid out as `stored` says into a module held elsewhere.
struct InitialModuleRef
{
    // A reference, so the target can be a member of a larger object, such as the initial module
    // inside ParticleSystemModules. It must outlive the read.
    InitialModule& module;
    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// Writes `stored`, then reads it into `module` as data of a foreign layout. The ASSERT ends only
// this helper when the read fails; the calling test goes on and its own expectations run.
void ReadConverted(OldInitialNode& stored, InitialModule& module)
{
    // Bytes and tree are both made from the same `stored`, so they describe the same layout.
    // Changing version or storesGravity between the two steps would make them disagree.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    InitialModuleRef read { module };
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}

// Compares floats exactly, since a round trip must not alter a value. It covers just the fields
// listed here; a field added to the module needs its own line to be checked.
void ExpectSameModule(const InitialNode& expected, const InitialNode& actual)
{
    const InitialModule& a = expected.module;
    const InitialModule& b = actual.module;
    EXPECT_EQ(a.startLifetime.scalar, b.startLifetime.scalar);
    EXPECT_EQ(a.startSpeed.GetMode(), b.startSpeed.GetMode());
    EXPECT_EQ(a.startSpeed.minScalar, b.startSpeed.minScalar);
    EXPECT_EQ(a.startColor.maxColor.g, b.startColor.maxColor.g);
    EXPECT_EQ(a.startSizeZ.scalar, b.startSizeZ.scalar);
    EXPECT_EQ(a.startRotationY.scalar, b.startRotationY.scalar);
    EXPECT_EQ(a.randomizeRotationDirection, b.randomizeRotationDirection);
    EXPECT_EQ(a.maxNumParticles, b.maxNumParticles);
    EXPECT_EQ(a.size3D, b.size3D);
    EXPECT_EQ(a.rotation3D, b.rotation3D);
    EXPECT_EQ(a.gravityModifier.scalar, b.gravityModifier.scalar);
}
}

TEST(InitialModule, EverySerializerKeepsTheStartValues)
{
    // The values chosen lie inside their clamping ranges, otherwise the clamp after the transfer
    // would change them and the comparison would fail. Flags and counts differ from their
    // defaults, so a field that is skipped shows up.
    InitialNode node;
    InitialModule& module = node.module;
    module.startLifetime.Reset(kMinMaxCurveScalar, 2.0f);
    module.startSpeed.Reset(kMinMaxCurveTwoScalars, 3.0f);
    module.startSpeed.minScalar = -1.0f;
    module.startColor.maxColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    module.startSizeZ.Reset(kMinMaxCurveScalar, 4.0f);
    module.startRotationY.Reset(kMinMaxCurveScalar, 0.5f);
    module.randomizeRotationDirection = 0.25f;
    module.maxNumParticles = 77;
    module.size3D = true;
    module.rotation3D = true;
    module.gravityModifier.Reset(kMinMaxCurveScalar, -2.0f);
    CheckThroughEverySerializer(node, ExpectSameModule);
}

// Each value is put outside its range, on one side or the other, and the module read back must
// hold the nearest limit.
TEST(InitialModule, StoredValuesAreClampedAndTheModuleIsWrittenEnabled)
{
    InitialNode stored;
    InitialModule& module = stored.module;
    module.startLifetime.Reset(kMinMaxCurveScalar, 0.0f);
    module.startSize.Reset(kMinMaxCurveScalar, -2.0f);
    module.startRotation.Reset(kMinMaxCurveScalar, 2000.0f);
    module.startSpeed.Reset(kMinMaxCurveScalar, 3e5f);
    module.randomizeRotationDirection = 2.0f;
    module.maxNumParticles = -5;
    module.enabled = false;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    // The enabled flag is the first field transferred, hence byte 0.
    EXPECT_EQ(1, bytes[0]);  // enabled is stored true whatever it held

    InitialNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    // The floor above zero keeps the inverse lifetime held by the particle arrays finite: 1 /
    // 0.0001 is 10000. minScalar gets the same floor even in scalar mode.
    EXPECT_FLOAT_EQ(0.0001f, read.module.startLifetime.scalar);
    EXPECT_FLOAT_EQ(0.0001f, read.module.startLifetime.minScalar);
    EXPECT_EQ(0.0f, read.module.startSize.scalar);
    // 100000 degrees in radians: 100000 x pi / 180 = 1745.3292. The 2000 stored above is over it.
    EXPECT_FLOAT_EQ(1745.3292f, read.module.startRotation.scalar);
    EXPECT_EQ(100000.0f, read.module.startSpeed.scalar);
    EXPECT_EQ(1.0f, read.module.randomizeRotationDirection);
    EXPECT_EQ(0, read.module.maxNumParticles);
}

// Reading and writing treat the flag differently: a stored false is kept on read, while a write
// puts true. A disabled module therefore comes back enabled after a round trip.
TEST(InitialModule, AStoredDisabledFlagIsReadButNotWrittenBack)
{
    OldInitialNode stored;
    // Version 3 keeps the conversions for older data out of the way. Gravity is still stored as a
    // plain float here, and the test does not look at it.
    stored.version = 3;
    stored.enabled = false;
    InitialModule module(kMemParticles);
    ReadConverted(stored, module);
    EXPECT_FALSE(module.enabled);
    InitialNode written;
    written.module.enabled = false;
    EXPECT_EQ(1, WriteBinaryBytes(written)[0]);
}

TEST(InitialModule, OlderNodesConvertGravityAndInheritVelocity)
{
    struct Case { int32_t version; bool storesGravity; float inherit; MinMaxCurveMode gravityMode; float gravity; float oldInherit; bool inheritEnabled; };
    // Version 2 ignores the stored inheritVelocity, and a missing gravity reads as 0. In version 1
    // the value 0.3 is kept and turns the other module on, 0 leaves it off, and -1 is kept but
    // does not turn it on either.
    const Case cases[] = {
        { 2, true, 0.3f, kMinMaxCurveScalar, 0.5f, 0.0f, false },
        { 2, false, 0.3f, kMinMaxCurveScalar, 0.0f, 0.0f, false },
        { 1, true, 0.3f, kMinMaxCurveScalar, 0.5f, 0.3f, true },
        { 1, true, 0.0f, kMinMaxCurveScalar, 0.5f, 0.0f, false },
        { 1, true, -1.0f, kMinMaxCurveScalar, 0.5f, -1.0f, false },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.version << " " << test.inherit);
        OldInitialNode stored;
        stored.version = test.version;
        stored.storesGravity = test.storesGravity;
        stored.inheritVelocity = test.inherit;
        // The full set of modules is needed because the old value is read by one module and ends
        // up in the curve of another.
        ParticleSystemModules modules(kMemParticles);
        ReadConverted(stored, modules.initial);
        EXPECT_EQ(test.gravityMode, modules.initial.gravityModifier.GetMode());
        EXPECT_EQ(test.gravity, modules.initial.gravityModifier.scalar);
        EXPECT_EQ(test.oldInherit, modules.initial.oldInheritVelocity);
        // Has to follow the read, which fills oldInheritVelocity.
        modules.ApplyOldInheritVelocity();
        EXPECT_EQ(test.inheritEnabled, modules.inheritVelocity.enabled);
        if (test.inheritEnabled)
        {
            EXPECT_EQ(kMinMaxCurveScalar, modules.inheritVelocity.m_Curve.GetMode());
            EXPECT_FLOAT_EQ(test.inherit, modules.inheritVelocity.m_Curve.scalar);
        }
    }
}

namespace
{
// `count` new particles from an identity emitter at normalized time 0.
void Emit(InitialModule& module, ParticleArrays& particles, size_t count)
{
    // Rounds the capacity up to a multiple of 32, so 10 gives 41 / 32 x 32 = 32 and 1000 gives
    // 1024. Emission works in groups of four, and 10 particles take three groups, or 12 lanes,
    // which must fit.
    particles.Reserve((count + 31) / 32 * 32);
    particles.Resize(count);
    module.InitializeParticles(particles, Matrix4x4f::identity, 0, count, 0.0f);
}
}

TEST(InitialModuleStartValues, OneSeedGivesTheSameParticlesInEverySystem)
{
    InitialModule first(kMemParticles), second(kMemParticles);
    for (InitialModule* module : { &first, &second })
    {
        module->random.SetSeed(1234);
        module->startLifetime.Reset(kMinMaxCurveTwoScalars, 4.0f);
        module->startLifetime.minScalar = 1.0f;
        module->startColor.Reset(kMinMaxGradientTwoColors);
        module->startColor.minColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    }
    ParticleArrays a(kMemParticles), b(kMemParticles);
    Emit(first, a, 10);
    Emit(second, b, 10);
    // Guards against an empty success: if the lifetimes did not vary, the two systems would agree
    // whatever the generators did.
    bool lifetimesDiffer = false;
    for (size_t index = 0; index < 10; ++index)
    {
        EXPECT_EQ(a.seed[index], b.seed[index]);
        EXPECT_EQ(a.invStartLifetime[index], b.invStartLifetime[index]);
        EXPECT_EQ(a.color[index], b.color[index]);
        // The lifetime is recovered from its stored inverse, so the range 1 to 4 gets a slack of
        // 0.001 for rounding.
        EXPECT_GE(1.0f / a.invStartLifetime[index], 0.999f);
        EXPECT_LE(1.0f / a.invStartLifetime[index], 4.001f);
        lifetimesDiffer = lifetimesDiffer || a.invStartLifetime[index] != a.invStartLifetime[0];
    }
    EXPECT_TRUE(lifetimesDiffer);
}

TEST(InitialModuleStartValues, NegativeSizesAreCutAndRotationSignsFollowTheSeed)
{
    InitialModule module(kMemParticles);
    module.random.SetSeed(7);
    module.startSize.Reset(kMinMaxCurveTwoScalars, 1.0f);
    module.startSize.minScalar = -1.0f;
    module.startRotation.Reset(kMinMaxCurveScalar, 1.0f);
    module.randomizeRotationDirection = 0.5f;
    ParticleArrays particles(kMemParticles);
    const size_t count = 1000;
    Emit(module, particles, count);
    size_t zeroSizes = 0, negated = 0;
    for (size_t index = 0; index < count; ++index)
    {
        zeroSizes += particles.startSize[0][index] == 0.0f;
        negated += particles.rotation[2][index] < 0.0f;
        EXPECT_GE(particles.startSize[0][index], 0.0f);
    }
    // Sizes run evenly from -1 to 1, so about half are cut to 0, and a share of 0.5 flips about
    // half of the rotations. The standard deviation for 1000 particles is about 16, so 80 is five
    // of them.
    EXPECT_NEAR(500.0, double(zeroSizes), 80.0);
    EXPECT_NEAR(500.0, double(negated), 80.0);

    // The sign comes from the seed alone: another start rotation keeps it.
    InitialModule again(kMemParticles);
    // The same generator seed and the same order of draws give particle k the same seed in both
    // runs, so the signs can be compared index by index.
    again.random.SetSeed(7);
    again.startSize.Reset(kMinMaxCurveTwoScalars, 1.0f);
    again.startRotation.Reset(kMinMaxCurveScalar, 3.0f);
    again.randomizeRotationDirection = 0.5f;
    ParticleArrays other(kMemParticles);
    Emit(again, other, count);
    for (size_t index = 0; index < count; ++index)
        ASSERT_EQ(particles.rotation[2][index] < 0.0f, other.rotation[2][index] < 0.0f) << index;
}

TEST(InitialModuleStartValues, PerAxisSizesCopyXWithoutSize3DAndOverridesApply)
{
    InitialModule module(kMemParticles);
    module.startSize.Reset(kMinMaxCurveScalar, 2.0f);
    // Must have no effect while size3D is false; if it were used, the y size below would be 5 x 3
    // = 15 and not 6.
    module.startSizeY.Reset(kMinMaxCurveScalar, 5.0f);
    module.startColor.maxColor = ColorRGBAf(0.5f, 1.0f, 1.0f, 1.0f);  // red 128
    module.overrides.sizeMultiplier = Vector3f(1.0f, 3.0f, 1.0f);
    module.overrides.colorMultiplier[0] = 128;
    module.overrides.lifetimeMultiplier = 2.0f;
    ParticleArrays particles(kMemParticles);
    // Gives the arrays separate y and z sizes although the module's size3D stays false, the case
    // where x has to be copied. It comes before the emission that fills them.
    particles.EnableSize3D();
    Emit(module, particles, 5);
    for (size_t index = 0; index < 5; ++index)
    {
        EXPECT_EQ(2.0f, particles.startSize[0][index]);
        EXPECT_EQ(6.0f, particles.startSize[1][index]);  // x's value, times the multiplier
        EXPECT_EQ(2.0f, particles.startSize[2][index]);
        EXPECT_EQ(64u, particles.color[index] & 0xFF);   // 128 x 128 / 255, rounded
        EXPECT_EQ(0xFFu, (particles.color[index] >> 8) & 0xFF);
        // An inverse of 0.1 is a lifetime of 10 s: the default 5 s times the multiplier 2.
        EXPECT_FLOAT_EQ(0.1f, particles.invStartLifetime[index]);
        EXPECT_EQ(1.0f, particles.velocity[2][index]);
    }
}

TEST(InitialModuleStartValues, AnIntervalBatchWritesOnlyTheGroupsStillAliveWithTheirAges)
{
    InitialModule module(kMemParticles);
    module.random.SetSeed(3);
    module.startLifetime.Reset(kMinMaxCurveScalar, 2.0f);
    ParticleArrays particles(kMemParticles);
    particles.Reserve(32);
    particles.Resize(16);

    // Eight particles 3 s and more old: nothing written, one lifetime draw per group spent.
    Rand4 expected = module.random;
    DrawRand4(expected);
    DrawRand4(expected);
    size_t running = 0;
    // The ages run from 3 to 3.7 s against a lifetime of 2 s, so both groups of four are wholly
    // past it.
    EXPECT_EQ(0u, module.InitializeIntervalBatch(particles, Matrix4x4f::identity, { 0.0f, 3.0f, 0.0f, 0.1f, 8 }, 5.0f, running));
    EXPECT_EQ(0u, running);
    // The next draws agree only if the batch left the generator two draws on; a skipped lifetime
    // draw would shift later particles.
    EXPECT_EQ(DrawRand4(expected)[0], DrawRand4(module.random)[0]);

    // Three particles 0.5, 0.75 and 1 s old of 2 s: a quarter, three eighths and half way.
    running = 4;
    EXPECT_EQ(3u, module.InitializeIntervalBatch(particles, Matrix4x4f::identity, { 1.0f, 0.5f, 0.0f, 0.25f, 3 }, 5.0f, running));
    EXPECT_EQ(7u, running);
    // agePercent runs from 0 to 100: 0.5 s of 2 s is 25.
    const float ages[] = { 25.0f, 37.5f, 50.0f };
    for (size_t lane = 0; lane < 3; ++lane)
    {
        EXPECT_NEAR(ages[lane], particles.agePercent[4 + lane], 1e-4f) << lane;
        EXPECT_FLOAT_EQ(0.5f, particles.invStartLifetime[4 + lane]);
        EXPECT_EQ(1.0f, particles.velocity[2][4 + lane]);
    }
}

TEST(InitialModuleStartValues, EmissionWithParametersFillsOnlyWhatIsNotGivenValueByValue)
{
    InitialModule module(kMemParticles), reference(kMemParticles);
    module.random.SetSeed(11);
    reference.random.SetSeed(11);
    module.startSize.Reset(kMinMaxCurveTwoScalars, 1.0f);
    module.startSize.minScalar = -1.0f;
    module.startLifetime.Reset(kMinMaxCurveScalar, 3.0f);
    // Never resized: the method takes the arrays as const and writes to the records. They only
    // tell whether per-axis rotation and size are held, which is not the case here.
    ParticleArrays particles(kMemParticles);
    Matrix4x4f emitter = Matrix4x4f::identity;
    emitter.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    emitter.Get(2, 2) = 2.0f;  // a scaled z axis: velocity keeps its length
    EmitParams params {};
    params.overridePosition = true;
    params.record.position[0] = 9.0f;
    ParticleRecord records[5] {};
    // The given values must be in each record before the call, because the method fills in only
    // what the flags in `params` do not mark as given.
    for (ParticleRecord& record : records)
        record = params.record;
    module.InitializeEmitParams(particles, emitter, params, records, 5, 0.0f);

    // Rotation, size and colour over both groups of the five records, then the seeds.
    for (int draw = 0; draw < 6; ++draw)
        DrawRand4(reference.random);
    const UInt4 seeds = DrawRand4(reference.random);
    for (size_t index = 0; index < 4; ++index)
        EXPECT_EQ(seeds[index], records[index].seed) << index;
    for (const ParticleRecord& record : records)
    {
        EXPECT_EQ(9.0f, record.position[0]);  // given
        // The default speed 1 times the z axis (0, 0, 2) as it stands. Unlike InitializeParticles,
        // this path does not normalize the direction.
        EXPECT_EQ(2.0f, record.velocity[2]);
        EXPECT_GE(record.startSize[0], 0.0f);
        // Without per-axis sizes in the arrays, y takes the value of x.
        EXPECT_EQ(record.startSize[0], record.startSize[1]);
        EXPECT_EQ(3.0f, record.remainingLifetime);
        EXPECT_EQ(3.0f, record.startLifetime);
        EXPECT_EQ(0xFFFFFFFFu, record.color);
    }

    // A given start lifetime becomes the remaining lifetime too, and draws nothing.
    params.overrideLifetime = true;
    records[0].startLifetime = 7.0f;
    module.InitializeEmitParams(particles, emitter, params, records, 1, 0.0f);
    EXPECT_EQ(7.0f, records[0].remainingLifetime);
}

TEST(InitialModuleGravity, TheVectorComesFromPhysicsOrTheStrippedDefaultWithOneWarning)
{
    InitialModule module(kMemParticles);
    // Between 3 and 0 the modifier would mostly be nonzero, yet the result is zero: GetGravity
    // looks at the scalar alone, not at minScalar.
    module.gravityModifier.Reset(kMinMaxCurveTwoScalars, 0.0f);
    module.gravityModifier.minScalar = 3.0f;
    EXPECT_EQ(Vector3f::zero, module.GetGravity(nullptr));  // scalar 0: no gravity at all

    module.gravityModifier.Reset(kMinMaxCurveScalar, 1.0f);
    LogRecorder log;
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), module.GetGravity(nullptr));
    EXPECT_EQ(Vector3f(0.0f, -9.81f, 0.0f), module.GetGravity(nullptr));
    // Matched as a prefix, so it must equal the logged text character for character, including the
    // two spaces before "of".
    const char* warning = "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.";
    // Once per process: another test may have logged it before.
    EXPECT_LE(log.WithPrefix(warning).size(), 1u);
}

TEST(InitialModuleGravity, TheStepAddsTheModifiedPullAndClearsModuleVelocity)
{
    struct Case { MinMaxCurveMode mode; float minScalar, scalar; Vector3f gravity; bool varies; };
    // The full pull is gravity x modifier x step: -10 x 2 x 0.5 = -10. With two scalars the
    // modifier lies between 0 and 2, so the pull differs per particle between 0 and -10.
    const Case cases[] = {
        { kMinMaxCurveScalar, 0.0f, 2.0f, Vector3f(0.0f, -10.0f, 0.0f), false },
        { kMinMaxCurveTwoScalars, 0.0f, 2.0f, Vector3f(0.0f, -10.0f, 0.0f), true },
        { kMinMaxCurveScalar, 0.0f, 2.0f, Vector3f(0.0f, 1e-5f, 0.0f), false },  // too weak to act
    };
    for (const Case& test : cases)
    {
        InitialModule module(kMemParticles);
        module.gravityModifier.Reset(test.mode, test.scalar);
        module.gravityModifier.minScalar = test.minScalar;
        ParticleArrays particles(kMemParticles);
        // The identity emitter sends particles along z, so the y velocity starts at 0 and later
        // holds the pull alone.
        Emit(module, particles, 8);
        for (size_t index = 0; index < 8; ++index)
            particles.animatedVelocity[0][index] = 4.0f;
        // The last argument says that no rotation modules run, so this test covers the clearing of
        // velocity but not of spin.
        module.UpdateGravity(particles, 0, 8, SplatFloat4(0.5f), test.gravity, 0.0f, false);
        // The limit is on the squared length: 1e-5 squared is 1e-10, under 1e-8, so the velocity
        // stays unchanged. The module velocity must still be cleared in that case.
        const bool weak = Dot(test.gravity, test.gravity) <= 1e-8f;
        bool varies = false;
        for (size_t index = 0; index < 8; ++index)
        {
            EXPECT_EQ(0.0f, particles.animatedVelocity[0][index]);
            const float pull = particles.velocity[1][index];
            if (!test.varies)
            {
                EXPECT_FLOAT_EQ(weak ? 0.0f : -10.0f, pull);
            }
            EXPECT_LE(pull, 0.0f);
            EXPECT_GE(pull, -10.0f);
            varies = varies || pull != particles.velocity[1][0];
        }
        EXPECT_EQ(test.varies, varies);
    }
}
