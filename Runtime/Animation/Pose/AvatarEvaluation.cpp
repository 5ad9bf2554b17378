/*
 * Evaluates an avatar for one frame: it moves the root by the clips' motion, retargets a human
 * pose to the avatar's human skeleton, steadies the feet, solves IK and writes the result to the
 * avatar skeleton or to value arrays. AvatarMemory carries the state between frames: the avatar
 * transform, the feet, the pivot and the first-evaluation flag. Retargeting fills the human local
 * pose that IK then adjusts and the skeleton output finally reads. The avatar transform must still
 * be the one from the start of the frame while feet are stabilised, because the root's move is
 * measured against it. The remaining functions move node transforms between poses and value
 * arrays, where an index of -1 means the component has no value.
 */
#include "Runtime/Animation/Pose/AvatarEvaluation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/AnimatorEvaluationRecords.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/HumanRetarget.h"
#include "Runtime/Math/Float4Trig.h"

namespace
{
// Floors and boosts are speeds per second. The angular pair is in radians, about 10 and 100
// degrees.
const float kStabilizeSpeedFloor = 0.1f;
const float kStabilizeSpeedBoost = 1.0f;
const float kStabilizeAngularFloor = 0.17453292f;
const float kStabilizeAngularBoost = 1.7453293f;
// Just under π/2, so that the tangent in AnglesToRotation stays finite and keeps its sign.
const float kMaxHalfAngle = 1.5707954f;

// The rotation as three angles, twice the arc tangent of each component over w.
Float4 RotationToAngles(Float4 q)
{
    // q and -q are the same rotation; the one with positive w gives the shorter turn.
    if (q[3] < 0.0f)
        q = -q;
    // Near a half turn w approaches zero, and the lower bound keeps the division finite. For a
    // quarter turn about y, y / w is 1, its arc tangent is π/4 and the angle comes out as π/2.
    const float w = std::max(q[3], 1e-6f);
    Float4 angles = 2.0f * AtanFloat4(q / w);
    angles[3] = 0.0f;
    return angles;
}

// The inverse of RotationToAngles: the tangents of the half angles with w = 1 are the quaternion
// up to its length, which the normalisation restores. An angle of π/2 about y gives (0, 1, 0, 1)
// before it.
Float4 AnglesToRotation(Float4 angles)
{
    Float4 halfAngles = angles * 0.5f;
    halfAngles = halfAngles > kMaxHalfAngle ? SplatFloat4(kMaxHalfAngle) : halfAngles;
    halfAngles = halfAngles < -kMaxHalfAngle ? SplatFloat4(-kMaxHalfAngle) : halfAngles;
    Float4 tangents = TanFloat4(halfAngles);
    tangents[3] = 1.0f;
    return NormalizeFloat4(tangents);
}

// A measured speed held to what stabilisation accepts: nothing below the floor, doubled above the boost.
float AllowedSpeed(float speed, float floor, float boost)
{
    // With a floor of 0.1 and a boost of 1, a speed of 0.1 gives 0, 0.5 stays 0.5 and 1.5 becomes
    // 3. A zero result holds the foot where it is.
    if (speed <= floor)
        return 0.0f;
    return speed > boost ? 2.0f * speed : speed;
}

// The share of a move of the given size that the allowed speed lets through in one frame.
float StepShare(float distance, float allowedSpeed, float deltaTime)
{
    // Written as negated comparisons so that NaN also ends here. A share of 1 lets the whole move
    // through, so with no time step a foot goes straight to its goal.
    if (!(distance > 0.0f) || !(deltaTime > 0.0f))
        return 1.0f;
    // A move of 0.05 in 0.02 s wants a speed of 2.5; with 0.5 allowed the share is 0.2. Wanted is
    // above zero here, so the division holds.
    const float wanted = distance / deltaTime;
    return std::min(allowedSpeed, wanted) / wanted;
}

// Goal transforms and hint positions stay; only the weights go, and these are what HasWeights
// looks at to decide whether IK has work.
void ClearWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0.0f;
        goal.m_WeightR = 0.0f;
        goal.m_HintWeightT = 0.0f;
    }
    pose.m_LookAtWeight = kFloat4Zero;
}

