// The stages of the lit surface's passes (Content/Shaders: LitBase, LitAdd, LitShadowCaster,
// LitDeferred, LitPrePassBase, LitPrePassFinal), lighting through MTLLitLighting.h as the sources
// light through LitLighting.metalinc.
#include "Platform/Metal/Stages/MTLGameStages.h"

#include <cstddef>

#include "Platform/Metal/Stages/MTLLitLighting.h"

namespace mtlstage
{
namespace
{
// Vertex constants read from byte 0 of buffer 0. ReadConstants copies raw bytes, so the order and
// types of the members are the layout; LightmappedVertexGlobals begins with the same three
// matrices.
struct LitVertexGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_WorldToObject;
    float4x4 vorel_MatrixVP;
};

// Multiplying the normal as a row vector applies the transpose of vorel_WorldToObject, which keeps
// normals perpendicular to surfaces under uneven scaling: with x stretched by 2, (1, 1, 0) becomes
// (0.5, 1, 0). The result is not unit length, so the fragment stages normalise it.
float3 WorldNormal(const LitVertexGlobals& globals, const MTLSoftwareVertexIn& in)
{
    return (make4(Attribute(in, 1).xyz(), 0.0f) * globals.vorel_WorldToObject).xyz();
}

// The vertex constants of the passes that read the real-time lightmap: the matrices, then its
// layout.
struct LightmappedVertexGlobals
{
    LitVertexGlobals matrices;
    float4 vorel_DynamicLightmapST;
};

// With DYNAMICLIGHTMAP_ON, the real-time lightmap's texture coordinate: the second one (attribute
// 5) laid out by vorel_DynamicLightmapST; else none.
float2 DynamicLightmapCoordinate(const MTLSoftwareVertexIn& in)
{
    if (!in.resources->Defined("DYNAMICLIGHTMAP_ON"))
        return {};
    LightmappedVertexGlobals globals;
    // Reads the buffer again from byte 0 through the longer struct; the layout vector sits at byte
    // 192, after three 64-byte matrices.
    ReadConstants(*in.resources, 0, globals);
    // With st = (0.5, 0.5, 0.25, 0), the mesh coordinate (1, 1) lands at (0.75, 0.5): xy scales,
    // then zw offsets.
    const float4 st = globals.vorel_DynamicLightmapST;
    return Attribute(in, 5).xy() * st.xy() + st.zw();
}

// Where a pass's fragment constants hold its ambient inputs: the real-time lightmap's texture
// index and decode values, the byte offset of the probes' harmonics (under VOREL_PROBE_AMBIENT) and
// the flat ambient.
struct AmbientInputs
{
    uint32_t lightmapTexture;
    float4 lightmapDecode;
    size_t probeOffset;
    float3 flat;
};

// The ambient light of a pass: with DYNAMICLIGHTMAP_ON the real-time GI's indirect light (its solve
// holds the environment's light), with VOREL_PROBE_AMBIENT the probes' along the normal, else flat.
float3 PassAmbient(const MTLSoftwareStageResources& resources, const AmbientInputs& inputs, float2 lightmapCoordinate, float3 normal)
{
    // Tested first, so a variant with both defines takes the lightmap alone and the probes are not
    // added on top.
    if (resources.Defined("DYNAMICLIGHTMAP_ON"))
        return VorelDecodeRealtimeLightmap(Sample(resources, inputs.lightmapTexture, lightmapCoordinate), inputs.lightmapDecode);
    if (!resources.Defined("VOREL_PROBE_AMBIENT"))
        return inputs.flat;
    VorelProbeSH sh;
    // The harmonics are zeroed before the copy, so a buffer that ends before probeOffset gives
    // black ambient light.
    ReadConstantsAt(resources, 0, inputs.probeOffset, sh);
    return VorelProbeAmbient(normal, sh);
}

// Everything after position travels as plain floats, padding included: SCREEN is 16-byte aligned,
// so one unused float follows NORMAL0 and the struct hands over 12 floats. The vertex and fragment
// stages must share this struct for the offsets to agree.
struct LitBaseVaryings
{
    float4 position;
    float3 NORMAL0;
    float4 SCREEN;
    float2 TEXCOORD1;  // DYNAMICLIGHTMAP_ON
};

// Read whole in each variant. Without SHADOWS_SCREEN the buffer has no _ProjectionParams and that
// member receives whatever bytes follow, so it may be used only under that define.
struct LitBaseGlobals
{
    float4 _Color;
    float4 _LightColor0;
    float4 _WorldSpaceLightPos0;
    float4 vorel_AmbientSky;
    float4 vorel_DynamicLightmap_HDR;
    float4 _ProjectionParams;  // SHADOWS_SCREEN
};
// Where the probes' harmonics follow: after _ProjectionParams only when SHADOWS_SCREEN has it.
size_t LitBaseProbeOffset(const MTLSoftwareStageResources& resources)
{
    // Gives byte 80 after five float4 members, or 96 when _ProjectionParams is present.
    return offsetof(LitBaseGlobals, _ProjectionParams) + (resources.Defined("SHADOWS_SCREEN") ? sizeof(float4) : 0);
}

// Index 0 belongs to the screen-space shadow texture, so the lightmap takes index 1.
enum { kLitBaseDynamicLightmap = 1 };

void RegisterLitBaseStages()
{
    RegisterVertex<LitBaseVaryings>("litBaseVertex", [](const MTLSoftwareVertexIn& in, LitBaseVaryings& out) {
        LitVertexGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        out.NORMAL0 = WorldNormal(globals, in);
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
        // The clip position is handed on a second time because RegisterFragment refills position
        // from the fragment's own position, and the shadow lookup needs the clip x, y and w.
        out.SCREEN = out.position;
        out.TEXCOORD1 = DynamicLightmapCoordinate(in);
    });
    RegisterFragment<LitBaseVaryings>("litBaseFragment", [](const MTLSoftwareFragmentIn& in, const LitBaseVaryings& varyings, MTLSoftwareFragmentOut& out) {
        LitBaseGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float3 normal = normalize(varyings.NORMAL0);
        float shadow = 1.0f;
        if (in.resources->Defined("SHADOWS_SCREEN"))
        {
            const float2 ndc = varyings.SCREEN.xy() * (1.0f / varyings.SCREEN.w);
            // Maps -1..1 to 0..1 with v running downwards: ndc y = 1 gives v = 0 when
            // _ProjectionParams.x is 1, and v = 1 when it is -1.
            shadow = Sample(*in.resources, 0, { 0.5f + 0.5f * ndc.x, 0.5f - 0.5f * ndc.y * globals._ProjectionParams.x }).x;
        }
        const float3 color = globals._Color.xyz();
        // The shadow enters as the attenuation, so it darkens the direct light and leaves the
        // ambient term alone.
        const float3 light = VorelDiffuseLight(color, normal, globals._WorldSpaceLightPos0.xyz(), globals._LightColor0.xyz(), shadow);
        const AmbientInputs inputs { kLitBaseDynamicLightmap, globals.vorel_DynamicLightmap_HDR, LitBaseProbeOffset(*in.resources), globals.vorel_AmbientSky.xyz() };
        const float3 ambient = PassAmbient(*in.resources, inputs, varyings.TEXCOORD1, normal);
        // PassAmbient returns light without the surface colour, so it is tinted here; light
        // already had the colour applied by VorelDiffuseLight.
        SetColor(out, 0, make4(color * ambient + light, globals._Color.w));
        return true;
    });
}

struct LitAddVaryings
{
    float4 position;
    float3 NORMAL0;
    float3 POSITION0;
};

// One layout serves every variant of the pass, unlike LitBaseGlobals; members a variant does not
// use still hold their place.
struct LitAddGlobals
{
    float4 _Color;
    float4 _LightColor0;
    float4 _WorldSpaceLightPos0;
    float4x4 vorel_WorldToLight;
    // x is the share of light that remains in full shadow.
    float4 _LightShadowData;
    float4x4 vorel_WorldToShadow0;
    // xyz is the light's position; w multiplies a distance to give the reach that is compared with
    // the packed cube.
    float4 _LightPositionRange;
    // x and y turn a distance along a cube face's axis into depth; w is the margin applied to the
    // reach in the packed comparison.
    float4 _LightProjectionParams;
};

enum { kCookieTexture = 0, kShadowTexture = 1 };

// Rebuilds the distance that litShadowCasterFragment split into four base-255 digits and compares
// it with the receiver's. A margin below 1 draws the receiver towards the light so that a surface
// does not shadow itself: reach 0.51 with margin 0.97 is 0.4947, lit against a stored 0.5.
float CubeDistanceTest(const MTLSoftwareStageResources& resources, float3 direction, float reach, float margin)
{
    const float stored = dot(SampleCube(resources, kShadowTexture, direction, 0.0f), { 1.0f, 1.0f / 255.0f, 1.0f / 65025.0f, 1.0f / 16581375.0f });
    return reach * margin <= stored ? 1.0f : 0.0f;
}

// The four taps around the axis of a soft cube comparison, spread apart.
const float3 kCubeTaps[4] = { { 1.0f, 1.0f, 1.0f }, { -1.0f, -1.0f, 1.0f }, { -1.0f, 1.0f, -1.0f }, { 1.0f, -1.0f, -1.0f } };

// A hard shadow is one filtered comparison. A soft one averages nine, spaced one texel apart in a
// 3 x 3 square, so three fully lit taps and six dark ones give 1/3.
float MapShadow(const MTLSoftwareStageResources& resources, const LitAddGlobals& globals, float3 position)
{
    const float4 shadow = globals.vorel_WorldToShadow0 * make4(position, 1.0f);
    // The divide by w is what makes a perspective projection land on the right texel and depth.
    const float3 coord = shadow.xyz() / shadow.w;
    if (!resources.Defined("SHADOWS_SOFT"))
        return VorelShadowCompare(resources, kShadowTexture, coord);
    const float2 texel = float2 { 1.0f, 1.0f } / TextureSize(resources, kShadowTexture);
    float lit = 0.0f;
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
            lit += VorelShadowCompare(resources, kShadowTexture, { coord.x + float(x) * texel.x, coord.y + float(y) * texel.y, coord.z });
    }
    return lit * (1.0f / 9.0f);
}

