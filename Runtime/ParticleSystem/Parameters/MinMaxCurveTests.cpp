/*
 * Checks how a curve parameter creates its curve records, when the fast polynomial form can stand
 * in for the keys, and what is stored and read back. The polynomials are derived data: a test that
 * edits keys or sets minMaxState by hand calls BuildCurves afterwards and, where the flag matters,
 * passes the result to SetOptimized. Find calls look without creating, so a null result proves
 * that no record was made. The storage tests write to bytes, sometimes patch them or the type
 * tree, and read them into a fresh object.
 */
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"

#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/Parameters/CurveTestKeys.h"

#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

namespace
{
// Asks only whether the keys qualify; no polynomial is built, so no scale is involved.
bool Fits(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    AssignKeys(curve, keys);
    return CurvePolynomialForm::IsSupported(curve);
}

Keyframe WeightedKey(float time, float value)
{
    Keyframe key(time, value);
    key.weightedMode = kWeightedModeBoth;
    return key;
}

// Compares the parts a round trip must keep. Of each key only time, value and outSlope are
// compared, so a loss of inSlope or of weights would pass unnoticed here.
void ExpectSameRecord(const MinMaxCurve& expected, const MinMaxCurve& actual)
{
    EXPECT_EQ(expected.minMaxState, actual.minMaxState);
    EXPECT_EQ(expected.scalar, actual.scalar);
    EXPECT_EQ(expected.minScalar, actual.minScalar);
    EXPECT_EQ(expected.IsOptimized(), actual.IsOptimized());
    for (int which = 0; which < 2; ++which)
    {
        const MinMaxCurveRecord* left = which == 0 ? expected.FindMaxRecord() : expected.FindMinRecord();
        const MinMaxCurveRecord* right = which == 0 ? actual.FindMaxRecord() : actual.FindMinRecord();
        // Presence must match before either pointer is followed. ASSERT leaves only this helper,
        // so the calling test runs on after a mismatch.
        ASSERT_EQ(left != nullptr, right != nullptr) << "record " << which;
        if (left == nullptr)
            continue;
        ASSERT_EQ(left->curve.m_Curve.size(), right->curve.m_Curve.size());
        for (size_t key = 0; key < left->curve.m_Curve.size(); ++key)
        {
            EXPECT_EQ(left->curve.m_Curve[key].time, right->curve.m_Curve[key].time);
            EXPECT_EQ(left->curve.m_Curve[key].value, right->curve.m_Curve[key].value);
            EXPECT_EQ(left->curve.m_Curve[key].outSlope, right->curve.m_Curve[key].outSlope);
        }
    }
}
}

TEST(MinMaxCurve, NewRecordIsAConstantWithoutCurves)
{
    MinMaxCurve curve;
    EXPECT_EQ(kMinMaxCurveScalar, curve.minMaxState);
    EXPECT_EQ(1.0f, curve.scalar);
    EXPECT_FALSE(curve.IsOptimized());
    EXPECT_EQ(nullptr, curve.FindMaxRecord());
    EXPECT_EQ(nullptr, curve.FindMinRecord());
    EXPECT_EQ(kMemParticles, curve.label.identifier);
}

TEST(MinMaxCurve, ResetToACurveModeInstallsTheScaledUnitRamp)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxCurveSingleCurve, 5.0f);
    ASSERT_NE(nullptr, curve.FindMaxRecord());
    EXPECT_EQ(nullptr, curve.FindMinRecord());
    EXPECT_TRUE(curve.IsOptimized());
    // The ramp runs from 0 to 1 and the scalar is multiplied into the polynomial: 0.5 * 5 = 2.5.
    EXPECT_FLOAT_EQ(2.5f, curve.FindMaxRecord()->polynomial.Evaluate(0.5f));
    EXPECT_EQ(kMemParticles, curve.FindMaxRecord()->curve.m_Curve.get_memory_label().identifier);

    curve.Reset(kMinMaxCurveTwoCurves, 2.0f);
    ASSERT_NE(nullptr, curve.FindMinRecord());
    EXPECT_TRUE(curve.IsOptimized());
    // The same ramp under the new scalar: 0.25 * 2 = 0.5.
    EXPECT_FLOAT_EQ(0.5f, curve.FindMinRecord()->polynomial.Evaluate(0.25f));

    // Back to a constant: the records stay, refilled flat.
    curve.Reset(kMinMaxCurveScalar, 0.0f);
    ASSERT_NE(nullptr, curve.FindMaxRecord());
    EXPECT_FALSE(curve.IsOptimized());
    // Key 1 was 1 on the ramp, so a 0 here shows that the kept record was refilled and not merely
    // left unused.
    EXPECT_EQ(0.0f, curve.FindMaxRecord()->curve.m_Curve[1].value);
}

