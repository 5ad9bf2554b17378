/*
 * Turns a HumanPose of muscles, body root and goals into the local pose of one avatar's skeleton,
 * then bends that pose to meet look-at and limb goals. Retargeting lays muscle rotations over the
 * reference pose, stores the hips relative to the resulting body root and puts the placed root on
 * node 0; it also leaves the goals in avatar space, where the IK reads them. The IK edits a local
 * and a global pose together: a helper sets one global rotation, derives the local one, and the
 * chain below is refreshed before the next step measures it. The twist pass moves roll from a limb
 * bone to its child while the child keeps its orientation.
 */
#include "Runtime/Animation/Pose/HumanRetarget.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Pose/MuscleSpace.h"
#include "Runtime/Math/FloatMath.h"

namespace
{
// Forward is +z relative to the reference root; TurnTowards converts it into the gaze bone's own
// frame before use.
const Float4 kForward = {0.0f, 0.0f, 1.0f, 0.0f};

// The bone of each translation degree of freedom, in HumanPose order.
const int32_t kTDoFBone[kHumanTDoFCount] = {
    kHumanBoneSpine, kHumanBoneChest, kHumanBoneUpperChest, kHumanBoneNeck, kHumanBoneHead,
    kHumanBoneLeftUpperLeg, kHumanBoneLeftLowerLeg, kHumanBoneLeftFoot, kHumanBoneLeftToes,
    kHumanBoneRightUpperLeg, kHumanBoneRightLowerLeg, kHumanBoneRightFoot, kHumanBoneRightToes,
    kHumanBoneLeftShoulder, kHumanBoneLeftUpperArm, kHumanBoneLeftLowerArm, kHumanBoneLeftHand,
    kHumanBoneRightShoulder, kHumanBoneRightUpperArm, kHumanBoneRightLowerArm, kHumanBoneRightHand,
};

// Share of the end bone's twist that the IK's final pass hands to the middle bone; the end keeps
// its solved global rotation in full.
const float kRebalanceEndWeight = 1.0f;
// With 0.05, an end twisted 40 degrees against the middle bone turns the middle by about 2
// degrees.
const float kRebalanceTwistShare = 0.05f;

int32_t ParentNode(const Skeleton& skeleton, int32_t node)
{
    return skeleton.m_Node[node].m_ParentId;
}

// Multiplying a node's rotation by this on the right gives its muscle frame, whose x axis is the
// twist axis. A node without axes uses its own frame, so callers need no special case.
Float4 PostQ(const Skeleton& skeleton, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    return axesId == -1 ? kIdentityQuaternion : skeleton.m_AxesArray[axesId].m_PostQ;
}

// First column of the rotation matrix, that is (1, 0, 0) rotated by a unit q. A quarter turn about
// z, with z = w = 0.7071, gives (0, 1, 0).
Float4 XAxis(Float4 q)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return Float4{1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y + 2.0f * w * z, 2.0f * x * z - 2.0f * w * y, 0.0f};
}

Float4 YAxis(Float4 q)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    return Float4{2.0f * x * y - 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z + 2.0f * w * x, 0.0f};
}

// The shortest rotation taking the direction of from onto that of to; identity when either is
// zero or they are opposite.
Float4 ShortestArc(Float4 from, Float4 to)
{
    // The fourth lane is cleared because the dot products below sum all four lanes and must
    // measure directions only.
    from[3] = 0.0f;
    to[3] = 0.0f;
    Float4 c = CrossFloat4(from, to);
    // Adding the product of the lengths to the dot gives the half-angle quaternion without
    // trigonometry, and the inputs need not be unit length. From (1, 0, 0) to (0, 1, 0) the sum is
    // (0, 0, 1, 1), which normalizes to a quarter turn about z.
    c[3] = DotFloat4(from, to)[0] + std::sqrt(DotFloat4(from, from)[0] * DotFloat4(to, to)[0]);
    const float lengthSquared = DotFloat4(c, c)[0];
    return lengthSquared > 1e-18f ? NormalizeFloat4(c) : kIdentityQuaternion;
}

