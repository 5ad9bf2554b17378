// Text: the vertex colour, tinted by "_Color", with the glyph's coverage from the alpha of the
// font texture "_MainTex" (an alpha-only texture) as its alpha.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
uniform mediump vec4 _Color;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0 * _Color;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    out_Color = vec4(vs_COLOR0.rgb, vs_COLOR0.a * texture(_MainTex, vs_TEXCOORD0).a);
}
#endif
