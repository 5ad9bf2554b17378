// The stages of the unlit programs: the error and clear programs, coloured and textured geometry,
// sprites, text, the canvas, the immediate-mode GUI, halos and flares, the stencil volumes, the
// faceted surface and the GI meta pass (Content/Shaders: ErrorShader, Clear, Colored, BlitCopy,
// SpritesDefault, Font, UIDefault, GUI*, LightHalo, LensFlare, StencilWrite, Surface, Meta).
#include "Platform/Metal/Stages/MTLGameStages.h"

#include "Platform/Metal/Stages/MTLStageMaths.h"

namespace mtlstage
{
namespace
{
// ReadConstants fills such a struct as a whole and is given no field names, so the order and types
// of the fields are the layout of the constant block.
struct PlacedGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};

// The matrices apply to column vectors, so the object goes to world space first and then through
// view-projection. The w of the attribute is replaced by 1, which keeps the translation of both
// matrices in effect whatever the mesh supplies.
float4 Place(const PlacedGlobals& globals, float4 position)
{
    return globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(position.xyz(), 1.0f));
}

struct ColorVaryings
{
    float4 position;
    float4 COLOR0;
};

// Also the varyings of halos, flares, sprites and text.
struct ColorUVVaryings
{
    float4 position;
    // blitCopyVertex and metaVertex leave this unset, so a fragment stage fed by either must not
    // read it; blitCopyFragment and metaFragment do not.
    float4 COLOR0;
    float2 TEXCOORD0;
};

struct GUIVaryings
{
    float4 position;
    float4 COLOR0;
    float2 TEXCOORD0;
    // Its meaning depends on the vertex stage: guiVertex stores the untransformed position, the
    // clip vertices store coordinates into the clip texture. A fragment stage must be paired with
    // the vertex stage that writes what it expects.
    float2 TEXCOORD1;
};

struct TintedGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4 _Color;
};

struct TintedTexturedGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4 _Color;
    // Scale in xy and offset in zw: a coordinate of 0.5 with scale 2 and offset 0.25 becomes 1.25.
    float4 _MainTex_ST;
};

struct ScaledTexturedGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4 _MainTex_ST;
};

struct GUIClipGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
    float4x4 vorel_GUIClipTextureMatrix;
    float4 _Color;
};

// Decodes a gamma-encoded texel by hand when the flag is non-zero, using the 2.2 power as an
// approximation of the sRGB curve: 0.5 becomes about 0.22. Alpha is coverage, not light, so it
// passes through unchanged.
float4 ManualToLinear(float4 texel, float manual)
{
    if (manual == 0.0f)
        return texel;
    const float3 linear = pow(texel.xyz(), 2.2f);
    return make4(linear, texel.w);
}

void RegisterPlainStages()
{
    RegisterVertex<PositionVaryings>("positionVertex", [](const MTLSoftwareVertexIn& in, PositionVaryings& out) {
        PlacedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        out.position = Place(globals, Attribute(in, 0));
    });
    // A constant magenta that needs no texture, constant or interpolated value, so it can be drawn
    // whatever else failed to bind.
    RegisterFragment<PositionVaryings>("errorFragment", [](const MTLSoftwareFragmentIn&, const PositionVaryings&, MTLSoftwareFragmentOut& out) {
        SetColor(out, 0, { 1.0f, 0.0f, 1.0f, 1.0f });
        return true;
    });
    // The colour takes nothing from the mesh or the constants; returning true is what keeps the
    // fragment alive.
    RegisterFragment<PositionVaryings>("stencilWriteFragment", [](const MTLSoftwareFragmentIn&, const PositionVaryings&, MTLSoftwareFragmentOut& out) {
        SetColor(out, 0, {});
        return true;
    });
    RegisterVertex<ColorVaryings>("clearVertex", [](const MTLSoftwareVertexIn& in, ColorVaryings& out) {
        PlacedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // The attribute indices hold for every stage here: 0 is the position, 3 the vertex colour,
        // 4 the texture coordinates and 5 the second set, which metaVertex uses.
        out.COLOR0 = Attribute(in, 3);
        out.position = Place(globals, Attribute(in, 0));
    });
    RegisterVertex<ColorVaryings>("coloredVertex", [](const MTLSoftwareVertexIn& in, ColorVaryings& out) {
        TintedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // Tinting per vertex leaves the fragment stage nothing to do but pass on the interpolated
        // product.
        out.COLOR0 = Attribute(in, 3) * globals._Color;
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
    });
    // One body serves both programs, because clearVertex and coloredVertex each leave the finished
    // colour in COLOR0.
    const auto vertexColor = [](const MTLSoftwareFragmentIn&, const ColorVaryings& varyings, MTLSoftwareFragmentOut& out) {
        SetColor(out, 0, varyings.COLOR0);
        return true;
    };
    RegisterFragment<ColorVaryings>("clearFragment", vertexColor);
    RegisterFragment<ColorVaryings>("coloredFragment", vertexColor);
}

