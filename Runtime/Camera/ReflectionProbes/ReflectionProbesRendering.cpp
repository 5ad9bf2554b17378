// The real-time half of the reflection-probe manager: refresh queues, time slicing, pooled
// intermediate textures, the captures through the hidden camera and the publishing of results.

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const uint32_t kProbeObjectHideFlags = 61;
const int32_t kReflectionCameraType = 16;
const int32_t kTextureDimension2D = 2;
const int32_t kTextureDimensionCube = 4;
const int32_t kTrilinearFilter = 2;
const uint32_t kRenderFlagsPlanarCapture = 4;

// A count, not a flag, so that one scope ending inside another leaves the outer one's mark in
// place. Only the cube capture raises it; CapturePlanar does not.
int32_t s_ReflectionProbeRenderDepth = 0;

// Raised for the length of a cube capture, on every way out.
struct ScopedProbeRenderDepth
{
    ScopedProbeRenderDepth() { ++s_ReflectionProbeRenderDepth; }
    ~ScopedProbeRenderDepth() { --s_ReflectionProbeRenderDepth; }
};

// The quality level's shadow distance swapped for the probe's while a capture renders.
struct ScopedShadowDistance
{
    // The old distance is read before it is overwritten, and the destructor puts it back on every
    // way out. Without quality settings both ends do nothing.
    explicit ScopedShadowDistance(float distance) : settings(GetQualitySettings())
    {
        if (settings == nullptr)
            return;
        previous = settings->GetShadowDistance();
        settings->SetShadowDistance(distance);
    }
    ~ScopedShadowDistance()
    {
        if (settings != nullptr)
            settings->SetShadowDistance(previous);
    }
    QualitySettings* settings;
    float previous = 0.0f;
};

int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The count is limited to 1 to 5, so a stored 0 gives 1 and a 9 gives 5. A full update therefore
// makes at least one pass, and Capture can test for exactly 1 to pick its single-bounce path.
int32_t ReflectionBounces()
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? std::clamp(settings->m_ReflectionBounces, 1, 5) : 1;
}

// Missing quality settings count as off, which makes ProcessQueues leave its queues untouched.
bool RealtimeProbesEnabled()
{
    const QualitySettings* settings = GetQualitySettings();
    return settings != nullptr && settings->GetCurrent().realtimeReflectionProbes;
}

bool CanRenderProbeMips()
{
    return GetGraphicsCaps().hasRenderTextureMips;
}

// The edge length a probe's textures get, warned about each time it is clamped.
int32_t ProbeEdgeLength(const ReflectionProbe& probe, bool warn)
{
    const int32_t minimum = ReflectionProbes::GetMinResolution();
    const int32_t maximum = ReflectionProbes::GetMaxResolution();
    // Only the two ends are corrected: 8 becomes 16 and 4096 becomes 2048, while 100 stays 100 and
    // is not rounded to a power of two.
    if (probe.m_Resolution < minimum)
    {
        if (warn)
            LogFormatted(kLogModeScriptingWarning, probe.GetInstanceID(), __LINE__,
                "The minimum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.", minimum,
                probe.GetName());
        return minimum;
    }
    if (probe.m_Resolution > maximum)
    {
        if (warn)
            LogFormatted(kLogModeScriptingWarning, probe.GetInstanceID(), __LINE__,
                "The maximum cubemap resolution is %d. The reflection probe '%s' will use this resolution instead when baking the cubemap.", maximum,
                probe.GetName());
        return maximum;
    }
    return probe.m_Resolution;
}

ReflectionProbeRecordKey MakeRecordKey(const ReflectionProbe& probe)
{
    ReflectionProbeRecordKey key;
    key.type = probe.m_Type;
    // The clamped length goes into the key, so probes asking for 8 and 16 can share a record. No
    // warning here, because the key is built on every pool lookup; CreateProbeTexture warns when
    // it makes a texture.
    key.edgeLength = ProbeEdgeLength(probe, false);
    key.hdr = probe.IsHDREffective();
    key.colorSpace = GetActiveColorSpace();
    // This has to stay the same test as the one CreateProbeTexture passes to SetSRGB, or a pooled
    // record would be lent out under a key that does not describe its textures.
    key.sRGB = key.colorSpace == 1 && !key.hdr;
    return key;
}

