/*
 * Keeps the lens flares, fades them by visibility and draws them. RenderFlares drives the work for
 * one camera: UpdateOcclusionAndFading places the flares, raycasts in parallel jobs and moves the
 * camera's brightness values; flares still above 0 are then copied into draw blocks, which
 * WriteFlareQuads turns into quads inside geometry jobs. A flare's handle is its index both in the
 * slot array and in each camera's brightness list, so these must keep the same length. A camera
 * needs AddCamera first, or its flares are neither faded nor drawn.
 */
#include "Runtime/Camera/Lighting/FlareManager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Dynamics/IPhysics.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
FlareManager* s_FlareManager = nullptr;

const float kDirectionalRayLength = 10000.0f;
const int32_t kFlareLinearColorSpace = 1;

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5, so 128.
uint8_t ToByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

uint8_t LinearizedByte(uint8_t value)
{
    return ToByte(GammaToLinearSpace(float(value) / 255.0f));
}

// One flare's visibility test in an occlusion batch.
struct OcclusionEntry
{
    const FlareRecord* record;
    float* brightness;
    Vector3f viewport;
};

// The input and output of one job. The entries point into the flare slots and the camera's
// brightness list, so neither may grow while a batch is in use.
struct OcclusionBatch
{
    Vector3f cameraPosition;
    float farPlane;
    int32_t count;
    OcclusionEntry entries[FlareManager::kFlaresPerOcclusionBatch];
    float targets[FlareManager::kFlaresPerOcclusionBatch];
};

bool IsFlareVisible(const OcclusionBatch& batch, const OcclusionEntry& entry)
{
    const FlareRecord& record = *entry.record;
    // A directional flare is at infinity, so the far plane does not apply to it. The negated
    // comparison also rejects a NaN depth.
    if (!record.directional && !(entry.viewport.z < batch.farPlane))
        return false;
    // A point exactly on the screen edge counts as hidden.
    if (!(entry.viewport.x > 0.0f && entry.viewport.x < 1.0f && entry.viewport.y > 0.0f && entry.viewport.y < 1.0f))
        return false;
    IRaycast* raycast = GetIRaycast();
    // Without physics nothing can block the flare, so being on screen is enough.
    if (raycast == nullptr)
        return true;
    // For a directional flare the position holds the light's forward direction, so its negative
    // points back towards the light.
    Vector3f direction = record.directional ? -record.position : record.position - batch.cameraPosition;
    const float distance = record.directional ? kDirectionalRayLength : Magnitude(direction);
    // A flare at the camera's own position has no direction, and the division below would be by
    // zero.
    if (distance <= 0.0f)
        return true;
    direction = direction / Magnitude(direction);
    IRaycast::RaycastRay ray { { batch.cameraPosition.x, batch.cameraPosition.y, batch.cameraPosition.z }, { direction.x, direction.y, direction.z } };
    IRaycast::RaycastHit hit;
    // The ray takes every layer except the ignored ones: ignoreLayers 4 leaves out only layer bit
    // 2, and the default -1 leaves out all of them. A hit within the distance hides the flare.
    return !raycast->Raycast(ray, ~uint32_t(record.ignoreLayers), 0, hit, distance);
}

// Each index has a batch of its own, so jobs never write to the same targets. Brightness is left
// alone here and is moved by the caller once all jobs are done.
void RunOcclusionBatch(void* userData, uint32_t index)
{
    OcclusionBatch& batch = static_cast<OcclusionBatch*>(userData)[index];
    for (int32_t i = 0; i < batch.count; ++i)
        batch.targets[i] = IsFlareVisible(batch, batch.entries[i]) ? 1.0f : 0.0f;
}

// The geometry jobs of one draw: a header ahead of the device's records leads each job to its
// flare's block.
struct alignas(32) FlareJobHeader
{
    const FlareDrawBlock* blocks;
    uint8_t padding[24];
};
// The header takes exactly one record's room, so the records behind it start on a 32-byte boundary
// when the block does.
static_assert(sizeof(FlareJobHeader) == sizeof(DynamicVBOGeometryJobRecord));