float CubeShadow(const MTLSoftwareStageResources& resources, const LitAddGlobals& globals, float3 position)
{
    const float3 fromLight = position - globals._LightPositionRange.xyz();
    const float3 axes = abs(fromLight);
    // The largest component is the distance along the axis of the cube face that the direction
    // hits, which is what that face's projection turns into depth; the straight-line distance
    // would be too long off the axis.
    const float along = std::max(axes.x, std::max(axes.y, axes.z));
    const bool packed = resources.Defined("SHADOWS_CUBE_RGBA");
    const float reach = length(fromLight) * globals._LightPositionRange.w;
    // Depth is reversed, larger when nearer, to suit the greater-or-equal test. With x and y both
    // -1.25, along = 1 gives 1 and along = 5 gives 0.
    const float depth = 1.0f - (globals._LightProjectionParams.y / along - globals._LightProjectionParams.x);
    // Packed cubes compare reach and the others compare depth. Both values are fixed at the shaded
    // point, so the soft taps vary the direction alone.
    const auto test = [&](float3 direction) {
        return packed ? CubeDistanceTest(resources, direction, reach, globals._LightProjectionParams.w)
                      : SampleCompareCube(resources, kShadowTexture, direction, depth);
    };
    if (!resources.Defined("SHADOWS_SOFT"))
        return test(fromLight);
    // A face spans 2 * along at this distance, so 3 * along / size is one and a half texels.
    // Scaling by along keeps the blur the same number of texels wide at any distance from the
    // light.
    const float spread = 3.0f * along / TextureSize(resources, kShadowTexture).x;
    float lit = 0.0f;
    for (const float3& tap : kCubeTaps)
        lit += test(fromLight + tap * spread);
    return 0.25f * lit;
}

