// The lit surface's shadow-caster pass: depth only, from the light's view. The vertex moves in
// along its normal by the normal bias (vorel_LightShadowBias.z, scaled by how far the surface
// turns from the light) and back by the constant bias (x, in clip depth, its sign the device's:
// negative here, where depth falls away from the light); directional maps
// (y = 1) clamp what lies before the near plane onto it, so casters behind it still cast (the
// device's clip depth runs reversed, from 1 at the near plane to 0). A point light's colour cube
// map keeps, per texel, the nearest caster's distance to the light over its range
// (_LightPositionRange.w), packed base 255 into the four channels, most significant first.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_WorldToObject;
    float4x4 vorel_MatrixVP;
    float4 _WorldSpaceLightPos0;
    float4 vorel_LightShadowBias;
};
struct FGlobals_Type
{
    float4 _LightPositionRange;
};
struct ShadowCasterInput
{
    float4 POSITION0 [[attribute(0)]];
    float3 NORMAL0 [[attribute(1)]];
};
struct ShadowCasterVaryings
{
    float4 position [[position]];
    float3 POSITION0;
};
vertex ShadowCasterVaryings litShadowCasterVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], ShadowCasterInput input [[stage_in]])
{
    float4 world = VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);
    if (VGlobals.vorel_LightShadowBias.z != 0.0)
    {
        float3 normal = normalize((float4(input.NORMAL0, 0.0) * VGlobals.vorel_WorldToObject).xyz);
        float3 toLight = normalize(VGlobals._WorldSpaceLightPos0.xyz - world.xyz * VGlobals._WorldSpaceLightPos0.w);
        float cosine = dot(normal, toLight);
        float sine = sqrt(clamp(1.0 - cosine * cosine, 0.0, 1.0));
        world.xyz -= normal * (VGlobals.vorel_LightShadowBias.z * sine);
    }
    ShadowCasterVaryings output;
    output.POSITION0 = world.xyz;
    float4 clip = VGlobals.vorel_MatrixVP * world;
    clip.z += VGlobals.vorel_LightShadowBias.x * clip.w;
    if (VGlobals.vorel_LightShadowBias.y != 0.0)
        clip.z = min(clip.z, clip.w);
    output.position = clip;
    return output;
}
fragment float4 litShadowCasterFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], ShadowCasterVaryings input [[stage_in]])
{
    float reach = min(length(input.POSITION0 - FGlobals._LightPositionRange.xyz) * FGlobals._LightPositionRange.w, 0.999999);
    float4 digits = fract(reach * float4(1.0, 255.0, 65025.0, 16581375.0));
    return digits - digits.yzww * float4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