// The data pointer is the first record, not the start of the allocation; the header is found one
// header size before it. A record without vertex memory is skipped.
void BuildFlareGeometry(void* data, uint32_t index)
{
    const DynamicVBOGeometryJobRecord& record = static_cast<const DynamicVBOGeometryJobRecord*>(data)[index];
    const FlareJobHeader& header = *reinterpret_cast<const FlareJobHeader*>(static_cast<const uint8_t*>(data) - sizeof(FlareJobHeader));
    if (record.vertexData != nullptr)
        FlareManager::WriteFlareQuads(header.blocks[index], static_cast<FlareVertex*>(record.vertexData));
}

// The job data belong to the jobs: a threaded device runs them later, on the render thread, so
// the data are freed when the last job is done, not when the draw returns.
void FreeFlareJobData(void* records)
{
    // The allocation starts at the header, so that address, not the records' one, has to go back
    // to the allocator.
    FreeWithLabel(static_cast<uint8_t*>(records) - sizeof(FlareJobHeader), kMemTempJobAlloc);
}

// Stands in when no resolver is set, so RenderFlares can call one without a null check.
bool ResolveNothing(InstanceID, FlareAsset&)
{
    return false;
}

// A drawable flare of the camera: its record's block and its asset's texture.
struct FlareToDraw
{
    FlareDrawBlock block;
    Texture* texture;
};
}

void CreateFlareManager()
{
    if (s_FlareManager == nullptr)
        s_FlareManager = NewObjectWithLabel<FlareManager>(kMemRenderer);
}

void DestroyFlareManager()
{
    FlareManager* manager = s_FlareManager;
    // Cleared before the delete, so GetFlareManagerPtr already gives null while the manager is
    // being destroyed.
    s_FlareManager = nullptr;
    if (manager != nullptr)
        DeleteObjectWithLabel(manager, kMemRenderer);
}

FlareManager* GetFlareManagerPtr()
{
    return s_FlareManager;
}

FlareManager& GetFlareManager()
{
    return *s_FlareManager;
}

// The manager owns the per-camera lists through plain pointers, so they are deleted by hand.
FlareManager::~FlareManager()
{
    for (CameraBrightness* camera : m_Cameras)
        DeleteObjectWithLabel(camera, kMemRenderer);
}

// The handle returned is the slot index. With slots 0 to 2 in use and slot 1 deleted, the next
// flare gets handle 1; with none free it gets 3.
int32_t FlareManager::AddFlare(int32_t system)
{
    // A reused slot is overwritten with a fresh record, so nothing of the deleted flare carries
    // over.
    FlareRecord record;
    record.system = system;
    record.used = 1;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used)
            continue;
        m_Flares[i] = record;
        for (CameraBrightness* camera : m_Cameras)
            camera->values[i] = 0.0f;
        return static_cast<int32_t>(i);
    }
    m_Flares.push_back(record);
    // Each camera's list grows along with the slots, as brightness values are looked up by slot
    // index.
    for (CameraBrightness* camera : m_Cameras)
        camera->values.push_back(0.0f);
    return static_cast<int32_t>(m_Flares.size() - 1);
}

// Does not set the position: UpdateOcclusionAndFading reads it from the transform later. An
// out-of-range handle is ignored.
void FlareManager::UpdateFlare(int32_t handle, InstanceID flare, Transform* transform, bool directional, const ColorRGBAf& color, int32_t layerBit,
    int32_t ignoreLayers, float brightness, float fadeSpeed)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    FlareRecord& record = m_Flares[handle];
    // This also brings a deleted slot back into use, so a handle must not be updated after
    // DeleteFlare: AddFlare may have given the slot to another flare.
    record.used = 1;
    record.flare = flare;
    record.transform = transform;
    record.directional = directional ? 1 : 0;
    record.color = color;
    record.layerBit = layerBit;
    record.ignoreLayers = ignoreLayers;
    record.brightness = brightness;
    record.fadeSpeed = fadeSpeed;
}

// Only marks the slot free. Erasing it would shift the later slots and break the handles others
// hold. The transform pointer is dropped so that the free slot does not keep it.
void FlareManager::DeleteFlare(int32_t handle)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    m_Flares[handle].used = 0;
    m_Flares[handle].transform = nullptr;
}

const FlareRecord* FlareManager::GetFlare(int32_t handle) const
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return nullptr;
    return &m_Flares[handle];
}

FlareManager::CameraBrightness* FlareManager::FindCamera(InstanceID camera)
{
    for (CameraBrightness* entry : m_Cameras)
        if (entry->camera == camera)
            return entry;
    return nullptr;
}

