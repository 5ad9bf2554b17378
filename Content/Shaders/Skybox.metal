// The sky around the camera: a gradient by height from "_GroundColor" below the horizon through
// "_HorizonColor" to "_SkyColor" overhead, with a sun glow of "_SunColor" low in the +z direction,
// the whole sky turned "_Rotation" degrees about the up axis. The mesh's first texture coordinate
// is the direction from the camera.
#include <metal_stdlib>
using namespace metal;
#include "DirectionVertex.metalinc"
struct FGlobals_Type
{
    float4 _SkyColor;
    float4 _HorizonColor;
    float4 _GroundColor;
    float4 _SunColor;
    float _Rotation;
};
fragment float4 skyboxFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], DirectionVaryings input [[stage_in]])
{
    float3 seen = normalize(input.TEXCOORD0);
    // The unturned sky's direction: the seen one turned back by the rotation.
    float angle = FGlobals._Rotation * 0.017453292;
    float c = cos(angle);
    float s = sin(angle);
    float3 sky = float3(c * seen.x - s * seen.z, seen.y, s * seen.x + c * seen.z);
    float3 color = sky.y >= 0.0 ? mix(FGlobals._HorizonColor.rgb, FGlobals._SkyColor.rgb, sqrt(sky.y))
                                : mix(FGlobals._HorizonColor.rgb, FGlobals._GroundColor.rgb, sqrt(-sky.y));
    float towardsSun = max(dot(sky, normalize(float3(0.0, 0.26, 0.97))), 0.0);
    color += FGlobals._SunColor.rgb * (pow(towardsSun, 400.0) + 0.3 * pow(towardsSun, 16.0));
    return float4(color, 1.0);
}
