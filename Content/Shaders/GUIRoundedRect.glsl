// GUI rectangles with rounded corners and an optional border: the texture times the vertex
// colour, kept inside "_Rect" (x, y, width, height in GUI units) less its corners of
// "_CornerRadiuses" (top-left, top-right, bottom-right, bottom-left) and, where "_BorderWidths"
// (left, top, right, bottom) are narrower than the rectangle, outside the inner rectangle.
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
out highp vec2 vs_TEXCOORD1;
void main()
{
    vs_COLOR0 = in_COLOR0;
    vs_TEXCOORD0 = in_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw;
    vs_TEXCOORD1 = in_POSITION0.xy;
    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));
}
#endif
#ifdef FRAGMENT
#version 300 es
precision highp float;
uniform lowp sampler2D _MainTex;
uniform mediump float _ManualTex2SRGB;
uniform highp vec4 _Rect;
uniform highp vec4 _CornerRadiuses;
uniform highp vec4 _BorderWidths;
in mediump vec4 vs_COLOR0;
in highp vec2 vs_TEXCOORD0;
in highp vec2 vs_TEXCOORD1;
layout(location = 0) out vec4 out_Color;

// Signed distance to a box of corners lo, hi whose corner nearest p is rounded by r.
float RoundedBoxDistance(vec2 p, vec2 lo, vec2 hi, vec4 radii)
{
    vec2 centre = (lo + hi) * 0.5;
    float r = p.x < centre.x ? (p.y < centre.y ? radii.x : radii.w) : (p.y < centre.y ? radii.y : radii.z);
    vec2 inner = clamp(p, lo + r, hi - r);
    vec2 q = max(lo - p, p - hi);
    float box = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
    return r > 0.0 && (p.x < lo.x + r || p.x > hi.x - r) && (p.y < lo.y + r || p.y > hi.y - r) ? length(p - inner) - r : box;
}

void main()
{
    vec2 lo = _Rect.xy;
    vec2 hi = _Rect.xy + _Rect.zw;
    float coverage = clamp(0.5 - RoundedBoxDistance(vs_TEXCOORD1, lo, hi, _CornerRadiuses), 0.0, 1.0);
    vec2 innerLo = lo + _BorderWidths.xy;
    vec2 innerHi = hi - _BorderWidths.zw;
    if (innerLo.x < innerHi.x && innerLo.y < innerHi.y)
    {
        vec4 innerRadii = max(_CornerRadiuses - vec4(max(_BorderWidths.x, _BorderWidths.y), max(_BorderWidths.z, _BorderWidths.y),
            max(_BorderWidths.z, _BorderWidths.w), max(_BorderWidths.x, _BorderWidths.w)), 0.0);
        coverage *= clamp(0.5 + RoundedBoxDistance(vs_TEXCOORD1, innerLo, innerHi, innerRadii), 0.0, 1.0);
    }
    vec4 texel = texture(_MainTex, vs_TEXCOORD0);
    if (_ManualTex2SRGB != 0.0)
        texel.rgb = pow(texel.rgb, vec3(2.2));
    vec4 color = texel * vs_COLOR0;
    color.a *= coverage;
    out_Color = color;
}
#endif
