/*
 * Groups cameras that draw to the same place into stacks and decides where each stack renders.
 * BuildCameraStacks merges the needs of neighbouring cameras, and CameraStackState::Setup copies
 * them and picks a target kind once. GetTarget, GetEffectsTarget and GetResolveTarget then answer
 * from that kind and the current camera. The intermediate and the built-in temporaries are
 * borrowed from the render buffer manager on demand and held until ReleaseTemporaries, so a state
 * should be reset before it takes on another stack.
 */
#include "Runtime/Camera/CameraStack.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Graphics formats of the half-float and packed-float intermediates.
const int32_t kGraphicsFormatHalfRGBA = 48;
const int32_t kGraphicsFormatPackedFloat = 74;
// Render-texture formats.
const int32_t kRenderTextureHalf = 2;
const int32_t kRenderTexturePackedFloat = 22;
const int32_t kRenderTextureDefaultColor = 7;
// ChooseTargetKind lets an HDR stack draw straight into this format, although
// IsFloatRenderTextureFormat does not list it.
const int32_t kRenderTextureFormat9 = 9;
const int32_t kFormatUsageRenderIndex = 3;
// The renderer whose deferred path cannot take an HDR intermediate.
const int32_t kRendererNoDeferredHDR = 8;
// Auto mips, sRGB and vertical flip: how a stack's intermediate is made.
const uint32_t kIntermediateFlags = 0x86;

bool IsRenderable(int32_t graphicsFormat)
{
    return GetGraphicsCaps().IsFormatSupported(graphicsFormat, kFormatUsageRenderIndex, 0);
}

bool IsDeferredPath(int32_t path)
{
    return path == 2 || path == 3;
}

// Zero or less means no depth, 1 gives 16 bits, and 2 or more gives 24.
int32_t DepthBitsOfKind(int32_t depthKind)
{
    return depthKind <= 0 ? 0 : (depthKind == 1 ? 16 : 24);
}
}

// Without a settings object the answer is no HDR.
bool TierUsesHDR()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).useHDR != 0;
}

bool CameraTargetDescription::SharesStackWith(const CameraTargetDescription& other) const
{
    // Viewports must match exactly, with no tolerance. The colour surfaces are compared as
    // pointers over all slots, so two cameras match only if they name the same surface objects in
    // the same order.
    return viewport.x == other.viewport.x && viewport.y == other.viewport.y && viewport.width == other.viewport.width
        && viewport.height == other.viewport.height && targetTexture == other.targetTexture
        && std::memcmp(colorSurfaces, other.colorSurfaces, sizeof(colorSurfaces)) == 0 && depthSurface == other.depthSurface
        && reserved == other.reserved && stereoEnabled == other.stereoEnabled;
}

// A camera is compared only with the stack before it, so targets A, B, A give three stacks and the
// caller's order decides the grouping. Null and disabled cameras are skipped without ending a run.
void BuildCameraStacks(const dynamic_array<Camera*>& cameras, dynamic_array<CameraStack>& stacks)
{
    stacks.clear();
    const bool deviceDynamicResolution = GetGraphicsCaps().hasDynamicResolution;
    for (Camera* camera : cameras)
    {
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        const CameraTargetDescription description = camera->GetTargetDescription();
        if (stacks.empty() || !description.SharesStackWith(stacks.back().description))
        {
            stacks.emplace_back(kMemDynamicArray);
            // The first camera's description stands for the whole stack.
            stacks.back().description = description;
        }
        CameraStack& stack = stacks.back();
        stack.cameras.push_back(camera->GetInstanceID());
        // The needs are merged with OR: one camera that wants an intermediate, HDR or a deferred
        // path turns it on for every camera of the stack.
        stack.needsIntermediate |= camera->GetForceIntoRT() || camera->GetImageFilters().HasImageEffects();
        stack.hdr |= camera->GetHDR();
        stack.msaa |= camera->GetAllowMSAA();
        stack.dynamicResolution |= camera->GetAllowDynamicResolution() && deviceDynamicResolution;
        stack.deferred |= IsDeferredPath(camera->CalculateRenderingPath());
    }
    const int32_t samples = GetStackSampleCount();
    const bool tierHDR = TierUsesHDR();
    // This waits until all cameras are merged, because a later camera can still make its stack
    // deferred and so rule out multisampling for the earlier ones.
    for (CameraStack& stack : stacks)
    {
        if (stack.deferred || samples <= 1)
            stack.msaa = false;
        stack.hdr = stack.hdr && tierHDR;
    }
}

