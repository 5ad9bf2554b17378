/*
 * Draws one camera's opaque objects twice, with the lights in between. Execute sorts the list, and
 * DrawBasePass writes normals and stencil while it gathers the shadow receiver bounds. Those
 * bounds shape the shadow light list, a depth source is chosen, the lights are drawn, and
 * DrawFinalPass walks the same list again. Objects without a pre-pass sub-shader or material move
 * to the forward list in the base pass, and later walks skip them by the same test. If the normals
 * texture or the light buffer cannot be made, the whole list goes to forward instead.
 */
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DeferredLights.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/LitNodeTrackers.h"
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Shaders/Tintrix/RuntimeShader.h"

namespace
{
enum : uint32_t
{
    kOddNegativeScale = 1u << 2,   // RenderNode::transformFlags
    kClearFlagsNothing = 4,        // the camera's clear flags: clear nothing
    kFormatColor32 = 0,
    kFormatDepth = 1,
    kFakeLightBufferSize = 16,
};

struct PrePassNames
{
    int32_t lightmapFade = GetBuiltinVectorIndex("vorel_LightmapFade");
    ShaderTexturePropertyName normals;
    ShaderTexturePropertyName lastNormals;
    ShaderTexturePropertyName lightBuffer;

    PrePassNames()
    {
        normals.Init("_CameraNormalsTexture");
        lastNormals.Init("_LastCameraNormalsTexture");
        lightBuffer.Init("_LightBuffer");
    }
};

const PrePassNames& Names()
{
    // Built on the first call and kept, so the name lookups run once and not during static
    // initialisation.
    static const PrePassNames s_Names;
    return s_Names;
}

// The pass and per-node state the open batch was set up with; a node that matches joins it.
struct OpenBatch
{
    // False until the first batch is stored, so the first pass drawn in a walk opens a batch.
    bool valid = false;
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const Tintrix::Pass* pass = nullptr;
    uint32_t state = 0;       // sub-shader, mirrored bit 15, LOD fade bit 16
    // Static lightmap index in the low half, dynamic index shifted up by 16: indices 3 and 2 give
    // 0x00020003.
    uint32_t lightmaps = 0;
    // The final pass stores 0 here, so objects that differ just in stencil reference can share a
    // batch there.
    uint32_t stencilRef = 0;
    uint32_t propertiesHash = 0;

    // Compares a candidate with the one open batch. Nothing older is remembered, so materials in
    // the order A, A, B, A make three batches, not two.
    bool Matches(const OpenBatch& other) const
    {
        return valid && material == other.material && shader == other.shader && pass == other.pass && state == other.state && lightmaps == other.lightmaps
            && stencilRef == other.stencilRef && propertiesHash == other.propertiesHash;
    }
};

// Packs what OpenNodeBatch needs to read back. Sub-shader 2 on a mirrored node with fade 0.5 gives
// 2 | 0x8000 | 0x10000 = 0x18002. The fade bit tells that a fade is running, not how far it is.
uint32_t StateWord(int32_t subShader, const RenderNode& node)
{
    const bool mirrored = (node.transformFlags & kOddNegativeScale) != 0;
    return (static_cast<uint32_t>(subShader) & 0x7FFFu) | (mirrored ? 1u << 15 : 0u) | (node.lodFade > 0.0f ? 1u << 16 : 0u);
}

// What a new batch sets before its pass: the LOD cross-fade keyword and the transform sign.
void OpenNodeBatch(ShaderPassContext& passContext, GfxDevice& device, const OpenBatch& batch)
{
    // Both settings are written whether on or off, so nothing carries over from the batch before.
    passContext.keywords.Set(kShaderKeywordLODFadeCrossfade, (batch.state & (1u << 16)) != 0);
    SetWorldTransformSign(device, (batch.state & (1u << 15)) != 0);
}

// Calls draw for every pass of the object's pre-pass sub-shader of that light mode that its
// material does not disable.
template<class Draw>
void ForEachPrePassPass(const ObjectListEntry& object, const SharedMaterialData& material, int32_t subShader, int32_t lightMode, Draw&& draw)
{
    const Tintrix::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntime() : nullptr;
    // Only the upper end is checked here: callers must have turned away a negative sub-shader
    // already.
    if (runtime == nullptr || subShader >= runtime->GetSubShaderCount())
        return;
    // Disabling works on the light mode's tag, so one test drops all passes of that mode before
    // any is visited.
    if (material.IsPassDisabled(GetShaderLightModeTag(lightMode).id))
        return;
    const Tintrix::SubShader& passes = runtime->GetSubShader(subShader);
    // A sub-shader may hold several passes of the same light mode; they are drawn in their stored
    // order.
    for (int32_t index = 0; index < passes.GetPassCount(); ++index)
    {
        const Tintrix::Pass& pass = *passes.GetPass(index);
        if (pass.m_LightMode == lightMode)
            draw(pass);
    }
}

// Puts back the surfaces that Execute captured at its start, after a stage that drew into another
// target.
void BindCameraTarget(Camera& camera, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    const int32_t slice = GetGfxDevice().GetSinglePassStereoMode() >= 2 ? -1 : 0;
    RenderTexture::SetActiveMRT(1, &color, depth, camera.GetCurrentTargetTexture(), 0, 0, slice, 0);
}
}

