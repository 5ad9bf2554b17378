/*
 * Converts between the muscle values of a HumanPose and local node rotations, and derives a body
 * root from global positions. HumanPoseToSkeletonRotations gathers up to three muscles per bone by
 * table and passes them to MusclesToRotation, and HandPoseToSkeleton does the same for fingers.
 * HumanFoldMissingBones has to run before it, because muscles of unmapped bones are skipped there
 * and their motion would be lost. RotationToMuscles undoes the steps of MusclesToRotation in
 * reverse order, so the two must change together. HumanComputeRoot needs finished global
 * transforms and weights the points from HumanBoneMassPoint by the bone masses.
 */
#include "Runtime/Animation/Pose/MuscleSpace.h"

#include <cmath>

#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Float4Trig.h"
#include "Runtime/Math/FloatMath.h"

// Rows follow the HumanBone order, and each parent has a lower index than its children.
// HumanSubtreeMass relies on that when it searches for children only above the bone.
const int32_t kHumanBoneParent[kHumanBoneCount] = {
    -1, 0, 0, 1, 2, 3, 4, 0, 7, 8, 9, 10, 9, 9, 12, 13, 14, 15, 16, 17, 5, 6, 11, 11, 11,
};

// Indices fall from x to z: the spine's {2, 1, 0} takes its twist from muscle 2 and its z from
// muscle 0. Muscles 0 to 54 each appear once, so no two bones share an input.
const int32_t kHumanBoneMuscle[kHumanBoneCount][3] = {
    {-1, -1, -1}, {23, 22, 21}, {31, 30, 29}, {25, -1, 24}, {33, -1, 32}, {-1, 27, 26}, {-1, 35, 34},
    {2, 1, 0}, {5, 4, 3}, {8, 7, 6}, {11, 10, 9}, {14, 13, 12}, {-1, 38, 37}, {-1, 47, 46},
    {41, 40, 39}, {50, 49, 48}, {43, -1, 42}, {52, -1, 51}, {-1, 45, 44}, {-1, 54, 53},
    {-1, -1, 28}, {-1, -1, 36}, {-1, 16, 15}, {-1, 18, 17}, {-1, 20, 19},
};

const int32_t kHumanGoalChain[kHumanGoalCount][3] = {
    {kHumanBoneLeftUpperLeg, kHumanBoneLeftLowerLeg, kHumanBoneLeftFoot},
    {kHumanBoneRightUpperLeg, kHumanBoneRightLowerLeg, kHumanBoneRightFoot},
    {kHumanBoneLeftUpperArm, kHumanBoneLeftLowerArm, kHumanBoneLeftHand},
    {kHumanBoneRightUpperArm, kHumanBoneRightLowerArm, kHumanBoneRightHand},
};