int32_t GetStackSampleCount()
{
    if (!GetGraphicsCaps().hasMultisampledRenderTargets)
        return 1;
    const QualitySettings* quality = GetQualitySettings();
    // A setting of 0 becomes 1, 4 stays 4, and 16 is cut to 8.
    return quality != nullptr ? std::clamp(quality->GetCurrent().antiAliasing, 1, 8) : 1;
}

// The tier's mode is tried first, then half float, then the default colour format. With mode 2 on
// a device that cannot render packed float but can render half float, the result is 2.
int32_t ChooseIntermediateFormat(bool hdr, bool deferred)
{
    // The device's existence is tested before it is asked for its renderer.
    const bool deviceRefusesHDR = deferred && IsGfxDevice() && GetGfxDevice().GetRenderer() == kRendererNoDeferredHDR;
    if (hdr && !deviceRefusesHDR)
    {
        const GraphicsSettings* settings = GetGraphicsSettings();
        if (settings != nullptr)
        {
            const TierGraphicsSettings& tier = settings->GetTierSettings(GetGraphicsCaps().activeTier);
            if (tier.useHDR != 0)
            {
                if (tier.hdrMode == 1 && IsRenderable(kGraphicsFormatHalfRGBA))
                    return kRenderTextureHalf;
                if (tier.hdrMode == 2 && IsRenderable(kGraphicsFormatPackedFloat))
                    return kRenderTexturePackedFloat;
                // Reached when the mode is neither 1 nor 2, or when the preferred format cannot be
                // rendered to.
                if (IsRenderable(kGraphicsFormatHalfRGBA))
                    return kRenderTextureHalf;
            }
        }
    }
    return kRenderTextureDefaultColor;
}

bool IsFloatRenderTextureFormat(int32_t format)
{
    switch (format)
    {
    case 2: case 11: case 12: case 13: case 14: case 15: case 22:
        return true;
    default:
        return false;
    }
}

bool IsDynamicScaleSurface(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceDynamicScale) != 0;
}

void ReleaseTemporaryTexture(PPtr<RenderTexture>& slot)
{
    // The slot resolves to null if the texture was already destroyed, and then there is nothing to
    // give back, but the slot is still emptied.
    if (RenderTexture* texture = slot)
        GetRenderBufferManager().ReleaseTempBuffer(texture);
    slot = PPtr<RenderTexture>();
}

// Stack state

Camera* CameraStackState::GetCurrentCamera() const
{
    return m_CurrentCamera;
}

bool CameraStackState::IsFirstCamera(const Camera& camera) const
{
    // Only ids are compared, so neither camera object has to be looked up.
    return camera.GetInstanceID() == m_FirstCamera.GetInstanceID();
}

bool CameraStackState::IsLastCamera(const Camera& camera) const
{
    return camera.GetInstanceID() == m_LastCamera.GetInstanceID();
}

RenderTexture* CameraStackState::GetIntermediate() const
{
    return m_Intermediate;
}

void CameraStackState::Reset()
{
    // The textures are returned first, while the slots still name them.
    ReleaseTemporaries();
    m_TargetKind = kTargetBackBuffer;
    m_CurrentCamera = m_FirstCamera = m_LastCamera = PPtr<Camera>();
    m_Description = CameraTargetDescription();
    m_EyeIndex = 0;
    m_NeedsIntermediate = m_HDR = m_Deferred = m_MSAA = m_DynamicResolution = m_FirstStack = m_HasCommandBuffers = false;
}

// Textures held from an earlier stack are not released here. GetTarget would hand out the old
// intermediate again, so call Reset or ReleaseTemporaries between stacks.
void CameraStackState::Setup(const CameraStack& stack, bool firstStack)
{
    m_NeedsIntermediate = stack.needsIntermediate;
    m_HDR = stack.hdr;
    m_Deferred = stack.deferred;
    m_MSAA = stack.msaa;
    m_DynamicResolution = stack.dynamicResolution;
    m_HasCommandBuffers = stack.hasCommandBuffers;
    m_Description = stack.description;
    m_FirstStack = firstStack;
    // A stack without cameras leaves both ends at id 0, which means none.
    m_FirstCamera.SetInstanceID(stack.cameras.empty() ? 0 : stack.cameras[0]);
    m_LastCamera.SetInstanceID(stack.cameras.empty() ? 0 : stack.cameras[stack.cameras.size() - 1]);
    m_CurrentCamera = m_FirstCamera;
    // Must come last, since the choice reads the description and flags assigned above.
    m_TargetKind = ChooseTargetKind();
}

