#pragma once

#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Camera;
class Shader;
class SharedMaterialData;
namespace Tintrix
{
class Pass;
}

// A camera's view-projections for its motion: last frame's and this frame's, both without jitter
// and in the device's convention.
struct MotionVectorCameraMatrices
{
    Matrix4x4f previousViewProjection;
    Matrix4x4f nonJitteredViewProjection;
};

// One opaque object drawn into the motion texture, with the pass it draws with.
struct MotionVectorDrawRecord
{
    const SharedMaterialData* material;   // the object's, for its own motion pass; else the pass's material
    Shader* shader;
    const Tintrix::Pass* pass;
    int32_t passIndex;
    int32_t objectIndex;                   // into the loop's copy of the opaque objects
    Matrix4x4f previousViewProjection;
    Matrix4x4f previousObjectToWorld;
    Matrix4x4f nonJitteredViewProjection;
};

// The motion-vector pass of a camera that asks for depth and motion vectors: the camera's own
// motion drawn over the whole view from its depth, then the opaque objects that moved, carry last
// frame's vertex positions or force zero motion, into a two-channel half-float texture published
// as "_CameraMotionVectorsTexture".
class MotionVectorPass
{
public:
    // The graphics settings name a usable motion-vector shader and the device renders graphics
    // format 46 (two 16-bit floats).
    static bool IsSupported();
    // The whole pass; silently nothing when the camera does not ask for it or it cannot run.
    static void Render(RenderLoopContext& context);
    // The device projection of the camera's projection (it keeps no jittered one) times its
    // world-to-camera matrix.
    static Matrix4x4f GetNonJitteredViewProjection(const Camera& camera);
    static MotionVectorCameraMatrices FillCameraMatrices(const Camera& camera);
    // This frame's view-projection becomes the camera's current one, which the frame's advance
    // turns into next frame's previous one.
    static void StoreCameraMatrices(Camera& camera, const MotionVectorCameraMatrices& matrices);
};

// What the sort job and the draw jobs of one motion pass share: a copy of the opaque objects and
// the records drawn. Holds one reference to the render loop context and one to the pass's
// material data; made in "TempJobAlloc".
class MotionVectorRenderLoop : public GfxDeviceAsyncCommand::Arg
{
public:
    enum : uint32_t
    {
        kMinRecordsPerJob = 128,
    };

    MotionVectorRenderLoop(MemLabelId label, RenderLoopContext& context, SharedMaterialData* material);
    ~MotionVectorRenderLoop() override;

    // One record per opaque object that shows motion: an object without last-frame positions and
    // without a motion pass of its own is left out when it has not moved (within 1e-5) unless it
    // forces zero motion; mode 0 objects show camera motion only. The default pass is the
    // built-in shader's; an object whose sub-shader has a motion pass draws with that.
    void AddRecords(const MotionVectorCameraMatrices& matrices, Shader* shader, const Tintrix::Pass& pass, int32_t passIndex);
    // Sorts the records on a job: sorting key, queue, distance bucket, instancing key (descending),
    // nearer first, canvas order (descending), object index.
    void ScheduleSort();
    // Cuts the records into render jobs and runs them through the device after the sort.
    void RunJobs(const ShaderPassContext& passContext);
    static void DrawJob(GfxDeviceAsyncCommand::ArgScratch* scratch, const GfxDeviceAsyncCommand::Arg* arg);

    // Records per render job for a count of records over the job workers: one job per worker
    // (one without workers), each at least kMinRecordsPerJob records.
    static uint32_t GetRecordsPerJob(uint32_t recordCount, int32_t workerCount);

    RenderLoopContext* m_Context;                  // one reference
    SharedMaterialData* m_MaterialData;            // one reference; may be null
    dynamic_array<ObjectListEntry> m_Objects;
    dynamic_array<MotionVectorDrawRecord> m_Records;
    JobFence m_SortFence;
    float m_DepthBias = 0.0f;                      // "_MotionVectorDepthBias"
};

// One motion draw job's own record: its pass context copy and its range of the records. Finish
// drops its context reference.
class MotionVectorRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
public:
    MotionVectorRenderLoopScratch(MemLabelId label, RenderLoopContext& context, const ShaderPassContext& passContext, uint32_t first, uint32_t last);
    ~MotionVectorRenderLoopScratch() override;
    void Finish() override;

    ShaderPassContext passContext;
    RenderLoopContext* context;   // one reference until Finish
    uint32_t start;
    uint32_t end;
};
