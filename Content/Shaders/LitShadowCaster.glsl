// The lit surface's shadow-caster pass: depth only, from the light's view. The vertex moves in
// along its normal by the normal bias (vorel_LightShadowBias.z, scaled by how far the surface
// turns from the light) and back by the constant bias (x, in clip depth); directional maps
// (y = 1) clamp what lies before the near plane onto it, so casters behind it still cast.
// A point light's colour cube map (where depth cube maps cannot compare) keeps, per texel, the
// nearest caster's distance to the light over its range (_LightPositionRange.w), packed base 255
// into the four channels, most significant first; the cleared white reads beyond every distance.
// Every map of depth alone has no colour to write it to, so the one program serves all.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_WorldToObject;
uniform highp mat4 vorel_MatrixVP;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 vorel_LightShadowBias;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_POSITION0;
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
    vs_POSITION0 = world.xyz;
    vec4 clip = vorel_MatrixVP * world;
    clip.z += vorel_LightShadowBias.x * clip.w;
    if (vorel_LightShadowBias.y != 0.0)
        clip.z = max(clip.z, -clip.w);
    gl_Position = clip;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
layout(location = 0) out vec4 out_Color;
uniform highp vec4 _LightPositionRange;
in highp vec3 vs_POSITION0;
void main()
{
    float reach = min(length(vs_POSITION0 - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999999);
    vec4 digits = fract(reach * vec4(1.0, 255.0, 65025.0, 16581375.0));
    out_Color = digits - digits.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
