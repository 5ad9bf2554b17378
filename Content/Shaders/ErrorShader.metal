// Drawn in place of a pass whose program did not build: plain magenta, unlit.
#include <metal_stdlib>
using namespace metal;
#include "PositionVertex.metalinc"
fragment float4 errorFragment(PositionVaryings input [[stage_in]])
{
    return float4(1.0, 0.0, 1.0, 1.0);
}