// Sets the node's global rotation and derives its local one from its parent's global rotation.
void SetGlobalRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node, Float4 rotation)
{
    // The parent's global rotation must already be current, because the local one is derived from
    // it. Nodes below keep their old globals until the caller refreshes the chain.
    global.m_X[node].q = NormalizeFloat4(rotation);
    const int32_t parent = ParentNode(skeleton, node);
    const Float4 parentRotation = parent == -1 ? kIdentityQuaternion : global.m_X[parent].q;
    local.m_X[node].q = NormalizeFloat4(QuaternionMultiplyFloat4(QuaternionConjugateFloat4(parentRotation), global.m_X[node].q));
}

// The delta multiplies from the left, so its axis is given in the space of the global pose and not
// in the bone's own frame.
void RotateGlobally(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node, Float4 delta)
{
    SetGlobalRotation(skeleton, local, global, node, QuaternionMultiplyFloat4(delta, global.m_X[node].q));
}

// The axis must have unit length and the angle is in radians; otherwise the result is not a unit
// quaternion.
Float4 AxisAngle(Float4 axis, float angle)
{
    const float s = std::sin(0.5f * angle);
    return Float4{axis[0] * s, axis[1] * s, axis[2] * s, std::cos(0.5f * angle)};
}

// Folding writes into work, so callers pass a copy of the source pose. With translation degrees of
// freedom, global is left with partly reset entries and must be recomputed before it is read as a
// whole.
void RetargetMuscles(const Human& human, HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    HumanFoldMissingBones(human, work);
    HumanPoseToSkeletonRotations(human, work, local);
    if (human.m_HasTDoF)
        HumanPoseApplyTDoF(human, work, *human.m_SkeletonPose, local, global);
}

// The node's rotation in the reference pose relative to the reference root.
Float4 ReferenceRotation(const Human& human, int32_t node)
{
    const SkeletonPose& reference = *human.m_SkeletonPose;
    return QuaternionMultiplyFloat4(QuaternionConjugateFloat4(reference.m_X[0].q), SkeletonNodeGlobalRotation(*human.m_Skeleton, reference, node));
}

// Turns one bone so that the gaze of gazeNode (its reference forward) points from origin toward
// target by the weight, then refreshes the globals from the bone down to gazeNode.
void TurnTowards(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t node, int32_t gazeNode, Float4 origin, Float4 target, float weight)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    // The reference forward is stored relative to the gaze bone, so rotating it by the bone's
    // current global rotation gives where it faces now, however the rig orients its head or eye
    // bones.
    const Float4 gazeLocal = RotateFloat4(QuaternionConjugateFloat4(ReferenceRotation(human, gazeNode)), kForward);
    const Float4 gaze = RotateFloat4(global.m_X[gazeNode].q, gazeLocal);
    const Float4 delta = QuaternionWeightFloat4(ShortestArc(gaze, target - origin), weight);
    RotateGlobally(skeleton, local, global, node, delta);
    // The gaze node has to be the turned node or lie below it, since the refresh walks the chain
    // between them.
    SkeletonPoseComputeGlobalChain(skeleton, local, global, gazeNode, node);
}

