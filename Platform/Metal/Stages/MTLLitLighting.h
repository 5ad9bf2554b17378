#pragma once

#include "Platform/Metal/Stages/MTLStageMaths.h"

// The stages' twin of Content/Shaders/LitLighting.metalinc: the lit surface's lighting, shared by
// its forward passes, the deferred light and the screen-space shadows as the sources share it.
namespace mtlstage
{
// Lambert's term of a light of that colour towards toLight, scaled by the attenuation.
inline float3 VorelDiffuseLight(float3 albedo, float3 normal, float3 toLight, float3 lightColor, float attenuation)
{
    return albedo * lightColor * (std::max(0.0f, dot(normal, normalize(toLight))) * attenuation);
}

// A point or spot light's falloff at reach = squared distance / squared range.
inline float VorelLightFalloff(float reach)
{
    return reach < 1.0f ? 1.0f / (1.0f + 25.0f * reach) : 0.0f;
}

// A spot light's cookie (texture and sampler at cookie) at fromAxis, for a pixel ahead of it.
inline float VorelSpotCookie(const MTLSoftwareStageResources& resources, uint32_t cookie, float2 fromAxis, float ahead)
{
    if (ahead <= 0.0f || std::max(std::fabs(fromAxis.x), std::fabs(fromAxis.y)) > 0.5f)
        return 0.0f;
    return Sample(resources, cookie, fromAxis + float2 { 0.5f, 0.5f }).w;
}

// The sources' vorelShadowCompareSampler: linear, clamped to the edge, comparing greater-or-equal.
inline MTLSamplerDescriptor ShadowCompareSampler()
{
    MTLSamplerDescriptor sampler;
    sampler.minFilter = sampler.magFilter = MTLSamplerMinMagFilterLinear;
    return sampler;
}

// A reversed depth map's comparison at coord (uv, depth) through the program's own comparison
// sampler, the map's rows read turned over: it holds the world-to-shadow v at 1 - v.
inline float VorelShadowCompare(const MTLSoftwareStageResources& resources, uint32_t map, float3 coord)
{
    static const MTLSamplerDescriptor s_Sampler = ShadowCompareSampler();
    return SampleCompare(resources, map, s_Sampler, { coord.x, 1.0f - coord.y }, coord.z);
}

// The seven constants of the light probes' order-2 spherical harmonics (vorel_SHAr ... vorel_SHC).
struct VorelProbeSH
{
    float4 vorel_SHAr;
    float4 vorel_SHAg;
    float4 vorel_SHAb;
    float4 vorel_SHBr;
    float4 vorel_SHBg;
    float4 vorel_SHBb;
    float4 vorel_SHC;
};

// The twin of ProbeAmbient.metalinc: the probes' ambient light along the unit world normal n.
inline float3 VorelProbeAmbient(float3 n, const VorelProbeSH& sh)
{
    const float4 linear = make4(n, 1.0f);
    float3 light { dot(sh.vorel_SHAr, linear), dot(sh.vorel_SHAg, linear), dot(sh.vorel_SHAb, linear) };
    const float4 quadratic = float4 { n.x, n.y, n.z, n.z } * float4 { n.y, n.z, n.z, n.x };
    light = light + float3 { dot(sh.vorel_SHBr, quadratic), dot(sh.vorel_SHBg, quadratic), dot(sh.vorel_SHBb, quadratic) };
    light = light + sh.vorel_SHC.xyz() * (n.x * n.x - n.y * n.y);
    return max(light, float3 { 0.0f, 0.0f, 0.0f });
}

// A texel of the real-time GI's lightmap as light: scaled by decode.x and its alpha, raised to
// decode.y.
inline float3 VorelDecodeRealtimeLightmap(float4 texel, float4 decode)
{
    return pow(texel.xyz() * (decode.x * texel.w), decode.y);
}
}
