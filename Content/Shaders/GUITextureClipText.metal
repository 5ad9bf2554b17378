// Immediate-mode GUI text: the vertex colour tinted by "_Color", with the glyph coverage from the
// alpha of the font texture "_MainTex", faded out by the GUI clip mask "_GUIClipTexture".
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4x4 vorel_GUIClipTextureMatrix;
    float4 _Color;
};
#include "GUIClipVaryings.metalinc"
vertex GUIClipVaryings guiTextureClipTextVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], GUIClipInput input [[stage_in]])
{
    float4 world = VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);
    GUIClipVaryings output;
    output.COLOR0 = input.COLOR0 * VGlobals._Color;
    output.TEXCOORD0 = input.TEXCOORD0;
    output.TEXCOORD1 = (VGlobals.vorel_GUIClipTextureMatrix * world).xy;
    output.position = VGlobals.vorel_MatrixVP * world;
    return output;
}
fragment float4 guiTextureClipTextFragment(GUIClipVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]],
    texture2d<float> _GUIClipTexture [[texture(1)]], sampler sampler_GUIClipTexture [[sampler(1)]])
{
    float coverage = _MainTex.sample(sampler_MainTex, input.TEXCOORD0).a * _GUIClipTexture.sample(sampler_GUIClipTexture, input.TEXCOORD1).a;
    return float4(input.COLOR0.rgb, input.COLOR0.a * coverage);
}