// The weight lanes are x for the whole effect, y for the body, z for neck and head, and w for the
// eyes; the last three are multiplied by x.
void SolveLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    Float4 weights = pose.m_LookAtWeight;
    for (int lane = 0; lane < 4; ++lane)
        weights[lane] = Clamp01(weights[lane]);
    const int32_t head = human.m_HumanBoneIndex[kHumanBoneHead];
    // The count test keeps ReferenceRotation from reading past a reference pose that has fewer
    // nodes than the skeleton.
    if (!(weights[0] > 0.0f) || head == -1 || human.m_SkeletonPose.IsNull() || human.m_SkeletonPose->m_Count < human.m_Skeleton->m_Count)
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t leftEye = human.m_HumanBoneIndex[kHumanBoneLeftEye];
    const int32_t rightEye = human.m_HumanBoneIndex[kHumanBoneRightEye];
    // TurnTowards refreshes no further than the head, so the eyes below it need their own pass
    // before their positions serve as the next origin.
    const auto refreshEyes = [&]() {
        for (int32_t eye : {leftEye, rightEye})
        {
            if (eye != -1)
                SkeletonPoseComputeGlobalChain(skeleton, local, global, eye, head);
        }
    };
    // The midpoint needs both eyes; with one or none mapped, the gaze starts at the head joint.
    const auto eyesOrigin = [&]() {
        if (leftEye != -1 && rightEye != -1)
            return 0.5f * (global.m_X[leftEye].t + global.m_X[rightEye].t);
        return global.m_X[head].t;
    };

    // The body bones share the body weight (y), neck and head the head weight (z): each turns by
    // its share of what is left, so the last one present completes its group.
    const int32_t groups[2][3] = {{kHumanBoneSpine, kHumanBoneChest, kHumanBoneUpperChest}, {kHumanBoneNeck, kHumanBoneHead, -1}};
    for (int group = 0; group < 2; ++group)
    {
        int remaining = 0;
        for (int32_t bone : groups[group])
            remaining += bone != -1 && human.m_HumanBoneIndex[bone] != -1 ? 1 : 0;
        for (int32_t bone : groups[group])
        {
            if (bone == -1 || human.m_HumanBoneIndex[bone] == -1)
                continue;
            // With three body bones and full weights the factors are 1/3, 1/2 and 1, so each bone
            // takes a third of the original angle. The count drops before the zero-weight test, so
            // it stays in step with the bones visited.
            const float weight = weights[0] * weights[1 + group] / float(remaining--);
            if (!(weight > 0.0f))
                continue;
            // The head is the gaze node even while a spine bone turns, so the body works to bring
            // the face onto the target. The origin is measured again for each bone because the
            // previous turn moved it.
            TurnTowards(human, local, global, human.m_HumanBoneIndex[bone], head, eyesOrigin(), pose.m_LookAtPosition, weight);
            refreshEyes();
        }
    }
    // Taken once, after the head has settled: both eyes then aim along the same direction from a
    // shared origin.
    const Float4 origin = eyesOrigin();
    for (int32_t eye : {leftEye, rightEye})
    {
        if (eye != -1 && weights[3] > 0.0f)
            TurnTowards(human, local, global, eye, eye, origin, pose.m_LookAtPosition, weights[0] * weights[3]);
    }
}

// Lengthens the limb as the target nears or passes its full reach, so that it does not snap
// straight. It has to run before SolveTwoBones, which measures the bone lengths anew.
void StretchLimb(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const int32_t* chain, Float4 target, float stretch)
{
    const int32_t top = chain[0], middle = chain[1], end = chain[2];
    const float length = Length3Float4(global.m_X[middle].t - global.m_X[top].t) + Length3Float4(global.m_X[end].t - global.m_X[middle].t);
    if (!(stretch > 0.0f) || !(length > 0.0f))
        return;
    const float ratio = Length3Float4(target - global.m_X[top].t) / length;
    if (!(ratio > 1.0f - stretch))
        return;
    // Over ratios from 1 - stretch to 1 + stretch, u runs from 0 to 1, and squaring it makes the
    // lengthening start gently. With stretch 0.1, a ratio of 1.0 gives u = 0.5 and factor 1.025; a
    // ratio of 1.1 gives factor 1.1, which just reaches the target. Beyond that the factor stays
    // at 1.1.
    const float u = Clamp01((ratio - (1.0f - stretch)) / (2.0f * stretch));
    const float factor = 1.0f + stretch * u * u;
    // Scaling the two local offsets lengthens both bones by the same factor and leaves their
    // rotations alone.
    local.m_X[middle].t *= factor;
    local.m_X[end].t *= factor;
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, middle);
}

