/*
 * Turns an animator's evaluated pose into the bone matrices of a skinned mesh. The job acquires
 * the pose, fills one output matrix per bone and releases the pose again. A bone gets either its
 * node's global matrix as it is, or root inverse × global × bind pose; without a pose it gets the
 * identity. When the job's release field is set, the job also drops its mesh data reference and
 * frees its own record.
 */
#include "Runtime/Animation/SkinPoseJob.h"

#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Graphics/Mesh/AnimatorSkinJobData.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// An affine matrix as four columns.
struct Columns
{
    Float4 c[4];
};

// a × b for affine matrices; the result's w row is (0, 0, 0, 1).
Columns MultiplyAffine(const Columns& a, const Columns& b)
{
    Columns result;
    for (int i = 0; i < 4; ++i)
    {
        // The fourth column is a point and picks up a's translation, the other three are
        // directions. With unrotated a and b moving by (1, 0, 0) and (0, 2, 0), it becomes (1, 2,
        // 0, 1).
        const Float4 v = b.c[i];
        result.c[i] = a.c[0] * v[0] + a.c[1] * v[1] + a.c[2] * v[2];
        if (i == 3)
            result.c[i] += a.c[3];
        result.c[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    return result;
}

Columns FromSkeletonMatrix(const SkeletonMatrix& matrix)
{
    Columns columns { { matrix.m_Column[0], matrix.m_Column[1], matrix.m_Column[2], matrix.m_Column[3] } };
    // Replaces whatever the skeleton keeps in the w lanes, because direct mode stores these
    // columns without a multiplication.
    for (int i = 0; i < 4; ++i)
        columns.c[i][3] = i == 3 ? 1.0f : 0.0f;
    return columns;
}

Columns FromMatrix(const Matrix4x4f& matrix)
{
    Columns columns;
    for (int i = 0; i < 4; ++i)
        columns.c[i] = Float4 { matrix.m_Data[i * 4], matrix.m_Data[i * 4 + 1], matrix.m_Data[i * 4 + 2], matrix.m_Data[i * 4 + 3] };
    return columns;
}

// The inverse of the root node's rigid frame: rotation R⁻¹ and translation −R⁻¹·p.
Columns RootInverse(Float4 rotation, Float4 position)
{
    // The conjugate equals the inverse only for a unit quaternion.
    const Float4 inverse = QuaternionConjugateFloat4(rotation);
    Columns columns;
    columns.c[0] = RotateFloat4(inverse, Float4 { 1.0f, 0.0f, 0.0f, 0.0f });
    columns.c[1] = RotateFloat4(inverse, Float4 { 0.0f, 1.0f, 0.0f, 0.0f });
    columns.c[2] = RotateFloat4(inverse, Float4 { 0.0f, 0.0f, 1.0f, 0.0f });
    // The negation touches w as well, which does no harm: MultiplyAffine ignores a's w lanes and
    // sets the result's itself.
    columns.c[3] = -RotateFloat4(inverse, position);
    return columns;
}

// The output need not be aligned (that is reported, not refused), so it is written by bytes.
void Store(Matrix4x4f* output, int32_t index, const Columns& columns)
{
    std::memcpy(output[index].m_Data, columns.c, sizeof(columns.c));
}

const Columns kIdentity { { { 1.0f, 0.0f, 0.0f, 0.0f }, { 0.0f, 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } } };

void FillFromPose(const AnimatorSkinJobData& job, const SkinPose& pose)
{
    const bool rootKnown = job.rootNode >= 0 && uint32_t(job.rootNode) < pose.count;
    // With an unknown root node only the rotation is taken out; the position counts as zero.
    const Columns rootInverse = RootInverse(pose.rootRotation, rootKnown ? pose.globals[job.rootNode].m_Column[3] : Float4 { 0.0f, 0.0f, 0.0f, 0.0f });
    const dynamic_array<Matrix4x4f>* bindPoses = job.meshData != nullptr ? &job.meshData->bindPose : nullptr;
    for (int32_t i = 0; i < job.boneCount; ++i)
    {
        // Without a node table every bone follows node 0.
        const uint16_t node = job.boneNodes != nullptr ? job.boneNodes[i] : 0;
        if (node >= pose.count)
        {
            Store(job.output, i, kIdentity);
            continue;
        }
        const Columns global = FromSkeletonMatrix(pose.globals[node]);
        if (job.direct != 0)
        {
            Store(job.output, i, global);
            continue;
        }
        Columns skin = MultiplyAffine(rootInverse, global);
        // Bones beyond the end of the bind poses are skinned without one.
        if (bindPoses != nullptr && size_t(i) < bindPoses->size())
            skin = MultiplyAffine(skin, FromMatrix((*bindPoses)[i]));
        Store(job.output, i, skin);
    }
}
}

void SkinPoseJob(void* userData)
{
    AnimatorSkinJobData& job = *static_cast<AnimatorSkinJobData*>(userData);
    SkinPose pose;
    if (job.animator != nullptr)
        pose = AcquireSkinPose(*job.animator, job.rootNode, job.transforms);
    if ((reinterpret_cast<uintptr_t>(job.output) & 15) != 0)
        LogFormatted(kLogModeError, 0, __LINE__, "Skin matrices must be 16-byte aligned");
    if (pose.globals == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "no animated pose. thread failure.");
        // The output is filled on failure too, so its reader does not meet uninitialised matrices.
        for (int32_t i = 0; i < job.boneCount; ++i)
            Store(job.output, i, kIdentity);
    }
    else
    {
        FillFromPose(job, pose);
    }
    ReleaseSkinPose(pose);
    if (job.release == 0)
        return;
    // The reference is read from the job, so it goes first; after the free below neither job nor
    // userData may be touched.
    if (job.meshData != nullptr)
        job.meshData->Release();
    FreeWithLabel(&job, kMemTempJobAlloc);
}