void RegisterTexturedStages()
{
    RegisterVertex<ColorUVVaryings>("blitCopyVertex", [](const MTLSoftwareVertexIn& in, ColorUVVaryings& out) {
        ScaledTexturedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 st = globals._MainTex_ST;
        out.TEXCOORD0 = Attribute(in, 4).xy() * st.xy() + st.zw();
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
    });
    RegisterFragment<ColorUVVaryings>("blitCopyFragment", [](const MTLSoftwareFragmentIn& in, const ColorUVVaryings& varyings, MTLSoftwareFragmentOut& out) {
        // The texel is written as sampled, alpha included, with no tint.
        SetColor(out, 0, Sample(*in.resources, 0, varyings.TEXCOORD0));
        return true;
    });
    RegisterVertex<ColorUVVaryings>("spritesVertex", [](const MTLSoftwareVertexIn& in, ColorUVVaryings& out) {
        TintedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        out.COLOR0 = Attribute(in, 3) * globals._Color;
        out.TEXCOORD0 = Attribute(in, 4).xy();
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
    });
    RegisterFragment<ColorUVVaryings>("spritesFragment", [](const MTLSoftwareFragmentIn& in, const ColorUVVaryings& varyings, MTLSoftwareFragmentOut& out) {
        // All four channels are multiplied, and the colour is not scaled by the resulting alpha
        // here.
        SetColor(out, 0, Sample(*in.resources, 0, varyings.TEXCOORD0) * varyings.COLOR0);
        return true;
    });
    RegisterVertex<ColorUVVaryings>("fontVertex", [](const MTLSoftwareVertexIn& in, ColorUVVaryings& out) {
        TintedTexturedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 st = globals._MainTex_ST;
        out.COLOR0 = Attribute(in, 3) * globals._Color;
        out.TEXCOORD0 = Attribute(in, 4).xy() * st.xy() + st.zw();
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
    });
    RegisterFragment<ColorUVVaryings>("fontFragment", [](const MTLSoftwareFragmentIn& in, const ColorUVVaryings& varyings, MTLSoftwareFragmentOut& out) {
        const float4 color = varyings.COLOR0;
        // Only the alpha of the font texture counts, as glyph coverage; its colour channels are
        // ignored. A text alpha of 0.5 over a half-covered texel gives 0.25.
        SetColor(out, 0, { color.x, color.y, color.z, color.w * Sample(*in.resources, 0, varyings.TEXCOORD0).w });
        return true;
    });
    // Coordinates go through without scale or offset. lightHaloFragment depends on that, as it
    // measures its fade from (0.5, 0.5) and so needs them to run from 0 to 1 across the quad.
    RegisterVertex<ColorUVVaryings>("colouredQuadVertex", [](const MTLSoftwareVertexIn& in, ColorUVVaryings& out) {
        PlacedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        out.COLOR0 = Attribute(in, 3);
        out.TEXCOORD0 = Attribute(in, 4).xy();
        out.position = Place(globals, Attribute(in, 0));
    });
    RegisterFragment<ColorUVVaryings>("lightHaloFragment", [](const MTLSoftwareFragmentIn&, const ColorUVVaryings& varyings, MTLSoftwareFragmentOut& out) {
        // The fade is 1 at the centre of the quad and 0 from a distance of 0.5 outwards, so the
        // corners stay black. Halfway out, at distance 0.25, it is 0.5, which squaring below
        // lowers to 0.25 for a softer rim.
        const float falloff = saturate(1.0f - 2.0f * length(varyings.TEXCOORD0 - float2 { 0.5f, 0.5f }));
        // Alpha is a constant 1, so the fade lives in the colour alone and black means no light.
        SetColor(out, 0, make4(varyings.COLOR0.xyz() * (falloff * falloff), 1.0f));
        return true;
    });
    RegisterFragment<ColorUVVaryings>("lensFlareFragment", [](const MTLSoftwareFragmentIn& in, const ColorUVVaryings& varyings, MTLSoftwareFragmentOut& out) {
        // As with the halo, the alpha of both texture and vertex is dropped, and brightness is
        // carried by the colour.
        SetColor(out, 0, make4(Sample(*in.resources, 0, varyings.TEXCOORD0).xyz() * varyings.COLOR0.xyz(), 1.0f));
        return true;
    });
}

