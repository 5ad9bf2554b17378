// Immediate-mode GUI text: the vertex colour tinted by "_Color", with the glyph coverage from the
// alpha of the font texture "_MainTex", faded out by the GUI clip mask "_GUIClipTexture".
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
uniform highp mat4 vorel_GUIClipTextureMatrix;
uniform mediump vec4 _Color;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out highp vec2 vs_TEXCOORD1;
void main()
{
    highp vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_COLOR0 = in_COLOR0 * _Color;
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_TEXCOORD1 = (vorel_GUIClipTextureMatrix * world).xy;
    gl_Position = vorel_MatrixVP * world;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GUIClipTexture;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp vec2 vs_TEXCOORD1;
layout(location = 0) out vec4 out_Color;
void main()
{
    float coverage = texture(_MainTex, vs_TEXCOORD0).a * texture(_GUIClipTexture, vs_TEXCOORD1).a;
    out_Color = vec4(vs_COLOR0.rgb, vs_COLOR0.a * coverage);
}
#endif
