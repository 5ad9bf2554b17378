/*
 * Tests the clamping, stored layout and random draw of the shape parameters, and the clamped field
 * helpers beneath them. ShapeRecords plays the owner of two records and is sent through the
 * binary, type tree, converting and remap transfers. OldShape and OldRecord write data that lacks
 * some fields, which ShapeRecords then reads back by name. The random tests compare the four-lane
 * draw with a scalar generator started from the same state.
 */
#include "Runtime/ParticleSystem/Parameters/MultiModeParameter.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// A shape-module stand-in owning the two records, as the module transfers them.
struct ShapeRecords
{
    MultiModeParameter radius;
    MultiModeParameter arc;
    int32_t uvChannel = 0;

    static const char* GetTypeString() { return "ShapeRecords"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferMultiModeParameterField(transfer, radius, "radius", kMultiModeParameterRadius);
        TransferMultiModeParameterField(transfer, arc, "arc", kMultiModeParameterArc);
        TransferClampedField(transfer, uvChannel, "m_TextureUVChannel", kClampEightWay);
    }
};

// Stored data without "speed": only the three scalars of each record.
struct OldRecord
{
    float value = 2.0f;
    int32_t mode = 1;
    float spread = 0.5f;
    static const char* GetTypeString() { return "MultiModeParameter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(mode, "mode");
        transfer.Transfer(spread, "spread");
    }
};
// Shares its type string with ShapeRecords but stores only "radius", so a converting read into
// ShapeRecords finds neither "arc" nor the channel.
struct OldShape
{
    OldRecord radius;
    static const char* GetTypeString() { return "ShapeRecords"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(radius, "radius"); }
};

struct Flags
{
    Vector3f scale = Vector3f(1.0f, 2.0f, 3.0f);
    bool enabled = true;
    static const char* GetTypeString() { return "Flags"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Each field helper is used by one kind of transfer only: the vector helper when the tree
        // is built, the bool helper on the converting read. The stream takes the plain path, so
        // its bytes must agree with what both helpers describe.
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuild>)
            TransferVector3fField(transfer, scale, "m_Scale");
        else
            transfer.Transfer(scale, "m_Scale");
        if constexpr (TransferFunction::IsConvertingRead())
            TransferBoolField(transfer, enabled, "enabled");
        else
            transfer.Transfer(enabled, "enabled");
        // The bool takes a single byte, so the stream is padded back to a four-byte boundary after
        // it.
        transfer.Align();
    }
};

// Values out of range, set before the writer's clamp so that stored data holds them.
void SetOutOfRange(ShapeRecords& records)
{
    records.radius.value = 0.0f;
    records.radius.mode = 7;
    records.radius.spread = 1.5f;
    records.arc.value = 400.0f;
    records.arc.mode = -1;
    records.uvChannel = 9;
}

// The results expected from SetOutOfRange. The two size fields differ in form: the radius rises
// from 0 to 0.0001, while the arc falls from 400 to 360.
void ExpectClamped(const ShapeRecords& records)
{
    EXPECT_EQ(0.0001f, records.radius.value);
    EXPECT_EQ(3, records.radius.mode);
    EXPECT_EQ(1.0f, records.radius.spread);
    EXPECT_EQ(360.0f, records.arc.value);
    EXPECT_EQ(0, records.arc.mode);
    EXPECT_EQ(7, records.uvChannel);
}

// Gives back every ID unchanged, so that the remap pass visits the fields without altering
// references and only the clamping shows.
struct KeepIds : GenerateIDFunctor
{
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override { return id; }
};

// Each call starts from the same seed, so separate generators made here produce the same draws and
// can be compared.
Rand4 SeededRandom()
{
    Rand4 random;
    random.SetSeed(12345);
    return random;
}
}

