// The lit surface's first pass: "_Color" under the scene's flat ambient light plus the main
// directional light, Lambert diffuse:
//   colour = _Color.rgb * (vorel_AmbientSky.rgb + _LightColor0.rgb * max(0, dot(N, L)))
// with L = _WorldSpaceLightPos0.xyz, the direction towards the light. With SHADOWS_SCREEN the
// light's term is scaled by the screen-space shadow mask at the pixel (drawn, as the target, with
// _ProjectionParams.x's flip). With VOREL_PROBE_AMBIENT the ambient comes from the light probes
// around the object instead of the flat colour. With DYNAMICLIGHTMAP_ON the real-time GI's
// indirect light, read from vorel_DynamicLightmap at the second texture coordinate laid out by
// vorel_DynamicLightmapST, is the ambient: the GI's solve already holds the environment's light.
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
#ifdef SHADOWS_SCREEN
out highp vec4 vs_SCREEN;
#endif
#ifdef DYNAMICLIGHTMAP_ON
uniform highp vec4 vorel_DynamicLightmapST;
in highp vec2 in_TEXCOORD1;
out highp vec2 vs_TEXCOORD1;
#endif
void main()
{
    // Normals go through the inverse transpose, so scaled objects keep them perpendicular.
    vs_NORMAL0 = (vec4(in_NORMAL0, 0.0) * vorel_WorldToObject).xyz;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
#ifdef SHADOWS_SCREEN
    vs_SCREEN = gl_Position;
#endif
#ifdef DYNAMICLIGHTMAP_ON
    vs_TEXCOORD1 = in_TEXCOORD1 * vorel_DynamicLightmapST.xy + vorel_DynamicLightmapST.zw;
#endif
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _Color;
uniform mediump vec4 _LightColor0;
uniform highp vec4 _WorldSpaceLightPos0;
uniform mediump vec4 vorel_AmbientSky;
in highp vec3 vs_NORMAL0;
#ifdef SHADOWS_SCREEN
uniform highp vec4 _ProjectionParams;
uniform mediump sampler2D _ShadowMapTexture;
in highp vec4 vs_SCREEN;
#endif
#ifdef DYNAMICLIGHTMAP_ON
uniform mediump sampler2D vorel_DynamicLightmap;
uniform mediump vec4 vorel_DynamicLightmap_HDR;
in highp vec2 vs_TEXCOORD1;
#endif
layout(location = 0) out vec4 out_Color;
#include "LitLighting.glslinc"
#ifdef VOREL_PROBE_AMBIENT
#include "ProbeAmbient.glslinc"
#endif
void main()
{
    vec3 normal = normalize(vs_NORMAL0);
    float shadow = 1.0;
#ifdef SHADOWS_SCREEN
    vec2 ndc = vs_SCREEN.xy / vs_SCREEN.w;
    // The mask's texel under the pixel, read as it is: a filtered read at its centre gives the same.
    vec2 screen = vec2(0.5 + 0.5 * ndc.x, 0.5 + 0.5 * ndc.y * _ProjectionParams.x);
    shadow = texelFetch(_ShadowMapTexture, ivec2(screen * vec2(textureSize(_ShadowMapTexture, 0))), 0).r;
#endif
    vec3 light = VorelDiffuseLight(_Color.rgb, normal, _WorldSpaceLightPos0.xyz, _LightColor0.rgb, shadow);
#if defined(DYNAMICLIGHTMAP_ON)
    vec3 ambient = VorelDecodeRealtimeLightmap(texture(vorel_DynamicLightmap, vs_TEXCOORD1), vorel_DynamicLightmap_HDR);
#elif defined(VOREL_PROBE_AMBIENT)
    vec3 ambient = VorelProbeAmbient(normal);
#else
    vec3 ambient = vorel_AmbientSky.rgb;
#endif
    out_Color = vec4(_Color.rgb * ambient + light, _Color.a);
}
#endif
