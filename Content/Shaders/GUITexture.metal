// GUI textures without a clip mask: the texture times the vertex colour. "_MainTex_ST" scales
// into the data part of a padded texture; "_ManualTex2SRGB" converts the texture to linear by hand
// when the colour space asks for it.
#include <metal_stdlib>
using namespace metal;
#include "GUIVertex.metalinc"
struct FGlobals_Type
{
    float _ManualTex2SRGB;
};
fragment float4 guiTextureFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], GUIVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
    sampler sampler_MainTex [[sampler(0)]])
{
    float4 texel = _MainTex.sample(sampler_MainTex, input.TEXCOORD0);
    if (FGlobals._ManualTex2SRGB != 0.0)
        texel.rgb = pow(texel.rgb, float3(2.2));
    return texel * input.COLOR0;
}
