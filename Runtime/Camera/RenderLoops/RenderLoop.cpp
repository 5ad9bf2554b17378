/*
 * Draws one camera's view in a fixed order, from opaque objects to transparent ones.
 * PerformRendering finds or makes the context, loads it with the scene and camera, and has it sort
 * nodes into the opaque and transparent lists that the later passes consume. The deferred and
 * light pre-pass paths hand back objects they did not draw, which then go through the forward
 * loop. Image effects can replace the camera's target midway, so target and matrices are set again
 * before drawing goes on. The context stays in m_Context until ReleaseContext or the destructor
 * drops it.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lighting/HaloManager.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTagID.h"

namespace
{
// Shared by every render loop. Both steps start null, which selects the built-in halo and
// image-effect code.
RenderLoopHooks s_Hooks;

// Makes a texture's colour surface the target, drawing depth into the camera's depth surface.
void SetColorWithCameraDepth(RenderTexture& texture, const Camera& camera)
{
    // The texture is created on first use, before its colour surface is asked for.
    if (!texture.IsCreated())
        texture.Create();
    RenderSurfaceBase* color = texture.GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, camera.GetTargetDepthBuffer(), &texture, 0, -1, 0, 0);
}

// Saves the device's wireframe mode and puts it back when the scope ends.
class WireframeScope
{
public:
    WireframeScope() : m_Device(GetGfxDevice()), m_Wireframe(m_Device.GetWireframe()) {}
    ~WireframeScope() { m_Device.SetWireframe(m_Wireframe); }

private:
    // Must stay declared before m_Wireframe: members initialise in declaration order, and the
    // saved mode is read through this reference.
    GfxDevice& m_Device;
    bool m_Wireframe;
};
}

void SetRenderLoopHooks(const RenderLoopHooks& hooks)
{
    // Replaces both steps together, so a step left null in the argument goes back to the built-in
    // code.
    s_Hooks = hooks;
}

const RenderLoopHooks& GetRenderLoopHooks()
{
    return s_Hooks;
}

RenderLoop::~RenderLoop()
{
    ReleaseContext();
}

void RenderLoop::PerformRendering(int32_t renderingPath, CullResults& cullResults, ShadowMapCache* shadowMapCache, uint8_t flag)
{
    SharedRendererScene* scene = GetOrCreateSharedRendererScene(cullResults);
    if (scene == nullptr || !IsGfxDevice())
        return;
    // Create stores the new context through the slot, so m_Context is set by the call and the
    // return value can be ignored. It stays null when the allocation fails, which the check below
    // catches.
    if (m_Context == nullptr)
        RenderLoopContext::Create(m_Camera, scene->nodes, &scene->secondNodes, &m_Context);
    RenderLoopContext* context = m_Context;
    if (context == nullptr)
        return;
    // Create only records the queues; this call takes the reference that keeps the scene alive
    // while the context uses it.
    context->SetScene(scene);
    context->m_ShadowMapCache = shadowMapCache;

    // Declared after the early returns and alive to the end of the function, so it covers all the
    // drawing below.
    WireframeScope wireframe;
    // Has to come before BuildObjectLists, which computes sort distances from the matrix, position
    // and sort mode loaded here.
    context->SetupCameraData(m_Camera);
    context->m_Flag = flag;
    context->BuildObjectLists(ShaderReplaceData { cullResults.replacementShader, cullResults.replacementTag });

    // The camera resolves the deferred and light pre-pass paths to forward where they cannot run.
    if (renderingPath == kRenderingPathDeferred || renderingPath == kRenderingPathLightBuffer)
    {
        // Execute fills this with the opaque objects the path did not draw. It lives just long
        // enough for the forward pass over them below.
        dynamic_array<ObjectListEntry> leftover(kMemTempJobAlloc);
        DeferredLoopOutputs outputs;
        if (renderingPath == kRenderingPathDeferred)
            DeferredRenderLoop::Execute(*context, context->m_OpaqueObjects, leftover, cullResults, outputs);
        else
            LightPrePassRun::Execute(*context, context->m_OpaqueObjects, leftover, cullResults, outputs);
        RenderDeferredTransparentAndAfter(renderingPath, *context, cullResults, outputs.depthCopy, outputs.depthTexture, outputs.depthNormalsTexture, leftover);
    }
    else
        DoForwardShaderRenderLoop(*context, context->m_OpaqueObjects, cullResults, true, false, true, 0);

    // The global pass context is made with the shader system; without it the passes that
    // draw with it are left out.
    ShaderPassContext* passContext = GetGlobalShaderPassContext();
    if (m_Camera.GetClearFlags() == Camera::kClearSkybox)
        m_Camera.RenderSkybox();
    MotionVectorPass::Render(*context);
    HaloManager* halos = GetHaloManagerPtr();
    // HasHalosToRender is asked even when a hook will do the drawing, so a hook runs only if the
    // halo manager has something to show.
    if (passContext != nullptr && halos != nullptr && halos->HasHalosToRender(context))
    {
        if (s_Hooks.renderHalos != nullptr)
            s_Hooks.renderHalos(m_Camera, cullResults, *passContext);
        else
            halos->RenderHalos(m_Camera, *passContext, m_Camera.GetWorldToCameraMatrix());
    }

    RenderImageEffects(true);
    // The effects, or a hook standing in for them, may have loaded matrices of their own, so the
    // camera's are put back before the transparent objects draw.
    SetCameraMatrices(m_Camera, false);
    DoForwardShaderRenderLoop(*context, context->m_TransparentObjects, cullResults, false, false, false, 0);
    // The forward path leaves no depth textures to complete.
    if (passContext != nullptr)
        RenderAfterTransparentPass(*context, nullptr, nullptr, context->m_TransparentObjects, false, false, kRestoreTargetAfterTextures, *passContext);
    SetCameraMatrices(m_Camera, true);
}

void RenderLoop::RenderImageEffects(bool opaqueOnly)
{
    ShaderPassContext* passContext = GetGlobalShaderPassContext();
    if (passContext == nullptr)
        return;
    // The keyword is off for the effects and both camera events. Its earlier state is saved so
    // that the end restores it rather than switching it on regardless.
    const bool cubemapStereo = passContext->keywords.IsEnabled(kShaderKeywordStereoCubemapRenderOn);
    passContext->keywords.Disable(kShaderKeywordStereoCubemapRenderOn);

    // The effects can be run with no context present; the events then get a null queue.
    RenderNodeQueue* commandBufferQueue = m_Context != nullptr ? m_Context->m_CommandBufferQueue : nullptr;
    m_Camera.FireCameraEvent(opaqueOnly ? kCameraEventBeforeOpaqueImageEffects : kCameraEventBeforeImageEffects, *passContext, commandBufferQueue);
    // Whichever chain runs, the texture it returns becomes the camera's current target before the
    // closing event fires, so that event already sees the result.
    if (s_Hooks.renderImageEffects != nullptr)
        m_Camera.SetCurrentTargetTexture(s_Hooks.renderImageEffects(m_Camera, opaqueOnly, *passContext));
    else if (opaqueOnly)
        m_Camera.SetCurrentTargetTexture(m_Camera.GetImageFilters().RenderOpaqueImageEffects(m_Camera, *passContext));
    else
        m_Camera.SetCurrentTargetTexture(m_Camera.GetImageFilters().RenderImageEffects(m_Camera, *passContext));
    m_Camera.FireCameraEvent(opaqueOnly ? kCameraEventAfterOpaqueImageEffects : kCameraEventAfterImageEffects, *passContext, commandBufferQueue);
    // Commands run by the event may have bound another target, so the camera's is bound last.
    m_Camera.ApplyRenderTargetAndViewport();

    passContext->keywords.Set(kShaderKeywordStereoCubemapRenderOn, cubemapStereo);
}

void RenderLoop::RenderDeferredTransparentAndAfter(int32_t renderingPath, RenderLoopContext& context, CullResults& cullResults, bool depthCopy,
    RenderTexture* depthTexture, RenderTexture* depthNormalsTexture, dynamic_array<ObjectListEntry>& leftover)
{
    if (leftover.empty())
        return;
    // Deferred shading fogs its objects in the lighting pass; the leftovers draw without fog.
    RenderSettings* settings = renderingPath == kRenderingPathDeferred ? GetRenderSettings() : nullptr;
    // settings is null for the light pre-pass path, whose leftovers therefore keep the current
    // fog. For deferred the old value is remembered, since the setting is global and outlives this
    // call.
    const bool fog = settings != nullptr && settings->m_Fog;
    if (settings != nullptr)
        settings->m_Fog = false;
    const uint32_t kRestoreFlagsDeferredLeftover = 128;
    DoForwardShaderRenderLoop(context, leftover, cullResults, true, true, false, kRestoreFlagsDeferredLeftover);
    if (settings != nullptr)
        settings->m_Fog = fog;

    if (ShaderPassContext* passContext = GetGlobalShaderPassContext())
        RenderAfterTransparentPass(context, depthTexture, depthNormalsTexture, leftover, depthCopy, true, kRestoreTarget, *passContext);
}

void RenderLoop::RenderAfterTransparentPass(RenderLoopContext& context, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
    const dynamic_array<ObjectListEntry>& objects, bool depthCopy, bool afterDeferred, int32_t restoreChoice, ShaderPassContext& passContext)
{
    // The depth texture is required for both halves: without it the depth-normals texture is not
    // drawn either.
    if (depthTexture == nullptr || objects.empty() || context.m_Camera == nullptr || context.m_Scene == nullptr)
        return;
    Camera& camera = *context.m_Camera;
    // Both restore choices re-bind the camera's target and viewport.
    (void)restoreChoice;
    const uint32_t wanted = camera.GetDepthTextureMode();

    // Leftovers of the deferred paths arrive with afterDeferred set, so they skip this block and
    // can reach only the depth-normals one. The mode is a bit mask, so a camera may ask for both
    // textures.
    if (!afterDeferred && GetGraphicsCaps().hasAfterTransparentDepth && (wanted & Camera::kDepthTextureDepth) != 0)
    {
        // A depth copy is bound as a target by itself; otherwise the texture receives colour while
        // depth goes to the camera's own surface.
        if (depthCopy)
            RenderTexture::SetActive(depthTexture);
        else
            SetColorWithCameraDepth(*depthTexture, camera);
        RenderDepthPassForObjects(objects, *context.m_Scene, context.m_NoReplacement, false, passContext);
        camera.ApplyRenderTargetAndViewport();
    }

    GraphicsSettings* settings = GetGraphicsSettings();
    Shader* depthNormalsShader = settings != nullptr ? static_cast<Shader*>(settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader) : nullptr;
    if (depthNormalsTexture != nullptr && (wanted & Camera::kDepthTextureDepthNormals) != 0 && depthNormalsShader != nullptr)
    {
        SetColorWithCameraDepth(*depthNormalsTexture, camera);
        // The tag is interned once and its id reused on later calls.
        static const int32_t s_RenderType = ShaderTagID::Intern("RenderType").id;
        RenderReplacementPassForObjects(objects, *context.m_Scene, ShaderReplaceData { depthNormalsShader, s_RenderType }, passContext);
        camera.ApplyRenderTargetAndViewport();
    }
}

void RenderLoop::ReleaseContext()
{
    RenderLoopContext* context = m_Context;
    // Cleared before the release: if this was the last reference, the context's destructor finds
    // the slot no longer pointing at it and leaves it alone.
    m_Context = nullptr;
    if (context != nullptr)
        context->Release();
}

void RenderLoop::SetCameraMatrices(Camera& camera, bool useJitteredProjection)
{
    // The camera keeps no jittered projection apart from its own, so both choices load it.
    (void)useJitteredProjection;
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetProjectionMatrix(camera.GetProjectionForRendering());
    // The combined matrix depends on both matrices above, so it is updated after them.
    device.UpdateViewProjectionMatrix();
}