// Applies the same rules as BuildCameraStacks to a single camera, which becomes first, last and
// current at once. The tier, the sample count and the deferred path limit its wishes right here.
void CameraStackState::SetupForCamera(Camera& camera)
{
    m_FirstStack = true;
    m_NeedsIntermediate = camera.GetForceIntoRT() || camera.GetImageFilters().HasImageEffects();
    m_HDR = camera.GetHDR() && TierUsesHDR();
    m_Deferred = IsDeferredPath(camera.CalculateRenderingPath());
    m_MSAA = !m_Deferred && camera.GetAllowMSAA() && GetStackSampleCount() > 1;
    m_DynamicResolution = camera.GetAllowDynamicResolution() && GetGraphicsCaps().hasDynamicResolution;
    m_HasCommandBuffers = false;
    m_Description = camera.GetTargetDescription();
    m_CurrentCamera = m_FirstCamera = m_LastCamera = PPtr<Camera>(&camera);
    m_TargetKind = ChooseTargetKind();
}

void CameraStackState::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = PPtr<Camera>(camera);
}

void CameraStackState::SetTargetTexture(RenderTexture* texture)
{
    // Only the description changes. The target kind chosen at setup stays, and under
    // kTargetTexture GetTarget resolves the new id on its next call.
    m_Description.targetTexture = texture != nullptr ? texture->GetInstanceID() : 0;
}

// A live target texture decides first, then explicit surfaces, then the back buffer. An HDR stack
// aimed at a texture of format 0 goes through an intermediate, while one aimed at format 2 draws
// into it directly.
int32_t CameraStackState::ChooseTargetKind() const
{
    if (const RenderTexture* target = PPtr<RenderTexture>(m_Description.targetTexture))
    {
        const int32_t format = target->GetResolvedColorFormat();
        if (!IsFloatRenderTextureFormat(format) && format != kRenderTextureFormat9 && m_HDR)
            return kTargetIntermediate;
        // Deferred stacks render with one sample, so they cannot draw straight into a multisampled
        // texture.
        if (m_Deferred && target->GetDescriptor().samples > 1)
            return kTargetIntermediate;
        return kTargetTexture;
    }
    // Deferred stacks take this branch even with explicit surfaces and always end up on an
    // intermediate. Multisampling alone does not ask for one.
    if (m_Deferred || m_Description.nonBackBufferColorCount == 0)
    {
        if (m_NeedsIntermediate || m_HDR || m_Deferred || m_DynamicResolution)
            return kTargetIntermediate;
        return kTargetBackBuffer;
    }
    return kTargetTexture;
}

RenderTexture* CameraStackState::GetTarget()
{
    switch (m_TargetKind)
    {
    case kTargetTexture:
        return PPtr<RenderTexture>(m_Description.targetTexture);
    case kTargetBackBuffer:
    case kTargetStereoEye:
        // No XR device here: an eye texture is never had.
        return nullptr;
    default:
        break;
    }
    // Every camera of the stack has to draw into the same image, so an existing intermediate is
    // reused.
    if (RenderTexture* intermediate = m_Intermediate)
        return intermediate;
    RenderTextureDescriptor desc;
    // A size of -1 is relative to the camera being rendered, so the render manager needs a current
    // camera before the first call.
    desc.width = -1;
    desc.height = -1;
    desc.samples = m_MSAA ? GetStackSampleCount() : 1;
    desc.volumeDepth = 1;
    desc.colorFormat = ChooseIntermediateFormat(m_HDR, m_Deferred);
    desc.depthFormat = 2;
    desc.dimension = 2;
    desc.flags = kIntermediateFlags | (m_DynamicResolution ? RenderTextureDescriptor::kFlagDynamicScale : 0u);
    RenderTexture* intermediate = GetRenderBufferManager().CreateOrReuseTempBuffer(desc);
    // If no texture was had the slot stays empty, and the next call tries again.
    m_Intermediate = PPtr<RenderTexture>(intermediate);
    return intermediate;
}

