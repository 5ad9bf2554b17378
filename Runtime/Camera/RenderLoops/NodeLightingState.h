#pragma once

#include <cstdint>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector4f.h"

class GfxDevice;
class RenderNodeBatcher;
class ShaderPropertySheet;
struct LightProbeProxyVolumeFrameData;
struct NodeLightSetup;
struct RenderNode;
struct ShaderPassContext;

// How a node is lit besides real-time lights; also the probe source of probe interpolation
// for modes 2 to 4.
enum NodeLightingMode : int32_t
{
    kNodeLightingLightmapped = 0,
    kNodeLightingAmbientOnly = 1,
    kNodeLightingRealtimeProbesOnLightmap = 3,
    kNodeLightingProbes = 4,
    kNodeLightingCustomProbes = 5,   // SH and occlusion from the node's property sheet
};

// The scene's light-probe flags as the lighting snapshot keeps them.
enum LightProbeSceneFlags : uint32_t
{
    kLightProbesExist = 1u << 0,
    kLightProbesTetrahedralized = 1u << 1,
};

int32_t GetNodeLightingMode(uint32_t probeFlags, const RenderNode& node, bool realtimeGI);

// Whether the node's SH constants carry its own interpolated probes. A node lit by a proxy volume
// whose record has the quality flag clear takes the volume's lighting alone and draws with the
// neutral constants instead; a volume index past the records reads as no volume.
bool NodeTakesOwnProbeSH(const RenderNode& node, const LightProbeProxyVolumeFrameData* volumes, uint32_t volumeCount);

// The per-node probe SH constants and "LIGHTPROBE_SH". Pushes only a change: every push ends
// the batcher's open batch. Lives with the batcher it pushes through.
class SHTracker
{
public:
    // Writes the neutral constants to the device and clears "LIGHTPROBE_SH" on the context.
    SHTracker(RenderNodeBatcher& batcher, ShaderPassContext& context);

    // ambient: the scene's ambient probe; probeSH: the probes interpolated for the node, null
    // when there are none; sheet: the node's own values (mode 5), may be null.
    void Update(const SphericalHarmonicsL2& ambient, const SphericalHarmonicsL2* probeSH, int32_t mode, const ShaderPropertySheet* sheet);
    // Ready-made constants (a light set-up's, or the neutral ones with the keyword off).
    void Update(const Vector4f constants[SphericalHarmonicsL2::kShaderConstantCount], bool keywordOn);

private:

    RenderNodeBatcher& m_Batcher;
    ShaderPassContext& m_Context;
    Vector4f m_Last[SphericalHarmonicsL2::kShaderConstantCount];
    bool m_LastKeywordOn = false;
};

// "vorel_LightmapST" and "vorel_DynamicLightmapST" per node; identity (1, 1, 0, 0) for nodes
// without a lightmap and for statically batched ones, whose combined mesh carries its own.
class LightmapSTTracker
{
public:
    explicit LightmapSTTracker(RenderNodeBatcher& batcher);
    void Update(const RenderNode& node);

private:
    RenderNodeBatcher& m_Batcher;
    bool m_IdentityPushed = true;
};

// "vorel_ProbesOcclusion" per node, pushed when it moves.
class OcclusionTracker
{
public:
    explicit OcclusionTracker(RenderNodeBatcher& batcher);
    // probeOcclusion: interpolated for the node, null without baked occlusion.
    void Update(bool useOcclusion, int32_t mode, const ShaderPropertySheet* sheet, const Vector4f* probeOcclusion);

private:
    RenderNodeBatcher& m_Batcher;
    Vector4f m_Last = Vector4f(0, 0, 0, 0);
};

// "_LightColor0" of the base pass: the main light's colour times the node's occlusion weight for
// it, 0 without a main light. Pushed only when the weight moves by more than 1e-6, so that nodes
// differing in their weight alone keep the applied pass and only end the batch. Starts from
// weight 0: the first node of weight 0 pushes nothing.
class MainLightColorTracker
{
public:
    explicit MainLightColorTracker(RenderNodeBatcher& batcher);
    void Update(const NodeLightSetup& setup);

private:
    RenderNodeBatcher& m_Batcher;
    float m_LastWeight = 0.0f;
};

// The node's two reflection probes, applied (ReflectionProbeConstants::Apply) only when their
// record differs byte for byte from the last applied one.
class ReflectionProbeTracker
{
public:
    ReflectionProbeTracker(RenderNodeBatcher& batcher, GfxDevice& device);
    void Update(const ReflectionProbeNodeData& record);

private:
    RenderNodeBatcher& m_Batcher;
    GfxDevice& m_Device;
    ReflectionProbeNodeData m_Last {};
    bool m_Applied = false;
};
