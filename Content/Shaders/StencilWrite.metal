// Draws nothing visible: the pass that marks light and probe volumes in stencil, whose colour
// writes the loop turns off.
#include <metal_stdlib>
using namespace metal;
#include "PositionVertex.metalinc"
fragment float4 stencilWriteFragment(PositionVaryings input [[stage_in]])
{
    return float4(0.0);
}
