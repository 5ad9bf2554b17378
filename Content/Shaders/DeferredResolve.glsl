// The deferred path's lighting buffer into the camera's target without HDR: the buffer holds
// exp2(-light), so the light is -log2 of it.
#ifdef VERTEX
#include "BlitVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform highp sampler2D _LightBuffer;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(_LightBuffer, 0));
    out_Color = vec4(-log2(max(texture(_LightBuffer, uv).rgb, vec3(1.0 / 65536.0))), 1.0);
}
#endif
