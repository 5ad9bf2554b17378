// Particles in their vertex colour, unlit, blended over what is drawn before them by its alpha.
#ifdef VERTEX
#include "ColouredQuadVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
in mediump vec4 vs_COLOR0;
layout(location = 0) out vec4 out_Color;
void main()
{
    out_Color = vs_COLOR0;
}
#endif