Transform* ProbeTransform(const ReflectionProbe& probe)
{
    GameObject* gameObject = probe.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}

// The background as an 8-bit colour would hold it, opaque.
ColorRGBAf CaptureBackground(const ColorRGBAf& color)
{
    // For example 0.5 * 255 = 127.5 rounds to 128 and comes back as about 0.502, and 1.7 is
    // clamped to 1. The incoming alpha is ignored.
    auto quantize = [](float value) { return std::round(std::clamp(value, 0.0f, 1.0f) * 255.0f) / 255.0f; };
    return ColorRGBAf(quantize(color.r), quantize(color.g), quantize(color.b), 1.0f);
}

// One camera serves all probes, so each capture must set these again; a value left out would
// linger from the probe captured before.
void SetUpCaptureCamera(Camera& camera, const ReflectionProbe& probe)
{
    camera.SetNear(probe.m_NearClip);
    camera.SetFar(probe.m_FarClip);
    camera.SetClearFlags(probe.m_ClearFlags);
    camera.SetBackgroundColor(CaptureBackground(probe.m_BackGroundColor));
    camera.SetCullingMask(probe.m_CullingMask);
}

void DestroyRecord(ReflectionProbeRenderRecord* record, bool destroyTextures)
{
    // The record itself is freed either way; the flag decides only about the textures. Either
    // pointer may be null, since CreateProbeTexture can fail. No probe may still hold the record,
    // as its pointer would dangle.
    if (destroyTextures && record->ownsTextures != 0)
    {
        for (RenderTexture* texture : { record->textureA, record->textureB })
        {
            if (texture != nullptr)
                Object::DestroySingleObject(texture);
        }
    }
    DeleteObjectWithLabel(record, kMemRenderer);
}
}

int32_t GetReflectionProbeRenderDepth()
{
    return s_ReflectionProbeRenderDepth;
}

void ReflectionProbes::ScheduleOp(int32_t kind, ReflectionProbe& probe, uint32_t faceMask)
{
    // The queues hold plain pointers that ExecuteOp dereferences without a check, so only
    // registered probes may enter, and a probe that leaves must have its steps dropped.
    if (!IsRegistered(probe))
        return;
    // This is false for the whole of ProcessQueues, so a request made by a script during a capture
    // ends here and cannot grow the queue being walked.
    if (!m_CanSchedule)
    {
        LogFormatted(kLogModeScriptingWarning, probe.GetInstanceID(), __LINE__,
            "Reflection Probe '%s' cannot schedule a refresh at this point. Recursive rendering has been detected.", probe.GetName());
        return;
    }
    const ReflectionProbeRenderOp op { &probe, faceMask, kind };
    // Sliced steps are appended without a duplicate check, because one update consists of several
    // of them that must run in the order they were queued. The pending mark below is set only for
    // full updates.
    if (kind != kReflectionProbeOpFullUpdate)
    {
        m_TimeSlicedQueue.push_back(op);
        return;
    }
    const bool queued = std::any_of(m_ImmediateQueue.begin(), m_ImmediateQueue.end(), [&probe](const ReflectionProbeRenderOp& other) {
        return other.probe == &probe && other.kind == kReflectionProbeOpFullUpdate;
    });
    // Two full-update requests before the next processing leave one op in the queue, and the probe
    // is marked as pending both times.
    if (!queued)
        m_ImmediateQueue.push_back(op);
    probe.SetRefreshPending(true);
}

void ReflectionProbes::DropProbeOps(const ReflectionProbe& probe)
{
    auto ofProbe = [&probe](const ReflectionProbeRenderOp& op) { return op.probe == &probe; };
    // Removal keeps the remaining ops in their order, which matters for the sliced steps: another
    // probe's capture must still come before its convolution.
    m_ImmediateQueue.erase(std::remove_if(m_ImmediateQueue.begin(), m_ImmediateQueue.end(), ofProbe), m_ImmediateQueue.end());
    m_TimeSlicedQueue.erase(std::remove_if(m_TimeSlicedQueue.begin(), m_TimeSlicedQueue.end(), ofProbe), m_TimeSlicedQueue.end());
}