// Leaves the new buffer bound as the active target, so the caller has to bind its own target
// again. Returns null without touching the binding when the texture cannot be made.
RenderTexture* MakeFakeLightBuffer(bool hdr)
{
    RenderTexture* buffer = CreateDeferredTexture(kBuiltinLightBuffer, kFakeLightBufferSize, kFakeLightBufferSize, 0, kFormatColor32, RenderBufferManager::kReadWriteLinear, 0,
        "Fake Light Buffer");
    if (buffer == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(buffer);
    // The same neutral values that DrawFinalPass gets from the built-in black and white textures
    // when it has no light buffer.
    const float value = hdr ? 0.0f : 1.0f;
    device.Clear(kGfxClearColor, ColorRGBAf(value, value, value, value), 1.0f, 0);
    // The depth-surface hint that would follow has no device operation: the devices of this
    // system ignore such hints, and the operation table has no entry for one.
    return buffer;
}

RenderTexture* LightPrePassRun::DrawBasePass(Camera& camera, const LayerStencilMap& layers, dynamic_array<ObjectListEntry>& forward, bool& receiversFromForward,
    MinMaxAABB& receiverBounds, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    // Read before the normals texture is bound: the base pass pairs that colour surface with the
    // camera's own depth, so the later passes can test against what is drawn here.
    RenderSurfaceBase* cameraDepth = device.GetActiveRenderDepthSurface();
    device.SetUserWindingFlip(false);
    // The comparison always passes, so this state marks pixels and rejects none. The reference
    // replaces the bits inside the write mask, and the other stencil bits stay as they were.
    const DeviceStencilState* stencil = device.CreateStencilState(
        MakeStencilDesc(true, 0xFF, kStencilGBufferWriteMask, kCompareAlways, kStencilReplace, kStencilKeep, kStencilKeep));

    RenderTexture* normals = CreateDeferredTexture(kBuiltinNormalsSpec, -1, -1, 0, kFormatColor32, RenderBufferManager::kReadWriteLinear, 0, "Deferred NormalsSpec");
    // At this point nothing has been bound or cleared and the forward list is untouched, which
    // lets Execute pass the whole list on.
    if (normals == nullptr)
        return nullptr;
    RenderSurfaceBase* color = normals->GetColorSurface();
    RenderTexture::SetActiveMRT(1, &color, cameraDepth, normals, 0, 0, device.GetSinglePassStereoMode() >= 2 ? -1 : 0, 0);
    // A camera that clears nothing keeps the depth and stencil already in its surface; the normals
    // colour is cleared in both cases, since its old contents belong to no object of this frame.
    device.Clear(camera.GetClearFlags() == kClearFlagsNothing ? kGfxClearColor : kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context->m_WorldToCamera);
    camera.FireCameraEvent(kCameraEventBeforeGBuffer, passContext, context->m_CommandBufferQueue);

    const RenderNodeQueue& queue = *context->m_NodeQueue;
    const float shadowDistance = shadowDistanceOfCamera;
    const Vector3f viewDirection = GetCameraViewDirection(camera);
    const bool realtimeGI = context->m_Scene != nullptr && context->m_Scene->realtimeGI != 0;
    // Makes room for one object in sixteen going forward: 160 objects reserve 10 more slots. It is
    // an estimate, and push_back still grows the array past it.
    forward.reserve(forward.size() + objects->size() / 16);
    receiversFromForward = false;
    RenderNodeBatcher batcher(nullptr, queue, false, true, false);
    LODFadeTracker lodFade(batcher, passContext);
    OpenBatch open;
    for (const ObjectListEntry& object : *objects)
    {
        const RenderNode& node = queue.nodes[object.nodeIndex];
        // A node that takes shadows but lies beyond the shadow distance must not stretch the
        // receiver bounds.
        const bool receives = NodeReceivesShadows(node) && !IsBeyondShadowDistance(object, node, viewDirection, shadowDistance);
        const int32_t subShader = GetPathSubShader(object, Tintrix::kRenderPathPrepass);
        const SharedMaterialData* material = GetObjectMaterialSlot(object, node).sharedData;
        if (subShader < 0 || material == nullptr)
        {
            // The object leaves this path but still needs shadows, so its box counts, and the flag
            // tells the light stage that some receivers are drawn by forward.
            if (receives)
            {
                GrowShadowCasterBounds(receiverBounds, node.worldAABB);
                receiversFromForward = true;
            }
            forward.push_back(object);
            continue;
        }
        // Runs before the batch test because the batch key records whether a node fades, not the
        // amount.
        lodFade.Update(node.lodFade);
        const int32_t lightingMode = GetNodeLightingMode(lighting.probeFlags, node, realtimeGI);
        // Part of the batch key: the reference is device state set once per batch, so objects with
        // different references cannot be drawn together.
        const uint32_t stencilRef = GetObjectStencilRef(node, lightingMode, layers);
        ForEachPrePassPass(object, *material, subShader, kShaderLightModePrepassBase, [&](const Tintrix::Pass& pass) {
            const OpenBatch batch { true, material, object.shader, &pass, StateWord(subShader, node),
                node.lightmapIndex | (static_cast<uint32_t>(node.lightmapIndexDynamic) << 16), stencilRef, node.customPropertiesHash };
            if (!open.Matches(batch))
            {
                // The queued entries belong to the old pass and state, so they have to be drawn
                // before any of it changes.
                batcher.Flush();
                open = batch;
                // Sets the fade keyword before ApplyPass, which receives the same pass context and
                // its keywords.
                OpenNodeBatch(passContext, device, batch);
                batcher.ApplyPass(passContext, *material, object.shader, pass, node.capabilityFlags, false, nullptr);
                device.SetStencilState(stencil, static_cast<int32_t>(stencilRef) | device.GetStencilRef());
            }
            // Inside the callback, so an object whose base pass is absent or disabled adds nothing
            // to the bounds.
            if (receives)
                GrowShadowCasterBounds(receiverBounds, node.worldAABB);
            // Queues the draw; the batch is issued by a later Flush.
            batcher.Add(BatchDrawEntry { object.nodeIndex, object.subMeshIndex });
        });
    }
    // Draws the last open batch, which no following object would flush. It has to come before the
    // keyword and the transform sign are reset, and before the event, so that command buffers run
    // after the complete normals.
    batcher.Flush();
    passContext.keywords.Disable(kShaderKeywordLODFadeCrossfade);
    SetWorldTransformSign(device, false);
    camera.FireCameraEvent(kCameraEventAfterGBuffer, passContext, context->m_CommandBufferQueue);
    return normals;
}

// Repeats the base pass geometry into a depth-format texture. Draws go out one by one through
// DrawNow, so there is no open batch to compare or flush, and the fade and sign are set per
// object.
RenderTexture* DrawBasePassDepth(RenderLoopContext& context, const dynamic_array<ObjectListEntry>& objects, ShaderPassContext& passContext)
{
    RenderTexture* texture = CreateDeferredTexture(kBuiltinBasePassDepth, -1, -1, 2, kFormatDepth, RenderBufferManager::kReadWriteLinear, 0, "Deferred BasePassDepth");
    // A null result leaves Execute with the depth source it had already chosen.
    if (texture == nullptr || context.m_NodeQueue == nullptr)
        return texture;
    GfxDevice& device = GetGfxDevice();
    RenderTexture::SetActive(texture);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(context.m_WorldToCamera);
    const RenderNodeQueue& queue = *context.m_NodeQueue;
    RenderNodeBatcher batcher(nullptr, queue, false, false, true);
    for (const ObjectListEntry& object : objects)
    {
        const int32_t subShader = GetPathSubShader(object, Tintrix::kRenderPathPrepass);
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const SharedMaterialData* material = GetObjectMaterialSlot(object, node).sharedData;
        // These objects are on the forward list; when depth is wanted, Execute adds them to this
        // same texture through DrawForwardObjectsDepth.
        if (subShader < 0 || material == nullptr)
            continue;
        SetLODCrossFade(device, passContext, node.lodFade);
        SetWorldTransformSign(device, (node.transformFlags & kOddNegativeScale) != 0);
        ForEachPrePassPass(object, *material, subShader, kShaderLightModePrepassBase, [&](const Tintrix::Pass& pass) {
            batcher.DrawNow(passContext, *material, object.shader, pass, object.nodeIndex, object.subMeshIndex);
        });
    }
    passContext.keywords.Disable(kShaderKeywordLODFadeCrossfade);
    SetWorldTransformSign(device, false);
    return texture;
}

// Walks the list in the order the base pass used and shades each object from its final passes. The
// caller must have bound the camera's target and finished the lights.
void LightPrePassRun::DrawFinalPass(Camera& camera, RenderTexture* lightBuffer, bool hdr, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    const PrePassNames& names = Names();
    device.SetUserWindingFlip(false);
    camera.Clear(true);
    if (lightBuffer != nullptr)
        passContext.properties.SetTexture(names.lightBuffer, lightBuffer);
    else
        passContext.properties.SetTexture(names.lightBuffer, hdr ? static_cast<Texture*>(GetBlackTexture()) : static_cast<Texture*>(GetWhiteTexture()));
    camera.FireCameraEvent(kCameraEventBeforeFinalPass, passContext, context->m_CommandBufferQueue);
    // Null without a scene; the batches below then skip their lightmap setup.
    SharedLightmapSettingsData* lightmapData = context->m_Scene != nullptr ? context->m_Scene->lightmapData : nullptr;
    const LightmapSettings* lightmaps = GetLightmapSettings();
    // Decode constants do not vary by node, so they are set once ahead of the loop, with (1, 1, 0,
    // 0) standing in when there are no lightmap settings.
    SetLightmapDecodeConstants(passContext, lightmaps != nullptr ? lightmaps->GetLightmapDecodeValues() : Vector4f(1, 1, 0, 0),
        LightmapSettings::GetRealtimeLightmapDecodeValues());

    const RenderNodeQueue& queue = *context->m_NodeQueue;
    RenderNodeBatcher batcher(nullptr, queue, false, true, false);
    LitNodeTrackers trackers(batcher, passContext, GetGfxDevice(), lighting, context->m_Scene);
    OpenBatch open;
    for (const ObjectListEntry& object : *objects)
    {
        const int32_t subShader = GetPathSubShader(object, Tintrix::kRenderPathPrepass);
        const RenderNode& node = queue.nodes[object.nodeIndex];
        const SharedMaterialData* material = GetObjectMaterialSlot(object, node).sharedData;
        // The same test as in the base pass. Those objects are already on the forward list, and
        // drawing them here would shade them twice.
        if (subShader < 0 || material == nullptr)
            continue;
        // Per-node lighting has to be current before the node's passes are compared with the open
        // batch and queued.
        trackers.Update(node);
        ForEachPrePassPass(object, *material, subShader, kShaderLightModePrepassFinal, [&](const Tintrix::Pass& pass) {
            // The stencil reference is a constant 0, as this pass sets no stencil state of its own
            // per object.
            const OpenBatch batch { true, material, object.shader, &pass, StateWord(subShader, node),
                node.lightmapIndex | (static_cast<uint32_t>(node.lightmapIndexDynamic) << 16), 0, node.customPropertiesHash };
            if (!open.Matches(batch))
            {
                batcher.Flush();
                open = batch;
                OpenNodeBatch(passContext, device, batch);
                // Any node of the batch can supply the indices, because both are in the key. This
                // comes before ApplyPass since it edits the keywords handed to it.
                if (lightmapData != nullptr)
                    SetupNodeLightmaps(*lightmapData, node.lightmapIndex, node.lightmapIndexDynamic, passContext.keywords);
                batcher.ApplyPass(passContext, *material, object.shader, pass, node.capabilityFlags, false, nullptr);
            }
            batcher.Add(BatchDrawEntry { object.nodeIndex, object.subMeshIndex });
        });
    }
    batcher.Flush();
    passContext.keywords.Disable(kShaderKeywordLODFadeCrossfade);
    SetWorldTransformSign(device, false);
    camera.FireCameraEvent(kCameraEventAfterFinalPass, passContext, context->m_CommandBufferQueue);
}

void LightPrePassRun::Execute(RenderLoopContext& context, dynamic_array<ObjectListEntry>& opaque, dynamic_array<ObjectListEntry>& forward, CullResults& cullResults,
    DeferredLoopOutputs& outputs)
{
    ShaderPassContext ownContext;
    ShaderPassContext* global = BeginDeferredPath(context, outputs, ownContext);
    // A null context means the path cannot start; nothing has been changed here yet, so there is
    // nothing to undo.
    if (global == nullptr)
        return;
    Camera& camera = *context.m_Camera;
    GfxDevice& device = GetGfxDevice();
    const PrePassNames& names = Names();
    // The passes change keywords on the shared context, so each exit below puts this copy back.
    const ShaderKeywordSet savedKeywords = global->keywords;

    LightPrePassRun run;
    run.context = &context;
    run.objects = &opaque;
    GetFrameLighting(context, run.lighting);
    // Sorting comes before both geometry passes: a batch can only join neighbours, so the order
    // decides how many batches are opened.
    SortDeferredObjects(opaque, *context.m_NodeQueue, UsesDistanceSort(context), true);

    const CameraShadowCullInfo* cullInfo = cullResults.shadowCullInfo;
    run.shadowDistanceOfCamera = cullInfo != nullptr ? cullInfo->shadowDistance : 0.0f;
    const Vector4f fade = SetFrameLightingConstants(device, cullInfo);
    device.SetBuiltinVector(names.lightmapFade, fade);
    // The target must exist before its depth texture ID is asked for further down.
    if (RenderTexture* target = camera.GetCurrentTargetTexture(); target != nullptr && !target->IsCreated())
        target->Create();
    // An empty list with static lifetime, so the reference below stays valid when there is no
    // scene.
    static const CulledLights s_NoLights;
    SharedRendererScene* scene = context.m_Scene;
    const CulledLights& lights = scene != nullptr ? scene->lights : s_NoLights;
    LayerStencilMap layers;
    // Built from the layer masks of the culled lights before the base pass, which needs the map
    // for its stencil references; the light stage gets the same map.
    layers.Build(ComputeLightLayerMask(lights));
    if (scene != nullptr)
        CompleteJobFence(scene->perNodeLists.lightFence);

    // Captured while the camera's target is still bound. The base pass and the lights switch
    // targets, and the final pass and both fallbacks need these two surfaces again.
    RenderSurfaceBase* cameraColor = device.GetActiveRenderColorSurface(0);
    RenderSurfaceBase* cameraDepth = device.GetActiveRenderDepthSurface();
    // Stays 0 through the base pass and the lights, then returns to 1 before the final pass and on
    // both fallback exits.
    global->ownStencil = 0;
    // Starts empty, so the result covers just the receivers that the base pass meets.
    MinMaxAABB receiverBounds = EmptyShadowCasterBounds();
    bool receiversFromForward = false;
    RenderTexture* normals = run.DrawBasePass(camera, layers, forward, receiversFromForward, receiverBounds, *global);
    if (normals == nullptr)
    {
        // Nothing is read through a texture that is not there: the whole list draws forward.
        HandAllObjectsToForward(camera, opaque, forward, cameraColor, cameraDepth);
        global->ownStencil = 1;
        global->keywords = savedKeywords;
        return;
    }
    // A first choice; the redrawn depth or the depth copy below replaces it when one is made.
    outputs.depthTexture = normals;
    PadReceiverBounds(receiverBounds);
    ShadowLightList shadowLights;
    // Needs the receiver bounds, so it cannot move ahead of the base pass. From here on each exit
    // must release the list.
    BuildShadowLightList(shadowLights, lights, cullResults, context.m_ShadowMapCache, receiverBounds);

    // Depth: the camera target's, or on OpenGL ES 2 the pre-pass objects drawn again into a texture.
    RenderSurfaceBase* depthColor = normals->GetColorSurface();
    RenderSurfaceBase* depthSurface = cameraDepth;
    RenderTexture* cameraTarget = camera.GetCurrentTargetTexture();
    // Stays an empty ID when the camera has no target texture, and the depth textures are then set
    // only if a step below supplies an ID.
    TextureID depthID = cameraTarget != nullptr ? cameraTarget->GetDepthTextureID() : TextureID();
    const bool gles2 = device.GetRenderer() == kGfxRendererOpenGLES20;
    if (gles2)
    {
        // All three depth variables switch together, so the forward objects' depth lands in the
        // same texture that the lights will read.
        if (RenderTexture* baseDepth = DrawBasePassDepth(context, opaque, *global))
        {
            outputs.depthTexture = baseDepth;
            outputs.depthCopy = true;
            depthID = baseDepth->GetTextureID();
            depthColor = baseDepth->GetColorSurface();
            depthSurface = baseDepth->GetDepthSurface();
        }
    }
    // Record 0 is the main light only when the flag says so and the list is not empty.
    const CulledLightRecord* mainLight = lights.hasMainLight && !lights.records.empty() ? &lights.records[0] : nullptr;
    const bool mainShadows = mainLight != nullptr && mainLight->type == kLightDirectional && mainLight->light != nullptr && mainLight->light->shadows.type != 0;
    const bool depthRequested = (camera.GetDepthTextureMode() & Camera::kDepthTextureDepth) != 0;
    // Forward objects were not in the base pass, so their depth is added here, before the copy
    // below is taken; a copy made earlier would lack them. It is done for a camera that asks for
    // depth or a main directional light with shadows.
    if (GetGraphicsCaps().hasDepthTextures && (depthRequested || mainShadows))
        DrawForwardObjectsDepth(context, forward, depthColor, depthSurface, depthRequested, *global);
    RenderTexture* depthCopy = nullptr;
    // Not needed on OpenGL ES 2, where the depth was redrawn into a texture of its own.
    if (!gles2 && MakeDeferredDepthCopy(device, camera, depthSurface, depthCopy, depthID))
    {
        outputs.depthTexture = depthCopy;
        outputs.depthCopy = true;
    }

    // HDR has to be both requested by the camera and supported by its target; the result also
    // selects the neutral light value.
    const bool hdr = camera.GetHDR() && camera.IsTargetHDR();
    // Kept between calls, so the lighting material is refreshed and not built anew for each
    // camera.
    static Material* s_LightMaterial = nullptr;
    LightTarget target;
    target.lightingMaterial = RefreshRenderPathMaterial(s_LightMaterial, kBuiltinShaderLegacyDeferred, 2);
    target.depth = cameraDepth;
    target.normals = normals;
    target.hdr = hdr;
    target.prePass = true;
    // The lights and the depth-normals combine read depth and normals.
    if (GetGraphicsCaps().hasDepthTextures && depthID.m_ID != 0)
        SetCameraDepthTextures(*global, depthID, normals->GetDataWidth(), normals->GetDataHeight());
    // Both names get the same texture, so shaders that use either one read this frame's normals.
    global->properties.SetTexture(names.normals, normals);
    global->properties.SetTexture(names.lastNormals, normals);
    if (target.lightingMaterial != nullptr)
        DrawDeferredLights(context, shadowLights, target, fade, layers, receiversFromForward, *global);
    global->ownStencil = 1;
    if (target.lightBufferFailed)
    {
        // The lights went nowhere: forward draws every object lit, over a cleared target.
        HandAllObjectsToForward(camera, opaque, forward, cameraColor, cameraDepth);
        // Withdraws the textures published above, since the frame is now drawn by forward.
        outputs = DeferredLoopOutputs();
        device.SetViewMatrix(context.m_WorldToCamera);
        device.SetUserWindingFlip(false);
        // The earlier fallback has no such call because it returns before the list is built.
        ReleaseShadowLightList(shadowLights);
        global->keywords = savedKeywords;
        return;
    }

    // The lights drew into another target, so the camera's surfaces have to be bound before the
    // final pass.
    BindCameraTarget(camera, cameraColor, cameraDepth);
    // Must wait until the lights are done, as they work with the stencil marks of the base pass.
    if (camera.GetClearStencilAfterLightingPass())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    run.DrawFinalPass(camera, target.lightBuffer, hdr, *global);
    if ((camera.GetDepthTextureMode() & Camera::kDepthTextureDepthNormals) != 0)
    {
        outputs.depthNormalsTexture = BuildDepthNormalsTexture(*global);
        // Building the depth-normals texture changes the bound target, so the camera's is bound
        // again.
        BindCameraTarget(camera, cameraColor, cameraDepth);
    }
    // Leaves target, viewport, view matrix and winding as the following render steps expect them,
    // whatever the lights or the depth-normals step had set.
    camera.ApplyRenderTargetAndViewport();
    device.SetViewMatrix(context.m_WorldToCamera);
    device.SetUserWindingFlip(false);
    ReleaseShadowLightList(shadowLights);
    global->keywords = savedKeywords;
}