TEST(MultiModeParameter, EverySerializerClampsAndTheWriterStoresTheHeldValue)
{
    ShapeRecords written;
    SetOutOfRange(written);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    // Writing also clamps the source object, which is why the written records themselves are
    // checked here.
    ExpectClamped(written);
    float storedRadius = -1.0f;
    // The stream has no header, and the radius record's value is the first field, so the first
    // four bytes hold it. They must still be 0, not 0.0001: the writer stores the value first and
    // clamps afterwards.
    memcpy(&storedRadius, bytes.data(), sizeof(float));
    EXPECT_EQ(0.0f, storedRadius);

    ShapeRecords binary;
    // The stored bytes are out of range, so this passes only if the reader clamps what it has
    // read.
    EXPECT_TRUE(ReadBinaryBytes(binary, bytes));
    ExpectClamped(binary);

    ShapeRecords treeSource;
    SetOutOfRange(treeSource);
    TypeTree tree;
    BuildTypeTree(treeSource, tree);
    ExpectClamped(treeSource);
    ShapeRecords converted;
    EXPECT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    ExpectClamped(converted);

    ShapeRecords remapped;
    SetOutOfRange(remapped);
    KeepIds functor;
    RemapPPtr remap(0, false, functor);
    remapped.Transfer(remap);
    ExpectClamped(remapped);

    ShapeRecords negativeArc;
    // The arc's lower bound is 0, unlike the radius, whose smallest value is 0.0001.
    negativeArc.arc.value = -5.0f;
    WriteBinaryBytes(negativeArc);
    EXPECT_EQ(0.0f, negativeArc.arc.value);
}

TEST(MultiModeParameter, StreamFormIsTwelveBytesAndTheCurve)
{
    MultiModeParameter parameter;
    parameter.speed.Reset(kMinMaxCurveScalar, 2.0f);
    ShapeRecords records;
    const size_t recordsSize = WriteBinaryBytes(records).size();
    MinMaxCurve constant;
    constant.Reset(kMinMaxCurveScalar, 1.0f);
    const size_t curveSize = WriteBinaryBytes(constant).size();
    // Two records of 12 scalar bytes (value, mode and spread at 4 each) plus a curve, then 4 bytes
    // for the channel. A node header or padding in the stream would break the sum.
    EXPECT_EQ(2 * (12 + curveSize) + 4, recordsSize);
}

TEST(MultiModeParameter, MissingSpeedKeepsTheCurveAndRebuildsItsForm)
{
    OldShape old;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);

    ShapeRecords read;
    read.radius.speed.Reset(kMinMaxCurveSingleCurve, 4.0f);
    // Cleared before the read, so the last expectation holds only if the read set the flag again.
    read.radius.speed.SetOptimized(false);
    EXPECT_TRUE(ReadConvertingBytes(read, bytes, tree));
    EXPECT_EQ(2.0f, read.radius.value);
    EXPECT_EQ(1, read.radius.mode);
    // The stored record has no "speed", so the state and scalar set before the read must come
    // through it unchanged.
    EXPECT_EQ(kMinMaxCurveSingleCurve, read.radius.speed.minMaxState);
    EXPECT_EQ(4.0f, read.radius.speed.scalar);
    EXPECT_TRUE(read.radius.speed.IsOptimized());
}