void ReflectionProbes::Update()
{
    // Copied first: a refresh may not change the list, but a script reached from it might.
    dynamic_array<ReflectionProbe*> everyFrame(kMemTempAlloc);
    for (ReflectionProbe* probe : m_Probes)
    {
        if (probe->m_RefreshMode == kReflectionProbeRefreshEveryFrame && probe->m_Mode == kReflectionProbeRealtime)
            everyFrame.push_back(probe);
    }
    // Requests come first because ProcessQueues refuses new ones while it runs; a full update
    // queued here can already run in this same call. The rebuild in between gives the probes
    // current slots, which FinishUpdate later writes through.
    for (ReflectionProbe* probe : everyFrame)
        probe->RenderProbe(probe->m_TimeSlicingMode);
    RebuildProbeData();
    ProcessQueues();
}

// An op turned away here stays in the immediate queue and is asked again at the next processing.
// The time-sliced queue does not consult this.
bool ReflectionProbes::MayRenderNow(const ReflectionProbeRenderOp& op) const
{
    // Probes refreshed on awake wait for the GI data; without a GI module there is none to wait for.
    if (op.probe->m_RefreshMode != kReflectionProbeRefreshOnAwake)
        return true;
    IEnlighten* gi = GetIEnlighten();
    return gi == nullptr || gi->AreSystemsDataReady();
}

bool ReflectionProbes::ProcessQueues()
{
    const int32_t enabled = RealtimeProbesEnabled() ? 1 : 0;
    if (m_CachedRealtimeSetting != enabled)
        m_CachedRealtimeSetting = enabled;
    // Leaving before scheduling is switched off means requests are still accepted while real-time
    // probes are disabled, and they run once the setting returns.
    if (enabled == 0)
        return false;

    m_CanSchedule = false;
    bool completed = false;
    // An op may make a probe leave (a script destroys it during a capture), which drops its other
    // ops from the queues: walk by index over what is left.
    for (size_t i = 0; i < m_ImmediateQueue.size();)
    {
        // Taken as a copy, since the erase below and any DropProbeOps during the op would
        // invalidate a reference into the queue.
        const ReflectionProbeRenderOp op = m_ImmediateQueue[i];
        if (!MayRenderNow(op))
        {
            ++i;
            continue;
        }
        // Erased before it runs, so the index already points at the next op. With A, B, C queued
        // and B still waiting: A is erased and run at 0, B is passed over, C is erased and run at
        // 1, and B alone remains.
        m_ImmediateQueue.erase(m_ImmediateQueue.begin() + static_cast<std::ptrdiff_t>(i));
        ExecuteOp(op);
        completed = true;
    }
    // At most one sliced step runs per call, which spreads the cost: three queued steps need three
    // calls. Only the completing step counts towards the result, because the earlier ones publish
    // nothing.
    if (!m_TimeSlicedQueue.empty())
    {
        const ReflectionProbeRenderOp op = m_TimeSlicedQueue.front();
        m_TimeSlicedQueue.pop_front();
        ExecuteOp(op);
        completed = completed || op.kind == kReflectionProbeOpComplete;
    }
    m_CanSchedule = true;
    return completed;
}

void ReflectionProbes::ExecuteOp(const ReflectionProbeRenderOp& op)
{
    ReflectionProbe& probe = *op.probe;
    switch (op.kind)
    {
        case kReflectionProbeOpCapture:
            Capture(probe, op.faceMask);
            break;
        case kReflectionProbeOpConvolveFirstMip:
            Convolve(probe, false);
            break;
        case kReflectionProbeOpComplete:
            Convolve(probe, true);
            break;
        case kReflectionProbeOpFullUpdate:
        {
            const int32_t bounces = ReflectionBounces();
            // Each bounce ends by publishing, so the next capture can see the result of the one
            // before; 3 bounces mean 3 captures and 6 Convolve calls. Registration is tested again
            // after the capture because a script run by it may have removed the probe.
            for (int32_t bounce = 0; bounce < bounces && IsRegistered(probe); ++bounce)
            {
                Capture(probe, kReflectionProbeAllFaces);
                if (!IsRegistered(probe))
                    break;
                Convolve(probe, false);
                Convolve(probe, true);
            }
            break;
        }
        default:
            break;
    }
}

