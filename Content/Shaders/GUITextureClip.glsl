// Immediate-mode GUI textures: the texture times the vertex colour, faded out by the GUI clip
// mask "_GUIClipTexture" sampled where the clip-texture matrix puts the pixel. "_ManualTex2SRGB"
// converts the texture to linear by hand when the colour space asks for it.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
uniform highp mat4 vorel_GUIClipTextureMatrix;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
out highp vec2 vs_TEXCOORD1;
void main()
{
    highp vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);
    vs_COLOR0 = in_COLOR0;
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
uniform mediump float _ManualTex2SRGB;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp vec2 vs_TEXCOORD1;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    if (_ManualTex2SRGB != 0.0)
        texel.rgb = pow(texel.rgb, vec3(2.2));
    vec4 color = texel * vs_COLOR0;
    color.a *= texture(_GUIClipTexture, vs_TEXCOORD1).a;
    out_Color = color;
}
#endif
