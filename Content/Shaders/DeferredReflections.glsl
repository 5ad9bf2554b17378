// The deferred path's reflections. Pass 0 (REFLECTION_PROBE) reflects the view ray at each pixel of
// the G-buffer into vorel_SpecCube0, box-projected when vorel_SpecCube0_ProbePosition.w is 1, scaled
// by the surface's specular colour (target 1); alpha is the probe's weight, 1 inside its box and
// falling to 0 over the blend distance (vorel_SpecCube1_ProbePosition.w) outside it. Pass 1 adds
// the reflection buffer to the lighting buffer: as light with VOREL_HDR_ON, else as exp2(-light),
// which the blend multiplies in.
#ifdef VERTEX
#include "DeferredVolumeVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
layout(location = 0) out vec4 out_Color;
#ifdef REFLECTION_PROBE
uniform mediump sampler2D _CameraGBufferTexture1;
uniform mediump sampler2D _CameraGBufferTexture2;
uniform mediump samplerCube vorel_SpecCube0;
uniform highp vec4 vorel_SpecCube0_HDR;
uniform highp vec4 vorel_SpecCube0_BoxMin;
uniform highp vec4 vorel_SpecCube0_BoxMax;
uniform highp vec4 vorel_SpecCube0_ProbePosition;
uniform highp vec4 vorel_SpecCube1_ProbePosition;
in highp vec3 vs_RAY;

#include "DeferredDepth.glslinc"

void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraGBufferTexture2, 0));
    vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
    vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    vec3 position = SurfacePosition(vs_RAY, uv);
    vec3 direction = reflect(normalize(position - _WorldSpaceCameraPos), normal);
    if (vorel_SpecCube0_ProbePosition.w > 0.0)
    {
        // Where the ray leaves the box, seen from the probe's position.
        vec3 toMax = (vorel_SpecCube0_BoxMax.xyz - position) / direction;
        vec3 toMin = (vorel_SpecCube0_BoxMin.xyz - position) / direction;
        vec3 far = max(toMax, toMin);
        direction = position + direction * min(min(far.x, far.y), far.z) - vorel_SpecCube0_ProbePosition.xyz;
    }
    vec3 outside = max(max(vorel_SpecCube0_BoxMin.xyz - position, position - vorel_SpecCube0_BoxMax.xyz), vec3(0.0));
    float weight = clamp(1.0 - max(max(outside.x, outside.y), outside.z) / vorel_SpecCube1_ProbePosition.w, 0.0, 1.0);
    vec3 reflection = texture(vorel_SpecCube0, direction).rgb * vorel_SpecCube0_HDR.x;
    out_Color = vec4(reflection * specular, weight);
}
#else
uniform highp sampler2D _CameraReflectionsTexture;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraReflectionsTexture, 0));
    vec3 reflection = texture(_CameraReflectionsTexture, uv).rgb;
#ifdef VOREL_HDR_ON
    out_Color = vec4(reflection, 1.0);
#else
    out_Color = vec4(exp2(-reflection), 1.0);
#endif
}
#endif
#endif