void ReflectionProbes::Capture(ReflectionProbe& probe, uint32_t faceMask)
{
    // Read once, so that the blackout here and the rebuild at the end stay paired even if the
    // setting changes during the capture.
    const bool oneBounce = ReflectionBounces() == 1;
    if (oneBounce)
    {
        // Probes must not see each other in a single bounce.
        for (ReflectionProbe* other : m_Probes)
        {
            if (other->m_Type == kReflectionProbeCube)
                SetProbeTexture(*other, nullptr);
        }
    }
    ReflectionProbeRenderRecord* record = GetOrCreateRenderRecord(probe);
    // The texture is null when it could not be created, for example without a graphics device. The
    // step then renders nothing, but the rebuild below must still happen.
    if (record != nullptr && record->textureA != nullptr)
    {
        if (probe.m_Type == kReflectionProbeCube)
            CaptureCube(probe, record->textureA, faceMask, probe.m_UseOcclusionCulling);
        else if (probe.m_Type == kReflectionProbePlanar)
            CapturePlanar(probe, record->textureA, probe.m_UseOcclusionCulling);
    }
    // Undoes the blackout by filling the slots from the probes again. With more bounces the slots
    // were never blanked, so the probes show up in each other's captures.
    if (oneBounce)
        RebuildProbeData();
}

void ReflectionProbes::Convolve(ReflectionProbe& probe, bool complete)
{
    if (!IsRegistered(probe))
        return;
    ReflectionProbeRenderRecord* record = GetOrCreateRenderRecord(probe);
    // The first step covers mip 1 alone, the completing one starts at mip 2 and passes -1 as its
    // end. Textures without mips have nothing to filter, but completing still publishes the plain
    // capture.
    if (record != nullptr && record->textureA != nullptr && record->textureA->HasMipMap())
        ConvolveCubemap(record->textureA, record->textureB, 1, kReflectionProbeAllFaces, complete ? 2 : 1, complete ? -1 : 1, complete);
    // Has to come last, because it hands the record back to the pool and another probe may then
    // overwrite its textures.
    if (complete)
        FinishUpdate(probe);
}

ReflectionProbeRenderRecord* ReflectionProbes::GetOrCreateRenderRecord(ReflectionProbe& probe)
{
    // Every step of an update gets the same record, so the convolution finds what the capture
    // drew. The key is not compared again, so a resolution changed midway takes effect with the
    // next record.
    if (ReflectionProbeRenderRecord* borrowed = probe.GetRenderRecord())
        return borrowed;
    const ReflectionProbeRecordKey key = MakeRecordKey(probe);
    ReflectionProbeRenderRecord* record = nullptr;
    for (ReflectionProbeRenderRecord* pooled : m_RenderRecords)
    {
        if (pooled->free != 0 && pooled->key == key)
        {
            record = pooled;
            break;
        }
    }
    if (record == nullptr)
    {
        // The pool owns the record from here on and the probe only borrows it. It is kept even
        // when its textures came back null, which is why callers test textureA before using it.
        record = NewObjectWithLabel<ReflectionProbeRenderRecord>(kMemRenderer);
        record->key = key;
        record->ownsTextures = 1;
        const bool mipMaps = CanRenderProbeMips();
        record->textureA = CreateProbeTexture(probe, mipMaps);
        record->textureB = CreateProbeTexture(probe, mipMaps);
        m_RenderRecords.push_back(record);
    }
    record->free = 0;
    probe.SetRenderRecord(record);
    return record;
}

void ReflectionProbes::ReleaseRenderRecord(ReflectionProbe& probe)
{
    // Nothing is destroyed here: the record stays in the pool for the next probe with an equal key
    // until PurgeFreeRecords removes it. A probe without a record is fine.
    if (ReflectionProbeRenderRecord* record = probe.GetRenderRecord())
        record->free = 1;
    probe.SetRenderRecord(nullptr);
}

