/*
 * Tests the main settings through the serializers and on their own. MainSettingsNode wraps the
 * settings in a current node, while OldMainSettingsNode writes the changed fields in their earlier
 * forms, and ReadOld feeds the second into the first through a converting read. The cases cover
 * round trips, clamping, automatic seeds, version conversion and the link between prewarm, looping
 * and start delay.
 */
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"

#include <gtest/gtest.h>

#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// The main settings as the particle system's node holds them.
struct MainSettingsNode
{
    ParticleSystemMainSettings settings { kMemParticles };
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The settings do not set a version themselves; the node has to do it before their fields
        // are transferred.
        transfer.SetVersion(5);
        settings.Transfer(transfer);
    }
};

// The node as older versions stored the fields whose form changed.
struct OldMainSettingsNode
{
    int32_t version = 1;
    // Differs from the default of 5, so a read that missed the field would show.
    float lengthInSec = 3.0f;
    float startDelay = 2.5f;
    bool moveWithTransform = true;
    // When false, the seed is missing from both the bytes and the type tree, as in a node that
    // never had the field.
    bool storesSeed = true;
    int32_t randomSeed = 0;
    int32_t scalingMode = 0;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version comes from the test case, so one struct can stand for several stored
        // versions.
        transfer.SetVersion(version);
        transfer.Transfer(lengthInSec, "lengthInSec");
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        transfer.Align();
        transfer.Transfer(scalingMode, "scalingMode");
        if (storesSeed)
            transfer.Transfer(randomSeed, "randomSeed");
    }
};

void ReadOld(OldMainSettingsNode old, MainSettingsNode& read)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    // The tree is built from the same object as the bytes, so it describes exactly the fields that
    // were written, with or without the seed.
    BuildTypeTree(old, tree);
    // A fatal assertion leaves only this helper; the calling test carries on with its own checks.
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}

void ExpectSameSettings(const MainSettingsNode& expected, const MainSettingsNode& actual)
{
    // The first argument is the expected side, so failure messages name the values the right way
    // round.
    const ParticleSystemMainSettings& a = expected.settings;
    const ParticleSystemMainSettings& b = actual.settings;
    EXPECT_EQ(a.lengthInSec, b.lengthInSec);
    EXPECT_EQ(a.simulationSpeed, b.simulationSpeed);
    EXPECT_EQ(a.stopAction, b.stopAction);
    EXPECT_EQ(a.looping, b.looping);
    EXPECT_EQ(a.prewarm, b.prewarm);
    EXPECT_EQ(a.playOnAwake, b.playOnAwake);
    EXPECT_EQ(a.useUnscaledTime, b.useUnscaledTime);
    EXPECT_EQ(a.autoRandomSeed, b.autoRandomSeed);
    EXPECT_EQ(a.useRigidbodyForVelocity, b.useRigidbodyForVelocity);
    EXPECT_EQ(a.startDelay.GetMode(), b.startDelay.GetMode());
    EXPECT_EQ(a.startDelay.scalar, b.startDelay.scalar);
    EXPECT_EQ(a.moveWithTransform, b.moveWithTransform);
    EXPECT_EQ(a.scalingMode, b.scalingMode);
    EXPECT_EQ(a.randomSeed, b.randomSeed);
}
}

TEST(ParticleSystemMainSettings, EverySerializerKeepsTheFields)
{
    MainSettingsNode node;
    ParticleSystemMainSettings& settings = node.settings;
    // Most values set here differ from the defaults of Reset, so a field that was lost on the way
    // would come back visibly wrong.
    settings.lengthInSec = 2.0f;
    settings.simulationSpeed = 3.0f;
    settings.stopAction = kStopActionDestroy;
    settings.looping = false;
    settings.useUnscaledTime = true;
    // Must be off, or the seed below would be written as 0 and the comparison would fail.
    settings.autoRandomSeed = false;
    // Has its top bit set, so it is negative as the stored int and checks that the bits come back
    // unchanged.
    settings.randomSeed = 0xDEADBEEFu;
    settings.startDelay.Reset(kMinMaxCurveTwoScalars, 1.5f);
    settings.moveWithTransform = kSimulationSpaceCustom;
    settings.scalingMode = kScalingModeHierarchy;
    CheckThroughEverySerializer(node, ExpectSameSettings);
}

TEST(ParticleSystemMainSettings, StoredValuesOutOfRangeAreClampedOnRead)
{
    // The first six values are stored, the last six are what a read must give, in the same order.
    struct Case { float lengthInSec, simulationSpeed; int32_t stopAction, space, scaling; float delay;
                  float lengthRead, speedRead; int32_t stopRead, spaceRead, scalingRead; float delayRead; };
    // The rows push most fields past opposite ends: the stop action goes from 7 to 3 in the first
    // and from -1 to 0 in the second. The delay has no upper limit, so 4 stays 4.
    const Case cases[] = {
        { 0.0f, -1.0f, 7, 5, -2, -1.0f, 0.05f, 0.0f, 3, 2, 0, 0.0f },
        { 1e9f, 250.0f, -1, -1, 9, 4.0f, 100000.0f, 100.0f, 0, 0, 2, 4.0f },
    };
    for (const Case& test : cases)
    {
        MainSettingsNode stored;
        stored.settings.lengthInSec = test.lengthInSec;
        stored.settings.simulationSpeed = test.simulationSpeed;
        stored.settings.stopAction = test.stopAction;
        stored.settings.moveWithTransform = test.space;
        stored.settings.scalingMode = test.scaling;
        stored.settings.startDelay.scalar = test.delay;
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
        // The writer corrects its own memory after writing the value it found.
        EXPECT_EQ(test.lengthRead, stored.settings.lengthInSec);

        MainSettingsNode read;
        // Reading into a fresh node shows that the reader clamps too, since the bytes still hold
        // the values out of range.
        ASSERT_TRUE(ReadBinaryBytes(read, bytes));
        EXPECT_EQ(test.lengthRead, read.settings.lengthInSec) << test.lengthInSec;
        EXPECT_EQ(test.speedRead, read.settings.simulationSpeed);
        EXPECT_EQ(test.stopRead, read.settings.stopAction);
        EXPECT_EQ(test.spaceRead, read.settings.moveWithTransform);
        EXPECT_EQ(test.scalingRead, read.settings.scalingMode);
        EXPECT_EQ(test.delayRead, read.settings.startDelay.scalar);
    }
}

