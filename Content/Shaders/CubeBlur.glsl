// Blurs level "_Level" of the cube "_MainTex" into one face of the next level: a Gaussian over
// (2 "_Radius" + 1)^2 directions around each texel's, "_Scale" source texels apart in the face's
// plane ("_Texel" is one destination texel, that is two source texels of a face whose sides run
// from -1 to 1). Taps that leave the face land on its neighbours, so edges blur across faces. A
// radius of 0 copies.
#ifdef VERTEX
#include "DirectionVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp samplerCube _MainTex;
uniform highp float _Texel;
uniform highp float _Level;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec3 direction = vs_TEXCOORD0;
    // The face's plane: the two axes other than the one the direction leaves through.
    vec3 magnitude = abs(direction);
    vec3 u = magnitude.x >= magnitude.y && magnitude.x >= magnitude.z ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
    vec3 v = magnitude.y >= magnitude.x && magnitude.y >= magnitude.z ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0);
    vec3 centre = direction / max(max(magnitude.x, magnitude.y), magnitude.z);
    float step = _Texel * _Scale;
    int radius = int(_Radius);
    float sigma = max(_Radius, 1.0) * 0.5;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int j = -radius; j <= radius; ++j)
    {
        for (int i = -radius; i <= radius; ++i)
        {
            float weight = exp(-float(i * i + j * j) / (2.0 * sigma * sigma));
            sum += weight * textureLod(_MainTex, centre + (float(i) * u + float(j) * v) * step, _Level);
            weights += weight;
        }
    }
    out_Color = sum / weights;
}
#endif