bool HasWeights(const HumanPose& pose)
{
    if (pose.m_LookAtWeight[0] > 0.0f)
        return true;
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        if (goal.m_WeightT > 0.0f || goal.m_WeightR > 0.0f || goal.m_HintWeightT > 0.0f)
            return true;
    }
    return false;
}

void NodeToValues(const xform& x, const SkeletonValueIndex& index, ValueArray& values)
{
    // An index of -1 leaves the value array untouched, so whatever it held for that component
    // survives.
    if (index.m_Position != -1)
        values.m_PositionValues[index.m_Position] = x.t;
    if (index.m_Rotation != -1)
        values.m_QuaternionValues[index.m_Rotation] = x.q;
    if (index.m_Scale != -1)
        values.m_ScaleValues[index.m_Scale] = x.s;
}

// Each component from the values at its index, from fallback where the index is -1.
void NodeFromValues(const ValueArray& values, const SkeletonValueIndex& index, const xform& fallback, xform& x)
{
    x.t = index.m_Position != -1 ? values.m_PositionValues[index.m_Position] : fallback.t;
    x.q = index.m_Rotation != -1 ? values.m_QuaternionValues[index.m_Rotation] : fallback.q;
    x.s = index.m_Scale != -1 ? values.m_ScaleValues[index.m_Scale] : fallback.s;
}

// A pose that has a transform for every node of the skeleton; steps whose constant lacks one do nothing.
bool CoversSkeleton(const OffsetPtr<SkeletonPose>& pose, const Skeleton& skeleton)
{
    return !pose.IsNull() && pose->m_Count >= skeleton.m_Count;
}

// The default of a node, identity when the index array leaves it without one.
xform DefaultTransform(const SkeletonPose& defaults, const int32_t* defaultIndex, int32_t node)
{
    // Without an index array the node number is itself the index into the defaults.
    const int32_t index = defaultIndex != nullptr ? defaultIndex[node] : node;
    return index >= 0 ? defaults.m_X[index] : xform();
}
}

bool IsHumanoidAvatar(const AvatarConstant& avatar)
{
    // Each pointer is tested before the next one is followed through it. A human with an empty
    // skeleton counts as generic.
    return !avatar.m_Human.IsNull() && !avatar.m_Human->m_Skeleton.IsNull() && avatar.m_Human->m_Skeleton->m_Count > 0;
}

void AccumulateAvatarRootMotion(const AvatarConstant& avatar, const ClipMotionResult& motion, xform& avatarX)
{
    xform delta = ClipMotionResultDeltaX(motion);
    // Clip motion of a humanoid is in units that the human's scale turns into avatar size; a
    // generic avatar's motion is used as it is.
    if (IsHumanoidAvatar(avatar))
        delta.t *= avatar.m_Human->m_Scale;
    // Multiplying on the right applies the delta in the avatar's own frame, so forward motion
    // follows the way it faces.
    avatarX = XformMul(avatarX, delta);
}

