// Draws nothing visible: the pass that marks light and probe volumes in stencil, whose colour
// writes the loop turns off.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
void main()
{
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
layout(location = 0) out vec4 out_Color;
void main()
{
    out_Color = vec4(0.0);
}
#endif