// The two defines choose the shadow lookup, the depth map winning if both are set; with neither,
// the light arrives whole and _LightShadowData is not consulted.
float LightReaching(const MTLSoftwareStageResources& resources, const LitAddGlobals& globals, float3 position)
{
    float lit = 1.0f;
    if (resources.Defined("SHADOWS_DEPTH"))
        lit = MapShadow(resources, globals, position);
    else if (resources.Defined("SHADOWS_CUBE"))
        lit = CubeShadow(resources, globals, position);
    else
        return 1.0f;
    // With x = 0.3, a half-lit point receives 0.65 of the light and a fully shadowed one 0.3.
    return mix(globals._LightShadowData.x, 1.0f, lit);
}

void RegisterLitAddStages()
{
    RegisterVertex<LitAddVaryings>("litAddVertex", [](const MTLSoftwareVertexIn& in, LitAddVaryings& out) {
        LitVertexGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 world = globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f);
        out.NORMAL0 = WorldNormal(globals, in);
        out.POSITION0 = world.xyz();
        out.position = globals.vorel_MatrixVP * world;
    });
    RegisterFragment<LitAddVaryings>("litAddFragment", [](const MTLSoftwareFragmentIn& in, const LitAddVaryings& varyings, MTLSoftwareFragmentOut& out) {
        LitAddGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float4 light = globals._WorldSpaceLightPos0;
        const float3 normal = normalize(varyings.NORMAL0);
        // With w = 0, xyz is already the direction to the light; with w = 1 it is a position and
        // the surface point is subtracted. VorelDiffuseLight normalises the result.
        const float3 toLight = light.xyz() - varyings.POSITION0 * light.w;
        float attenuation = 1.0f;
        if (light.w != 0.0f)
        {
            const float4 lightSpace = globals.vorel_WorldToLight * make4(varyings.POSITION0, 1.0f);
            // In light space the range has length 1, so the squared length is the reach the
            // falloff expects: half the range gives 0.25 and an attenuation of about 0.138, and
            // nothing arrives from the range outwards.
            attenuation = VorelLightFalloff(dot(lightSpace.xyz(), lightSpace.xyz()));
            // w is the distance ahead of the light. VorelSpotCookie tests it before the
            // coordinate, so points at or behind the light get 0 whatever the division by w
            // produced.
            if (in.resources->Defined("SPOT"))
                attenuation *= VorelSpotCookie(*in.resources, kCookieTexture, lightSpace.xy() * (1.0f / lightSpace.w), lightSpace.w);
        }
        attenuation *= LightReaching(*in.resources, globals, varyings.POSITION0);
        SetColor(out, 0, make4(VorelDiffuseLight(globals._Color.xyz(), normal, toLight, globals._LightColor0.xyz(), attenuation), 0.0f));
        return true;
    });
}