// Cameras before the last must leave their image where the next one continues, while the last
// hands it over to the real destination. A null result stands for the back buffer or for the lack
// of a texture.
RenderTexture* CameraStackState::GetEffectsTarget(bool finalPass)
{
    Camera* current = m_CurrentCamera;
    switch (m_TargetKind)
    {
    case kTargetBackBuffer:
        return nullptr;
    case kTargetTexture:
        if (RenderTexture* target = PPtr<RenderTexture>(m_Description.targetTexture))
            return target;
        // Here the stack draws into explicit surfaces: earlier cameras end in the texture given
        // along with the first surface, and the last one gets null.
        if (current == nullptr || IsLastCamera(*current))
            return nullptr;
        return current->GetTargetRenderTexture(0);
    case kTargetIntermediate:
        // The hand-over leaves the intermediate for the camera's own target texture, which is null
        // for the back buffer. With finalPass set the image stays in the intermediate.
        if (!finalPass && current != nullptr && IsLastCamera(*current))
            return current->GetTargetTexture();
        return GetTarget();
    case kTargetStereoEyeIntermediate:
        return GetTarget();
    case kTargetStereoEye:
        return nullptr;
    case kTargetStereoIntermediate:
        // Without an XR device no camera is an eye camera, so only the last one ends on the eye.
        if (finalPass || current == nullptr || !IsLastCamera(*current))
            return GetTarget();
        return nullptr;
    default:
        LogFormatted(kLogModeError, 0, __LINE__, "Unknown camera stack stereo target type: %d.", m_TargetKind);
        return nullptr;
    }
}

RenderTexture* CameraStackState::GetResolveTarget() const
{
    if (m_TargetKind == kTargetIntermediate || m_TargetKind == kTargetTexture)
    {
        const Camera* current = m_CurrentCamera;
        return current != nullptr ? current->GetTargetTexture() : nullptr;
    }
    return nullptr;
}

// The actual destination decides: first the target texture, then explicit surfaces, where either
// colour or depth is enough, and only then the stack's own flag.
bool CameraStackState::FollowsDynamicResolution() const
{
    if (const RenderTexture* target = PPtr<RenderTexture>(m_Description.targetTexture))
        return (target->GetDescriptor().flags & RenderTextureDescriptor::kFlagDynamicScale) != 0;
    if (m_Description.colorSurfaces[0] != nullptr || m_Description.depthSurface != nullptr)
        return IsDynamicScaleSurface(m_Description.colorSurfaces[0]) || IsDynamicScaleSurface(m_Description.depthSurface);
    return m_DynamicResolution;
}

RenderTexture* CameraStackState::CreateTemporaryBuiltin(int32_t id, int32_t width, int32_t height, int32_t depthKind, int32_t colorFormat,
    int32_t readWrite, int32_t samples, uint32_t requestFlags)
{
    if (id == kBuiltinActiveTarget)
        return RenderTexture::GetActive(0);
    if (id < 0 || id >= kBuiltinTextureCount)
        return nullptr;
    // The id alone is the key. A later request with another size or format gets the texture made
    // first.
    if (RenderTexture* cached = m_Temporaries[id])
        return cached;
    // Set before the request, so that the temporary scales together with the target it is used
    // with.
    if (FollowsDynamicResolution())
        requestFlags |= RenderBufferManager::kRequestDynamicScale;
    RenderBufferManager& buffers = GetRenderBufferManager();
    RenderTexture* texture = buffers.GetTempBuffer(width, height, DepthBitsOfKind(depthKind), colorFormat, readWrite, requestFlags, samples);
    // A texture whose surfaces the device refused (its size or format) is none: the loops would
    // draw into and read from surfaces that are not there.
    if (texture != nullptr && (requestFlags & RenderBufferManager::kRequestNoSurfacesYet) == 0 && !texture->IsCreated())
    {
        // Given back before the pointer is dropped, or it would stay lent with no slot left to
        // release it. Requests that ask for no surfaces yet are exempt, as theirs are missing on
        // purpose.
        buffers.ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    if (texture == nullptr)
        LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth format %i)",
            id, width, height, colorFormat, depthKind);
    // After a failure this stores null, so the same id can be requested again later.
    m_Temporaries[id] = PPtr<RenderTexture>(texture);
    return texture;
}

RenderTexture* CameraStackState::GetTemporaryBuiltin(int32_t id) const
{
    if (id == kBuiltinActiveTarget)
        return RenderTexture::GetActive(0);
    if (id < 0 || id >= kBuiltinTextureCount)
        return nullptr;
    return m_Temporaries[id];
}

void CameraStackState::ReleaseTemporaries()
{
    for (PPtr<RenderTexture>& temporary : m_Temporaries)
        ReleaseTemporaryTexture(temporary);
    ReleaseTemporaryTexture(m_Intermediate);
}