void ReflectionProbes::PurgeFreeRecords(bool destroyTextures)
{
    size_t kept = 0;
    // Compacts in place: the write position never passes the read position, so no unread entry is
    // overwritten. Free, used, free, used leaves the two used records in slots 0 and 1 with kept
    // at 2.
    for (ReflectionProbeRenderRecord* record : m_RenderRecords)
    {
        if (record->free != 0)
            DestroyRecord(record, destroyTextures);
        else
            m_RenderRecords[kept++] = record;
    }
    m_RenderRecords.resize_uninitialized(kept);
}

RenderTexture* ReflectionProbes::CreateProbeTexture(ReflectionProbe& probe, bool mipMaps)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const bool hdr = probe.IsHDREffective();
    const int32_t colorFormat = hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    const int32_t edgeLength = ProbeEdgeLength(probe, true);
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->SetHideFlags(kProbeObjectHideFlags);
    texture->SetName(probe.GetName());
    texture->SetWidth(edgeLength);
    texture->SetHeight(edgeLength);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(0);
    texture->SetDimension(probe.m_Type == kReflectionProbeCube ? kTextureDimensionCube : kTextureDimension2D);
    texture->SetSRGB(GetActiveColorSpace() == 1 && !hdr);
    texture->SetMipMap(mipMaps);
    // The convolution writes the mips itself, so automatic generation stays off and cannot replace
    // them.
    texture->SetAutoGenerateMips(false);
    if (mipMaps)
        texture->SetFilterMode(kTrilinearFilter);
    texture->SetAnisoLevel(0);
    // Comes after the setters, since they describe the texture that is allocated here.
    texture->Create();
    return texture;
}

Camera* ReflectionProbes::GetCaptureCamera()
{
    // Held by instance ID, not by pointer, so a camera destroyed elsewhere is looked up as gone
    // instead of leaving a dangling pointer.
    if (Camera* camera = dynamic_cast<Camera*>(Object::IDToPointer(m_CaptureCamera)))
        return camera;
    GameObject* gameObject = CreateGameObjectWithHideFlags("Reflection Probes Camera", true, kProbeObjectHideFlags, "Camera", nullptr);
    Camera* camera = gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord)) : nullptr;
    // The stored ID is left alone on failure, so the next call tries again.
    if (camera == nullptr)
        return nullptr;
    m_CaptureCamera = camera->GetInstanceID();
    // Disabled, so the render manager never renders it on its own.
    camera->SetEnabled(false);
    camera->SetCameraType(kReflectionCameraType);
    return camera;
}

void ReflectionProbes::CaptureCube(ReflectionProbe& probe, RenderTexture* texture, uint32_t faceMask, bool useOcclusionCulling)
{
    if (texture == nullptr)
        return;
    Camera* camera = GetCaptureCamera();
    Transform* probeTransform = ProbeTransform(probe);
    if (camera == nullptr || probeTransform == nullptr)
        return;
    // The colour may be thrown away only when all six faces are redrawn, which is mask 63. With a
    // mask such as 1, the other five faces still hold what earlier sliced steps drew.
    RenderTexture::DiscardContentsIfCreated(texture, faceMask == kReflectionProbeAllFaces, true);
    Transform* cameraTransform = camera->GetGameObjectPtr()->QueryTransform();
    // Cube faces follow the world axes whatever the probe's rotation. The reset is needed because
    // a planar capture may have turned the shared camera, just as the next line undoes its
    // orthographic mode.
    cameraTransform->SetRotation(Quaternionf::identity);
    camera->SetOrthographic(false);
    camera->SetOcclusionCulling(useOcclusionCulling);
    // Follows the target's own format, so the camera and the texture it draws into agree.
    camera->SetHDR(IsHDRRenderTextureFormat(texture->GetDescriptor().colorFormat));
    ScopedProbeRenderDepth depth;
    cameraTransform->SetPosition(probeTransform->GetPosition());
    ScopedShadowDistance shadowDistance(probe.m_ShadowDistance);
    SetUpCaptureCamera(*camera, probe);
    camera->SetAspect(1.0f);
    camera->RenderToCubemap(texture, static_cast<int32_t>(faceMask));
}

