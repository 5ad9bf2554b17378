/*
 * Checks the value array kernels on small arrays whose results can be worked out by hand. The
 * fixture builds one layout constant before each test, and its helpers create arrays and masks
 * from it, which matters because the kernels take matching counts for granted. Accumulation runs
 * in a fixed order: clear written flags and fresh weights, one accumulate call per input, then a
 * default blend that reads those flags and weights to complete the sum. The last test builds its
 * own larger layout, so that runs of values with equal and with mixed flags are compared with a
 * value-by-value recomputation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"

using anvora::memory::ChainedAllocator;

namespace
{
// One value of each blended kind: position 0, rotation 0, scale 0, float 0, int 0, bool 0.
class ValueArrayKernels : public ::testing::Test
{
protected:
    // Has to run before Values or Mask, since both take their counts from the constant. The test
    // framework makes a new fixture for each test, so no array or flag carries over from one test
    // to the next.
    void SetUp() override
    {
        constant = CreateValueArrayConstant(kLastType, 6, allocator);
        const uint32_t types[6] = {kPositionType, kQuaternionType, kScaleType, kFloatType, kIntType, kBoolType};
        // The third field is the index within the entry's own kind, not the entry's position, so
        // it is 0 all six times: entry 4 is the int and refers to m_IntValues[0].
        for (uint32_t i = 0; i < 6; ++i)
            constant->m_ValueArray[i] = ValueConstant { 100 + i, types[i], 0 };
    }

    // The bool is not a parameter and keeps the value it got at creation. The array lives in the
    // fixture's allocator, so it must not be used after the test ends, and the tests do not
    // destroy it themselves.
    ValueArray* Values(Float4 position, Float4 rotation, Float4 scale, float value, int32_t integer)
    {
        ValueArray* values = CreateValueArray(constant, allocator);
        values->m_PositionValues[0] = position;
        values->m_QuaternionValues[0] = rotation;
        values->m_ScaleValues[0] = scale;
        values->m_FloatValues[0] = value;
        values->m_IntValues[0] = integer;
        return values;
    }

    // Writes the flags through ValueArrayMaskSet even when they are to be clear, so the tests that
    // use this helper also depend on that kernel.
    ValueArrayMask* Mask(bool set)
    {
        ValueArrayMask* mask = CreateValueArrayMask(constant, allocator);
        ValueArrayMaskSet(*mask, set);
        return mask;
    }

    ChainedAllocator allocator { 4096, kMemAnimation };
    ValueArrayConstant* constant = nullptr;
};

// The tolerance is absolute up to magnitude 1 and relative above it: an expected 0.5 may be off by
// 1e-6, an expected 9 by 9e-6. Signs count, so q and -q are different here although they are the
// same rotation.
void ExpectNear(Float4 expected, Float4 actual)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], 1e-6f * std::max(1.0f, std::fabs(expected[lane]))) << "lane " << lane;
}

// Both have length 1 (0.36 + 0.64), so normalising leaves them as they are. Their dot product is
// 0.48, which is positive, so blending A with B needs no sign flip; tests that want one negate a
// rotation explicitly.
const Float4 kRotationA = {0.0f, 0.6f, 0.0f, 0.8f};
const Float4 kRotationB = {0.8f, 0.0f, 0.0f, 0.6f};
}

// The input rotation is kRotationA scaled to length 2, so the result matches only if the sum is
// normalised. The defaults differ from the input in each blended kind, so any share of them would
// show: with weight 1 the missing weight is 0 and they must add nothing.
TEST_F(ValueArrayKernels, OneInputOfWeightOneIsReproduced)
{
    ValueArray* input = Values(Float4{1, 2, 3, 0}, Float4{0, 1.2f, 0, 1.6f}, Float4{2, 2, 2, 0}, 5.0f, 9);
    ValueArray* defaults = Values(Float4{7, 7, 7, 0}, kRotationB, Float4{3, 3, 3, 0}, 1.0f, 1);
    ValueArray* out = Values(Float4{}, Float4{}, Float4{}, 0.0f, 0);
    ValueArrayMask* inputMask = Mask(true);
    ValueArrayMask* written = Mask(false);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);

    // Accumulation has to come first: it sets the flags and weights from which the default blend
    // works out how much is missing.
    ValueArrayAccumulate(*input, *inputMask, *out, *written, *weights, 1.0f);
    ValueArrayBlendDefault(defaults, *written, *weights, *out);
    ExpectNear(Float4{1, 2, 3, 0}, out->m_PositionValues[0]);
    ExpectNear(kRotationA, out->m_QuaternionValues[0]);
    ExpectNear(Float4{2, 2, 2, 0}, out->m_ScaleValues[0]);
    EXPECT_EQ(5.0f, out->m_FloatValues[0]);
    EXPECT_EQ(9, out->m_IntValues[0]);
    EXPECT_EQ(1, written->m_FloatValues[0]);
}

TEST_F(ValueArrayKernels, PartialWeightsAreFilledFromDefaultsAndRotationsAligned)
{
    ValueArray* input = Values(Float4{2, 0, 0, 0}, -kRotationA, Float4{1, 1, 1, 0}, 4.0f, 0);
    ValueArray* defaults = Values(Float4{0, 4, 0, 0}, kRotationA, Float4{3, 3, 3, 0}, 8.0f, 0);
    ValueArray* out = Values(Float4{}, Float4{}, Float4{}, 0.0f, 0);
    ValueArrayMask* inputMask = Mask(true);
    ValueArrayMask* written = Mask(false);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);

    ValueArrayAccumulate(*input, *inputMask, *out, *written, *weights, 0.25f);
    ValueArrayBlendDefault(defaults, *written, *weights, *out);
    ExpectNear(Float4{0.5f, 3, 0, 0}, out->m_PositionValues[0]);
    ExpectNear(Float4{2.5f, 2.5f, 2.5f, 0}, out->m_ScaleValues[0]);
    EXPECT_NEAR(7.0f, out->m_FloatValues[0], 1e-6f);
    // -A and A are one rotation: the default is aligned to the sum before it is added.
    ExpectNear(-kRotationA, out->m_QuaternionValues[0]);
}

// The second input has a negative dot product with the sum 0.5 B, so it is negated and the sum
// becomes B. Added as it stands, it would cancel the first input to zero, and the result would end
// up as the identity.
TEST_F(ValueArrayKernels, OppositeQuaternionsAccumulateAlike)
{
    ValueArray* q = Values(Float4{}, kRotationB, Float4{}, 0.0f, 0);
    ValueArray* minusQ = Values(Float4{}, -kRotationB, Float4{}, 0.0f, 0);
    ValueArray* out = Values(Float4{}, Float4{}, Float4{}, 0.0f, 0);
    ValueArrayMask* inputMask = Mask(true);
    ValueArrayMask* written = Mask(false);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
    ValueArrayAccumulate(*q, *inputMask, *out, *written, *weights, 0.5f);
    ValueArrayAccumulate(*minusQ, *inputMask, *out, *written, *weights, 0.5f);
    // Checked before the default blend as well, because the halves already add up to length 1;
    // normalising afterwards could hide a wrong length. The null defaults are allowed and have
    // nothing to fill here.
    ExpectNear(kRotationB, out->m_QuaternionValues[0]);
    ValueArrayBlendDefault(nullptr, *written, *weights, *out);
    ExpectNear(kRotationB, out->m_QuaternionValues[0]);
}

// Ints cannot be averaged, so one input is picked whole. The starting 55 in out belongs to neither
// input, so it would show up if the first accumulation failed to replace it.
TEST_F(ValueArrayKernels, TheHeaviestIntWinsAndTiesKeepTheFirst)
{
    struct Case
    {
        float first;
        float second;
        int32_t expected;
    };
    // With 0.3 then 0.7 the second weight is larger and 2 replaces 1. With 0.5 twice the second is
    // not strictly larger, so 1 stays, which makes the result depend on the order of the calls
    // when weights tie.
    for (const Case& test : {Case { 0.3f, 0.7f, 2 }, Case { 0.5f, 0.5f, 1 }, Case { 0.7f, 0.3f, 1 }})
    {
        ValueArray* one = Values(Float4{}, Float4{}, Float4{}, 0.0f, 1);
        ValueArray* two = Values(Float4{}, Float4{}, Float4{}, 0.0f, 2);
        ValueArray* out = Values(Float4{}, Float4{}, Float4{}, 0.0f, 55);
        ValueArrayMask* inputMask = Mask(true);
        ValueArrayMask* written = Mask(false);
        ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
        ValueArrayAccumulate(*one, *inputMask, *out, *written, *weights, test.first);
        ValueArrayAccumulate(*two, *inputMask, *out, *written, *weights, test.second);
        EXPECT_EQ(test.expected, out->m_IntValues[0]) << test.first << " " << test.second;
    }
}

// The input mask is clear, so even weight 1 contributes nothing and no flag is set. The default
// blend then has to skip these values as well: out keeps its 9, 6 and 4, and the zero rotation is
// neither filled from kRotationB nor turned into the identity.
TEST_F(ValueArrayKernels, AValueNoInputWritesKeepsItsContentAndFlag)
{
    ValueArray* input = Values(Float4{1, 1, 1, 0}, kRotationA, Float4{1, 1, 1, 0}, 3.0f, 3);
    ValueArray* out = Values(Float4{9, 9, 9, 0}, Float4{0, 0, 0, 0}, Float4{8, 8, 8, 0}, 6.0f, 4);
    ValueArray* defaults = Values(Float4{}, kRotationB, Float4{}, 0.0f, 0);
    ValueArrayMask* nothingWritten = Mask(false);
    ValueArrayMask* written = Mask(false);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
    ValueArrayAccumulate(*input, *nothingWritten, *out, *written, *weights, 1.0f);
    ValueArrayBlendDefault(defaults, *written, *weights, *out);
    ExpectNear(Float4{9, 9, 9, 0}, out->m_PositionValues[0]);
    ExpectNear(Float4{0, 0, 0, 0}, out->m_QuaternionValues[0]);
    EXPECT_EQ(6.0f, out->m_FloatValues[0]);
    EXPECT_EQ(4, out->m_IntValues[0]);
    EXPECT_EQ(0, written->m_PositionValues[0]);
    EXPECT_EQ(0, written->m_IntValues[0]);
}

// The flag is set by hand with no accumulation behind it, so the default blend treats a zero
// quaternion as a finished sum. Dividing by its length would give no usable rotation, hence the
// fixed result (0, 0, 0, 1).
TEST_F(ValueArrayKernels, AZeroRotationSumBecomesTheIdentity)
{
    ValueArray* out = Values(Float4{}, Float4{0, 0, 0, 0}, Float4{}, 0.0f, 0);
    ValueArrayMask* written = Mask(true);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
    ValueArrayBlendDefault(nullptr, *written, *weights, *out);
    ExpectNear(Float4{0, 0, 0, 1}, out->m_QuaternionValues[0]);
}

// The limit is strict: at exactly 0.5 the int in out stays 5, at 0.51 it becomes the layer's 3.
// The 7 in the defaults does not appear, because out was already written and is therefore the
// base.
TEST_F(ValueArrayKernels, LayerIntsFollowTheLayerOnlyAboveHalfWeight)
{
    for (float weight : {0.5f, 0.51f})
    {
        ValueArray* defaults = Values(Float4{}, kRotationA, Float4{}, 0.0f, 7);
        ValueArray* layer = Values(Float4{}, kRotationA, Float4{}, 0.0f, 3);
        ValueArray* out = Values(Float4{}, kRotationA, Float4{}, 0.0f, 5);
        ValueArrayMask* layerMask = Mask(true);
        ValueArrayMask* written = Mask(true);
        ValueArrayLayerBlend(*defaults, *layer, *layerMask, false, *out, *written, weight);
        const bool layerWins = weight > 0.5f;
        EXPECT_EQ(layerWins ? 3 : 5, out->m_IntValues[0]) << weight;
        // The int's flag follows the layer's win, so at 0.5 it ends up clear although it was set
        // before the call. The float next to it is blended at both weights and keeps its flag.
        EXPECT_EQ(layerWins ? 1 : 0, written->m_IntValues[0]) << weight;
        EXPECT_EQ(1, written->m_FloatValues[0]) << weight;
    }
}

// Override moves the base towards the layer, additive adds the weighted layer on top. In both
// modes the flag beforehand selects the base, and afterwards the position counts as written, even
// at weight 0.
TEST_F(ValueArrayKernels, LayerBlendOverridesOrAddsOverTheBase)
{
    struct Case
    {
        bool additive;
        float weight;
        bool writtenBefore;
        Float4 position;
        float value;
    };
    // Base: out (1, 0, 0) and 2 when written, else defaults (3, 0, 0) and 4; layer (5, 0, 0) and 6.
    const Case cases[] = {
        {false, 0.5f, true, {3, 0, 0, 0}, 4.0f},
        {false, 0.5f, false, {4, 0, 0, 0}, 5.0f},
        {false, 2.0f, true, {5, 0, 0, 0}, 6.0f},
        {true, 0.5f, true, {3.5f, 0, 0, 0}, 5.0f},
        {true, 0.0f, false, {3, 0, 0, 0}, 4.0f},
    };
    for (const Case& test : cases)
    {
        ValueArray* defaults = Values(Float4{3, 0, 0, 0}, kRotationA, Float4{1, 1, 1, 0}, 4.0f, 0);
        ValueArray* layer = Values(Float4{5, 0, 0, 0}, kRotationB, Float4{1, 1, 1, 0}, 6.0f, 0);
        ValueArray* out = Values(Float4{1, 0, 0, 0}, kRotationA, Float4{1, 1, 1, 0}, 2.0f, 0);
        ValueArrayMask* layerMask = Mask(true);
        ValueArrayMask* written = Mask(test.writtenBefore);
        ValueArrayLayerBlend(*defaults, *layer, *layerMask, test.additive, *out, *written, test.weight);
        ExpectNear(test.position, out->m_PositionValues[0]);
        EXPECT_NEAR(test.value, out->m_FloatValues[0], 1e-6f) << test.additive << " " << test.weight;
        EXPECT_EQ(1, written->m_PositionValues[0]);
    }

    // Additive with weight 0 leaves the rotation at base x (0, 0, 0, w) normalised: the base.
    ValueArray* defaults = Values(Float4{}, kRotationA, Float4{}, 0.0f, 0);
    ValueArray* layer = Values(Float4{}, kRotationB, Float4{}, 0.0f, 0);
    ValueArray* out = Values(Float4{}, Float4{}, Float4{}, 0.0f, 0);
    ValueArrayMask* layerMask = Mask(true);
    // With the flag clear the base is the default rotation, so the zero quaternion in out must not
    // take part in the product.
    ValueArrayMask* written = Mask(false);
    ValueArrayLayerBlend(*defaults, *layer, *layerMask, true, *out, *written, 0.0f);
    ExpectNear(kRotationA, out->m_QuaternionValues[0]);
}

// The delta of the position is (3, 2, 1) - (1, 1, 1) = (2, 1, 0), and that of the float is 5 - 2 =
// 3. Adding the same difference at full weight to an out that starts at the reference must lead
// back to the pose.
TEST_F(ValueArrayKernels, SubtractAndAddDeltaAreInverse)
{
    ValueArray* reference = Values(Float4{1, 1, 1, 0}, kRotationA, Float4{1, 1, 1, 0}, 2.0f, 0);
    ValueArray* pose = Values(Float4{3, 2, 1, 0}, kRotationB, Float4{2, 2, 2, 0}, 5.0f, 0);
    ValueArray* delta = Values(Float4{}, Float4{}, Float4{}, 0.0f, 0);
    ValueArrayMask* mask = Mask(true);
    // ValueArraySubtract works in place, so the pose is copied first and stays intact for the call
    // to ValueArrayAddDelta below.
    ValueArrayCopy(*pose, *delta);
    ValueArraySubtract(*reference, *mask, *delta);
    ExpectNear(Float4{2, 1, 0, 0}, delta->m_PositionValues[0]);
    EXPECT_NEAR(3.0f, delta->m_FloatValues[0], 1e-6f);

    ValueArray* out = Values(Float4{1, 1, 1, 0}, kRotationA, Float4{1, 1, 1, 0}, 2.0f, 0);
    // Takes the two full poses and forms the difference itself; the array computed above is not
    // its input. The order matters: pose first, reference second, or the difference would have the
    // opposite sign.
    ValueArrayAddDelta(*pose, *reference, *mask, *out, 1.0f);
    ExpectNear(Float4{3, 2, 1, 0}, out->m_PositionValues[0]);
    EXPECT_NEAR(5.0f, out->m_FloatValues[0], 1e-6f);
    // reference x (reference^-1 x pose) = pose.
    ExpectNear(kRotationB, out->m_QuaternionValues[0]);
}

// An index of -1 leaves that kind alone. The copy passes -1 for the rotation, so kRotationA
// survives, and the float keeps its 1 because a root call has no index for floats at all.
TEST_F(ValueArrayKernels, RootVariantsTouchOnlyTheirIndices)
{
    ValueArray* source = Values(Float4{1, 2, 3, 0}, kRotationB, Float4{2, 2, 2, 0}, 7.0f, 7);
    ValueArray* destination = Values(Float4{}, kRotationA, Float4{}, 1.0f, 1);
    RootMotionValuesCopy(0, -1, 0, *source, *destination);
    ExpectNear(Float4{1, 2, 3, 0}, destination->m_PositionValues[0]);
    ExpectNear(kRotationA, destination->m_QuaternionValues[0]);
    ExpectNear(Float4{2, 2, 2, 0}, destination->m_ScaleValues[0]);
    EXPECT_EQ(1.0f, destination->m_FloatValues[0]);

    ValueArrayMask* mask = Mask(false);
    RootMotionMaskSet(-1, 0, -1, *mask, true);
    EXPECT_EQ(1, mask->m_QuaternionValues[0]);
    EXPECT_EQ(0, mask->m_PositionValues[0]);

    // Only t is given a value, which is enough because the rotation and scale indices passed below
    // are -1. The position copied earlier equals x.t, so the difference is zero.
    xform x;
    x.t = Float4{1, 2, 3, 0};
    RootMotionSubtractX(0, -1, -1, x, *destination);
    ExpectNear(Float4{0, 0, 0, 0}, destination->m_PositionValues[0]);
}

// The second argument of Or and And receives the result. Traced on b: {float}, after Or with a
// {position, float}, after And {position}, after Invert all kinds but the position, and after
// clearing the floats the rotation, scale and int flags remain.
TEST_F(ValueArrayKernels, MaskOperationsCombineFlags)
{
    ValueArrayMask* a = Mask(false);
    ValueArrayMask* b = Mask(false);
    a->m_PositionValues[0] = 1;
    b->m_FloatValues[0] = 1;
    ValueArrayMaskOr(*a, *b);
    EXPECT_EQ(1, b->m_PositionValues[0]);
    ValueArrayMaskAnd(*a, *b);
    EXPECT_EQ(0, b->m_FloatValues[0]);
    ValueArrayMaskInvert(*b);
    EXPECT_EQ(0, b->m_PositionValues[0]);
    EXPECT_EQ(1, b->m_IntValues[0]);
    ValueArrayMaskClearFloats(*b);
    EXPECT_EQ(0, b->m_FloatValues[0]);
    EXPECT_EQ(1, b->m_ScaleValues[0]);
}

// Masks are one block in kind order; a mask laid out any other way, or a copy into a mask with
// fewer kinds, still touches exactly each kind's flags.
TEST_F(ValueArrayKernels, MaskSetAndCopyTouchEachKindsFlagsWhateverTheLayout)
{
    // Neither 0 nor 1, so a flag written to a wrong byte cannot pass for an untouched one.
    const uint8_t kUntouched = 7;
    uint8_t storage[12];
    memset(storage, kUntouched, sizeof(storage));
    // One flag per kind, with gaps between them and out of kind order.
    ValueArrayMask scattered;
    // Indexed by kind in the order position, rotation, scale, float, int: the position flag is
    // byte 6, the rotation flag byte 0. Code that took the five flags for one block starting at
    // the position flag would write bytes 6 to 10 and be caught.
    const int kFlagBytes[5] = {6, 0, 2, 4, 9};
    // This mask is put together by hand, so counts and pointers must both be filled in. The flags
    // stay in storage, which has to outlive the mask.
    scattered.m_PositionCount = scattered.m_QuaternionCount = scattered.m_ScaleCount = scattered.m_FloatCount = scattered.m_IntCount = 1;
    scattered.m_PositionValues.Set(storage + kFlagBytes[0]);
    scattered.m_QuaternionValues.Set(storage + kFlagBytes[1]);
    scattered.m_ScaleValues.Set(storage + kFlagBytes[2]);
    scattered.m_FloatValues.Set(storage + kFlagBytes[3]);
    scattered.m_IntValues.Set(storage + kFlagBytes[4]);
    // Checks all twelve bytes, gaps included. A byte found in kFlagBytes is compared with the flag
    // of that kind, any other with kUntouched: byte 9 is at index 4 and holds the int flag, byte 3
    // is in no kind and must still be 7.
    auto expectStorage = [&](const uint8_t flags[5], const char* step) {
        for (int i = 0; i < 12; ++i)
        {
            const int* kind = std::find(std::begin(kFlagBytes), std::end(kFlagBytes), i);
            EXPECT_EQ(kind != std::end(kFlagBytes) ? flags[kind - kFlagBytes] : kUntouched, storage[i]) << step << ", byte " << i;
        }
    };

    ValueArrayMaskSet(scattered, true);
    const uint8_t allSet[5] = {1, 1, 1, 1, 1};
    expectStorage(allSet, "set");

    ValueArrayMask* block = Mask(false);
    block->m_IntValues[0] = 1;
    // A copy replaces flags and does not merge them: the four that were set above have to go back
    // to 0, and only the int flag stays.
    ValueArrayMaskCopy(*block, scattered);
    const uint8_t intOnly[5] = {0, 0, 0, 0, 1};
    expectStorage(intOnly, "copied in");

    // The int flag is still set from the copy before, so together with this one the expected flags
    // are {0, 1, 0, 0, 1}. The comparison of five bytes from the position flag on relies on a
    // created mask keeping its flags next to each other.
    scattered.m_QuaternionValues[0] = 1;
    ValueArrayMask* copy = Mask(false);
    ValueArrayMaskCopy(scattered, *copy);
    const uint8_t copied[5] = {0, 1, 0, 0, 1};
    EXPECT_EQ(0, memcmp(copied, copy->m_PositionValues.Get(), 5)) << "copied out into one block";

    // A destination of positions only takes the position flag and nothing after it.
    uint8_t positionFlags[2] = {0, kUntouched};
    ValueArrayMask positionsOnly;
    // The other kinds are left as constructed and count as empty. The source has five flags, so
    // the destination's counts have to limit the copy; the second byte of positionFlags would show
    // an overrun.
    positionsOnly.m_PositionCount = 1;
    positionsOnly.m_PositionValues.Set(positionFlags);
    ValueArrayMaskSet(*block, true);
    ValueArrayMaskCopy(*block, positionsOnly);
    EXPECT_EQ(1, positionFlags[0]);
    EXPECT_EQ(kUntouched, positionFlags[1]);

    ValueArrayMaskClear(*block);
    const uint8_t none[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(none, block->m_PositionValues.Get(), 5));
}

// The two layouts differ, so values are matched through the map and not by equal counts. The map
// holds one element for each of the six destination entries, and its numbers are entries of the
// source constant.
TEST_F(ValueArrayKernels, CopyByMapCopiesOnlyMatchingTypes)
{
    ValueArrayConstant* other = CreateValueArrayConstant(kLastType, 2, allocator);
    other->m_ValueArray[0] = ValueConstant { 1, kFloatType, 0 };
    other->m_ValueArray[1] = ValueConstant { 2, kIntType, 0 };
    ValueArray* source = CreateValueArray(other, allocator);
    source->m_FloatValues[0] = 4.5f;
    source->m_IntValues[0] = 8;
    ValueArray* destination = Values(Float4{}, kRotationA, Float4{}, 0.0f, 0);
    // Destination entries: 3 (float) from source 0, 4 (int) from source 0 (a float: skipped).
    const int32_t map[6] = {-1, -1, -1, 0, 0, -1};
    ValueArrayCopyByMap(*other, *source, *constant, *destination, map);
    EXPECT_EQ(4.5f, destination->m_FloatValues[0]);
    EXPECT_EQ(0, destination->m_IntValues[0]);
}

TEST(ValueArrayKernelBlocks, WholeAndMixedBlocksFollowTheSameRules)
{
    // 20 values per kind: blocks of eight take a plain path only when their flags agree.
    const uint32_t kCount = 20;
    ChainedAllocator allocator(8192, kMemAnimation);
    ValueArrayConstant* constant = CreateValueArrayConstant(kLastType, 3 * kCount, allocator);
    const uint32_t types[3] = {kPositionType, kQuaternionType, kFloatType};
    // Entries are grouped by kind: i = 25 gives types[1], a rotation, with index 5 within its
    // kind. Scales, ints and bools have no entries, so the kernels also meet kinds with a count of
    // 0.
    for (uint32_t i = 0; i < 3 * kCount; ++i)
        constant->m_ValueArray[i] = ValueConstant { i, types[i / kCount], i % kCount };
    ValueArray* inputs[2] = {CreateValueArray(constant, allocator), CreateValueArray(constant, allocator)};
    ValueArrayMask* masks[2] = {CreateValueArrayMask(constant, allocator), CreateValueArrayMask(constant, allocator)};
    for (int input = 0; input < 2; ++input)
    {
        for (uint32_t i = 0; i < kCount; ++i)
        {
            // Input 1 is -0.5 times input 0, so the two partly cancel and a dropped or doubled
            // input changes the sum: for i = 8 the values are 9 and -4.5.
            const float v = float(i + 1) * (input == 0 ? 1.0f : -0.5f);
            inputs[input]->m_PositionValues[i] = Float4{v, 1, 0, 0};
            const Float4 rotation = NormalizeFloat4(Float4{0.1f * i, 0, 0, 1.0f});
            inputs[input]->m_QuaternionValues[i] = input == 0 ? rotation : -rotation;
            inputs[input]->m_FloatValues[i] = v;
            // Input 0 flags everything; input 1 every value of the first block and odd ones after.
            const uint8_t flag = input == 0 || i < 8 || (i % 2) == 1 ? 1 : 0;
            masks[input]->m_PositionValues[i] = flag;
            masks[input]->m_QuaternionValues[i] = flag;
            masks[input]->m_FloatValues[i] = flag;
        }
    }
    ValueArray* out = CreateValueArray(constant, allocator);
    ValueArray* defaults = CreateValueArray(constant, allocator);
    ValueArrayMask* written = CreateValueArrayMask(constant, allocator);
    ValueArrayWeight* weights = CreateValueArrayWeight(constant, allocator);
    // Positions in the defaults are left at zero, so filling in the missing weight does not change
    // them and their expected value below is the bare weighted sum.
    for (uint32_t i = 0; i < kCount; ++i)
    {
        defaults->m_FloatValues[i] = 100.0f;
        defaults->m_QuaternionValues[i] = inputs[0]->m_QuaternionValues[i];
    }
    ValueArrayAccumulate(*inputs[0], *masks[0], *out, *written, *weights, 0.25f);
    ValueArrayAccumulate(*inputs[1], *masks[1], *out, *written, *weights, 0.5f);
    ValueArrayBlendDefault(defaults, *written, *weights, *out);

    for (uint32_t i = 0; i < kCount; ++i)
    {
        // Each kind got the same flags, so the float flag answers for positions and rotations too.
        // For i = 7 both inputs count: 0.25 x 8 - 0.5 x 4 = 0, plus 0.25 x 100 gives 25. For i = 8
        // only input 0 does: 2.25 + 75 = 77.25.
        const bool second = masks[1]->m_FloatValues[i] != 0;
        const float weight = second ? 0.75f : 0.25f;
        const float sum = 0.25f * inputs[0]->m_FloatValues[i] + (second ? 0.5f * inputs[1]->m_FloatValues[i] : 0.0f);
        EXPECT_NEAR(sum + (1.0f - weight) * 100.0f, out->m_FloatValues[i], 1e-4f) << i;
        EXPECT_NEAR(sum, out->m_PositionValues[i][0], 1e-5f) << i;
        // Compared exactly, since 0.25, 0.5 and their sum have exact float representations.
        EXPECT_EQ(weight, weights->m_FloatValues[i]) << i;
        // Input 1's rotation and the default are input 0's, one negated: aligned, the sum keeps it.
        const Float4 expected = inputs[0]->m_QuaternionValues[i];
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_NEAR(expected[lane], out->m_QuaternionValues[i][lane], 1e-6f) << i;
        EXPECT_EQ(1, written->m_QuaternionValues[i]);
    }
}
