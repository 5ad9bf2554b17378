/*
 * Implements the arithmetic on humanoid poses: resetting, copying, masking, adding, subtracting,
 * blending and mirroring. Most operations are small lambdas handed to shared visitors, one kind
 * for the root and goal transforms and one for muscles, fingers and translation DoF, which also
 * work out the mask bit of each channel. Look-at, goal weights, hints and the grab state lie
 * outside the visitors and change only where a function writes them itself. A weighted sum needs a
 * fixed order: HumanPoseClear, HumanPoseAddWeighted for each source, then
 * HumanPoseNormalizeWeighted with the total weight.
 */
#include "Runtime/Animation/Pose/HumanPose.h"

#include <algorithm>
#include <utility>

namespace
{
// Every transform the masked operations visit: the root (bit 0), then the four goals (56 + g).
template<class Pose, class Function>
void ForEachMaskedX(Pose& pose, Function function)
{
    function(pose.m_RootX, kHumanMaskRootBit);
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
        function(pose.m_GoalArray[goal].m_X, kHumanMaskFirstGoalBit + goal);
}

// Walks up to two source poses in step with the destination. A null source reaches the function as
// a null pointer, so a lambda used with one source must not read its second operand.
template<class Function>
void ForEachX(HumanPose& destination, const HumanPose* a, const HumanPose* b, Function function)
{
    function(destination.m_RootX, a ? &a->m_RootX : nullptr, b ? &b->m_RootX : nullptr, kHumanMaskRootBit);
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
        function(destination.m_GoalArray[goal].m_X, a ? &a->m_GoalArray[goal].m_X : nullptr, b ? &b->m_GoalArray[goal].m_X : nullptr, kHumanMaskFirstGoalBit + goal);
}

// The scalar channels (muscles, then the fingers of each hand) as runs with their mask bits.
struct ScalarRun
{
    // Points into the pose the run was built from, so a run must not outlive that pose.
    float* values;
    int count;
    int firstBit;    // the bit of value 0
    bool oneBit;     // one bit covers the whole run
};

// ForEachChannel pairs the runs of three poses by position, so their order and lengths must be the
// same for each pose.
void ScalarRuns(HumanPose& pose, ScalarRun runs[3])
{
    runs[0] = ScalarRun { pose.m_DoFArray, kHumanMuscleCount, kHumanMaskFirstMuscleBit, false };
    runs[1] = ScalarRun { pose.m_LeftHandPose.m_DoFArray, kHumanFingerDoFCount, kHumanMaskLeftHandBit, true };
    runs[2] = ScalarRun { pose.m_RightHandPose.m_DoFArray, kHumanFingerDoFCount, kHumanMaskRightHandBit, true };
}

// Muscle 54 gives bit 1 + 54 = 55, while each finger of the left hand gives bit 60.
int RunBit(const ScalarRun& run, int index)
{
    return run.oneBit ? run.firstBit : run.firstBit + index;
}

// function(destination value, a value, b value, selected) over muscles, fingers and translation
// DoF; scalars are passed as Float4 lanes for one code path.
template<class ScalarFunction, class VectorFunction>
void ForEachChannel(HumanPose& destination, const HumanPose& a, const HumanPose& b, const HumanPoseMask* mask, ScalarFunction scalar, VectorFunction vector)
{
    ScalarRun destinationRuns[3], aRuns[3], bRuns[3];
    ScalarRuns(destination, destinationRuns);
    // The cast only lets one builder serve const poses too; the values of a and b are read and
    // never written through these runs.
    ScalarRuns(const_cast<HumanPose&>(a), aRuns);
    ScalarRuns(const_cast<HumanPose&>(b), bRuns);
    for (int run = 0; run < 3; ++run)
    {
        for (int i = 0; i < destinationRuns[run].count; ++i)
        {
            // A null mask selects every channel.
            const bool selected = mask == nullptr || mask->Test(RunBit(destinationRuns[run], i));
            // The lambdas take the source values by copy before they write, one channel at a time,
            // so the destination may be the same pose as a or b.
            scalar(destinationRuns[run].values[i], aRuns[run].values[i], bRuns[run].values[i], selected);
        }
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
    {
        const bool selected = mask == nullptr || mask->Test(kHumanMaskFirstTDoFBit + i);
        vector(destination.m_TDoFArray[i], a.m_TDoFArray[i], b.m_TDoFArray[i], selected);
    }
}

void ZeroChannels(HumanPose& pose)
{
    // The sources are ignored here; the pose is passed again only to fill the parameters.
    ForEachChannel(pose, pose, pose, nullptr, [](float& d, float, float, bool) { d = 0.0f; }, [](Float4& d, Float4, Float4, bool) { d = kFloat4Zero; });
}

bool IsFullMask(const HumanPoseMask& mask)
{
    // The comparison is exact: a mask with extra bits set above bit 82 does not count as full and
    // takes the per-bit path.
    return mask.word0 == 0xFFFFFFFFu && mask.word1 == 0xFFFFFFFFu && mask.word2 == 0x7FFFFu;
}

Float4 MirrorVector(Float4 t)
{
    // Reflects across the plane x = 0 and forces the unused fourth lane to zero.
    return Float4{-t[0], t[1], t[2], 0.0f};
}
}

HumanPoseMask FullHumanPoseMask()
{
    // The last channel is translation DoF 20 at bit 62 + 20 = 82, so the third word uses bits 64
    // to 82, which are its 19 low bits.
    return HumanPoseMask { 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFu };
}

Float4 HumanGoalOrientationOffset(int goalIndex)
{
    // One unit quaternion for each goal, in goal order. The index is not checked, so callers must
    // pass 0 to 3.
    static const Float4 kOffsets[kHumanGoalCount] = {
        {0.5f, -0.5f, 0.5f, 0.5f},
        {0.5f, -0.5f, 0.5f, 0.5f},
        {0.707107f, 0.0f, 0.707107f, 0.0f},
        {0.0f, 0.707107f, 0.0f, 0.707107f},
    };
    return kOffsets[goalIndex];
}

void HandPoseInit(HandPose& hand)
{
    hand = HandPose();
}

void HandPoseCopyDoF(HandPose& destination, const HandPose& source)
{
    // Only the finger values move; the grab transform and the other hand fields of the destination
    // stay as they were.
    std::copy(source.m_DoFArray, source.m_DoFArray + kHumanFingerDoFCount, destination.m_DoFArray);
}

void HumanPoseInit(HumanPose& pose)
{
    // Unlike HumanPoseReset, this also returns goal weights, hints and the hands' grab state to
    // their defaults.
    pose = HumanPose();
}

void HumanPoseReset(HumanPose& pose)
{
    pose.m_LookAtPosition = kFloat4Zero;
    pose.m_LookAtWeight = kFloat4Zero;
    ForEachMaskedX(pose, [](xform& x, int) { x = xform(); });
    ZeroChannels(pose);
}

void HumanPoseClear(HumanPose& pose)
{
    // A zero quaternion is no rotation, so the pose is only fit for summing until
    // HumanPoseNormalizeWeighted has run. The scale starts at one because HumanPoseAddWeighted
    // never adds scales.
    ForEachMaskedX(pose, [](xform& x, int) { x = xform { kFloat4Zero, kFloat4Zero, kUnitScale }; });
    ZeroChannels(pose);
}

void HumanPoseCopyAll(HumanPose& destination, const HumanPose& source, bool skipRoot)
{
    // Skipping the root also skips look-at and the goals with their weights and hints, not just
    // the root transform.
    if (!skipRoot)
    {
        destination.m_RootX = source.m_RootX;
        destination.m_LookAtPosition = source.m_LookAtPosition;
        destination.m_LookAtWeight = source.m_LookAtWeight;
        std::copy(source.m_GoalArray, source.m_GoalArray + kHumanGoalCount, destination.m_GoalArray);
    }
    std::copy(source.m_DoFArray, source.m_DoFArray + kHumanMuscleCount, destination.m_DoFArray);
    HandPoseCopyDoF(destination.m_LeftHandPose, source.m_LeftHandPose);
    HandPoseCopyDoF(destination.m_RightHandPose, source.m_RightHandPose);
    std::copy(source.m_TDoFArray, source.m_TDoFArray + kHumanTDoFCount, destination.m_TDoFArray);
}

void HumanPoseCopyMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask)
{
    // Look-at, goal weights and hints have no mask bit, so this branch is the only way they get
    // copied. With a single bit cleared the destination keeps its own.
    if (IsFullMask(mask))
    {
        HumanPoseCopyAll(destination, source, false);
        return;
    }
    ForEachChannel(destination, source, source, &mask,
        [](float& d, float s, float, bool selected) { d = selected ? s : 0.0f; },
        [](Float4& d, Float4 s, Float4, bool selected) { d = selected ? s : kFloat4Zero; });
    // Unselected transforms are overwritten with the rest value, so nothing of the destination's
    // earlier transforms survives.
    ForEachX(destination, &source, nullptr, [&mask](xform& d, const xform* s, const xform*, int bit) { d = mask.Test(bit) ? *s : xform(); });
}

