// A light's halo: a soft round glow, brightest at the centre of its fan (texture coordinate
// 0.5, 0.5) and gone at the ring, times the vertex colour, added to what is drawn.
#include <metal_stdlib>
using namespace metal;
#include "ColouredQuadVertex.metalinc"
fragment float4 lightHaloFragment(ColouredQuadVaryings input [[stage_in]])
{
    float falloff = clamp(1.0 - 2.0 * length(input.TEXCOORD0 - float2(0.5)), 0.0, 1.0);
    return float4(input.COLOR0.rgb * falloff * falloff, 1.0);
}
