// Text: the vertex colour, tinted by "_Color", with the glyph's coverage from the alpha of the
// font texture "_MainTex" (an alpha-only texture) as its alpha.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4 _Color;
    float4 _MainTex_ST;
};
struct FontInput
{
    float4 POSITION0 [[attribute(0)]];
    float4 COLOR0 [[attribute(3)]];
    float2 TEXCOORD0 [[attribute(4)]];
};
struct FontVaryings
{
    float4 position [[position]];
    float4 COLOR0;
    float2 TEXCOORD0;
};
vertex FontVaryings fontVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], FontInput input [[stage_in]])
{
    FontVaryings output;
    output.COLOR0 = input.COLOR0 * VGlobals._Color;
    output.TEXCOORD0 = input.TEXCOORD0 * VGlobals._MainTex_ST.xy + VGlobals._MainTex_ST.zw;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    return output;
}
fragment float4 fontFragment(FontVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    return float4(input.COLOR0.rgb, input.COLOR0.a * _MainTex.sample(sampler_MainTex, input.TEXCOORD0).a);
}
