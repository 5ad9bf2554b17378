// The sky around the camera: a gradient by height from "_GroundColor" below the horizon through
// "_HorizonColor" to "_SkyColor" overhead, with a sun glow of "_SunColor" low in the +z direction,
// the whole sky turned "_Rotation" degrees about the up axis. The mesh's first texture coordinate
// is the direction from the camera.
#ifdef VERTEX
#include "DirectionVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _SkyColor;
uniform mediump vec4 _HorizonColor;
uniform mediump vec4 _GroundColor;
uniform mediump vec4 _SunColor;
uniform highp float _Rotation;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec3 seen = normalize(vs_TEXCOORD0);
    // The unturned sky's direction: the seen one turned back by the rotation.
    float angle = radians(_Rotation);
    float c = cos(angle);
    float s = sin(angle);
    vec3 sky = vec3(c * seen.x - s * seen.z, seen.y, s * seen.x + c * seen.z);
    vec3 color = sky.y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, sqrt(sky.y)) : mix(_HorizonColor.rgb, _GroundColor.rgb, sqrt(-sky.y));
    float towardsSun = max(dot(sky, normalize(vec3(0.0, 0.26, 0.97))), 0.0);
    color += _SunColor.rgb * (pow(towardsSun, 400.0) + 0.3 * pow(towardsSun, 16.0));
    out_Color = vec4(color, 1.0);
}
#endif
