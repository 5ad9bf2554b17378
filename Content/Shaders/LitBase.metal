// The lit surface's first pass: "_Color" under the scene's flat ambient light plus the main
// directional light, Lambert diffuse:
//   colour = _Color.rgb * (vorel_AmbientSky.rgb + _LightColor0.rgb * max(0, dot(N, L)))
// with L = _WorldSpaceLightPos0.xyz, the direction towards the light. With SHADOWS_SCREEN the
// light's term is scaled by the screen-space shadow mask at the pixel (drawn, as the target, with
// _ProjectionParams.x's flip).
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
    float4 vorel_AmbientSky;
#ifdef SHADOWS_SCREEN
    float4 _ProjectionParams;
#endif
};
struct LitBaseInput
{
    float4 POSITION0 [[attribute(0)]];
    float3 NORMAL0 [[attribute(1)]];
};
struct LitBaseVaryings
{
    float4 position [[position]];
    float3 NORMAL0;
    float4 SCREEN;
};
#include "LitLighting.metalinc"
vertex LitBaseVaryings litBaseVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], LitBaseInput input [[stage_in]])
{
    LitBaseVaryings output;
    // Normals go through the inverse transpose, so scaled objects keep them perpendicular.
    output.NORMAL0 = (float4(input.NORMAL0, 0.0) * VGlobals.vorel_WorldToObject).xyz;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    output.SCREEN = output.position;
    return output;
}
fragment float4 litBaseFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], LitBaseVaryings input [[stage_in]]
#ifdef SHADOWS_SCREEN
    , texture2d<float> _ShadowMapTexture [[texture(0)]], sampler sampler_ShadowMapTexture [[sampler(0)]]
#endif
    )
{
    float3 normal = normalize(input.NORMAL0);
    float shadow = 1.0;
#ifdef SHADOWS_SCREEN
    float2 ndc = input.SCREEN.xy / input.SCREEN.w;
    shadow = _ShadowMapTexture.sample(sampler_ShadowMapTexture, float2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y * FGlobals._ProjectionParams.x)).r;
#endif
    float3 light = VorelDiffuseLight(FGlobals._Color.rgb, normal, FGlobals._WorldSpaceLightPos0.xyz, FGlobals._LightColor0.rgb, shadow);
    return float4(FGlobals._Color.rgb * FGlobals.vorel_AmbientSky.rgb + light, FGlobals._Color.a);
}
