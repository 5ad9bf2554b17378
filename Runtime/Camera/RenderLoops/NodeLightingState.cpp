/*
 * Decides how a node is lit apart from real-time lights and feeds the matching shader values to a
 * batcher, node by node. GetNodeLightingMode turns lightmap indices, probe usage and the scene's
 * probe flags into a mode, which SHTracker and OcclusionTracker then take to choose their source.
 * The trackers remember what they last pushed, because a push ends the open batch. Their memory
 * holds only while nothing else writes the same built-in vectors, and some constructors write the
 * device directly so that both start out equal.
 */
#include "Runtime/Camera/RenderLoops/NodeLightingState.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/ReflectionProbeConstants.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const uint16_t kFirstNoLightmapIndex = 0xFFFE;   // 0xFFFE and 0xFFFF: none
const uint32_t kLightProbeUsageProxyVolume = 2;

int32_t FindBuiltinVectorIndex(const char* name)
{
    int32_t index = -1;
    FindBuiltinVector(name, &index);
    return index;
}

struct NodeLightingBuiltins
{
    int32_t sh = FindBuiltinVectorIndex("vorel_SHAr");   // the seven SH vectors follow in order
    int32_t lightmapST = FindBuiltinVectorIndex("vorel_LightmapST");
    int32_t dynamicLightmapST = FindBuiltinVectorIndex("vorel_DynamicLightmapST");
    int32_t occlusion = FindBuiltinVectorIndex("vorel_ProbesOcclusion");
    int32_t lightColor0 = FindBuiltinVectorIndex("_LightColor0");
};

const NodeLightingBuiltins& GetBuiltins()
{
    // Built on the first call, so the lookups by name run once and the per-node updates use plain
    // indices.
    static const NodeLightingBuiltins s_Builtins;
    return s_Builtins;
}

uint32_t GetLightProbeUsage(const RenderNode& node)
{
    return (node.rendererFlags >> kLightProbeUsageShift) & 7u;
}

bool HasLightmap(uint16_t index)
{
    return index < kFirstNoLightmapIndex;
}
}

// The order of the tests is the priority: real-time lightmap, custom probes, real-time GI probes,
// static lightmap, plain probes, ambient. With usage 1, static lightmap 3, tetrahedralized probes
// and real-time GI, a lodMask of 2 gives mode 3, while a lodMask of 1 falls through to the static
// lightmap and gives 0.
int32_t GetNodeLightingMode(uint32_t probeFlags, const RenderNode& node, bool realtimeGI)
{
    const uint32_t usage = GetLightProbeUsage(node);
    bool probesUsable = false;
    if (usage == 1 || usage == 2)
        probesUsable = (probeFlags & kLightProbesTetrahedralized) != 0;
    else if (usage == 3)
        probesUsable = (probeFlags & kLightProbesExist) != 0;

    if (HasLightmap(node.lightmapIndexDynamic))
        return kNodeLightingLightmapped;
    if (usage == 4)
        return kNodeLightingCustomProbes;
    if (probesUsable && realtimeGI && node.lodMask >= 2)
        return HasLightmap(node.lightmapIndex) ? kNodeLightingRealtimeProbesOnLightmap : kNodeLightingProbes;
    if (HasLightmap(node.lightmapIndex))
        return kNodeLightingLightmapped;
    return probesUsable ? kNodeLightingProbes : kNodeLightingAmbientOnly;
}

bool NodeTakesOwnProbeSH(const RenderNode& node, const LightProbeProxyVolumeFrameData* volumes, uint32_t volumeCount)
{
    const uint32_t index = node.lightProbeProxyVolumeIndex;
    // The range and null tests must stay ahead of the indexing below.
    if (GetLightProbeUsage(node) != kLightProbeUsageProxyVolume || index >= volumeCount || volumes == nullptr)
        return true;   // the record of no volume keeps the node's own SH
    return volumes[index].quality;
}

SHTracker::SHTracker(RenderNodeBatcher& batcher, ShaderPassContext& context)
    : m_Batcher(batcher), m_Context(context)
{
    // A null sheet yields the neutral constants. Device, m_Last and the cleared keyword then
    // agree, so a first lightmapped node pushes nothing.
    GetSHConstantsFromPropertySheet(m_Last, nullptr);
    GfxDevice& device = GetGfxDevice();
    for (int32_t i = 0; i < SphericalHarmonicsL2::kShaderConstantCount; ++i)
        device.SetBuiltinVector(GetBuiltins().sh + i, m_Last[i]);
    m_Context.keywords.Disable(kShaderKeywordLightprobeSH);
}

void SHTracker::Update(const SphericalHarmonicsL2& ambient, const SphericalHarmonicsL2* probeSH, int32_t mode, const ShaderPropertySheet* sheet)
{
    Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount];
    bool keywordOn = true;
    switch (mode)
    {
    case 2:
    case kNodeLightingRealtimeProbesOnLightmap:
    case kNodeLightingProbes:
        // Without interpolated probes the constants are neutral, yet the keyword stays on, unlike
        // in the default case.
        if (probeSH != nullptr)
            probeSH->GetShaderConstants(constants);
        else
            GetSHConstantsFromPropertySheet(constants, nullptr);
        break;
    case kNodeLightingCustomProbes:
        GetSHConstantsFromPropertySheet(constants, sheet);
        break;
    case kNodeLightingAmbientOnly:
        ambient.GetShaderConstants(constants);
        break;
    default:
        GetSHConstantsFromPropertySheet(constants, nullptr);
        keywordOn = false;
        break;
    }
    Update(constants, keywordOn);
}