void FlareManager::AddCamera(InstanceID camera)
{
    CameraBrightness* entry = FindCamera(camera);
    if (entry == nullptr)
    {
        entry = NewObjectWithLabel<CameraBrightness>(kMemRenderer);
        entry->camera = camera;
        m_Cameras.push_back(entry);
    }
    // Emptied first, so a camera added again starts all its flares from 0 instead of keeping old
    // values.
    entry->values.clear();
    entry->values.resize_initialized(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(InstanceID camera)
{
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
        if (m_Cameras[i]->camera != camera)
            continue;
        DeleteObjectWithLabel(m_Cameras[i], kMemRenderer);
        m_Cameras.erase(m_Cameras.begin() + i);
        // AddCamera keeps one entry per camera, so the first match is the only one, and the loop
        // ends before the erase can upset its index.
        return;
    }
}

// The pointer leads into the camera's own entry and dies with it in RemoveCamera.
const dynamic_array<float>* FlareManager::GetBrightness(InstanceID camera) const
{
    for (const CameraBrightness* entry : m_Cameras)
        if (entry->camera == camera)
            return &entry->values;
    return nullptr;
}

// Works in three steps: gather the used flares into batches, raycast the batches in parallel, then
// fade on the calling thread.
void FlareManager::UpdateOcclusionAndFading(const Camera& camera, float deltaTime)
{
    CameraBrightness* brightness = FindCamera(camera.GetInstanceID());
    if (brightness == nullptr)
        return;
    const Vector3f cameraPosition = camera.GetPosition();
    dynamic_array<OcclusionBatch> batches(kMemTempJobAlloc);
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        FlareRecord& record = m_Flares[i];
        if (!record.used)
            continue;
        if (record.transform != nullptr)
        {
            const Matrix4x4f world = record.transform->GetLocalToWorldMatrix();
            // Column 2 of the matrix is the transform's z axis, its forward direction. A flare
            // without a transform keeps its last position.
            record.position = record.directional ? Vector3f(world.Get(0, 2), world.Get(1, 2), world.Get(2, 2)) : record.transform->GetPosition();
        }
        // Starts a batch for the first flare and whenever the last one is full: 23 flares make
        // batches of 10, 10 and 3.
        if (batches.empty() || batches.back().count == kFlaresPerOcclusionBatch)
        {
            OcclusionBatch batch {};
            batch.cameraPosition = cameraPosition;
            batch.farPlane = camera.GetFar();
            batches.push_back(batch);
        }
        OcclusionBatch& batch = batches.back();
        const Vector3f point = record.directional ? cameraPosition + record.position : record.position;
        // The viewport point is worked out here, so the jobs need no access to the camera.
        batch.entries[batch.count++] = { &record, &brightness->values[i], camera.WorldToViewportPoint(point) };
    }
    if (batches.empty())
        return;

    // Raycasts read the physics world as it is now: synced once, with automatic syncing off while
    // the batches run.
    IPhysics* physics = GetIPhysics();
    // The setting found is remembered and put back after the jobs, so a caller that had syncing
    // off keeps it off.
    bool autoSync = false;
    if (physics != nullptr)
    {
        physics->SyncTransforms();
        autoSync = physics->GetAutoSyncTransforms();
        physics->SetAutoSyncTransforms(false);
    }
    JobFence fence;
    ScheduleParallelJob(fence, RunOcclusionBatch, batches.data(), static_cast<int32_t>(batches.size()), nullptr);
    // The jobs use the local batch array, so the wait must come before the targets are read,
    // syncing is restored or the function returns.
    CompleteJobFence(fence);
    if (physics != nullptr)
        physics->SetAutoSyncTransforms(autoSync);

    // With a fadeSpeed of 3 and a deltaTime of 0.1, a visible flare gains 0.3 and a hidden one
    // loses 0.15. The limits stop a large step from going past 1 or 0.
    for (const OcclusionBatch& batch : batches)
    {
        for (int32_t i = 0; i < batch.count; ++i)
        {
            const float step = batch.entries[i].record->fadeSpeed * deltaTime;
            float& value = *batch.entries[i].brightness;
            if (batch.targets[i] > value)
                value = std::min(value + step, 1.0f);
            else if (batch.targets[i] < value)
                value = std::max(value - step * 0.5f, 0.0f);
        }
    }
}

