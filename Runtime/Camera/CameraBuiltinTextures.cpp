/*
 * Decides for each render which of a camera's depth and depth-normals textures have to be drawn,
 * draws them into temporary targets and publishes them as shader properties. SetupDepthTextures
 * merges the mode set on the camera with what the rendering path and the shadows need, then runs
 * the matching render method; the world-position texture is drawn by a separate call. A render
 * method borrows its target through LendBuiltinTexture, which keeps it in a camera member. The
 * getters and GetBuiltinTexture read that member until a release method hands the texture back.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraTexturePasses.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Camera events around the built-in textures.
enum
{
    kEventBeforeDepthTexture = 0,
    kEventAfterDepthTexture = 1,
    kEventBeforeDepthNormalsTexture = 2,
    kEventAfterDepthNormalsTexture = 3,
};
// Built-in texture ids of command buffers.
enum
{
    // Ids with no name in this enum, such as 7 in the tests, are looked up in the current camera
    // stack by GetBuiltinTexture.
    kBuiltinCurrentTarget = 2,
    kBuiltinDepth = 3,
    kBuiltinDepthNormals = 4,
};
const int32_t kFormatDepth = 1;
const int32_t kFormatColor32 = 0;
const int32_t kFormatFloatColor = 11;
const int32_t kDepthBits = 24;
const uint32_t kClearAll = 7;
const int32_t kFilterPoint = 0;

struct BuiltinTextureNames
{
    BuiltinTextureNames()
    {
        depth.Init("_CameraDepthTexture");
        lastDepth.Init("_LastCameraDepthTexture");
        depthNormals.Init("_CameraDepthNormalsTexture");
        lastDepthNormals.Init("_LastCameraDepthNormalsTexture");
        odsWorld.Init("_CameraODSWorldTexture");
    }

    ShaderTexturePropertyName depth, lastDepth, depthNormals, lastDepthNormals, odsWorld;
};

const BuiltinTextureNames& GetNames()
{
    // The names are built on the first call, so no property name is registered during static
    // initialisation.
    static const BuiltinTextureNames s_Names;
    return s_Names;
}

bool IsGLESRenderer(int32_t renderer)
{
    // For these renderer values SetupDepthTextures binds the camera's own target again once it is
    // done.
    return renderer == 8 || renderer == 11 || renderer == 17;
}

// Cascaded shadows of the main light are collected in screen space from the camera's depth.
bool ScreenSpaceShadowsNeedDepth()
{
    // Four things must hold together: cascades on for the active tier, the screen-space shadow
    // shader enabled, shadows active, and a settings object to ask. Without settings the answer is
    // no.
    GraphicsSettings* graphics = GetGraphicsSettings();
    if (graphics == nullptr || !graphics->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps)
        return false;
    return graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).IsEnabled() && AreShadowsActive(true);
}

// Gives back the slot's texture and lends a new camera-sized one with depth, named, point
// filtered and made the render target; null when none can be had.
RenderTexture* LendBuiltinTexture(const Camera& camera, PPtr<RenderTexture>& slot, int32_t colorFormat, const char* name)
{
    // Releasing first keeps at most one texture lent per slot when a camera renders twice, and
    // leaves the slot empty if the request below fails.
    ReleaseTemporaryTexture(slot);
    const uint32_t request = camera.UsesDynamicResolutionTextures() ? uint32_t(RenderBufferManager::kRequestDynamicScale) : 0u;
    // Linear read-write keeps sRGB conversion away from values that are data, not colours. The
    // size of -1 by -1 leaves the pixel count to the buffer manager.
    RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(-1, -1, kDepthBits, colorFormat, RenderBufferManager::kReadWriteLinear, request, 1);
    if (texture == nullptr)
        return nullptr;
    slot = PPtr<RenderTexture>(texture);
    texture->SetName(name);
    // Blending neighbouring texels would invent depths or normals that belong to no surface.
    texture->SetFilterMode(kFilterPoint);
    // The callers clear right after this returns, so the new texture has to be the active target
    // by then.
    RenderTexture::SetActive(texture, 0, -1, 0);
    return texture;
}
}

void Camera::SetupDepthTextures(CameraTexturePasses& passes, ShaderPassContext& context, uint32_t renderFlags)
{
    // The context can still carry the keyword from an earlier render, so it starts off and is
    // enabled again only where depth will be available.
    context.keywords.Disable(kShaderKeywordSoftParticlesOn);
    const QualitySettings* quality = GetQualitySettings();
    const bool softParticles = !m_Orthographic && quality != nullptr && quality->GetCurrent().softParticles;
    const int32_t path = CalculateRenderingPath();
    const bool deferred = path == 2 || path == 3;
    // This can't wait for the depth branch below: with depth taken from the G-buffer the request
    // can end up empty, and the method returns before reaching it.
    if (deferred && softParticles)
        context.keywords.Enable(kShaderKeywordSoftParticlesOn);

    // A deferred camera takes depth from its G-buffer where the device can, else renders it here;
    // its G-buffer holds the normals. A forward camera's cascaded screen-space shadows read depth.
    uint32_t requested = m_DepthTextureMode;
    // Shadows add the depth bit to the local copy only, so the mode stored on the camera is
    // unchanged and the need is judged afresh on the next render.
    if (path == kRenderingPathForward && passes.CulledDirectionalShadows() && ScreenSpaceShadowsNeedDepth())
        requested |= kDepthTextureDepth;
    // A deferred camera that asks for depth-normals alone, without G-buffer depth, loses that bit
    // and gains the depth bit, so it renders just the depth texture.
    if (deferred)
    {
        if (GetGraphicsCaps().hasDepthFromGBuffer)
            requested &= ~uint32_t(kDepthTextureDepth);
        else
            requested |= kDepthTextureDepth;
        requested &= ~uint32_t(kDepthTextureDepthNormals);
    }
    if ((requested & (kDepthTextureDepth | kDepthTextureDepthNormals)) == 0 || !GetGraphicsCaps().hasDepthTextures || !IsGfxDevice())
        return;
    if ((requested & kDepthTextureDepth) != 0)
    {
        // A forward perspective camera gets the keyword only here, so a request without the depth
        // bit leaves soft particles off.
        if (softParticles)
            context.keywords.Enable(kShaderKeywordSoftParticlesOn);
        RenderDepthTexture(passes, context, renderFlags);
    }
    if ((requested & kDepthTextureDepthNormals) != 0)
        RenderDepthNormalsTexture(passes, context);
    // Lending left a built-in texture active. Other renderers keep it bound on return, so their
    // callers must set the target they need next.
    if (IsGLESRenderer(GetGfxDevice().GetRenderer()))
        RenderTexture::SetActive(GetCurrentTargetTexture());
}

void Camera::RenderDepthTexture(CameraTexturePasses& passes, ShaderPassContext& context, uint32_t renderFlags)
{
    RenderTexture* texture = LendBuiltinTexture(*this, m_DepthTexture, kFormatDepth, "Camera DepthTexture");
    if (texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Colour and depth both start at 1, so pixels that no geometry covers read as the largest
    // depth.
    device.Clear(kClearAll, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, 0);

    passes.SetupRender(*this, context);
    passes.FireCameraEvent(*this, kEventBeforeDepthTexture, context);
    passes.RenderDepthPass(*this, context, renderFlags);
    // Whatever winding the pass left behind, later draws start unflipped.
    device.SetUserWindingFlip(false);

    const BuiltinTextureNames& names = GetNames();
    // Both names get the same texture, and they are set before the after-event so that work hooked
    // to that event can already sample it.
    context.properties.SetTexture(names.depth, texture);
    context.properties.SetTexture(names.lastDepth, texture);
    passes.FireCameraEvent(*this, kEventAfterDepthTexture, context);
}

void Camera::RenderDepthNormalsTexture(CameraTexturePasses& passes, ShaderPassContext& context)
{
    GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return;
    const BuiltinShaderSettings& depthNormals = settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals);
    Shader* shader = depthNormals.m_Shader;
    // These checks come before lending, so a disabled effect takes no texture from the buffer
    // manager.
    if (!depthNormals.IsEnabled() || shader == nullptr)
        return;
    RenderTexture* texture = LendBuiltinTexture(*this, m_DepthNormalsTexture, kFormatColor32, "Camera DepthNormalsTexture");
    if (texture == nullptr)
        return;
    const BuiltinTextureNames& names = GetNames();
    RenderWithReplacementIntoTexture(passes, context, *shader, *texture, names.depthNormals.texture, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f),
        names.lastDepthNormals.texture, kEventBeforeDepthNormalsTexture, kEventAfterDepthNormalsTexture);
}

void Camera::RenderODSWorldTexture(CameraTexturePasses& passes, ShaderPassContext& context)
{
    Shader* shader = m_ODSWorldShader;
    if (shader == nullptr)
    {
        shader = ScriptMapper::FindShader("Hidden/Internal-ODSWorldTexture");
        if (shader == nullptr)
        {
            LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Unable to find ODSWorldTexture shader");
            shader = ScriptMapper::FindShader("Diffuse");
        }
        // Caching the result, fallback included, means the search and its error happen once per
        // camera. If Diffuse isn't found either, null is stored and the next call searches again.
        m_ODSWorldShader = PPtr<Shader>(shader);
    }
    if (shader == nullptr)
        return;
    RenderTexture* texture = LendBuiltinTexture(*this, m_ODSWorldTexture, kFormatFloatColor, "Camera ODSWorldTexture");
    if (texture == nullptr)
        return;
    const int32_t name = GetNames().odsWorld.texture;
    // This texture has no event pair of its own, so work hooked to the depth-normals events runs
    // around it too. The single property name is passed twice because the shared method publishes
    // under two.
    RenderWithReplacementIntoTexture(passes, context, *shader, *texture, name, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), name, kEventBeforeDepthNormalsTexture,
        kEventAfterDepthNormalsTexture);
}

// Expects the texture to be the active render target already, since the clear acts on whatever is
// bound. The first event fires before the pass, the second once both properties are set.
void Camera::RenderWithReplacementIntoTexture(CameraTexturePasses& passes, ShaderPassContext& context, Shader& shader, RenderTexture& texture,
    int32_t propertyName, const ColorRGBAf& clearColor, int32_t secondPropertyName, int32_t firstEvent, int32_t secondEvent)
{
    GfxDevice& device = GetGfxDevice();
    device.Clear(kClearAll, clearColor, 1.0f, 0);
    passes.SetupRender(*this, context);
    passes.FireCameraEvent(*this, firstEvent, context);
    // Each drawn object gets the subshader whose RenderType tag matches that of its own shader.
    passes.RenderReplacementPass(*this, shader, "RenderType", context);
    device.SetUserWindingFlip(false);
    context.properties.SetTexture(ShaderTexturePropertyName(propertyName), &texture);
    context.properties.SetTexture(ShaderTexturePropertyName(secondPropertyName), &texture);
    passes.FireCameraEvent(*this, secondEvent, context);
}

// The texture is only on loan: don't keep the pointer past a release or the next render of this
// camera.
RenderTexture* Camera::GetDepthTexture() const
{
    return m_DepthTexture;
}

RenderTexture* Camera::GetDepthNormalsTexture() const
{
    return m_DepthNormalsTexture;
}

RenderTexture* Camera::GetODSWorldTexture() const
{
    return m_ODSWorldTexture;
}

void Camera::ReleaseDepthTextures()
{
    ReleaseTemporaryTexture(m_DepthTexture);
    ReleaseTemporaryTexture(m_DepthNormalsTexture);
}

void Camera::ReleaseTemporaryTextures()
{
    // The world-position texture isn't covered by ReleaseDepthTextures, so it is handed back
    // separately.
    ReleaseDepthTextures();
    ReleaseTemporaryTexture(m_ODSWorldTexture);
    // No XR device here, so the shadow maps never outlive one render for the other eye.
    m_ShadowMapCache->Clear();
}

// The first surface found decides, even when it says no: a current target without the
// dynamic-scale flag gives false although the camera allows dynamic resolution. The camera's own
// setting counts only when no target is set.
bool Camera::UsesDynamicResolutionTextures() const
{
    if (const RenderTexture* current = GetCurrentTargetTexture())
        return (current->GetDescriptor().flags & RenderTextureDescriptor::kFlagDynamicScale) != 0;
    if (m_TargetColorBuffers[0] != nullptr)
        return IsDynamicScaleSurface(m_TargetColorBuffers[0]);
    if (m_TargetDepthBuffer != nullptr)
        return IsDynamicScaleSurface(m_TargetDepthBuffer);
    return m_AllowDynamicResolution && GetGraphicsCaps().hasDynamicResolution;
}

RenderTexture* Camera::GetBuiltinTexture(int32_t id) const
{
    // The camera's own ids return directly, null included, and don't fall through to the stack.
    switch (id)
    {
    case kBuiltinDepthNormals:
        return GetDepthNormalsTexture();
    case kBuiltinDepth:
        return GetDepthTexture();
    case kBuiltinCurrentTarget:
        return GetCurrentTargetTexture();
    default:
        break;
    }
    const CameraStackState* stack = GetRenderManager().GetCurrentStackState();
    return stack != nullptr ? stack->GetTemporaryBuiltin(id) : nullptr;
}