void ComputeFeetPivot(const AvatarConstant& avatar, const AvatarEvaluationInput& settings, AvatarMemory& memory, xform& outputRoot, ClipMotionResult& motion)
{
    // A generic avatar leaves outputRoot and the memory unchanged, so the caller must have given
    // outputRoot a value beforehand.
    if (!IsHumanoidAvatar(avatar))
        return;
    xform delta = ClipMotionResultDeltaX(motion);
    const float weight = motion.m_DeltaTime;
    const float speedLeft = weight != 0.0f ? Length3Float4(motion.m_LeftFootDeltaX.t) / weight : 0.0f;
    const float speedRight = weight != 0.0f ? Length3Float4(motion.m_RightFootDeltaX.t) / weight : 0.0f;
    const float activity = motion.m_MotionXZWeight;
    const Float4 left = motion.m_LeftFootX.t;
    const Float4 right = motion.m_RightFootX.t;

    // On the first evaluation there is no earlier pivot to compare with, so the delta stays as the
    // clips gave it.
    if (!memory.m_FirstEval)
    {
        // Where the pivot of last frame's weight now lies between the feet, against where it was:
        // the horizontal slip is carried into the root delta so the pivot stays on the ground.
        const Float4 movedPivot = LerpFloat4(left, right, memory.m_PivotWeight);
        const float horizontal = settings.m_FeetPivotActive * activity;
        Float4 slip = (memory.m_Pivot - movedPivot) * Float4{horizontal, 0.0f, horizontal, 0.0f};
        // The slip is measured in the frame reached after the delta, so it is scaled and turned by
        // the delta before it joins the translation.
        delta.t += RotateFloat4(delta.q, delta.s * slip);
        // The motion receives the translation before the human scale. The scale goes only into
        // outputRoot below, and AccumulateAvatarRootMotion applies it for itself, so storing the
        // scaled value would count it twice.
        ClipMotionResultSetVelocity(motion, delta.t);
    }

    const float speedSum = speedLeft + speedRight;
    // The pivot leans to the slower foot: weight 0 is the left foot and 1 the right. With speeds
    // of 3 left and 1 right and full activity the weight is 0.75, three quarters of the way to the
    // right foot. No activity or no movement gives the midpoint.
    const float pivotWeight = speedSum > 0.0f ? 0.5f + (std::min(std::max(speedLeft / speedSum, 0.0f), 1.0f) - 0.5f) * activity : 0.5f;
    memory.m_PivotWeight = pivotWeight;
    memory.m_Pivot = left + (right - left) * pivotWeight;

    delta.t *= avatar.m_Human->m_Scale;
    // The stored avatar transform is only read here; outputRoot is where the avatar will be after
    // the frame.
    outputRoot = XformMul(memory.m_AvatarX, delta);
}

void EvaluateAvatarRetarget(const AvatarConstant& avatar, const AvatarEvaluationInput& settings, HumanPose& pose, const HumanPose& secondPose, bool copySecond,
    AvatarMemory& memory, const xform& outputRoot, const ClipMotionResult& motion, HumanPose& goalPose, SkeletonPose& humanLocal, SkeletonPose& humanGlobal)
{
    if (!IsHumanoidAvatar(avatar) || !CoversSkeleton(avatar.m_Human->m_SkeletonPose, *avatar.m_Human->m_Skeleton))
        return;
    const Human& human = *avatar.m_Human;
    if (copySecond)
    {
        // The second pose replaces the first, so the retarget gets no separate second pose in this
        // branch.
        HumanPoseCopyAll(pose, secondPose, false);
        HumanRetargetTo(human, pose, nullptr, memory.m_AvatarX, goalPose, humanLocal, humanGlobal);
    }
    else
    {
        HumanRetargetTo(human, pose, &secondPose, memory.m_AvatarX, goalPose, humanLocal, humanGlobal);
    }
    // Must come before stabilisation, which gives the feet full weight. With stabilisation off, no
    // goal in goalPose has a weight.
    ClearWeights(goalPose);
    if (settings.m_StabilizeFeet)
    {
        StabilizeFootGoal(0, avatar, settings, memory, outputRoot, motion, goalPose);
        StabilizeFootGoal(1, avatar, settings, memory, outputRoot, motion, goalPose);
    }
}