namespace
{
const float kTwoPi = 2.0f * kPi;
// Slightly below π/2. The float nearest to π/2 lies just above it, where the tangent has already
// turned negative.
const float kMaxHalfAngle = 1.5707954f;
const float kSmallW = 0.000001f;
const Float4 kOne = {1.0f, 1.0f, 1.0f, 1.0f};
enum { kEulerAxes = 3 };

// Picks lane by lane. Both arguments are computed in full before the call, so a division by zero
// in a lane that is not picked is simply discarded.
Float4 Select(Int4 mask, Float4 a, Float4 b)
{
    return mask ? a : b;
}

// Muscle values to angles through the limits: scaled by the limit of the side they lie on, taken
// as radians where that limit has the other sign, 0 where it is 0.
Float4 MusclesToAngles(Float4 v, const SkeletonAxes& axes)
{
    const Float4 negative = Select(axes.m_Min < 0.0f, -v * axes.m_Min, Select(axes.m_Min > 0.0f, v, kFloat4Zero));
    const Float4 positive = Select(axes.m_Max > 0.0f, v * axes.m_Max, Select(axes.m_Max < 0.0f, v, kFloat4Zero));
    return Select(v < 0.0f, negative, positive);
}

// Undoes MusclesToAngles: with a minimum of -2 the muscle -0.25 became the angle -0.5, and here
// 0.5 / -2 gives -0.25 again. Nothing is clamped, so an angle beyond its limit yields a magnitude
// above 1.
Float4 AnglesToMuscles(Float4 a, const SkeletonAxes& axes)
{
    const Float4 negative = Select(axes.m_Min < 0.0f, -a / axes.m_Min, Select(axes.m_Min > 0.0f, a, kFloat4Zero));
    const Float4 positive = Select(axes.m_Max > 0.0f, a / axes.m_Max, Select(axes.m_Max < 0.0f, a, kFloat4Zero));
    return Select(a < 0.0f, negative, positive);
}

// Each angle wrapped into (-π, π] by its magnitude, sign kept.
Float4 WrapAngles(Float4 a)
{
    // The shift by π turns the wrap into a modulo of 2π: 3.6 becomes 6.7416, less one turn 0.4584,
    // less π again -2.6832.
    const Float4 shifted = AbsFloat4(a) + kPi;
    const Float4 wrapped = shifted - kTwoPi * FloorFloat4(shifted * (1.0f / kTwoPi)) - kPi;
    return Select(a < 0.0f, -wrapped, wrapped);
}

// Its own inverse, which is why both conversion directions can apply it with the same m_Sgn. A
// sign of 0 leaves the value as it is.
Float4 FlipBySign(Float4 v, Float4 sign)
{
    return Select(sign < 0.0f, -v, v);
}

// qz * qy * qx for rotations about x, y and z by the three angles.
Float4 EulerXYZToQuaternion(Float4 angles)
{
    Float4 sine, cosine;
    SinCosFloat4(angles * 0.5f, sine, cosine);
    const Float4 qx = {sine[0], 0.0f, 0.0f, cosine[0]};
    const Float4 qy = {0.0f, sine[1], 0.0f, cosine[1]};
    const Float4 qz = {0.0f, 0.0f, sine[2], cosine[2]};
    return QuaternionMultiplyFloat4(qz, QuaternionMultiplyFloat4(qy, qx));
}

// q / q.w, with a tiny positive divisor where w is (nearly) zero.
Float4 DivideByW(Float4 q)
{
    // Dividing by w gives q and -q, which are the same rotation, the same vector. Near a half turn
    // the result is huge but finite, and its arctangent comes out close to π/2.
    const float w = std::fabs(q[3]) < kSmallW ? kSmallW : q[3];
    return q / w;
}

Float4 NodePosition(const Human& human, const SkeletonPose& global, int32_t bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node < 0 ? kFloat4Zero : global.m_X[node].t;
}

bool HasBone(const Human& human, int32_t bone)
{
    return human.m_HumanBoneIndex[bone] != -1;
}

// The unit quaternion of the rotation whose matrix has the columns x, y and z.
Float4 RotationFromAxes(Float4 x, Float4 y, Float4 z)
{
    // Each branch builds a multiple of the quaternion scaled by a component that is well away from
    // zero, so normalizing does not magnify rounding. A half turn about y has the diagonal -1, 1,
    // -1 and trace -1; the third branch gives {0, 4, 0, 0}, normalized to {0, 1, 0, 0}.
    const float trace = x[0] + y[1] + z[2];
    Float4 q;
    if (trace > 0.0f)
        q = Float4{y[2] - z[1], z[0] - x[2], x[1] - y[0], trace + 1.0f};
    else if (x[0] >= y[1] && x[0] >= z[2])
        q = Float4{1.0f + x[0] - y[1] - z[2], x[1] + y[0], z[0] + x[2], y[2] - z[1]};
    else if (y[1] >= z[2])
        q = Float4{x[1] + y[0], 1.0f + y[1] - x[0] - z[2], y[2] + z[1], z[0] - x[2]};
    else
        q = Float4{z[0] + x[2], y[2] + z[1], 1.0f + z[2] - x[0] - y[1], x[1] - y[0]};
    return NormalizeFloat4(q);
}

// Clears the source after adding it, so the same motion is not applied twice.
void AddMuscles(HumanPose& pose, int first, int from, float factor)
{
    for (int i = 0; i < 3; ++i)
    {
        pose.m_DoFArray[first + i] += factor * pose.m_DoFArray[from + i];
        pose.m_DoFArray[from + i] = 0.0f;
    }
}

void FoldShoulder(HumanPose& pose, int shoulderFirst, int armFirst)
{
    // Only z and y are passed on, at reduced strength; the arm's twist, at armFirst + 2, is left
    // alone because the shoulder has no twist muscle.
    pose.m_DoFArray[armFirst] += 0.15f * pose.m_DoFArray[shoulderFirst];
    pose.m_DoFArray[armFirst + 1] += 0.28125f * pose.m_DoFArray[shoulderFirst + 1];
    pose.m_DoFArray[shoulderFirst] = 0.0f;
    pose.m_DoFArray[shoulderFirst + 1] = 0.0f;
}
}

