// Lens-flare quads: the flare texture "_FlareTexture" times the vertex colour, added to what is
// drawn.
#ifdef VERTEX
#include "ColouredQuadVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _FlareTexture;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    out_Color = vec4(texture(_FlareTexture, vs_TEXCOORD0).rgb * vs_COLOR0.rgb, 1.0);
}
#endif