TEST(MultiModeParameter, RandomSpreadDrawsWholeStepsUpToTheCeiling)
{
    Rand4 random = SeededRandom();
    Rand4 copy = SeededRandom();
    const Float4 continuous = RandomSpreadValue4(random, SplatFloat4(2.0f), SplatFloat4(0.0f));
    // This generator has the same seed as the one above, so both calls see the same r and differ
    // only in the step.
    const Float4 steps = RandomSpreadValue4(copy, SplatFloat4(1.0f), SplatFloat4(0.3f));
    Rand4 reference = SeededRandom();
    for (int lane = 0; lane < 4; ++lane)
    {
        // Takes one lane of the untouched four-lane state as a scalar generator, whose next draw
        // must equal that lane's r.
        RandomState state = {reference.x[lane], reference.y[lane], reference.z[lane], reference.w[lane]};
        const float r = RandomBitsToUnitFloat(state.Get());
        EXPECT_EQ(2.0f * r, continuous[lane]);
        const float whole = steps[lane] / 0.3f;
        EXPECT_NEAR(std::round(whole), whole, 1e-4f) << steps[lane];
        // A range of 1 holds 3.33 steps, rounded up to 4. With r below 1 at most 3 whole steps
        // come out, hence 0.9.
        EXPECT_LE(steps[lane], 0.9f + 1e-6f);
    }

    // The top draw reaches the ceiling: 4 steps of 0.3 for a range of 1.
    Rand4 top {};
    for (int lane = 0; lane < 4; ++lane)
        top.w[lane] = lane == 0 ? 0x7FFFF0 : 0;  // draws 0x7FFFFF, r = 1
    const Float4 topSteps = RandomSpreadValue4(top, SplatFloat4(1.0f), SplatFloat4(0.3f));
    EXPECT_NEAR(1.2f, topSteps[0], 1e-6f);
    // The other lanes have an all-zero state and draw r = 0, which gives zero steps.
    EXPECT_EQ(0.0f, topSteps[1]);

    // Lane 0's step decides for all lanes.
    Rand4 lanes = SeededRandom();
    Rand4 lanesReference = SeededRandom();
    const Float4 mixed = RandomSpreadValue4(lanes, SplatFloat4(1.0f), Float4 {0.25f, 0.0f, 0.0f, 0.0f});
    const Float4 zeroStep = RandomSpreadValue4(lanesReference, SplatFloat4(1.0f), SplatFloat4(0.0f));
    // With a step of 0.25 lane 0 can only land on quarters, while the zero step leaves the same
    // draw continuous, so the two must differ.
    EXPECT_NE(zeroStep[0], mixed[0]);
}

TEST(ClampedFieldTransfer, RangesClampAndKeepNaNOut)
{
    struct Case
    {
        ClampedFieldRange range;
        float value, expected;
    };
    // The last case feeds NaN to the unit range and expects the lower bound, 0, rather than NaN
    // passed through.
    const Case cases[] = {
        {kClampNonNegative, -2.0f, 0.0f}, {kClampUnit, 1.5f, 1.0f}, {kClampMinimum, 0.0f, 0.0001f},
        {kClampAngle, 120.0f, 90.0f},    {kClampDegrees, 361.0f, 360.0f}, {kClampUnit, __builtin_nanf(""), 0.0f},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, ClampToRange(test.value, test.range)) << test.range;
    EXPECT_EQ(0, ClampToRange(int32_t(-3), kClampNonNegativeIndex));
    EXPECT_EQ(3, ClampToRange(int32_t(7), kClampFourWay));
    EXPECT_EQ(7, ClampToRange(int32_t(8), kClampEightWay));
}

TEST(ClampedFieldTransfer, VectorAndBoolFields)
{
    Flags written;
    TypeTree tree;
    BuildTypeTree(written, tree);
    // The same flag bit is expected on the vector's node and on its "z" child, so marking the
    // parent alone is not enough.
    EXPECT_EQ(0x200000u, FindTypeTreeNode(tree, "m_Scale").GetNode().m_MetaFlag & 0x200000u);
    EXPECT_EQ(0x200000u, FindTypeTreeNode(tree, "z").GetNode().m_MetaFlag & 0x200000u);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    Flags read;
    // Cleared to values unlike the stored ones, so the checks below pass only if the read really
    // filled the fields.
    read.scale = Vector3f(0.0f, 0.0f, 0.0f);
    read.enabled = false;
    EXPECT_TRUE(ReadConvertingBytes(read, bytes, tree));
    EXPECT_EQ(3.0f, read.scale.z);
    EXPECT_TRUE(read.enabled);
}