void HumanPoseApplyMask(HumanPose& pose, const HumanPoseMask& mask)
{
    ForEachChannel(pose, pose, pose, &mask,
        [](float& d, float, float, bool selected) { d = selected ? d : 0.0f; },
        [](Float4& d, Float4, Float4, bool selected) { d = selected ? d : kFloat4Zero; });
    ForEachMaskedX(pose, [&mask](xform& x, int bit) {
        if (!mask.Test(bit))
            x = xform();
    });
}

void HumanPoseAdd(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    // The operand order matters: adding a difference from HumanPoseSub needs the base as a and the
    // difference as b.
    ForEachX(destination, &a, &b, [](xform& d, const xform* x, const xform* y, int) { d = XformMul(*x, *y); });
    ForEachChannel(destination, a, b, nullptr,
        [](float& d, float x, float y, bool) { d = x + y; },
        [](Float4& d, Float4 x, Float4 y, bool) { d = x + y; });
}

void HumanPoseSub(HumanPose& destination, const HumanPose& a, const HumanPose& b)
{
    ForEachX(destination, &a, &b, [](xform& d, const xform* x, const xform* y, int) {
        // Expresses a in the frame of b. The conjugate is the inverse only for unit rotations, so
        // b's must be normalised. Both parts are computed before d is written, which lets the
        // destination be one of the operands. Scale is not compared; the result has scale one.
        const Float4 inverse = QuaternionConjugateFloat4(y->q);
        const Float4 t = RotateFloat4(inverse, x->t - y->t);
        const Float4 q = QuaternionMultiplyFloat4(inverse, x->q);
        d = xform { t, q, kUnitScale };
    });
    ForEachChannel(destination, a, b, nullptr,
        [](float& d, float x, float y, bool) { d = x - y; },
        [](Float4& d, Float4 x, Float4 y, bool) { d = x - y; });
}

