/*
 * Checks the clip evaluation functions against results worked out by plain trigonometry or by
 * hand. The fixture holds a clip constant and the previous and current value arrays. Most tests
 * bind the channels they need, write transforms into those arrays and evaluate directly, so the
 * values need not come from curves at the given times; the allocation test alone runs SampleClip
 * first. gtest builds a new fixture for each TEST_F, so settings do not leak between tests, but
 * the rows of a case table share one clip and must set again whatever they vary.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Pose/ClipEvaluation.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/ClipSampler.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"

namespace
{
// Degrees to radians, pi / 180.
const float kRadians = 0.017453292f;

// A motion on the ground: position (x, z) and a turn about y in degrees. Composed independently of
// the xform code so the tests check it against plain trigonometry.
struct Planar
{
    // A positive yaw turns +z towards +x, as a quaternion about +y does: at 90 degrees the point
    // (0, 1) goes to (1, 0).
    float x, z, yaw;
};

// Applies b in the frame of a: b's position is turned by a's yaw and added to a's, and the yaws
// add up without wrapping. Compose({3, 0, 90}, {0.2, 0.4, 0}) gives (3.4, -0.2) with a yaw of 90.
Planar Compose(const Planar& a, const Planar& b)
{
    const float c = std::cos(a.yaw * kRadians), s = std::sin(a.yaw * kRadians);
    return Planar { a.x + c * b.x + s * b.z, a.z - s * b.x + c * b.z, a.yaw + b.yaw };
}

// Turns the negated position back by the yaw, so that composing the result with a, on either side,
// gives zero. {3, 0, 90} becomes {0, -3, -90}.
Planar Inverse(const Planar& a)
{
    const float c = std::cos(a.yaw * kRadians), s = std::sin(a.yaw * kRadians);
    return Planar { -(c * a.x - s * a.z), -(s * a.x + c * a.z), -a.yaw };
}

xform ToX(const Planar& p, float y = 0.0f)
{
    // A quaternion holds the sine and cosine of half the angle, so a yaw between 180 and 360
    // degrees comes out with a negative w.
    const float half = p.yaw * kRadians * 0.5f;
    return xform { Float4{p.x, y, p.z, 0.0f}, Float4{0.0f, std::sin(half), 0.0f, std::cos(half)}, kUnitScale };
}

// Compares x, y and z only. For a rotation this leaves w out, so a test that depends on w has to
// check it separately.
void ExpectLanesNear(Float4 expected, Float4 actual, float tolerance, const char* what)
{
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], tolerance) << what << " lane " << lane;
}

bool AllFinite(const xform& x)
{
    // Unlike ExpectLanesNear this takes in the fourth lane too, where w of the rotation lives.
    for (int lane = 0; lane < 4; ++lane)
    {
        if (!std::isfinite(x.t[lane]) || !std::isfinite(x.q[lane]) || !std::isfinite(x.s[lane]))
            return false;
    }
    return true;
}

// Four transforms of seven values each: three for the position, four for the rotation.
const int kValueCount = 28;

// A clip whose value i carries channel i for the motion (0-6), the root (7-13) and the two foot
// goals (14-27), as chosen; start 1 s, stop 3 s.
class ClipEvaluation : public ::testing::Test
{
protected:
    // Binds channels to the values of the same number. Channels outside the range keep the
    // constant's default binding, which is how a test chooses between motion curves and motion
    // derived from the root.
    void Bind(int firstChannel, int count)
    {
        for (int i = firstChannel; i < firstChannel + count; ++i)
            clip.m_IndexArray[i] = i;
        clip.m_ValueArrayCount = kValueCount;
        // The clip refers to the fixture's own array, so start and stop values written after Bind
        // still reach the evaluation.
        clip.m_ValueArrayDelta.Set(deltas);
        // One cycle lasts 2 s. Input times are in cycles, so a step from 0.5 to 0.6 is 0.2 s, the
        // divisor in the expected velocities below.
        clip.m_StartTime = 1.0f;
        clip.m_StopTime = 3.0f;
    }

    // Lays out one transform as the value arrays hold it, position first and then rotation. Scale
    // has no values and is dropped.
    static void Write(float* values, int first, const xform& x)
    {
        for (int i = 0; i < 3; ++i)
            values[first + i] = x.t[i];
        for (int i = 0; i < 4; ++i)
            values[first + 3 + i] = x.q[i];
    }

    // Replaces only the seven deltas from first on. The temporaries are full size so that Write
    // can use the same indices as the clip.
    void WriteStartStop(int first, const xform& start, const xform& stop)
    {
        float starts[kValueCount] = {}, stops[kValueCount] = {};
        Write(starts, first, start);
        Write(stops, first, stop);
        for (int i = first; i < first + 7; ++i)
            deltas[i] = ValueDelta { starts[i], stops[i] };
    }

    // Evaluates whatever previous and current hold at the time of the call. With no reference
    // passed, EvaluateClipPose gets null, which it has to accept.
    ClipMotionResult Evaluate(const ClipEvalInput& input, bool humanoid, ClipMotionReference* reference = nullptr)
    {
        ClipMotionResult result;
        EvaluateClipPose(clip, input, previous, current, result, humanoid, reference);
        return result;
    }

    ClipMuscleConstant clip;
    // All zero unless a test writes them, which makes the start and stop rotations zero
    // quaternions rather than identities.
    ValueDelta deltas[kValueCount] = {};
    float previous[kValueCount] = {};
    float current[kValueCount] = {};
};
}

// Binds a muscle curve alone, so there is neither motion nor root. The times differ by 0.1 cycle,
// yet the elapsed time must stay 0, and the 9 put into the reference beforehand shows that it was
// not written.
TEST_F(ClipEvaluation, AClipWithoutMotionOrRootCurvesGivesTheResetResult)
{
    clip.m_IndexArray[kClipMuscleChannel] = 0;
    ClipMotionReference reference;
    reference.m_MotionX.t = Float4{9, 9, 9, 0};
    const ClipMotionResult result = Evaluate(ClipEvalInput { 0.6f, 0.5f, 1.0f }, false, &reference);
    EXPECT_EQ(0.0f, result.m_DeltaTime);
    ExpectLanesNear(Float4{0, 0, 0, 0}, result.m_Velocity, 0.0f, "velocity");
    ExpectLanesNear(kIdentityQuaternion, result.m_MotionX.q, 0.0f, "motion");
    ExpectLanesNear(kIdentityQuaternion, result.m_RootX.q, 0.0f, "root");
    EXPECT_EQ(9.0f, reference.m_MotionX.t[0]);
}

// Each crossing of a cycle end has to insert one whole cycle, stop times inverse start, between
// the previous and the current value. From 0.9 to 1.1 the clip turns from 27 to 3 degrees, and
// with one cycle of 30 the delta is 3 + 30 - 27 = 6 degrees; from 0.9 to 2.1 two cycles make it
// 36.
TEST_F(ClipEvaluation, LoopingMotionCountsTheCyclesCrossed)
{
    Bind(kClipMotionChannel, 7);
    clip.m_LoopTime = true;
    const Planar start = {0, 0, 0}, stop = {0, 4, 30}, early = {0, 0.4f, 3}, late = {0, 3.6f, 27};
    WriteStartStop(kClipMotionChannel, ToX(start), ToX(stop));
    const Planar cycle = Compose(stop, Inverse(start));
    const struct
    {
        float previousTime, time, speed;
        Planar previousValue, currentValue, expectedDelta;
        const char* what;
    } cases[] = {
        {0.9f, 1.1f, 1.0f, late, early, Compose(Inverse(late), Compose(cycle, early)), "forward across one end"},
        {0.9f, 2.1f, 1.0f, late, early, Compose(Inverse(late), Compose(cycle, Compose(cycle, early))), "forward across two ends"},
        {1.1f, 0.9f, -1.0f, late, early, Compose(Inverse(late), Compose(cycle, early)), "backward across the start"},
        {0.1f, -0.1f, 1.0f, early, late, Compose(Inverse(early), late), "negative time: no cycle"},
    };
    for (const auto& c : cases)
    {
        Write(previous, kClipMotionChannel, ToX(c.previousValue));
        Write(current, kClipMotionChannel, ToX(c.currentValue));
        const ClipMotionResult result = Evaluate(ClipEvalInput { c.time, c.previousTime, c.speed }, false);
        // Signed: going from 1.1 to 0.9 gives -0.4 s. Multiplying a velocity by it restores the
        // motion delta in every row, whichever way time ran.
        const float deltaTime = (c.time - c.previousTime) * 2.0f / std::fabs(c.speed);
        EXPECT_FLOAT_EQ(deltaTime, result.m_DeltaTime) << c.what;
        ExpectLanesNear(Float4{c.expectedDelta.x, 0, c.expectedDelta.z, 0}, result.m_Velocity * deltaTime, 2e-5f, c.what);
        ExpectLanesNear(Float4{0, c.expectedDelta.yaw * kRadians, 0, 0}, result.m_AngularVelocity * deltaTime, 2e-5f, c.what);
        // The cycles belong to the velocity only. Without m_UnrollLoops the motion transform stays
        // the one sampled at the current time.
        ExpectLanesNear(ToX(c.currentValue).t, result.m_MotionX.t, 1e-6f, c.what);
    }
}

// The values and times differ between the two samples, so a delta that was not suppressed would
// show up. The foot delta has to be a true identity with w = 1, not an all-zero rotation.
TEST_F(ClipEvaluation, ZeroSpeedZeroesTimeVelocitiesAndFeet)
{
    Bind(kClipMotionChannel, 28);
    Write(current, kClipMotionChannel, ToX({1, 2, 10}));
    Write(current, kClipGoalChannel, ToX({0.2f, 0, 0}));
    const ClipMotionResult result = Evaluate(ClipEvalInput { 0.5f, 0.25f, 0.0f }, true);
    EXPECT_EQ(0.0f, result.m_DeltaTime);
    ExpectLanesNear(Float4{0, 0, 0, 0}, result.m_Velocity, 0.0f, "velocity");
    ExpectLanesNear(Float4{0, 0, 0, 0}, result.m_AngularVelocity, 0.0f, "angular velocity");
    ExpectLanesNear(Float4{0, 0, 0, 0}, result.m_LeftFootDeltaX.t, 0.0f, "foot delta");
    EXPECT_EQ(1.0f, result.m_LeftFootDeltaX.q[3]);
    EXPECT_EQ(0.0f, result.m_LeftFootSpeedT);
    EXPECT_EQ(0.0f, result.m_RightFootSpeedQ);
}

// The two mirror flags cancel each other, so a humanoid is mirrored when exactly one is set, and a
// non-humanoid ignores them. Mirroring shows as a negated x position and a negated turn about y.
TEST_F(ClipEvaluation, OnlyAHumanoidWithOneMirrorFlagMirrors)
{
    Bind(kClipMotionChannel, 28);
    Write(current, kClipMotionChannel, ToX({1, 2, 10}));
    const struct { bool humanoid, clipMirror, inputMirror, mirrored; } cases[] = {
        {false, true, false, false}, {true, true, true, false}, {true, true, false, true}, {true, false, true, true}, {true, false, false, false},
    };
    for (const auto& c : cases)
    {
        clip.m_Mirror = c.clipMirror;
        ClipEvalInput input { 0.5f, 0.25f, 1.0f };
        input.m_Mirror = c.inputMirror;
        const ClipMotionResult result = Evaluate(input, c.humanoid);
        EXPECT_FLOAT_EQ(c.mirrored ? -1.0f : 1.0f, result.m_MotionX.t[0]);
        EXPECT_FLOAT_EQ(c.mirrored ? -ToX({1, 2, 10}).q[1] : ToX({1, 2, 10}).q[1], result.m_MotionX.q[1]);
    }
}

// q and -q are the same rotation, so the sign of w must not decide the direction. The expected
// speed is -10 degrees over 0.2 s, or -50 degrees per second, rather than +350 over the same time.
TEST_F(ClipEvaluation, ADeltaRotationWithNegativeWIsReportedTheShortWay)
{
    Bind(kClipMotionChannel, 7);
    // +350 degrees about y written with a negative w: the short way is -10 degrees.
    const float half = 175.0f * kRadians;
    const xform turned = { Float4{0, 0, 0, 0}, Float4{0, std::sin(half), 0, std::cos(half)}, kUnitScale };
    // Guards the setup: with a positive w the test would pass without trying the case it is for.
    ASSERT_LT(turned.q[3], 0.0f);
    Write(current, kClipMotionChannel, turned);
    Write(previous, kClipMotionChannel, xform());
    const ClipMotionResult result = Evaluate(ClipEvalInput { 0.6f, 0.5f, 1.0f }, false);
    ExpectLanesNear(Float4{0, -10.0f * kRadians / 0.2f, 0, 0}, result.m_AngularVelocity, 1e-4f, "angular velocity");
}

// With only root curves bound, the motion comes from the body root: its tilt must not reach the
// angular velocity, while the turn about y does. Each row bakes at most one part, so a part that
// stops moving can be traced to its own flag.
TEST_F(ClipEvaluation, RootDerivedMotionTurnsOnlyAboutYAndBakesWhatTheSettingsSay)
{
    Bind(kClipRootChannel, 7);
    // The root tilts forward as well as turning and moving in all three axes.
    const float tilt = 0.2f, turn = 0.3f;
    // The angles here are half angles, as a quaternion needs them. A turn of 0.3 is a real turn of
    // 0.6 radians, which over 0.2 s gives the expected 3 radians per second.
    const Float4 tilted = QuaternionMultiplyFloat4(Float4{0, std::sin(turn), 0, std::cos(turn)}, Float4{std::sin(tilt), 0, 0, std::cos(tilt)});
    Write(previous, kClipRootChannel, xform());
    Write(current, kClipRootChannel, xform { Float4{0.3f, 0.2f, 0.5f, 0}, tilted, kUnitScale });
    const struct { bool orientation, positionY, positionXZ; } cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true},
    };
    for (const auto& c : cases)
    {
        clip.m_KeepOriginalPositionY = false;
        clip.m_LoopBlendOrientation = c.orientation;
        clip.m_LoopBlendPositionY = c.positionY;
        clip.m_LoopBlendPositionXZ = c.positionXZ;
        const ClipMotionResult result = Evaluate(ClipEvalInput { 0.6f, 0.5f, 1.0f }, false);
        EXPECT_EQ(0.0f, result.m_AngularVelocity[0]);
        EXPECT_EQ(0.0f, result.m_AngularVelocity[2]);
        EXPECT_NEAR(c.orientation ? 0.0f : 2.0f * turn / 0.2f, result.m_AngularVelocity[1], 1e-4f);
        // Compared with exactly zero: a baked part is the same at both times, so nothing may be
        // left over from rounding. The root moves along all three axes, so a part that is not
        // baked cannot be zero.
        EXPECT_EQ(c.positionY, result.m_Velocity[1] == 0.0f);
        EXPECT_EQ(c.positionXZ, result.m_Velocity[0] == 0.0f && result.m_Velocity[2] == 0.0f);
        // Baking the horizontal position also takes the weight of the horizontal motion to 0,
        // since none is reported.
        EXPECT_EQ(c.positionXZ ? 0.0f : 1.0f, result.m_MotionXZWeight);
    }
}

// The start root is placed at (2, 1.5, 3) with a turn of 50 degrees, and each flag changes what is
// left of it in the start motion. Keeping the orientation leaves just the 40 degree offset, hence
// the sine and cosine of 20. Keeping the height leaves the level, 0.25, where otherwise the level
// is added to the root's height: 1.5 + 0.25 = 1.75. Keeping the horizontal position puts the start
// at the origin.
TEST_F(ClipEvaluation, KeepOriginalSettingsPlaceTheStartMotion)
{
    Bind(kClipRootChannel, 7);
    WriteStartStop(kClipRootChannel, ToX({2, 3, 50}, 1.5f), ToX({4, 5, 60}, 1.0f));
    clip.m_OrientationOffsetY = 40.0f;
    clip.m_Level = 0.25f;
    const struct { bool orientation, positionY, positionXZ; } cases[] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true},
    };
    for (const auto& c : cases)
    {
        clip.m_KeepOriginalOrientation = c.orientation;
        clip.m_KeepOriginalPositionY = c.positionY;
        clip.m_KeepOriginalPositionXZ = c.positionXZ;
        ClipMotionReference reference;
        Evaluate(ClipEvalInput { 0.6f, 0.5f, 1.0f }, false, &reference);
        const xform& start = reference.m_MotionStartX;
        if (c.orientation)
        {
            ExpectLanesNear(Float4{0, std::sin(20.0f * kRadians), 0, 0}, start.q, 1e-6f, "orientation");
            EXPECT_NEAR(std::cos(20.0f * kRadians), start.q[3], 1e-6f);
        }
        EXPECT_NEAR(c.positionY ? 0.25f : 1.75f, start.t[1], 1e-6f);
        if (c.positionXZ)
        {
            EXPECT_NEAR(0.0f, start.t[0], 1e-6f);
            EXPECT_NEAR(0.0f, start.t[2], 1e-6f);
        }
    }
}

// Time 1.0 is a whole number of cycles, the start of the second one, where the loop blend has no
// share yet. m_StartX and m_StopX are 5 units apart in z, so a blend applied here would be plain
// to see.
TEST_F(ClipEvaluation, LoopBlendAtTheStartLeavesTheRootInMotionSpace)
{
    Bind(kClipMotionChannel, 14);
    clip.m_LoopTime = clip.m_LoopBlend = true;
    clip.m_StartX = ToX({0, 0, 10});
    clip.m_StopX = ToX({1, 5, 20});
    WriteStartStop(kClipMotionChannel, ToX({0, 0, 0}), ToX({0, 4, 0}));
    const Planar motion = {0.5f, 1, 15}, root = {0.7f, 1.5f, 40};
    Write(current, kClipMotionChannel, ToX(motion));
    Write(current, kClipRootChannel, ToX(root));
    const ClipMotionResult result = Evaluate(ClipEvalInput { 1.0f, 1.0f, 1.0f }, false);
    // The root relative to the motion: 40 - 15 = 25 degrees, at about (0.064, 0.535).
    const Planar expected = Compose(Inverse(motion), root);
    ExpectLanesNear(Float4{expected.x, 0, expected.z, 0}, result.m_RootX.t, 1e-5f, "root in motion space");
    EXPECT_NEAR(std::sin(expected.yaw * kRadians * 0.5f), result.m_RootX.q[1], 1e-6f);
}

// Every division and normalisation has to survive its worst input: zero quaternions, scales of
// zero or close to it, and positions of 1e18. The square of 1e18 still fits a float, but one more
// factor of 1e18 overflows. Reversed play, mirroring, loop blending and height from feet are all
// on, so that their paths are covered together.
TEST_F(ClipEvaluation, ZeroAndHugeValuesNeverGiveNonNumbers)
{
    Bind(kClipRootChannel, 21);
    clip.m_LoopTime = clip.m_LoopBlend = clip.m_HeightFromFeet = true;
    clip.m_StartX.s = Float4{0, 0, 0, 0};
    clip.m_StopX.s = Float4{1e-12f, 1e30f, 1e-12f, 1};
    // A zero rotation in the loop delta itself, which the left foot's goal is blended with.
    clip.m_DeltaPose.m_GoalArray[0].m_X.q = Float4{0, 0, 0, 0};
    for (float& value : previous)
        value = 1e18f;
    // current stays all zero: zero rotations everywhere.
    ClipEvalInput input { 1.3f, 0.2f, -1.0f };
    input.m_Mirror = true;
    ClipMotionReference written;
    const ClipMotionResult result = Evaluate(input, true, &written);
    const ClipMotionReference& reference = written;
    for (const xform* x : {&result.m_RootX, &result.m_MotionX, &result.m_LeftFootX, &result.m_RightFootX, &result.m_LeftFootDeltaX, &result.m_RightFootDeltaX,
             &reference.m_MotionStartX, &reference.m_MotionStopX})
        EXPECT_TRUE(AllFinite(*x));
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_TRUE(std::isfinite(result.m_Velocity[lane]));
        EXPECT_TRUE(std::isfinite(result.m_AngularVelocity[lane]));
    }
    EXPECT_TRUE(std::isfinite(result.m_LeftFootSpeedT) && std::isfinite(result.m_LeftFootSpeedQ));
    EXPECT_TRUE(std::isfinite(result.m_RightFootSpeedT) && std::isfinite(result.m_RightFootSpeedQ));

    // A scale lane too small to invert becomes 0 instead of a huge or infinite reciprocal, while 4
    // still gives 0.25.
    const xform collapsed = XformInverse(xform { Float4{1, 2, 3, 0}, kIdentityQuaternion, Float4{0, 1e-10f, 4, 1} });
    EXPECT_EQ(0.0f, collapsed.s[0]);
    EXPECT_EQ(0.0f, collapsed.s[1]);
    EXPECT_FLOAT_EQ(0.25f, collapsed.s[2]);
}

// Tests the helpers without a clip. Counts of zero and below give the identity, and 2^20 unit
// steps must add up exactly, which a float can hold.
TEST(ClipLoopAlgebra, PowersUnrollingAndAngularVelocity)
{
    const xform step = { Float4{1, 0, 0, 0}, kIdentityQuaternion, kUnitScale };
    EXPECT_EQ(0.0f, XformPower(step, 0).t[0]);
    EXPECT_EQ(0.0f, XformPower(step, -3).t[0]);
    EXPECT_EQ(1048576.0f, XformPower(step, 1 << 20).t[0]);
    const xform turn = ToX({1, 0, 30});
    // Starts as the identity, so the loop builds the fifth power by plain repetition, with a total
    // turn of 150 degrees.
    xform repeated;
    for (int i = 0; i < 5; ++i)
        repeated = XformMul(repeated, turn);
    ExpectLanesNear(repeated.t, XformPower(turn, 5).t, 1e-5f, "power 5");

    // Forward play continues from the stop, backward from the start; -0 is not backward.
    const xform start = ToX({0, 0, 0}), stop = ToX({0, 4, 0}), x = ToX({0, 1, 0});
    EXPECT_FLOAT_EQ(5.0f, UnrollClipLoops(x, start, stop, 1, 1.0f).t[2]);
    EXPECT_FLOAT_EQ(5.0f, UnrollClipLoops(x, start, stop, 1, -0.0f).t[2]);
    EXPECT_FLOAT_EQ(-3.0f, UnrollClipLoops(x, start, stop, 1, -1.0f).t[2]);
    EXPECT_FLOAT_EQ(-7.0f, UnrollClipLoops(x, start, stop, -2, 1.0f).t[2]);
    EXPECT_FLOAT_EQ(1.0f, UnrollClipLoops(x, start, stop, 0, 1.0f).t[2]);

    ClipMotionResult result;
    result.m_DeltaTime = 0.5f;
    // Half a turn about y in 0.5 s is 2 pi radians per second. The zero quaternion that follows
    // has no axis and has to give no rotation.
    QuaternionToAngularVelocity(result, Float4{0, 1, 0, 0});
    EXPECT_NEAR(2.0f * 3.1415927f, result.m_AngularVelocity[1], 1e-4f);
    QuaternionToAngularVelocity(result, Float4{0, 0, 0, 0});
    EXPECT_EQ(0.0f, result.m_AngularVelocity[1]);
    // With no elapsed time a real motion delta must give zero velocities instead of dividing by
    // zero.
    result.m_DeltaTime = 0.0f;
    MotionDeltaToVelocity(result, turn);
    EXPECT_EQ(0.0f, result.m_Velocity[0]);
    EXPECT_EQ(0.0f, result.m_AngularVelocity[1]);
}

// The loop blend adds a share of m_DeltaPose that grows with the position in the cycle. At 0.3 the
// muscle becomes 0.5 + 0.3 * 1 = 0.8 and the goal's z 0.1 + 0.3 = 0.4; reversed play takes the
// share as 1 - 0.3 = 0.7.
TEST_F(ClipEvaluation, HumanPoseBlendsTheLoopMirrorsAndMovesGoalsIntoMotionSpace)
{
    // Covers the root and the left foot's goal only. The right foot's goal stays unbound, which
    // the mirrored case at the end depends on.
    Bind(kClipRootChannel, 14);
    clip.m_IndexArray[kClipMuscleChannel + 3] = 21;
    current[21] = 0.5f;
    Write(current, kClipGoalChannel, ToX({0.2f, 0.1f, 0}));
    clip.m_DeltaPose.m_DoFArray[3] = 1.0f;
    clip.m_DeltaPose.m_GoalArray[0].m_X = ToX({0, 1, 0});
    ClipMotionResult result;
    // Set by hand in place of a run of EvaluateClipPose, whose result the pose evaluation takes
    // its root from.
    result.m_RootX = ToX({3, 0, 90});

    const struct { bool loopBlend; float speed; bool clipMirror, inputMirror; float muscle; float goalZ; const char* what; } cases[] = {
        {false, 1.0f, false, false, 0.5f, 0.1f, "no loop blend"},
        {true, 1.0f, false, false, 0.8f, 0.4f, "loop blend at 0.3"},
        {true, -1.0f, false, false, 1.2f, 0.8f, "loop blend reversed: 0.7"},
        {true, 1.0f, true, true, 0.8f, 0.4f, "both mirror flags: no mirror"},
    };
    for (const auto& c : cases)
    {
        clip.m_LoopTime = clip.m_LoopBlend = c.loopBlend;
        clip.m_Mirror = c.clipMirror;
        ClipEvalInput input { 0.3f, 0.2f, c.speed };
        input.m_Mirror = c.inputMirror;
        HumanPose pose;
        // Weights come from the caller. They are set to values other than the evaluation's own
        // output so that the checks below can tell they were left alone.
        pose.m_GoalArray[0].m_WeightT = 0.75f;
        pose.m_LookAtWeight = Float4{1, 0, 0, 0};
        EvaluateClipHumanPose(clip, input, current, result, pose);
        EXPECT_NEAR(c.muscle, pose.m_DoFArray[3], 1e-6f) << c.what;
        // The goal (0.2, 0.1, 0) plus its share of (0, 0, 1), seen through a root turned 90 degrees at (3, 0, 0).
        const Planar goal = Compose({3, 0, 90}, {0.2f, c.goalZ, 0});
        ExpectLanesNear(Float4{goal.x, 0, goal.z, 0}, pose.m_GoalArray[0].m_X.t, 1e-5f, c.what);
        ExpectLanesNear(result.m_RootX.t, pose.m_RootX.t, 0.0f, c.what);
        EXPECT_EQ(0.75f, pose.m_GoalArray[0].m_WeightT);
        EXPECT_EQ(1.0f, pose.m_LookAtWeight[0]);
    }

    // A mirrored pose takes the right foot's goal for the left.
    clip.m_LoopTime = clip.m_LoopBlend = clip.m_Mirror = false;
    ClipEvalInput input { 0.3f, 0.2f, 1.0f };
    input.m_Mirror = true;
    HumanPose pose;
    EvaluateClipHumanPose(clip, input, current, result, pose);
    // The unbound right goal is at the origin and lands on the root at (3, 0, 0). The left foot's
    // own goal would have ended up 0.1 further along x and 0.2 off in z.
    const Planar rightGoal = Compose({3, 0, 90}, {0, 0, 0});
    ExpectLanesNear(Float4{rightGoal.x, 0, rightGoal.z, 0}, pose.m_GoalArray[0].m_X.t, 1e-5f, "mirrored");
}

// Everything that allocates, the cache and both outputs, is created before the counter is read.
// The frames then run sampling and both evaluations with loop blending on, and the thread's count
// of allocation requests must not move.
TEST_F(ClipEvaluation, SamplingAndEvaluationAllocateNothing)
{
    // A looping humanoid clip of one streamed, one dense and 26 constant curves, evaluated as a
    // playable does each frame.
    Bind(kClipMotionChannel, 28);
    clip.m_LoopTime = clip.m_LoopBlend = clip.m_HeightFromFeet = true;
    const float key = 0.5f;
    uint32_t streamed[] = {0, 1, 0, 0, 0, 0, std::bit_cast<uint32_t>(key), std::bit_cast<uint32_t>(1e30f), 0};
    float dense[] = {0.0f, 1.0f, 2.0f};
    std::unique_ptr<float[]> constants(new float[kValueCount - 2]());
    Clip sampled;
    sampled.m_StreamedClip.dataSize = 9;
    sampled.m_StreamedClip.data.Set(streamed);
    sampled.m_StreamedClip.curveCount = 1;
    sampled.m_DenseClip.m_FrameCount = 3;
    sampled.m_DenseClip.m_CurveCount = 1;
    sampled.m_DenseClip.m_SampleRate = 1.0f;
    sampled.m_DenseClip.m_SampleArraySize = 3;
    sampled.m_DenseClip.m_SampleArray.Set(dense);
    sampled.m_ConstantClip.curveCount = kValueCount - 2;
    sampled.m_ConstantClip.data.Set(constants.get());
    clip.m_Clip.Set(&sampled);
    anvora::memory::ChainedAllocator allocator(4096, kMemAnimation);
    StreamedClipCache* cache = CreateStreamedClipCache(sampled, allocator);
    ClipOutput* previousOutput = CreateClipOutput(sampled, allocator);
    ClipOutput* currentOutput = CreateClipOutput(sampled, allocator);
    ClipMotionResult result;
    ClipMotionReference reference;
    HumanPose pose;

    const uint64_t before = GetThreadAllocationRequestCount();
    for (int frame = 0; frame < 4; ++frame)
    {
        // Times in cycles here match the seconds sampled below: 0.4 cycles of 2 s are 0.8 s,
        // counted from the start at 1 s. The third frame goes from 0.8 to 1.2 and so crosses the
        // end of the cycle.
        const ClipEvalInput input { 0.4f * frame + 0.4f, 0.4f * frame, 1.0f };
        SampleClip(sampled, 1.0f + 0.8f * frame, *cache, *previousOutput);
        SampleClip(sampled, 1.8f + 0.8f * frame, *cache, *currentOutput);
        EvaluateClipPose(clip, input, previousOutput->m_Values, currentOutput->m_Values, result, true, &reference);
        EvaluateClipHumanPose(clip, input, currentOutput->m_Values, result, pose);
    }
    EXPECT_EQ(before, GetThreadAllocationRequestCount());
}
