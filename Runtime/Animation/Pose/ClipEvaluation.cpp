/*
 * Turns the curve values of a clip, sampled at the previous and the current time, into root
 * motion, foot motion and a human pose. EvaluateClipPose takes the motion from the clip's motion
 * curves or derives it from the body root, closes the gap between the clip's ends, unrolls the
 * loops crossed since the last sample and turns the remaining delta into velocities.
 * EvaluateClipHumanPose comes second, with the same clip and input, because it places its goals
 * with the root found by the first call. The small functions in between hold the quaternion, power
 * and loop arithmetic both rely on.
 */
#include "Runtime/Animation/Pose/ClipEvaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Runtime/Animation/Blobs/ClipMuscleConstant.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/ClipValueMapping.h"
#include "Runtime/Math/Float4Trig.h"

namespace
{
const float kDegreesToRadians = 0.017453292f;
const float kTwoPi = 6.2831855f;
const float kInverseTwoPi = 0.15915494f;
const float kSmallW = 1e-6f;

// Motion keeps the place of the body and its heading only; tilt and scale stay behind in the pose.
xform MotionFromRoot(const xform& root)
{
    return xform { root.t, QuaternionYaw(root.q), kUnitScale };
}

// The feet are given relative to the root, so each is multiplied by it before its height is read.
// The result is never above the height passed in.
float LowestFoot(float height, const xform& root, const xform& left, const xform& right)
{
    return std::min({height, XformMul(root, left).t[1], XformMul(root, right).t[1]});
}

// A whole cycle count as an integer, saturated; a non-number counts no cycle.
int32_t CycleCount(float cycles)
{
    // The limit is 2^30, which leaves room in an int32_t to negate the count or take its absolute
    // value.
    const float limit = 1073741824.0f;
    // Written as a negated comparison because comparing with a non-number is false, so that case
    // enters the branch as well. Converting an out-of-range float to an integer is undefined in
    // C++, hence the clamp first.
    if (!(std::fabs(cycles) < limit))
        return std::isnan(cycles) ? 0 : (cycles < 0.0f ? -int32_t(limit) : int32_t(limit));
    return static_cast<int32_t>(cycles);
}

// A foot's change seen from the other side: mirrored, then turned half about y.
xform OtherSideFootDelta(const xform& delta)
{
    // The two steps together reflect in the xy plane: (1, 2, 3) becomes (1, 2, -3), and the
    // rotation keeps z and w while x and y change sign. That takes sign flips only, with no
    // quaternion product.
    return xform { delta.t * Float4{1.0f, 1.0f, -1.0f, 1.0f}, delta.q * Float4{-1.0f, -1.0f, 1.0f, 1.0f}, delta.s };
}

// Gives a divisor that is never zero. A tiny negative w also becomes +1e-6, so the quotient stays
// finite.
float SmallWGuard(float w)
{
    return std::fabs(w) < kSmallW ? kSmallW : w;
}

// deltaTime must not be zero; the caller returns before this point if it is. Dividing by w gives
// the tangent of the half angle per axis, so a turn of 0.2 about y within 0.1 seconds yields 2 ·
// atan(tan 0.1) / 0.1 = 2 radians per second.
void FootSpeeds(const xform& delta, float deltaTime, float& speedT, float& speedQ)
{
    const Float4 t = delta.t * Float4{1.0f, 1.0f, 1.0f, 0.0f};
    speedT = std::sqrt(DotFloat4(t, t)[0]) / deltaTime;
    const Float4 angles = 2.0f * AtanFloat4(delta.q * (1.0f / SmallWGuard(delta.q[3]))) * Float4{1.0f, 1.0f, 1.0f, 0.0f};
    speedQ = std::sqrt(DotFloat4(angles, angles)[0]) / deltaTime;
}

// Everything the evaluation derives about the clip's motion before the delta.
struct MotionFrame
{
    xform start, stop, current, previous;
};

// Used when the clip has no motion curves. The same offset goes to all four transforms, and
// components baked into the pose are then taken from the offset start, so they no longer change
// over the clip.
MotionFrame DerivedMotion(const ClipMuscleConstant& clip, bool humanoid, const xform& rootCurrent, const xform& rootPrevious, const xform goals[2][2], ClipMotionResult& result)
{
    MotionFrame m { MotionFromRoot(ClipDeltaStartX(clip, kClipRootChannel)), MotionFromRoot(ClipDeltaStopX(clip, kClipRootChannel)), MotionFromRoot(rootCurrent),
        MotionFromRoot(rootPrevious) };

    if (humanoid && clip.m_HeightFromFeet)
    {
        xform deltaLeft = clip.m_DeltaPose.m_GoalArray[0].m_X, deltaRight = clip.m_DeltaPose.m_GoalArray[1].m_X;
        // Scale is reset because both transforms are inverted below, and only their rotation and
        // translation should count.
        deltaLeft.s = deltaRight.s = kUnitScale;
        m.start.t[1] = LowestFoot(m.start.t[1], clip.m_StartX, clip.m_LeftFootStartX, clip.m_RightFootStartX);
        // The delta pose leads from the clip's end to its start, stop · delta = start, so the feet
        // at the end are start · delta⁻¹.
        m.stop.t[1] = LowestFoot(m.stop.t[1], clip.m_StopX, XformMul(clip.m_LeftFootStartX, XformInverse(deltaLeft)), XformMul(clip.m_RightFootStartX, XformInverse(deltaRight)));
        m.current.t[1] = LowestFoot(m.current.t[1], rootCurrent, goals[1][0], goals[1][1]);
        m.previous.t[1] = LowestFoot(m.previous.t[1], rootPrevious, goals[0][0], goals[0][1]);
    }

    Float4 offsetT = {0.0f, clip.m_Level, 0.0f, 0.0f};
    // The start height is cancelled, so the motion starts exactly at m_Level: a start height of 1
    // and a level of 0.1 give an offset of -0.9. Without the setting it would start at 1.1.
    if (clip.m_KeepOriginalPositionY)
        offsetT[1] = clip.m_Level - m.start.t[1];
    if (clip.m_KeepOriginalPositionXZ)
    {
        offsetT[0] = -m.start.t[0];
        offsetT[2] = -m.start.t[2];
    }
    Float4 offsetQ = OrientationOffsetRotation(clip.m_OrientationOffsetY);
    // Undoing the heading of the start first makes the clip begin at exactly the offset angle.
    if (clip.m_KeepOriginalOrientation)
        offsetQ = NormalizeFloat4(QuaternionMultiplyFloat4(offsetQ, QuaternionConjugateFloat4(m.start.q)));

    // The start must be done first, because the loop below bakes from the start with its offset
    // already applied.
    ApplyMotionOffset(m.start, offsetT, offsetQ, m.start, false, false, false);
    for (xform* x : {&m.stop, &m.current, &m.previous})
        ApplyMotionOffset(*x, offsetT, offsetQ, m.start, clip.m_LoopBlendOrientation, clip.m_LoopBlendPositionY, clip.m_LoopBlendPositionXZ);
    // Horizontal motion baked into the pose leaves none for the root, so its weight is 0.
    result.m_MotionXZWeight = clip.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
    return m;
}

// The delta's rotation with positive w; root-derived motion keeps only its turn about y and drops
// what the loop-blend settings bake into the pose.
void CanonicalDelta(const ClipMuscleConstant& clip, bool derived, xform& delta)
{
    // Dividing by w removes the sign shared by q and -q: (0, -0.6, 0, -0.8) becomes (0, 0.75, 0,
    // 1), which normalises to (0, 0.6, 0, 0.8), the same rotation with positive w.
    Float4 v = delta.q * (1.0f / SmallWGuard(delta.q[3]));
    if (derived)
    {
        v[0] = v[2] = 0.0f;
        if (clip.m_LoopBlendPositionY)
            delta.t[1] = 0.0f;
        if (clip.m_LoopBlendPositionXZ)
            delta.t[0] = delta.t[2] = 0.0f;
        if (clip.m_LoopBlendOrientation)
            v[1] = 0.0f;
    }
    v[3] = 1.0f;
    delta.q = NormalizeFloat4(v);
}
}