struct UIVaryings
{
    float4 position;
    float4 COLOR0;
    float2 TEXCOORD0;
    // The position before any matrix, since _ClipRect is compared in that same space.
    float2 CANVASPOSITION;
};

struct UIFragmentGlobals
{
    float4 _TextureSampleAdd;
    float4 _ClipRect;
};

void RegisterCanvasStages()
{
    RegisterVertex<UIVaryings>("uiDefaultVertex", [](const MTLSoftwareVertexIn& in, UIVaryings& out) {
        PlacedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 position = Attribute(in, 0);
        out.COLOR0 = Attribute(in, 3);
        out.TEXCOORD0 = Attribute(in, 4).xy();
        out.CANVASPOSITION = position.xy();
        out.position = Place(globals, position);
    });
    RegisterFragment<UIVaryings>("uiDefaultFragment", [](const MTLSoftwareFragmentIn& in, const UIVaryings& varyings, MTLSoftwareFragmentOut& out) {
        UIFragmentGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // The addend goes in before the vertex colour so that it can repair textures lacking
        // colour: a texel of (0, 0, 0, 0.5) plus (1, 1, 1, 0) becomes white at half alpha, which
        // the vertex colour then tints.
        float4 color = (Sample(*in.resources, 0, varyings.TEXCOORD0) + globals._TextureSampleAdd) * varyings.COLOR0;
        if (in.resources->Defined("VOREL_UI_CLIP_RECT"))
        {
            // The rectangle holds its low corner in xy and its high corner in zw, not a size. Each
            // step is 1 on the inner side of one edge, so the product is 1 inside and 0 once any
            // edge is crossed.
            const float4 clip = globals._ClipRect;
            const float2 at = varyings.CANVASPOSITION;
            color.w *= step(clip.x, at.x) * step(clip.y, at.y) * step(at.x, clip.z) * step(at.y, clip.w);
        }
        // This has to come after the rectangle test: a fragment outside the rectangle now has
        // alpha 0 and is dropped here too. Returning false before SetColor discards the fragment;
        // without this keyword it is kept with zero alpha.
        if (in.resources->Defined("VOREL_UI_ALPHA_CLIP") && color.w < 0.001f)
            return false;
        SetColor(out, 0, color);
        return true;
    });
}

struct ManualGlobals
{
    float _ManualTex2SRGB;
};