void SHTracker::Update(const Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount], bool keywordOn)
{
    // The keyword counts too: custom probes without a sheet have the same neutral constants as a
    // lightmapped node and differ by the keyword alone.
    if (keywordOn == m_LastKeywordOn && std::memcmp(constants, m_Last, sizeof(m_Last)) == 0)
        return;
    // Pushed even when just the keyword changed, and before it is switched, so the batch of the
    // earlier nodes has ended by then.
    m_Batcher.PushBuiltinVectors(GetBuiltins().sh, constants, SphericalHarmonicsL2::kShaderConstantCount);
    if (keywordOn)
        m_Context.keywords.Enable(kShaderKeywordLightprobeSH);
    else
        m_Context.keywords.Disable(kShaderKeywordLightprobeSH);
    std::memcpy(m_Last, constants, sizeof(m_Last));
    m_LastKeywordOn = keywordOn;
}

LightmapSTTracker::LightmapSTTracker(RenderNodeBatcher& batcher)
    : m_Batcher(batcher)
{
    GfxDevice& device = GetGfxDevice();
    // Matches m_IdentityPushed starting as true: leading nodes without a lightmap push nothing.
    device.SetBuiltinVector(GetBuiltins().lightmapST, Vector4f(1, 1, 0, 0));
    device.SetBuiltinVector(GetBuiltins().dynamicLightmapST, Vector4f(1, 1, 0, 0));
}

void LightmapSTTracker::Update(const RenderNode& node)
{
    const bool lightmapped = HasLightmap(node.lightmapIndex) || HasLightmap(node.lightmapIndexDynamic);
    if (lightmapped && node.subMeshCount == 0)
    {
        // Not compared with the previous values, so each such node ends the batch, even when its
        // scale and offset repeat.
        m_Batcher.PushBuiltinVectors(GetBuiltins().lightmapST, &node.lightmapST, 1);
        m_Batcher.PushBuiltinVectors(GetBuiltins().dynamicLightmapST, &node.lightmapSTDynamic, 1);
        m_IdentityPushed = false;
        return;
    }
    if (m_IdentityPushed)
        return;
    m_IdentityPushed = true;
    const Vector4f identity(1, 1, 0, 0);
    m_Batcher.PushBuiltinVectors(GetBuiltins().lightmapST, &identity, 1);
    m_Batcher.PushBuiltinVectors(GetBuiltins().dynamicLightmapST, &identity, 1);
}

OcclusionTracker::OcclusionTracker(RenderNodeBatcher& batcher)
    : m_Batcher(batcher)
{
    // The device starts at 0, whereas a node without occlusion resolves to 1, so the first such
    // node does push.
    GetGfxDevice().SetBuiltinVector(GetBuiltins().occlusion, m_Last);
}

void OcclusionTracker::Update(bool useOcclusion, int32_t mode, const ShaderPropertySheet* sheet, const Vector4f* probeOcclusion)
{
    Vector4f occlusion(1, 1, 1, 1);
    if (useOcclusion && mode != kNodeLightingLightmapped && mode != kNodeLightingAmbientOnly)
    {
        const int32_t name = static_cast<int32_t>(kBuiltinPropertyVector | static_cast<uint32_t>(GetBuiltins().occlusion));
        // Just custom-probe nodes consult their sheet; when it lacks the property, the
        // interpolated occlusion is used, and failing that 1.
        const int32_t property = mode == kNodeLightingCustomProbes && sheet != nullptr ? sheet->FindPropertyIndex(name, kShaderPropertyVector) : -1;
        if (property >= 0)
            sheet->GetVectorAt(property, &occlusion.x);
        else if (probeOcclusion != nullptr)
            occlusion = *probeOcclusion;
    }
    const Vector4f delta(occlusion.x - m_Last.x, occlusion.y - m_Last.y, occlusion.z - m_Last.z, occlusion.w - m_Last.w);
    // A squared length, so moves up to about 1e-5 are dropped. m_Last changes only with a push,
    // which lets small steps add up until they pass the limit.
    if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z + delta.w * delta.w <= 1e-10f)
        return;
    m_Batcher.PushBuiltinVectors(GetBuiltins().occlusion, &occlusion, 1);
    m_Last = occlusion;
}

MainLightColorTracker::MainLightColorTracker(RenderNodeBatcher& batcher)
    : m_Batcher(batcher)
{
}

void MainLightColorTracker::Update(const NodeLightSetup& setup)
{
    const float weight = setup.mainLightOcclusion;
    // Compares with the last pushed weight, not the last seen: after 0.5, a weight of 0.5000005 is
    // skipped and 0.6 is pushed. A different light at the same weight pushes nothing.
    if (std::fabs(m_LastWeight - weight) <= 1e-6f)
        return;
    m_LastWeight = weight;
    const SharedLightData* light = setup.mainLight != nullptr ? setup.mainLight->light : nullptr;
    // Colour (0.8, 0.4, 0.2, 1) at weight 0.5 becomes (0.4, 0.2, 0.1, 0.5).
    const Vector4f color = light != nullptr ? light->shaderConstants.color * weight : Vector4f(0, 0, 0, 0);
    m_Batcher.PushBuiltinVectors(GetBuiltins().lightColor0, &color, 1);
}

ReflectionProbeTracker::ReflectionProbeTracker(RenderNodeBatcher& batcher, GfxDevice& device)
    : m_Batcher(batcher), m_Device(device)
{
}

void ReflectionProbeTracker::Update(const ReflectionProbeNodeData& record)
{
    // m_Last starts zeroed, so without m_Applied a first record of zeros would pass for already
    // applied and never be set.
    if (m_Applied && std::memcmp(&record, &m_Last, sizeof(record)) == 0)
        return;
    ReflectionProbeConstants::Apply(m_Batcher, m_Device, record);
    m_Last = record;
    m_Applied = true;
}
