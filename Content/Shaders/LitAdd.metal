// The lit surface's pass for each further pixel light, added onto the first:
//   colour = _Color.rgb * _LightColor0.rgb * max(0, dot(N, L)) * attenuation
// A directional light (_WorldSpaceLightPos0.w 0) has L = _WorldSpaceLightPos0.xyz and no
// attenuation; a point light has L towards its position and fades with the distance d over its
// range r as 1 / (1 + 25 (d/r)^2), cut to zero at the range; a spot light (SPOT) lights through
// its cookie _LightTexture0 (alpha). A shadowed spot light (SHADOWS_DEPTH) compares the point's
// depth through vorel_WorldToShadow0 with its map, a point light (SHADOWS_CUBE) its depth along
// the major axis towards the light with its cube map (SHADOWS_CUBE_RGBA: packed caster distances
// over the range, lit while 0.97 (_LightProjectionParams.w) of its own distance reaches no
// farther); the light then reaches mix(1 - strength, 1, lit) of the way. SHADOWS_SOFT averages
// the comparison over neighbouring texels (a 3 x 3 grid for the map, four taps a texel and a half
// off the axis for the cube).
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_WorldToObject;
    float4x4 vorel_MatrixVP;
};
struct FGlobals_Type
{
    float4 _Color;
    float4 _LightColor0;
    float4 _WorldSpaceLightPos0;
    float4x4 vorel_WorldToLight;
    float4 _LightShadowData;
    float4x4 vorel_WorldToShadow0;
    float4 _LightPositionRange;
    float4 _LightProjectionParams;
};
struct LitAddInput
{
    float4 POSITION0 [[attribute(0)]];
    float3 NORMAL0 [[attribute(1)]];
};
struct LitAddVaryings
{
    float4 position [[position]];
    float3 NORMAL0;
    float3 POSITION0;
};
#include "LitLighting.metalinc"
vertex LitAddVaryings litAddVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], LitAddInput input [[stage_in]])
{
    float4 world = VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);
    LitAddVaryings output;
    output.NORMAL0 = (float4(input.NORMAL0, 0.0) * VGlobals.vorel_WorldToObject).xyz;
    output.POSITION0 = world.xyz;
    output.position = VGlobals.vorel_MatrixVP * world;
    return output;
}

#if defined(SHADOWS_CUBE) && defined(SHADOWS_CUBE_RGBA)
// 1 where a point at reach (its distance over the range) sees the light past the caster stored along direction.
float CubeDistanceTest(texturecube<float> map, sampler mapSampler, float3 direction, float reach, float margin)
{
    float stored = dot(map.sample(mapSampler, direction), float4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    return reach * margin <= stored ? 1.0 : 0.0;
}
#endif

fragment float4 litAddFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], LitAddVaryings input [[stage_in]]
#ifdef SPOT
    , texture2d<float> _LightTexture0 [[texture(0)]], sampler sampler_LightTexture0 [[sampler(0)]]
#endif
#ifdef SHADOWS_DEPTH
    , depth2d<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]
#endif
#if defined(SHADOWS_CUBE) && defined(SHADOWS_CUBE_RGBA)
    , texturecube<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]
#elif defined(SHADOWS_CUBE)
    , depthcube<float> _ShadowMapTexture [[texture(1)]], sampler sampler_ShadowMapTexture [[sampler(1)]]
