// Mixes level "_Level" of the cubes "_TexA" and "_TexB" into one face, "_TexB" weighted by
// "_value" (0 to 1).
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_TEXCOORD0;
out highp vec3 vs_TEXCOORD0;
void main()
{
    vs_TEXCOORD0 = in_TEXCOORD0;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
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
