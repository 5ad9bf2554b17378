// The lit surface's shadow-caster pass: depth only, from the light's view. The vertex moves in
// along its normal by the normal bias (vorel_LightShadowBias.z, scaled by how far the surface
// turns from the light) and back by the constant bias (x, in clip depth); directional maps
// (y = 1) clamp what lies before the near plane onto it, so casters behind it still cast.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_WorldToObject;
uniform highp mat4 vorel_MatrixVP;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 vorel_LightShadowBias;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
void main()
{
    vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    if (vorel_LightShadowBias.z != 0.0)
    {
        vec3 normal = normalize((vec4(in_NORMAL0, 0.0) * vorel_WorldToObject).xyz);
        vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w);
        float cosine = dot(normal, toLight);
        float sine = sqrt(clamp(1.0 - cosine * cosine, 0.0, 1.0));
        world.xyz -= normal * (vorel_LightShadowBias.z * sine);
    }
    vec4 clip = vorel_MatrixVP * world;
    clip.z += vorel_LightShadowBias.x * clip.w;
    if (vorel_LightShadowBias.y != 0.0)
        clip.z = max(clip.z, -clip.w);
    gl_Position = clip;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
layout(location = 0) out vec4 out_Color;
void main()
{
    out_Color = vec4(0.0);
}
#endif
