// A polished surface: the environment of the reflection probe the loop binds (or the scene's
// default reflection), seen along the view reflected about the normal, decoded with the probe's
// intensity and tinted by "_Color". A mirror, so it reads the sharp top level of the cube.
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
    float4 _WorldSpaceCameraPos;
    float4 vorel_SpecCube0_HDR;
};
struct ReflectiveInput
{
    float4 POSITION0 [[attribute(0)]];
    float3 NORMAL0 [[attribute(1)]];
};
struct ReflectiveVaryings
{
    float4 position [[position]];
    float3 NORMAL0;
    float3 WORLD;
};
vertex ReflectiveVaryings reflectiveVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], ReflectiveInput input [[stage_in]])
{
    float4 world = VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);
    ReflectiveVaryings output;
    output.NORMAL0 = (float4(input.NORMAL0, 0.0) * VGlobals.vorel_WorldToObject).xyz;
    output.WORLD = world.xyz;
    output.position = VGlobals.vorel_MatrixVP * world;
    return output;
}
fragment float4 reflectiveFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], ReflectiveVaryings input [[stage_in]],
    texturecube<float> vorel_SpecCube0 [[texture(0)]], sampler samplervorel_SpecCube0 [[sampler(0)]])
{
    float3 view = normalize(input.WORLD - FGlobals._WorldSpaceCameraPos.xyz);
    float4 texel = vorel_SpecCube0.sample(samplervorel_SpecCube0, reflect(view, normalize(input.NORMAL0)), level(0.0));
    // x scale, y exponent of the alpha, w 1 where the alpha carries a range (x * alpha^y).
    float4 hdr = FGlobals.vorel_SpecCube0_HDR;
    float scale = hdr.x * pow(hdr.w * (texel.a - 1.0) + 1.0, hdr.y);
    return float4(texel.rgb * scale * FGlobals._Color.rgb, FGlobals._Color.a);
}