// Rectangles are measured with v running down from the top of the texture; WriteFlareQuads flips
// them. The layout picks one of two fixed patterns or a square grid.
void FlareManager::GetElementRect(int32_t layout, int32_t image, const Vector2f& halfTexel, float& uMin, float& uMax, float& vMin, float& vMax)
{
    const float hx = halfTexel.x, hy = halfTexel.y;
    if (layout == 0)
    {
        if (image == 0)
        {
            uMin = hx, uMax = 1.0f - hx, vMin = hy, vMax = 0.5f - hy;
            return;
        }
        // Image 0 fills the upper half, and later images sit two to a row in the lower half. Image
        // 3 is column 0, row 1: u 0 to 0.5 and v 0.75 to 1, before the half texels.
        const int32_t column = (image - 1) % 2, row = (image - 1) / 2;
        uMin = column * 0.5f + hx, uMax = (column + 1) * 0.5f - hx;
        vMin = row * 0.25f + 0.5f + hy, vMax = (row + 1) * 0.25f + 0.5f - hy;
        return;
    }
    if (layout == 1)
    {
        if (image <= 2)
        {
            // Image 0 spans the upper half, images 1 and 2 are stacked in the lower left. The
            // clamp below keeps a negative image from reading ahead of the table.
            const float tops[3][2] = { { 0.0f, 0.5f }, { 0.5f, 0.75f }, { 0.75f, 1.0f } };
            uMin = 0.0f, uMax = (image == 0 ? 1.0f : 0.5f) - hx;
            vMin = tops[std::max(image, 0)][0], vMax = tops[std::max(image, 0)][1] - hy;
            return;
        }
        // From image 3 on, small cells fill the lower right, two to a row. Image 6 is column 1,
        // row 1: u 0.75 to 1 and v 0.625 to 0.75.
        const int32_t column = (image - 3) % 2, row = (image - 3) / 2;
        uMin = column * 0.25f + 0.5f + hx, uMax = (column + 1) * 0.25f + 0.5f - hx;
        vMin = row * 0.125f + 0.5f + hy, vMax = (row + 1) * 0.125f + 0.5f - hy;
        return;
    }
    // The grid has layout - 1 cells a side, at least 1 to avoid dividing by zero. For layout 5
    // that is 4 x 4, so image 6 is column 2, row 1: u 0.5 to 0.75, v 0.25 to 0.5.
    const int32_t cells = std::max(layout - 1, 1);
    const int32_t column = image % cells, row = image / cells;
    uMin = float(column) / cells + hx, uMax = float(column + 1) / cells - hx;
    vMin = float(row) / cells + hy, vMax = float(row + 1) / cells - hy;
}

