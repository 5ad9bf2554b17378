// Blurs level "_Level" of the cube "_MainTex" into one face of the next level: a Gaussian over
// (2 "_Radius" + 1)^2 directions around each texel's, "_Scale" source texels apart in the face's
// plane ("_Texel" is one destination texel, that is two source texels of a face whose sides run
// from -1 to 1). Taps that leave the face land on its neighbours, so edges blur across faces. A
// radius of 0 copies.
#include <metal_stdlib>
using namespace metal;
#include "DirectionVertex.metalinc"
struct FGlobals_Type
{
    float _Texel;
    float _Level;
    float _Scale;
    float _Radius;
};
fragment float4 cubeBlurFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], DirectionVaryings input [[stage_in]], texturecube<float> _MainTex [[texture(0)]],
    sampler sampler_MainTex [[sampler(0)]])
{
    float3 direction = input.TEXCOORD0;
    // The face's plane: the two axes other than the one the direction leaves through.
    float3 magnitude = abs(direction);
    float3 u = magnitude.x >= magnitude.y && magnitude.x >= magnitude.z ? float3(0.0, 0.0, 1.0) : float3(1.0, 0.0, 0.0);
    float3 v = magnitude.y >= magnitude.x && magnitude.y >= magnitude.z ? float3(0.0, 0.0, 1.0) : float3(0.0, 1.0, 0.0);
    float3 centre = direction / max(max(magnitude.x, magnitude.y), magnitude.z);
    float spacing = FGlobals._Texel * FGlobals._Scale;
    int radius = int(FGlobals._Radius);
    float sigma = max(FGlobals._Radius, 1.0) * 0.5;
    float4 sum = float4(0.0);
    float weights = 0.0;
    for (int j = -radius; j <= radius; ++j)
    {
        for (int i = -radius; i <= radius; ++i)
        {
            float weight = exp(-float(i * i + j * j) / (2.0 * sigma * sigma));
            sum += weight * _MainTex.sample(sampler_MainTex, centre + (float(i) * u + float(j) * v) * spacing, level(FGlobals._Level));
            weights += weight;
        }
    }
    return sum / weights;
}
