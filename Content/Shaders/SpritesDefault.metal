// Sprites: "_MainTex" times the vertex colour, tinted by "_Color" and blended over what lies
// behind. The renderer's colour and flips are already in the vertices.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4 _Color;
};
struct SpritesInput
{
    float4 POSITION0 [[attribute(0)]];
    float4 COLOR0 [[attribute(3)]];
    float2 TEXCOORD0 [[attribute(4)]];
};
struct SpritesVaryings
{
    float4 position [[position]];
    float4 COLOR0;
    float2 TEXCOORD0;
};
vertex SpritesVaryings spritesVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], SpritesInput input [[stage_in]])
{
    SpritesVaryings output;
    output.COLOR0 = input.COLOR0 * VGlobals._Color;
    output.TEXCOORD0 = input.TEXCOORD0;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    return output;
}
fragment float4 spritesFragment(SpritesVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, input.TEXCOORD0) * input.COLOR0;
}
