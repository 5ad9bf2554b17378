// Lines and shapes drawn by code: the vertex colour tinted by "_Color", unlit.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4 _Color;
};
struct ColoredInput
{
    float4 POSITION0 [[attribute(0)]];
    float4 COLOR0 [[attribute(3)]];
};
struct ColoredVaryings
{
    float4 position [[position]];
    float4 COLOR0;
};
vertex ColoredVaryings coloredVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], ColoredInput input [[stage_in]])
{
    ColoredVaryings output;
    output.COLOR0 = input.COLOR0 * VGlobals._Color;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    return output;
}
fragment float4 coloredFragment(ColoredVaryings input [[stage_in]])
{
    return input.COLOR0;
}