// Bends the middle joint to the reach and swings the top bone so that the end meets target.
void SolveTwoBones(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const int32_t* chain, Float4 target, Float4 hint)
{
    const int32_t top = chain[0], middle = chain[1], end = chain[2];
    const Float4 toTop = global.m_X[top].t - global.m_X[middle].t;
    const Float4 toEnd = global.m_X[end].t - global.m_X[middle].t;
    const float upper = Length3Float4(toTop), lower = Length3Float4(toEnd);
    if (upper > 0.0f && lower > 0.0f)
    {
        // Clamped to the distances a triangle with these two sides can span: a target too far away
        // straightens the limb, one too close folds it fully.
        const float reach = std::min(std::max(Length3Float4(target - global.m_X[top].t), std::fabs(upper - lower)), upper + lower);
        // Law of cosines for the angle at the middle joint. Two bones of 0.45 with reach 0.45 give
        // a cosine of 0.5, so 60 degrees; reach 0.9 gives -1, a straight limb. The inner clamp
        // keeps rounding from pushing acos out of its domain.
        const float wanted = std::acos(std::min(std::max((upper * upper + lower * lower - reach * reach) / (2.0f * upper * lower), -1.0f), 1.0f));
        const float current = std::acos(std::min(std::max(DotFloat4(toTop, toEnd)[0] / (upper * lower), -1.0f), 1.0f));
        Float4 axis = Normalize3Float4(CrossFloat4(toTop, toEnd));
        if (Length3Float4(axis) == 0.0f)   // a straight limb bends toward the hint
            axis = Normalize3Float4(CrossFloat4(toTop, hint - global.m_X[middle].t));
        // The world x axis serves unless the upper bone lies nearly along it, in which case z
        // does, so the cross product cannot vanish.
        if (Length3Float4(axis) == 0.0f)   // or, with the hint on its line, about any axis across it
            axis = Normalize3Float4(CrossFloat4(toTop, std::fabs(toTop[0]) < 0.9f * upper ? Float4{1.0f, 0.0f, 0.0f, 0.0f} : Float4{0.0f, 0.0f, 1.0f, 0.0f}));
        if (Length3Float4(axis) > 0.0f)
        {
            // A positive angle about this axis opens the joint, because the axis runs from toTop
            // to toEnd. Going from 90 degrees to a wanted 60 therefore turns the lower bone by
            // -30.
            RotateGlobally(skeleton, local, global, middle, AxisAngle(axis, wanted - current));
            SkeletonPoseComputeGlobalChain(skeleton, local, global, end, middle);
        }
    }
    // The bend has already set the top-to-end distance, and a swing about the top keeps it, so the
    // end lands on a reachable target. For an unreachable one the limb merely points at it.
    RotateGlobally(skeleton, local, global, top, ShortestArc(global.m_X[end].t - global.m_X[top].t, target - global.m_X[top].t));
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, top);
}

// Turns the limb about its top-to-end line so that the middle joint moves toward the hint.
void ApplyHint(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const int32_t* chain, Float4 hint, float weight)
{
    const int32_t top = chain[0], middle = chain[1], end = chain[2];
    const Float4 axis = Normalize3Float4(global.m_X[end].t - global.m_X[top].t);
    // Removes the part of the offset along the axis. With axis (0, -1, 0), an offset of (0.1,
    // -0.4, 0.2) becomes (0.1, 0, 0.2). The arc between two such vectors turns about the axis, so
    // the end stays on its target.
    const auto across = [&](Float4 point) {
        const Float4 v = point - global.m_X[top].t;
        return v - DotFloat4(v, axis)[0] * axis;
    };
    const Float4 delta = QuaternionWeightFloat4(ShortestArc(across(global.m_X[middle].t), across(hint)), weight);
    RotateGlobally(skeleton, local, global, top, delta);
    SkeletonPoseComputeGlobalChain(skeleton, local, global, end, top);
}