void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& local, Float4 muscles, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId == -1)
    {
        // With w set to 1 the vector survives normalizing as a ratio, and RotationToMuscles gets
        // it back by dividing by w.
        local.m_X[node].q = NormalizeFloat4(Float4{muscles[0], muscles[1], muscles[2], 1.0f});
        return;
    }
    const SkeletonAxes& axes = skeleton.m_AxesArray[axesId];
    Float4 inner;
    if (axes.m_Type == kEulerAxes)
    {
        // Limits, wrapping and m_Sgn are bypassed here: the muscles are used directly as radians.
        inner = EulerXYZToQuaternion(Float4{muscles[0], muscles[1], muscles[2], 0.0f});
    }
    else
    {
        // The wrap must come before the clamp. An angle of 3.6 wraps to -2.6832 and halves to
        // -1.3416; unwrapped, its half of 1.8 would be clamped to almost π/2, a different
        // rotation.
        Float4 halfAngles = WrapAngles(MusclesToAngles(muscles, axes)) * 0.5f;
        halfAngles = Select(halfAngles > kMaxHalfAngle, SplatFloat4(kMaxHalfAngle), halfAngles);
        halfAngles = Select(halfAngles < -kMaxHalfAngle, SplatFloat4(-kMaxHalfAngle), halfAngles);
        const Float4 t = FlipBySign(TanFloat4(halfAngles), axes.m_Sgn);
        const Float4 twist = {t[0], 0.0f, 0.0f, 1.0f};
        const Float4 swing = {0.0f, t[1], t[2], 1.0f};
        // Type 1 applies the twist first and then the swing, type 2 the reverse, and the remaining
        // types treat the three tangents as one vector. The factors are not unit length, so the
        // product is normalized.
        if (axes.m_Type == 1)
            inner = NormalizeFloat4(QuaternionMultiplyFloat4(swing, twist));
        else if (axes.m_Type == 2)
            inner = NormalizeFloat4(QuaternionMultiplyFloat4(twist, swing));
        else
            inner = NormalizeFloat4(Float4{t[0], t[1], t[2], 1.0f});
    }
    // Zero muscles make the inner rotation the identity, so the rest rotation of the node is
    // m_PreQ times the conjugate of m_PostQ.
    const Float4 framed = QuaternionMultiplyFloat4(QuaternionMultiplyFloat4(axes.m_PreQ, inner), QuaternionConjugateFloat4(axes.m_PostQ));
    local.m_X[node].q = NormalizeFloat4(framed);
}

Float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& local, int32_t node)
{
    const Float4 q = local.m_X[node].q;
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId == -1)
        return DivideByW(q);
    const SkeletonAxes& axes = skeleton.m_AxesArray[axesId];
    const Float4 r = NormalizeFloat4(QuaternionMultiplyFloat4(QuaternionMultiplyFloat4(QuaternionConjugateFloat4(axes.m_PreQ), q), axes.m_PostQ));
    Float4 angles;
    if (axes.m_Type == kEulerAxes)
    {
        angles = QuaternionToEulerSimd(r, kEulerOrderXYZ);
    }
    else
    {
        const Float4 n = DivideByW(r);
        Float4 t = n;
        // For type 1 the product of swing {0, y, z, 1} and twist {x, 0, 0, 1} is {x, y + xz, z -
        // xy, 1}, and solving for y and z divides by 1 + x². With x = 1, y = 0.5, z = 0 it is {1,
        // 0.5, -0.5}, giving back (0.5 + 0.5) / 2 = 0.5 and 0. Type 2 has the opposite signs.
        const float twistSquared = 1.0f + n[0] * n[0];
        if (axes.m_Type == 1)
            t = Float4{n[0], (n[1] - n[0] * n[2]) / twistSquared, (n[2] + n[0] * n[1]) / twistSquared, 0.0f};
        else if (axes.m_Type == 2)
            t = Float4{n[0], (n[1] + n[0] * n[2]) / twistSquared, (n[2] - n[0] * n[1]) / twistSquared, 0.0f};
        angles = 2.0f * AtanFloat4(FlipBySign(t, axes.m_Sgn));
    }
    Float4 muscles = AnglesToMuscles(angles, axes);
    muscles[3] = 0.0f;
    return muscles;
}

