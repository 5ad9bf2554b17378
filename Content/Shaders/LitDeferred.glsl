// The lit surface's G-buffer pass: its colour in target 0, no specular in target 1, the world
// normal (0.5 + 0.5 n) in target 2 and the ambient light it receives in target 3, which the light
// pass accumulates onto. Without VOREL_HDR_ON target 3 holds exp2(-light), so that lights multiply
// into it and the resolve reads -log2 back. The ambient is the one the deferred loop stores for the
// frame ("vorel_Ambient"), set before its first object draws, or with VOREL_PROBE_AMBIENT the light
// probes' around the object; with DYNAMICLIGHTMAP_ON the real-time GI's indirect light from
// vorel_DynamicLightmap takes its place, as in the forward base pass (the GI's solve already holds
// the environment's light).
#ifdef VERTEX
#include "LitNormalVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _Color;
uniform mediump vec4 vorel_Ambient;
in highp vec3 vs_NORMAL0;
layout(location = 0) out vec4 out_Albedo;
layout(location = 1) out vec4 out_Specular;
layout(location = 2) out vec4 out_Normal;
layout(location = 3) out vec4 out_Light;
#ifdef DYNAMICLIGHTMAP_ON
uniform mediump sampler2D vorel_DynamicLightmap;
uniform mediump vec4 vorel_DynamicLightmap_HDR;
in highp vec2 vs_TEXCOORD1;
#endif
#include "LitLighting.glslinc"
#ifdef VOREL_PROBE_AMBIENT
#include "ProbeAmbient.glslinc"
#endif
void main()
{
    vec3 normal = normalize(vs_NORMAL0);
#if defined(DYNAMICLIGHTMAP_ON)
    vec3 ambientLight = VorelDecodeRealtimeLightmap(texture(vorel_DynamicLightmap, vs_TEXCOORD1), vorel_DynamicLightmap_HDR);
#elif defined(VOREL_PROBE_AMBIENT)
    vec3 ambientLight = VorelProbeAmbient(normal);
#else
    vec3 ambientLight = vorel_Ambient.rgb;
#endif
    vec3 ambient = _Color.rgb * ambientLight;
    out_Albedo = vec4(_Color.rgb, 1.0);
    out_Specular = vec4(0.0);
    out_Normal = vec4(0.5 + 0.5 * normal, 1.0);
#ifdef VOREL_HDR_ON
    out_Light = vec4(ambient, 1.0);
#else
    out_Light = vec4(exp2(-ambient), 1.0);
#endif
}
#endif