// Goal rotations are given in the end bone's muscle frame, so the blend happens there and the
// post-rotation is taken off again afterwards.
void SolveEndRotation(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, const int32_t* chain, Float4 goalRotation, float weight)
{
    const int32_t middle = chain[1], end = chain[2];
    const Float4 postQ = PostQ(skeleton, end);
    const Float4 current = NormalizeFloat4(QuaternionMultiplyFloat4(global.m_X[end].q, postQ));
    // Aligning the goal's sign with the current rotation makes the blend take the short way round,
    // since q and -q are the same rotation.
    const Float4 blended = NormalizeFloat4(LerpFloat4(current, QuaternionAlignFloat4(current, goalRotation), weight));
    SetGlobalRotation(skeleton, local, global, end, QuaternionMultiplyFloat4(blended, QuaternionConjugateFloat4(postQ)));

    // Re-balance: the middle bone takes a small share of the end's twist about the bone line; the
    // end keeps its global rotation by the full weight.
    const Float4 line = Normalize3Float4(global.m_X[end].t - global.m_X[middle].t);
    const Float4 relative = QuaternionMultiplyFloat4(global.m_X[end].q, QuaternionConjugateFloat4(global.m_X[middle].q));
    // Projecting the vector part onto the bone line while keeping w extracts the twist from the
    // relative rotation and drops the swing.
    Float4 twist = DotFloat4(relative, line)[0] * line;
    twist[3] = relative[3];
    // A half turn about an axis across the line leaves neither part, and there is no twist to
    // normalize.
    if (DotFloat4(twist, twist)[0] < 1e-12f)
        return;
    const Float4 endRotation = global.m_X[end].q;
    // The line runs through both joints, so turning the middle bone about it leaves the end's
    // position where the limb solve put it.
    RotateGlobally(skeleton, local, global, middle, QuaternionWeightFloat4(NormalizeFloat4(twist), kRebalanceTwistShare));
    const int32_t endParent = ParentNode(skeleton, end);
    // Nodes between middle and end have turned along with the middle, and the end's new local
    // rotation depends on its direct parent's global one.
    if (endParent != middle)
        SkeletonPoseComputeGlobalChain(skeleton, local, global, endParent, middle);
    SetGlobalRotation(skeleton, local, global, end, QuaternionBlendFloat4(global.m_X[end].q, endRotation, kRebalanceEndWeight));
}

// Fills chain with the top, middle and end nodes. On false it may be only partly written, so
// callers must not use it then.
bool ChainNodes(const Human& human, int32_t goal, int32_t* chain)
{
    for (int i = 0; i < 3; ++i)
    {
        chain[i] = human.m_HumanBoneIndex[kHumanGoalChain[goal][i]];
        if (chain[i] == -1)
            return false;
    }
    return true;
}
}

void HumanRetargetTo(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& avatarX, HumanPose& work, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    HumanPoseCopyAll(work, pose, false);
    // Scaling comes before the avatar transform, so the avatar's own position is not scaled along
    // with the pose.
    work.m_RootX.t *= human.m_Scale;
    work.m_RootX = XformMul(avatarX, work.m_RootX);

    const HumanPose& goalSource = secondPose != nullptr ? *secondPose : pose;
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        xform x = goalSource.m_GoalArray[goal].m_X;
        x.t *= human.m_Scale;
        // Kept before the multiplication, because the foot offset below combines the goal's own
        // scale with the avatar's.
        const Float4 scale = x.s;
        x = XformMul(avatarX, x);
        if (goal < 2)
        {
            // Foot goals sit at the sole's end: one foot length back along the goal's own x axis.
            const int32_t foot = human.m_HumanBoneIndex[goal == 0 ? kHumanBoneLeftFoot : kHumanBoneRightFoot];
            const int32_t axesId = foot == -1 ? -1 : skeleton.m_Node[foot].m_AxesId;
            // m_Length is already a size of this skeleton, so it is not multiplied by m_Scale.
            if (axesId != -1)
                x.t += RotateFloat4(x.q, avatarX.s * scale * Float4{-skeleton.m_AxesArray[axesId].m_Length, 0.0f, 0.0f, 0.0f});
        }
        work.m_GoalArray[goal].m_X = x;
    }

    SkeletonPoseCopy(*human.m_SkeletonPose, local);
    RetargetMuscles(human, work, local, global);
    // The whole global pose is rebuilt here because applying translation offsets may have reset
    // parts of it, and the body root is measured from it.
    SkeletonPoseComputeGlobal(skeleton, local, global);
    const xform root = HumanComputeRoot(human, global);
    const int32_t hips = human.m_HumanBoneIndex[kHumanBoneHips];
    // Node 0 receives the body root's placement at the end, so the hips are stored relative to the
    // root this pose produces.
    if (hips != -1)
        local.m_X[hips] = XformInvMul(root, global.m_X[hips]);
    // This pass comes after the hips are fixed, so the second pose's muscles replace the limb
    // rotations without moving the body. work.m_RootX is read after the copy and must still hold
    // the first pose's placement.
    if (secondPose != nullptr)
    {
        HumanPoseCopyAll(work, *secondPose, true);
        RetargetMuscles(human, work, local, global);
    }
    if (skeleton.m_Count != 0)
        local.m_X[0] = work.m_RootX;
}

