#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/Stages/MTLGameStages.h"
#include "Platform/Metal/Stages/MTLLitLighting.h"

using namespace mtlstage;

namespace
{
std::shared_ptr<MTLBuffer> ConstantBuffer(const void* bytes, size_t size)
{
    auto buffer = std::make_shared<MTLBuffer>(nullptr, size, 0);
    std::memcpy(buffer->Contents(), bytes, size);
    return buffer;
}

float4x4 Identity()
{
    return { { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } };
}

// A float depth map of width x height texels, rows from the top, bound at index 1 with a point
// sampler, as the device binds a shadow map.
void BindDepthMap(MTLSoftwareStageResources& resources, uint64_t width, uint64_t height, const std::vector<float>& depths)
{
    resources.textures[1] = std::make_shared<MTLTexture>(MTLTextureDescriptor::Texture2D(MTLPixelFormatDepth32Float, width, height));
    resources.textures[1]->ReplaceRegion(0, 0, width, height, depths.data(), width * 4);
    resources.samplers[1] = std::make_shared<MTLSamplerState>(MTLSamplerDescriptor(), nullptr);
}
}

// A shadow comparison reads the map's rows turned over (the world-to-shadow v of the light's
// clip y, the map drawn with that y up from its top row) and filters the comparisons of the four
// nearest texels through the programs' own linear sampler, whatever sampler the map is bound with;
// beyond the edges the edge texels compare.
TEST(MTLLitStages, ShadowComparisonsReadTheMapTurnedOverAndFilterTheFourNearestResults)
{
    MTLSoftwareStageResources resources;
    // Reference depth 0.5 is lit against 0.2 and shadowed by 0.8: the top row is lit on the left.
    BindDepthMap(resources, 2, 2, { 0.2f, 0.8f, 0.8f, 0.8f });
    struct Case
    {
        float u, v;
        float lit;
    };
    const Case cases[] = {
        { 0.25f, 0.75f, 1.0f },   // the top left texel's centre
        { 0.25f, 0.25f, 0.0f },   // the bottom left one's
        { 0.5f, 0.75f, 0.5f },    // halfway between the top row's centres
        { 0.375f, 0.75f, 0.75f },
        { 0.375f, 0.625f, 0.5625f },
        { -1.0f, 2.0f, 1.0f },    // clamped to the top left texel
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(VorelShadowCompare(resources, 1, { c.u, c.v, 0.5f }), c.lit) << c.u << ", " << c.v;
}

// The caster moves back from the light by the constant bias the engine gives in the device's
// sign (adding it as the other devices do), and a directional map (bias y 1) clamps what lies
// before its near plane (reversed depth above w) onto it.
TEST(MTLLitStages, TheShadowCasterAddsTheConstantBiasAndClampsBeforeTheNearPlane)
{
    MTLRegisterGameStages();
    const auto vertex = MTLSoftwareStages::FindVertex("litShadowCasterVertex");
    ASSERT_NE(vertex, nullptr);
    struct Globals
    {
        float4x4 vorel_ObjectToWorld, vorel_WorldToObject, vorel_MatrixVP;
        float4 _WorldSpaceLightPos0;
        float4 vorel_LightShadowBias;
    };
    struct Case
    {
        float z;
        float4 bias;
        float clipZ;
    };
    const Case cases[] = {
        { 0.5f, { -0.01f, 0, 0, 0 }, 0.49f },
        { 0.5f, { 0.01f, 0, 0, 0 }, 0.51f },
        { 1.5f, { -0.01f, 1, 0, 0 }, 1.0f },
        { 1.5f, { -0.01f, 0, 0, 0 }, 1.49f },
    };
    for (const Case& c : cases)
    {
        const Globals globals = { Identity(), Identity(), Identity(), { 0, 0, 1, 0 }, c.bias };
        MTLSoftwareStageResources resources;
        resources.buffers[0] = ConstantBuffer(&globals, sizeof(globals));
        MTLSoftwareVertexIn in = {};
        in.attributes[0][2] = c.z;
        in.attributes[0][3] = 1.0f;
        in.attributes[1][2] = 1.0f;
        in.resources = &resources;
        MTLSoftwareVertexOut out = {};
        vertex->stage(in, out);
        EXPECT_FLOAT_EQ(out.position[2], c.clipZ) << c.z << " bias " << c.bias.x << ", " << c.bias.y;
        EXPECT_FLOAT_EQ(out.position[3], 1.0f);
    }
}

// With VOREL_PROBE_AMBIENT the forward base pass takes its ambient from the probes' harmonics,
// which follow the constants the variant has (after _ProjectionParams only with SHADOWS_SCREEN),
// instead of the flat sky colour.
TEST(MTLLitStages, TheProbeAmbientVariantReadsTheHarmonicsAfterTheVariantsOwnConstants)
{
    MTLRegisterGameStages();
    const auto fragment = MTLSoftwareStages::FindFragment("litBaseFragment");
    ASSERT_NE(fragment, nullptr);
    const VorelProbeSH sh = { { 0, 0, 0, 0.3f }, { 0, 0, 0, 0.2f }, { 0, 0, 0, 0.1f }, {}, {}, {}, {} };
    const float4 flatSky = { 0.9f, 0.9f, 0.9f, 1.0f };
    struct Case
    {
        std::vector<std::string> defines;
        float3 ambient;
    };
    const Case cases[] = {
        { { "VOREL_PROBE_AMBIENT" }, { 0.3f, 0.2f, 0.1f } },
        { { "SHADOWS_SCREEN", "VOREL_PROBE_AMBIENT" }, { 0.3f, 0.2f, 0.1f } },
        { {}, { 0.9f, 0.9f, 0.9f } },
    };
    for (const Case& c : cases)
    {
        const bool shadows = std::find(c.defines.begin(), c.defines.end(), "SHADOWS_SCREEN") != c.defines.end();
        // _Color, _LightColor0 (none), _WorldSpaceLightPos0, vorel_AmbientSky, the lightmap's
        // decode values, _ProjectionParams with SHADOWS_SCREEN, then the harmonics.
        std::vector<float4> constants = { { 1, 1, 1, 1 }, {}, { 0, 1, 0, 0 }, flatSky, {} };
        if (shadows)
            constants.push_back({ 1, 0, 0, 0 });
        const float4* harmonics = &sh.vorel_SHAr;
        constants.insert(constants.end(), harmonics, harmonics + 7);
        MTLSoftwareStageResources resources;
        resources.buffers[0] = ConstantBuffer(constants.data(), constants.size() * sizeof(float4));
        resources.defines = std::make_shared<const std::vector<std::string>>(c.defines);
        // NORMAL0, SCREEN, TEXCOORD1; the stage reads its varyings' padding too, as the
        // rasteriser hands it over.
        const float varyings[12] = { 0, 1, 0, 0, 0, 0, 1, 0, 0 };
        MTLSoftwareFragmentIn in = {};
        in.varyings = varyings;
        in.resources = &resources;
        MTLSoftwareFragmentOut out = {};
        ASSERT_TRUE((*fragment)(in, out));
        EXPECT_NEAR(out.colors[0][0], c.ambient.x, 1e-5f) << c.defines.size();
        EXPECT_NEAR(out.colors[0][1], c.ambient.y, 1e-5f) << c.defines.size();
        EXPECT_NEAR(out.colors[0][2], c.ambient.z, 1e-5f) << c.defines.size();
    }
}