TEST(MinMaxCurve, PolynomialFormFitsOnlyShortUnweightedCurvesSpanningTheUnitRange)
{
    EXPECT_TRUE(Fits({}));
    EXPECT_TRUE(Fits({Keyframe(0.3f, 2.0f)}));
    EXPECT_TRUE(Fits({Keyframe(0.0f, 0.0f), Keyframe(0.5f, 1.0f), Keyframe(1.0f, 0.0f)}));
    // The ends may miss 0 and 1 by a small tolerance: 0.00005 is accepted, while 0.01 in the last
    // case below is not.
    EXPECT_TRUE(Fits({Keyframe(0.00005f, 0.0f), Keyframe(0.99995f, 1.0f)}));
    // Three keys make two segments, the most that fits; this fourth key would need a third.
    EXPECT_FALSE(Fits({Keyframe(0.0f, 0.0f), Keyframe(0.3f, 1.0f), Keyframe(0.6f, 0.0f), Keyframe(1.0f, 1.0f)}));
    EXPECT_FALSE(Fits({Keyframe(0.0f, 0.0f), WeightedKey(1.0f, 1.0f)}));
    EXPECT_FALSE(Fits({Keyframe(0.01f, 0.0f), Keyframe(1.0f, 1.0f)}));

    // A keyless curve is 0 in the polynomial form (the segment cache counts it as 1).
    AnimationCurve keyless;
    CurvePolynomialForm zero;
    ASSERT_TRUE(CurvePolynomialForm::Build(zero, keyless, 4.0f));
    EXPECT_EQ(0.0f, zero.Evaluate(0.5f));

    AnimationCurve threeKeys;
    AssignKeys(threeKeys, {Keyframe(0.0f, 0.0f), Keyframe(0.5f, 1.0f), Keyframe(1.0f, 3.0f)});
    CurvePolynomialForm form;
    ASSERT_TRUE(CurvePolynomialForm::Build(form, threeKeys, 2.0f));
    // The split is the time of the middle key. The scale 2 is baked into the coefficients, so the
    // key values 1 and 3 evaluate as 2 and 6.
    EXPECT_EQ(0.5f, form.split);
    EXPECT_FLOAT_EQ(2.0f, form.Evaluate(0.5f));
    EXPECT_FLOAT_EQ(6.0f, form.Evaluate(1.0f));
    // Index 3 is the constant term: key value 1 times scale 2.
    EXPECT_FLOAT_EQ(2.0f, form.segments[1][3]);  // segment 1 starts from key 1
}

TEST(MinMaxCurve, TwoCurvesNeedBothCurvesToFit)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxCurveTwoCurves, 1.0f);
    // Only the min curve gets a fourth key. The max curve is still the ramp and would fit alone,
    // so the false result comes from the min curve.
    AssignKeys(curve.GetMinCurve(), {Keyframe(0.0f, 0.0f), Keyframe(0.2f, 1.0f), Keyframe(0.4f, 0.0f), Keyframe(1.0f, 1.0f)});
    EXPECT_FALSE(curve.BuildCurves());
}

TEST(MinMaxCurve, CurveFirstRequestedWithoutResetKeepsTheParameterValue)
{
    MinMaxCurve zero;
    zero.Reset(kMinMaxCurveScalar, 0.0f);
    // Writing the mode directly skips the ramp that Reset would install, so BuildCurves is the
    // first to need the record and has to fill it from the scalar.
    zero.minMaxState = kMinMaxCurveSingleCurve;
    zero.SetOptimized(zero.BuildCurves());
    EXPECT_EQ(0.0f, zero.FindMaxRecord()->curve.m_Curve[0].value);
    EXPECT_EQ(0.0f, zero.FindMaxRecord()->polynomial.Evaluate(0.7f));

    MinMaxCurve three;
    three.Reset(kMinMaxCurveScalar, 3.0f);
    three.minMaxState = kMinMaxCurveSingleCurve;
    three.SetOptimized(three.BuildCurves());
    // The keys are flat at 1 and the scalar supplies the 3. A ramp would give 0.7 * 3 = 2.1 at
    // this time instead.
    EXPECT_EQ(1.0f, three.FindMaxRecord()->curve.m_Curve[1].value);
    EXPECT_FLOAT_EQ(3.0f, three.FindMaxRecord()->polynomial.Evaluate(0.7f));
}

