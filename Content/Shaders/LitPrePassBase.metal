// The lit surface's light pre-pass base pass: the world normal (0.5 + 0.5 n) and no specular
// power, from which the light pass lights every pixel.
#include <metal_stdlib>
using namespace metal;
#include "LitNormalVertex.metalinc"
fragment float4 litPrePassBaseFragment(LitNormalVaryings input [[stage_in]])
{
    return float4(0.5 + 0.5 * normalize(input.NORMAL0), 0.0);
}
