/*
 * Turns last frame's and this frame's transforms into a per-pixel motion texture for one camera.
 * Render checks that the pass can run, binds a temporary texture, fills it with the camera's own
 * motion, then draws selected opaque objects over that through a MotionVectorRenderLoop. The loop
 * gathers draw records on the calling thread, sorts them on a job and cuts them into ranges that
 * the draw jobs read after the sort, so the order AddRecords, ScheduleSort, RunJobs, Release is
 * fixed. Shared state is the loop's object copy and records; everything a draw job writes goes to
 * its own scratch.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <algorithm>
#include <bit>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
enum : uint32_t
{
    kMirroredTransform = 1u << 2,     // RenderNode::transformFlags
    kHasLastPositions = 1u << 9,      // RenderNode::rendererFlags
};

enum : int32_t
{
    // Modes are values of the two-bit field MotionModeOf extracts. The two without a name here, 1
    // and 3, are handled alike: whether the object draws then depends on its movement, its last
    // positions or a motion pass of its own.
    kModeCameraOnly = 0,
    kModeForceNoMotion = 2,
    // DrawCameraMotion is called with pass 1 or pass 2, so a shader needs indices 0 to 2 to exist.
    kMinimumPasses = 3,
    kMotionTextureKind = 15,          // the camera stack's temporary
    kMotionTextureFormat = 13,        // two half floats
    // Used for the capability question, while kMotionTextureFormat creates the texture. Both must
    // describe the same layout, or IsSupported would answer for a format the pass does not use.
    kGraphicsFormatRGHalf = 46,
    kUsageRender = 3,
    kOwnDepth = 2,                    // depth kind of the temporary
    kQuadChannels = 1 | (1 << 4),     // position and texture coordinate 0
};

struct MotionPropertyNames
{
    MotionPropertyNames()
    {
        hasLastPositionData.Init("_HasLastPositionData");
        forceNoMotion.Init("_ForceNoMotion");
        previousM.Init("_PreviousM");
        previousVP.Init("_PreviousVP");
        nonJitteredVP.Init("_NonJitteredVP");
        depthBias.Init("_MotionVectorDepthBias");
        motionTexture.Init("_CameraMotionVectorsTexture");
    }

    FastPropertyName hasLastPositionData, forceNoMotion, previousM, previousVP, nonJitteredVP, depthBias;
    ShaderTexturePropertyName motionTexture;
};

// Built on the first call rather than at program start. Draw jobs may call this at the same time;
// C++ guarantees that a function-local static is constructed once while the other callers wait.
const MotionPropertyNames& Names()
{
    static const MotionPropertyNames s_Names;
    return s_Names;
}

const BuiltinShaderSettings* GetMotionShaderSettings()
{
    GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr ? &settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors) : nullptr;
}

// The pass's material, made once from the built-in shader and kept on it; a destroyed one reads
// back as null. Null while the shader has too few passes: the material then keeps the last usable
// one.
Material* GetMotionMaterial(const BuiltinShaderSettings& settings)
{
    static PPtr<Material> s_Material;
    Material* material = s_Material;
    GetBuiltinShaderMaterial(settings, material, kMinimumPasses);
    s_Material = PPtr<Material>(material);
    const Shader* shader = settings.m_Shader;
    // Comparing shaders is what rejects a kept material: after the settings switch to a shader
    // with too few passes, the material still refers to the earlier shader, and the mismatch
    // yields null instead of drawing with it.
    return material != nullptr && material->GetShader() == shader ? material : nullptr;
}

// The first "MOTIONVECTORS" pass of the shader's active sub-shader; -1 when it has none.
int32_t FindMotionPass(const Shader* shader)
{
    // A null shader is accepted and gives -1, so a result of 0 or more also tells the caller that
    // the shader and its runtime exist. AddRecords relies on this when it dereferences
    // object.shader.
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return -1;
    static const ShaderTagID s_MotionVectors = GetShaderLightModeTag(kShaderLightModeMotionVectors);
    return runtime->GetActiveSubShader().FindPassByLightMode(s_MotionVectors);
}

uint32_t MotionModeOf(const RenderNode& node)
{
    return (node.rendererFlags >> kMotionVectorsShift) & 3u;
}

// Strict ordering for std::sort, comparing from the most to the least significant criterion.
// Records hold indices, so sorting moves records while the object list and the nodes stay in
// place.
struct RecordOrder
{
    const ObjectListEntry* objects;
    const RenderNode* nodes;

    bool operator()(const MotionVectorDrawRecord& a, const MotionVectorDrawRecord& b) const
    {
        const ObjectListEntry& objectA = objects[a.objectIndex];
        const ObjectListEntry& objectB = objects[b.objectIndex];
        // Compared as unsigned: a key with its top bit set sorts after those without it.
        if (objectA.sortingKey != objectB.sortingKey)
            return static_cast<uint32_t>(objectA.sortingKey) < static_cast<uint32_t>(objectB.sortingKey);
        if (objectA.renderQueue != objectB.renderQueue)
            return objectA.renderQueue < objectB.renderQueue;
        // The top eight bits of a float are its sign and the upper seven exponent bits, so one
        // bucket spans a factor of four. For negative values, -2 (0xC0000000) up to but excluding
        // -8 share bucket 0xC0, and -8 (0xC1000000) opens 0xC1. This coarse step comes before the
        // instancing key so that objects at roughly similar distances can still be grouped by that
        // key.
        const uint32_t bucketA = std::bit_cast<uint32_t>(objectA.sortDistance) >> 24, bucketB = std::bit_cast<uint32_t>(objectB.sortDistance) >> 24;
        if (bucketA != bucketB)
            return bucketA < bucketB;
        if (objectA.instancingKey != objectB.instancingKey)
            return objectA.instancingKey > objectB.instancingKey;
        if (objectA.sortDistance != objectB.sortDistance)
            return objectA.sortDistance > objectB.sortDistance;
        const uint16_t canvasA = nodes[objectA.nodeIndex].canvasSortOrder, canvasB = nodes[objectB.nodeIndex].canvasSortOrder;
        if (canvasA != canvasB)
            return canvasA > canvasB;
        // std::sort does not keep equal elements in order. Object indices are unique among the
        // records, so this last step makes the result the same on every run.
        return a.objectIndex < b.objectIndex;
    }
};

void SortRecordsJob(void* userData)
{
    MotionVectorRenderLoop& loop = *static_cast<MotionVectorRenderLoop*>(userData);
    std::sort(loop.m_Records.begin(), loop.m_Records.end(), RecordOrder { loop.m_Objects.data(), loop.m_Context->m_NodeQueue->nodes });
}

void SetMatrix(ShaderPropertySheet& sheet, const FastPropertyName& name, const Matrix4x4f& matrix)
{
    sheet.SetMatrix(name.index, matrix.m_Data, 0);
}

// The camera's own motion over the whole view, drawn with pass passIndex of the material at the
// projection's near distance under a unit-square projection.
void DrawCameraMotion(GfxDevice& device, Material& material, int32_t passIndex, const Camera& camera, const MotionVectorCameraMatrices& matrices,
    ShaderPassContext& context)
{
    // Both matrices go into the material's sheet before SetPass applies the material; set later,
    // they would miss this draw.
    material.SetSheetMatrix(Names().previousVP.index, matrices.previousViewProjection.m_Data);
    material.SetSheetMatrix(Names().nonJitteredVP.index, matrices.nonJitteredViewProjection.m_Data);
    // Has to be constructed before the world and projection matrices are overwritten below. It
    // lives until the function ends, including the early return when SetPass gives -1.
    DeviceMatricesState saved(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    SetOrthoProjectionUnitSquare(device, 0.0f, camera.GetProjectionFar());
    const int32_t channels = material.SetPass(passIndex, context);
    if (channels == -1)
        return;
    // The near distance in front of the identity view, which looks down -z.
    const float depth = -camera.GetProjectionNear();
    const float corners[4][2] = { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 0.0f } };
    // The pass's own channels are widened by position and texture coordinate 0, since the loop
    // below supplies both whatever the shader declares.
    device.ImmediateBegin(kPrimitiveQuads, static_cast<uint32_t>(channels) | kQuadChannels);
    for (const float* corner : corners)
    {
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], depth);
    }
    device.ImmediateEnd();
}

// Whether the motion texture takes a depth buffer of its own: the camera draws to the screen or
// into a multisampled texture, whose depth it cannot share.
bool NeedsOwnDepth(const Camera& camera)
{
    // No target texture means the screen. A texture with 1 sample shares its depth, one with 2 or
    // more does not.
    const RenderTexture* target = camera.GetTargetTexture();
    return target == nullptr || target->GetDescriptor().samples >= 2;
}

// Binds the motion texture's colour with the depth the objects test against: the intermediate's
// while the camera renders through one, else its own or the camera target's.
void BindMotionTarget(RenderTexture& texture, const Camera& camera, bool ownDepth)
{
    RenderSurfaceBase* depth = ownDepth ? texture.GetDepthSurface() : camera.GetTargetDepthBuffer();
    // The intermediate takes precedence over both choices above. If the camera reports one but has
    // no current texture, the depth chosen first stays in use.
    if (camera.IsCurrentTargetIntermediate())
    {
        if (const RenderTexture* intermediate = camera.GetCurrentTargetTexture())
            depth = intermediate->GetDepthSurface();
    }
    RenderSurfaceBase* color = texture.GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, depth, &texture, 0, -1, 0, 0);
}
}

bool MotionVectorPass::IsSupported()
{
    const BuiltinShaderSettings* settings = GetMotionShaderSettings();
    const Shader* shader = settings != nullptr ? static_cast<Shader*>(settings->m_Shader) : nullptr;
    const Tintrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntime() : nullptr;
    // The sub-shader count is checked here because FindMotionPass and Render go on to ask for the
    // active sub-shader.
    const bool usable = runtime != nullptr && shader->HasOwnRuntime() && runtime->GetSubShaderCount() > 0;
    return usable && GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGHalf, kUsageRender, 0);
}

Matrix4x4f MotionVectorPass::GetNonJitteredViewProjection(const Camera& camera)
{
    return camera.GetNonJitteredViewProjection();
}

MotionVectorCameraMatrices MotionVectorPass::FillCameraMatrices(const Camera& camera)
{
    return MotionVectorCameraMatrices { camera.GetPreviousViewProjection(), GetNonJitteredViewProjection(camera) };
}

void MotionVectorPass::StoreCameraMatrices(Camera& camera, const MotionVectorCameraMatrices& matrices)
{
    // Stores this frame's matrix alone; the previous one was input to the pass and is left for the
    // frame's advance to replace.
    camera.SetCurrentViewProjection(matrices.nonJitteredViewProjection);
}

// Each condition that prevents the pass returns before the motion texture is bound, so the
// camera's target, the published texture and its stored view-projection stay untouched.
void MotionVectorPass::Render(RenderLoopContext& context)
{
    Camera* camera = context.m_Camera;
    const uint32_t wanted = Camera::kDepthTextureDepth | Camera::kDepthTextureMotionVectors;
    // Both bits must be set: a camera asking for depth alone leaves the masked value different
    // from wanted and returns. IsSupported comes last, after the cheaper tests.
    if (camera == nullptr || context.m_NodeQueue == nullptr || (camera->GetDepthTextureMode() & wanted) != wanted || !IsSupported())
        return;
    // The settings pointer can be dereferenced because IsSupported has just returned false for a
    // null one.
    Material* material = GetMotionMaterial(*GetMotionShaderSettings());
    ShaderPassContext* passContext = GetGlobalShaderPassContext();
    CameraStackState* stack = GetRenderManager().GetCurrentStackState();
    if (material == nullptr || passContext == nullptr || stack == nullptr)
        return;
    Shader* shader = material->GetShader();
    const int32_t motionPass = FindMotionPass(shader);
    if (motionPass < 0)
        return;
    // Read before StoreCameraMatrices changes the camera, and reused for the quad, the records and
    // the store, so all three agree on one pair of matrices.
    const MotionVectorCameraMatrices matrices = FillCameraMatrices(*camera);

    const bool ownDepth = NeedsOwnDepth(*camera);
    RenderTexture* texture = stack->CreateTemporaryBuiltin(kMotionTextureKind, -1, -1, ownDepth ? kOwnDepth : 0, kMotionTextureFormat,
        RenderBufferManager::kReadWriteLinear, 1, 0);
    if (texture == nullptr)
        return;
    BindMotionTarget(*texture, *camera, ownDepth);
    GfxDevice& device = GetGfxDevice();
    // Must precede the objects, which draw over the camera's motion where they pass the depth
    // test. Pass 2 goes with a depth buffer of the texture's own, which this draw has to fill from
    // the depth texture before objects can be hidden by the scene; pass 1 goes with a shared
    // depth.
    DrawCameraMotion(device, *material, ownDepth ? 2 : 1, *camera, matrices, *passContext);

    MotionVectorRenderLoop* loop = NewObjectWithLabel<MotionVectorRenderLoop>(kMemTempJobAlloc, kMemTempJobAlloc, context, material->EnsurePropertiesUpToDate());
    // The records keep this pass's address, not a copy.
    const Tintrix::Pass& pass = *shader->GetRuntime()->GetActiveSubShader().GetPass(motionPass);
    loop->AddRecords(matrices, shader, pass, motionPass);
    loop->ScheduleSort();
    loop->RunJobs(*passContext);
    loop->Release();

    // BindMotionTarget replaced the camera's render target, so it is put back before later
    // rendering continues.
    camera->ApplyRenderTargetAndViewport();
    passContext->properties.SetTexture(Names().motionTexture, texture);
    StoreCameraMatrices(*camera, matrices);
}

// Takes a reference to the context itself but not to the material data: it adopts the one handed
// in, which the destructor releases.
MotionVectorRenderLoop::MotionVectorRenderLoop(MemLabelId label, RenderLoopContext& context, SharedMaterialData* material)
    : GfxDeviceAsyncCommand::Arg(label)
    , m_Context(&context)
    , m_MaterialData(material)
    , m_Objects(label)
    , m_Records(label)
{
    context.Retain();
    m_Objects = context.m_OpaqueObjects;
    const BuildSettings* build = GetBuildSettings();
    // The bias is also applied when there are no build settings. It is 0 just when they exist and
    // dynamic batching is off.
    m_DepthBias = build == nullptr || build->enableDynamicBatching ? -0.001f : 0.0f;
}

MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    // The sort job works on this object's arrays and reads the context's node queue, so it has to
    // finish before the members and the context reference go.
    CompleteJobFence(m_SortFence);
    if (m_MaterialData != nullptr)
        m_MaterialData->Release();
    m_Context->Release();
}

void MotionVectorRenderLoop::AddRecords(const MotionVectorCameraMatrices& matrices, Shader* shader, const Tintrix::Pass& pass, int32_t passIndex)
{
    const RenderNodeQueue& queue = *m_Context->m_NodeQueue;
    // An object yields at most one record, so this capacity is enough and push_back never
    // reallocates.
    m_Records.reserve(m_Objects.size());
    for (uint32_t index = 0; index < m_Objects.size(); ++index)
    {
        const ObjectListEntry& object = m_Objects[index];
        if (object.nodeIndex >= queue.nodeCount)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const uint32_t mode = MotionModeOf(node);
        if (mode == kModeCameraOnly)
            continue;
        const int32_t ownPass = FindMotionPass(object.shader);
        const bool lastPositions = (node.rendererFlags & kHasLastPositions) != 0;
        // Examples with equal matrices and no last positions: mode 1 without a motion pass of its
        // own is skipped, leaving the camera's motion visible there; mode 1 with such a pass is
        // kept; mode 2 is kept, so that the shader can write zero over the camera's motion.
        if (!lastPositions && ownPass < 0 && mode != kModeForceNoMotion && node.worldMatrix.ApproxEqual(node.previousWorldMatrix, 1e-5f))
            continue;

        MotionVectorDrawRecord record;
        record.material = m_MaterialData;
        record.shader = shader;
        record.pass = &pass;
        record.passIndex = passIndex;
        // The lowest bit is the flag and the rest the index: a value of 5 means material 2 with
        // the flag set.
        const int32_t materialIndex = object.materialIndexAndFlag >> 1;
        const SharedMaterialData* own = materialIndex < node.materialCount ? node.materials[materialIndex].sharedData : nullptr;
        // Shader, pass and material are replaced together or not at all. An object whose motion
        // pass exists but whose material data is absent falls back to the built-in pass.
        if (ownPass >= 0 && own != nullptr)
        {
            record.material = own;
            record.shader = object.shader;
            record.pass = object.shader->GetRuntime()->GetActiveSubShader().GetPass(ownPass);
            record.passIndex = ownPass;
        }
        // Reached when the pass has no material data and the object offers none either; DrawJob
        // dereferences the material, so such a record must not be added.
        if (record.material == nullptr)
            continue;
        record.objectIndex = static_cast<int32_t>(index);
        record.previousViewProjection = matrices.previousViewProjection;
        record.previousObjectToWorld = node.previousWorldMatrix;
        record.nonJitteredViewProjection = matrices.nonJitteredViewProjection;
        m_Records.push_back(record);
    }
}

void MotionVectorRenderLoop::ScheduleSort()
{
    // The job receives a bare pointer to this loop. From here until m_SortFence completes, the
    // records and objects must not be changed and the loop must stay alive.
    ScheduleJob(m_SortFence, SortRecordsJob, this);
}

uint32_t MotionVectorRenderLoop::GetRecordsPerJob(uint32_t recordCount, int32_t workerCount)
{
    const uint32_t jobs = static_cast<uint32_t>(std::max(1, workerCount));
    // Adding 1 keeps the number of ranges from exceeding the number of jobs. 1000 records over 4
    // workers give 251 per job, so ranges of 251, 251, 251 and 247. 300 records over 4 workers
    // would give 76, which the minimum raises to 128: three jobs of 128, 128 and 44.
    return std::max<uint32_t>(recordCount / jobs + 1, kMinRecordsPerJob);
}

void MotionVectorRenderLoop::RunJobs(const ShaderPassContext& passContext)
{
    const uint32_t count = static_cast<uint32_t>(m_Records.size());
    if (count == 0)
    {
        // ScheduleSort runs even for an empty list, so the fence still needs completing before the
        // caller releases the loop.
        CompleteJobFence(m_SortFence);
        return;
    }
    const uint32_t perJob = GetRecordsPerJob(count, GetJobWorkerCount());
    dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> scratches(kMemTempAlloc);
    for (uint32_t first = 0; first < count; first += perJob)
        scratches.push_back(NewObjectWithLabel<MotionVectorRenderLoopScratch>(kMemTempJobAlloc, kMemTempJobAlloc, *m_Context, passContext, first,
            std::min(count, first + perJob)));
    // The sort's fence is passed along so that the draw jobs start on sorted records; the ranges
    // were cut from the count alone, which sorting does not change.
    GetGfxDevice().ExecuteAsync(static_cast<int32_t>(scratches.size()), DrawJob, scratches.data(), this, m_SortFence);
    // The sort reads the loop: it must be done before the caller drops its reference.
    CompleteJobFence(m_SortFence);
    for (GfxDeviceAsyncCommand::ArgScratch* scratch : scratches)
        scratch->Release();
}

// Draws one range of the sorted records. Jobs share the loop read-only and write shader properties
// to their scratch's context copy, so that one job's per-object values do not reach another's
// draws.
void MotionVectorRenderLoop::DrawJob(GfxDeviceAsyncCommand::ArgScratch* jobScratch, const GfxDeviceAsyncCommand::Arg* arg)
{
    MotionVectorRenderLoopScratch& scratch = static_cast<MotionVectorRenderLoopScratch&>(*jobScratch);
    const MotionVectorRenderLoop& loop = static_cast<const MotionVectorRenderLoop&>(*arg);
    const RenderNodeQueue& queue = *loop.m_Context->m_NodeQueue;
    // Uses the device assigned to the scratch, or the global one when none was assigned.
    GfxDevice& device = scratch.device != nullptr ? *scratch.device : GetGfxDevice();
    ShaderPassContext& context = scratch.passContext;
    ShaderPropertySheet& sheet = context.properties;
    const MotionPropertyNames& names = Names();

    // Each node draws alone: skinned nodes then draw with last frame's positions as well.
    RenderNodeBatcher batcher(&scratch, queue, false, false, true);
    // The bias is the same for the whole loop, so it is set once per job, outside the per-object
    // values.
    sheet.SetFloat(names.depthBias.index, loop.m_DepthBias, 0);
    for (uint32_t index = scratch.start; index < scratch.end; ++index)
    {
        const MotionVectorDrawRecord& record = loop.m_Records[index];
        const ObjectListEntry& object = loop.m_Objects[record.objectIndex];
        const RenderNode& node = queue.nodes[object.nodeIndex];
        // Whatever the batcher still holds belongs to the previous object and has to go out before
        // the device state and sheet values below change.
        batcher.Flush();

        SetLODCrossFade(device, context, node.lodFade);
        // A mirrored transform reverses the winding of triangles, so the sign must match the node
        // or the wrong faces would be culled.
        SetWorldTransformSign(device, (node.transformFlags & kMirroredTransform) != 0);

        sheet.SetFloat(names.hasLastPositionData.index, (node.rendererFlags & kHasLastPositions) != 0 ? 1.0f : 0.0f, 0);
        sheet.SetFloat(names.forceNoMotion.index, MotionModeOf(node) == kModeForceNoMotion ? 1.0f : 0.0f, 0);
        SetMatrix(sheet, names.nonJitteredVP, record.nonJitteredViewProjection);
        SetMatrix(sheet, names.previousVP, record.previousViewProjection);
        SetMatrix(sheet, names.previousM, record.previousObjectToWorld);
        // Comes after the sheet is complete. Material, shader and pass come from the record, while
        // geometry comes from the object's node and sub-mesh, which is how the built-in pass can
        // draw any object's mesh.
        batcher.DrawNow(context, *record.material, record.shader, *record.pass, object.nodeIndex, object.subMeshIndex);
    }
    batcher.Flush();
}

MotionVectorRenderLoopScratch::MotionVectorRenderLoopScratch(MemLabelId label, RenderLoopContext& renderContext, const ShaderPassContext& pass,
    uint32_t first, uint32_t last)
    : GfxDeviceAsyncCommand::ArgScratch(label)
    , context(&renderContext)
    , start(first)
    , end(last)
{
    // This reference keeps the context alive for the job independently of the loop's own
    // reference.
    renderContext.Retain();
    passContext.CopyFrom(pass);
}

MotionVectorRenderLoopScratch::~MotionVectorRenderLoopScratch()
{
    Finish();
}

void MotionVectorRenderLoopScratch::Finish()
{
    // Finish may run before the destructor, which calls it again. Clearing the pointer makes the
    // second call do nothing, so the reference is released once.
    if (context == nullptr)
        return;
    context->Release();
    context = nullptr;
}
