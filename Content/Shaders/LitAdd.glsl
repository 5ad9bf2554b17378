// The lit surface's pass for each further pixel light, added onto the first:
//   colour = _Color.rgb * _LightColor0.rgb * max(0, dot(N, L)) * attenuation
// A directional light (_WorldSpaceLightPos0.w 0) has L = _WorldSpaceLightPos0.xyz and no
// attenuation; a point light has L towards its position and fades with the distance d over its
// range r as 1 / (1 + 25 (d/r)^2), cut to zero at the range.
#ifdef VERTEX
#version 300 es
// Both lit passes compute the same depth, so the added light passes the equal-depth test.
invariant gl_Position;
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_WorldToObject;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
in highp vec3 in_NORMAL0;
out highp vec3 vs_NORMAL0;
out highp vec3 vs_POSITION0;
void main()
{
    vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_NORMAL0 = (vec4(in_NORMAL0, 0.0) * vorel_WorldToObject).xyz;
    vs_POSITION0 = world.xyz;
    gl_Position = vorel_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _Color;
uniform mediump vec4 _LightColor0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp mat4 vorel_WorldToLight;
in highp vec3 vs_NORMAL0;
in highp vec3 vs_POSITION0;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec3 normal = normalize(vs_NORMAL0);
    vec3 toLight = _WorldSpaceLightPos0.xyz - vs_POSITION0 * _WorldSpaceLightPos0.w;
    float attenuation = 1.0;
    if (_WorldSpaceLightPos0.w != 0.0)
    {
        // The light's matrix maps its range onto the unit sphere.
        vec3 lightSpace = (vorel_WorldToLight * vec4(vs_POSITION0, 1.0)).xyz;
        float reach = dot(lightSpace, lightSpace);
        attenuation = reach < 1.0 ? 1.0 / (1.0 + 25.0 * reach) : 0.0;
    }
    float diffuse = max(0.0, dot(normal, normalize(toLight)));
    out_Color = vec4(_Color.rgb * _LightColor0.rgb * (diffuse * attenuation), 0.0);
}
#endif
