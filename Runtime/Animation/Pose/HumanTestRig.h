#pragma once

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Pose/MuscleSpace.h"

// Test fixture: a standing humanoid built in code. Node 0 is the skeleton root; human bone b sits
// on node b + 1 with its own axes (swing-then-twist, limits of about ±30 to ±40 degrees). The left
// side lies toward -x, up is +y and the figure faces +z, so its body root is unrotated.
struct HumanTestRig
{
    explicit HumanTestRig(RuntimeBaseAllocator& allocator) : m_Allocator(allocator)
    {
        static const float kOffsets[kHumanBoneCount][3] = {
            {0.0f, 1.0f, 0.0f}, {-0.1f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, {0.0f, -0.45f, 0.0f}, {0.0f, -0.45f, 0.0f},
            {0.0f, -0.45f, 0.0f}, {0.0f, -0.45f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.0f, 0.15f, 0.0f}, {0.0f, 0.15f, 0.0f},
            {0.0f, 0.1f, 0.0f}, {0.0f, 0.1f, 0.0f}, {-0.05f, 0.05f, 0.0f}, {0.05f, 0.05f, 0.0f}, {-0.1f, 0.0f, 0.0f},
            {0.1f, 0.0f, 0.0f}, {-0.25f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}, {-0.25f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f},
            {0.0f, -0.05f, 0.1f}, {0.0f, -0.05f, 0.1f}, {-0.03f, 0.05f, 0.08f}, {0.03f, 0.05f, 0.08f}, {0.0f, -0.02f, 0.05f},
        };
        const uint32_t nodeCount = kHumanBoneCount + 1;
        m_Skeleton = CreateSkeleton(nodeCount, kHumanBoneCount, allocator);
        m_Pose = CreateSkeletonPose(*m_Skeleton, allocator);
        for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        {
            const int32_t node = bone + 1;
            m_Skeleton->m_Node[node].m_ParentId = kHumanBoneParent[bone] + 1;
            m_Skeleton->m_Node[node].m_AxesId = bone;
            m_Skeleton->m_ID[node] = 100u + uint32_t(bone);
            SkeletonAxes& axes = m_Skeleton->m_AxesArray[bone];
            axes.m_Type = 1;
            axes.m_Min = Float4{-0.5f, -0.6f, -0.7f, 0.0f};
            axes.m_Max = Float4{0.5f, 0.6f, 0.7f, 0.0f};
            axes.m_Length = 0.1f;
            m_Pose->m_X[node].t = Float4{kOffsets[bone][0], kOffsets[bone][1], kOffsets[bone][2], 0.0f};
            m_Human.m_HumanBoneIndex[bone] = node;
        }
        m_Human.m_Skeleton.Set(m_Skeleton);
        m_Human.m_SkeletonPose.Set(m_Pose);
    }

    ~HumanTestRig()
    {
        DestroySkeletonPose(m_Pose, m_Allocator);
        DestroySkeleton(m_Skeleton, m_Allocator);
    }

    // A local and a global pose of the rig's skeleton, owned by the caller.
    SkeletonPose* NewPose() { return CreateSkeletonPose(*m_Skeleton, m_Allocator); }

    RuntimeBaseAllocator& m_Allocator;
    Skeleton* m_Skeleton = nullptr;
    SkeletonPose* m_Pose = nullptr;   // the reference local pose
    Human m_Human;
};

// Comparisons of the x, y, z lanes, and of rotations up to sign, for the humanoid tests.
inline void ExpectNear(Float4 expected, Float4 actual, float tolerance, const char* what)
{
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_NEAR(expected[lane], actual[lane], tolerance) << what << " lane " << lane;
}

inline void ExpectSameRotation(Float4 expected, Float4 actual, float tolerance, const char* what)
{
    EXPECT_NEAR(1.0f, std::fabs(DotFloat4(expected, actual)[0]), tolerance) << what;
}

inline Float4 AxisAngle(Float4 axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Float4{axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle * 0.5f)};
}
