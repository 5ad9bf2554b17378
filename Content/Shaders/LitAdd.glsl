// The lit surface's pass for each further pixel light, added onto the first:
//   colour = _Color.rgb * _LightColor0.rgb * max(0, dot(N, L)) * attenuation
// A directional light (_WorldSpaceLightPos0.w 0) has L = _WorldSpaceLightPos0.xyz and no
// attenuation; a point light has L towards its position and fades with the distance d over its
// range r as 1 / (1 + 25 (d/r)^2), cut to zero at the range; a spot light (SPOT) lights through
// its cookie _LightTexture0 (alpha), the default one a disc filling its cone. A shadowed spot light
// (SHADOWS_DEPTH) compares the point's depth through vorel_WorldToShadow0 with its map, a point
// light (SHADOWS_CUBE) its depth along the major axis towards the light with its cube map; the
// light then reaches mix(1 - strength, 1, lit) of the way. With SHADOWS_SOFT the comparison is
// averaged over neighbouring texels (a 3 x 3 grid one texel apart for the map, four taps a texel
// and a half off the axis for the cube), so the edge fades over a few texels instead of stepping.
// With SHADOWS_CUBE_RGBA too the cube map holds packed caster distances over the range (see the
// caster pass): a point is lit while 0.97 (_LightProjectionParams.w) of its own distance reaches
// no farther than the stored one.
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
#ifdef SPOT
uniform mediump sampler2D _LightTexture0;
#endif
in highp vec3 vs_NORMAL0;
in highp vec3 vs_POSITION0;
#if defined(SHADOWS_DEPTH) || defined(SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
#endif
#ifdef SHADOWS_DEPTH
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp mat4 vorel_WorldToShadow0;
#endif
#if defined(SHADOWS_CUBE) && defined(SHADOWS_CUBE_RGBA)
uniform highp samplerCube _ShadowMapTexture;
#elif defined(SHADOWS_CUBE)
uniform highp samplerCubeShadow _ShadowMapTexture;
#endif
#ifdef SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightProjectionParams;
#endif
layout(location = 0) out vec4 out_Color;
#include "LitLighting.glslinc"

#if defined(SHADOWS_CUBE) && defined(SHADOWS_CUBE_RGBA)
// 1 where a point at reach (its distance over the range) sees the light past the caster stored along direction.
float CubeDistanceTest(vec3 direction, float reach)
{
    float stored = dot(texture(_ShadowMapTexture, direction), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
    return reach * _LightProjectionParams.w <= stored ? 1.0 : 0.0;
}
#endif

float LightReaching()
{
#if defined(SHADOWS_DEPTH)
    // The map holds 0.5 + 0.5 x the device's 0..1 clip depth.
    vec4 shadow = vorel_WorldToShadow0 * vec4(vs_POSITION0, 1.0);
    vec3 coord = vec3(shadow.xy / shadow.w, 0.5 + 0.5 * shadow.z / shadow.w);
#ifdef SHADOWS_SOFT
    vec2 texel = 1.0 / vec2(textureSize(_ShadowMapTexture, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
            lit += texture(_ShadowMapTexture, vec3(coord.xy + vec2(x, y) * texel, coord.z));
    }
    lit *= 1.0 / 9.0;
#else
    float lit = texture(_ShadowMapTexture, coord);
#endif
    return mix(_LightShadowData.x, 1.0, lit);
#elif defined(SHADOWS_CUBE) && defined(SHADOWS_CUBE_RGBA)
    vec3 fromLight = vs_POSITION0 - _LightPositionRange.xyz;
    float reach = length(fromLight) * _LightPositionRange.w;
#ifdef SHADOWS_SOFT
    vec3 axes = abs(fromLight);
    float spread = 3.0 * max(axes.x, max(axes.y, axes.z)) / float(textureSize(_ShadowMapTexture, 0).x);
    float lit = 0.25 * (CubeDistanceTest(fromLight + spread * vec3(1.0, 1.0, 1.0), reach) +
        CubeDistanceTest(fromLight + spread * vec3(-1.0, -1.0, 1.0), reach) +
        CubeDistanceTest(fromLight + spread * vec3(-1.0, 1.0, -1.0), reach) +
        CubeDistanceTest(fromLight + spread * vec3(1.0, -1.0, -1.0), reach));
#else
    float lit = CubeDistanceTest(fromLight, reach);
#endif
    return mix(_LightShadowData.x, 1.0, lit);
#elif defined(SHADOWS_CUBE)
    // A face's clip depth for a point d along its axis is far / (far - near) - near far /
    // ((far - near) d); the face holds 0.5 + 0.5 x that.
    vec3 fromLight = vs_POSITION0 - _LightPositionRange.xyz;
    vec3 axes = abs(fromLight);
    float along = max(axes.x, max(axes.y, axes.z));
    float depth = 0.5 + 0.5 * (_LightProjectionParams.y / along - _LightProjectionParams.x);
#ifdef SHADOWS_SOFT
    // A face texel spans 2 / size along the major axis at unit distance.
    float spread = 3.0 * along / float(textureSize(_ShadowMapTexture, 0).x);
    float lit = 0.25 * (texture(_ShadowMapTexture, vec4(fromLight + spread * vec3(1.0, 1.0, 1.0), depth)) +
        texture(_ShadowMapTexture, vec4(fromLight + spread * vec3(-1.0, -1.0, 1.0), depth)) +
        texture(_ShadowMapTexture, vec4(fromLight + spread * vec3(-1.0, 1.0, -1.0), depth)) +
        texture(_ShadowMapTexture, vec4(fromLight + spread * vec3(1.0, -1.0, -1.0), depth)));
#else
    float lit = texture(_ShadowMapTexture, vec4(fromLight, depth));
#endif
    return mix(_LightShadowData.x, 1.0, lit);
#else
    return 1.0;
#endif
}

void main()
{
    vec3 normal = normalize(vs_NORMAL0);
    vec3 toLight = _WorldSpaceLightPos0.xyz - vs_POSITION0 * _WorldSpaceLightPos0.w;
    float attenuation = 1.0;
    if (_WorldSpaceLightPos0.w != 0.0)
    {
        // The light's matrix maps its range onto the unit sphere.
        vec4 lightSpace = vorel_WorldToLight * vec4(vs_POSITION0, 1.0);
        attenuation = VorelLightFalloff(dot(lightSpace.xyz, lightSpace.xyz));
#ifdef SPOT
        // A spot light's matrix also projects it: w is the depth ahead of the light.
        attenuation *= VorelSpotCookie(_LightTexture0, lightSpace.xy / lightSpace.w, lightSpace.w);
#endif
    }
    out_Color = vec4(VorelDiffuseLight(_Color.rgb, normal, toLight, _LightColor0.rgb, attenuation * LightReaching()), 0.0);
}
#endif
