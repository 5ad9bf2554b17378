/*
 * Gathers the shadowed lights of a forward loop, has their shadow maps drawn and binds the results
 * for shading. Begin fixes the settings, AddReceiver then grows one receiver box per light,
 * BeginSetups turns each box into a map setup or takes a cached map, and DrawMaps draws what was
 * set up. SetupLightShadows reads those results, so it belongs after DrawMaps. All steps share
 * m_Lights, whose entries are matched by the address of the light record, so the records must stay
 * in place throughout.
 */
#include "Runtime/Camera/RenderLoops/ForwardLoopShadows.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterPasses.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapSetup.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// The render-target flags the forward loop draws its shadow maps and mask with.
constexpr uint32_t kForwardShadowTargetFlags = 32;

// Holds the shader indices and the texture name that receivers read, so that names are looked up
// once and not for each light.
struct ShadowReceiverBuiltins
{
    int32_t worldToShadow = GetBuiltinMatrixIndex("vorel_WorldToShadow0");
    int32_t shadowData = GetBuiltinVectorIndex("_LightShadowData");
    int32_t fadeCenterAndType = GetBuiltinVectorIndex("vorel_ShadowFadeCenterAndType");
    int32_t lightPositionRange = GetBuiltinVectorIndex("_LightPositionRange");
    int32_t lightProjectionParams = GetBuiltinVectorIndex("_LightProjectionParams");
    ShaderTexturePropertyName shadowMapTexture;

    ShadowReceiverBuiltins() { shadowMapTexture.Init("_ShadowMapTexture"); }
};

const ShadowReceiverBuiltins& ReceiverBuiltins()
{
    // Built on the first call, which keeps the lookups out of static initialisation at program
    // start.
    static const ShadowReceiverBuiltins s_Builtins;
    return s_Builtins;
}

// Accepts null, so callers can pass main and pixel lights unchecked. A light that passes has
// shared data, which BeginSetups and DrawMaps rely on when they read light->light.
bool CastsShadows(const CulledLightRecord* light)
{
    return light != nullptr && light->light != nullptr && light->shadowedLightIndex >= 0 && light->light->shadows.type != 0;
}

// A local light whose nearest reach lies beyond the shadow distance casts no shadow seen here.
bool ReachesShadowDistance(const CulledLightRecord& light, const CameraShadowCullInfo& cullInfo)
{
    if (light.type == kLightDirectional)
        return true;
    // The camera looks down its negative z axis, so depth is measured along the view and not as a
    // straight distance. A light behind the camera gets a negative depth and is kept.
    const Vector3f forward = -GetMatrixColumn(cullInfo.cameraToWorld, 2);
    const float depth = Dot(light.position - cullInfo.position, forward);
    const float reach = light.type == kLightArea ? std::max(light.light->areaSize.x, light.light->areaSize.y) : light.range;
    // With a shadow distance of 50, a light at depth 60 and range 15 reaches back to 45 and stays;
    // with range 5 it reaches only 55 and is dropped.
    return depth - reach <= cullInfo.shadowDistance;
}

// Where the main light's mask can hold a shadow: the screen areas of its casters' boxes swept
// down the light onto the receivers, the boxes grown by the soft filter's reach (two texels of the
// coarsest cascade, two more to spare) and the depth bias.
void ShadowedAreas(const Camera& camera, const ShadowMapJobHeader& header, const MinMaxAABB& receivers, dynamic_array<ViewportPolygon>& areas)
{
    float texel = 0.0f;
    for (const ShadowTileRecord& tile : header.tiles)
    {
        // Tiles that were not rendered are ignored. If none was, the texel size stays 0 and the
        // margin is the bias alone.
        if (tile.rendered != 0)
            texel = std::max(texel, std::max(tile.texelSize.x, tile.texelSize.y));
    }
    dynamic_array<MinMaxAABB> casters(kMemTempAlloc);
    casters.reserve(header.casters.size());
    for (const ShadowCasterItem& caster : header.casters)
    {
        if (caster.cascadeMask != 0 && caster.worldAABB != nullptr)
            casters.push_back(MinMaxAABB(caster.worldAABB->m_Center - caster.worldAABB->m_Extent, caster.worldAABB->m_Center + caster.worldAABB->m_Extent));
    }
    // The bias may have either sign but must only widen the boxes: a texel of 0.05 and a bias of
    // -0.02 give 0.2 + 0.02 = 0.22.
    const float margin = 4.0f * texel + std::abs(header.bias);
    ShadowedViewportAreas(camera.GetWorldToClipMatrix(), header.direction, receivers, casters.data(), casters.size(), margin, areas);
}

// Used both when the mask is collected and when a light is bound, so the two fade shadows over the
// same distances.
Vector4f ShadowFadeParams(const CameraShadowCullInfo& cullInfo, const SharedLightData& light)
{
    float shadowDistance = 0.0f, fadeDistance = 0.0f;
    GetShadowFadeCenterAndType(cullInfo, &shadowDistance, &fadeDistance);
    return ComputeShadowFadeParams(cullInfo.farPlane, light.shadows.strength, shadowDistance, fadeDistance);
}
}