void HumanFoldMissingBones(const Human& human, HumanPose& pose)
{
    if (!HasBone(human, kHumanBoneNeck))
        AddMuscles(pose, 12, 9, 1.0f);
    // This fold has to precede the chest's. When both bones are absent, half of the upper chest's
    // values land on the chest and then move on to the spine with the chest's own.
    if (!HasBone(human, kHumanBoneUpperChest))
        AddMuscles(pose, 3, 6, 0.5f);
    if (!HasBone(human, kHumanBoneChest))
        AddMuscles(pose, 0, 3, 1.0f);
    if (!HasBone(human, kHumanBoneLeftShoulder))
        FoldShoulder(pose, 37, 39);
    if (!HasBone(human, kHumanBoneRightShoulder))
        FoldShoulder(pose, 46, 48);
}

void HumanPoseToSkeletonRotations(const Human& human, const HumanPose& pose, SkeletonPose& local)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    // The hips have no muscles; including them would overwrite their rotation with the one for
    // zero muscles.
    for (int32_t bone = 1; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node == -1)
            continue;
        Float4 muscles = kFloat4Zero;
        for (int axis = 0; axis < 3; ++axis)
        {
            const int32_t muscle = kHumanBoneMuscle[bone][axis];
            if (muscle != -1)
                muscles[axis] = pose.m_DoFArray[muscle];
        }
        MusclesToRotation(skeleton, local, muscles, node);
    }
    // Fingers are written after the body, so a node mapped by both keeps the finger's rotation.
    if (human.m_HasLeftHand && !human.m_LeftHand.IsNull())
        HandPoseToSkeleton(*human.m_LeftHand, skeleton, pose.m_LeftHandPose.m_DoFArray, local);
    if (human.m_HasRightHand && !human.m_RightHand.IsNull())
        HandPoseToSkeleton(*human.m_RightHand, skeleton, pose.m_RightHandPose.m_DoFArray, local);
}

void HandPoseToSkeleton(const Hand& hand, const Skeleton& skeleton, const float* fingerValues, SkeletonPose& local)
{
    for (int finger = 0; finger < 5; ++finger)
    {
        const float* values = fingerValues + 4 * finger;
        // Four values per finger: the first phalanx takes value 0 about z and value 1 about y, the
        // other two take one z value each.
        const Float4 phalanxMuscles[3] = {
            {0.0f, values[1], values[0], 0.0f},
            {0.0f, 0.0f, values[2], 0.0f},
            {0.0f, 0.0f, values[3], 0.0f},
        };
        for (int phalanx = 0; phalanx < 3; ++phalanx)
        {
            const int32_t node = hand.m_HandBoneIndex[3 * finger + phalanx];
            if (node >= 0)
                MusclesToRotation(skeleton, local, phalanxMuscles[phalanx], node);
        }
    }
}

