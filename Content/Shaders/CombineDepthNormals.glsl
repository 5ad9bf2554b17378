// The camera's depth-normals texture from the deferred paths' buffers: the view-space normal in
// red and green (n.xy / (1 + n.z), so (0.5, 0.5) faces the camera) and the depth, linear between
// the camera and its far plane, in blue and alpha as its coarse and fine 8-bit parts. Background
// pixels keep the texture's clear colour.
#ifdef VERTEX
#include "BlitVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump sampler2D _CameraNormalsTexture;
layout(location = 0) out vec4 out_Color;
#include "DeferredDepth.glslinc"
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_CameraNormalsTexture, 0));
    float depth = texture(_CameraDepthTexture, uv).r;
    if (depth >= 1.0)
        discard;
    vec3 world = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    // vorel_WorldToCamera looks along +z: turn z towards the viewer.
    vec3 view = normalize(mat3(vorel_WorldToCamera) * world) * vec3(1.0, 1.0, -1.0);
    vec2 encoded = 0.5 + 0.5 * view.xy / (1.0 + max(view.z, 0.0001));
    float linear01 = EyeDepth(depth) / _ProjectionParams.z;
    float fine = fract(linear01 * 255.0);
    out_Color = vec4(encoded, linear01 - fine / 255.0, fine);
}
#endif
