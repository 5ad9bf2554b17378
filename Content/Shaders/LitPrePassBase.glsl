// The lit surface's light pre-pass base pass: the world normal (0.5 + 0.5 n) and no specular
// power, from which the light pass lights every pixel.
#ifdef VERTEX
#include "LitNormalVertex.glslinc"
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
in highp vec3 vs_NORMAL0;
layout(location = 0) out vec4 out_Normal;
void main()
{
    out_Normal = vec4(0.5 + 0.5 * normalize(vs_NORMAL0), 0.0);
}
#endif
