// The deferred path's lighting buffer into the camera's target without HDR: the buffer holds
// exp2(-light), so the light is -log2 of it.
#include <metal_stdlib>
using namespace metal;
#include "BlitVertex.metalinc"
fragment float4 deferredResolveFragment(BlitVaryings input [[stage_in]], texture2d<float> _LightBuffer [[texture(0)]], sampler sampler_LightBuffer [[sampler(0)]])
{
    float2 uv = input.position.xy / float2(_LightBuffer.get_width(), _LightBuffer.get_height());
    return float4(-log2(max(_LightBuffer.sample(sampler_LightBuffer, uv).rgb, float3(1.0 / 65536.0))), 1.0);
}
