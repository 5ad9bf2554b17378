// GUI rectangles with rounded corners and an optional border: the texture times the vertex
// colour, kept inside "_Rect" (x, y, width, height in GUI units) less its corners of
// "_CornerRadiuses" (top-left, top-right, bottom-right, bottom-left) and, where "_BorderWidths"
// (left, top, right, bottom) are narrower than the rectangle, outside the inner rectangle.
#include <metal_stdlib>
using namespace metal;
#include "GUIVertex.metalinc"
struct FGlobals_Type
{
    float4 _Rect;
    float4 _CornerRadiuses;
    float4 _BorderWidths;
    float _ManualTex2SRGB;
};

// Signed distance to a box of corners lo, hi whose corner nearest p is rounded by r.
float RoundedBoxDistance(float2 p, float2 lo, float2 hi, float4 radii)
{
    float2 centre = (lo + hi) * 0.5;
    float r = p.x < centre.x ? (p.y < centre.y ? radii.x : radii.w) : (p.y < centre.y ? radii.y : radii.z);
    float2 inner = clamp(p, lo + r, hi - r);
    float2 q = max(lo - p, p - hi);
    float box = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
    return r > 0.0 && (p.x < lo.x + r || p.x > hi.x - r) && (p.y < lo.y + r || p.y > hi.y - r) ? length(p - inner) - r : box;
}

fragment float4 guiRoundedRectFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], GUIVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
    sampler sampler_MainTex [[sampler(0)]])
{
    float2 lo = FGlobals._Rect.xy;
    float2 hi = FGlobals._Rect.xy + FGlobals._Rect.zw;
    float coverage = clamp(0.5 - RoundedBoxDistance(input.TEXCOORD1, lo, hi, FGlobals._CornerRadiuses), 0.0, 1.0);
    float2 innerLo = lo + FGlobals._BorderWidths.xy;
    float2 innerHi = hi - FGlobals._BorderWidths.zw;
    if (innerLo.x < innerHi.x && innerLo.y < innerHi.y)
    {
        float4 widths = FGlobals._BorderWidths;
        float4 innerRadii = max(FGlobals._CornerRadiuses - float4(max(widths.x, widths.y), max(widths.z, widths.y), max(widths.z, widths.w), max(widths.x, widths.w)), 0.0);
        coverage *= clamp(0.5 + RoundedBoxDistance(input.TEXCOORD1, innerLo, innerHi, innerRadii), 0.0, 1.0);
    }
    float4 texel = _MainTex.sample(sampler_MainTex, input.TEXCOORD0);
    if (FGlobals._ManualTex2SRGB != 0.0)
        texel.rgb = pow(texel.rgb, float3(2.2));
    float4 color = texel * input.COLOR0;
    color.a *= coverage;
    return color;
}