void HumanPoseApplyTDoF(const Human& human, const HumanPose& pose, const SkeletonPose& reference, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    for (int32_t i = 0; i < kHumanTDoFCount; ++i)
    {
        const int32_t bone = kTDoFBone[i];
        const int32_t node = human.m_HumanBoneIndex[bone];
        const int32_t parentNode = human.m_HumanBoneIndex[kHumanBoneParent[bone]];
        // A bone whose human parent is unmapped has no frame to be offset in and keeps its current
        // position.
        if (node == -1 || parentNode == -1)
            continue;
        const int32_t above = ParentNode(skeleton, parentNode);
        // Everything is measured relative to the node above the parent. The same frame is divided
        // out again when the local transform is derived, so identity can stand in for the true
        // global.
        if (above != -1)
            global.m_X[above] = xform();
        // Starting from the reference position keeps repeated calls from adding up their offsets.
        local.m_X[node].t = reference.m_X[node].t;
        SkeletonPoseComputeGlobalChain(skeleton, local, global, node, parentNode);
        const Float4 frame = NormalizeFloat4(QuaternionMultiplyFloat4(global.m_X[parentNode].q, PostQ(skeleton, parentNode)));
        global.m_X[node].t += RotateFloat4(frame, global.m_X[parentNode].s * pose.m_TDoFArray[i] * human.m_Scale);
        SkeletonPoseComputeLocalChain(skeleton, global, local, node, node);
    }
}

void HumanTwistDistribution(const Human& human, SkeletonPose& local, SkeletonPose& global)
{
    // Within each limb the lower bone goes first. In the opposite order, twist handed from the
    // upper bone to the lower one could be passed on to the hand or foot.
    HumanTwistBone(human, local, global, kHumanBoneLeftLowerArm, kHumanBoneLeftHand, human.m_ForeArmTwist);
    HumanTwistBone(human, local, global, kHumanBoneLeftUpperArm, kHumanBoneLeftLowerArm, human.m_ArmTwist);
    HumanTwistBone(human, local, global, kHumanBoneRightLowerArm, kHumanBoneRightHand, human.m_ForeArmTwist);
    HumanTwistBone(human, local, global, kHumanBoneRightUpperArm, kHumanBoneRightLowerArm, human.m_ArmTwist);
    HumanTwistBone(human, local, global, kHumanBoneLeftLowerLeg, kHumanBoneLeftFoot, human.m_LegTwist);
    HumanTwistBone(human, local, global, kHumanBoneLeftUpperLeg, kHumanBoneLeftLowerLeg, human.m_UpperLegTwist);
    HumanTwistBone(human, local, global, kHumanBoneRightLowerLeg, kHumanBoneRightFoot, human.m_LegTwist);
    HumanTwistBone(human, local, global, kHumanBoneRightUpperLeg, kHumanBoneRightLowerLeg, human.m_UpperLegTwist);
}

void HumanTwistBone(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t bone, int32_t childBone, float factor)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t node = human.m_HumanBoneIndex[bone];
    const int32_t child = human.m_HumanBoneIndex[childBone];
    if (node == -1 || child == -1)
        return;
    const int32_t above = ParentNode(skeleton, node);
    if (above != -1)
        global.m_X[above].q = kIdentityQuaternion;
    SkeletonPoseComputeGlobalRotationChain(skeleton, local, global, child, node);
    // Remembered in the frame of the bone's parent, so that the child can be put back after the
    // bone loses part of its twist.
    const Float4 childRotation = global.m_X[child].q;
    const Float4 previous = local.m_X[node].q;

    Float4 muscles = RotationToMuscles(skeleton, local, node);
    // Lane 0 is the twist: a value of 0.8 with factor 0.25 leaves 0.2, and the child takes up the
    // rest.
    muscles[0] *= factor;
    MusclesToRotation(skeleton, local, muscles, node);
    TwistAlign(skeleton, previous, local.m_X[node].q, node);

    SkeletonPoseComputeGlobalRotationChain(skeleton, local, global, child, node);
    // Restoring the saved rotation over the recomputed one makes the child's local rotation absorb
    // the twist the bone gave up.
    global.m_X[child].q = childRotation;
    SkeletonPoseComputeLocalRotationChain(skeleton, global, local, child, child);
}