Float4 QuaternionYaw(Float4 q)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // This is the y axis turned by q. For a pure turn about y it is (0, 1, 0), so the tilt is the
    // identity and the result is q itself.
    const Float4 up = {2.0f * (x * y - z * w), 2.0f * (y * y + w * w) - 1.0f, 2.0f * (y * z + x * w), 0.0f};
    const float length = std::sqrt(DotFloat4(up, up)[0]);
    // The shortest rotation taking up to where q takes it; what remains of q is a turn about y.
    const Float4 tilt = NormalizeFloat4(Float4{up[2], 0.0f, -up[0], up[1] + length});
    // q is tilt times rest, so multiplying by the conjugate of tilt from the left leaves the turn
    // about y.
    const Float4 rest = QuaternionMultiplyFloat4(QuaternionConjugateFloat4(tilt), q);
    return QuaternionNormalizeSafeFloat4(Float4{0.0f, rest[1], 0.0f, rest[3]});
}

Float4 OrientationOffsetRotation(float degrees)
{
    // The angle is wrapped to at most half a turn either way before the cosine, so 450 degrees
    // gives the same result as 90.
    const float angle = std::remainder(degrees * kDegreesToRadians, kTwoPi);
    const float halfTurns = angle * 0.5f * kInverseTwoPi;
    // A cosine a quarter turn earlier is the sine, so one call gives both. For 90 degrees the half
    // angle is 0.125 turns, and both come out as 0.7071.
    const Float4 sineCosine = CosTurnsFloat4(Float4{halfTurns - 0.25f, halfTurns, 0.0f, 0.0f});
    return Float4{0.0f, sineCosine[0], 0.0f, sineCosine[1]};
}