struct RoundedRectGlobals
{
    // Low corner in xy and size in zw, unlike _ClipRect, which holds two corners.
    float4 _Rect;
    // One radius per corner: x at low x and low y, y at high x and low y, z at high x and high y,
    // w at low x and high y.
    float4 _CornerRadiuses;
    // Thickness at the low x, low y, high x and high y sides, in that order.
    float4 _BorderWidths;
    float _ManualTex2SRGB;
};

// Signed distance to a box of corners lo, hi whose corner nearest p is rounded by r.
float RoundedBoxDistance(float2 p, float2 lo, float2 hi, float4 radii)
{
    const float2 centre = (lo + hi) * 0.5f;
    // The quadrant that holds p selects the radius; a point exactly on a centre line counts as the
    // high side.
    const float r = p.x < centre.x ? (p.y < centre.y ? radii.x : radii.w) : (p.y < centre.y ? radii.y : radii.z);
    // For a point in a corner square this is the centre of that corner's arc. It expects a radius
    // of at most half the shorter side, so that the low bound of the clamp stays below the high
    // one.
    const float2 inner = clamp(p, lo + float2 { r, r }, hi - float2 { r, r });
    const float2 q = max(lo - p, p - hi);
    // The first term is the distance from outside and is zero inside; the second is the negative
    // depth inside and is zero outside.
    const float box = length(max(q, 0.0f)) + std::min(std::max(q.x, q.y), 0.0f);
    const bool inCorner = r > 0.0f && (p.x < lo.x + r || p.x > hi.x - r) && (p.y < lo.y + r || p.y > hi.y - r);
    // Take a box from (0, 0) to (10, 10) with radius 2. The point (1, 1) is 1.41 from the arc
    // centre (2, 2), giving -0.59, inside; the corner (0, 0) is 2.83 away, giving 0.83, outside
    // the rounding.
    return inCorner ? length(p - inner) - r : box;
}

// Works out how much of a point the bordered shape covers, as the coverage of the outer rounded
// box times that of everything outside the inner one. The point must be in the space of _Rect,
// which is why guiVertex passes the untransformed position.
float RoundedRectCoverage(const RoundedRectGlobals& globals, float2 at)
{
    const float2 lo = globals._Rect.xy();
    const float2 hi = globals._Rect.xy() + globals._Rect.zw();
    // Turns distance into a soft edge one unit wide: 0.5 inside gives 1, on the edge 0.5, and 0.5
    // outside 0.
    float coverage = saturate(0.5f - RoundedBoxDistance(at, lo, hi, globals._CornerRadiuses));
    const float4 widths = globals._BorderWidths;
    const float2 innerLo = lo + widths.xy();
    const float2 innerHi = hi - widths.zw();
    // Borders that meet or overlap leave no inner box, so the shape stays solid: a width of 10
    // with 5 on each side puts both inner edges at 5.
    if (innerLo.x < innerHi.x && innerLo.y < innerHi.y)
    {
        const float4 corners = globals._CornerRadiuses;
        // Each inner corner shrinks by the thicker of the two borders that meet there and stops at
        // a square corner: radius 8 between borders of 3 and 5 becomes 3. The order of the entries
        // must match _CornerRadiuses.
        const float4 innerRadii = max(corners - float4 { std::max(widths.x, widths.y), std::max(widths.z, widths.y), std::max(widths.z, widths.w),
                                                    std::max(widths.x, widths.w) },
            0.0f);
        // The sign is opposite to the outer test, so coverage falls to 0 inside the inner box and
        // only the frame is left.
        coverage *= saturate(0.5f + RoundedBoxDistance(at, innerLo, innerHi, innerRadii));
    }
    return coverage;
}

