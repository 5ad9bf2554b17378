// The camera's depth-normals texture from the deferred paths' buffers: the view-space normal in
// red and green (n.xy / (1 + n.z), so (0.5, 0.5) faces the camera) and the depth, linear between
// the camera and its far plane, in blue and alpha as its coarse and fine 8-bit parts. Background
// pixels (at the far plane, 0 in the reversed depth) keep the texture's clear colour.
#include <metal_stdlib>
using namespace metal;
#include "BlitVertex.metalinc"
struct FGlobals_Type
{
    float4 _ProjectionParams;
    float4x4 vorel_WorldToCamera;
};
#include "DeferredDepth.metalinc"
fragment float4 combineDepthNormalsFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], BlitVaryings input [[stage_in]],
    texture2d<float> _CameraDepthTexture [[texture(0)]], sampler sampler_CameraDepthTexture [[sampler(0)]],
    texture2d<float> _CameraNormalsTexture [[texture(1)]], sampler sampler_CameraNormalsTexture [[sampler(1)]])
{
    float2 uv = input.position.xy / float2(_CameraNormalsTexture.get_width(), _CameraNormalsTexture.get_height());
    float depth = _CameraDepthTexture.sample(sampler_CameraDepthTexture, uv).r;
    if (depth <= 0.0)
        discard_fragment();
    float3 world = normalize(_CameraNormalsTexture.sample(sampler_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    // vorel_WorldToCamera looks along +z: turn z towards the viewer.
    float4x4 toCamera = FGlobals.vorel_WorldToCamera;
    float3 view = normalize((toCamera * float4(world, 0.0)).xyz) * float3(1.0, 1.0, -1.0);
    float2 encoded = 0.5 + 0.5 * view.xy / (1.0 + max(view.z, 0.0001));
    float linear01 = EyeDepth(FGlobals._ProjectionParams, depth) / FGlobals._ProjectionParams.z;
    float fine = fract(linear01 * 255.0);
    return float4(encoded, linear01 - fine / 255.0, fine);
}