void StabilizeFootGoal(int32_t side, const AvatarConstant& avatar, const AvatarEvaluationInput& settings, AvatarMemory& memory, const xform& outputRoot,
    const ClipMotionResult& motion, HumanPose& goalPose)
{
    if (!IsHumanoidAvatar(avatar))
        return;
    HumanGoal& goal = goalPose.m_GoalArray[side];
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    // A reference, so the limited move below is written back to the memory. Side 0 is left,
    // matching goals 0 and 1.
    xform& storedFoot = side == 0 ? memory.m_LeftFootX : memory.m_RightFootX;
    const float footSpeedT = side == 0 ? motion.m_LeftFootSpeedT : motion.m_RightFootSpeedT;
    const float footSpeedQ = side == 0 ? motion.m_LeftFootSpeedQ : motion.m_RightFootSpeedQ;
    const float deltaTime = settings.m_DeltaTime;

    // The first evaluation has no stored foot to start from, so the goal keeps its retargeted
    // place.
    if (settings.m_StabilizeFeet && !memory.m_FirstEval)
    {
        // Both moves are relative: the root's move over this frame in the avatar's frame, and the
        // way from the stored foot to the new goal in the foot's frame.
        const xform avatarMove = XformInvMul(memory.m_AvatarX, outputRoot);
        const xform footMove = XformInvMul(storedFoot, goal.m_X);
        const float frameSpeed = deltaTime > 0.0f ? Length3Float4(avatarMove.t) / deltaTime : 0.0f;
        const float frameAngularSpeed = deltaTime > 0.0f ? Length3Float4(RotationToAngles(avatarMove.q)) / deltaTime : 0.0f;

        // The foot may move as fast as the avatar and the clip's foot together. When both are at
        // rest the sum is below the floor and the foot does not slide. With 0.3 and 0.2 the
        // allowed speed is 0.5, so in 0.02 s the foot covers at most 0.01.
        const float speed = AllowedSpeed(frameSpeed + footSpeedT, kStabilizeSpeedFloor, kStabilizeSpeedBoost);
        const Float4 step = footMove.t * StepShare(Length3Float4(footMove.t), speed, deltaTime);

        // Shares are at most 1, so the scaled angles stay inside (-π, π).
        const float angularSpeed = AllowedSpeed(frameAngularSpeed + footSpeedQ, kStabilizeAngularFloor, kStabilizeAngularBoost);
        const Float4 angles = RotationToAngles(footMove.q);
        const Float4 turn = AnglesToRotation(angles * StepShare(Length3Float4(angles), angularSpeed, deltaTime));

        storedFoot = XformMul(storedFoot, xform { step, turn, kUnitScale });
        // The step carries unit scale, so the scale is taken from the goal and never limited or
        // built up over frames.
        storedFoot.s = goal.m_X.s;
        goal.m_X = storedFoot;
    }

    const float sideSign = side == 0 ? -1.0f : 1.0f;
    // Pushes the feet apart along each foot's own z axis, left negative and right positive.
    // Clearing y afterwards keeps the foot's height even when it is tilted.
    Float4 spacing = RotateFloat4(goal.m_X.q, Float4{0.0f, 0.0f, sideSign * avatar.m_Human->m_Scale * avatar.m_Human->m_FeetSpacing, 0.0f});
    spacing[1] = 0.0f;
    goal.m_X.t += memory.m_AvatarX.s * spacing;
}

void EvaluateAvatarIK(const AvatarConstant& avatar, HumanPose& pose, AvatarMemory& memory, SkeletonPose& humanLocal, SkeletonPose& humanGlobal, bool force, bool setHints)
{
    if (!IsHumanoidAvatar(avatar))
        return;
    const Human& human = *avatar.m_Human;
    // Node 0 of the human pose is the root, so it has to be set before any global transform is
    // computed.
    humanLocal.m_X[0] = pose.m_RootX;
    // Read once up front. Force computes the globals even without weights, but the solver still
    // runs only when some weight is set.
    const bool weighted = HasWeights(pose);
    if (weighted || force)
    {
        SkeletonPoseComputeGlobal(*human.m_Skeleton, humanLocal, humanGlobal);
        // Hints are taken from the pose before the solver changes it, and they need the globals
        // computed just above.
        if (setHints)
        {
            for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
                pose.m_GoalArray[goal].m_HintT = HumanGoalHintPosition(human, humanGlobal, goal);
        }
        if (weighted)
            HumanIK(human, pose, humanLocal, humanGlobal);
    }
    // StabilizeFootGoal measures its next move from these, so they are stored even when the solver
    // did not run. The weights are cleared last so that they do not reach another evaluation.
    memory.m_LeftFootX = pose.m_GoalArray[0].m_X;
    memory.m_RightFootX = pose.m_GoalArray[1].m_X;
    ClearWeights(pose);
}