// Gives the identity for n of 0 or below. For n = 5, binary 101, the result takes x and then x⁴,
// so the number of products grows with the bits of n and not with n.
xform XformPower(const xform& x, int32_t n)
{
    // Square and multiply: every factor is a power of x, so the order of the products is free.
    xform result;
    xform power = x;
    for (uint32_t remaining = n > 0 ? uint32_t(n) : 0; remaining != 0; remaining >>= 1)
    {
        if (remaining & 1)
            result = XformMul(result, power);
        // The last round skips the squaring, since no further bit would use the product.
        if (remaining > 1)
            power = XformMul(power, power);
    }
    return result;
}

// Moves x by whole clip cycles, each carrying the start onto the stop. With a start at z = 0, a
// stop at z = 2 and three cycles at positive speed, x moves by 6 in z.
xform UnrollClipLoops(const xform& x, const xform& start, const xform& stop, int32_t cycles, float speed)
{
    if (cycles == 0)
        return x;
    // Cycles run forward when their sign agrees with that of the speed. A speed of 0 counts as
    // positive, so the sign of cycles then decides alone.
    const bool forward = (cycles < 0) == (speed < 0.0f);
    const xform cycle = forward ? XformMul(stop, XformInverse(start)) : XformMul(start, XformInverse(stop));
    return XformMul(XformPower(cycle, std::abs(cycles)), x);
}

void ApplyMotionOffset(xform& x, Float4 offsetT, Float4 offsetQ, const xform& reference, bool bakeOrientation, bool bakePositionY, bool bakePositionXZ)
{
    // Copied first because x and reference may be the same transform, as they are when the start
    // itself is offset.
    const xform baked = reference;
    x.t = x.t + offsetT;
    x.q = NormalizeFloat4(QuaternionMultiplyFloat4(offsetQ, x.q));
    if (bakeOrientation)
        x.q = baked.q;
    if (bakePositionY)
        x.t[1] = baked.t[1];
    if (bakePositionXZ)
    {
        x.t[0] = baked.t[0];
        x.t[2] = baked.t[2];
    }
}

// Only the length of the vector part is used for the angle, so q needs w of 0 or more, as
// CanonicalDelta leaves it. For (0, 0.6, 0, 0.8) the half angle is atan(0.75) = 0.6435, which over
// 0.5 seconds gives 2.574 radians per second about y.
void QuaternionToAngularVelocity(ClipMotionResult& result, Float4 q)
{
    const Float4 n = QuaternionNormalizeSafeFloat4(q);
    const Float4 axis = n * Float4{1.0f, 1.0f, 1.0f, 0.0f};
    const float s = std::sqrt(DotFloat4(axis, axis)[0]);
    if (s == 0.0f || result.m_DeltaTime == 0.0f)
    {
        result.m_AngularVelocity = kFloat4Zero;
        return;
    }
    // Rounding can push s slightly above 1, and the maximum keeps the square root from a negative
    // argument.
    const float halfAngle = AtanFloat4(SplatFloat4(s / std::sqrt(std::max(0.0f, 1.0f - s * s))))[0];
    result.m_AngularVelocity = n * (2.0f * halfAngle / s) / result.m_DeltaTime;
}

// m_DeltaTime must be set in the result before this call, because the angular velocity is divided
// by it.
void MotionDeltaToVelocity(ClipMotionResult& result, const xform& delta)
{
    ClipMotionResultSetVelocity(result, delta.t);
    QuaternionToAngularVelocity(result, delta.q);
}