void RegisterGUIStages()
{
    RegisterVertex<GUIVaryings>("guiVertex", [](const MTLSoftwareVertexIn& in, GUIVaryings& out) {
        ScaledTexturedGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 position = Attribute(in, 0);
        const float4 st = globals._MainTex_ST;
        out.COLOR0 = Attribute(in, 3);
        out.TEXCOORD0 = Attribute(in, 4).xy() * st.xy() + st.zw();
        out.TEXCOORD1 = position.xy();
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(position.xyz(), 1.0f));
    });
    RegisterFragment<GUIVaryings>("guiTextureFragment", [](const MTLSoftwareFragmentIn& in, const GUIVaryings& varyings, MTLSoftwareFragmentOut& out) {
        ManualGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // The texel is decoded before the multiplication, and the vertex colour is used as it
        // comes.
        SetColor(out, 0, ManualToLinear(Sample(*in.resources, 0, varyings.TEXCOORD0), globals._ManualTex2SRGB) * varyings.COLOR0);
        return true;
    });
    RegisterFragment<GUIVaryings>("guiRoundedRectFragment", [](const MTLSoftwareFragmentIn& in, const GUIVaryings& varyings, MTLSoftwareFragmentOut& out) {
        RoundedRectGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        float4 color = ManualToLinear(Sample(*in.resources, 0, varyings.TEXCOORD0), globals._ManualTex2SRGB) * varyings.COLOR0;
        color.w *= RoundedRectCoverage(globals, varyings.TEXCOORD1);
        SetColor(out, 0, color);
        return true;
    });
    // The clipped GUI programs: the text one tints by "_Color", the texture one does not.
    const auto clipVertex = [](bool tinted) {
        // The flag is captured by value because the returned stage is called long after clipVertex
        // has returned.
        return [tinted](const MTLSoftwareVertexIn& in, GUIVaryings& out) {
            GUIClipGlobals globals;
            ReadConstants(*in.resources, 0, globals);
            const float4 world = globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f);
            out.COLOR0 = tinted ? Attribute(in, 3) * globals._Color : Attribute(in, 3);
            out.TEXCOORD0 = Attribute(in, 4).xy();
            // The clip coordinates come from the world position, not the mesh's own coordinates,
            // so the mask stays put while elements move beneath it.
            out.TEXCOORD1 = (globals.vorel_GUIClipTextureMatrix * world).xy();
            out.position = globals.vorel_MatrixVP * world;
        };
    };
    RegisterVertex<GUIVaryings>("guiTextureClipVertex", clipVertex(false));
    RegisterVertex<GUIVaryings>("guiTextureClipTextVertex", clipVertex(true));
    RegisterFragment<GUIVaryings>("guiTextureClipFragment", [](const MTLSoftwareFragmentIn& in, const GUIVaryings& varyings, MTLSoftwareFragmentOut& out) {
        ManualGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        float4 color = ManualToLinear(Sample(*in.resources, 0, varyings.TEXCOORD0), globals._ManualTex2SRGB) * varyings.COLOR0;
        // Texture 1 is the clip mask, and only its alpha is used; where it is 0 the element
        // disappears.
        color.w *= Sample(*in.resources, 1, varyings.TEXCOORD1).w;
        SetColor(out, 0, color);
        return true;
    });
    RegisterFragment<GUIVaryings>("guiTextureClipTextFragment", [](const MTLSoftwareFragmentIn& in, const GUIVaryings& varyings, MTLSoftwareFragmentOut& out) {
        // Glyph coverage and clip mask multiply. Neither texture's colour is read, so this stage
        // needs no gamma decoding and reads no constants.
        const float coverage = Sample(*in.resources, 0, varyings.TEXCOORD0).w * Sample(*in.resources, 1, varyings.TEXCOORD1).w;
        const float4 color = varyings.COLOR0;
        SetColor(out, 0, { color.x, color.y, color.z, color.w * coverage });
        return true;
    });
}

struct SurfaceVaryings
{
    float4 position;
    float SHADE;
};

struct ColorGlobals
{
    float4 _Color;
};

