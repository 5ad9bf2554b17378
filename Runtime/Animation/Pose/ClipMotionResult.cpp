/*
 * Resets, copies, sums and blends the motion records of clip evaluations, and converts between
 * their velocities and the movement of one time step. Tables of member pointers describe a root
 * group and two foot groups, and one selector decides from the flags and mask which of them an
 * operation visits. A weighted sum is made in a fixed order: ClipMotionResultClearForSum, one
 * ClipMotionResultAddWeighted per source, then ClipMotionResultNormalizeSum with the total weight
 * and the same flags and mask. ClipMotionResultBlend needs no such preparation.
 */
#include "Runtime/Animation/Pose/ClipMotionResult.h"

#include <algorithm>
#include <cmath>

namespace
{
// The members of one masked group.
struct Group
{
    // Only the first transformCount entries are set; the foot groups leave the third one null, so
    // loops must stop at the count.
    xform ClipMotionResult::*transforms[3];
    int transformCount;
    float ClipMotionResult::*maxima[2];   // speeds, which take the larger value
    int maximumCount;
};

// The velocities and the gravity weight also belong to the root but are not in the table, so each
// operation handles them where isRoot is true.
const Group kRootGroup = {
    {&ClipMotionResult::m_RootX, &ClipMotionResult::m_MotionX, &ClipMotionResult::m_AuxiliaryX}, 3, {}, 0,
};
const Group kLeftFootGroup = {
    {&ClipMotionResult::m_LeftFootX, &ClipMotionResult::m_LeftFootDeltaX}, 2,
    {&ClipMotionResult::m_LeftFootSpeedT, &ClipMotionResult::m_LeftFootSpeedQ}, 2,
};
const Group kRightFootGroup = {
    {&ClipMotionResult::m_RightFootX, &ClipMotionResult::m_RightFootDeltaX}, 2,
    {&ClipMotionResult::m_RightFootSpeedT, &ClipMotionResult::m_RightFootSpeedQ}, 2,
};

// Calls function(group, isRoot) for every group the flags and mask select; nothing when neither
// flag is set.
template<class Function>
void ForEachSelectedGroup(bool rootMotion, bool humanoid, const HumanPoseMask& mask, Function function)
{
    if (!rootMotion && !humanoid)
        return;
    // Root motion selects the root group whatever the mask says; for a humanoid without it the
    // root bit decides.
    if (rootMotion || mask.Test(kHumanMaskRootBit))
        function(kRootGroup, true);
    // The feet exist for humanoids only, so root motion alone never reaches them, even with a full
    // mask.
    if (!humanoid)
        return;
    if (mask.Test(kHumanMaskFirstGoalBit))
        function(kLeftFootGroup, false);
    if (mask.Test(kHumanMaskFirstGoalBit + 1))
        function(kRightFootGroup, false);
}
}

void ClipMotionResultInit(ClipMotionResult& result)
{
    result = ClipMotionResult();
}

void ClipMotionResultReset(ClipMotionResult& result)
{
    // The four kept values are taken out first because the assignment below overwrites the whole
    // record. The delta time is not among them and returns to 0.
    const xform root = result.m_RootX;
    const xform motion = result.m_MotionX;
    const float gravityWeight = result.m_GravityWeight;
    const float motionXZWeight = result.m_MotionXZWeight;
    result = ClipMotionResult();
    result.m_RootX = root;
    result.m_MotionX = motion;
    result.m_GravityWeight = gravityWeight;
    result.m_MotionXZWeight = motionXZWeight;
}

void ClipMotionResultClearForSum(ClipMotionResult& result)
{
    const float deltaTime = result.m_DeltaTime;
    result = ClipMotionResult();
    result.m_DeltaTime = deltaTime;
    // All three groups are cleared, whatever a later mask selects. Rotations start at zero and not
    // at the identity, whose w of 1 would count as an extra source in the sum. Scales start at 1
    // because the weighted add does not touch them.
    for (const Group* group : {&kRootGroup, &kLeftFootGroup, &kRightFootGroup})
    {
        for (int i = 0; i < group->transformCount; ++i)
            result.*(group->transforms[i]) = xform { kFloat4Zero, kFloat4Zero, kUnitScale };
    }
}

void ClipMotionResultCopy(ClipMotionResult& destination, const ClipMotionResult& source, bool rootMotion, bool humanoid, const HumanPoseMask& mask)
{
    // The delta time is in no group, so the destination keeps its own.
    ForEachSelectedGroup(rootMotion, humanoid, mask, [&](const Group& group, bool isRoot) {
        for (int i = 0; i < group.transformCount; ++i)
            destination.*(group.transforms[i]) = source.*(group.transforms[i]);
        for (int i = 0; i < group.maximumCount; ++i)
            destination.*(group.maxima[i]) = source.*(group.maxima[i]);
        if (isRoot)
        {
            destination.m_Velocity = source.m_Velocity;
            destination.m_AngularVelocity = source.m_AngularVelocity;
            destination.m_GravityWeight = source.m_GravityWeight;
        }
    });
    // This weight follows the humanoid flag alone; no mask bit can hold it back.
    if (humanoid)
        destination.m_MotionXZWeight = source.m_MotionXZWeight;
}

