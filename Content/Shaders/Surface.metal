// The faceted surface the surface builder generates: "_Color", each triangle a shade of its own
// (a corner's world position picks it, and it is not interpolated), so the facets show without
// lighting or normals.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};
struct FGlobals_Type
{
    float4 _Color;
};
struct SurfaceInput
{
    float4 POSITION0 [[attribute(0)]];
};
struct SurfaceVaryings
{
    float4 position [[position]];
    float SHADE [[flat]];
};
vertex SurfaceVaryings surfaceVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], SurfaceInput input [[stage_in]])
{
    float4 world = VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0);
    SurfaceVaryings output;
    output.SHADE = 0.75 + 0.25 * fract(sin(dot(world.xz, float2(12.9898, 78.233))) * 43758.5453);
    output.position = VGlobals.vorel_MatrixVP * world;
    return output;
}
fragment float4 surfaceFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], SurfaceVaryings input [[stage_in]])
{
    return float4(FGlobals._Color.rgb * input.SHADE, FGlobals._Color.a);
}
