/*
 * Collects what culling needs to know about a camera and fills a CullResults with it. CullDefault
 * and CullForRender build a call description and pass it to Cull, which sends the pre-cull
 * messages, computes planes and layer distances, gathers the scene's renderer lists, sets up
 * shadow culling and finally lets the results complete the work. The order matters, since each
 * step reads what earlier ones stored in the results. A flag on the camera blocks a nested cull of
 * the same camera.
 */
#include "Runtime/Camera/Camera.h"

#include <algorithm>

#include "Runtime/Camera/CameraProperties.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Geometry/Plane.h"
#include "Runtime/Shaders/ShaderTagID.h"

// Leaves early, without setting results.culled, when the camera is already culling, isn't valid to
// render, or the pre-cull messages return false. Callers can tell a finished cull by that field.
void Camera::Cull(const CameraCullingCall& call, CullResults& results, bool sendPreCull)
{
    if (m_IsCulling)
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "Recursive culling with the same camera is not possible for camera with name '%s'.", GetName());
        return;
    }
    if (!IsValidToRender())
        return;
    // The guard is up before the pre-cull messages, so that a handler culling this camera again
    // gets the error instead of recursing without end.
    m_IsCulling = true;
    if (sendPreCull && !SendPreCullMessages(call))
    {
        // Every exit after the guard is raised has to lower it, or each later cull of this camera
        // would be refused as recursive.
        m_IsCulling = false;
        return;
    }
    if (sendPreCull)
        PrepareCanvasesForRender();

    // Read after the pre-cull messages, so that changes their handlers make to the camera still
    // count in this cull.
    PrepareCullingParameters(call, CalculateRenderingPath(), results);
    // A temporary that is deleted near the end of this method. A return added in between would
    // leak it and leave the guard up.
    CameraProperties* properties = NewObjectWithLabel<CameraProperties>(kMemTempJobAlloc);
    FillCameraProperties(false, *properties);
    // Lights and renderers moved this frame get their world data before culling reads it.
    GetRendererUpdateManager().ScheduleRendererTypeJobs(GetRendererScene());
    CullScene(results);

    // A shader given with the call wins over the camera's own replacement shader. The camera's tag
    // is kept as text and turned into an id here, while the call brings an id.
    if (call.replacementShader != nullptr)
    {
        results.replacementShader = call.replacementShader;
        results.replacementTag = call.replacementTag;
    }
    else if (Shader* shader = GetReplacementShader())
    {
        results.replacementShader = shader;
        results.replacementTag = ShaderTagID::Intern(m_ReplacementTag.c_str()).id;
    }

    if ((call.flags & kCullShadowCasters) != 0)
    {
        // Results used for an earlier cull may still own a shadow record, which is replaced here;
        // the shadow cull info below is kept and filled again.
        if (results.shadowCulling != nullptr)
            DeleteObjectWithLabel(results.shadowCulling, kMemTempJobAlloc);
        results.shadowCulling = NewObjectWithLabel<ShadowCullingRecord>(kMemTempJobAlloc);
        // The properties are copied because the temporary is deleted below. The parameters are
        // only pointed to, so the results object must stay where it is while the record is in use.
        results.shadowCulling->properties = *properties;
        results.shadowCulling->parameters = &results.parameters;
        const QualitySettings* quality = GetQualitySettings();
        // Without quality settings the projection is 1, which also makes the comparison passed to
        // FillCameraShadowCullInfo true.
        results.shadowCulling->shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
        if (results.shadowCullInfo == nullptr)
            results.shadowCullInfo = NewObjectWithLabel<CameraShadowCullInfo>(kMemTempJobAlloc);
        FillCameraShadowCullInfo(*this, results.replacementShader, results.replacementTag, &results.parameters,
            results.shadowCulling->shadowProjection == 1, properties->shadowDistance, *results.shadowCullInfo);
    }
    DeleteObjectWithLabel(properties, kMemTempJobAlloc);

    // Runs last because it works from the parameters, renderer lists and shadow data stored above.
    results.CompleteCulling(results.parameters);
    results.culled = 1;
    m_IsCulling = false;
}

void Camera::CullDefault(CullResults& results, uint32_t extraFlags)
{
    CameraCullingCall call;
    call.camera = this;
    // Callers can add flags but can't remove these: shadow casters and reflection probes are
    // requested on every default cull.
    call.flags = extraFlags | kCullShadowCasters | kCullReflectionProbes | (m_OcclusionCulling ? kCullOcclusion : 0u);
    Cull(call, results, true);
}

void Camera::CullForRender(Shader* replacementShader, const char* replacementTag, CullResults& results)
{
    CameraCullingCall call;
    call.camera = this;
    call.flags = kCullEvenIfInactive | kCullShadowCasters | kCullReflectionProbes | (m_OcclusionCulling ? kCullOcclusion : 0u);
    call.replacementShader = replacementShader;
    // The tag is read only along with a shader, so it may be null without one. In that case Cull
    // falls back to the camera's own replacement shader.
    if (replacementShader != nullptr)
        call.replacementTag = ShaderTagID::Intern(replacementTag).id;
    Cull(call, results, true);
}