Float4 HumanBoneMassPoint(const Human& human, const SkeletonPose& global, int32_t bone)
{
    const auto p = [&](int32_t b) { return NodePosition(human, global, b); };
    const auto midpoint = [&](int32_t a, int32_t b) { return 0.5f * (p(a) + p(b)); };
    const bool hasNeckAndShoulders = HasBone(human, kHumanBoneNeck) && HasBone(human, kHumanBoneLeftShoulder) && HasBone(human, kHumanBoneRightShoulder);
    const auto topOfTorso = [&](int32_t b) {
        if (hasNeckAndShoulders)
            return 0.25f * (p(b) + p(kHumanBoneNeck) + p(kHumanBoneLeftShoulder) + p(kHumanBoneRightShoulder));
        return (p(b) + p(kHumanBoneLeftUpperArm) + p(kHumanBoneRightUpperArm)) * (1.0f / 3.0f);
    };
    switch (bone)
    {
    case kHumanBoneHips:
        return (p(kHumanBoneLeftUpperLeg) + p(kHumanBoneRightUpperLeg) + p(kHumanBoneSpine)) * (1.0f / 3.0f);
    case kHumanBoneLeftUpperLeg:
    case kHumanBoneRightUpperLeg:
    case kHumanBoneLeftLowerLeg:
    case kHumanBoneRightLowerLeg:
    case kHumanBoneLeftShoulder:
    case kHumanBoneRightShoulder:
    case kHumanBoneLeftUpperArm:
    case kHumanBoneRightUpperArm:
    case kHumanBoneNeck:
        // Left and right bones alternate in HumanBone, so the next bone down the same limb is two
        // further on; the neck is followed directly by the head.
        return midpoint(bone, bone + (bone == kHumanBoneNeck ? 1 : 2));
    case kHumanBoneLeftLowerArm:
        return midpoint(kHumanBoneLeftUpperArm, kHumanBoneLeftHand);
    case kHumanBoneRightLowerArm:
        return midpoint(kHumanBoneRightLowerArm, kHumanBoneRightHand);
    case kHumanBoneSpine:
        if (HasBone(human, kHumanBoneChest))
            return midpoint(kHumanBoneSpine, kHumanBoneChest);
        // The weights 0.1, 0.45 and 0.45 add up to 1, so the result remains a weighted average of
        // positions.
        return 0.1f * p(kHumanBoneSpine) + 0.45f * (p(kHumanBoneLeftUpperArm) + p(kHumanBoneRightUpperArm));
    case kHumanBoneChest:
        if (HasBone(human, kHumanBoneUpperChest))
            return midpoint(kHumanBoneChest, kHumanBoneUpperChest);
        return topOfTorso(kHumanBoneChest);
    case kHumanBoneUpperChest:
        return topOfTorso(kHumanBoneUpperChest);
    default:
        return p(bone);
    }
}

xform HumanComputeRoot(const Human& human, const SkeletonPose& global)
{
    Float4 weightedSum = kFloat4Zero;
    float massSum = 0.0f;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (!HasBone(human, bone))
            continue;
        weightedSum += human.m_HumanBoneMass[bone] * HumanBoneMassPoint(human, global, bone);
        massSum += human.m_HumanBoneMass[bone];
    }
    const auto p = [&](int32_t b) { return NodePosition(human, global, b); };
    const Float4 up = Normalize3Float4(0.5f * (p(kHumanBoneLeftUpperArm) + p(kHumanBoneRightUpperArm)) - 0.5f * (p(kHumanBoneLeftUpperLeg) + p(kHumanBoneRightUpperLeg)));
    const Float4 right = Normalize3Float4(p(kHumanBoneRightUpperLeg) - p(kHumanBoneLeftUpperLeg) + p(kHumanBoneRightUpperArm) - p(kHumanBoneLeftUpperArm));
    // Right and up need not be perpendicular. Up is kept, forward is built perpendicular to both,
    // and side then replaces right to complete an orthogonal frame: x and y give z, and y and z
    // give x.
    const Float4 forward = Normalize3Float4(CrossFloat4(right, up));
    Float4 side = CrossFloat4(up, forward);
    side[3] = 0.0f;

    xform root;
    root.t = massSum > 0.0f ? weightedSum / massSum : kFloat4Zero;
    root.t[3] = 0.0f;
    // Without a body frame (unmapped or collapsed limbs) the orientation falls back to identity.
    const bool hasFrame = DotFloat4(forward, forward)[0] > 0.0f && DotFloat4(up, up)[0] > 0.0f;
    const Float4 body = hasFrame ? RotationFromAxes(side, up, forward) : kIdentityQuaternion;
    // Takes out the rotation stored in m_RootX, so a body in that same orientation yields the
    // identity.
    root.q = NormalizeFloat4(QuaternionMultiplyFloat4(body, QuaternionConjugateFloat4(human.m_RootX.q)));
    root.s = kOne;
    return root;
}

float HumanSubtreeMass(int32_t bone, float* out)
{
    out[bone] = kHumanBoneDefaultMass[bone];
    // The bones after the right lower arm are hands, toes, eyes and jaw, which have no children,
    // so the search is skipped for them.
    if (bone <= kHumanBoneRightLowerArm)
    {
        for (int32_t child = bone + 1; child < kHumanBoneCount; ++child)
        {
            if (kHumanBoneParent[child] == bone)
                out[bone] += HumanSubtreeMass(child, out);
        }
    }
    return out[bone];
}