TEST(ParticleSystemMainSettings, AnAutomaticSeedIsNeitherWrittenNorRead)
{
    MainSettingsNode automatic;
    automatic.settings.autoRandomSeed = true;
    automatic.settings.randomSeed = 1234;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(automatic);

    MainSettingsNode manual;
    manual.settings.autoRandomSeed = false;
    manual.settings.randomSeed = 1234;
    const dynamic_array<uint8_t> manualBytes = WriteBinaryBytes(manual);
    // Equal sizes show that an automatic seed still takes up its field.
    ASSERT_EQ(bytes.size(), manualBytes.size());
    int32_t storedSeed = -1;
    // The seed is the last field transferred, so it is the last four bytes of the node.
    memcpy(&storedSeed, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(0, storedSeed);

    MainSettingsNode read;
    // A marker value: the manual read must replace 77 with 1234, while the automatic read below
    // must leave its 77 alone although 0 is stored.
    read.settings.randomSeed = 77;
    ASSERT_TRUE(ReadBinaryBytes(read, manualBytes));
    EXPECT_EQ(1234u, read.settings.randomSeed);
    MainSettingsNode readAutomatic;
    readAutomatic.settings.randomSeed = 77;
    ASSERT_TRUE(ReadBinaryBytes(readAutomatic, bytes));
    EXPECT_EQ(77u, readAutomatic.settings.randomSeed);
}

TEST(ParticleSystemMainSettings, OlderNodesConvertTheirChangedFields)
{
    struct Case
    {
        int32_t version;
        bool storesSeed;
        int32_t seed;
        bool moveWithTransform;
        bool autoSeed;
        uint32_t seedRead;
        int32_t spaceRead;
        int32_t scalingRead;
        int32_t delayMode;  // -1: the delay was not converted
    };
    // Version 1 forces shape scaling although the node stores 0. Up to version 3 a seed of 0, or
    // none, means automatic and 1234 means manual. In version 4 the seed follows autoRandomSeed,
    // which the old node lacks and which therefore keeps its default of true, so the stored 1234
    // is dropped and 99 stays.
    const Case cases[] = {
        { 1, true, 0, true, true, 0, kSimulationSpaceLocal, kScalingModeShape, kMinMaxCurveScalar },
        { 3, true, 0, false, true, 0, kSimulationSpaceWorld, kScalingModeHierarchy, -1 },
        { 3, true, 1234, true, false, 1234, kSimulationSpaceLocal, kScalingModeHierarchy, -1 },
        { 3, false, 0, true, true, 0, kSimulationSpaceLocal, kScalingModeHierarchy, -1 },
        { 4, true, 1234, true, true, 99, kSimulationSpaceLocal, kScalingModeHierarchy, -1 },
    };
    for (const Case& test : cases)
    {
        // Adds the version to failure messages, since the cases share their checks.
        SCOPED_TRACE(test.version);
        OldMainSettingsNode old;
        old.version = test.version;
        old.storesSeed = test.storesSeed;
        old.randomSeed = test.seed;
        old.moveWithTransform = test.moveWithTransform;
        MainSettingsNode read;
        read.settings.randomSeed = 99;
        // Starts in curve mode, so the version 1 case proves that the conversion switches the mode
        // to scalar and not just the value.
        read.settings.startDelay.Reset(kMinMaxCurveSingleCurve, 1.0f);
        ReadOld(old, read);
        EXPECT_EQ(3.0f, read.settings.lengthInSec);
        EXPECT_EQ(test.autoSeed, read.settings.autoRandomSeed);
        EXPECT_EQ(test.seedRead, read.settings.randomSeed);
        EXPECT_EQ(test.spaceRead, read.settings.moveWithTransform);
        EXPECT_EQ(test.scalingRead, read.settings.scalingMode);
        if (test.delayMode >= 0)
        {
            EXPECT_EQ(test.delayMode, read.settings.startDelay.GetMode());
            EXPECT_EQ(2.5f, read.settings.startDelay.scalar);
        }
    }
}

TEST(ParticleSystemMainSettings, PrewarmNeedsLoopingAndDropsTheDelay)
{
    ParticleSystemMainSettings settings(kMemParticles);
    settings.prewarm = true;
    settings.startDelay.Reset(kMinMaxCurveScalar, 2.0f);
    // Looping is on by default, so prewarm survives this call and the delay of 2 is dropped.
    settings.CheckConsistency();
    EXPECT_TRUE(settings.prewarm);
    EXPECT_EQ(0.0f, settings.startDelay.scalar);
    // With looping off the same call must now take prewarm away.
    settings.looping = false;
    settings.CheckConsistency();
    EXPECT_FALSE(settings.prewarm);
}
