// Canvas geometry: the vertex colour times "_MainTex" plus "_TextureSampleAdd" (which turns an
// alpha-only texture white), clipped to "_ClipRect" in canvas space when VOREL_UI_CLIP_RECT is on;
// with VOREL_UI_ALPHA_CLIP, nearly transparent fragments are dropped so a stencil write skips them.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out lowp vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out highp vec2 vs_CANVASPOSITION;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0;
    vs_CANVASPOSITION = in_POSITION0.xy;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _TextureSampleAdd;
uniform highp vec4 _ClipRect;
in lowp vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp vec2 vs_CANVASPOSITION;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec4 color = (texture(_MainTex, vs_TEXCOORD0) + _TextureSampleAdd) * vs_COLOR0;
#ifdef VOREL_UI_CLIP_RECT
    vec2 inside = step(_ClipRect.xy, vs_CANVASPOSITION) * step(vs_CANVASPOSITION, _ClipRect.zw);
    color.a *= inside.x * inside.y;
#endif
#ifdef VOREL_UI_ALPHA_CLIP
    if (color.a < 0.001)
        discard;
#endif
    out_Color = color;
}
#endif
