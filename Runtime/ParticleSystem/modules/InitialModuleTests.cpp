/*
 * Checks how the start-value module is stored and read back: a round trip through the serializers,
 * the bounding of out-of-range values, the enabled flag and the conversion of older layouts. Small
 * node types wrap the module or imitate old data under the same type name, so that data written by
 * one can be read through another. The conversion tests write an old node to bytes, describe it
 * with a type tree and read it into a real module.
 */
#include "Runtime/ParticleSystem/modules/InitialModule.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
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
    int32_t version = 1;
    bool enabled = true;
    float gravityModifier = 0.5f;
    // When false, the field is missing from the bytes and from the type tree alike, since both
    // come from the same Transfer.
    bool storesGravity = true;
    float inheritVelocity = 0.3f;
    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        if (storesGravity)
            transfer.Transfer(gravityModifier, "gravityModifier");
        // Stored for version 2 as well, so the tests can show that the module takes it from
        // version 1 only.
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};

// Reads stored data laid out as `stored` says into a module held elsewhere.
struct InitialModuleRef
{
    InitialModule& module;
    static const char* GetTypeString() { return "InitialModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { module.Transfer(transfer); }
};

// Bytes and tree are made from the same node, so the tree describes exactly the layout the
// converting read has to match against the module's fields. A failed ASSERT_TRUE leaves only this
// helper; the calling test goes on to its own checks.
void ReadConverted(OldInitialNode& stored, InitialModule& module)
{
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    InitialModuleRef read { module };
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
}

// Compares just the fields the round-trip test sets; a newly stored field needs a value there and
// a line here to be covered.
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
    InitialNode node;
    InitialModule& module = node.module;
    // The numbers differ from Reset's defaults, such as 77 against 1000, so a dropped field shows
    // up. They also lie inside the allowed ranges, so clamping does not alter them.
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

TEST(InitialModule, StoredValuesAreClampedAndTheModuleIsWrittenEnabled)
{
    InitialNode stored;
    InitialModule& module = stored.module;
    // Each number here lies outside its range, on the low or the high side, and should come back
    // as the nearest bound.
    module.startLifetime.Reset(kMinMaxCurveScalar, 0.0f);
    module.startSize.Reset(kMinMaxCurveScalar, -2.0f);
    module.startRotation.Reset(kMinMaxCurveScalar, 2000.0f);
    module.startSpeed.Reset(kMinMaxCurveScalar, 3e5f);
    module.randomizeRotationDirection = 2.0f;
    module.maxNumParticles = -5;
    module.enabled = false;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    EXPECT_EQ(1, bytes[0]);  // enabled is stored true whatever it held

    InitialNode read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_FLOAT_EQ(0.0001f, read.module.startLifetime.scalar);
    EXPECT_FLOAT_EQ(0.0001f, read.module.startLifetime.minScalar);
    EXPECT_EQ(0.0f, read.module.startSize.scalar);
    EXPECT_FLOAT_EQ(1745.3292f, read.module.startRotation.scalar);
    EXPECT_EQ(100000.0f, read.module.startSpeed.scalar);
    EXPECT_EQ(1.0f, read.module.randomizeRotationDirection);
    EXPECT_EQ(0, read.module.maxNumParticles);
}

TEST(InitialModule, AStoredDisabledFlagIsReadButNotWrittenBack)
{
    OldInitialNode stored;
    // Version 3 keeps the old-version conversions out of the way. Transfer sets enabled to true
    // before reading, so a false afterwards can only come from the stored flag.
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
    // The second row leaves gravity out and expects a constant 0. The version 2 rows store 0.3 for
    // inheritVelocity yet expect 0 in oldInherit. In the last row -1 is kept in oldInheritVelocity
    // but does not enable the other module.
    struct Case { int32_t version; bool storesGravity; float inherit; MinMaxCurveMode gravityMode; float gravity; float oldInherit; bool inheritEnabled; };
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
        ParticleSystemModules modules(kMemParticles);
        ReadConverted(stored, modules.initial);
        EXPECT_EQ(test.gravityMode, modules.initial.gravityModifier.GetMode());
        EXPECT_EQ(test.gravity, modules.initial.gravityModifier.scalar);
        EXPECT_EQ(test.oldInherit, modules.initial.oldInheritVelocity);
        // Reading only parks the old value in oldInheritVelocity; the inherit-velocity module is
        // changed by this separate call, which has to follow the read.
        modules.ApplyOldInheritVelocity();
        EXPECT_EQ(test.inheritEnabled, modules.inheritVelocity.enabled);
        if (test.inheritEnabled)
        {
            EXPECT_EQ(kMinMaxCurveScalar, modules.inheritVelocity.m_Curve.GetMode());
            EXPECT_FLOAT_EQ(test.inherit, modules.inheritVelocity.m_Curve.scalar);
        }
    }
}
