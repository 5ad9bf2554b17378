// One light of the deferred path over the pixels its volume (or quad) covers: the surface of the
// G-buffer at the pixel, its world position rebuilt from the depth along the pixel's ray, lit with
// the lit surface's own diffuse light. A point or spot light fades with its range and a SPOT light
// lights through its cookie _LightTexture0 (alpha), as the forward pass does; DIRECTIONAL lights
// come from -_LightDir. SHADOWS_SCREEN reads the main light's screen-space mask, SHADOWS_DEPTH a
// spot light's map. Without VOREL_HDR_ON the result is exp2(-light), multiplied into the buffer.
// With VOREL_LIGHT_PREPASS it lights the pre-pass normals alone (a white surface): the objects'
// final pass multiplies in their own colour.
#ifdef VERTEX
#include "DeferredVolumeVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
#ifdef VOREL_LIGHT_PREPASS
uniform mediump sampler2D _CameraNormalsTexture;
#else
uniform mediump sampler2D _CameraGBufferTexture0;
uniform mediump sampler2D _CameraGBufferTexture2;
#endif
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifdef SPOT
uniform highp mat4 vorel_WorldToLight;
uniform mediump sampler2D _LightTexture0;
#endif
#ifdef SHADOWS_SCREEN
uniform mediump sampler2D _ShadowMapTexture;
#endif
#ifdef SHADOWS_DEPTH
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 vorel_WorldToShadow0;
uniform highp vec4 _LightShadowData;
#endif
in highp vec3 vs_RAY;
layout(location = 0) out vec4 out_Color;
#include "LitLighting.glslinc"

#include "DeferredDepth.glslinc"

void main()
{
#ifdef VOREL_LIGHT_PREPASS
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    vec3 albedo = vec3(1.0);
    vec3 normal = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#else
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture0, 0));
    vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;
    vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
#endif
    vec3 position = SurfacePosition(vs_RAY, uv);
#ifdef DIRECTIONAL
    vec3 toLight = -_LightDir.xyz;
    float attenuation = 1.0;
#else
    vec3 toLight = _LightPos.xyz - position;
    float attenuation = VorelLightFalloff(dot(toLight, toLight) * _LightPos.w);
#endif
#ifdef SPOT
    // The spot's cookie matrix centres its cone at 0.5, with w the negated depth ahead.
    vec4 cookie = vorel_WorldToLight * vec4(position, 1.0);
    attenuation *= VorelSpotCookie(_LightTexture0, cookie.xy / cookie.w - 0.5, -cookie.w);
#endif
#ifdef SHADOWS_SCREEN
    attenuation *= texture(_ShadowMapTexture, uv).r;
#endif
#ifdef SHADOWS_DEPTH
    vec4 shadow = vorel_WorldToShadow0 * vec4(position, 1.0);
    float lit = texture(_ShadowMapTexture, vec3(shadow.xy / shadow.w, 0.5 + 0.5 * shadow.z / shadow.w));
    attenuation *= mix(_LightShadowData.x, 1.0, lit);
#endif
    vec3 light = VorelDiffuseLight(albedo, normal, toLight, _LightColor.rgb, attenuation);
#ifdef VOREL_HDR_ON
    out_Color = vec4(light, 1.0);
#else
    out_Color = vec4(exp2(-light), 1.0);
#endif
}
#endif
