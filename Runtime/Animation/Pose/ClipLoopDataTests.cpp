/*
 * Checks the reference values that ComputeClipDeltaValues and ComputeClipAverageSpeed write into a
 * clip constant, using motions whose answers can be worked out by hand. A test lays transforms out
 * as rows of floats, Build wraps them in a dense clip with a constant over it, and the test then
 * sets the times and flags before it runs the functions. The fixture holds samples, clip and
 * constant together, so use what Build returns before calling Build again, which refills the same
 * samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Pose/ClipLoopData.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"
#include "Runtime/Testing/LogRecorder.h"

using anvora::memory::ChainedAllocator;

namespace
{
void ExpectLanesNear(Float4 expected, Float4 actual, float tolerance, const char* what)
{
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], tolerance) << what << " lane " << lane;
}

// Seven curves per transform, in the order tx, ty, tz, qx, qy, qz, qw. The scale and the fourth
// translation lane are dropped, so a frame of two transforms is 14 curves wide.
void AppendX(std::vector<float>& frame, const xform& x)
{
    frame.insert(frame.end(), {x.t[0], x.t[1], x.t[2], x.q[0], x.q[1], x.q[2], x.q[3]});
}

// A rotation about y by angle radians, stored as a half-angle quaternion: 0.8 gives (0, sin 0.4,
// 0, cos 0.4), about (0, 0.389, 0, 0.921).
xform Turned(Float4 t, float angle)
{
    return xform { t, Float4{0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)}, kUnitScale };
}

// A clip of dense curves only, value i carrying channel firstChannel + i; the frames must outlive it.
class LoopData : public ::testing::Test
{
protected:
    // The clip's fields have to be filled in before the constant is created from it. Times and
    // flags of the constant are left for the test to set.
    ClipMuscleConstant& Build(const std::vector<float>& frames, uint32_t curveCount, float beginTime, float sampleRate, int firstChannel)
    {
        // The dense clip keeps a pointer into this vector, so the frames are copied into the
        // fixture and must not be resized while the clip is in use.
        samples = frames;
        clip.m_DenseClip.m_CurveCount = curveCount;
        // The samples are stored frame after frame, so the count follows from the size: the 147
        // floats of CircleWalk over 7 curves make 21 frames.
        clip.m_DenseClip.m_FrameCount = static_cast<int32_t>(frames.size() / curveCount);
        clip.m_DenseClip.m_BeginTime = beginTime;
        clip.m_DenseClip.m_SampleRate = sampleRate;
        clip.m_DenseClip.m_SampleArraySize = static_cast<uint32_t>(samples.size());
        clip.m_DenseClip.m_SampleArray.Set(samples.data());
        constant = CreateClipMuscleConstant(&clip, allocator);
        // Maps consecutive channels to consecutive curves, which is why the order of AppendX has
        // to match the order of the channels from firstChannel on.
        for (uint32_t i = 0; i < curveCount; ++i)
            constant->m_IndexArray[firstChannel + i] = static_cast<int32_t>(i);
        return *constant;
    }

    ChainedAllocator allocator { 8192, kMemAnimation };
    std::vector<float> samples;
    Clip clip;
    ClipMuscleConstant* constant = nullptr;
};

// A walk around a circle of radius 3, climbing 0.5 per radian and turning at 1 radian a second to
// keep facing along it, from 0.5 s to 2.5 s in frames of 0.1 s.
std::vector<float> CircleWalk()
{
    std::vector<float> frames;
    // 21 frames bound 20 intervals, so the last frame falls at 0.5 s + 20 * 0.1 s = 2.5 s.
    for (int k = 0; k <= 20; ++k)
    {
        const float angle = 0.1f * static_cast<float>(k);
        AppendX(frames, Turned(Float4{3.0f * (1.0f - std::cos(angle)), 0.5f * angle, 3.0f * std::sin(angle), 0.0f}, angle));
    }
    return frames;
}
}

TEST_F(LoopData, AverageSpeedSamplesEveryStepOfTheCycle)
{
    // Each of 20 steps of 0.1 s moves along a chord of the circle: (3 (1 - cos 0.1), 0.05, 3 sin 0.1).
    const Float4 chord = Float4{3.0f * (1.0f - std::cos(0.1f)), 0.05f, 3.0f * std::sin(0.1f), 0.0f} / 0.1f;
    // With the turn baked, the steps add up to the whole path seen from the start.
    const Float4 path = Float4{3.0f * (1.0f - std::cos(2.0f)), 1.0f, 3.0f * std::sin(2.0f), 0.0f} / 2.0f;
    // Each row changes one setting against a plain row. Unbaked, the velocity is about (0.15, 0.5,
    // 2.995), the chord as seen from the start of its own step. With the orientation baked there
    // is no turning frame to measure in, and the mean becomes the whole path over 2 s, about
    // (2.12, 0.5, 1.36), with no turn rate.
    const struct
    {
        int channel;
        bool mirror, bakeOrientation, bakeY, bakeXZ;
        Float4 velocity;
        float angularSpeed;
        const char* what;
    } cases[] = {
        {kClipMotionChannel, false, false, false, false, chord, 1.0f, "motion curves"},
        {kClipMotionChannel, true, false, false, false, chord * Float4{-1, 1, 1, 0}, -1.0f, "mirrored"},
        {kClipMotionChannel, false, false, true, false, chord * Float4{1, 0, 1, 0}, 1.0f, "height baked"},
        {kClipMotionChannel, false, false, false, true, chord * Float4{0, 1, 0, 0}, 1.0f, "ground position baked"},
        {kClipRootChannel, false, false, false, false, chord, 1.0f, "derived from the root"},
        {kClipRootChannel, false, true, false, false, path, 0.0f, "derived, orientation baked"},
    };
    for (const auto& c : cases)
    {
        ClipMuscleConstant& built = Build(CircleWalk(), 7, 0.5f, 10.0f, c.channel);
        // The cycle covers the clip exactly, from its first frame to its last, so 20 steps of the
        // average land on the 20 intervals between frames.
        built.m_StartTime = 0.5f;
        built.m_StopTime = 2.5f;
        built.m_Mirror = c.mirror;
        built.m_LoopBlendOrientation = c.bakeOrientation;
        built.m_LoopBlendPositionY = c.bakeY;
        built.m_LoopBlendPositionXZ = c.bakeXZ;
        ComputeClipDeltaValues(built, false);
        ComputeClipAverageSpeed(built, 20);
        ExpectLanesNear(c.velocity, built.m_AverageSpeed, 1e-4f, c.what);
        EXPECT_NEAR(c.angularSpeed, built.m_AverageAngularSpeed, 1e-4f) << c.what;
    }
}

TEST_F(LoopData, DeltaValuesHoldTheStartAndStopOfTheCycle)
{
    // Two frames, at 0 s and 1 s, of the root and the left foot goal.
    const xform rootStart = Turned(Float4{0, 1, 0, 0}, 0.0f), rootStop = Turned(Float4{0.5f, 1, 2, 0}, 0.8f);
    const xform footStart = Turned(Float4{0.1f, -1, 0.2f, 0}, 0.3f), footStop = Turned(Float4{0.1f, -0.8f, -0.3f, 0}, -0.4f);
    std::vector<float> frames;
    for (const xform* x : {&rootStart, &footStart, &rootStop, &footStop})
        AppendX(frames, *x);
    // Root and left foot goal fill 14 consecutive channels from the root channel on. At one sample
    // a second the two frames lie at 0 s and 1 s.
    ClipMuscleConstant& built = Build(frames, 14, 0.0f, 1.0f, kClipRootChannel);
    built.m_StartTime = 0.0f;
    built.m_StopTime = 1.0f;

    ComputeClipDeltaValues(built, false);
    // Exact equality is expected because both times fall on a frame, where interpolation adds no
    // rounding.
    for (uint32_t i = 0; i < 14; ++i)
    {
        EXPECT_EQ(frames[i], built.m_ValueArrayDelta[i].m_Start) << i;
        EXPECT_EQ(frames[14 + i], built.m_ValueArrayDelta[i].m_Stop) << i;
    }
    ExpectLanesNear(rootStart.t, built.m_StartX.t, 1e-6f, "start root");
    ExpectLanesNear(rootStop.q, built.m_StopX.q, 1e-6f, "stop root");
    EXPECT_EQ(1.0f, built.m_LeftFootStartX.q[3]);   // not humanoid: the feet are left alone

    ComputeClipDeltaValues(built, true);
    ExpectLanesNear(footStart.t, built.m_LeftFootStartX.t, 1e-6f, "left foot at the start");
    ExpectLanesNear(footStart.q, built.m_LeftFootStartX.q, 1e-6f, "left foot at the start");
    // The stop root with the start foot less the cycle's foot change is the foot at the stop.
    const xform deltaFoot = built.m_DeltaPose.m_GoalArray[0].m_X;
    const xform stopFoot = XformMul(built.m_StopX, XformMul(built.m_LeftFootStartX, XformInverse(deltaFoot)));
    const xform expected = XformMul(rootStop, footStop);
    ExpectLanesNear(expected.t, stopFoot.t, 1e-5f, "left foot at the stop");
    ExpectLanesNear(expected.q, stopFoot.q, 1e-5f, "left foot at the stop");
}

TEST_F(LoopData, DegenerateClipsGetZeroSpeedsAndOversizedValueCountsAreRefused)
{
    // The first row has a cycle of no length, the other two have no usable step count.
    const struct { float start, stop; int32_t steps; } cases[] = {{1.0f, 1.0f, 20}, {0.5f, 2.5f, 0}, {0.5f, 2.5f, -4}};
    for (const auto& c : cases)
    {
        ClipMuscleConstant& built = Build(CircleWalk(), 7, 0.5f, 10.0f, kClipMotionChannel);
        built.m_StartTime = c.start;
        built.m_StopTime = c.stop;
        // A value other than zero beforehand shows that the function writes the zero and does not
        // just return early.
        built.m_AverageAngularSpeed = 5.0f;
        ComputeClipAverageSpeed(built, c.steps);
        ExpectLanesNear(Float4{0, 0, 0, 0}, built.m_AverageSpeed, 0.0f, "no step");
        EXPECT_EQ(0.0f, built.m_AverageAngularSpeed) << c.steps;
    }

    ClipMuscleConstant& built = Build(CircleWalk(), 7, 0.5f, 10.0f, kClipMotionChannel);
    // Nine real entries back the count of nine, so the refusal can only come from the clip having
    // seven curves. The -1 values reveal a write.
    std::vector<ValueDelta> oversized(9, ValueDelta { -1.0f, -1.0f });
    built.m_ValueArrayCount = 9;
    built.m_ValueArrayDelta.Set(oversized.data());
    // The recorder has to exist before the call whose error it is to catch.
    LogRecorder log;
    ComputeClipDeltaValues(built, true);
    EXPECT_FALSE(log.OfType(kLogTypeError).empty());
    EXPECT_EQ(-1.0f, oversized[0].m_Start);
    // A w of 1 is the untouched identity rotation, so the root was not written either.
    EXPECT_EQ(1.0f, built.m_StartX.q[3]);
}
