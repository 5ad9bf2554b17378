/*
 * Checks the clip sampler and the root motion helpers against clips built by hand, so the expected
 * values can be worked out on paper. Streamed words or plain float arrays go into a HandClip, a
 * Sampler makes the cache and output for it, and ExpectValues compares what a sample returns.
 * Order matters: the arrays must have their final size before the HandClip is built, and the
 * clip's curve counts must be set before the Sampler sizes its output. The root motion tests use
 * no Sampler; they pass curve arrays or value deltas directly, with a mask that keeps its flags
 * between calls.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Pose/ClipSampler.h"

using anvora::memory::ChainedAllocator;

namespace
{
// One curve's cubic from its frame's time on, with d counted from that frame: {0, 0, 0, 2, 1}
// makes curve 0 equal 2d + 1.
struct Key
{
    uint32_t curve;
    float c0, c1, c2, c3;
};

// Streamed data of frames {time, key count, keys}, closed by a frame after every sample time.
class StreamedData
{
public:
    // Writes two header words and then five words per key. Floats go in as raw bits because times,
    // counts, indices and coefficients share one word array. A frame of two keys takes 12 words, a
    // frame of one key 7.
    void AddFrame(float time, std::initializer_list<Key> keys)
    {
        words.push_back(std::bit_cast<uint32_t>(time));
        words.push_back(static_cast<uint32_t>(keys.size()));
        for (const Key& key : keys)
        {
            words.push_back(key.curve);
            for (float c : {key.c0, key.c1, key.c2, key.c3})
                words.push_back(std::bit_cast<uint32_t>(c));
        }
    }
    // No finite sample time reaches infinity, so a reader meets a frame that is not yet due before
    // it runs out of words.
    void Close() { AddFrame(std::numeric_limits<float>::infinity(), {}); }

    std::vector<uint32_t> words;
};

// Two streamed curves: curve 0 is 2x + 1 until 1 s, then the cubic (x - 1)³ + 3; curve 1 holds 5
// until 2 s, then 6.
StreamedData TwoStreamedCurves()
{
    StreamedData data;
    data.AddFrame(0.0f, {{0, 0, 0, 2, 1}, {1, 0, 0, 0, 5}});
    // Only curve 0 gets a key here, so curve 1 has to go on using its key from 0 s. The pieces of
    // curve 0 meet: 2 * 1 + 1 = 3 on the left, and c3 = 3 at d = 0 on the right.
    data.AddFrame(1.0f, {{0, 1, 0, 0, 3}});
    data.AddFrame(2.0f, {{1, 0, 0, 0, 6}});
    data.Close();
    return data;
}

// A clip over caller-owned arrays; the arrays must outlive it and it must not move.
struct HandClip
{
    // Takes the address and size of each vector as they are now. Overwriting elements later is
    // seen by the clip, but growing a vector may reallocate it and leave the clip pointing at
    // freed storage.
    HandClip(std::vector<uint32_t>& streamed, uint32_t streamedCurves, std::vector<float>& dense, uint32_t denseCurves, int32_t frames, std::vector<float>& constants)
    {
        clip.m_StreamedClip.dataSize = static_cast<uint32_t>(streamed.size());
        // An empty vector may still return a non-null data(), so an absent part is set to null
        // explicitly.
        clip.m_StreamedClip.data.Set(streamed.empty() ? nullptr : streamed.data());
        clip.m_StreamedClip.curveCount = streamedCurves;
        clip.m_DenseClip.m_FrameCount = frames;
        clip.m_DenseClip.m_CurveCount = denseCurves;
        // With this rate and begin time, dense frame i lies at 1 + i / 10 s, so a sample at 1.05 s
        // falls halfway between frames 0 and 1.
        clip.m_DenseClip.m_SampleRate = 10.0f;
        clip.m_DenseClip.m_BeginTime = 1.0f;
        clip.m_DenseClip.m_SampleArraySize = static_cast<uint32_t>(dense.size());
        clip.m_DenseClip.m_SampleArray.Set(dense.empty() ? nullptr : dense.data());
        clip.m_ConstantClip.curveCount = static_cast<uint32_t>(constants.size());
        clip.m_ConstantClip.data.Set(constants.empty() ? nullptr : constants.data());
    }
    // Declaring the copy constructor deleted also suppresses the implicit move constructor, so
    // neither can carry the clip to another address.
    HandClip(const HandClip&) = delete;

    Clip clip;
};

// A cache and an output made for a clip, sampled through one call.
struct Sampler
{
    // Keeps references only, so the clip and the allocator must outlive the sampler. The cache and
    // output are sized from the clip's counts at this moment.
    Sampler(const Clip& sampled, RuntimeBaseAllocator& from) : clip(sampled), allocator(from)
    {
        cache = CreateStreamedClipCache(clip, allocator);
        output = CreateClipOutput(clip, allocator);
    }
    ~Sampler()
    {
        DestroyStreamedClipCache(cache, allocator);
        DestroyClipOutput(output, allocator);
    }
    // Moves the shared cache to time, so the result of one call depends on the cache state the
    // previous one left. Returning a copy lets a test keep a result after the next call overwrites
    // the output.
    std::vector<float> Sample(float time)
    {
        SampleClip(clip, time, *cache, *output);
        return std::vector<float>(output->m_Values, output->m_Values + output->m_Count);
    }

    const Clip& clip;
    RuntimeBaseAllocator& allocator;
    StreamedClipCache* cache = nullptr;
    ClipOutput* output = nullptr;
};

void ExpectValues(const std::vector<float>& expected, const std::vector<float>& actual, const char* what)
{
    // A failed ASSERT leaves only this helper, not the calling test, and that is enough to keep
    // the loop from indexing past the shorter vector.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " value " << i;
}

// A tolerance of 0 demands equal lanes; the tests use it for values that are copied and a small
// one for computed rotations.
void ExpectLanesNear(Float4 expected, Float4 actual, float tolerance, const char* what)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], tolerance) << what << " lane " << lane;
}

class ClipSampling : public ::testing::Test
{
protected:
    // As a fixture member it is destroyed after the test body ends, so samplers local to a test
    // can still free through it.
    ChainedAllocator allocator { 4096, kMemAnimation };
    std::vector<float> noFloats;
    std::vector<uint32_t> noWords;
};
}

TEST_F(ClipSampling, StreamedCurvesFollowTheirKeysMovingForward)
{
    StreamedData data = TwoStreamedCurves();
    HandClip hand(data.words, 2, noFloats, 0, 0, noFloats);
    Sampler sampler(hand.clip, allocator);
    // The times only rise, so one cache serves them all. Curve 0 at 1.5 s is 0.5³ + 3 = 3.125 and
    // at 2.5 s is 1.5³ + 3 = 6.375, still from its key at 1 s; curve 1 has changed to 6 by then.
    const struct { float time; float curve0; float curve1; } cases[] = {
        {0.0f, 1.0f, 5.0f}, {0.5f, 2.0f, 5.0f}, {1.0f, 3.0f, 5.0f}, {1.5f, 3.125f, 5.0f}, {2.5f, 6.375f, 6.0f},
    };
    for (const auto& c : cases)
        ExpectValues({c.curve0, c.curve1}, sampler.Sample(c.time), "forward");
}

TEST_F(ClipSampling, SamplingOneTimeTwiceReadsNoFrame)
{
    StreamedData data = TwoStreamedCurves();
    HandClip hand(data.words, 2, noFloats, 0, 0, noFloats);
    Sampler sampler(hand.clip, allocator);
    const std::vector<float> first = sampler.Sample(1.5f);
    // The frames at 0 s and 1 s are due by 1.5 s, which puts the next unread word at 12 + 7 = 19,
    // the start of the 2 s frame.
    const uint32_t position = sampler.cache->m_ReadPosition;

    // Frames already read are not read again: changing them leaves the cached keys in use.
    for (size_t i = 0; i < position; ++i)
        data.words[i] = 0;
    // Exact equality is fair here, since the same cached coefficients are evaluated at the same
    // time. A second read would find zeroed words instead of the keys.
    EXPECT_EQ(first, sampler.Sample(1.5f));
    EXPECT_EQ(position, sampler.cache->m_ReadPosition);
}

TEST_F(ClipSampling, SamplingEarlierRestartsAndEqualsAFreshCache)
{
    StreamedData data = TwoStreamedCurves();
    HandClip hand(data.words, 2, noFloats, 0, 0, noFloats);
    Sampler played(hand.clip, allocator);
    played.Sample(2.5f);
    // Each time is earlier than the one before, starting from 2.5 s, so every pass forces the
    // played cache to go back. Matching read positions show that it ends in the same place as a
    // fresh one, not just with the same values.
    for (float time : {1.25f, 0.5f, 0.0f})
    {
        Sampler fresh(hand.clip, allocator);
        EXPECT_EQ(fresh.Sample(time), played.Sample(time)) << "time " << time;
        EXPECT_EQ(fresh.cache->m_ReadPosition, played.cache->m_ReadPosition);
    }
}

TEST_F(ClipSampling, DenseFramesInterpolateAndClampAtBothEnds)
{
    // Begin 1 s, 10 frames a second, three frames of two curves.
    std::vector<float> dense = {0, 100, 10, 110, 30, 130};
    HandClip hand(noWords, 0, dense, 2, 3, noFloats);
    Sampler sampler(hand.clip, allocator);
    // The frame position is (time - 1) * 10. At 0.95 s it is -0.5, giving 0 - 0.5 * 10 = -5 for
    // curve 0; from a whole frame before the start, frame 0 is held instead. At 1.15 s it is 1.5,
    // giving (10 + 30) / 2 = 20.
    const struct { float time; float curve0; float curve1; const char* what; } cases[] = {
        {0.5f, 0.0f, 100.0f, "well before the first frame"},
        {0.9f, 0.0f, 100.0f, "one frame before the first"},
        {0.95f, -5.0f, 95.0f, "half a frame before: extrapolated from frames 0 and 1"},
        {1.05f, 5.0f, 105.0f, "between frames 0 and 1"},
        {1.15f, 20.0f, 120.0f, "between frames 1 and 2"},
        {1.2f, 30.0f, 130.0f, "on the last frame"},
        {4.0f, 30.0f, 130.0f, "after the last frame"},
    };
    for (const auto& c : cases)
        ExpectValues({c.curve0, c.curve1}, sampler.Sample(c.time), c.what);
}

TEST_F(ClipSampling, ValuesComeStreamedThenDenseThenConstant)
{
    StreamedData data = TwoStreamedCurves();
    std::vector<float> dense = {7, 8};
    std::vector<float> constants = {-1, -2, -3};
    HandClip hand(data.words, 2, dense, 1, 2, constants);
    Sampler sampler(hand.clip, allocator);
    ASSERT_EQ(6u, sampler.output->m_Count);
    // Streamed curve 0 is 0.05³ + 3 = 3.000125 and curve 1 is still 5. The dense curve is halfway
    // from 7 to 8, and the three constants follow unchanged.
    ExpectValues({3.000125f, 5, 7.5f, -1, -2, -3}, sampler.Sample(1.05f), "order");
}

TEST_F(ClipSampling, MalformedStreamedDataIsReadNoFurtherThanItHolds)
{
    // Seven words form a whole frame, and three more start one at 0.5 s that claims 1000 keys, or
    // 5000 words, with a single word left. Sampling at 0.75 s makes that frame due, yet the value
    // 4 from the first frame must stay.
    StreamedData truncated;
    truncated.AddFrame(0.0f, {{0, 0, 0, 0, 4}});
    truncated.words.push_back(std::bit_cast<uint32_t>(0.5f));
    truncated.words.push_back(1000);   // more keys than the data holds
    truncated.words.push_back(0);
    StreamedData strayCurve;
    // Neither stream is closed, so the reader has to stop at dataSize by itself. One curve needs
    // one group of four, so a key for curve 7 would land in a second group that does not exist.
    strayCurve.AddFrame(0.0f, {{0, 0, 0, 0, 4}, {7, 0, 0, 0, 9}});   // curve 7 of a one-curve clip
    for (StreamedData* data : {&truncated, &strayCurve})
    {
        HandClip hand(data->words, 1, noFloats, 0, 0, noFloats);
        Sampler sampler(hand.clip, allocator);
        ExpectValues({4}, sampler.Sample(0.75f), "malformed");
        // The read position may reach the end of the words but not pass it, and the later sample
        // at 2 s must cope with starting from there.
        EXPECT_LE(sampler.cache->m_ReadPosition, data->words.size());
        ExpectValues({4}, sampler.Sample(2.0f), "after the end");
    }
}

TEST_F(ClipSampling, CachesAndOutputsAreSizedForTheirClip)
{
    StreamedData data = TwoStreamedCurves();
    std::vector<float> dense = {7, 8};
    std::vector<float> constants = {-1, -2, -3};
    // The curve count is given as 5 although the data has keys for two; nothing samples this clip,
    // so only the counts matter.
    HandClip hand(data.words, 5, dense, 1, 2, constants);

    // The constant count is 8 - 5 - 1 = 2, taken from the total passed in, while the clip itself
    // holds 3 constants.
    StreamedClipCache* byTotal = CreateStreamedClipCache(hand.clip, 8, allocator);
    EXPECT_EQ(5u, byTotal->m_CurveCount);
    EXPECT_EQ(2u, byTotal->m_ConstantCount);
    StreamedClipCache* clone = CloneStreamedClipCache(*byTotal, allocator);
    EXPECT_EQ(5u, clone->m_CurveCount);
    EXPECT_EQ(2u, clone->m_ConstantCount);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), clone->m_Time);
    DestroyStreamedClipCache(byTotal, allocator);
    DestroyStreamedClipCache(clone, allocator);
    DestroyStreamedClipCache(nullptr, allocator);
    DestroyClipOutput(nullptr, allocator);

    Clip* empty = CreateEmptyClip(allocator);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, GetClipCurveCount(*empty));
    EXPECT_TRUE(empty->m_Binding.IsNull());
    // Must come before the Sampler is built, because the output takes its size from the clip's
    // counts: 0 + 0 + 3 values.
    InitConstantClip(empty->m_ConstantClip, 3, allocator);
    Sampler sampler(*empty, allocator);
    ExpectValues({0, 0, 0}, sampler.Sample(0.5f), "zeroed constants");
}

namespace
{
// One position, one rotation and one scale value with their masks and defaults.
class RootMotionValues : public ClipSampling
{
protected:
    void SetUp() override
    {
        constant = CreateValueArrayConstant(kLastType, 3, allocator);
        const uint32_t types[3] = {kPositionType, kQuaternionType, kScaleType};
        // The three values have different types, so each is element 0 of its own typed array. That
        // is why the tests use index 0 for position, rotation and scale alike.
        for (uint32_t i = 0; i < 3; ++i)
            constant->m_ValueArray[i] = ValueConstant { i, types[i], 0 };
        defaults = CreateValueArray(constant, allocator);
        defaults->m_PositionValues[0] = Float4{7, 8, 9, 0};
        // Already of unit length, 0.36 + 0.64 = 1, and not the identity, so a copied default can
        // be told from a rotation at rest.
        defaults->m_QuaternionValues[0] = Float4{0, 0.6f, 0, 0.8f};
        defaults->m_ScaleValues[0] = Float4{2, 2, 2, 0};
        values = CreateValueArray(constant, allocator);
        mask = CreateValueArrayMask(constant, allocator);
    }

    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
};
}

TEST_F(RootMotionValues, CurvesGiveTheRootValuesAndFlagThem)
{
    // Position is at 0-2, an all-zero quaternion at 3-6, scale at 7-9 and Euler degrees at 10-12.
    const float curves[] = {1, 2, 3, 0, 0, 0, 0, 4, 5, 6, 0, 90, 0};
    // The map holds pointers to 16-bit arrays, so a single variable serves as an array of one
    // entry. Position, quaternion, Euler and scale entries are curve starts, while order is the
    // rotation order itself.
    const int16_t position = 0, zeroQuaternion = 3, scale = 7, euler = 10, order = 0, none = -1;
    // A turn of 90 degrees about y has sin 45° = 0.7071 in y and the same in w.
    const struct { const int16_t* quaternion; const int16_t* euler; Float4 rotation; const char* what; } cases[] = {
        {&zeroQuaternion, &none, kIdentityQuaternion, "a zero quaternion is the identity"},
        {&none, &euler, Float4{0, 0.70710677f, 0, 0.70710677f}, "Euler (0, 90, 0) in order 0"},
        {&zeroQuaternion, &euler, kIdentityQuaternion, "the quaternion curve comes first"},
    };
    for (const auto& c : cases)
    {
        // Clearing first means that a flag found set afterwards was set by this pass.
        ValueArrayMaskClear(*mask);
        const ClipCurveIndexMap map { &position, c.quaternion, c.euler, &order, &scale };
        SampleRootMotionValues(0, 0, 0, *defaults, curves, map, *values, *mask, false);
        ExpectLanesNear(Float4{1, 2, 3, 0}, values->m_PositionValues[0], 0.0f, c.what);
        ExpectLanesNear(c.rotation, values->m_QuaternionValues[0], 2e-6f, c.what);
        ExpectLanesNear(Float4{4, 5, 6, 0}, values->m_ScaleValues[0], 0.0f, c.what);
        EXPECT_EQ(1, mask->m_PositionValues[0]);
        EXPECT_EQ(1, mask->m_QuaternionValues[0]);
        EXPECT_EQ(1, mask->m_ScaleValues[0]);
    }
}

TEST_F(RootMotionValues, UnboundChannelsCopyTheDefaultAndTakeTheDefaultFlag)
{
    const float curves[] = {0};
    const int16_t none = -1;
    const ClipCurveIndexMap map { &none, &none, &none, &none, &none };
    for (bool defaultFlag : {false, true})
    {
        // The mask starts as the opposite of defaultFlag, so the check fails if the call leaves a
        // flag untouched.
        ValueArrayMaskSet(*mask, !defaultFlag);
        SampleRootMotionValues(0, 0, 0, *defaults, curves, map, *values, *mask, defaultFlag);
        ExpectLanesNear(defaults->m_PositionValues[0], values->m_PositionValues[0], 0.0f, "position");
        ExpectLanesNear(defaults->m_QuaternionValues[0], values->m_QuaternionValues[0], 0.0f, "rotation");
        ExpectLanesNear(defaults->m_ScaleValues[0], values->m_ScaleValues[0], 0.0f, "scale");
        EXPECT_EQ(defaultFlag, mask->m_PositionValues[0] != 0);
        EXPECT_EQ(defaultFlag, mask->m_QuaternionValues[0] != 0);
        EXPECT_EQ(defaultFlag, mask->m_ScaleValues[0] != 0);
    }

    // An index of -1 skips the value entirely.
    ValueArrayMaskClear(*mask);
    // A marker that differs from the default (7, 8, 9) shows whether the value was written.
    // defaultFlag is true in the call below, so a flag that stays 0 shows the mask was skipped as
    // well.
    values->m_PositionValues[0] = Float4{-1, -1, -1, 0};
    SampleRootMotionValues(-1, -1, -1, *defaults, curves, map, *values, *mask, true);
    ExpectLanesNear(Float4{-1, -1, -1, 0}, values->m_PositionValues[0], 0.0f, "skipped");
    EXPECT_EQ(0, mask->m_PositionValues[0]);
}

TEST_F(RootMotionValues, StartStopAndReferenceComeFromTheValueDeltas)
{
    // Curves: position 0-2, Euler 3-5, scale 6-8.
    std::vector<float> constants(9, 0.0f);
    // The constants only give the clip nine curves, which sizes the delta array; their zeros do
    // not matter to the checks.
    HandClip hand(noWords, 0, noFloats, 0, 0, constants);
    ClipMuscleConstant* clip = CreateClipMuscleConstant(&hand.clip, allocator);
    ASSERT_EQ(9u, clip->m_ValueArrayCount);
    // The Euler start (0, 90, 0) and stop (0, 0, 0) give a quarter turn about y and the identity.
    const float starts[9] = {1, 2, 3, 0, 90, 0, 2, 2, 2};
    const float stops[9] = {4, 5, 6, 0, 0, 0, 3, 3, 3};
    for (int i = 0; i < 9; ++i)
        clip->m_ValueArrayDelta[i] = ValueDelta { starts[i], stops[i] };
    const int16_t position = 0, euler = 3, scale = 6, order = 0, none = -1;
    const ClipCurveIndexMap map { &position, &none, &euler, &order, &scale };
    ValueArrayMaskSet(*mask, true);

    xform start, stop, reference;
    ComputeRootMotionStartStop(0, 0, 0, *clip, map, *mask, start, stop, reference);
    ExpectLanesNear(Float4{1, 2, 3, 0}, start.t, 0.0f, "start position");
    ExpectLanesNear(Float4{4, 5, 6, 0}, stop.t, 0.0f, "stop position");
    ExpectLanesNear(Float4{0, 0.70710677f, 0, 0.70710677f}, start.q, 2e-6f, "start rotation");
    ExpectLanesNear(kIdentityQuaternion, stop.q, 2e-6f, "stop rotation");
    // Scale comes back with w = 1 here, whereas the sampled scale value of the earlier test has w
    // = 0.
    ExpectLanesNear(Float4{3, 3, 3, 1}, stop.s, 0.0f, "stop scale");
    // Without a reference pose the reference is the start.
    ExpectLanesNear(start.t, reference.t, 0.0f, "reference position");
    ExpectLanesNear(start.q, reference.q, 0.0f, "reference rotation");
    ExpectLanesNear(start.s, reference.s, 0.0f, "reference scale");

    // A local array lent to the clip, so it must stay in scope for every later call that uses the
    // clip. Its values differ from both start and stop, which shows where the reference came from.
    float pose[9] = {9, 9, 9, 0, 0, 0, 5, 5, 5};
    clip->m_ValueArrayReferencePoseCount = 9;
    clip->m_ValueArrayReferencePose.Set(pose);
    ComputeRootMotionStartStop(0, 0, 0, *clip, map, *mask, start, stop, reference);
    ExpectLanesNear(Float4{9, 9, 9, 0}, reference.t, 0.0f, "reference pose position");
    ExpectLanesNear(kIdentityQuaternion, reference.q, 2e-6f, "reference pose rotation");

    // Unflagged parts are at rest in all three.
    ValueArrayMaskClear(*mask);
    // The deltas and the reference pose are still in place, so the rest transforms can only come
    // from the cleared mask.
    ComputeRootMotionStartStop(0, 0, 0, *clip, map, *mask, start, stop, reference);
    for (const xform* x : {&start, &stop, &reference})
    {
        ExpectLanesNear(Float4{0, 0, 0, 0}, x->t, 0.0f, "unflagged position");
        ExpectLanesNear(kIdentityQuaternion, x->q, 0.0f, "unflagged rotation");
        ExpectLanesNear(kUnitScale, x->s, 0.0f, "unflagged scale");
    }
}