struct ShadowCasterGlobals
{
    float4x4 vorel_ObjectToWorld;
    float4x4 vorel_WorldToObject;
    float4x4 vorel_MatrixVP;
    float4 _WorldSpaceLightPos0;
    // x shifts the depth, a non-zero y turns on the near-plane clamp, and z scales the offset
    // along the normal.
    float4 vorel_LightShadowBias;
};

struct ShadowCasterVaryings
{
    float4 position;
    float3 POSITION0;
};

struct LightRangeGlobals
{
    float4 _LightPositionRange;
};

void RegisterShadowCasterStages()
{
    RegisterVertex<ShadowCasterVaryings>("litShadowCasterVertex", [](const MTLSoftwareVertexIn& in, ShadowCasterVaryings& out) {
        ShadowCasterGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        float4 world = globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f);
        const float4 bias = globals.vorel_LightShadowBias;
        if (bias.z != 0.0f)
        {
            const float3 normal = normalize((make4(Attribute(in, 1).xyz(), 0.0f) * globals.vorel_WorldToObject).xyz());
            const float4 light = globals._WorldSpaceLightPos0;
            const float3 toLight = normalize(light.xyz() - world.xyz() * light.w);
            const float cosine = dot(normal, toLight);
            // Rounding can push the squared cosine just above 1; saturate keeps the square root
            // from returning NaN.
            const float sine = std::sqrt(saturate(1.0f - cosine * cosine));
            // Pushes the surface inwards, not at all where it faces the light and most where the
            // light grazes it: cosine 0.6 gives sine 0.8, so bias.z = 0.05 moves it by 0.04.
            world = make4(world.xyz() - normal * (bias.z * sine), world.w);
        }
        // Taken after the offset, so the distance the fragment stage stores includes it.
        out.POSITION0 = world.xyz();
        float4 clip = globals.vorel_MatrixVP * world;
        // Scaling by w makes the shift a constant bias.x after the perspective divide: z = 2, w =
        // 4 and bias -0.01 give 1.96 / 4 = 0.49.
        clip.z += bias.x * clip.w;
        if (bias.y != 0.0f)
            clip.z = std::min(clip.z, clip.w);
        out.position = clip;
    });
    RegisterFragment<ShadowCasterVaryings>("litShadowCasterFragment",
        [](const MTLSoftwareFragmentIn& in, const ShadowCasterVaryings& varyings, MTLSoftwareFragmentOut& out) {
            LightRangeGlobals globals;
            ReadConstants(*in.resources, 0, globals);
            // Capped below 1 because fract(1) is 0, which would store a caster at the edge of the
            // range as if it touched the light.
            const float reach = std::min(length(varyings.POSITION0 - globals._LightPositionRange.xyz()) * globals._LightPositionRange.w, 0.999999f);
            const float4 digits = { fract(reach), fract(reach * 255.0f), fract(reach * 65025.0f), fract(reach * 16581375.0f) };
            // Takes from each digit the part the next one carries, leaving the first three as
            // multiples of 1/255 that an 8-bit channel holds exactly. Reach 0.5 gives 0.5 in all
            // four digits, then 127/255 three times and 0.5, which CubeDistanceTest sums back to
            // 0.5.
            SetColor(out, 0, digits - float4 { digits.y, digits.z, digits.w, digits.w } * float4 { 1.0f / 255.0f, 1.0f / 255.0f, 1.0f / 255.0f, 0.0f });
            return true;
        });
}