void EvaluateClipPose(const ClipMuscleConstant& clip, const ClipEvalInput& input, const float* previousValues, const float* currentValues, ClipMotionResult& result,
    bool humanoid, ClipMotionReference* reference)
{
    ClipMotionResultInit(result);
    const bool hasMotion = ClipHasMotionCurves(clip);
    // With nothing to take motion from, the result stays as initialised and reference is not
    // written.
    if (!hasMotion && !(ClipHasRootCurves(clip) || humanoid))
        return;

    const bool loop = clip.m_LoopTime;
    const float cycleOffset = clip.m_CycleOffset + input.m_CycleOffset;
    const bool negative = input.m_Time < 0.0f;
    float currentWhole, previousWhole;
    const float t = ClipTimeWrap(input.m_Time, cycleOffset, loop, negative, input.m_Speed, currentWhole);
    // The sign flag comes from the current time for both samples, so both are wrapped by the same
    // rule.
    const float tp = ClipTimeWrap(input.m_PreviousTime, cycleOffset, loop, negative, input.m_Speed, previousWhole);
    const int32_t currentCycles = CycleCount(currentWhole);
    // The number of loop ends passed between the two samples. Going from whole count 2 to 3 gives
    // 1, even if hardly any time went by.
    const int32_t crossedCycles = CycleCount(currentWhole - previousWhole);
    // Two mirror settings cancel each other, so only a difference between them mirrors the result.
    const bool mirror = humanoid && clip.m_Mirror != input.m_Mirror;

    const xform rootPrevious = ClipValuesToX(clip, previousValues, kClipRootChannel);
    const xform rootCurrent = ClipValuesToX(clip, currentValues, kClipRootChannel);
    xform goals[2][2];   // [previous, current][left, right]
    if (humanoid)
    {
        for (int side = 0; side < 2; ++side)
        {
            goals[0][side] = ClipValuesToX(clip, previousValues, kClipGoalChannel + kClipChannelsPerX * side);
            goals[1][side] = ClipValuesToX(clip, currentValues, kClipGoalChannel + kClipChannelsPerX * side);
        }
    }

    MotionFrame m;
    if (hasMotion)
        m = MotionFrame { ClipDeltaStartX(clip, kClipMotionChannel), ClipDeltaStopX(clip, kClipMotionChannel), ClipValuesToX(clip, currentValues, kClipMotionChannel),
            ClipValuesToX(clip, previousValues, kClipMotionChannel) };
    else
        m = DerivedMotion(clip, humanoid, rootCurrent, rootPrevious, goals, result);

    // The body root in motion space, its end-to-start mismatch closed by the loop blend.
    xform root = XformMul(XformInverse(m.current), rootCurrent);
    const bool loopBlend = loop && clip.m_LoopBlend;
    xform mismatch;
    if (loopBlend)
    {
        // This is what must be appended to the body at the clip's end to reach the body at its
        // start, both seen in motion space. Adding the share t of it makes the last frame meet the
        // first.
        mismatch = XformMul(XformInverse(XformMul(XformInverse(m.stop), clip.m_StopX)), XformMul(XformInverse(m.start), clip.m_StartX));
        root = XformMul(root, XformWeight(mismatch, t));
        root.s = kUnitScale;
    }
    xform feet[2];
    for (int side = 0; side < 2 && humanoid; ++side)
    {
        feet[side] = XformMul(root, goals[1][side]);
        if (loopBlend)
            feet[side] = XformMul(feet[side], XformWeight(clip.m_DeltaPose.m_GoalArray[side].m_X, t));
    }

    // Callers get the positions within the clip, before any unrolling or mirroring.
    if (reference != nullptr)
        *reference = ClipMotionReference { m.current, m.stop, m.start };

    // After a wrap the current sample is back near the start while the previous one is near the
    // end. With 2 units per cycle, a previous z of 1.9 and a current z of 0.1, unrolling gives 2.1
    // and a step of 0.2 instead of -1.8.
    const xform unrolled = loop ? UnrollClipLoops(m.current, m.start, m.stop, crossedCycles, input.m_Speed) : m.current;
    xform delta = XformMul(XformInverse(m.previous), unrolled);
    CanonicalDelta(clip, !hasMotion, delta);

    xform motion = m.current;
    // Here the whole count since time 0 is used and not just the cycles crossed in this step. The
    // speed of 0 lets the sign of the count pick the direction.
    if (loop && input.m_UnrollLoops)
        motion = UnrollClipLoops(m.current, m.start, m.stop, currentCycles, 0.0f);
    if (input.m_RelativeToStart)
        motion = XformMul(XformInverse(m.start), motion);

    if (mirror)
    {
        delta = XformMirror(delta);
        root = XformMirror(root);
        motion = XformMirror(motion);
        const Float4 halfTurnY = {0.0f, 1.0f, 0.0f, 0.0f};
        // The feet change sides, so both mirrored transforms are computed before either slot is
        // overwritten.
        const xform left = XformMirror(feet[1]), right = XformMirror(feet[0]);
        feet[0] = xform { left.t, QuaternionMultiplyFloat4(left.q, halfTurnY), left.s };
        feet[1] = xform { right.t, QuaternionMultiplyFloat4(right.q, halfTurnY), right.s };
    }

    // Times are fractions of the clip: going from 0.5 to 0.6 in a clip of 2 seconds at speed 2
    // takes 0.1 · 2 / 2 = 0.1 seconds. A speed of 0 gives 0 instead of a division by zero.
    result.m_DeltaTime = input.m_Speed == 0.0f ? 0.0f : (input.m_Time - input.m_PreviousTime) * (clip.m_StopTime - clip.m_StartTime) / std::fabs(input.m_Speed);
    MotionDeltaToVelocity(result, delta);
    result.m_RootX = root;
    result.m_MotionX = motion;
    if (!humanoid)
        return;
    result.m_LeftFootX = feet[0];
    result.m_RightFootX = feet[1];
    // Foot speeds are divided by this time, so without any the foot deltas and speeds keep their
    // initial values.
    if (result.m_DeltaTime == 0.0f)
        return;

    xform footDeltas[2];
    for (int side = 0; side < 2; ++side)
    {
        // The feet are placed with the clip's own root and not the motion-space one, so the travel
        // of the body is included and a planted foot shows no change.
        xform current = XformMul(rootCurrent, goals[1][side]);
        xform previous = XformMul(rootPrevious, goals[0][side]);
        if (loopBlend)
        {
            const xform& deltaGoal = clip.m_DeltaPose.m_GoalArray[side].m_X;
            current = XformMul(XformMul(XformMul(rootCurrent, XformWeight(mismatch, t)), goals[1][side]), XformWeight(deltaGoal, t));
            // The earlier sample takes the loop correction for its own time tp. Using t for both
            // would add a change the foot never made.
            previous = XformMul(XformMul(XformMul(rootPrevious, XformWeight(mismatch, tp)), goals[0][side]), XformWeight(deltaGoal, tp));
        }
        if (loop)
            current = UnrollClipLoops(current, m.start, m.stop, crossedCycles, input.m_Speed);
        footDeltas[side] = XformMul(XformInverse(previous), current);
    }
    if (mirror)
    {
        const xform left = OtherSideFootDelta(footDeltas[1]);
        footDeltas[1] = OtherSideFootDelta(footDeltas[0]);
        footDeltas[0] = left;
    }
    result.m_LeftFootDeltaX = footDeltas[0];
    result.m_RightFootDeltaX = footDeltas[1];
    FootSpeeds(footDeltas[0], result.m_DeltaTime, result.m_LeftFootSpeedT, result.m_LeftFootSpeedQ);
    FootSpeeds(footDeltas[1], result.m_DeltaTime, result.m_RightFootSpeedT, result.m_RightFootSpeedQ);
}

// Needs the result of EvaluateClipPose for the same clip and input, and works out the same t again
// so that the loop blend matches the root in that result.
void EvaluateClipHumanPose(const ClipMuscleConstant& clip, const ClipEvalInput& input, const float* currentValues, const ClipMotionResult& result, HumanPose& pose)
{
    float wholeCycles;
    const float t = ClipTimeWrap(input.m_Time, clip.m_CycleOffset + input.m_CycleOffset, clip.m_LoopTime, input.m_Time < 0.0f, input.m_Speed, wholeCycles);
    ClipValuesToHumanPose(clip, currentValues, pose);
    if (clip.m_LoopTime && clip.m_LoopBlend)
    {
        HumanPose share;
        HumanPoseWeight(share, clip.m_DeltaPose, t);
        HumanPoseAdd(pose, pose, share);
    }
    // Mirroring has to come before the goals are placed, because m_RootX in the result is already
    // mirrored.
    if (clip.m_Mirror != input.m_Mirror)
        HumanPoseMirror(pose);
    pose.m_RootX = result.m_RootX;
    // The goals arrive relative to the root and leave in the space of m_RootX, so this must run
    // only once per pose.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = XformMul(pose.m_RootX, goal.m_X);
}