void ReflectionProbes::CapturePlanar(ReflectionProbe& probe, RenderTexture* texture, bool useOcclusionCulling)
{
    if (texture == nullptr)
        return;
    Camera* camera = GetCaptureCamera();
    Transform* probeTransform = ProbeTransform(probe);
    if (camera == nullptr || probeTransform == nullptr)
        return;
    // Without scale the columns are unit axes: column 1 is up, column 2 forward and column 3 the
    // position. The scale is read separately below for the view's size.
    const Matrix4x4f pose = probeTransform->GetLocalToWorldMatrixNoScale();
    const Vector3f up(pose.Get(0, 1), pose.Get(1, 1), pose.Get(2, 1));
    const Vector3f forward(pose.Get(0, 2), pose.Get(1, 2), pose.Get(2, 2));
    const Vector3f translation(pose.Get(0, 3), pose.Get(1, 3), pose.Get(2, 3));
    Transform* cameraTransform = camera->GetGameObjectPtr()->QueryTransform();
    // The camera stands one near distance along forward and looks back, so its near plane passes
    // through the probe. For a probe at the origin facing +z with a near clip of 0.3, it sits at z
    // = 0.3 and looks towards -z.
    cameraTransform->SetPosition(translation + forward * probe.m_NearClip);
    Quaternionf rotation = Quaternionf::identity;
    if (LookRotationToQuaternion(-forward, -up, &rotation))
        cameraTransform->SetRotation(rotation);
    ScopedShadowDistance shadowDistance(probe.m_ShadowDistance);
    SetUpCaptureCamera(*camera, probe);
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    camera->SetOrthographic(true);
    const Vector3f scale = probeTransform->GetWorldScaleLossy();
    // Orthographic size is half the view's height, so a scale of (4, 2, 1) gives size 2 and aspect
    // 2, a view 8 wide and 4 high. The floor of 0.01 keeps a zero or negative scale from producing
    // an empty view or a division by zero.
    camera->SetOrthographicSize(std::max(scale.y, 0.01f));
    camera->SetAspect(std::max(scale.x, 0.01f) / std::max(scale.y, 0.01f));
    camera->SetOcclusionCulling(useOcclusionCulling);
    camera->SetupRenderTarget(texture);
    camera->StandaloneRender(kRenderFlagsPlanarCapture, nullptr, nullptr);
}

void ReflectionProbes::FinishUpdate(ReflectionProbe& probe)
{
    // Read without creating one: a completion that has no record still marks the probe as updated
    // but copies nothing.
    ReflectionProbeRenderRecord* record = probe.GetRenderRecord();
    RenderTexture* output = probe.GetRealtimeTexture();
    // Made at the first completion and then reused, so later updates write into the same texture
    // object.
    if (output == nullptr)
    {
        output = CreateProbeTexture(probe, CanRenderProbeMips());
        probe.SetRealtimeTexture(output);
    }
    if (output != nullptr)
    {
        // Blending a cube with itself gives that cube, which turns the blend into a plain copy,
        // mips included where the convolution filled them.
        if (record != nullptr && record->textureA != nullptr)
            BlendCubemap(record->textureA, record->textureA, output, 1.0f);
        output->IncrementUpdateCount();
    }
    probe.m_RealtimeTextureValid = true;
    probe.SetRefreshPending(false);
    probe.SetLastUpdatedFrame(CurrentFrame());
    // Needs the texture and the valid mark set above, since the slot is rewritten from the probe's
    // state. A probe without a slot has index -1 and is skipped.
    WriteProbeData(probe, probe.GetDataIndex());
    probe.SetDirty(false);
    ReleaseRenderRecord(probe);
}

void ReflectionProbes::ReleaseRenderingResources(bool destroyTextures)
{
    // Records still lent to a probe survive this; they can go only in a purge after their probe
    // has released them.
    PurgeFreeRecords(destroyTextures);
    if (Object* camera = Object::IDToPointer(m_CaptureCamera))
    {
        // The whole object made for the camera is destroyed, not just the component, so no empty
        // hidden object stays behind. Clearing the ID lets GetCaptureCamera build a new one when
        // needed.
        if (GameObject* gameObject = static_cast<Camera*>(camera)->GetGameObjectPtr())
            DestroyObjectImmediate(gameObject);
    }
    m_CaptureCamera = 0;
}
