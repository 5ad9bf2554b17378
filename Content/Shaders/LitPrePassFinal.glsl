// The lit surface's light pre-pass final pass: "_Color" under the ambient light plus the light
// the light pass gathered at the pixel. Without VOREL_HDR_ON the light buffer holds exp2(-light),
// so that lights multiply into it, and the light is -log2 of it. The ambient is the one the
// pre-pass loop stores for the frame ("vorel_Ambient"); with DYNAMICLIGHTMAP_ON the real-time GI's
// indirect light from vorel_DynamicLightmap takes its place, as in the other passes (the GI's solve
// already holds the environment's light). The vertex stage is the base pass's, so that both
// compute the same depth.
#ifdef VERTEX
#include "LitNormalVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _Color;
uniform mediump vec4 vorel_Ambient;
uniform highp sampler2D _LightBuffer;
layout(location = 0) out vec4 out_Color;
#ifdef DYNAMICLIGHTMAP_ON
uniform mediump sampler2D vorel_DynamicLightmap;
uniform mediump vec4 vorel_DynamicLightmap_HDR;
in highp vec2 vs_TEXCOORD1;
#include "LitLighting.glslinc"
#endif
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0));
    vec3 stored = texture(_LightBuffer, uv).rgb;
#ifdef VOREL_HDR_ON
    vec3 light = stored;
#else
    vec3 light = -log2(max(stored, vec3(1.0 / 65536.0)));
#endif
#ifdef DYNAMICLIGHTMAP_ON
    vec3 ambient = VorelDecodeRealtimeLightmap(texture(vorel_DynamicLightmap, vs_TEXCOORD1), vorel_DynamicLightmap_HDR);
#else
    vec3 ambient = vorel_Ambient.rgb;
#endif
    out_Color = vec4(_Color.rgb * (ambient + light), _Color.a);
}
#endif
