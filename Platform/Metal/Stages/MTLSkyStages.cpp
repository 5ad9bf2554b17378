// The stages of the programs that look along directions: the sky, the reflection-probe cube
// filters and the reflective surface (Content/Shaders: Skybox, CubeBlend, CubeBlur, Reflective).
#include "Platform/Metal/Stages/MTLGameStages.h"

#include "Platform/Metal/Stages/MTLStageMaths.h"

namespace mtlstage
{
namespace
{
// Vertex constants of directionVertex, which serves the sky and both cube filters. There is no
// inverse matrix here, so vorel_MatrixVP sits at byte 64, against byte 128 in
// ReflectiveVertexGlobals.
struct DirectionGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_MatrixVP;
};

struct DirectionVaryings
{
    float4 position;
    float3 TEXCOORD0;
};

struct SkyGlobals
{
    float4 _SkyColor;
    float4 _HorizonColor;
    float4 _GroundColor;
    float4 _SunColor;
    float _Rotation;
};

struct CubeBlendGlobals
{
    float _Level;
    float _value;
};

struct CubeBlurGlobals
{
    float _Texel;
    float _Level;
    float _Scale;
    float _Radius;
};

// Turns the view direction about the vertical axis, blends a gradient from its height and adds a
// sun on top; the result is not clamped, so it can exceed 1.
float4 SkyColor(const SkyGlobals& globals, float3 direction)
{
    const float3 seen = normalize(direction);
    // The rotation is given in degrees and converted to radians; 90 turns a look along +x into one
    // along +z.
    const float angle = globals._Rotation * 0.017453292f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float3 sky = { c * seen.x - s * seen.z, seen.y, s * seen.x + c * seen.z };
    // The square root makes the colour change fastest near the horizon: a height of 0.25 is
    // already halfway to the sky colour. Both branches give the horizon colour at 0, so no seam
    // shows there.
    float3 color = sky.y >= 0.0f ? mix(globals._HorizonColor.xyz(), globals._SkyColor.xyz(), std::sqrt(sky.y))
                                 : mix(globals._HorizonColor.xyz(), globals._GroundColor.xyz(), std::sqrt(-sky.y));
    // The sun stands about 15 degrees above the horizon towards +z of the rotated sky, so
    // _Rotation moves it too. Directions facing away are cut to 0 before the powers, as an even
    // power would otherwise light a second sun opposite.
    const float towardsSun = std::max(dot(sky, normalize(float3 { 0.0f, 0.26f, 0.97f })), 0.0f);
    // The high power draws a small disc and the low one a wide, fainter glow; looking straight at
    // the sun adds 1.3 times its colour.
    color = color + globals._SunColor.xyz() * (std::pow(towardsSun, 400.0f) + 0.3f * std::pow(towardsSun, 16.0f));
    return make4(color, 1.0f);
}

// A Gaussian blur over a square grid of taps laid on the cube face the direction hits: radius 2
// takes 25 samples at one mip level.
float4 CubeBlur(const MTLSoftwareStageResources& resources, const CubeBlurGlobals& globals, float3 direction)
{
    const float3 magnitude = abs(direction);
    // u and v step across the face: z and y when x is the largest axis, x and z when y is, x and y
    // when z is.
    const float3 u = magnitude.x >= magnitude.y && magnitude.x >= magnitude.z ? float3 { 0.0f, 0.0f, 1.0f } : float3 { 1.0f, 0.0f, 0.0f };
    const float3 v = magnitude.y >= magnitude.x && magnitude.y >= magnitude.z ? float3 { 0.0f, 0.0f, 1.0f } : float3 { 0.0f, 1.0f, 0.0f };
    // Puts the direction on the cube of half-width 1, (2, 1, 0) becoming (1, 0.5, 0), so that
    // spacing is a distance on the face. A tap stepping over an edge is still a valid direction
    // and reads the neighbouring face.
    const float3 centre = direction / std::max(std::max(magnitude.x, magnitude.y), magnitude.z);
    const float spacing = globals._Texel * globals._Scale;
    const int radius = int(globals._Radius);
    // The lower bound keeps sigma above zero: radius 0 then takes a single tap of weight 1 instead
    // of dividing by zero.
    const float sigma = std::max(globals._Radius, 1.0f) * 0.5f;
    float4 sum;
    float weights = 0.0f;
    for (int j = -radius; j <= radius; ++j)
    {
        for (int i = -radius; i <= radius; ++i)
        {
            const float weight = std::exp(-float(i * i + j * j) / (2.0f * sigma * sigma));
            sum = sum + SampleCube(resources, 0, centre + (u * float(i) + v * float(j)) * spacing, globals._Level) * weight;
            weights += weight;
        }
    }
    // Dividing by the weights actually summed keeps the brightness, so a cube of one colour comes
    // out unchanged.
    return sum * (1.0f / weights);
}

struct ReflectiveVertexGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_WorldToObject;
    float4x4 vorel_MatrixVP;
};

