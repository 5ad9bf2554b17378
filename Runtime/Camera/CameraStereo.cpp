/*
 * Decides whether a camera renders in stereo, and switches the device and a shader keyword around
 * a render of both eyes. The camera queries build on one another: the display gate feeds
 * IsStereoEnabled, which feeds UsesSinglePassStereo, which feeds GetSinglePassStereoKind, so a
 * closed gate makes them answer false or 0. The Begin and End pair does not consult them and goes
 * by the render flags, so both calls need the same flags for End to disable the keyword that Begin
 * enabled.
 */
#include "Runtime/Camera/CameraStereo.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const int32_t kStereoModeInstancing = 2;
const int32_t kCameraTypePreview = 8;

// This engine drives no XR display device and no screen shows stereoscopic output, so every
// stereo branch stays closed; the gate below still reads as it would with one.
bool IsXRDisplayActive()
{
    return false;
}

bool IsStereoscopicScreen()
{
    return false;
}

bool IsStereoDisplayActive(int32_t targetEye)
{
    return (IsXRDisplayActive() && targetEye != 0) || IsStereoscopicScreen();
}

bool DeviceSupportsSinglePass()
{
    return false;
}

// Returns -1 when none of the three flags is set. Both callers test only the sign, so keyword
// indices must not be negative.
int32_t SinglePassKeyword(uint32_t renderFlags)
{
    if ((renderFlags & kRenderSinglePassStereo) != 0)
        return kShaderKeywordSinglePassStereo;
    if ((renderFlags & kRenderStereoInstancing) != 0)
        return kShaderKeywordStereoInstancingOn;
    if ((renderFlags & kRenderStereoMultiview) != 0)
        return kShaderKeywordStereoMultiviewOn;
    return -1;
}
}

bool Camera::IsStereoEnabled() const
{
    if (!IsStereoDisplayActive(m_TargetEye))
        return false;
    // A preview camera outside play mode is accepted before the target texture is looked at.
    if (!IsPlaying() && m_CameraType == kCameraTypePreview)
        return true;
    return GetTargetTexture() == nullptr || m_KeepStereoTarget != 0;
}

bool Camera::IsFovDrivenByXR() const
{
    return IsXRDisplayActive() && IsStereoEnabled() && (m_CameraType == kCameraTypePreview || (m_CameraType == 1 && IsPlaying()));
}

bool Camera::UsesSinglePassStereo() const
{
    if (!IsStereoEnabled() || m_StereoViewMode == 1)
        return false;
    // A target eye of 3 has both bits set; 1 or 2 alone passes the next test only with device
    // support.
    const bool bothEyes = (m_TargetEye & 3) == 3;
    // Explicit projections count only when both eyes have one; a single override without the
    // implicit projection gives false.
    return (bothEyes || DeviceSupportsSinglePass()) && (m_ImplicitStereoProjection || (m_StereoProjectionOverride[0] && m_StereoProjectionOverride[1]));
}

int32_t Camera::GetSinglePassStereoKind() const
{
    if (!UsesSinglePassStereo() || !DeviceSupportsSinglePass())
        return 0;
    const PlayerSettings* settings = GetPlayerSettings();
    // Missing settings count as path 0, which matches neither branch and ends in kind 0.
    const int32_t path = settings != nullptr ? settings->m_StereoRenderingPath : 0;
    if (path == 1)
        return GetGraphicsCaps().stereoKind;
    if (path == 2)
        return (GetGraphicsCaps().shaderCapabilities & kShaderCapabilityInstancing) != 0 ? kStereoModeInstancing : 0;
    return 0;
}

bool BeginSinglePassStereo(GfxDevice& device, ShaderPassContext& context, uint32_t renderFlags)
{
    const int32_t keyword = SinglePassKeyword(renderFlags);
    if (keyword < 0)
        return false;
    device.SetSinglePassStereo(keyword == kShaderKeywordStereoInstancingOn ? kStereoModeInstancing : GetGraphicsCaps().stereoKind);
    context.keywords.Enable(keyword);
    return true;
}

void EndSinglePassStereo(GfxDevice& device, ShaderPassContext& context, uint32_t renderFlags)
{
    if (device.GetSinglePassStereoMode() != 0)
        device.SetSinglePassStereo(0);
    // Cleared even when the device had no single-pass mode to leave (a capability of 0), so the
    // keyword never outlives the render.
    const int32_t keyword = SinglePassKeyword(renderFlags);
    // Flags without a stereo bit give -1 here, which is no keyword index, so the single-pass
    // keyword is disabled instead.
    context.keywords.Disable(keyword >= 0 ? keyword : int32_t(kShaderKeywordSinglePassStereo));
}