// Written by litNormalVertex and read by three fragment stages, so a change here reaches the
// deferred pass and both pre-pass stages.
struct NormalVaryings
{
    float4 position;
    float3 NORMAL0;
    float2 TEXCOORD1;  // DYNAMICLIGHTMAP_ON
};

struct PrePassFinalGlobals
{
    float4 _Color;
    float4 vorel_Ambient;
    float4 vorel_DynamicLightmap_HDR;
};

// Its size, 48 bytes, is also the offset of the probes' harmonics, as it is for
// PrePassFinalGlobals; a new member must be matched in the buffer or the harmonics are read from
// the wrong place.
struct GBufferGlobals
{
    float4 _Color;
    float4 vorel_Ambient;
    float4 vorel_DynamicLightmap_HDR;
};

// The final pre-pass reads accumulated light from index 0, which moves its lightmap to 1; the
// deferred pass has no other texture.
enum { kGBufferDynamicLightmap = 0, kPrePassFinalDynamicLightmap = 1 };

void RegisterNormalPassStages()
{
    RegisterVertex<NormalVaryings>("litNormalVertex", [](const MTLSoftwareVertexIn& in, NormalVaryings& out) {
        LitVertexGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        out.NORMAL0 = WorldNormal(globals, in);
        out.position = globals.vorel_MatrixVP * (globals.vorel_ObjectToWorld * make4(Attribute(in, 0).xyz(), 1.0f));
        out.TEXCOORD1 = DynamicLightmapCoordinate(in);
    });
    RegisterFragment<NormalVaryings>("litDeferredFragment", [](const MTLSoftwareFragmentIn& in, const NormalVaryings& varyings, MTLSoftwareFragmentOut& out) {
        GBufferGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        const float3 normal = normalize(varyings.NORMAL0);
        const AmbientInputs inputs { kGBufferDynamicLightmap, globals.vorel_DynamicLightmap_HDR, sizeof(GBufferGlobals), globals.vorel_Ambient.xyz() };
        const float3 light = PassAmbient(*in.resources, inputs, varyings.TEXCOORD1, normal);
        const float3 ambient = globals._Color.xyz() * light;
        SetColor(out, 0, make4(globals._Color.xyz(), 1.0f));
        SetColor(out, 1, {});
        // Packs components from -1..1 into 0..1: the normal (0, 1, 0) is stored as (0.5, 1, 0.5).
        SetColor(out, 2, make4(normal * 0.5f + float3 { 0.5f, 0.5f, 0.5f }, 1.0f));
        // Without HDR the light is stored as 2^-light, which fits 0..1 however bright it is: 0
        // becomes 1 and 3 becomes 0.125. Multiplying such values adds the lights they stand for.
        SetColor(out, 3, make4(in.resources->Defined("VOREL_HDR_ON") ? ambient : exp2(-ambient), 1.0f));
        // One bit for each of targets 0 to 3; SetColor stores a colour without marking its target
        // as written.
        out.writtenColors = 0xF;
        return true;
    });
    RegisterFragment<NormalVaryings>("litPrePassBaseFragment", [](const MTLSoftwareFragmentIn&, const NormalVaryings& varyings, MTLSoftwareFragmentOut& out) {
        SetColor(out, 0, make4(normalize(varyings.NORMAL0) * 0.5f + float3 { 0.5f, 0.5f, 0.5f }, 0.0f));
        return true;
    });
    RegisterFragment<NormalVaryings>("litPrePassFinalFragment", [](const MTLSoftwareFragmentIn& in, const NormalVaryings& varyings, MTLSoftwareFragmentOut& out) {
        PrePassFinalGlobals globals;
        ReadConstants(*in.resources, 0, globals);
        // position holds window pixels here, so dividing by the size of the light texture reads
        // the texel under the fragment when that texture is as large as the render target.
        const float2 uv = varyings.position.xy() / TextureSize(*in.resources, 0);
        const float3 stored = Sample(*in.resources, 0, uv).xyz();
        // Undoes the 2^-light encoding, 0.25 giving 2. The floor keeps log2 away from 0, which
        // would give infinite light, and limits the result to 16.
        const float3 light = in.resources->Defined("VOREL_HDR_ON") ? stored : -log2(max(stored, float3 { 1.0f / 65536.0f, 1.0f / 65536.0f, 1.0f / 65536.0f }));
        const AmbientInputs inputs { kPrePassFinalDynamicLightmap, globals.vorel_DynamicLightmap_HDR, sizeof(PrePassFinalGlobals), globals.vorel_Ambient.xyz() };
        const float3 ambient = PassAmbient(*in.resources, inputs, varyings.TEXCOORD1, normalize(varyings.NORMAL0));
        // The stored light carries no surface colour, so colour multiplies the sum of both terms.
        SetColor(out, 0, make4(globals._Color.xyz() * (ambient + light), globals._Color.w));
        return true;
    });
}
}

void RegisterLitStages()
{
    RegisterLitBaseStages();
    RegisterLitAddStages();
    RegisterShadowCasterStages();
    RegisterNormalPassStages();
}
}
