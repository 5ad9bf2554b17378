// A polished surface: the environment of the reflection probe the loop binds (or the scene's
// default reflection), seen along the view reflected about the normal, decoded with the probe's
// intensity and tinted by "_Color". A mirror, so it reads the sharp top level of the cube.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_WorldToObject;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_NORMAL0;
out highp vec3 vs_WORLD;
void main()
{
    vs_NORMAL0 = (vec4(in_NORMAL0, 0.0) * vorel_WorldToObject).xyz;
    vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_WORLD = world.xyz;
    gl_Position = vorel_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _Color;
uniform highp vec3 _WorldSpaceCameraPos;
uniform mediump samplerCube vorel_SpecCube0;
uniform mediump vec4 vorel_SpecCube0_HDR;
in highp vec3 vs_NORMAL0;
in highp vec3 vs_WORLD;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec3 view = normalize(vs_WORLD - _WorldSpaceCameraPos);
    vec4 texel = textureLod(vorel_SpecCube0, reflect(view, normalize(vs_NORMAL0)), 0.0);
    // x scale, y exponent of the alpha, w 1 where the alpha carries a range (x * alpha^y).
    float scale = vorel_SpecCube0_HDR.x * pow(vorel_SpecCube0_HDR.w * (texel.a - 1.0) + 1.0, vorel_SpecCube0_HDR.y);
    out_Color = vec4(texel.rgb * scale * _Color.rgb, _Color.a);
}
#endif
