// Clears a region by drawing it: the quad under the device's matrices in the vertex colour.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};
struct ClearInput
{
    float4 POSITION0 [[attribute(0)]];
    float4 COLOR0 [[attribute(3)]];
};
struct ClearVaryings
{
    float4 position [[position]];
    float4 COLOR0;
};
vertex ClearVaryings clearVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], ClearInput input [[stage_in]])
{
    ClearVaryings output;
    output.COLOR0 = input.COLOR0;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    return output;
}
fragment float4 clearFragment(ClearVaryings input [[stage_in]])
{
    return input.COLOR0;
}
