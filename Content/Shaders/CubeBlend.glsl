// Mixes level "_Level" of the cubes "_TexA" and "_TexB" into one face, "_TexB" weighted by
// "_value" (0 to 1).
#ifdef VERTEX
#include "DirectionVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _Level;
uniform highp float _value;
in highp vec3 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    out_Color = mix(textureLod(_TexA, vs_TEXCOORD0, _Level), textureLod(_TexB, vs_TEXCOORD0, _Level), _value);
}
#endif