TEST(MinMaxCurve, StoredFormAlwaysHoldsBothCurves)
{
    MinMaxCurve constant;
    constant.Reset(kMinMaxCurveScalar, 4.0f);
    TypeTree tree;
    BuildTypeTree(constant, tree);
    EXPECT_FALSE(FindTypeTreeNode(tree, "maxCurve").IsNull());
    EXPECT_FALSE(FindTypeTreeNode(tree, "minCurve").IsNull());
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(constant);
    // Writing a constant must not leave a record behind, although both curves appear in the stored
    // form.
    EXPECT_EQ(nullptr, constant.FindMaxRecord());

    // Mode 2 bytes + 2 padding, two floats, then two empty curves of a key count and three ints.
    EXPECT_EQ(4u + 8u + 2u * 16u, bytes.size());

    // No Reset and no BuildCurves here, so the record found after the write, with its two keys,
    // was made by the write itself.
    MinMaxCurve single;
    single.minMaxState = kMinMaxCurveSingleCurve;
    single.scalar = 2.0f;
    WriteBinaryBytes(single);
    ASSERT_NE(nullptr, single.FindMaxRecord());
    EXPECT_EQ(2u, single.FindMaxRecord()->curve.m_Curve.size());
}

TEST(MinMaxCurve, ReadingAConstantModeCreatesNoCurveRecord)
{
    MinMaxCurve written;
    written.Reset(kMinMaxCurveTwoCurves, 3.0f);
    // Changes the mode but keeps the two records in memory, so the source has curves while the
    // stored mode is a constant. The readers must go by the mode.
    written.minMaxState = kMinMaxCurveScalar;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    TypeTree tree;
    BuildTypeTree(written, tree);

    MinMaxCurve binary;
    EXPECT_TRUE(ReadBinaryBytes(binary, bytes));
    EXPECT_EQ(nullptr, binary.FindMaxRecord());
    MinMaxCurve converted;
    EXPECT_TRUE(ReadConvertingBytes(converted, bytes, tree));
    EXPECT_EQ(nullptr, converted.FindMaxRecord());
    EXPECT_EQ(3.0f, converted.scalar);
}

TEST(MinMaxCurve, EveryModeRoundTripsThroughEverySerializer)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        MinMaxCurve curve;
        curve.Reset(static_cast<MinMaxCurveMode>(mode), 3.0f);
        // Differs from the scalar 3, so swapping the two constants in a serializer would show.
        curve.minScalar = -1.5f;
        if (curve.UsesMaxCurve())
        {
            AssignKeys(curve.GetMaxCurve(), {Keyframe(0.0f, 1.0f), Keyframe(0.4f, 2.0f), Keyframe(1.0f, 0.5f)});
            // The new keys make the old polynomial stale. Rebuilding also brings the optimized
            // flag in line with the keys, and ExpectSameRecord compares that flag.
            curve.SetOptimized(curve.BuildCurves());
        }
        SCOPED_TRACE(mode);
        CheckThroughEverySerializer(curve, ExpectSameRecord);
    }
}

TEST(MinMaxCurve, VersionOneTwoScalarsTakesTheConstantsFromTheFirstKeys)
{
    // The old layout: the two constants were the first keys of the curves, times "scalar".
    MinMaxCurve written;
    // Written in a curve mode so that the bytes contain real keys; a constant would be stored with
    // empty curves. The mode and the version are patched afterwards.
    written.Reset(kMinMaxCurveTwoCurves, 10.0f);
    AssignKeys(written.GetMinCurve(), {Keyframe(0.0f, 2.0f), Keyframe(1.0f, 5.0f)});
    AssignKeys(written.GetMaxCurve(), {Keyframe(0.0f, 3.0f), Keyframe(1.0f, 7.0f)});
    TypeTree tree;
    BuildTypeTree(written, tree);
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    // The mode is the first field, so its low byte is byte 0; the high byte is already 0.
    bytes[0] = kMinMaxCurveTwoScalars;
    tree.GetNode(tree.Root()).m_Version = 1;

    MinMaxCurve read;
    EXPECT_TRUE(ReadConvertingBytes(read, bytes, tree));
    EXPECT_EQ(kMinMaxCurveTwoScalars, read.minMaxState);
    // 2 * 10 = 20 and 3 * 10 = 30. The factor 10 is itself replaced by 30, so a minimum of 60
    // would mean it was applied after being overwritten. The second keys, 5 and 7, play no part.
    EXPECT_FLOAT_EQ(20.0f, read.minScalar);
    EXPECT_FLOAT_EQ(30.0f, read.scalar);
    EXPECT_EQ(nullptr, read.FindMaxRecord());
}