struct ReflectiveFragmentGlobals
{
    float4 _Color;
    float4 _WorldSpaceCameraPos;
    float4 vorel_SpecCube0_HDR;
};

struct ReflectiveVaryings
{
    float4 position;
    float3 NORMAL0;
    float3 WORLD;
};

void RegisterReflectiveStages()
{
    RegisterVertex<ReflectiveVaryings>("reflectiveVertex", [](const MTLSoftwareVertexIn& in, ReflectiveVaryings& out) {
        ReflectiveVertexGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 world = globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f);
        // The same transposed-inverse transform as the lit stages' normals; it is normalised per
        // fragment.
        out.NORMAL0 = (make4(Attribute(in, 1).xyz(), 0.0f) * globals.vorel_WorldToObject).xyz();
        out.WORLD = world.xyz();
        out.position = globals.vorel_MatrixVP * world;
    });
    RegisterFragment<ReflectiveVaryings>("reflectiveFragment", [](const MTLSoftwareFragmentIn& in, const ReflectiveVaryings& varyings, MTLSoftwareFragmentOut& out) {
        ReflectiveFragmentGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // Points from the camera to the surface, the incoming direction that reflect expects.
        const float3 view = normalize(varyings.WORLD - globals._WorldSpaceCameraPos.xyz());
        const float4 texel = SampleCube(*in.resources, 0, reflect(view, normalize(varyings.NORMAL0)), 0.0f);
        const float4 hdr = globals.vorel_SpecCube0_HDR;
        // hdr.w chooses how far alpha counts: at 0 the scale is hdr.x alone, at 1 it is hdr.x *
        // alpha^hdr.y, so hdr.x = 5, hdr.y = 1 and alpha 0.5 give 2.5.
        const float scale = hdr.x * std::pow(hdr.w * (texel.w - 1.0f) + 1.0f, hdr.y);
        SetColor(out, 0, make4(texel.xyz() * scale * globals._Color.xyz(), globals._Color.w));
        return true;
    });
}
}

void RegisterSkyStages()
{
    RegisterVertex<DirectionVaryings>("directionVertex", [](const MTLSoftwareVertexIn& in, DirectionVaryings& out) {
        DirectionGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // Passed on without normalising; SkyColor and CubeBlur each rescale it themselves.
        out.TEXCOORD0 = Attribute(in, 4).xyz();
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
    });
    RegisterFragment<DirectionVaryings>("skyboxFragment", [](const MTLSoftwareFragmentIn& in, const DirectionVaryings& varyings, MTLSoftwareFragmentOut& out) {
        SkyGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        SetColor(out, 0, SkyColor(globals, varyings.TEXCOORD0));
        return true;
    });
    RegisterFragment<DirectionVaryings>("cubeBlendFragment", [](const MTLSoftwareFragmentIn& in, const DirectionVaryings& varyings, MTLSoftwareFragmentOut& out) {
        CubeBlendGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 a = SampleCube(*in.resources, 0, varyings.TEXCOORD0, globals._Level);
        const float4 b = SampleCube(*in.resources, 1, varyings.TEXCOORD0, globals._Level);
        // A _value of 0 shows the cube at index 0 and 1 the one at index 1, both read at the same
        // level.
        SetColor(out, 0, mix(a, b, globals._value));
        return true;
    });
    RegisterFragment<DirectionVaryings>("cubeBlurFragment", [](const MTLSoftwareFragmentIn& in, const DirectionVaryings& varyings, MTLSoftwareFragmentOut& out) {
        CubeBlurGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        SetColor(out, 0, CubeBlur(*in.resources, globals, varyings.TEXCOORD0));
        return true;
    });
    RegisterReflectiveStages();
}
}
