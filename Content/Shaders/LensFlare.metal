// Lens-flare quads: the flare texture "_FlareTexture" times the vertex colour, added to what is
// drawn.
#include <metal_stdlib>
using namespace metal;
#include "ColouredQuadVertex.metalinc"
fragment float4 lensFlareFragment(ColouredQuadVaryings input [[stage_in]], texture2d<float> _FlareTexture [[texture(0)]],
    sampler sampler_FlareTexture [[sampler(0)]])
{
    return float4(_FlareTexture.sample(sampler_FlareTexture, input.TEXCOORD0).rgb * input.COLOR0.rgb, 1.0);
}
