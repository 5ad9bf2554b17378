// Immediate-mode GUI textures: the texture times the vertex colour, faded out by the GUI clip
// mask "_GUIClipTexture" sampled where the clip-texture matrix puts the pixel. "_ManualTex2SRGB"
// converts the texture to linear by hand when the colour space asks for it.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4x4 vorel_GUIClipTextureMatrix;
};
struct FGlobals_Type
{
    float _ManualTex2SRGB;
};
#include "GUIClipVaryings.metalinc"
vertex GUIClipVaryings guiTextureClipVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], GUIClipInput input [[stage_in]])
{
    float4 world = VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);
    GUIClipVaryings output;
    output.COLOR0 = input.COLOR0;
    output.TEXCOORD0 = input.TEXCOORD0;
    output.TEXCOORD1 = (VGlobals.vorel_GUIClipTextureMatrix * world).xy;
    output.position = VGlobals.vorel_MatrixVP * world;
    return output;
}
fragment float4 guiTextureClipFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], GUIClipVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
    sampler sampler_MainTex [[sampler(0)]], texture2d<float> _GUIClipTexture [[texture(1)]], sampler sampler_GUIClipTexture [[sampler(1)]])
{
    float4 texel = _MainTex.sample(sampler_MainTex, input.TEXCOORD0);
    if (FGlobals._ManualTex2SRGB != 0.0)
        texel.rgb = pow(texel.rgb, float3(2.2));
    float4 color = texel * input.COLOR0;
    color.a *= _GUIClipTexture.sample(sampler_GUIClipTexture, input.TEXCOORD1).a;
    return color;
}