struct MetaVertexGlobals
{
    float4x4 vorel_MatrixVP;
    float4 vorel_LightmapST;
    float4 vorel_DynamicLightmapST;
    float4 vorel_MetaVertexControl;
    float4 _MainTex_ST;
};

struct MetaFragmentGlobals
{
    float4 _Color;
    float4 _EmissionColor;
    float4 vorel_MetaFragmentControl;
    float vorel_OneOverOutputBoost;
    float vorel_MaxOutputValue;
};

void RegisterSurfaceStages()
{
    RegisterVertex<SurfaceVaryings>(
        "surfaceVertex",
        [](const MTLSoftwareVertexIn& in, SurfaceVaryings& out) {
            PlacedGlobals globals;
            ReadConstants(*in.resources, 0, globals);
            const float4 world = globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f);
            // A hash of the world position yields a repeatable pseudo-random fraction in [0, 1),
            // mapped to a shade from 0.75 up to 1: a fraction of 0.4 gives 0.85. Height plays no
            // part, so points stacked along y share a shade.
            out.SHADE = 0.75f + 0.25f * fract(std::sin(world.x * 12.9898f + world.z * 78.233f) * 43758.5453f);
            out.position = globals.vorel_MatrixVP * world;
        },
        1u);
    RegisterFragment<SurfaceVaryings>("surfaceFragment", [](const MTLSoftwareFragmentIn& in, const SurfaceVaryings& varyings, MTLSoftwareFragmentOut& out) {
        ColorGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        SetColor(out, 0, make4(globals._Color.xyz() * varyings.SHADE, globals._Color.w));
        return true;
    });
    RegisterVertex<ColorUVVaryings>("metaVertex", [](const MTLSoftwareVertexIn& in, ColorUVVaryings& out) {
        MetaVertexGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // A positive x selects the static lightmap's placement, anything else the dynamic one's.
        const float4 st = globals.vorel_MetaVertexControl.x > 0.0f ? globals.vorel_LightmapST : globals.vorel_DynamicLightmapST;
        const float2 laid = Attribute(in, 5).xy() * st.xy() + st.zw();
        // The mesh is drawn unfolded: its second set of coordinates, placed in the lightmap,
        // becomes the position, and attribute 0 is never read.
        out.position = globals.vorel_MatrixVP * float4 { laid.x, laid.y, 0.0f, 1.0f };
        out.TEXCOORD0 = Attribute(in, 4).xy() * globals._MainTex_ST.xy() + globals._MainTex_ST.zw();
    });
    RegisterFragment<ColorUVVaryings>("metaFragment", [](const MTLSoftwareFragmentIn& in, const ColorUVVaryings& varyings, MTLSoftwareFragmentOut& out) {
        MetaFragmentGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // A positive x asks for albedo; otherwise the emission colour is written, without the
        // boost or the upper limit that albedo gets below.
        if (globals.vorel_MetaFragmentControl.x <= 0.0f)
        {
            SetColor(out, 0, make4(globals._EmissionColor.xyz(), 1.0f));
            return true;
        }
        // An exponent below 1 brightens dark albedo: 0.25 to the power 0.5 is 0.5. The clamp has
        // to follow, since it bounds the boosted value.
        const float3 albedo = pow((globals._Color * Sample(*in.resources, 0, varyings.TEXCOORD0)).xyz(), globals.vorel_OneOverOutputBoost);
        const float top = globals.vorel_MaxOutputValue;
        SetColor(out, 0, { clamp(albedo.x, 0.0f, top), clamp(albedo.y, 0.0f, top), clamp(albedo.z, 0.0f, top), 1.0f });
        return true;
    });
}
}

// Only registers the stages under their names; the bodies run later, when a draw calls them.
void RegisterUnlitStages()
{
    RegisterPlainStages();
    RegisterTexturedStages();
    RegisterCanvasStages();
    RegisterGUIStages();
    RegisterSurfaceStages();
}
}
