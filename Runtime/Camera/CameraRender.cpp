/*
 * Draws one camera from the results of a culling pass. StandaloneRender and CullAndRenderCamera do
 * the culling and end up in Render, which runs the script callbacks, prepares the depth textures,
 * sets the matrices, hands the scene to a perform function and finishes with flares, image
 * effects, the GUI layer and the last camera event. The camera's m_IsRendering flag, set by
 * EnterRender, keeps a second render of the same camera out until the first has let go.
 * StandaloneRender also wraps the work in a stack of its own and puts the previous device and
 * manager state back. Target, matrices and shader keywords live in the shared device and context,
 * so the order of the set-up calls matters.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraTexturePasses.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/RenderLoops/DepthPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/FlareLayer.h"
#include "Runtime/Camera/Lighting/FlareManager.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/GI/Enlighten/Debug/GIDebugView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTagID.h"
#include "Runtime/Shaders/Tintrix/GrabPass.h"

namespace
{
// Set on the camera while its pre-render messages run.
const uint32_t kHideFlagInPreRender = 0x40;
// Device renderers whose output colour space follows the player's setting.
const int32_t kRendererGLES3 = 11;
const int32_t kRendererMetal = 16;

// The built-in textures of one render, drawn over the culled scene of its results.
class RenderTexturePasses : public CameraTexturePasses
{
public:
    // Both arguments are kept by reference, so they must outlive this object; Render holds it as a
    // local beside them.
    RenderTexturePasses(const CullResults& results, SharedRendererScene& scene) : m_Results(results), m_Scene(scene) {}

    // Flags of 0 skip ApplyRenderTargetAndViewport, so whatever target a pass has bound stays
    // bound while the camera's own matrices are set.
    void SetupRender(Camera& camera, ShaderPassContext& context) override { camera.SetupRender(context, camera.GetRenderMatrices(), 0); }
    void FireCameraEvent(Camera& camera, int32_t event, ShaderPassContext& context) override { camera.FireCameraEvent(event, context, &m_Scene.nodes); }
    void RenderDepthPass(Camera&, ShaderPassContext& context, uint32_t) override
    {
        // The depth pass carries the replacement shader and tag of the culling pass, so that depth
        // is drawn under the same replacement as the scene.
        ShaderReplaceData replace;
        replace.replacementShader = m_Results.replacementShader;
        replace.replacementTag = m_Results.replacementTag;
        ::RenderDepthPass(m_Scene, replace, false, context);
    }
    void RenderReplacementPass(Camera&, Shader& shader, const char* tag, ShaderPassContext& context) override
    {
        ::RenderReplacementPass(m_Scene, &shader, ShaderTagID::Intern(tag).id, context);
    }
    bool CulledDirectionalShadows() const override
    {
        // A render with a replacement shader reports no directional shadows, even when visible
        // lights have them.
        return m_Results.visibleLights.anyDirectionalShadows != 0 && m_Results.replacementShader == nullptr;
    }

private:
    const CullResults& m_Results;
    SharedRendererScene& m_Scene;
};

// The slot picks the managed method, which gets the camera's wrapper as its one argument and no
// target object. Without the scripting manager the call does nothing, so renders work with no
// managed side.
void InvokeManagedCameraCallback(Camera& camera, uint32_t slot)
{
    if (!HasManagerInContext(kMonoManagerSlot))
        return;
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(slot));
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(&camera));
    InvokeScriptingTableMethod(invocation, nullptr);
}

// Clear uses this to decide whether the background colour needs converting. With sRGB write on the
// answer is yes at once; otherwise the two listed renderers follow the player's colour space and
// other renderers count as not linear.
bool IsOutputLinear(GfxDevice& device)
{
    if (device.GetSRGBWrite())
        return true;
    const int32_t renderer = device.GetRenderer();
    return (renderer == kRendererGLES3 || renderer == kRendererMetal) && IsLinearColorSpaceActive();
}

// A pass context for renders started without the graphics start-up's global one.
ShaderPassContext& PassContextOrFallback(ShaderPassContext& fallback)
{
    // The result may refer to the caller's fallback, so it must not be kept longer than that local
    // lives.
    ShaderPassContext* global = GetGlobalShaderPassContext();
    return global != nullptr ? *global : fallback;
}

struct SavedTextureNames
{
    SavedTextureNames()
    {
        depth.Init("_CameraDepthTexture");
        depthNormals.Init("_CameraDepthNormalsTexture");
    }
    ShaderTexturePropertyName depth, depthNormals;
};

const SavedTextureNames& GetSavedTextureNames()
{
    // Built on the first call, not during static initialisation, and shared by the save and
    // restore functions so both look up the same names.
    static const SavedTextureNames s_Names;
    return s_Names;
}

void SaveTextureProperty(const ShaderPropertySheet& properties, const ShaderTexturePropertyName& name, SavedRenderState::TextureProperty& saved)
{
    const int32_t index = properties.FindPropertyIndex(name.texture, kShaderPropertyTexture);
    // Reset before the lookup, so a missing property leaves present false and the other fields at
    // their defaults. RestoreTextureProperty writes those defaults if the render has created the
    // property meanwhile.
    saved = SavedRenderState::TextureProperty();
    if (index < 0)
        return;
    const ShaderTextureRecord record = properties.GetTextureRecordAt(index);
    saved.present = true;
    saved.textureID = record.textureID;
    saved.dimension = record.dimension;
    saved.secondHandle = record.secondHandle;
}

void RestoreTextureProperty(ShaderPropertySheet& properties, const ShaderTexturePropertyName& name, const SavedRenderState::TextureProperty& saved)
{
    // A property that did not exist before the render is emptied rather than left pointing at
    // the render's textures.
    if (!saved.present && properties.FindPropertyIndex(name.texture, kShaderPropertyTexture) < 0)
        return;
    TextureID handle;
    handle.m_ID = static_cast<uint32_t>(saved.textureID);
    properties.SetTextureHandle(name.texture, handle, saved.dimension, saved.secondHandle);
}
}

// Perform functions

void Camera::DefaultPerformRenderFunction::Perform(Camera* camera, int32_t renderingPath, CullResults* results)
{
    if (camera == nullptr || results == nullptr)
        return;
    // Both pointers are checked because the interface takes them raw; the results go on to the
    // camera's own render loop by reference.
    camera->GetRenderLoop().PerformRendering(renderingPath, *results, &camera->GetShadowMapCache(), 0);
}

Camera::DefaultPerformRenderFunction& Camera::DefaultPerformRenderFunction::GetInstance()
{
    static DefaultPerformRenderFunction s_Instance;
    return s_Instance;
}

// Rendering

bool Camera::EnterRender(const char* busyWarning)
{
    // On true the camera is marked as rendering, and the caller must clear m_IsRendering on each
    // way out or later renders will be refused. On false nothing was changed. The warning needs a
    // single %s, which takes the camera's name. A device frame opened here is left open for the
    // caller's side to end.
    if (m_IsRendering)
    {
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, busyWarning, GetName());
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    // Set before the global callback runs, so a callback that tries to render this same camera
    // gets the warning and not a nested render.
    m_IsRendering = true;
    GetGlobalCallbacks().beforeCameraRender.Invoke(this);
    return true;
}

void Camera::Render(CullResults& results, ShaderPassContext& context, const CameraRenderMatrices* matrices, uint32_t renderFlags,
    PerformRenderFunction& perform, AfterFlaresCallback afterFlares)
{
    // Results that no culling pass has filled are refused here, before the camera is marked as
    // rendering.
    if (!IsValidToRender() || results.culled == 0 || !IsGfxDevice())
        return;
    if (!EnterRender("Attempting to render from camera '%s' that is currently being used to render. Create a copy of the camera (Camera.CopyFrom) if you wish to do this."))
        return;

    const bool scriptMessages = (renderFlags & kRenderNoScriptMessages) == 0;
    if (scriptMessages)
    {
        // The lock spans both the native message and the managed callback and is released right
        // after them.
        RendererScene& scene = GetRendererScene();
        scene.SetCallbackLock(true);
        const uint32_t hideFlags = GetHideFlags();
        // The bit is removed afterwards unless it was already set, and the flags are read again
        // then, so other changes by the handlers survive. With flags 0x01 the handlers see 0x41;
        // if one adds 0x08, the result is 0x09.
        SetHideFlags(hideFlags | kHideFlagInPreRender);
        // A handler may give the camera another target. Comparing instance IDs detects this, and
        // the new target and viewport are bound before the managed callback runs.
        const InstanceID targetBefore = m_CurrentTargetTexture.GetInstanceID();
        MessageData data;
        SendMessage(kPreRender, data);
        if (m_CurrentTargetTexture.GetInstanceID() != targetBefore)
            ApplyRenderTargetAndViewport();
        InvokeManagedCameraCallback(*this, kCoreCameraFireOnPreRender);
        if ((hideFlags & kHideFlagInPreRender) == 0)
            SetHideFlags(GetHideFlags() & ~kHideFlagInPreRender);
        scene.SetCallbackLock(false);
    }

    // A camera its handlers disabled or deactivated is no longer part of this frame unless the
    // render was asked for disabled cameras too.
    const GameObject* gameObject = GetGameObjectPtr();
    const bool stillActive = (renderFlags & kRenderEvenIfDisabled) != 0 || (GetEnabled() && gameObject != nullptr && gameObject->IsActive());
    if (!IsValidToRender() || !stillActive)
    {
        // This exit comes after EnterRender succeeded, so it has to clear the flag itself;
        // otherwise the camera could not be rendered again.
        m_IsRendering = false;
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__,
            "After executing OnPreRender callback, Camera '%s' is no longer valid to use for rendering.", GetName());
        return;
    }

    CameraRenderContext renderContext;
    CameraRenderContext::FromCamera(renderContext, *this, GetWorldToCameraMatrix());
    // Waiting on this fence comes before perTypeRenderers is read on the next line, so the
    // callbacks do not start from a list that jobs still work on.
    CompleteJobFence(results.splitFence);
    InvokePerTypeWillRenderCallbacks(results.perTypeRenderers, renderContext);
    UpdateAllRenderers();

    // The depth textures are made against the camera's own target; the stack's target, if there is
    // one, takes over only afterwards.
    SetCurrentTargetTexture(GetTargetTexture());
    SharedRendererScene* scene = GetOrCreateSharedRendererScene(results);
    RenderTexturePasses passes(results, *scene);
    SetupDepthTextures(passes, context, renderFlags);
    if (context.keywords.IsEnabled(kShaderKeywordStereoCubemapRenderOn))
        RenderODSWorldTexture(passes, context);

    CameraStackState* stack = GetRenderManager().GetCurrentStackState();
    if (stack != nullptr)
        SetCurrentTargetTexture(stack->GetTarget());
    // Must follow the depth textures: their passes call SetupRender with the camera's own
    // matrices, which would overwrite matrices passed in by the caller.
    SetupRender(context, matrices != nullptr ? *matrices : GetRenderMatrices(), renderFlags);

    // Checked again because the callbacks and the change of target since the last check may have
    // made the camera unfit to draw.
    if (IsValidToRender())
    {
        // The context of an earlier render is released before a new one is created in the same
        // member.
        m_RenderLoop->ReleaseContext();
        RenderLoopContext::Create(*this, scene->nodes, nullptr, &m_RenderLoop->m_Context);
        // These two modes leave the old colour visible. When the first camera of a stack draws
        // into an intermediate target, that colour is still in the final target and has to be
        // copied over; later cameras find the intermediate already filled.
        const bool keepsPreviousContent = m_ClearFlags == kClearDepthOnly || m_ClearFlags == kClearNothing;
        if (stack != nullptr && stack->GetTargetKind() != CameraStackState::kTargetTexture && stack->GetTargetKind() != CameraStackState::kTargetBackBuffer
            && stack->IsFirstCamera(*this) && keepsPreviousContent)
            CopyTargetIntoIntermediate(context);
        perform.Perform(this, results.parameters.renderingPath, &results);
        SendAfterRenderMessages(renderFlags);
    }

    // Asked anew, since a post-render handler may have disabled the camera.
    if ((renderFlags & kRenderEvenIfDisabled) != 0 || GetEnabled())
    {
        // Under a replacement shader this skips more than flares: the two halo and flare events,
        // the afterFlares callback and InvokeOnRenderObject all sit in RenderLensFlares.
        if (results.replacementShader == nullptr)
            RenderLensFlares(context, renderFlags, afterFlares);
        m_RenderLoop->RenderImageEffects(false);
    }

    SetCurrentTargetTexture(GetTargetTexture());
    // Cleared before the GUI layer and the last event, so from here on EnterRender would accept
    // this camera again.
    m_IsRendering = false;

    if ((renderFlags & kRenderEvenIfDisabled) != 0 || GetEnabled())
    {
        RenderGUILayer(context, renderFlags);
        FireCameraEvent(kCameraEventAfterEverything, context, nullptr);
    }

    m_RenderLoop->ReleaseContext();
    // The results belong to the caller, often as a local, so their fences are synced before Render
    // returns. This clean-up also runs when the camera was disabled halfway.
    results.SyncFences();
    ReleaseTemporaryTextures();
    // A grab name is taken once per camera.
    Tintrix::ReleaseGrabPassTextures();
}

void Camera::RenderDefault(CullResults& results, ShaderPassContext& context, uint32_t renderFlags, AfterFlaresCallback afterFlares)
{
    // Null matrices make Render use the camera's own from GetRenderMatrices.
    Render(results, context, nullptr, renderFlags, DefaultPerformRenderFunction::GetInstance(), afterFlares);
}

void Camera::StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag)
{
    // This flag stops a standalone render inside another one. A call from a handler of a plain
    // Render passes it, culls, and is then turned away by EnterRender, after which the stack and
    // saved state are still undone.
    if (m_IsStandaloneRendering)
        return;
    m_IsStandaloneRendering = true;
    UpdateAllRenderers();

    ShaderPassContext fallback;
    ShaderPassContext& context = PassContextOrFallback(fallback);
    const bool keepsDeviceState = (renderFlags & kRenderKeepDeviceState) != 0;
    // Saved before BeginStandaloneStack, because the record includes the render manager's current
    // camera and stack.
    SavedRenderState saved;
    if (!keepsDeviceState)
        SaveRenderState(saved, context);
    CameraStandaloneStack stack;
    BeginStandaloneStack(stack);
    if (m_ImplicitAspect)
        ResetAspect();

    // Remembers who opened the frame: a render made inside an open frame must leave it open for
    // its owner.
    bool frameBegun = false;
    if (IsGfxDevice() && !GetGfxDevice().IsInsideFrame())
    {
        GetGfxDevice().BeginFrame();
        frameBegun = true;
    }
    // The stack and the saved state are undone even when the device cannot render: the render
    // manager must not keep this render's stack.
    if (IsGfxDevice() && GetGfxDevice().IsValidState())
    {
        UpdateVelocity();
        CullResults results;
        CullForRender(replacementShader, replacementTag, results);
        // An explicit render works on a disabled camera too. With a replacement shader the script
        // messages are dropped, which also leaves out the GUI layer.
        uint32_t flags = renderFlags | kRenderEvenIfDisabled;
        if (replacementShader != nullptr)
            flags |= kRenderNoScriptMessages;
        Render(results, context, nullptr, flags, DefaultPerformRenderFunction::GetInstance(), nullptr);
        if (IntermediateRendererRegistry* intermediates = GetIntermediateRendererManager())
            intermediates->ClearCameraList(GetInstanceID(), 0);
    }
    if (frameBegun)
        GetGfxDevice().EndFrame();
    // Undone in reverse order: the stack ends first, then RestoreRenderState puts back the camera
    // and stack that were current before it.
    EndStandaloneStack(stack);
    if (!keepsDeviceState)
        RestoreRenderState(saved, context);
    m_IsStandaloneRendering = false;
}

void Camera::StandaloneRenderWithPipeline(ShaderPassContext& context, uint32_t renderFlags, PipelineRenderCallback callback, void* userData)
{
    // Takes the same guard as Render but does no culling and sends no pre-render or post-render
    // message; the callback does the drawing while m_IsRendering is set.
    if (!IsValidToRender() || !IsGfxDevice())
        return;
    if (!EnterRender("Attempting to render from camera '%s' that is current being used for rendering. Create a copy of the camera (Camera.CopyFrom) if you wish to do this."))
        return;
    // EnterRender has just run the global callbacks, which may have left the camera unable to
    // render.
    if (!IsValidToRender())
    {
        m_IsRendering = false;
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__,
            "After executing OnPreRender callback, camera '%s' is no longer valid to use for rendering.", GetName());
        return;
    }
    UpdateAllRenderers();
    // No scriptable pipeline exists to take the camera: its callback is all there is to run.
    if (callback != nullptr)
        callback(*this, userData);
    SetCurrentTargetTexture(GetTargetTexture());
    m_IsRendering = false;
    RenderGUILayer(context, renderFlags);
    FireCameraEvent(kCameraEventAfterEverything, context, nullptr);
}

// Set-up

void Camera::SetupRender(ShaderPassContext& context, const CameraRenderMatrices& matrices, uint32_t renderFlags)
{
    if (!IsGfxDevice())
        return;
    // The HDR keyword follows the format of the current target, so it is set or cleared on each
    // call and cannot linger from another camera. No target texture counts as not HDR.
    const RenderTexture* current = GetCurrentTargetTexture();
    m_TargetIsHDR = current != nullptr && IsFloatRenderTextureFormat(current->GetResolvedColorFormat());
    if (m_TargetIsHDR)
        context.keywords.Enable(kShaderKeywordHDROn);
    else
        context.keywords.Disable(kShaderKeywordHDROn);
    // Without this flag the matrices and shader parameters change but the bound target and
    // viewport stay, which RestoreRenderState and the depth passes rely on.
    if ((renderFlags & kRenderSetTargetAndViewport) != 0)
        ApplyRenderTargetAndViewport();
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetCameraShaderParams(*this, &context, matrices);
}

void Camera::ApplyRenderTargetAndViewport()
{
    if (!IsGfxDevice())
        return;
    ActivateTargets();
    SetDeviceViewportRect(GetGfxDevice(), GetTargetRect());
}

void Camera::CopyTargetIntoIntermediate(ShaderPassContext& context)
{
    // Nothing is copied unless the camera draws into an intermediate that differs from its own
    // target.
    if (!IsGfxDevice() || !IsCurrentTargetIntermediate())
        return;
    RenderTexture* target = GetTargetTexture();
    RenderTexture* intermediate = GetCurrentTargetTexture();
    if (intermediate == nullptr || intermediate == target)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* previous = RenderTexture::GetActive(0);

    RectInt rect = GetPixelRectInt();
    // Measures the rectangle from the opposite edge of a texture target. With a height of 1080, y
    // 100 and rect height 200, y becomes 1080 - 100 - 200 = 780.
    if (target != nullptr && !GetGraphicsCaps().usesTopTextureOrigin)
        rect.y = target->GetDataHeight() - rect.y - rect.height;
    // The grab goes straight into the intermediate when sample counts match. Otherwise, or when
    // the source is the back buffer, it goes into a temporary with the source's sample count (1
    // for the back buffer), and a blit carries it on.
    const bool throughTemporary = target == nullptr || target->GetDescriptor().samples != intermediate->GetDescriptor().samples;
    RenderTexture* destination = intermediate;
    if (throughTemporary)
    {
        const int32_t samples = target != nullptr ? target->GetDescriptor().samples : 1;
        destination = GetRenderBufferManager().GetTempBuffer(rect.width, rect.height, 0, intermediate->GetDescriptor().colorFormat,
            RenderBufferManager::kReadWriteLinear, 0, samples);
    }
    // If creation fails the copy is skipped, but the temporary is still released and the previous
    // target made active again.
    RenderTexture* created = RenderTexture::CreateIfNeeded(destination);
    if (created != nullptr)
    {
        RenderTexture::SetActive(target);
        // The grab is cut, not scaled, to the destination: a 1920x1080 rectangle into a 1280x720
        // texture copies 1280x720 pixels. An empty rectangle copies nothing.
        const int32_t width = std::min(rect.width, created->GetDataWidth());
        const int32_t height = std::min(rect.height, created->GetDataHeight());
        if (width > 0 && height > 0)
            device.GrabIntoRenderTexture(created->GetColorSurface(), created->GetDepthSurface(), rect.x, rect.y, width, height);
        if (throughTemporary)
            ImageFilters::Blit(context, created, intermediate, 0, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f),
                ImageFilters::kBlitSetTarget | ImageFilters::kBlitSetMainTex);
    }
    if (throughTemporary && destination != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(destination);
    // ClearTarget finds no bits to clear in this mode, so depth and stencil of the intermediate
    // are reset here. For kClearDepthOnly the camera's normal clear does it.
    if (m_ClearFlags == kClearNothing)
    {
        RenderTexture::SetActive(intermediate);
        device.Clear(kGfxClearDepth | kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }
    RenderTexture::SetActive(previous);
}

// Clearing and the skybox

void Camera::Clear(bool colorOnly)
{
    if (!IsGfxDevice())
        return;
    // The clear mode alone is not enough: with kClearSkybox but no material the code falls through
    // and clears everything to the background colour.
    const Material* skybox = GetSkyboxMaterial();
    if (skybox != nullptr && m_ClearFlags == kClearSkybox)
    {
        // The skybox covers the colour, so only depth and stencil are cleared.
        ClearTarget(kClearSkybox, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), true, colorOnly, GetTargetRect());
        return;
    }
    ColorRGBAf color = m_BackGroundColor;
    // The background colour is stored in gamma space. A channel of 0.5 becomes roughly 0.21 in
    // linear space; alpha is not a light value and stays as it is.
    if (IsOutputLinear(GetGfxDevice()))
    {
        color.r = GammaToLinearSpace(color.r);
        color.g = GammaToLinearSpace(color.g);
        color.b = GammaToLinearSpace(color.b);
    }
    ClearTarget(m_ClearFlags, color, false, colorOnly, GetTargetRect());
}

void Camera::ClearTarget(uint32_t clearKind, const ColorRGBAf& color, bool skyboxPresent, bool colorOnly, const Rectf& rect)
{
    if (!IsGfxDevice())
        return;
    uint32_t clearBits = 0;
    switch (clearKind)
    {
    case kClearSkybox:
        // No device here needs full clears before drawing.
        clearBits = skyboxPresent ? kGfxClearDepth | kGfxClearStencil : kGfxClearAll;
        break;
    case kClearSolidColor:
        clearBits = kGfxClearAll;
        break;
    case kClearDepthOnly:
        clearBits = kGfxClearDepth | kGfxClearStencil;
        break;
    default:
        break;
    }
    // Masking can leave nothing to do: a depth-only clear, or a skybox clear with a material
    // present, has no colour bit, so with colorOnly the function returns without touching the
    // device.
    if (colorOnly)
        clearBits &= kGfxClearColor;
    if (clearBits == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    const int32_t stereoMode = device.GetSinglePassStereoMode();
    if (stereoMode != 0)
    {
        // In single-pass stereo the rect argument is not used; the eye rectangles come from the
        // bound target. The minimum of 1 keeps them from being empty.
        const int32_t width = std::max(device.GetActiveRenderTargetWidth(), 1);
        const int32_t height = std::max(device.GetActiveRenderTargetHeight(), 1);
        RectInt eyes[2] = { RectInt(0, 0, width, height), RectInt(0, 0, width, height) };
        if (stereoMode == 1)
        {
            // In mode 1 the eyes share the target side by side: a width of 2048 gives (2048 + 1) /
            // 2 = 1024 for each, the second starting at x 1024. Other stereo modes let both eyes
            // cover the whole target.
            const int32_t half = (width + 1) / 2;
            eyes[0] = RectInt(0, 0, half, height);
            eyes[1] = RectInt(half, 0, half, height);
        }
        device.SetStereoScissorRects(eyes);
    }
    else
    {
        // The scissor confines the clear to the camera's rectangle, so cameras sharing a target do
        // not wipe each other's part. It is switched off again after the clear.
        device.SetScissorRect(RectfToRectInt(rect));
    }
    ShaderPassContext* global = GetGlobalShaderPassContext();
    ShaderPassContext fallback;
    GraphicsHelper::Clear(clearBits, color, 1.0f, 0, global != nullptr ? *global : fallback);
    device.DisableScissor();
}

void Camera::RenderSkybox()
{
    Material* skybox = GetSkyboxMaterial();
    // The two skybox events fire only when a skybox is really drawn, so command buffers attached
    // to them do not run for other clear modes.
    if (m_ClearFlags != kClearSkybox || skybox == nullptr)
        return;
    ShaderPassContext fallback;
    ShaderPassContext& context = PassContextOrFallback(fallback);
    FireCameraEvent(kCameraEventBeforeSkybox, context, nullptr);
    DrawSkybox(*skybox, *this, context);
    FireCameraEvent(kCameraEventAfterSkybox, context, nullptr);
}

Material* Camera::GetSkyboxMaterial() const
{
    // No per-camera skybox component is registered: the scene's skybox is the only one.
    const RenderSettings* settings = GetRenderSettings();
    // Null when there are no render settings or no skybox is set; Clear and RenderSkybox both
    // handle that.
    return settings != nullptr ? static_cast<Material*>(settings->m_SkyboxMaterial) : nullptr;
}

// Events and messages

void Camera::FireCameraEvent(int32_t event, ShaderPassContext& context, RenderNodeQueue* queue)
{
    // Three events map to the callback kinds 0, 1 and 2. For the rest kind stays -1, the callbacks
    // are skipped and just the command buffers run.
    int32_t kind = -1;
    if (event == kCameraEventBeforeForwardAlpha)
        kind = 0;
    else if (event == kCameraEventBeforeForwardOpaque)
        kind = 1;
    else if (event == kCameraEventAfterForwardAlpha)
        kind = 2;
    if (kind >= 0 && !m_RenderCallbacks.empty())
    {
        // A callback may add or remove callbacks; the ones present when the event fired run.
        dynamic_array<CameraRenderCallback> callbacks(m_RenderCallbacks);
        for (const CameraRenderCallback& callback : callbacks)
        {
            if (callback.kind == kind && callback.function != nullptr)
                callback.function(*this, callback.userData);
        }
    }
    // Command buffers run after the callbacks of the same event. The queue is null for events
    // fired without a scene's nodes at hand.
    m_RenderEvents.ExecuteCommandBuffers(event, -1, context, queue);
}

void Camera::SendAfterRenderMessages(uint32_t renderFlags)
{
    // The flag silences the handlers only; the steps below run for every call.
    if ((renderFlags & kRenderNoScriptMessages) == 0)
    {
        MessageData data;
        SendMessage(kPostRender, data);
        InvokeManagedCameraCallback(*this, kCoreCameraFireOnPostRender);
    }
    if (HasGIDebugView() && GetEnabled())
        RunGIDebugView(*GetGIDebugView());
    // Turned off after the post-render handlers, so that a flip set by one of them does not carry
    // over into the flares and image effects.
    if (IsGfxDevice())
        GetGfxDevice().SetUserWindingFlip(false);
    Shader::ProcessPendingShaders();
}

void Camera::RenderLensFlares(ShaderPassContext& context, uint32_t, AfterFlaresCallback afterFlares)
{
    FireCameraEvent(kCameraEventBeforeHaloAndLensFlares, context, nullptr);
    const GameObject* gameObject = GetGameObjectPtr();
    const FlareLayer* flares = gameObject != nullptr ? static_cast<const FlareLayer*>(gameObject->QueryComponentByType(&FlareLayer::s_TypeRecord)) : nullptr;
    FlareManager* manager = GetFlareManagerPtr();
    // A missing or disabled flare layer skips the flares alone; the events, afterFlares and
    // InvokeOnRenderObject still run.
    if (flares != nullptr && flares->GetEnabled() && manager != nullptr)
        manager->RenderFlares(*this, context, GetWorldToCameraMatrix());
    if (afterFlares != nullptr)
        afterFlares(*this);
    FireCameraEvent(kCameraEventAfterHaloAndLensFlares, context, nullptr);
    GetRenderManager().InvokeOnRenderObject();
}

void Camera::RenderGUILayer(ShaderPassContext& context, uint32_t renderFlags)
{
    if ((renderFlags & kRenderNoScriptMessages) != 0)
        return;
    const GameObject* gameObject = GetGameObjectPtr();
    // The component serves as a switch: the static draw call gets the camera's culling mask and
    // pixel rectangle, not the layer itself.
    const GUILayer* layer = gameObject != nullptr ? static_cast<const GUILayer*>(gameObject->QueryComponentByType(&GUILayer::s_TypeRecord)) : nullptr;
    if (layer == nullptr || !layer->GetEnabled())
        return;
    const RectInt pixels = GetPixelRectInt();
    GUILayer::RenderGUILayer(m_CullingMask, context, Rectf(float(pixels.x), float(pixels.y), float(pixels.width), float(pixels.height)));
}

void Camera::AddRenderCallback(const CameraRenderCallback& callback)
{
    // Duplicates are not filtered, so a callback added twice runs twice.
    m_RenderCallbacks.push_back(callback);
}

void Camera::RemoveRenderCallback(void (*function)(Camera&, void*), void* userData)
{
    // The kind is not compared. A function registered for kinds 0 and 2 with the same userData
    // loses both entries in one call.
    auto matches = [&](const CameraRenderCallback& callback) { return callback.function == function && callback.userData == userData; };
    m_RenderCallbacks.erase(std::remove_if(m_RenderCallbacks.begin(), m_RenderCallbacks.end(), matches), m_RenderCallbacks.end());
}

// The render manager's work for one camera

void CullAndRenderCamera(Camera& camera, Camera::AfterFlaresCallback afterFlares)
{
    // Unlike StandaloneRender this saves no state and uses the render manager's current stack.
    // kRenderEvenIfDisabled is not passed, so a camera disabled by its pre-render handlers is
    // dropped.
    CullResults results;
    camera.CullDefault(results, 0);
    camera.UpdateVelocity();
    ShaderPassContext fallback;
    camera.RenderDefault(results, PassContextOrFallback(fallback), kRenderSetTargetAndViewport, afterFlares);
}

// Saved render state

void SaveRenderState(SavedRenderState& state, ShaderPassContext& context)
{
    RenderManager& renderManager = GetRenderManager();
    const Camera* camera = renderManager.GetCurrentCamera();
    // Camera and active texture are stored by instance ID, with 0 for none, and looked up again on
    // restore, so one destroyed meanwhile is not reached through an old pointer. The stack is a
    // raw pointer and must still exist by then.
    state.currentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
    state.currentStack = renderManager.GetCurrentStackState();
    const SavedTextureNames& names = GetSavedTextureNames();
    SaveTextureProperty(context.properties, names.depth, state.depthTexture);
    SaveTextureProperty(context.properties, names.depthNormals, state.depthNormalsTexture);
    // The manager state and texture properties are recorded even without a device; the restore
    // splits the work in the same way.
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    state.viewport = device.GetViewport();
    state.scissorRect = device.GetScissorRect();
    state.scissorEnabled = device.IsScissorEnabled();
    const RenderTexture* active = RenderTexture::GetActive(0);
    state.activeRenderTexture = active != nullptr ? active->GetInstanceID() : 0;
    state.sRGBWrite = device.GetSRGBWrite();
    state.worldMatrix = device.GetWorldMatrix();
    state.viewMatrix = device.GetViewMatrix();
    state.projectionMatrix = device.GetProjectionMatrix();
}

void RestoreRenderState(const SavedRenderState& state, ShaderPassContext& context)
{
    Camera* camera = PPtr<Camera>(state.currentCamera);
    GetRenderManager().SetCurrentCamera(camera, state.currentStack);
    if (IsGfxDevice())
    {
        // Brings back the camera's shader parameters and HDR keyword. It also sets the device
        // matrices, so the saved ones are written after it.
        if (camera != nullptr)
            camera->SetupRender(context, camera->GetRenderMatrices(), 0);
        GfxDevice& device = GetGfxDevice();
        RenderTexture::SetActive(PPtr<RenderTexture>(state.activeRenderTexture));
        device.SetSRGBWrite(state.sRGBWrite);
        // Set after the target is made active, so the saved viewport and scissor have the last
        // word over anything the calls above changed.
        device.SetViewport(state.viewport);
        if (state.scissorEnabled)
            device.SetScissorRect(state.scissorRect);
        else
            device.DisableScissor();
        device.SetProjectionMatrix(state.projectionMatrix);
        device.SetViewMatrix(state.viewMatrix);
        device.SetWorldMatrix(state.worldMatrix);
        // Comes after the matrices are back, since frustum planes follow from view and projection.
        SetupDeviceFrustumPlanes(device);
    }
    const SavedTextureNames& names = GetSavedTextureNames();
    RestoreTextureProperty(context.properties, names.depth, state.depthTexture);
    RestoreTextureProperty(context.properties, names.depthNormals, state.depthNormalsTexture);
}
