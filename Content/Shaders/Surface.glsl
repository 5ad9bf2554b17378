// The faceted surface the surface builder generates: "_Color", each triangle a shade of its own
// (the last corner's world position picks it, and it is not interpolated), so the facets show
// without lighting or normals.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
flat out mediump float vs_SHADE;
void main()
{
    highp vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_SHADE = 0.75 + 0.25 * fract(sin(dot(world.xz, vec2(12.9898, 78.233))) * 43758.5453);
    gl_Position = vorel_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform mediump vec4 _Color;
flat in mediump float vs_SHADE;
layout(location = 0) out vec4 out_Color;
void main()
{
    out_Color = vec4(_Color.rgb * vs_SHADE, _Color.a);
}
#endif