ForwardLoopShadows::ForwardLoopShadows()
    : m_Lights(kMemTempJobAlloc)
{
}

ForwardLoopShadows::~ForwardLoopShadows()
{
    for (ForwardShadowedLight& light : m_Lights)
    {
        // DrawMaps clears each header it releases, so one is left here only if setups were begun
        // and never drawn.
        if (light.header != nullptr)
            light.header->Release();
    }
    // The mask is held until destruction, so draws that sample it must be issued while this object
    // lives.
    if (m_ScreenMask != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(m_ScreenMask);
}

void ForwardLoopShadows::Begin(bool opaque, const CameraShadowCullInfo* cullInfo)
{
    const BuildSettings* build = GetBuildSettings();
    const QualitySetting& quality = GetCurrentQualityLevel();
    m_CullInfo = cullInfo;
    // When this is false AddReceiver adds no light, which leaves the later steps with an empty
    // list. It also guarantees a non-null m_CullInfo wherever m_Active is tested first.
    m_Active = opaque && cullInfo != nullptr && AreShadowsActive(true);
    // Without build settings each shadow feature counts as present.
    m_LocalLights = build == nullptr || build->hasLocalLightShadows;
    m_ProjectionMode = quality.shadowProjection;
    m_SoftFilter = IsShadowSoftFilterAllowed(build == nullptr || build->hasShadows, build == nullptr || build->hasSoftShadows, quality.shadows, quality.shadowDistance);
}

// The returned reference points into m_Lights and may dangle after the next addition, so callers
// use it at once.
ForwardShadowedLight& ForwardLoopShadows::FindOrAdd(const CulledLightRecord& light)
{
    for (ForwardShadowedLight& shadowed : m_Lights)
    {
        if (shadowed.light == &light)
            return shadowed;
    }
    ForwardShadowedLight added;
    added.light = &light;
    // Starting from empty bounds lets the first receiver set the box, without pulling in the
    // origin.
    added.receivers = EmptyShadowCasterBounds();
    m_Lights.push_back(added);
    return m_Lights.back();
}

const ForwardShadowedLight* ForwardLoopShadows::Find(const CulledLightRecord* light) const
{
    for (const ForwardShadowedLight& shadowed : m_Lights)
    {
        if (shadowed.light == light)
            return &shadowed;
    }
    return nullptr;
}

// Returns whether the node can receive shadows at all, not whether a light was added: a visible
// receiver with no shadowed light still gives true.
bool ForwardLoopShadows::AddReceiver(const RenderNode& node, const CulledLightRecord* mainLight, const CulledLightRecord* const* pixelLights, int32_t pixelLightCount)
{
    if (!m_Active || ((node.rendererFlags >> kReceiveShadowsShift) & 1u) == 0 || !IntersectAABBPlaneBounds(node.worldAABB, m_CullInfo->shadowPlanes, 6))
        return false;
    if (CastsShadows(mainLight))
    {
        // The first shadow-casting main light is kept for the whole loop. A node with a different
        // main light adds nothing to its box.
        if (m_MainLight == nullptr)
            m_MainLight = mainLight;
        if (mainLight == m_MainLight)
            GrowShadowCasterBounds(FindOrAdd(*mainLight).receivers, node.worldAABB);
    }
    if (!m_LocalLights)
        return true;
    for (int32_t i = 0; i < pixelLightCount; ++i)
    {
        const CulledLightRecord* light = pixelLights[i];
        // The order matters: CastsShadows rejects null entries before ReachesShadowDistance
        // dereferences the light.
        if (light != m_MainLight && CastsShadows(light) && ReachesShadowDistance(*light, *m_CullInfo))
            GrowShadowCasterBounds(FindOrAdd(*light).receivers, node.worldAABB);
    }
    return true;
}

// Call after the last AddReceiver, since the boxes are read here and later growth would not reach
// the setup.
void ForwardLoopShadows::BeginSetups(CullResults& results, ShadowMapCache* cache)
{
    for (ForwardShadowedLight& shadowed : m_Lights)
    {
        const ShadowMapResult* cached = cache != nullptr ? cache->Find(shadowed.light->light->ownerID) : nullptr;
        if (cached != nullptr)
        {
            // The header stays unset for a cached map, which is how DrawMaps knows to skip this
            // light.
            shadowed.map = *cached;
            continue;
        }
        const Vector3f margin(0.01f, 0.01f, 0.01f);
        // The small margin gives a flat receiver, such as a ground plane, some thickness on each
        // axis.
        shadowed.receivers = MinMaxAABB(shadowed.receivers.m_Min - margin, shadowed.receivers.m_Max + margin);
        shadowed.header = BeginShadowMapSetup(results, *shadowed.light, shadowed.receivers);
    }
}

// Returns true if at least one light had a setup to draw, and false when every map came from the
// cache or there were no lights.
bool ForwardLoopShadows::DrawMaps(const Camera& camera, ShadowMapCache* cache, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    bool drawn = false;
    for (ForwardShadowedLight& shadowed : m_Lights)
    {
        if (shadowed.header == nullptr)
            continue;
        drawn = true;
        ShadowMapJobHeader& header = *shadowed.header;
        RenderTexture* texture = DrawShadowMap(header, context, kForwardShadowTargetFlags);
        shadowed.map = MakeShadowMapResult(header, texture);
        // Copied now because the collect below needs it after the header has been released.
        const int32_t shadowType = header.shadowType;
        // Only a main light that is directional and whose map was really drawn goes through the
        // screen mask; others are sampled from their own map.
        const bool screenSpace = texture != nullptr && shadowed.light == m_MainLight && shadowed.light->type == kLightDirectional;
        dynamic_array<ViewportPolygon> areas(kMemTempAlloc);
        // Must run before the release, as it reads the header's tiles and casters.
        if (screenSpace)
            ShadowedAreas(camera, header, shadowed.receivers, areas);
        header.Release();
        shadowed.header = nullptr;
        if (screenSpace)
        {
            // The mask takes the map's place: the collect gives the map back.
            SetCascadeShaderConstants(device, shadowed.map, context);
            // The matrix and fade values are set before the collect, which turns the map into the
            // mask with them.
            device.SetBuiltinMatrix(ReceiverBuiltins().worldToShadow, shadowed.map.worldToShadow[0]);
            device.SetBuiltinVector(ReceiverBuiltins().shadowData, ShadowFadeParams(*m_CullInfo, *shadowed.light->light));
            float shadowDistance = 0.0f, fadeDistance = 0.0f;
            device.SetBuiltinVector(ReceiverBuiltins().fadeCenterAndType, GetShadowFadeCenterAndType(*m_CullInfo, &shadowDistance, &fadeDistance));
            m_ScreenMask = CollectScreenSpaceShadows(camera, *shadowed.light->light, texture, shadowType, m_ProjectionMode, context, kForwardShadowTargetFlags,
                areas.data(), areas.size());
            // Dropping the pointer keeps the code below from caching or releasing a texture
            // already given back.
            shadowed.map.shadowMap = nullptr;
            ClearShadowKeywords(context);
        }
        // Stored under the same owner ID that BeginSetups looks up, so a later lookup there skips
        // the setup.
        if (cache != nullptr)
            cache->Insert(shadowed.light->light->ownerID, shadowed.map);
        else
            ReleaseShadowMapTexture(shadowed.map.shadowMap);
    }
    return drawn;
}

void ForwardLoopShadows::SetupLightShadows(const CulledLightRecord* light, GfxDevice& device, ShaderPassContext& context) const
{
    const ForwardShadowedLight* shadowed = light != nullptr ? Find(light) : nullptr;
    const bool screenSpace = shadowed != nullptr && light == m_MainLight && m_ScreenMask != nullptr;
    // The main light's own map pointer is null once the mask exists, so the mask has to be tested
    // as well. With nothing to sample, the keywords are cleared so that the previous light's
    // shadow variant does not carry over.
    if (shadowed == nullptr || (!screenSpace && shadowed->map.shadowMap == nullptr))
    {
        ClearShadowKeywords(context);
        return;
    }
    const ShadowReceiverBuiltins& builtins = ReceiverBuiltins();
    const SharedLightData& data = *light->light;
    context.properties.SetTexture(builtins.shadowMapTexture, screenSpace ? m_ScreenMask : shadowed->map.shadowMap);
    device.SetBuiltinVector(builtins.shadowData, ShadowFadeParams(*m_CullInfo, data));
    // The mask already holds the projected result, so only lights sampled from their map need the
    // matrix, position and projection values.
    if (!screenSpace)
    {
        device.SetBuiltinMatrix(builtins.worldToShadow, shadowed->map.worldToShadow[0]);
        const Vector3f position = GetMatrixColumn(data.localToWorld, 3);
        // The fourth component is the inverse range: a range of 20 gives 0.05.
        device.SetBuiltinVector(builtins.lightPositionRange, Vector4f(position.x, position.y, position.z, 1.0f / data.range));
        device.SetBuiltinVector(builtins.lightProjectionParams, GetPointShadowProjectionParams(data.range, data.shadows.nearPlane, data.shadows.bias));
    }
    SetShadowKeywords(context, light->type, data.shadows.type, m_ProjectionMode, screenSpace, m_SoftFilter);
    // Written on both outcomes, so a light without a colour cube map turns off what an earlier one
    // turned on.
    context.keywords.Set(GetCubeShadowInColourKeyword(), !screenSpace && shadowed->map.cubeInColour);
}
