/*
 * Turns one shadowed light of a culled camera into a ShadowMapJobHeader and schedules its set-up
 * job. BeginShadowMapSetup waits for culling, tells the renderer types about the casters, fills
 * the header from quality, tier and build settings, then starts the caster node preparation and
 * works out the map's size and format before waiting for the nodes. The order matters: the size
 * depends on the resolution values and cascade count already in the header, and the job is
 * scheduled last, once the other fields are written. The callback table is shared between calls
 * and keeps an entry until it is replaced.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Misc/Settings/BuildSettings.h"

namespace
{
// Two numbering schemes meet here: the render-texture values are stored in the header, while the
// graphics-format values only serve to ask the device what it supports. Four 8-bit channels are 8
// in the query but 0 in the header.
enum : int32_t
{
    kRenderTextureFormatColor = 0,        // depth encoded in four 8-bit channels
    kRenderTextureFormatDepth = 1,
    kRenderTextureFormatShadowMap = 3,    // native shadow map, sampled with comparison
    kRenderTextureFormatRGFloat = 12,
    kRenderTextureFormatRFloat = 14,
    kRenderTextureFormatRHalf = 15,
    kGraphicsFormatRGBA8 = 8,
    kGraphicsFormatR16Float = 45,
    kGraphicsFormatR32Float = 49,
    kGraphicsFormatRG32Float = 50,
    kFormatUsageRenderTarget = 3,
};

// One corner still at the starting value of a box that has enclosed nothing is enough to call the
// bounds empty. All three components of that corner must match, so a box with a single infinite
// axis still counts as filled.
bool IsEmptyReceiverBounds(const MinMaxAABB& bounds)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const bool minUnset = bounds.m_Min.x == infinity && bounds.m_Min.y == infinity && bounds.m_Min.z == infinity;
    const bool maxUnset = bounds.m_Max.x == -infinity && bounds.m_Max.y == -infinity && bounds.m_Max.z == -infinity;
    return minUnset || maxUnset;
}

// Returns a copy, and falls back to a default-constructed setting when there is no settings
// manager, so callers need no null check.
QualitySetting CurrentQuality()
{
    const QualitySettings* quality = GetQualitySettings();
    return quality != nullptr ? quality->GetCurrent() : QualitySetting();
}

TierGraphicsSettings CurrentTier()
{
    const GraphicsSettings* graphics = GetGraphicsSettings();
    return graphics != nullptr ? graphics->GetTierSettings(GetGraphicsCaps().activeTier) : TierGraphicsSettings();
}

// The render-texture format of a point light's cube map; -1 when the device has none to offer.
int32_t ChoosePointShadowFormat(const GraphicsCaps& caps)
{
    if (!caps.hasCubeRenderTextures)
        return -1;
    if (caps.hasShadowSamplers[1])
        return kRenderTextureFormatShadowMap;
    const auto renders = [&](int32_t format) { return caps.IsFormatSupported(format, kFormatUsageRenderTarget, 0); };
    // ES devices get no float fallback: it is the encoded colour format or no map at all.
    if (caps.isESLevel)
        return renders(kGraphicsFormatRGBA8) ? kRenderTextureFormatColor : -1;
    // The first supported format wins, so the 16-bit one is used only when neither 32-bit format
    // can be rendered to.
    if (renders(kGraphicsFormatR32Float))
        return kRenderTextureFormatRFloat;
    if (renders(kGraphicsFormatRG32Float))
        return kRenderTextureFormatRGFloat;
    if (renders(kGraphicsFormatR16Float))
        return kRenderTextureFormatRHalf;
    return -1;
}

// The light's screen rectangle in viewport units, the larger eye per axis for a stereo camera.
Vector2f ProjectedLightSize(const CulledLightRecord& light)
{
    Vector2f size(light.screenRects[0][2], light.screenRects[0][3]);
    // Each axis takes its own maximum, so the result can match neither eye: 0.3 x 0.1 and 0.2 x
    // 0.4 give 0.3 x 0.4.
    if (light.stereo)
        size = Vector2f(std::max(size.x, light.screenRects[1][2]), std::max(size.y, light.screenRects[1][3]));
    return size;
}

// The header's light, quality, tier and build values, before any caster is known.
void FillHeaderSettings(ShadowMapJobHeader& header, const SharedLightData& light, const QualitySetting& quality, const TierGraphicsSettings& tier)
{
    // A light resolution of -1 defers to the quality level. The shift then halves the map for each
    // step below 3: resolution 3 gives shift 0, resolution 1 gives shift 2, a quarter of the size.
    const int32_t resolution = light.shadows.resolution == -1 ? quality.shadowResolution : light.shadows.resolution;
    header.resolutionShift = 3 - resolution;
    header.customResolution = light.shadows.customResolution;
    header.nearPlaneOffset = quality.shadowNearPlaneOffset;
    header.splits = ComputeShadowCascadeSplits(light.type, header.cullData, quality, tier.useCascadedShadowMaps != 0);
    header.projectionMode = quality.shadowProjection;
    if (header.projectionMode == 1)
    {
        header.stableProjection = header.cullData.projection;
        header.stableCameraToWorld = header.cullData.cameraToWorld;
    }
    // Minus infinity lies below every real number, so a test that needs a distance smaller than w
    // fails for a sphere still holding this value.
    for (Vector4f& sphere : header.splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
    const BuildSettings* build = GetBuildSettings();
    header.tierCascades = tier.useCascadedShadowMaps;
    // The || binds tighter than the ?:, so missing build settings count as having shadows, here
    // and for soft shadows below.
    header.buildShadows = build == nullptr || build->hasShadows ? 1 : 0;
    header.buildSoftShadows = build == nullptr || build->hasSoftShadows ? 1 : 0;
    header.qualityShadows = quality.shadows;
    header.qualityShadowDistance = quality.shadowDistance;
    header.depthFormat = tier.prefer32BitShadowMaps != 0 ? 2 : 1;
}

// Size, format and shape of the map; false for a point light without a usable cube format.
bool ChooseShadowMapShape(ShadowMapJobHeader& header, const CulledLightRecord& light)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t lightType = header.light->type;
    // Reads the shift and custom resolution that FillHeaderSettings stored, so it must run after
    // that call.
    const int32_t size = ComputeShadowMapSize(header.cullData, lightType, ProjectedLightSize(light), header.resolutionShift, header.customResolution);
    header.width = header.height = size;
    if (lightType == kLightPoint)
    {
        header.format = ChoosePointShadowFormat(caps);
        header.cube = 1;
        return header.format >= 0;
    }
    header.format = caps.hasShadowSamplers[0] ? kRenderTextureFormatShadowMap : kRenderTextureFormatDepth;
    header.cube = 0;
    // Two cascades sit side by side in one row, so a 4096 map becomes 4096 x 2048; four fill a
    // square of two by two.
    if (header.splits.count == 2)
        header.height /= 2;
    return true;
}

RendererTypeShadowCallbacks s_TypeShadowCallbacks[kRendererTypeCount];

// The scene nodes each of the light's caster lists indexes.
void GetCasterListNodes(const ShadowedLightRecord& record, const SceneNode* nodes[kRendererListCount])
{
    for (int32_t list = 0; list < kRendererListCount; ++list)
        nodes[list] = record.casterParameters.rendererLists[list].nodes;
}

void NotifyRendererTypesOfCasters(const ShadowedLightRecord& record)
{
    const SceneNode* nodes[kRendererListCount];
    GetCasterListNodes(record, nodes);
    // Every registered type is notified, even one without a caster in the lists; only castShadows
    // is filtered by type.
    for (const RendererTypeShadowCallbacks& callbacks : s_TypeShadowCallbacks)
    {
        if (callbacks.notifyCasters != nullptr)
            callbacks.notifyCasters(record.casterLists, nodes);
    }
}

// Each registered type's shadow callback with its type's casters, when it has any.
void InvokeRendererTypeShadowCallbacks(const ShadowedLightRecord& record, const CameraShadowCullInfo& cullData, const SharedLightData& light)
{
    const SceneNode* nodes[kRendererListCount];
    GetCasterListNodes(record, nodes);
    // One temporary array is reused for each type, so the pointer handed to castShadows must not
    // be kept after the call.
    dynamic_array<BaseRenderer*> renderers(kMemTempAlloc);
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const auto castShadows = s_TypeShadowCallbacks[type].castShadows;
        if (castShadows == nullptr)
            continue;
        renderers.clear();
        for (int32_t list = 0; list < kRendererListCount; ++list)
        {
            const IndexList& casters = record.casterLists[list];
            // A list without scene nodes is skipped whatever its size, because its indices would
            // have nothing to index.
            for (int32_t i = 0; nodes[list] != nullptr && i < casters.size; ++i)
            {
                BaseRenderer* renderer = nodes[list][casters.indices[i]].renderer;
                if (renderer != nullptr && uint32_t(renderer->GetRendererType()) == type)
                    renderers.push_back(renderer);
            }
        }
        if (!renderers.empty())
            castShadows(renderers.data(), renderers.size(), cullData, light.worldToLight);
    }
}

// The casters' render nodes from the light's culled lists; null when it has none.
RenderNodeJobContext* ScheduleCasterNodes(ShadowMapJobHeader& header, const ShadowedLightRecord& record)
{
    RenderNodeSourceLists lists;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        lists.visible[list] = &record.casterLists[list];
        lists.nodes[list] = record.casterParameters.rendererLists[list].nodes;
    }
    return ScheduleRenderNodePreparation(header.casterNodes, lists, 0);
}
}

void RegisterRendererTypeShadowCallbacks(int32_t rendererType, const RendererTypeShadowCallbacks& callbacks)
{
    if (rendererType >= 0 && uint32_t(rendererType) < kRendererTypeCount)
        s_TypeShadowCallbacks[rendererType] = callbacks;
}

ShadowMapJobHeader* BeginShadowMapSetup(CullResults& results, const CulledLightRecord& light, const MinMaxAABB& receiverBounds)
{
    if (IsEmptyReceiverBounds(receiverBounds) || light.light == nullptr || results.shadowCullInfo == nullptr)
        return nullptr;
    // Local lights get their records in the light culling's finishing job.
    CompleteJobFence(results.lightFinishFence);
    // Checked only after the fence above, since the finishing job may still be adding records. A
    // light without shadows has index -1.
    if (light.shadowedLightIndex < 0 || static_cast<size_t>(light.shadowedLightIndex) >= results.shadowedLights.size())
        return nullptr;
    ShadowedLightRecord& record = results.shadowedLights[light.shadowedLightIndex];
    // The caster lists are read by the callbacks and the node preparation below, so their culling
    // has to be complete first.
    CompleteJobFence(record.casterFence);
    NotifyRendererTypesOfCasters(record);
    GetRendererUpdateManager().ScheduleRendererTypeJobs(GetRendererScene());
    InvokeRendererTypeShadowCallbacks(record, *results.shadowCullInfo, *light.light);

    ShadowMapJobHeader* header = NewObjectWithLabel<ShadowMapJobHeader>(kMemTempJobAlloc, kMemTempJobAlloc, *light.light, &receiverBounds, *results.shadowCullInfo);
    FillHeaderSettings(*header, *light.light, CurrentQuality(), CurrentTier());
    RenderNodeJobContext* preparation = ScheduleCasterNodes(*header, record);
    if (preparation == nullptr)
    {
        header->Release();
        return nullptr;
    }
    const bool shaped = ChooseShadowMapShape(*header, light);
    // The preparation fills casterNodes inside the header, so it is finished even when no shape
    // was found; releasing the header earlier would pull that storage from under it.
    FinishRenderNodePreparation(preparation);
    // Culled lists can hold entries and still yield no prepared node, so the count is tested again
    // here.
    if (!shaped || header->casterNodes.m_PreparedCount == 0)
    {
        header->Release();
        return nullptr;
    }
    header->reversedDepth = GetGraphicsCaps().usesReversedDepth ? 1 : 0;
    ScheduleJob(header->setupFence, ShadowSetupJobFunction, header);
    return header;
}