void Camera::PrepareCullingParameters(const CameraCullingCall& call, int32_t renderingPath, CullResults& results)
{
    // No occlusion-culling module: the scene never has occlusion data.
    const void* occlusionData = nullptr;
    results.PrepareOcclusionQuery(occlusionData);
    CullingParameters& parameters = results.parameters;
    // Fills the part that depends on the camera alone and runs the parameters' Init, so the values
    // of this call are written after it.
    FillCullingParameters(parameters);
    parameters.passThroughPointer = call.passThroughPointer;
    parameters.passThroughWord = call.passThroughWord;
    parameters.occlusionData = occlusionData;
    parameters.cullLightsAndShadowCasters = (call.flags & kCullShadowCasters) != 0 ? 1 : 0;
    parameters.cullReflectionProbes = (call.flags & kCullReflectionProbes) != 0 ? 1 : 0;
    parameters.stereo = (call.flags & kCullStereo) != 0 ? 1 : 0;
    const LightmapSettings* lightmaps = GetLightmapSettings();
    const QualitySettings* quality = GetQualitySettings();
    // The whole chain of conditions decides between 1 and 0, so the result is 0 if either settings
    // object is null, the lightmaps don't use a shadowmask, or the quality level's mode isn't 0.
    parameters.shadowMask = lightmaps != nullptr && lightmaps->m_UseShadowmask && quality != nullptr && quality->GetCurrent().shadowmaskMode == 0 ? 1 : 0;
    parameters.renderingPath = renderingPath;
    parameters.reserved = 0;
    parameters.perPathData = 1;
    // Stays 0 even when the caller passes the occlusion flag, because there is no occlusion data.
    results.occlusionUsed = occlusionData != nullptr ? 1 : 0;
}

void Camera::FillCullingParameters(CullingParameters& parameters) const
{
    // One matrix gives both the planes and worldToClip, so the two describe the same volume even
    // if culling uses a different matrix than drawing.
    const Matrix4x4f cullingMatrix = GetCullingMatrix();
    Plane planes[6];
    float baseDistance = 0.0f;
    CalculateCullingPlanes(*this, planes, cullingMatrix, baseDistance, false, m_FarClip);

    LODParameters lod;
    lod.orthographic = m_Orthographic ? 1 : 0;
    lod.cameraPosition = GetPosition();
    lod.fieldOfView = GetFov();
    lod.orthographicSize = m_OrthographicSize;
    lod.cameraPixelHeight = GetPixelRectInt().height;
    parameters.Init(lod, m_CullingMask, planes, 6);
    parameters.worldToClip = cullingMatrix;
    parameters.position = lod.cameraPosition;

    if (m_LayerCullSpherical)
    {
        // Spherical distances are copied as they are, zeros included, with neither the far clip
        // nor the base distance applied. The mode tells the reader which of the two forms it has.
        std::copy(m_LayerCullDistances, m_LayerCullDistances + kCullingLayerCount, parameters.layerCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
        return;
    }
    for (int32_t layer = 0; layer < kCullingLayerCount; ++layer)
    {
        // In planar mode a zero means no limit of its own, so the far clip is used. With a base
        // distance of 2 and a far clip of 1000, a layer set to 50 ends at 52 and one set to 0 at
        // 1002.
        const float distance = m_LayerCullDistances[layer] != 0.0f ? m_LayerCullDistances[layer] : m_FarClip;
        parameters.layerCullDistances[layer] = baseDistance + distance;
    }
    parameters.layerCullMode = kLayerCullPlanar;
}

void Camera::CullScene(CullResults& results)
{
    RendererScene& scene = GetRendererScene();
    // Zeroed first, so a list that isn't filled below, such as that of a camera without
    // intermediate renderers, counts as empty.
    CullingRendererList sources[kRendererListCount] = {};
    sources[kRendererListStatic] = CullingRendererList { scene.GetBounds(), scene.GetNodes(), scene.GetStaticNodeCount() };
    sources[kRendererListDynamic] = CullingRendererList { scene.GetDynamicBounds(), scene.GetDynamicNodes(), scene.GetDynamicNodeCount() };
    const IntermediateRendererList& shared = scene.GetIntermediateRenderers();
    sources[kRendererListSceneIntermediate] = CullingRendererList { shared.GetBounds(), shared.GetNodes(), shared.GetCount() };
    IntermediateRendererRegistry* registry = GetIntermediateRendererManager();
    // Intermediate renderers meant for a single camera are filed under its instance id; the
    // scene's shared ones were added above.
    if (IntermediateRendererList* own = registry != nullptr ? registry->FindList(GetInstanceID()) : nullptr)
        sources[kRendererListCameraIntermediate] = CullingRendererList { own->GetBounds(), own->GetNodes(), own->GetCount() };
    results.AllocateVisibleIndexLists(sources);
    PrepareLODGroups(results);
}

void Camera::PrepareLODGroups(CullResults& results)
{
    // No LOD group manager keeps per-camera managers yet: there are no records to compute, and
    // culling selects no levels.
    results.lodRecords.clear();
    // Cleared so that results reused from an earlier cull carry no old pointer.
    results.parameters.lodDataSets = nullptr;
}

void Camera::FillLODParameters(CameraLODParameters& parameters) const
{
    parameters.cullingMask = m_CullingMask;
    // The same id is the key for the camera's intermediate renderers in CullScene.
    parameters.cameraInstanceID = GetInstanceID();
    parameters.reserved = 0;
}