void EvaluateAvatarSkeletonOutput(const AvatarConstant& avatar, const AvatarMemory& memory, const SkeletonPose& humanLocal, SkeletonPose& humanWork,
    SkeletonPose& humanGlobal, SkeletonPose& avatarPose, SkeletonPose& avatarGlobal)
{
    if (!IsHumanoidAvatar(avatar) || avatar.m_AvatarSkeleton.IsNull() || avatar.m_HumanSkeletonIndexCount == 0
        || !CoversSkeleton(avatar.m_AvatarSkeletonPose, *avatar.m_AvatarSkeleton))
        return;
    const Human& human = *avatar.m_Human;
    const Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton;
    // Twist distribution and the root change below work on this copy, so humanLocal keeps the
    // solved pose.
    SkeletonPoseCopy(humanLocal, humanWork);
    HumanTwistDistribution(human, humanWork, humanGlobal);

    const int32_t rootNode = avatar.m_HumanSkeletonIndexArray[0];
    // Nodes without a human counterpart keep the avatar's own pose; only the mapped ones are
    // overwritten at the end.
    SkeletonPoseCopy(*avatar.m_AvatarSkeletonPose, avatarPose);
    avatarPose.m_X[0] = memory.m_AvatarX;
    if (rootNode != -1 && humanWork.m_Count > 1)
    {
        // Where the first bone under the human root must end up. It has to be computed before
        // entries 0 and 1 are replaced.
        const xform firstBoneGlobal = XformMul(humanWork.m_X[0], humanWork.m_X[1]);
        SkeletonPoseComputeGlobalChain(avatarSkeleton, avatarPose, avatarGlobal, rootNode, 0);
        // Re-expresses the first bone relative to the avatar node that stands for the human root.
        // Taking positions along one axis, a bone at 1.5 under a node at 0.2 gets a local offset
        // of 1.3.
        humanWork.m_X[1] = XformInvMul(avatarGlobal.m_X[rootNode], firstBoneGlobal);
        // The root entry takes the avatar's own local transform, so the copy by index leaves that
        // node as it was.
        humanWork.m_X[0] = avatarPose.m_X[rootNode];
    }
    // The smaller count keeps the copy within both the index map and the pose.
    SkeletonPoseCopyByIndex(humanWork, avatarPose, std::min(avatar.m_HumanSkeletonIndexCount, humanWork.m_Count), avatar.m_HumanSkeletonIndexArray.Get());
}

void SkeletonPoseToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueIndex* indices, ValueArray& values)
{
    for (uint32_t node = 0; node < skeleton.m_Count; ++node)
        NodeToValues(pose.m_X[node], indices[node], values);
}

void ParentChainToValues(const Skeleton& skeleton, const SkeletonPose& pose, const SkeletonValueIndex* indices, ValueArray& values, int32_t node, int32_t stopNode)
{
    // The stop node is not written itself. With -1, or a stop node that is not an ancestor, the
    // walk goes up to the root.
    if (node == -1 || node == stopNode)
        return;
    ParentChainToValues(skeleton, pose, indices, values, skeleton.m_Node[node].m_ParentId, stopNode);
    NodeToValues(pose.m_X[node], indices[node], values);
}

void ValuesToParentChain(const Skeleton& skeleton, const ValueArray& values, const SkeletonValueIndex* indices, const SkeletonPose& defaults,
    const int32_t* defaultIndex, SkeletonPose& pose, int32_t node, int32_t stopNode)
{
    if (node == -1 || node == stopNode)
        return;
    // Parents are handled first, as in ParentChainToValues. Nodes off the chain keep whatever the
    // pose held.
    ValuesToParentChain(skeleton, values, indices, defaults, defaultIndex, pose, skeleton.m_Node[node].m_ParentId, stopNode);
    NodeFromValues(values, indices[node], DefaultTransform(defaults, defaultIndex, node), pose.m_X[node]);
}

void ValuesToSkeletonPose(const Skeleton& skeleton, const SkeletonPose& defaultPose, const ValueArray& values, const SkeletonValueIndex* indices,
    SkeletonPose& output, const int32_t* nodeFilter, bool skipRoot)
{
    for (uint32_t node = skipRoot ? 1 : 0; node < skeleton.m_Count; ++node)
    {
        // Only nodes whose filter entry is -1 are read. With a map such as
        // m_HumanSkeletonReverseIndexArray, nodes driven by the human keep what output already
        // has.
        if (nodeFilter == nullptr || nodeFilter[node] == -1)
            NodeFromValues(values, indices[node], defaultPose.m_X[node], output.m_X[node]);
    }
}

