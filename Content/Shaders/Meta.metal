// The GI meta pass: the surface laid out in its lightmap, each pixel a lightmap texel. With
// vorel_MetaFragmentControl.x it writes the albedo (_Color times _MainTex, raised to
// 1 / albedo boost and capped at vorel_MaxOutputValue), with .y the emission (_EmissionColor).
// vorel_MetaVertexControl.x picks the baked layout (vorel_LightmapST), .y the real-time one
// (vorel_DynamicLightmapST), both over the second texture coordinate.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_MatrixVP;
    float4 vorel_LightmapST;
    float4 vorel_DynamicLightmapST;
    float4 vorel_MetaVertexControl;
    float4 _MainTex_ST;
};
struct FGlobals_Type
{
    float4 _Color;
    float4 _EmissionColor;
    float4 vorel_MetaFragmentControl;
    float vorel_OneOverOutputBoost;
    float vorel_MaxOutputValue;
};
struct MetaInput
{
    float4 POSITION0 [[attribute(0)]];
    float2 TEXCOORD0 [[attribute(4)]];
    float2 TEXCOORD1 [[attribute(5)]];
};
struct MetaVaryings
{
    float4 position [[position]];
    float2 TEXCOORD0;
};
vertex MetaVaryings metaVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], MetaInput input [[stage_in]])
{
    float4 st = VGlobals.vorel_MetaVertexControl.x > 0.0 ? VGlobals.vorel_LightmapST : VGlobals.vorel_DynamicLightmapST;
    MetaVaryings output;
    output.position = VGlobals.vorel_MatrixVP * float4(input.TEXCOORD1 * st.xy + st.zw, 0.0, 1.0);
    output.TEXCOORD0 = input.TEXCOORD0 * VGlobals._MainTex_ST.xy + VGlobals._MainTex_ST.zw;
    return output;
}
fragment float4 metaFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], MetaVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
    sampler sampler_MainTex [[sampler(0)]])
{
    if (FGlobals.vorel_MetaFragmentControl.x > 0.0)
    {
        float3 albedo = (FGlobals._Color * _MainTex.sample(sampler_MainTex, input.TEXCOORD0)).rgb;
        albedo = clamp(pow(albedo, float3(FGlobals.vorel_OneOverOutputBoost)), float3(0.0), float3(FGlobals.vorel_MaxOutputValue));
        return float4(albedo, 1.0);
    }
    return float4(FGlobals._EmissionColor.rgb, 1.0);
}