// Runs inside a geometry job and reads only the block and its elements. A directional flare is
// placed against the light's forward direction, scaled by twice the near plane distance, and
// turned without the camera's translation. The output must have room for 4 x elementCount
// vertices.
void FlareManager::WriteFlareQuads(const FlareDrawBlock& block, FlareVertex* out)
{
    // Stereo cameras do not exist in this engine: every flare is built in view space.
    const Vector3f p = block.directional ? MultiplyVector3(block.worldToCamera, -(block.position * block.doubleNear)) : MultiplyPoint3(block.worldToCamera, block.position);
    const float d = std::sqrt(p.x * p.x + p.y * p.y);
    // The unit direction from the screen centre to the flare, which turns rotating elements. At
    // the centre it has no direction, so a fixed one avoids dividing by zero.
    const Vector2f axis = d > 1e-5f ? Vector2f(p.x / d, p.y / d) : Vector2f(1.0f, 0.0f);
    float b = block.brightness;
    if (block.useFog)
        b *= std::exp(-(block.fogDensity * p.z) * (block.fogDensity * p.z));
    const float display = LinearToGammaSpace(b);
    for (int32_t e = 0; e < block.elementCount; ++e)
    {
        const FlareElement& element = block.elements[e];
        float u0, u1, v0, v1;
        GetElementRect(block.textureLayout, element.imageIndex, block.halfTexel, u0, u1, v0, v1);
        const Vector2f A(u0, 1.0f - v0), B(u1, 1.0f - v1);
        // The size grows with depth, which cancels perspective and keeps the element equally large
        // on screen: size 10 at depth 50 reaches 5 units from the centre to each side.
        float w = p.z * element.size * 0.01f;
        if (element.zoom)
            w *= b;
        // Unrotated, both offsets are equal and give an upright square. Rotated, the corners lie
        // along the axis and across it; 1.4, roughly the square root of 2, keeps the quad about
        // the same size.
        const float a = element.rotate ? 1.4f * w * axis.x : w;
        const float bb = element.rotate ? 1.4f * w * axis.y : w;
        ColorRGBAf c = element.color;
        // Elements tinted by the light dim with brightness only when fade is set; untinted ones
        // always dim.
        if (element.useLightColor)
        {
            c = ColorRGBAf(c.r * block.color.r, c.g * block.color.g, c.b * block.color.b, c.a * block.color.a);
            if (element.fade)
                c = ColorRGBAf(c.r * display, c.g * display, c.b * display, c.a * display);
        }
        else
            c = ColorRGBAf(c.r * display, c.g * display, c.b * display, c.a * display);
        PackedColorRGBA packed(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
        // Colours are worked out in gamma space and converted last. Alpha is coverage, not colour,
        // so it stays as it is.
        if (block.linear)
            packed = PackedColorRGBA(LinearizedByte(packed.r), LinearizedByte(packed.g), LinearizedByte(packed.b), packed.a);
        // Position 0 is on the flare, 1 at the screen centre and 2 mirrored beyond it. With p.x at
        // 4, position 0.5 gives 2.
        const float cx = (1.0f - element.position) * p.x, cy = (1.0f - element.position) * p.y;
        out[0] = { Vector3f(cx - a, cy - bb, p.z), packed, Vector2f(B.x, A.y) };
        out[1] = { Vector3f(cx + bb, cy - a, p.z), packed, A };
        out[2] = { Vector3f(cx + a, cy + bb, p.z), packed, Vector2f(A.x, B.y) };
        out[3] = { Vector3f(cx - bb, cy + a, p.z), packed, B };
        out += 4;
    }
}

void FlareManager::RenderFlares(const Camera& camera, ShaderPassContext& context, const Matrix4x4f& worldToCamera)
{
    // Reset before any early return, so a call that draws nothing reports 0.
    m_LastDrawCount = 0;
    // A material still on an earlier shader is not drawn with.
    bool current = m_Material != nullptr;
    if (GraphicsSettings* settings = GetGraphicsSettings())
        current = GetBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(kBuiltinShaderLensFlare), m_Material, 1);
    // Leaving here also skips the fading below, so brightness stands still while nothing can be
    // drawn.
    if (!current || !IsGfxDevice())
        return;
    Shader* shader = m_Material->GetShader();
    const int32_t subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    const RenderSettings* scene = GetRenderSettings();
    // Density 0 turns the fog factor into exp(0), which is 1, so disabled fog needs no flag of its
    // own.
    const float fogDensity = scene != nullptr && scene->m_Fog ? scene->m_FogDensity : 0.0f;
    const TimeManager* time = GetTimeManager();
    // Outside play a full second is used: at the default fadeSpeed of 3 the step is 3, or 1.5
    // downwards, so brightness reaches its target in one call.
    UpdateOcclusionAndFading(camera, IsPlaying() ? (time != nullptr ? time->GetDeltaTime() : 0.0f) : 1.0f);
    const dynamic_array<float>* brightness = GetBrightness(camera.GetInstanceID());
    if (m_Flares.empty() || brightness == nullptr)
        return;

    Matrix4x4f cameraToWorld;
    InvertMatrixGaussJordan(worldToCamera, &cameraToWorld);
    const FlareAssetResolver resolve = m_Resolver != nullptr ? m_Resolver : ResolveNothing;
    dynamic_array<FlareToDraw> flares(kMemTempJobAlloc);
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareRecord& record = m_Flares[i];
        FlareAsset asset;
        // Fully faded flares are dropped before the resolver is asked. A flare is also skipped if
        // its asset lacks a texture or elements, so each block kept has at least one quad.
        if (!record.used || (*brightness)[i] <= 0.0f || !resolve(record.flare, asset) || asset.texture == nullptr || asset.elements == nullptr || asset.elementCount <= 0)
            continue;
        FlareToDraw flare {};
        FlareDrawBlock& block = flare.block;
        block.worldToCamera = worldToCamera;
        block.cameraToWorld = cameraToWorld;
        // A strength of 0.8 on a half-faded flare gives 0.4.
        block.brightness = record.brightness * (*brightness)[i];
        block.color = record.color;
        block.textureLayout = asset.textureLayout;
        block.fogDensity = fogDensity;
        block.doubleNear = 2.0f * camera.GetNear();
        block.directional = record.directional;
        block.useFog = asset.useFog;
        block.linear = GetActiveColorSpace() == kFlareLinearColorSpace ? 1 : 0;
        block.position = record.position;
        const Vector2f texel = asset.texture->GetTexelSize();
        block.halfTexel = Vector2f(texel.x * 0.5f, texel.y * 0.5f);
        // Only the pointer is copied. The geometry jobs may run after this function returns, so
        // the resolver's element array has to outlive them.
        block.elements = asset.elements;
        block.elementCount = asset.elementCount;
        flare.texture = asset.texture;
        flares.push_back(flare);
    }
    if (flares.empty())
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space, so both matrices must be identity or the camera
    // transform would be applied twice.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    FastPropertyName flareTexture;
    flareTexture.Init("_FlareTexture");
    // The channels must match the members of FlareVertex: position, colour and texture coordinate.
    VertexDeclaration* declaration = GetGUIVertexFormat().GetVertexDeclaration(device, (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0));
    // Runs of flares sharing a texture draw together: one geometry job per flare, one draw.
    for (size_t first = 0; first < flares.size();)
    {
        // Only neighbours in slot order are joined: textures A, A, B, A make three draws, not two.
        size_t end = first + 1;
        while (end < flares.size() && flares[end].texture == flares[first].texture)
            ++end;
        const size_t count = end - first;
        // One block of job memory: the header, the device's records, then the flares' blocks.
        uint8_t* jobData = static_cast<uint8_t*>(AllocateWithLabel(sizeof(FlareJobHeader) + count * (sizeof(DynamicVBOGeometryJobRecord) + sizeof(FlareDrawBlock)),
            alignof(FlareJobHeader), kMemTempJobAlloc, 0, __FILE__, __LINE__));
        FlareJobHeader& header = *new (jobData) FlareJobHeader();
        DynamicVBOGeometryJobRecord* records = reinterpret_cast<DynamicVBOGeometryJobRecord*>(jobData + sizeof(FlareJobHeader));
        // Header and records are 32 bytes each, so the blocks begin at 32 x (1 + count), for
        // instance byte 96 for two flares.
        FlareDrawBlock* blocks = reinterpret_cast<FlareDrawBlock*>(records + count);
        header.blocks = blocks;
        // The draw names its vertices itself: the records may be filled later, on the render thread.
        DrawBuffersRange range;
        range.topology = kPrimitiveQuads;
        for (size_t i = 0; i < count; ++i)
        {
            // Copied out of the local list, which is gone when this function returns, while the
            // jobs may still have to read the blocks.
            new (&blocks[i]) FlareDrawBlock(flares[first + i].block);
            new (&records[i]) DynamicVBOGeometryJobRecord();
            // Must agree with the 4 vertices per element that WriteFlareQuads writes: 6 elements
            // need 24.
            records[i].vertexCount = uint32_t(4 * flares[first + i].block.elementCount);
            records[i].vertexStride = sizeof(FlareVertex);
            range.vertexCount += int32_t(records[i].vertexCount);
        }
        DynamicVBOChunkHandle chunk;
        // From here the job memory belongs to the device, which releases it through
        // FreeFlareJobData; it must not be freed or read here any more.
        device.ScheduleDynamicVBOGeometryJobs(BuildFlareGeometry, FreeFlareJobData, nullptr, records, int32_t(count), kPrimitiveQuads, &chunk);
        DynamicVBO* vbo = device.GetDynamicVBO();
        // Without a buffer or a valid chunk this run is not drawn, but the loop still goes on to
        // the next one.
        if (vbo != nullptr && chunk.chunkId != DynamicVBOChunkHandle::kInvalidChunk)
        {
            // Every flare in the run has this texture, so the first one's serves for all. It is
            // set ahead of SetPass so that the pass is applied with it.
            context.properties.SetTexture(ShaderTexturePropertyName(flareTexture.index), flares[first].texture);
            if (m_Material->SetPass(0, context, subShader) >= 0)
            {
                vbo->DrawChunk(chunk, declaration, &range, 1);
                ++m_LastDrawCount;
            }
        }
        first = end;
    }
    // Nothing returns between saving the matrices and this point; an early exit added in the loop
    // would leave the device on identity.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
