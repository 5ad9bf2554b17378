/*
 * Checks the skeleton and pose functions on small hand-built hierarchies whose results can be
 * worked out by hand. Most tests build a three-node chain, fill a local or global pose, run a
 * conversion and compare the result lane by lane within a tolerance, or undo it with the opposite
 * conversion and expect the starting values back. Tests that use HeapAllocator destroy each blob
 * themselves, while those on ChainedAllocator make no Destroy calls and leave the blobs to the
 * allocator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Pose/Skeleton.h"

using anvora::memory::ChainedAllocator;
using anvora::memory::HeapAllocator;

namespace
{
void ExpectNear(Float4 expected, Float4 actual, const char* what)
{
    // The tolerance is absolute up to magnitude 1 and relative above it: an expected 0.5 allows
    // 1e-6, an expected 4 allows 4e-6. The fourth lane is compared too, so expected translations
    // and scales must also give the right w.
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], 1e-6f * std::max(1.0f, std::fabs(expected[lane]))) << what << " lane " << lane;
}

// A chain 0 <- 1 <- 2 with ids 10, 20, 30.
Skeleton* MakeChain(RuntimeBaseAllocator& allocator)
{
    // The single axes entry is not tied to a node, because every m_AxesId keeps its initial -1.
    Skeleton* skeleton = CreateSkeleton(3, 1, allocator);
    for (int32_t i = 0; i < 3; ++i)
    {
        // i - 1 gives node 0 the parent -1, which marks the root, and keeps each parent ahead of
        // its child as the forward pass requires.
        skeleton->m_Node[i].m_ParentId = i - 1;
        skeleton->m_ID[i] = 10u * (i + 1);
    }
    return skeleton;
}
}

TEST(Skeleton, CreationFillsFreshNodesAxesAndPoses)
{
    HeapAllocator heap(kMemAnimation);
    Skeleton* skeleton = CreateSkeleton(2, 1, heap);
    EXPECT_EQ(-1, skeleton->m_Node[1].m_ParentId);
    EXPECT_EQ(-1, skeleton->m_Node[1].m_AxesId);
    // m_ID is a plain integer array with no member initializer behind it, so this zero has to come
    // from CreateSkeleton itself.
    EXPECT_EQ(0u, skeleton->m_ID[1]);
    EXPECT_EQ(3u, skeleton->m_AxesArray[0].m_Type);
    ExpectNear(Float4{-1, -1, -1, -1}, skeleton->m_AxesArray[0].m_Max, "max");
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, heap);
    ExpectNear(Float4{0, 0, 0, 1}, pose->m_X[1].q, "rotation");
    DestroySkeletonPose(pose, heap);

    // A skeleton without nodes is legal: its pose has count 0 and a null m_X, and both can still
    // be destroyed.
    Skeleton* empty = CreateSkeleton(0, 0, heap);
    SkeletonPose* emptyPose = CreateSkeletonPose(*empty, heap);
    EXPECT_EQ(0u, emptyPose->m_Count);
    EXPECT_TRUE(emptyPose->m_X.IsNull());
    DestroySkeletonPose(emptyPose, heap);
    DestroySkeletonPose(nullptr, heap);
    DestroySkeleton(empty, heap);
    DestroySkeleton(skeleton, heap);
}

TEST(Skeleton, PoseCopyTakesTheSmallerCount)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Skeleton* five = CreateSkeleton(5, 0, allocator);
    Skeleton* three = CreateSkeleton(3, 0, allocator);
    SkeletonPose* source = CreateSkeletonPose(*five, allocator);
    SkeletonPose* destination = CreateSkeletonPose(*three, allocator);
    for (uint32_t i = 0; i < 5; ++i)
        source->m_X[i].t = Float4{float(i + 1), 0, 0, 0};
    // Five transforms go into room for three, so the copy must stop at the destination's count;
    // node 2 receives x = 2 + 1 = 3.
    SkeletonPoseCopy(*source, *destination);
    EXPECT_EQ(3.0f, destination->m_X[2].t[0]);
    SkeletonPose* larger = CreateSkeletonPose(*five, allocator);
    // In the other direction only three entries are written, and node 3 keeps the identity
    // translation it was created with.
    SkeletonPoseCopy(*destination, *larger);
    EXPECT_EQ(3.0f, larger->m_X[2].t[0]);
    EXPECT_EQ(0.0f, larger->m_X[3].t[0]);
}

TEST(Skeleton, FindNodeAndIndexArraysUseTheFirstMatchingId)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Skeleton* skeleton = MakeChain(allocator);
    // The ids are now 10, 20, 20, so a search for 20 has two candidates and must return the lower
    // index, 1.
    skeleton->m_ID[2] = 20;
    EXPECT_EQ(1, SkeletonFindNode(*skeleton, 20));
    EXPECT_EQ(-1, SkeletonFindNode(*skeleton, 99));

    Skeleton* other = MakeChain(allocator);
    // other now holds 30, 20, 10. Looked up in 10, 20, 20, id 30 is missing (-1), 20 is first
    // found at 1 and 10 at 0.
    other->m_ID[0] = 30;
    other->m_ID[2] = 10;
    int32_t indices[3];
    SkeletonBuildIndexArray(indices, *other, *skeleton);
    EXPECT_EQ(-1, indices[0]);
    EXPECT_EQ(1, indices[1]);
    EXPECT_EQ(0, indices[2]);
    int32_t reverse[3];
    // Inverting {-1, 1, 0} writes output[1] = 1 and output[0] = 2. Nothing maps to node 2, so its
    // entry must be set to -1 rather than left uninitialised.
    SkeletonBuildReverseIndexArray(reverse, indices, *other, *skeleton);
    EXPECT_EQ(2, reverse[0]);
    EXPECT_EQ(1, reverse[1]);
    EXPECT_EQ(-1, reverse[2]);
}

TEST(Skeleton, GlobalAndLocalChainsAreInverse)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Skeleton* skeleton = MakeChain(allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    // The root's scale is uniform on purpose: a uniform scale commutes with the child's rotation,
    // which the matrix comparison at the end of this test depends on.
    local->m_X[0] = xform { {1, 0, 0, 0}, NormalizeFloat4(Float4{0, 0.3f, 0, 1}), {2, 2, 2, 1} };
    local->m_X[1] = xform { {0, 1, 0, 0}, NormalizeFloat4(Float4{0.2f, 0, 0, 1}), {1, 0.5f, 1, 1} };
    local->m_X[2] = xform { {0, 0, 3, 0}, NormalizeFloat4(Float4{0, 0, 0.4f, 1}), {1, 1, 1, 1} };
    SkeletonPoseComputeGlobal(*skeleton, *local, *global);
    SkeletonPose* chained = CreateSkeletonPose(*skeleton, allocator);
    // Stopping at node 0 covers the whole chain, and the root has no parent whose global transform
    // would have to be valid first. The result must therefore match the full forward pass.
    SkeletonPoseComputeGlobalChain(*skeleton, *local, *chained, 2, 0);
    SkeletonPoseComputeLocalChain(*skeleton, *global, *back, 2, 0);
    for (uint32_t i = 0; i < 3; ++i)
    {
        ExpectNear(global->m_X[i].t, chained->m_X[i].t, "chain translation");
        ExpectNear(local->m_X[i].t, back->m_X[i].t, "local translation");
        ExpectNear(local->m_X[i].q, back->m_X[i].q, "local rotation");
        ExpectNear(local->m_X[i].s, back->m_X[i].s, "local scale");
    }

    SkeletonMatrixPose* localMatrices = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonMatrixPose* globalMatrices = CreateSkeletonMatrixPose(*skeleton, allocator);
    SkeletonPoseToMatrices(*local, *localMatrices);
    SkeletonMatrixPoseComputeGlobal(*skeleton, *localMatrices, *globalMatrices);
    // Only the translation is compared. Node 1's scale (1, 0.5, 1) is not uniform, so the product
    // of the matrices shears node 2's axes, which an xform with a per-axis scale cannot represent.
    ExpectNear(global->m_X[2].t, globalMatrices->m_X[2].m_Column[3], "matrix translation");
}

TEST(Skeleton, TinyParentScaleGivesZeroInsteadOfDividing)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Skeleton* skeleton = MakeChain(allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    // 1e-10 lies below the 1e-9 limit of InverseScaleFloat4, so the inverse scale is (0, 1, 1).
    // Dividing would give 2 / 1e-10 = 2e10 for the translation's x.
    global->m_X[0].s = Float4{1e-10f, 1, 1, 1};
    global->m_X[1].t = Float4{2, 3, 4, 0};
    global->m_X[1].s = Float4{5, 6, 7, 1};
    // With node and stopNode both 1, only node 1 is converted, and node 0's global transform is
    // read as it was set above.
    SkeletonPoseComputeLocalChain(*skeleton, *global, *local, 1, 1);
    ExpectNear(Float4{0, 3, 4, 0}, local->m_X[1].t, "translation");
    EXPECT_EQ(0.0f, local->m_X[1].s[0]);
    EXPECT_FLOAT_EQ(6.0f, local->m_X[1].s[1]);
}

TEST(Skeleton, NegativeParentScaleMirrorsTheChildRotation)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Skeleton* skeleton = MakeChain(allocator);
    SkeletonPose* pose = CreateSkeletonPose(*skeleton, allocator);
    const Float4 child = NormalizeFloat4(Float4{0.1f, 0.2f, 0.3f, 0.9f});
    pose->m_X[1].q = child;
    pose->m_X[0].s = Float4{-1, 1, 1, 1};
    // A reflection in x keeps the x and w of a quaternion and negates y and z, as XformMirror
    // does. The root's own rotation is the identity, so the mirroring is the only change.
    ExpectNear(Float4{child[0], -child[1], -child[2], child[3]}, SkeletonNodeGlobalRotation(*skeleton, *pose, 1), "mirrored");
    pose->m_X[0].s = Float4{1, 1, 1, 1};
    ExpectNear(child, SkeletonNodeGlobalRotation(*skeleton, *pose, 1), "plain");
}

TEST(Skeleton, MaskHoldsACopyOfItsElements)
{
    HeapAllocator heap(kMemAnimation);
    const SkeletonMaskElement elements[2] = {{11, 0.5f}, {22, 1.0f}};
    SkeletonMask* mask = CreateSkeletonMask(2, elements, heap);
    EXPECT_EQ(22u, mask->m_Data[1].m_PathHash);
    // This compares addresses: the mask must own its elements, so that the caller's array may go
    // away after creation.
    EXPECT_NE(elements, mask->m_Data.Get());
    DestroySkeletonMask(mask, heap);
    DestroySkeletonMask(nullptr, heap);
}

TEST(Skeleton, CopiesByIndexAndRotationChainsFollowTheHierarchy)
{
    ChainedAllocator allocator(4096, kMemAnimation);
    Skeleton* skeleton = MakeChain(allocator);
    // 2 differs from the initial length of 1, so the check below fails if the axes array is not
    // copied.
    skeleton->m_AxesArray[0].m_Length = 2.0f;
    Skeleton* copy = CreateSkeleton(3, 1, allocator);
    SkeletonCopy(*skeleton, *copy);
    EXPECT_EQ(1, copy->m_Node[2].m_ParentId);
    EXPECT_EQ(30u, copy->m_ID[2]);
    EXPECT_EQ(2.0f, copy->m_AxesArray[0].m_Length);

    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    local->m_X[0].q = NormalizeFloat4(Float4{0, 0.3f, 0, 1});
    local->m_X[1].q = NormalizeFloat4(Float4{0.2f, 0, 0, 1});
    local->m_X[2].q = NormalizeFloat4(Float4{0, 0, 0.4f, 1});
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPoseComputeGlobalRotationChain(*skeleton, *local, *global, 2, 0);
    // The parent's rotation stands on the left, giving q0 * q1 * q2; another order would give a
    // different rotation, since the three turn about different axes.
    ExpectNear(NormalizeFloat4(QuaternionMultiplyFloat4(QuaternionMultiplyFloat4(local->m_X[0].q, local->m_X[1].q), local->m_X[2].q)), global->m_X[2].q, "global");
    SkeletonPose* back = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPoseComputeLocalRotationChain(*skeleton, *global, *back, 2, 0);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectNear(local->m_X[i].q, back->m_X[i].q, "local");

    SkeletonPose* reordered = CreateSkeletonPose(*skeleton, allocator);
    // Nodes 0 and 2 trade places and the -1 skips node 1, which keeps the identity of a fresh
    // pose.
    const int32_t index[3] = {2, -1, 0};
    SkeletonPoseCopyByIndex(*local, *reordered, 3, index);
    ExpectNear(local->m_X[0].q, reordered->m_X[2].q, "moved");
    ExpectNear(local->m_X[2].q, reordered->m_X[0].q, "moved");
    ExpectNear(Float4{0, 0, 0, 1}, reordered->m_X[1].q, "skipped");
}