#endif
    )
{
    float3 normal = normalize(input.NORMAL0);
    float3 toLight = FGlobals._WorldSpaceLightPos0.xyz - input.POSITION0 * FGlobals._WorldSpaceLightPos0.w;
    float attenuation = 1.0;
    if (FGlobals._WorldSpaceLightPos0.w != 0.0)
    {
        // The light's matrix maps its range onto the unit sphere.
        float4 lightSpace = FGlobals.vorel_WorldToLight * float4(input.POSITION0, 1.0);
        attenuation = VorelLightFalloff(dot(lightSpace.xyz, lightSpace.xyz));
#ifdef SPOT
        // A spot light's matrix also projects it: w is the depth ahead of the light.
        attenuation *= VorelSpotCookie(_LightTexture0, sampler_LightTexture0, lightSpace.xy / lightSpace.w, lightSpace.w);
#endif
    }
    float lit = 1.0;
#if defined(SHADOWS_DEPTH)
    float4 shadow = FGlobals.vorel_WorldToShadow0 * float4(input.POSITION0, 1.0);
    float3 coord = shadow.xyz / shadow.w;
#ifdef SHADOWS_SOFT
    float2 texel = 1.0 / float2(_ShadowMapTexture.get_width(), _ShadowMapTexture.get_height());
    lit = 0.0;
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
            lit += VorelShadowCompare(_ShadowMapTexture, float3(coord.xy + float2(x, y) * texel, coord.z));
    }
    lit *= 1.0 / 9.0;
#else
    lit = VorelShadowCompare(_ShadowMapTexture, coord);
#endif
    lit = mix(FGlobals._LightShadowData.x, 1.0, lit);
#elif defined(SHADOWS_CUBE) && defined(SHADOWS_CUBE_RGBA)
    float3 fromLight = input.POSITION0 - FGlobals._LightPositionRange.xyz;
    float reach = length(fromLight) * FGlobals._LightPositionRange.w;
    float margin = FGlobals._LightProjectionParams.w;
#ifdef SHADOWS_SOFT
    float3 axes = abs(fromLight);
    float spread = 3.0 * max(axes.x, max(axes.y, axes.z)) / float(_ShadowMapTexture.get_width());
    lit = 0.25 * (CubeDistanceTest(_ShadowMapTexture, sampler_ShadowMapTexture, fromLight + spread * float3(1.0, 1.0, 1.0), reach, margin) +
        CubeDistanceTest(_ShadowMapTexture, sampler_ShadowMapTexture, fromLight + spread * float3(-1.0, -1.0, 1.0), reach, margin) +
        CubeDistanceTest(_ShadowMapTexture, sampler_ShadowMapTexture, fromLight + spread * float3(-1.0, 1.0, -1.0), reach, margin) +
        CubeDistanceTest(_ShadowMapTexture, sampler_ShadowMapTexture, fromLight + spread * float3(1.0, -1.0, -1.0), reach, margin));
#else
    lit = CubeDistanceTest(_ShadowMapTexture, sampler_ShadowMapTexture, fromLight, reach, margin);
#endif
    lit = mix(FGlobals._LightShadowData.x, 1.0, lit);
#elif defined(SHADOWS_CUBE)
    // A face's reversed clip depth for a point d along its axis: the face holds it as it is.
    float3 fromLight = input.POSITION0 - FGlobals._LightPositionRange.xyz;
    float3 axes = abs(fromLight);
    float along = max(axes.x, max(axes.y, axes.z));
    float depth = 1.0 - (FGlobals._LightProjectionParams.y / along - FGlobals._LightProjectionParams.x);
#ifdef SHADOWS_SOFT
    // A face texel spans 2 / size along the major axis at unit distance.
    float spread = 3.0 * along / float(_ShadowMapTexture.get_width());
    lit = 0.25 * (_ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, fromLight + spread * float3(1.0, 1.0, 1.0), depth) +
        _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, fromLight + spread * float3(-1.0, -1.0, 1.0), depth) +
        _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, fromLight + spread * float3(-1.0, 1.0, -1.0), depth) +
        _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, fromLight + spread * float3(1.0, -1.0, -1.0), depth));
#else
    lit = _ShadowMapTexture.sample_compare(sampler_ShadowMapTexture, fromLight, depth);
#endif
    lit = mix(FGlobals._LightShadowData.x, 1.0, lit);
#endif
    return float4(VorelDiffuseLight(FGlobals._Color.rgb, normal, toLight, FGlobals._LightColor0.rgb, attenuation * lit), 0.0);
}
