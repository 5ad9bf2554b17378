// A light's halo: a soft round glow, brightest at the centre of its fan (texture coordinate
// 0.5, 0.5) and gone at the ring, times the vertex colour, added to what is drawn.
#ifdef VERTEX
#include "ColouredQuadVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    float falloff = clamp(1.0 - 2.0 * length(vs_TEXCOORD0 - vec2(0.5)), 0.0, 1.0);
    out_Color = vec4(vs_COLOR0.rgb * falloff * falloff, 1.0);
}
#endif
