// The GI meta pass: the surface laid out in its lightmap, each pixel a lightmap texel. With
// vorel_MetaFragmentControl.x it writes the albedo (_Color times _MainTex, raised to
// 1 / albedo boost and capped at vorel_MaxOutputValue), with .y the emission (_EmissionColor).
// vorel_MetaVertexControl.x picks the baked layout (vorel_LightmapST), .y the real-time one
// (vorel_DynamicLightmapST), both over the second texture coordinate.
#ifdef VERTEX
#version 300 es
uniform highp mat4 vorel_MatrixVP;
uniform highp vec4 vorel_LightmapST;
uniform highp vec4 vorel_DynamicLightmapST;
uniform highp vec4 vorel_MetaVertexControl;
uniform highp vec4 _MainTex_ST;
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
in highp vec2 in_TEXCOORD1;
out highp vec2 vs_TEXCOORD0;
void main()
{
    highp vec4 st = vorel_MetaVertexControl.x > 0.0 ? vorel_LightmapST : vorel_DynamicLightmapST;
    gl_Position = vorel_MatrixVP * vec4(in_TEXCOORD1 * st.xy + st.zw, 0.0, 1.0);
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform mediump vec4 _Color;
uniform mediump vec4 _EmissionColor;
uniform mediump sampler2D _MainTex;
uniform highp vec4 vorel_MetaFragmentControl;
uniform highp float vorel_OneOverOutputBoost;
uniform highp float vorel_MaxOutputValue;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out vec4 out_Color;
void main()
{
    if (vorel_MetaFragmentControl.x > 0.0)
    {
        vec3 albedo = (_Color * texture(_MainTex, vs_TEXCOORD0)).rgb;
        albedo = clamp(pow(albedo, vec3(vorel_OneOverOutputBoost)), vec3(0.0), vec3(vorel_MaxOutputValue));
        out_Color = vec4(albedo, 1.0);
    }
    else
        out_Color = vec4(_EmissionColor.rgb, 1.0);
}
#endif
