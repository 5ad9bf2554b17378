/*
 * Deforms skinned meshes each frame, either with CPU jobs that write into a mapped vertex buffer
 * or by handing bone matrices to the device. UpdateAllSkinnedMeshes gathers renderers and
 * SkinAllRenderers splits them between the two routes; SkinForRendering does the same for a single
 * renderer. On the CPU route PrepareCachedSkinPose fills a reference-counted record,
 * ScheduleCPUSkinning attaches it to a geometry job, and DeformSkinnedMesh runs blend shapes and
 * then bones. Both routes get their matrices from CalculateSkinMatrices, whose fence must complete
 * before the matrices are read. The renderer holds the output buffer and the handle of its pending
 * job, which must end before that buffer is replaced.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/AnimatorSkinJobData.h"
#include "Runtime/Graphics/Mesh/MatrixArrayJobOutput.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/SkinningScratch.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/VertexTransformKernels.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Byte strides of the tightly packed layouts: three floats of position make 12, a three-float
// normal brings it to 24, and a four-float tangent brings it to 40.
const uint32_t kPackedPosition = 12, kPackedPositionNormal = 24, kPackedPositionNormalTangent = 40;

// The weighted sum of a vertex's bone matrices.
Matrix4x4f BlendBoneMatrices(const Matrix4x4f* bones, const float* weights, const int32_t* indices, int32_t count)
{
    // The sum accumulates with +=, so all 16 elements must start at zero. Weights are not
    // normalized here: 0.75 and 0.25 give a true blend, while weights summing to less than 1 would
    // shrink the result.
    Matrix4x4f blended;
    for (int32_t e = 0; e < 16; ++e)
        blended.m_Data[e] = 0.0f;
    for (int32_t k = 0; k < count; ++k)
    {
        // The index is used without a bounds check, so indices must already be known to fit the
        // matrix array; PrepareCachedSkinPose and BakeCachedSkinPose call VerifyBoneIndices for
        // this.
        const float* m = bones[indices[k]].m_Data;
        for (int32_t e = 0; e < 16; ++e)
            blended.m_Data[e] += m[e] * weights[k];
    }
    return blended;
}

// Transforms three floats in place. Elements 12 to 14 hold the translation, which applies only to
// points: with an identity rotation and d[12] = 5, an x of 1 becomes 6 as a point but stays 1 as a
// direction. The result is not renormalized.
void TransformStoredVector(const Matrix4x4f& m, uint8_t* at, bool asPoint)
{
    float v[3];
    // Copying through a local array avoids assuming float alignment at the byte address, and keeps
    // the inputs intact until all three outputs are computed.
    std::memcpy(v, at, sizeof(v));
    const float* d = m.m_Data;
    const float w = asPoint ? 1.0f : 0.0f;
    const float out[3] = { d[0] * v[0] + d[4] * v[1] + d[8] * v[2] + d[12] * w, d[1] * v[0] + d[5] * v[1] + d[9] * v[2] + d[13] * w,
        d[2] * v[0] + d[6] * v[1] + d[10] * v[2] + d[14] * w };
    std::memcpy(at, out, sizeof(out));
}

// Any layout of stream 0 with the position at 0 and, when present, the normal and then the
// tangent right after it: every vertex is copied whole, then its position, normal and tangent
// (x, y, z; w kept) are transformed. Serves the layouts the packed kernels do not cover, such as
// tangents without normals.
void SkinVerticesAtStride(const CachedSkinPose& record, const uint8_t* source)
{
    const int32_t bones = record.bonesPerVertex;
    // Without normals the tangent moves up into their place, directly after the 12 bytes of
    // position.
    const uint32_t tangentOffset = record.hasNormals ? 24 : 12;
    for (int32_t v = 0; v < record.vertexCount; ++v)
    {
        // These defaults serve the one-bone case, where the influence stream is a bare array of
        // bone indices with no weights: the single bone gets weight 1.
        float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        int32_t indices[4] = {0, 0, 0, 0};
        if (bones == 1)
            indices[0] = static_cast<const int32_t*>(record.influences)[v];
        else if (bones == 2)
        {
            const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(record.influences)[v];
            std::memcpy(weights, influence.weight, sizeof(influence.weight));
            std::memcpy(indices, influence.boneIndex, sizeof(influence.boneIndex));
        }
        else
        {
            // This branch reads four influences for whatever count is not 1 or 2, so it relies on
            // DeformSkinnedMesh letting through only 1, 2 and 4.
            const BoneInfluence4& influence = static_cast<const BoneInfluence4*>(record.influences)[v];
            std::memcpy(weights, influence.weight, sizeof(weights));
            std::memcpy(indices, influence.boneIndex, sizeof(indices));
        }
        const Matrix4x4f m = BlendBoneMatrices(record.skinMatrices, weights, indices, bones);
        uint8_t* vertex = record.destination + size_t(v) * record.stride;
        // The whole vertex is copied first so that bytes beyond the transformed vectors, such as
        // the tangent's w or further attributes, reach the destination. With a stride of 32,
        // vertex 3 starts at byte 96 in both buffers.
        std::memcpy(vertex, source + size_t(v) * record.stride, record.stride);
        TransformStoredVector(m, vertex, true);
        if (record.hasNormals)
            TransformStoredVector(m, vertex + 12, false);
        if (record.hasTangents)
            TransformStoredVector(m, vertex + tangentOffset, false);
    }
}

// The packed kernel for the layout, or false when the stride is not a packed one.
bool SkinVerticesPacked(const CachedSkinPose& record, const uint8_t* source)
{
    // Zero marks tangents without normals, a combination that has no packed kernel. A stride that
    // differs from the packed size is refused too: position and normal with 8 extra bytes give 32
    // rather than 24, so the caller falls back to SkinVerticesAtStride.
    const uint32_t packed = record.hasNormals ? (record.hasTangents ? kPackedPositionNormalTangent : kPackedPositionNormal) : (record.hasTangents ? 0 : kPackedPosition);
    if (packed == 0 || static_cast<uint32_t>(record.stride) != packed)
        return false;
    const uint8_t* end = source + size_t(record.vertexCount) * record.stride;
    const Matrix4x4f* bones = record.skinMatrices;
    void* out = record.destination;
    // Picks the kernel variant inside each bone-count branch: 0 for position, 1 with normal, 2
    // with normal and tangent. A stride of 40 therefore gives 2.
    const int32_t row = packed == kPackedPosition ? 0 : packed == kPackedPositionNormal ? 1 : 2;
    if (record.bonesPerVertex == 1)
    {
        const int32_t* influences = static_cast<const int32_t*>(record.influences);
        row == 0 ? SkinVertices1BonePosition(bones, source, end, influences, out)
            : row == 1 ? SkinVertices1BonePositionNormal(bones, source, end, influences, out)
                       : SkinVertices1BonePositionNormalTangent(bones, source, end, influences, out);
    }
    else if (record.bonesPerVertex == 2)
    {
        const BoneInfluence2* influences = static_cast<const BoneInfluence2*>(record.influences);
        row == 0 ? SkinVertices2BonesPosition(bones, source, end, influences, out)
            : row == 1 ? SkinVertices2BonesPositionNormal(bones, source, end, influences, out)
                       : SkinVertices2BonesPositionNormalTangent(bones, source, end, influences, out);
    }
    else
    {
        const BoneInfluence4* influences = static_cast<const BoneInfluence4*>(record.influences);
        row == 0 ? SkinVertices4BonesPosition(bones, source, end, influences, out)
            : row == 1 ? SkinVertices4BonesPositionNormal(bones, source, end, influences, out)
                       : SkinVertices4BonesPositionNormalTangent(bones, source, end, influences, out);
    }
    return true;
}

void DeformAsyncJob(void* userData)
{
    // The record starts with the mapped area the device filled.
    CachedSkinPose* record = static_cast<CachedSkinPose*>(userData);
    // When no memory was mapped the destination keeps its earlier value; if that is null,
    // DeformSkinnedMesh returns without writing, and the record is still released below when it
    // asks for that.
    if (record->mapped.vertexData != nullptr)
        record->destination = static_cast<uint8_t*>(record->mapped.vertexData);
    DeformSkinnedMesh(*record);
    if (record->releaseAfterJob)
        ReleaseCachedSkinPose(record);
}

bool SameBufferDesc(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    return a.size == b.size && a.stride == b.stride && a.target == b.target && a.flags == b.flags && a.mode == b.mode && a.bufferID == b.bufferID;
}

// Takes the pointer by reference so that the owner's field is cleared along with the buffer, which
// makes a second call harmless.
void DeleteSkinBuffer(GfxDevice& device, GfxBuffer*& buffer)
{
    if (buffer == nullptr)
        return;
    // The ID is read before DeleteBuffer because the buffer must not be touched afterwards, and it
    // is still needed to return the ID to the device. An ID of 0 means there is none to free.
    const uint32_t id = buffer->desc.bufferID;
    device.DeleteBuffer(buffer);
    if (id != 0)
        device.FreeComputeBufferID(id);
    buffer = nullptr;
}

const uint32_t kGfxBufferModeDynamic = 1, kGfxBufferModeGPUWritten = 3;
}

// Records

CachedSkinPose* CachedSkinPose::Create(int32_t boneCount, int32_t blendShapeCount)
{
    // The matrices start right behind the record, so a record size that is a multiple of 64 gives
    // them the same cache line alignment as the block itself.
    static_assert(sizeof(CachedSkinPose) % 64 == 0);
    // Record, matrices and blend weights share one allocation. At least one matrix slot is
    // reserved even for zero bones, so skinMatrices is not null after creation and a boneless
    // caller has to clear it. With three bones of 64 bytes each, the weights begin 192 bytes after
    // the matrices.
    const size_t matrices = size_t(boneCount > 0 ? boneCount : 1) * sizeof(Matrix4x4f);
    const size_t weights = size_t(blendShapeCount > 0 ? blendShapeCount : 0) * sizeof(float);
    uint8_t* block = static_cast<uint8_t*>(NewWithLabel(sizeof(CachedSkinPose) + matrices + weights, kMemTempJobAlloc, 64, __FILE__, __LINE__));
    if ((reinterpret_cast<uintptr_t>(block) & 63) != 0)
        LogFormatted(kLogModeError, 0, __LINE__, "cachedPose should be cache line aligned");
    CachedSkinPose* record = new (block) CachedSkinPose();
    record->skinMatrices = reinterpret_cast<Matrix4x4f*>(block + sizeof(CachedSkinPose));
    record->blendWeights = reinterpret_cast<float*>(block + sizeof(CachedSkinPose) + matrices);
    return record;
}

void ReleaseCachedSkinPose(CachedSkinPose* record)
{
    // fetch_sub returns the count before the decrement, so only the caller that saw 1 goes on to
    // destroy the record. Acquire-release ordering makes the writes of other holders visible to
    // that last one.
    if (record == nullptr || record->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The matrix job writes into this same block, so it must finish before the memory is freed,
    // even when the pose was never used.
    CompleteJobFence(record->matricesFence);
    if (record->sharedMeshData != nullptr)
        record->sharedMeshData->Release();
    // The record was built with placement new in a raw block, so its destructor is called by hand
    // before the block is returned under the label it was allocated with.
    record->~CachedSkinPose();
    DeleteWithLabel(record, kMemTempJobAlloc);
}

// Blend shapes are applied before bones, since the shape offsets belong to the undeformed mesh.
// The caller sets destination beforehand, with room for stride times vertexCount bytes; a null
// source or destination makes the call do nothing beyond waiting for the matrices.
void DeformSkinnedMesh(CachedSkinPose& record)
{
    CompleteJobFence(record.matricesFence);
    if (record.destination == nullptr || record.source == nullptr)
        return;
    const size_t bytes = size_t(record.stride) * record.vertexCount;
    const bool bones = record.bonesPerVertex > 0 && record.skinMatrices != nullptr && record.influences != nullptr;
    const uint8_t* source = record.source;
    void* shaped = nullptr;
    if (record.blendShapeCount > 0 && record.blendShapes != nullptr)
    {
        // When bones follow, the shaped vertices go to a temporary block that becomes the skinning
        // source. Without bones they are written straight to the destination, which saves a copy
        // and ends the work early.
        shaped = bones ? NewWithLabel(bytes, kMemTempAlloc, 16, __FILE__, __LINE__) : record.destination;
        const BlendShapeTarget target { record.source, shaped, static_cast<uint32_t>(record.stride), static_cast<uint32_t>(record.vertexCount),
            record.hasNormals != 0, record.hasTangents != 0 };
        ApplyBlendShapes(target, *record.blendShapes, record.blendWeights, record.blendShapeCount);
        if (!bones)
            return;
        source = static_cast<const uint8_t*>(shaped);
    }
    if (bones)
    {
        if (record.bonesPerVertex == 1 || record.bonesPerVertex == 2 || record.bonesPerVertex == 4)
        {
            if (!SkinVerticesPacked(record, source))
                SkinVerticesAtStride(record, source);
        }
    }
    else if (record.bonesPerVertex == 0)
    {
        std::memcpy(record.destination, source, bytes);
    }
    // Only the temporary block is freed; shaped can also be the caller's destination, which is not
    // owned here.
    if (shaped != nullptr && shaped != record.destination)
        DeleteWithLabel(shaped, kMemTempAlloc);
}

// Matrices

AnimatorSkinJobData* CreateAnimatorSkinJob(SkinnedMeshRenderer& renderer, Matrix4x4f* output, int32_t count, bool withBindPoses, bool raw, bool releaseAfterRun)
{
    // Binding is attempted on demand, so a renderer that has not been matched to its animator yet
    // gets one chance before the checks below give up.
    if (renderer.GetAnimator() == nullptr)
        renderer.BindToAnimator();
    Animator* animator = renderer.GetAnimator();
    // A job for more bones than the skeleton was matched for would read past the node list.
    if (animator == nullptr || renderer.GetSkeletonIndices().empty() || renderer.GetSkeletonIndices().size() < static_cast<size_t>(count)
        || SkinPoseJobHook == nullptr)
        return nullptr;
    void* memory = AllocateWithLabel(sizeof(AnimatorSkinJobData), 16, kMemTempJobAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    AnimatorSkinJobData* job = new (memory) AnimatorSkinJobData();
    job->animator = animator;
    // This pointer is borrowed from the renderer, so the skeleton index list must not be resized
    // or freed while the job can still run.
    job->boneNodes = renderer.GetSkeletonIndices().data();
    job->rootNode = renderer.GetRootSkeletonIndex();
    job->boneCount = count;
    // A reference to the shared mesh data is taken for the job, keeping the bind poses alive
    // independently of the renderer. DestroyAnimatorSkinJob gives it back.
    job->meshData = withBindPoses && renderer.GetCachedMesh() != nullptr ? renderer.GetCachedMesh()->AcquireSharedMeshData() : nullptr;
    job->direct = raw ? 1 : 0;
    Transform* transform = animator->GetGameObjectPtr() != nullptr ? animator->GetGameObjectPtr()->QueryTransform() : nullptr;
    if (transform != nullptr)
        job->transforms = transform->GetTransformAccess();
    job->release = releaseAfterRun ? 1 : 0;
    job->output = output;
    // Misalignment is only reported; the job is still returned with the same output pointer.
    if (output != nullptr && (reinterpret_cast<uintptr_t>(output) & 15) != 0)
        LogFormatted(kLogModeError, renderer.GetInstanceID(), __LINE__, "Skin matrices must be 16-byte aligned");
    return job;
}

void DestroyAnimatorSkinJob(AnimatorSkinJobData* job)
{
    if (job == nullptr)
        return;
    // Balances the reference taken in CreateAnimatorSkinJob; it is null when the job was made
    // without bind poses or the renderer had no mesh.
    if (job->meshData != nullptr)
        job->meshData->Release();
    FreeWithLabel(job, kMemTempJobAlloc);
}

// Fills out with count matrices, either through a job behind the animator's pose or through the
// manager for transform-driven bones. On true the caller must complete fence before reading out;
// on false the matrices must not be used. An animated renderer whose job cannot be made fails
// outright rather than trying the transform path.
bool CalculateSkinMatrices(SkinnedMeshRenderer& renderer, JobFence& fence, Matrix4x4f* out, int32_t count, JobBatch* batch)
{
    if (renderer.HasAnimatorBones())
    {
        IAnimation* animation = GetIAnimation();
        AnimatorSkinJobData* job = animation != nullptr ? CreateAnimatorSkinJob(renderer, out, count, true, false, true) : nullptr;
        if (job == nullptr)
            return false;
        JobFence& poseFence = animation->GetPoseJobFence(*renderer.GetAnimator());
        // The dependency is copied because poseFence is a reference to the animator's own fence,
        // which is overwritten below with the fence of the new job.
        const JobFence dependency = poseFence;
        if (batch != nullptr)
            batch->AddJobAfter(renderer.m_SkinMatrixFence, SkinPoseJobHook, job, dependency);
        else
            ScheduleJobAfter(renderer.m_SkinMatrixFence, SkinPoseJobHook, job, dependency);
        // Whatever waits for the animator next also waits for these matrices.
        poseFence = renderer.m_SkinMatrixFence;
        fence = renderer.m_SkinMatrixFence;
        return true;
    }
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    Transform* root = renderer.GetRootBoneTransform();
    if (manager == nullptr || root == nullptr)
        return false;
    // Matrices are made relative to the root bone with its scale left out. The manager receives
    // null bind poses when the mesh has none, and fence is not assigned on this path.
    const Matrix4x4f base = root->GetWorldToLocalMatrixNoScale();
    const Mesh* mesh = renderer.GetCachedMesh();
    const Matrix4x4f* bindPoses = mesh != nullptr && !mesh->GetSharedData().bindPose.empty() ? mesh->GetSharedData().bindPose.data() : nullptr;
    return manager->CalculateSkinMatrices(renderer, base, bindPoses, out, count);
}

// CPU skinning

CachedSkinPose* PrepareCachedSkinPose(SkinnedMeshRenderer& renderer, JobBatch* batch)
{
    // Cleared before the checks, so a renderer whose preparation fails is also no longer marked
    // for skinning on render.
    renderer.m_SkinOnRender = false;
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexData().GetDataPtr() == nullptr)
        return nullptr;
    const int32_t bindPoses = renderer.GetBindposeCount();
    const int32_t blendShapes = renderer.GetActiveBlendShapeCount();
    // A bone index beyond the bind poses would make the kernels read past the matrix array, so
    // such a mesh is rejected before a record is created.
    if (bindPoses > 0 && !mesh->VerifyBoneIndices(bindPoses))
    {
        LogFormatted(kLogModeError, renderer.GetInstanceID(), __LINE__, "Bone weights do not match bones.");
        return nullptr;
    }
    SharedMeshData& data = mesh->GetSharedData();
    const VertexData& vertices = data.vertexData;
    // Bind poses alone are not enough: without blend indices in the vertices the mesh is treated
    // as boneless and can still receive blend shapes.
    const bool skinned = bindPoses > 0 && vertices.channels.channels[kVertexChannelBlendIndices].IsValid();
    renderer.m_SkinnedChannels = vertices.channelMask;
    CachedSkinPose* record = CachedSkinPose::Create(skinned ? bindPoses : 0, blendShapes);
    record->boneCount = skinned ? bindPoses : 0;
    record->vertexCount = static_cast<int32_t>(vertices.vertexCount);
    if (skinned)
    {
        record->bonesPerVertex = renderer.GetBonesPerVertex(true);
        record->influences = data.GetBoneInfluences(record->bonesPerVertex);
        if (!CalculateSkinMatrices(renderer, record->matricesFence, record->skinMatrices, bindPoses, batch))
        {
            // The release also waits on the record's fence and frees the block, so nothing is left
            // for the caller to clean up after a null result.
            ReleaseCachedSkinPose(record);
            return nullptr;
        }
    }
    else
    {
        // Create reserves a matrix slot even for zero bones, so the pointer is cleared to keep
        // DeformSkinnedMesh off the bone path.
        record->skinMatrices = nullptr;
    }
    if (blendShapes > 0)
    {
        // Weights are copied into the record, so later changes on the renderer do not reach a job
        // already under way. The shapes themselves are only pointed to and must outlive the
        // deformation.
        std::memcpy(record->blendWeights, renderer.m_BlendShapeWeights.data(), sizeof(float) * blendShapes);
        record->blendShapeCount = blendShapes;
        record->blendShapes = &mesh->m_Shapes;
    }
    // Deformation reads stream 0 only, which has to hold position, normal and tangent in that
    // order; streams[0].offset locates it within the vertex data.
    record->source = vertices.GetDataPtr() + vertices.streams[0].offset;
    record->stride = vertices.streams[0].stride;
    record->hasNormals = vertices.channels.channels[kVertexChannelNormal].IsValid() ? 1 : 0;
    record->hasTangents = vertices.channels.channels[kVertexChannelTangent].IsValid() ? 1 : 0;
    return record;
}

// Builds a record relative to a matrix the caller chooses, with matrices from the manager instead
// of an animator job. Source, stride, destination and the normal and tangent flags are not set
// here, so the caller must supply them before DeformSkinnedMesh.
CachedSkinPose* BakeCachedSkinPose(SkinnedMeshRenderer& renderer, const Matrix4x4f& base)
{
    Mesh* mesh = renderer.GetCachedMesh();
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (mesh == nullptr || manager == nullptr)
        return nullptr;
    const int32_t bindPoses = renderer.GetBindposeCount();
    const int32_t blendShapes = renderer.GetActiveBlendShapeCount();
    SharedMeshData& data = mesh->GetSharedData();
    const bool skinned = bindPoses > 0 && data.vertexData.channels.channels[kVertexChannelBlendIndices].IsValid();
    CachedSkinPose* record = CachedSkinPose::Create(bindPoses, blendShapes);
    record->boneCount = bindPoses;
    record->vertexCount = static_cast<int32_t>(data.vertexData.vertexCount);
    if (skinned && mesh->VerifyBoneIndices(bindPoses))
    {
        record->bonesPerVertex = renderer.GetBonesPerVertex(true);
        record->influences = data.GetBoneInfluences(record->bonesPerVertex);
        // If the matrices cannot be computed, a bone count of zero turns the bake into blend
        // shapes only, or a plain copy, rather than a failure.
        if (!manager->CalculateSkinMatrices(renderer, base, data.bindPose.data(), record->skinMatrices, bindPoses))
            record->bonesPerVertex = 0;
    }
    if (blendShapes > 0)
    {
        std::memcpy(record->blendWeights, renderer.m_BlendShapeWeights.data(), sizeof(float) * blendShapes);
        record->blendShapeCount = blendShapes;
        record->blendShapes = &mesh->m_Shapes;
    }
    return record;
}

void EnsureSkinnedVertexBuffer(SkinnedMeshRenderer& renderer, bool forGPU)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr || !IsGfxDevice())
        return;
    // A pending job may still be writing to the current buffer, which could be deleted below, so
    // it is ended first.
    WaitForSkinningJob(renderer);
    const VertexData& vertices = mesh->GetVertexData();
    GfxBufferDesc desc;
    desc.stride = vertices.streams[0].stride;
    // A stride of 24 with 100 vertices gives 2400 bytes. Since mode is part of the comparison
    // below, a renderer that switches between CPU and GPU skinning gets a new buffer even at the
    // same size.
    desc.size = desc.stride * vertices.vertexCount;
    desc.target = GfxBufferDesc::kTargetVertex;
    desc.mode = forGPU ? kGfxBufferModeGPUWritten : kGfxBufferModeDynamic;
    if (renderer.m_SkinnedBuffer != nullptr && SameBufferDesc(renderer.m_SkinnedBuffer->desc, desc))
        return;
    GfxDevice& device = GetGfxDevice();
    DeleteSkinBuffer(device, renderer.m_SkinnedBuffer);
    // An empty mesh ends up with no buffer at all, so callers must check m_SkinnedBuffer for null.
    if (desc.size == 0)
        return;
    renderer.m_SkinnedBuffer = device.CreateBuffer(desc);
    if (renderer.m_SkinnedBuffer != nullptr)
        device.InitializeBuffer(renderer.m_SkinnedBuffer, nullptr, 0);
}

void WaitForSkinningJob(SkinnedMeshRenderer& renderer)
{
    if (renderer.m_PendingSkinningJob == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().EndGeometryJob(renderer.m_PendingSkinningJob);
    // The handle is cleared even when there is no device to end the job on, so a stale value is
    // not waited for later.
    renderer.m_PendingSkinningJob = 0;
}

// Takes over one reference to each record: it is dropped here when nothing is scheduled for that
// record, and otherwise left for the job. The two arrays run in parallel, so records[i] must
// belong to renderers[i].
void ScheduleCPUSkinning(CachedSkinPose* const* records, SkinnedMeshRenderer* const* renderers, int32_t count)
{
    if (!IsGfxDevice())
    {
        for (int32_t i = 0; i < count; ++i)
            ReleaseCachedSkinPose(records[i]);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    SkinningScratch<GeometryJobInstruction> instructions(count);
    int32_t scheduled = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        CachedSkinPose* record = records[i];
        EnsureSkinnedVertexBuffer(renderer, false);
        GfxBuffer* buffer = renderer.m_SkinnedBuffer;
        const uint32_t handle = buffer != nullptr ? device.AllocateGeometryJobHandle() : 0;
        if (handle == 0)
        {
            // No buffer, or no job slot left this frame: deform here and upload.
            if (buffer != nullptr)
            {
                void* temporary = NewWithLabel(buffer->desc.size, kMemTempAlloc, 16, __FILE__, __LINE__);
                record->destination = static_cast<uint8_t*>(temporary);
                DeformSkinnedMesh(*record);
                device.UpdateBuffer(buffer, temporary, 0);
                DeleteWithLabel(temporary, kMemTempAlloc);
            }
            ReleaseCachedSkinPose(record);
            continue;
        }
        // The job reads vertices after this function returns, so the record holds a reference to
        // the mesh data until ReleaseCachedSkinPose drops it.
        record->sharedMeshData = renderer.GetCachedMesh()->AcquireSharedMeshData();
        renderer.m_PendingSkinningJob = handle;
        // Instructions are packed separately from the loop index: if the second of three renderers
        // gets no handle, the first and third occupy slots 0 and 1 and scheduled ends at 2.
        GeometryJobInstruction& instruction = instructions[scheduled++];
        instruction = GeometryJobInstruction();
        instruction.handle = handle;
        // The device fills this mapped area, and because it sits at the start of the record, its
        // address also serves DeformAsyncJob as the record pointer.
        instruction.output = &record->mapped;
        instruction.vertexBuffer = buffer;
        instruction.vertexOffset = 0;
        instruction.vertexSize = buffer->desc.size;
    }
    if (scheduled != 0)
        device.ScheduleGeometryJobs(DeformAsyncJob, instructions.data(), scheduled);
}

// GPU skinning

void SkinOnGPU(SkinnedMeshRenderer& renderer, MatrixArrayJobOutput* output, bool lastOfPass)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr || !IsGfxDevice())
    {
        // The caller hands over its reference to output, so the early exits here and below have to
        // release it. Once output is passed to UpdateSkinPoseBuffer, this function no longer
        // touches it.
        output->Release();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    EnsureSkinnedVertexBuffer(renderer, true);
    if (renderer.m_GPUPoseBuffer == nullptr)
        renderer.m_GPUPoseBuffer = device.CreateGPUSkinPoseBuffer();
    if (renderer.m_GPUPoseBuffer == nullptr || renderer.m_SkinnedBuffer == nullptr)
    {
        LogFormatted(kLogModeError, renderer.GetInstanceID(), __LINE__, "Failed to create GPU skin pose buffer!");
        output->Release();
        return;
    }
    device.UpdateSkinPoseBuffer(renderer.m_GPUPoseBuffer, output);
    const VertexData& vertices = mesh->GetVertexData();
    const int32_t bonesPerVertex = renderer.GetBonesPerVertex(true);
    // Keeps the three lowest channel bits of the mesh, for example 1011 in binary becomes 011.
    // These channels are written as output, while blend indices are added only as input.
    const uint32_t skinned = vertices.channelMask & 7u;
    uint32_t channels = skinned | (1u << kVertexChannelBlendIndices);
    // With one bone per vertex the weight is implicitly 1, so the weight stream is requested only
    // for two or more.
    if (bonesPerVertex > 1)
        channels |= 1u << kVertexChannelBlendWeights;
    // Changed vertex or index data must be uploaded before PrepareMeshBuffers, or the device would
    // skin from outdated buffers.
    if ((mesh->GetDirtyFlags() & (Mesh::kVertexDataDirty | Mesh::kIndexDataDirty)) != 0)
        mesh->UploadMeshData(device);
    MeshBuffers buffers;
    if (!PrepareMeshBuffers(buffers, device, mesh->GetSharedData(), mesh->GetRenderingData(), channels))
        return;
    device.SkinOnGPU(buffers.streams, static_cast<int32_t>(buffers.streamCount), renderer.m_GPUPoseBuffer, renderer.m_SkinnedBuffer,
        static_cast<int32_t>(vertices.vertexCount), bonesPerVertex, buffers.declaration, skinned, lastOfPass);
}

// Passes

bool SkinForRendering(SkinnedMeshRenderer& renderer)
{
    // Either a global setting or the renderer itself can rule out the GPU. Passing a null batch
    // makes CalculateSkinMatrices schedule an animator job directly instead of collecting it.
    if (!IsGPUSkinningEnabled() || !renderer.CanSkinOnGPU())
    {
        CachedSkinPose* record = PrepareCachedSkinPose(renderer, nullptr);
        if (record == nullptr)
            return false;
        SkinnedMeshRenderer* renderers[1] = { &renderer };
        ScheduleCPUSkinning(&record, renderers, 1);
        return true;
    }
    const int32_t count = renderer.GetBindposeCount();
    MatrixArrayJobOutput* output = MatrixArrayJobOutput::Create(static_cast<uint64_t>(count));
    if (!CalculateSkinMatrices(renderer, output->GetFence(), output->GetMatrices(), count, nullptr))
    {
        output->Release();
        return false;
    }
    // A lone renderer is its own pass, hence the true for the last one. The returned true says the
    // matrices were obtained; SkinOnGPU reports its own failures only through the log, if at all.
    SkinOnGPU(renderer, output, true);
    return true;
}

void SkinAllRenderers(SkinnedMeshRenderer* const* renderers, int32_t count)
{
    const bool gpu = IsGPUSkinningEnabled();
    dynamic_array<SkinnedMeshRenderer*> gpuList(kMemTempAlloc), cpuList(kMemTempAlloc);
    for (int32_t i = 0; i < count; ++i)
        (gpu && renderers[i]->CanSkinOnGPU() ? gpuList : cpuList).push_back(renderers[i]);

    JobBatch gpuBatch(kJobScheduleDefault, JobBatch::kNeverPublish);
    dynamic_array<MatrixArrayJobOutput*> outputs(kMemTempAlloc);
    // Renderers whose matrices fail are dropped from both lists together, so gpuKept[i] and
    // outputs[i] stay matched.
    dynamic_array<SkinnedMeshRenderer*> gpuKept(kMemTempAlloc);
    for (SkinnedMeshRenderer* renderer : gpuList)
    {
        const int32_t bones = renderer->GetBindposeCount();
        MatrixArrayJobOutput* output = MatrixArrayJobOutput::Create(static_cast<uint64_t>(bones));
        if (!CalculateSkinMatrices(*renderer, output->GetFence(), output->GetMatrices(), bones, &gpuBatch))
        {
            output->Release();
            continue;
        }
        outputs.push_back(output);
        gpuKept.push_back(renderer);
    }
    // Dispatch starts after the matrix work of the whole list has been set up, when the final
    // number of kept renderers is known. With three kept, only index 2 is passed as the last of
    // the pass.
    for (size_t i = 0; i < gpuKept.size(); ++i)
        SkinOnGPU(*gpuKept[i], outputs[i], i + 1 == gpuKept.size());

    JobBatch cpuBatch(kJobScheduleDefault, JobBatch::kNeverPublish);
    dynamic_array<CachedSkinPose*> records(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> cpuKept(kMemTempAlloc);
    for (SkinnedMeshRenderer* renderer : cpuList)
    {
        // A null record means there is nothing to skin for this renderer; skipping it in both
        // arrays preserves the pairing that ScheduleCPUSkinning depends on.
        if (CachedSkinPose* record = PrepareCachedSkinPose(*renderer, &cpuBatch))
        {
            records.push_back(record);
            cpuKept.push_back(renderer);
        }
    }
    ScheduleCPUSkinning(records.data(), cpuKept.data(), static_cast<int32_t>(records.size()));
    gpuBatch.Flush();
    cpuBatch.Flush();
}

// Does nothing unless the manager, active graphics and a device are all present, so the passes
// below can rely on a device; an empty collection skips them as well.
void UpdateAllSkinnedMeshes()
{
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (manager == nullptr || !IsGraphicsActive() || !IsGfxDevice())
        return;
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    manager->CollectRenderersToSkin(renderers);
    if (!renderers.empty())
        SkinAllRenderers(renderers.data(), static_cast<int32_t>(renderers.size()));
}
