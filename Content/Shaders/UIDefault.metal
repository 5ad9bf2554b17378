// Canvas geometry: the vertex colour times "_MainTex" plus "_TextureSampleAdd" (which turns an
// alpha-only texture white), clipped to "_ClipRect" in canvas space when VOREL_UI_CLIP_RECT is on;
// with VOREL_UI_ALPHA_CLIP, nearly transparent fragments are dropped so a stencil write skips them.
#include <metal_stdlib>
using namespace metal;
struct VGlobals_Type
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};
struct FGlobals_Type
{
    float4 _TextureSampleAdd;
    float4 _ClipRect;
};
struct UIInput
{
    float4 POSITION0 [[attribute(0)]];
    float4 COLOR0 [[attribute(3)]];
    float2 TEXCOORD0 [[attribute(4)]];
};
struct UIVaryings
{
    float4 position [[position]];
    float4 COLOR0;
    float2 TEXCOORD0;
    float2 CANVASPOSITION;
};
vertex UIVaryings uiDefaultVertex(constant VGlobals_Type& VGlobals [[buffer(0)]], UIInput input [[stage_in]])
{
    UIVaryings output;
    output.COLOR0 = input.COLOR0;
    output.TEXCOORD0 = input.TEXCOORD0;
    output.CANVASPOSITION = input.POSITION0.xy;
    output.position = VGlobals.vorel_MatrixVP * (VGlobals.vorel_ObjectToWorld * float4(input.POSITION0.xyz, 1.0));
    return output;
}
fragment float4 uiDefaultFragment(constant FGlobals_Type& FGlobals [[buffer(0)]], UIVaryings input [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
    sampler sampler_MainTex [[sampler(0)]])
{
    float4 color = (_MainTex.sample(sampler_MainTex, input.TEXCOORD0) + FGlobals._TextureSampleAdd) * input.COLOR0;
#ifdef VOREL_UI_CLIP_RECT
    float2 inside = step(FGlobals._ClipRect.xy, input.CANVASPOSITION) * step(input.CANVASPOSITION, FGlobals._ClipRect.zw);
    color.a *= inside.x * inside.y;
#endif
#ifdef VOREL_UI_ALPHA_CLIP
    if (color.a < 0.001)
        discard_fragment();
#endif
    return color;
}
