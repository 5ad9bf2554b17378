// GUI textures without a clip mask: the texture times the vertex colour. "_MainTex_ST" scales
// into the data part of a padded texture; "_ManualTex2SRGB" converts the texture to linear by hand
// when the colour space asks for it.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_ObjectToWorld;
uniform highp mat4 vorel_MatrixVP;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in mediump vec4 in_COLOR0;
in highp vec2 in_TEXCOORD0;
out mediump vec4 vs_COLOR0;
out highp vec2 vs_TEXCOORD0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
#version 300 es
precision mediump float;
uniform lowp sampler2D _MainTex;
uniform mediump float _ManualTex2SRGB;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    if (_ManualTex2SRGB != 0.0)
        texel.rgb = pow(texel.rgb, vec3(2.2));
    out_Color = texel * vs_COLOR0;
}
#endif