void ClipMotionResultAddWeighted(ClipMotionResult& destination, const ClipMotionResult& source, bool rootMotion, bool humanoid, const HumanPoseMask& mask, float weight)
{
    ForEachSelectedGroup(rootMotion, humanoid, mask, [&](const Group& group, bool isRoot) {
        for (int i = 0; i < group.transformCount; ++i)
        {
            xform& d = destination.*(group.transforms[i]);
            const xform& s = source.*(group.transforms[i]);
            d.t += weight * s.t;
            // A quaternion and its negative are the same rotation, so the source is aligned with
            // the sum first; otherwise two nearly equal rotations could cancel out.
            d.q += weight * QuaternionAlignFloat4(d.q, s.q);
        }
        // Speeds ignore the weight: a source with speed 0.5 added twice at weight 0.25 leaves 0.5,
        // not 0.25.
        for (int i = 0; i < group.maximumCount; ++i)
            destination.*(group.maxima[i]) = std::max(destination.*(group.maxima[i]), source.*(group.maxima[i]));
        if (isRoot)
        {
            destination.m_Velocity += weight * source.m_Velocity;
            destination.m_AngularVelocity += weight * source.m_AngularVelocity;
            destination.m_GravityWeight += weight * source.m_GravityWeight;
        }
    });
    if (humanoid)
        destination.m_MotionXZWeight += weight * source.m_MotionXZWeight;
}

void ClipMotionResultNormalizeSum(ClipMotionResult& destination, bool rootMotion, bool humanoid, const HumanPoseMask& mask, float weightSum)
{
    // The condition matches the one that selects the root group. Without weight there is nothing
    // to divide by, and the sum is left as it is.
    if ((rootMotion || (humanoid && mask.Test(kHumanMaskRootBit))) && weightSum > 0.0f)
        destination.m_GravityWeight /= weightSum;
    // Weight missing from 1 is filled with the identity rotation. A total of 0.5 adds (0, 0, 0,
    // 0.5), a total of 0 turns the zero rotation into the identity, and a total of 1 or more adds
    // nothing. Translations and velocities are not divided, so their missing part counts as no
    // movement.
    const Float4 fill = {0.0f, 0.0f, 0.0f, std::min(std::max(1.0f - weightSum, 0.0f), 1.0f)};
    ForEachSelectedGroup(rootMotion, humanoid, mask, [&](const Group& group, bool) {
        for (int i = 0; i < group.transformCount; ++i)
        {
            xform& d = destination.*(group.transforms[i]);
            d.q = NormalizeFloat4(d.q + fill);
        }
    });
    if (humanoid && weightSum > 0.0f)
        destination.m_MotionXZWeight /= weightSum;
}

void ClipMotionResultBlend(ClipMotionResult& destination, const ClipMotionResult& source, bool rootMotion, bool humanoid, const HumanPoseMask& mask, float weight)
{
    // Written as a negation so that a weight that is not a number also ends in a plain copy. The
    // copy replaces the foot speeds, while the path below takes the larger ones.
    if (!(weight < 1.0f))
    {
        ClipMotionResultCopy(destination, source, rootMotion, humanoid, mask);
        return;
    }
    ForEachSelectedGroup(rootMotion, humanoid, mask, [&](const Group& group, bool isRoot) {
        for (int i = 0; i < group.transformCount; ++i)
        {
            xform& d = destination.*(group.transforms[i]);
            const xform& s = source.*(group.transforms[i]);
            d.t = LerpFloat4(d.t, s.t, weight);
            d.q = QuaternionBlendFloat4(d.q, s.q, weight);
            // Unlike the weighted sum, a blend carries the scale along.
            d.s = LerpFloat4(d.s, s.s, weight);
        }
        for (int i = 0; i < group.maximumCount; ++i)
            destination.*(group.maxima[i]) = std::max(destination.*(group.maxima[i]), source.*(group.maxima[i]));
        if (isRoot)
        {
            destination.m_Velocity = LerpFloat4(destination.m_Velocity, source.m_Velocity, weight);
            destination.m_AngularVelocity = LerpFloat4(destination.m_AngularVelocity, source.m_AngularVelocity, weight);
            // Moves from the destination's value towards the source's: from -1 to 3 at weight 0.25
            // gives -1 + 0.25 * 4 = 0.
            destination.m_GravityWeight += weight * (source.m_GravityWeight - destination.m_GravityWeight);
        }
    });
    if (humanoid)
        destination.m_MotionXZWeight += weight * (source.m_MotionXZWeight - destination.m_MotionXZWeight);
}

Float4 ClipMotionResultDeltaTranslation(const ClipMotionResult& result)
{
    return result.m_Velocity * result.m_DeltaTime;
}

Float4 ClipMotionResultDeltaRotation(const ClipMotionResult& result)
{
    // The direction of this vector is the turning axis and its length the angle in radians; lane 3
    // plays no part.
    const Float4 v = result.m_AngularVelocity * result.m_DeltaTime;
    const float angle = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Without a turn there is no axis, and the division below would be 0 / 0.
    if (angle == 0.0f)
        return kIdentityQuaternion;
    // One factor both makes the axis unit length and applies the half-angle sine. A rate of 2
    // about y over 0.5 s is an angle of 1, giving (0, sin 0.5, 0, cos 0.5).
    const float scale = std::sin(angle * 0.5f) / angle;
    return Float4{v[0] * scale, v[1] * scale, v[2] * scale, std::cos(angle * 0.5f)};
}

xform ClipMotionResultDeltaX(const ClipMotionResult& result)
{
    return xform { ClipMotionResultDeltaTranslation(result), ClipMotionResultDeltaRotation(result), kUnitScale };
}

void ClipMotionResultSetVelocity(ClipMotionResult& result, Float4 translation)
{
    // The inverse of ClipMotionResultDeltaTranslation, so the delta time must be set beforehand.
    // Moving (1, 2, 3) in 0.5 s gives (2, 4, 6); a delta time of 0 gives no velocity instead of a
    // division by zero.
    result.m_Velocity = result.m_DeltaTime != 0.0f ? translation / result.m_DeltaTime : kFloat4Zero;
}
