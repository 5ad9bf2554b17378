#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobFence.h"

class JobBatch;
class MatrixArrayJobOutput;
class SharedMeshData;
class SkinnedMeshRenderer;
struct AnimatorSkinJobData;
struct BlendShapeData;
struct Matrix4x4f;

// The job record of one CPU skinning: this header (a multiple of 64 bytes), the skin matrices
// and the blend weights, in one 64-byte-aligned job-temporary block. It starts with the mapped
// area the device's geometry jobs fill, so the record itself is the job's data.
struct alignas(64) CachedSkinPose
{
    GeometryJobOutput mapped;           // the skinned buffer's writable memory
    const uint8_t* source = nullptr;    // the mesh's stream 0
    uint8_t* destination = nullptr;     // where the deformed vertices go
    int32_t stride = 0;                 // stream 0's, shared by source and destination
    const void* influences = nullptr;   // in the form of bonesPerVertex
    int32_t bonesPerVertex = 0;         // 1, 2 or 4; 0 without bone skinning
    int32_t boneCount = 0;
    int32_t vertexCount = 0;
    uint8_t hasNormals = 0;
    uint8_t hasTangents = 0;
    int32_t blendShapeCount = 0;
    Matrix4x4f* skinMatrices = nullptr; // null when nothing is transformed
    float* blendWeights = nullptr;
    const BlendShapeData* blendShapes = nullptr;
    JobFence matricesFence;             // the job writing the skin matrices
    uint8_t releaseAfterJob = 1;
    SharedMeshData* sharedMeshData = nullptr;   // keeps the source alive while a job reads it
    std::atomic<int32_t> refCount { 1 };

    // A zeroed record with room for the bones (one matrix at least) and blend weights.
    static CachedSkinPose* Create(int32_t boneCount, int32_t blendShapeCount);
};

// Skinning of every visible or update-when-offscreen renderer; the player-loop step.
void UpdateAllSkinnedMeshes();
// One pass: renderers that can skin on the GPU there, the rest on the CPU in device jobs. The
// pass's matrix jobs are kicked together at its end.
void SkinAllRenderers(SkinnedMeshRenderer* const* renderers, int32_t count);
// The same for one renderer about to be drawn; false when it cannot be skinned.
bool SkinForRendering(SkinnedMeshRenderer& renderer);

// The record of one CPU skinning, with its matrices computed or scheduled into the batch (or
// right away without one); null without skinnable mesh data or with bone indices beyond the
// bind poses (logged).
CachedSkinPose* PrepareCachedSkinPose(SkinnedMeshRenderer& renderer, JobBatch* batch);
// A record with the skin matrices computed now relative to base, for code that samples skinned
// vertices itself; released with ReleaseCachedSkinPose. Null without a mesh.
CachedSkinPose* BakeCachedSkinPose(SkinnedMeshRenderer& renderer, const Matrix4x4f& base);
void ReleaseCachedSkinPose(CachedSkinPose* record);
// Blend shapes, then bone skinning, from the source into the destination.
void DeformSkinnedMesh(CachedSkinPose& record);
// Hands the records to the device, which maps each renderer's skinned buffer and deforms into it.
void ScheduleCPUSkinning(CachedSkinPose* const* records, SkinnedMeshRenderer* const* renderers, int32_t count);

// The n skin matrices of the renderer into out: an animator job after the animator's pose
// (its fence in fence), or the product of root bone, bones and bind poses now.
bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, JobFence& fence, Matrix4x4f* out, int32_t count, JobBatch* batch);
// The animator job record for n bones (TempJobAlloc, 16-byte aligned); null when the renderer is
// not bound to an animator skeleton or the animation module has no skin job.
AnimatorSkinJobData* CreateAnimatorSkinJob(SkinnedMeshRenderer& renderer, Matrix4x4f* output, int32_t count, bool withBindPoses, bool raw, bool releaseAfterRun);
// Frees a record the job will not run for, dropping its mesh reference.
void DestroyAnimatorSkinJob(AnimatorSkinJobData* job);

// The skinned buffer for stream 0 of the mesh, replaced when its description changes.
void EnsureSkinnedVertexBuffer(SkinnedMeshRenderer& renderer, bool forGPU);
// Completes the renderer's pending device skinning job and closes its buffer.
void WaitForSkinningJob(SkinnedMeshRenderer& renderer);
// Uploads the matrices to the renderer's pose buffer and has the device skin into its buffer.
void SkinOnGPU(SkinnedMeshRenderer& renderer, MatrixArrayJobOutput* output, bool lastOfPass);