void HumanPoseWeight(HumanPose& destination, const HumanPose& source, float weight)
{
    ForEachX(destination, &source, nullptr, [weight](xform& d, const xform* s, const xform*, int) { d = XformWeight(*s, weight); });
    ForEachChannel(destination, source, source, nullptr,
        [weight](float& d, float s, float, bool) { d = weight * s; },
        [weight](Float4& d, Float4 s, Float4, bool) { d = weight * s; });
}

void HumanPoseAddWeighted(HumanPose& destination, const HumanPose& source, float weight)
{
    ForEachX(destination, &source, nullptr, [weight](xform& d, const xform* s, const xform*, int) {
        d.t += weight * s->t;
        // q and -q are the same rotation, but adding 0.5 * q and 0.5 * -q would give zero.
        // Aligning the source with the sum so far avoids that cancelling. The sum is generally not
        // of unit length until it is normalised.
        d.q += weight * QuaternionAlignFloat4(d.q, s->q);
    });
    ForEachChannel(destination, source, source, nullptr,
        [weight](float& d, float s, float, bool) { d += weight * s; },
        [weight](Float4& d, Float4 s, Float4, bool) { d += weight * s; });
}

void HumanPoseNormalizeWeighted(HumanPose& pose, const float* weightSum)
{
    // The share of weight not handed out goes to the identity rotation: a sum of 0.75 adds 0.25 to
    // w, and a sum of 0 turns the cleared (0, 0, 0, 0) into (0, 0, 0, 1). A sum above one adds
    // nothing. Translations and scalars need no fill, since their rest value is zero, and they are
    // not divided by the sum.
    const float missing = std::min(std::max(1.0f - *weightSum, 0.0f), 1.0f);
    const Float4 fill = {0.0f, 0.0f, 0.0f, missing};
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X.q = NormalizeFloat4(goal.m_X.q + fill);
    pose.m_RootX.q = NormalizeFloat4(pose.m_RootX.q + fill);
}

void HumanPoseBlendMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight)
{
    // Written as a negation so that a weight that is not a number also leaves the destination
    // unchanged.
    if (!(weight > 0.0f))
        return;
    // From a weight of one on, the selected channels are copied, so 1.5 gives the source rather
    // than overshooting it. Unselected channels keep the destination's value, unlike in
    // HumanPoseCopyMasked.
    if (weight >= 1.0f)
    {
        ForEachChannel(destination, source, source, &mask,
            [](float& d, float s, float, bool selected) { d = selected ? s : d; },
            [](Float4& d, Float4 s, Float4, bool selected) { d = selected ? s : d; });
        ForEachX(destination, &source, nullptr, [&mask](xform& d, const xform* s, const xform*, int bit) {
            if (mask.Test(bit))
                d = *s;
        });
        return;
    }
    ForEachChannel(destination, source, source, &mask,
        [weight](float& d, float s, float, bool selected) { d = selected ? (1.0f - weight) * d + weight * s : d; },
        [weight](Float4& d, Float4 s, Float4, bool selected) { d = selected ? (1.0f - weight) * d + weight * s : d; });
    ForEachX(destination, &source, nullptr, [&mask, weight](xform& d, const xform* s, const xform*, int bit) {
        if (!mask.Test(bit))
            return;
        d.t = LerpFloat4(d.t, s->t, weight);
        d.q = QuaternionBlendFloat4(d.q, s->q, weight);
        d.s = LerpFloat4(d.s, s->s, weight);
    });
}

void HumanPoseAddMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight)
{
    // The same guard as in HumanPoseBlendMasked, but with no upper limit: a weight of 2 adds the
    // layer's scalars twice.
    if (!(weight > 0.0f))
        return;
    ForEachChannel(destination, source, source, &mask,
        [weight](float& d, float s, float, bool selected) { d = selected ? d + weight * s : d; },
        [weight](Float4& d, Float4 s, Float4, bool selected) { d = selected ? d + weight * s : d; });
    ForEachX(destination, &source, nullptr, [&mask, weight](xform& d, const xform* s, const xform*, int bit) {
        if (!mask.Test(bit))
            return;
        // The layer's translation is taken in the destination's own frame, scaled and then
        // rotated. This must come before the next line, which changes d.q. The destination's scale
        // stays as it is.
        d.t = d.t + RotateFloat4(d.q, d.s * (weight * s->t));
        d.q = QuaternionMultiplyFloat4(d.q, QuaternionWeightFloat4(s->q, weight));
    });
}

// Works in place: data of left and right parts changes sides, and what has a direction is
// reflected.
void HumanPoseMirror(HumanPose& pose)
{
    // Signs for the muscles 0 to 20, which have no partner on the other side; those with -1 flip,
    // the others stay.
    static const float kMuscleSigns[21] = {
        1, -1, -1, 1, -1, -1, 1, -1, -1,
        1, -1, -1, 1, -1, -1, 1, -1, 1, -1, 1, -1,
    };
    for (int m = 0; m < 21; ++m)
        pose.m_DoFArray[m] *= kMuscleSigns[m];
    // The remaining muscles are paired blocks: 21 to 28 trade with 29 to 36, and 37 to 45 with 46
    // to 54, which ends exactly at the 55 muscles.
    std::swap_ranges(pose.m_DoFArray + 21, pose.m_DoFArray + 29, pose.m_DoFArray + 29);
    std::swap_ranges(pose.m_DoFArray + 37, pose.m_DoFArray + 46, pose.m_DoFArray + 46);

    // Only the transforms change sides; weights and hints stay with their goal index.
    std::swap(pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
    std::swap(pose.m_GoalArray[2].m_X, pose.m_GoalArray[3].m_X);
    ForEachMaskedX(pose, [](xform& x, int) { x = XformMirror(x); });
    for (int goal = 0; goal < kHumanGoalCount; ++goal)
    {
        // As quaternions these axes are half turns, about y for the feet and about z for the
        // hands. Multiplying on the right applies the turn in the goal's own frame, after the
        // reflection.
        const Float4 axis = goal < 2 ? Float4{0.0f, 1.0f, 0.0f, 0.0f} : Float4{0.0f, 0.0f, 1.0f, 0.0f};
        xform& x = pose.m_GoalArray[goal].m_X;
        x.q = NormalizeFloat4(QuaternionMultiplyFloat4(x.q, axis));
    }

    std::swap_ranges(pose.m_LeftHandPose.m_DoFArray, pose.m_LeftHandPose.m_DoFArray + kHumanFingerDoFCount, pose.m_RightHandPose.m_DoFArray);

    for (Float4& t : pose.m_TDoFArray)
        t = MirrorVector(t);
    // Entries 5 to 8 trade with 9 to 12, and 13 to 16 with 17 to 20. Entries 0 to 4 have no
    // partner and are only reflected by the loop above.
    std::swap_ranges(pose.m_TDoFArray + 5, pose.m_TDoFArray + 9, pose.m_TDoFArray + 9);
    std::swap_ranges(pose.m_TDoFArray + 13, pose.m_TDoFArray + 17, pose.m_TDoFArray + 17);
}
