/*
 * Checks the muscle conversions, the folding of absent bones, the body root and the subtree masses
 * against values worked out by hand or rebuilt from quaternion products. Tests of a single node
 * use OneAxisSkeleton and fill its one axes record before converting. Tests of the whole body use
 * HumanTestRig and unmap bones by writing -1 into m_HumanBoneIndex. Poses made inside a test are
 * destroyed in that test with the allocator that made them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Pose/HumanTestRig.h"
#include "Runtime/Animation/Pose/MuscleSpace.h"

using anvora::memory::HeapAllocator;

namespace
{
// One node (1) below a root, with a single axes record the test fills.
struct OneAxisSkeleton
{
    // Both nodes are created as roots without axes, so node 1 has to be attached to node 0 and to
    // axes record 0 before a conversion can use the limits.
    explicit OneAxisSkeleton(HeapAllocator& allocator) : allocator(allocator)
    {
        skeleton = CreateSkeleton(2, 1, allocator);
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[1].m_AxesId = 0;
        pose = CreateSkeletonPose(*skeleton, allocator);
    }
    ~OneAxisSkeleton()
    {
        DestroySkeletonPose(pose, allocator);
        DestroySkeleton(skeleton, allocator);
    }
    SkeletonAxes& Axes() { return skeleton->m_AxesArray[0]; }

    // Held by reference and used again in the destructor, so the allocator must be declared before
    // the rig in each test and outlive it.
    HeapAllocator& allocator;
    Skeleton* skeleton;
    SkeletonPose* pose;
};
}

TEST(MuscleSpace, SubtreeMassesAddUpTheBoneTable)
{
    float masses[kHumanBoneCount] = {};
    EXPECT_FLOAT_EQ(82.5f, HumanSubtreeMass(kHumanBoneHips, masses));
    // Upper leg, lower leg, foot and toes come to 15. The entry is filled by the recursion that
    // starts at the hips, without a call of its own.
    EXPECT_FLOAT_EQ(10.0f + 4.0f + 0.8f + 0.2f, masses[kHumanBoneLeftUpperLeg]);
    // Adds up to 26, with the bracket counted once for each arm. The sum has no term for eyes or
    // jaw, so they are expected to add nothing.
    EXPECT_FLOAT_EQ(12.0f + 1.0f + 4.0f + 2.0f * (0.5f + 2.0f + 1.5f + 0.5f), masses[kHumanBoneUpperChest]);
    EXPECT_FLOAT_EQ(0.5f, masses[kHumanBoneLeftHand]);
}

TEST(MuscleSpace, MuscleValuesBecomeAnglesThroughTheLimitOfTheirSide)
{
    HeapAllocator allocator(kMemAnimation);
    OneAxisSkeleton rig(allocator);
    // The frame rotations and signs keep their defaults. The expected values hold only while those
    // defaults leave the inner rotation unchanged.
    SkeletonAxes& axes = rig.Axes();
    axes.m_Type = 0;   // one vector: q = normalize(tan(a/2), 1)
    struct Case { float min, max, muscle, expectedAngle; const char* what; };
    const Case cases[] = {
        {-3.0f, 3.0f, 1.2f, -2.6832f, "3.6 radians wrap before the half-angle tangent"},
        {-1.0f, 2.0f, 0.25f, 0.5f, "positive side scales by the maximum"},
        {-2.0f, 1.0f, -0.25f, -0.5f, "negative side scales by the minimum's magnitude"},
        {0.0f, 1.0f, -0.4f, 0.0f, "a zero minimum gives no negative angle"},
        {0.5f, 1.0f, -0.3f, -0.3f, "a positive minimum takes the value as radians"},
        {-1.0f, -0.5f, 0.3f, 0.3f, "a negative maximum takes the value as radians"},
    };
    for (const Case& c : cases)
    {
        axes.m_Min = Float4{c.min, c.min, c.min, 0.0f};
        axes.m_Max = Float4{c.max, c.max, c.max, 0.0f};
        MusclesToRotation(*rig.skeleton, *rig.pose, Float4{c.muscle, 0.0f, 0.0f, 0.0f}, 1);
        // A rotation by a about x is {sin(a/2), 0, 0, cos(a/2)}. With t = tan(a/2), n is cos(a/2)
        // and t * n is sin(a/2), which holds for negative angles too because half the angle stays
        // within a quarter turn.
        const float t = std::tan(c.expectedAngle * 0.5f);
        const float n = 1.0f / std::sqrt(t * t + 1.0f);
        ExpectNear(Float4{t * n, 0.0f, 0.0f, n}, rig.pose->m_X[1].q, 2e-5f, c.what);
        EXPECT_NEAR(n, rig.pose->m_X[1].q[3], 2e-5f) << c.what;
    }
}

TEST(MuscleSpace, EveryDecompositionRoundTripsInsideTheLimits)
{
    HeapAllocator allocator(kMemAnimation);
    OneAxisSkeleton rig(allocator);
    SkeletonAxes& axes = rig.Axes();
    // Two different tilted frames make a swapped or wrongly conjugated factor show up, and the
    // negative y sign below exercises the flip in both directions.
    axes.m_PreQ = AxisAngle(NormalizeFloat4(Float4{1.0f, 2.0f, 3.0f, 0.0f}), 0.7f);
    axes.m_PostQ = AxisAngle(NormalizeFloat4(Float4{-2.0f, 1.0f, 0.5f, 0.0f}), -0.4f);
    axes.m_Sgn = Float4{1.0f, -1.0f, 1.0f, 1.0f};
    axes.m_Min = Float4{-0.8f, -1.0f, -1.2f, 0.0f};
    axes.m_Max = Float4{0.9f, 1.1f, 0.6f, 0.0f};
    // Signs are mixed so that both limits take part: the angles are 0.4 * 0.9 = 0.36, -0.7 * 1.0 =
    // -0.7 and 0.9 * 0.6 = 0.54.
    const Float4 muscles = {0.4f, -0.7f, 0.9f, 0.0f};
    for (uint32_t type : {0u, 1u, 2u})
    {
        axes.m_Type = type;
        MusclesToRotation(*rig.skeleton, *rig.pose, muscles, 1);
        ExpectNear(muscles, RotationToMuscles(*rig.skeleton, *rig.pose, 1), 1e-4f, "round trip");
    }

    // Euler axes take radians forward and report angles over the limits back.
    axes.m_Type = 3;
    MusclesToRotation(*rig.skeleton, *rig.pose, muscles, 1);
    const Float4 inner = QuaternionMultiplyFloat4(AxisAngle(Float4{0, 0, 1, 0}, 0.9f),
        QuaternionMultiplyFloat4(AxisAngle(Float4{0, 1, 0, 0}, -0.7f), AxisAngle(Float4{1, 0, 0, 0}, 0.4f)));
    const Float4 expected = QuaternionMultiplyFloat4(QuaternionMultiplyFloat4(axes.m_PreQ, inner), QuaternionConjugateFloat4(axes.m_PostQ));
    ExpectSameRotation(expected, rig.pose->m_X[1].q, 1e-5f, "Euler rotation");
    // The z muscle goes in as 0.9 radians and comes back as 0.9 / 0.6 = 1.5, which also shows that
    // values past a limit are not clamped.
    ExpectNear(Float4{0.4f / 0.9f, -0.7f / 1.0f, 0.9f / 0.6f, 0.0f}, RotationToMuscles(*rig.skeleton, *rig.pose, 1), 1e-4f, "Euler muscles");
}

TEST(MuscleSpace, ANodeWithoutAxesUsesTheVectorItself)
{
    HeapAllocator allocator(kMemAnimation);
    OneAxisSkeleton rig(allocator);
    rig.skeleton->m_Node[1].m_AxesId = -1;
    MusclesToRotation(*rig.skeleton, *rig.pose, Float4{0.3f, -0.4f, 0.5f, 0.0f}, 1);
    // The squares and the fixed w of 1 add up to 1.5, so n is about 0.8165.
    const float n = 1.0f / std::sqrt(0.09f + 0.16f + 0.25f + 1.0f);
    ExpectNear(Float4{0.3f * n, -0.4f * n, 0.5f * n, 0.0f}, rig.pose->m_X[1].q, 1e-6f, "rotation");
    ExpectNear(Float4{0.3f, -0.4f, 0.5f, 0.0f}, RotationToMuscles(*rig.skeleton, *rig.pose, 1), 1e-5f, "muscles");
}

TEST(MuscleSpace, MissingOptionalBonesFoldTheirMusclesOntoPresentOnes)
{
    HeapAllocator allocator(kMemAnimation);
    HumanTestRig rig(allocator);
    rig.m_Human.m_HumanBoneIndex[kHumanBoneChest] = -1;
    rig.m_Human.m_HumanBoneIndex[kHumanBoneUpperChest] = -1;
    rig.m_Human.m_HumanBoneIndex[kHumanBoneLeftShoulder] = -1;
    HumanPose pose;
    // Each muscle gets a different value, so one taken from the wrong index changes the sums
    // below.
    for (int m = 0; m < kHumanMuscleCount; ++m)
        pose.m_DoFArray[m] = 0.01f * float(m + 1);
    HumanFoldMissingBones(rig.m_Human, pose);
    for (int i = 0; i < 3; ++i)
    {
        // spine += chest + half the upper chest
        EXPECT_FLOAT_EQ(0.01f * float(i + 1) + 0.01f * float(i + 4) + 0.5f * 0.01f * float(i + 7), pose.m_DoFArray[i]);
        EXPECT_EQ(0.0f, pose.m_DoFArray[3 + i]);
        EXPECT_EQ(0.0f, pose.m_DoFArray[6 + i]);
        EXPECT_FLOAT_EQ(0.01f * float(10 + i), pose.m_DoFArray[9 + i]) << "the neck is present";
    }
    // Muscle 37 holds 0.38 and feeds muscle 39, giving 0.457; muscle 38 holds 0.39 and feeds
    // muscle 40.
    EXPECT_FLOAT_EQ(0.40f + 0.15f * 0.38f, pose.m_DoFArray[39]);
    EXPECT_FLOAT_EQ(0.41f + 0.28125f * 0.39f, pose.m_DoFArray[40]);
    EXPECT_EQ(0.0f, pose.m_DoFArray[37]);
    EXPECT_EQ(0.0f, pose.m_DoFArray[38]);
    EXPECT_FLOAT_EQ(0.47f, pose.m_DoFArray[46]) << "the right shoulder is present";
}

TEST(MuscleSpace, PoseMusclesDriveTheMappedNodesAndFingers)
{
    HeapAllocator allocator(kMemAnimation);
    HumanTestRig rig(allocator);
    Hand leftHand;
    leftHand.m_HandBoneIndex[3 * 2 + 0] = 11;   // middle finger's proximal phalanx on the head node
    rig.m_Human.m_LeftHand.Set(&leftHand);
    rig.m_Human.m_HasLeftHand = true;
    rig.m_Human.m_HumanBoneIndex[kHumanBoneJaw] = -1;
    SkeletonPose* local = rig.NewPose();
    SkeletonPose* expected = rig.NewPose();
    HumanPose pose;
    // Muscle 22, the leg's y, is not set and is expected to read as 0, so the test relies on a new
    // HumanPose starting at zero.
    pose.m_DoFArray[21] = 0.2f;   // left upper leg z
    pose.m_DoFArray[23] = -0.3f;  // left upper leg twist
    pose.m_DoFArray[19] = 0.9f;   // jaw, unmapped
    // Finger 2 starts at value 4 * 2 = 8: value 8 becomes z and value 9 becomes y of its first
    // phalanx, as in the expected vector for node 11.
    pose.m_LeftHandPose.m_DoFArray[8] = 0.5f;
    pose.m_LeftHandPose.m_DoFArray[9] = -0.25f;
    HumanPoseToSkeletonRotations(rig.m_Human, pose, *local);

    MusclesToRotation(*rig.m_Skeleton, *expected, Float4{-0.3f, 0.0f, 0.2f, 0.0f}, kHumanBoneLeftUpperLeg + 1);
    MusclesToRotation(*rig.m_Skeleton, *expected, Float4{0.0f, -0.25f, 0.5f, 0.0f}, 11);
    ExpectSameRotation(expected->m_X[kHumanBoneLeftUpperLeg + 1].q, local->m_X[kHumanBoneLeftUpperLeg + 1].q, 1e-6f, "leg");
    ExpectSameRotation(expected->m_X[11].q, local->m_X[11].q, 1e-6f, "finger");
    ExpectSameRotation(kIdentityQuaternion, local->m_X[kHumanBoneJaw + 1].q, 1e-6f, "an unmapped bone keeps its rotation");
    DestroySkeletonPose(expected, allocator);
    DestroySkeletonPose(local, allocator);
}

TEST(MuscleSpace, TheBodyRootIsTheCentreOfMassOfMappedBones)
{
    HeapAllocator allocator(kMemAnimation);
    HumanTestRig rig(allocator);
    SkeletonPose* global = rig.NewPose();
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *rig.m_Pose, *global);

    const xform root = HumanComputeRoot(rig.m_Human, *global);
    ExpectSameRotation(kIdentityQuaternion, root.q, 1e-6f, "a standing figure is unrotated");
    ExpectNear(kUnitScale, root.s, 0.0f, "scale");

    // Moving an unmapped node changes nothing; unmapping a bone drops it from both sums.
    rig.m_Human.m_HumanBoneIndex[kHumanBoneJaw] = -1;
    // The far positions are deliberate: if either unmapped node still counted, the centre of mass
    // would move visibly.
    global->m_X[kHumanBoneJaw + 1].t = Float4{50.0f, 50.0f, 50.0f, 0.0f};
    rig.m_Human.m_HumanBoneIndex[kHumanBoneLeftToes] = -1;
    global->m_X[kHumanBoneLeftToes + 1].t = Float4{-50.0f, 0.0f, 0.0f, 0.0f};
    // Repeats the weighting with the two bones left out by name. The mass points come from the
    // tested code itself, so this checks the sums and not the points.
    Float4 sum = {};
    float massSum = 0.0f;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (bone == kHumanBoneJaw || bone == kHumanBoneLeftToes)
            continue;
        sum += rig.m_Human.m_HumanBoneMass[bone] * HumanBoneMassPoint(rig.m_Human, *global, bone);
        massSum += rig.m_Human.m_HumanBoneMass[bone];
    }
    ExpectNear(sum / massSum, HumanComputeRoot(rig.m_Human, *global).t, 1e-5f, "centre of mass");

    // A body turned a quarter about y turns the root with it; m_RootX's rotation is taken out.
    const Float4 quarter = AxisAngle(Float4{0, 1, 0, 0}, 1.5707964f);
    SkeletonPose* turned = rig.NewPose();
    SkeletonPoseCopy(*rig.m_Pose, *turned);
    turned->m_X[0].q = quarter;
    // Rewrites the global transforms of all nodes, which also removes the far positions set above.
    SkeletonPoseComputeGlobal(*rig.m_Skeleton, *turned, *global);
    rig.m_Human.m_RootX.q = AxisAngle(Float4{1, 0, 0, 0}, 0.3f);
    // The two rotations are about different axes and do not commute, so this fixes the order: body
    // first, then the conjugate of m_RootX's rotation.
    ExpectSameRotation(QuaternionMultiplyFloat4(quarter, QuaternionConjugateFloat4(rig.m_Human.m_RootX.q)), HumanComputeRoot(rig.m_Human, *global).q, 1e-5f, "turned");
    DestroySkeletonPose(turned, allocator);
    DestroySkeletonPose(global, allocator);
}