void TwistAlign(const Skeleton& skeleton, Float4 previous, Float4& rotation, int32_t node)
{
    if (skeleton.m_Node[node].m_AxesId == -1)
        return;
    const Float4 postQ = PostQ(skeleton, node);
    const Float4 before = XAxis(QuaternionMultiplyFloat4(previous, postQ));
    const Float4 after = XAxis(QuaternionMultiplyFloat4(rotation, postQ));
    // The correction is the shortest arc between the two axis directions, so it adds no roll about
    // the twist axis. It multiplies from the left because both axes are expressed in the parent's
    // frame.
    rotation = QuaternionMultiplyFloat4(ShortestArc(after, before), rotation);
}

Float4 HumanGoalHintPosition(const Human& human, const SkeletonPose& global, int32_t goal)
{
    if (goal >= 2)
    {
        const int32_t lowerArm = human.m_HumanBoneIndex[goal == 2 ? kHumanBoneLeftLowerArm : kHumanBoneRightLowerArm];
        return lowerArm == -1 ? kFloat4Zero : global.m_X[lowerArm].t;
    }
    const int32_t lowerLeg = human.m_HumanBoneIndex[goal == 0 ? kHumanBoneLeftLowerLeg : kHumanBoneRightLowerLeg];
    const int32_t foot = human.m_HumanBoneIndex[goal == 0 ? kHumanBoneLeftFoot : kHumanBoneRightFoot];
    if (lowerLeg == -1 || foot == -1)
        return kFloat4Zero;
    const Float4 up = YAxis(NormalizeFloat4(QuaternionMultiplyFloat4(global.m_X[foot].q, PostQ(*human.m_Skeleton, foot))));
    // The offset grows with the avatar: a scale of 2 moves the hint 0.5 along the negative y axis
    // of the foot's muscle frame.
    return global.m_X[lowerLeg].t - 0.25f * human.m_Scale * up;
}

void HumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    // Look-at comes first because turning the spine also moves the arms, whose goals are then
    // solved from their new places.
    SolveLookAt(human, pose, local, global);
    int32_t chain[3];
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const HumanGoal& target = pose.m_GoalArray[goal];
        const float weight = Clamp01(target.m_WeightT);
        if (!(weight > 0.0f) || !ChainNodes(human, goal, chain))
            continue;
        // A partial weight moves the target, not the solution: the limb is solved fully for a
        // point between its current end and the goal.
        const Float4 position = LerpFloat4(global.m_X[chain[2]].t, target.m_X.t, weight);
        StretchLimb(skeleton, local, global, chain, position, weight * (goal < 2 ? human.m_LegStretch : human.m_ArmStretch));
        const Float4 hint = target.m_HintWeightT > 0.0f ? target.m_HintT : HumanGoalHintPosition(human, global, goal);
        SolveTwoBones(skeleton, local, global, chain, position, hint);
        if (target.m_HintWeightT > 0.0f)
            ApplyHint(skeleton, local, global, chain, target.m_HintT, Clamp01(target.m_HintWeightT));
    }
    // Rotations wait until the positions are solved, because swinging a limb also turns its end
    // bone. A goal can have a rotation weight without a position weight.
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const HumanGoal& target = pose.m_GoalArray[goal];
        const float weight = Clamp01(target.m_WeightR);
        if (weight > 0.0f && ChainNodes(human, goal, chain))
            SolveEndRotation(skeleton, local, global, chain, target.m_X.q, weight);
    }
}