void EvaluateRootMotionNode(const AvatarConstant& avatar, const SkeletonValueIndex* indices, const xform& root, ValueArray& values, SkeletonPose& local, SkeletonPose& global)
{
    // Defaults are looked up through the index array for each root-motion node, so it must have an
    // entry for every one of them.
    if (avatar.m_RootMotionSkeleton.IsNull() || avatar.m_RootMotionSkeleton->m_Count == 0 || avatar.m_AvatarSkeleton.IsNull()
        || !CoversSkeleton(avatar.m_AvatarSkeletonPose, *avatar.m_AvatarSkeleton)
        || avatar.m_RootMotionSkeletonIndexCount < avatar.m_RootMotionSkeleton->m_Count)
        return;
    const Skeleton& skeleton = *avatar.m_RootMotionSkeleton;
    const SkeletonPose& defaults = *avatar.m_AvatarSkeletonPose;
    const int32_t* defaultIndex = avatar.m_RootMotionSkeletonIndexArray.Get();
    // The bone that carries the motion is the last node of the root-motion skeleton.
    const int32_t bone = int32_t(skeleton.m_Count) - 1;

    ValuesToParentChain(skeleton, values, indices, defaults, defaultIndex, local, bone, -1);
    // Fixes the bone's global transform as animated; the steps below change its ancestors but must
    // leave this one in place.
    SkeletonPoseComputeGlobal(skeleton, local, global);

    local.m_X[0] = root;
    // Stops before node 0, which has just been given the root, and does nothing when the bone is
    // itself node 0.
    for (int32_t node = skeleton.m_Node[bone].m_ParentId; node > 0; node = skeleton.m_Node[node].m_ParentId)
        local.m_X[node] = DefaultTransform(defaults, defaultIndex, node);
    const int32_t parent = skeleton.m_Node[bone].m_ParentId;
    if (avatar.m_RootMotionBoneIndex > 0 && parent != -1)
    {
        // Only the chain down to the parent is recomputed, so global.m_X[bone] is still the
        // animated one. With offsets 2, 1 and 3 the bone is at 6; a root of 5 and a default of 0.5
        // put the parent at 5.5, and the bone's new local offset is 0.5.
        SkeletonPoseComputeGlobalChain(skeleton, local, global, parent, 0);
        local.m_X[bone] = XformInvMul(global.m_X[parent], global.m_X[bone]);
    }

    // The root served only to place the parent. It is cleared before writing, so node 0 goes into
    // the values as identity.
    local.m_X[0] = xform();
    ParentChainToValues(skeleton, local, indices, values, bone, -1);
}

const char* GetFingerName(int32_t finger)
{
    static const char* const kNames[] = {"Thumb", "Index", "Middle", "Ring", "Little"};
    // Follows the hand bone order, finger i / 3 and phalanx i % 3: bone 7 is finger 2 and phalanx
    // 1, so Middle and Intermediate. An index out of range gives an empty string, never null.
    return finger >= 0 && finger < 5 ? kNames[finger] : "";
}

const char* GetPhalangeName(int32_t phalange)
{
    static const char* const kNames[] = {"Proximal", "Intermediate", "Distal"};
    return phalange >= 0 && phalange < 3 ? kNames[phalange] : "";
}

const char* GetFingerDoFName(int32_t dof)
{
    static const char* const kNames[] = {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"};
    return dof >= 0 && dof < 4 ? kNames[dof] : "";
}

void ClearAvatarFirstEval(AvatarMemory& memory, int32_t value)
{
    // Can only clear the flag: a value of 0 leaves it alone and any other value ends the first
    // evaluation. Clear it only after the memory holds a pivot and feet, since later evaluations
    // compare against them.
    memory.m_FirstEval = memory.m_FirstEval && value == 0;
}
