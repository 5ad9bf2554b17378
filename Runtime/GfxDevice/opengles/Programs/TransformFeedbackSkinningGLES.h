#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"
#include "Runtime/GfxDevice/opengles/Buffers/GLVertexAttributes.h"

class BufferGLES;
class GLApiLayer;
struct ChannelInfo;
struct Matrix4x4f;

// How bone matrices reach a skinning program: 0 a uniform array, 1 a uniform block, 2 a float
// texture of three texels per bone. Part of the skinning program's key.
enum TFMethodKind { kTFMethodUniform = 0, kTFMethodUniformBuffer = 1, kTFMethodTexture = 2 };

// Flags of a skinning job: what is skinned and captured.
enum TFSkinFlags { kTFSkinPositions = 0x1, kTFSkinNormals = 0x2, kTFSkinTangents = 0x4 };

// The bone matrices of one pose, as a skinning program reads them: three rows (12 floats) per bone.
class TFMethod
{
public:
    explicit TFMethod(int32_t kind) : m_Kind(kind) {}
    virtual ~TFMethod() {}
    TFMethod(const TFMethod&) = delete;
    TFMethod& operator=(const TFMethod&) = delete;

    // Writable room for floatCount floats; valid until Commit.
    virtual float* Map(int32_t floatCount) = 0;
    virtual void Commit() = 0;
    // locationOrBlock: the program's uniform location, block index or sampler location.
    virtual void Bind(GLApiLayer& layer, int32_t locationOrBlock) = 0;
    virtual void AfterDraw(GLApiLayer& layer) = 0;
    virtual bool CanHold(int32_t roundedBoneCount) const = 0;

    int32_t GetKind() const { return m_Kind; }

private:
    int32_t m_Kind;
};

// The bone matrices of one skinned mesh for transform-feedback skinning.
struct TransformFeedbackSkinPoseBuffer : GPUSkinPoseBuffer
{
    ~TransformFeedbackSkinPoseBuffer() override;

    int32_t roundedBoneCount = 0;   // a multiple of 8
    TFMethod* method = nullptr;     // owned; null until the first pose
};

// The method that holds a pose of roundedBoneCount bones, given the context's limits.
int32_t ChooseTFMethodKind(int32_t roundedBoneCount, int32_t maxVertexUniformComponents, bool hasUniformBuffers, int32_t maxUniformBlockSize);
TFMethod* CreateTFMethod(GLApiLayer& layer, int32_t kind);

// Stores a new pose: keeps the pose's method while it can hold the rounded bone count, else
// chooses another, and writes the first three rows of each bone matrix.
void CreateTFSkinPose(GLApiLayer& layer, TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int32_t boneCount);
// Drops the pose's method and its queued jobs.
void DestroyTFSkinPose(TransformFeedbackSkinPoseBuffer& pose);
// Drops the queued jobs that write the buffer, which is about to be deleted.
void DropTFSkinJobsWriting(const BufferGLES& output);

// Queues one skinning job and, with runNow, runs every queued job (grouped by program) with
// rasterisation off. The output buffer's storage is reused while it is large enough and the GPU
// is done with it, else replaced by one from the pool. Streams feed the skin layout's channels: 0 position, 1 normal, 2 tangent,
// 5 bone indices, 6 bone weights (with 2 or 4 bones per vertex). A program that fails to build
// drops its job; the output then keeps its contents.
void SkinOnGPUTransformFeedback(GLApiLayer& layer, const GLVertexStream* streams, int32_t streamCount, TransformFeedbackSkinPoseBuffer& pose, BufferGLES& output,
    int32_t vertexCount, int32_t bonesPerVertex, const ChannelInfo* skinLayout, uint32_t flags, bool runNow);

// Deletes the shared fragment shader and every cached skinning program (device destruction).
void ReleaseTFSkinPrograms(GLApiLayer& layer);
