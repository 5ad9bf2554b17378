/*
 * Draws shadow maps for small hand-built scenes and checks what reached the device as well as what
 * was left on it afterwards. A fixture test builds a job header for one light type, adds casters,
 * adjusts header fields if needed, and then draws, which runs the set-up step before the map
 * itself. Evidence comes from two sides: each caster's draw callback snapshots device state into a
 * static list, and the test device logs clears and scissor rectangles. Tests release their headers
 * themselves, while textures wait for TearDown.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapRendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"
#include "Runtime/Testing/Rendering/ShadowTestScene.h"

namespace
{
// What the device held when a caster was drawn.
struct CasterDraw
{
    // Index of the caster in the header's node list, so 1 is the second one added.
    uint32_t node;
    // x holds the constant bias and z the normal bias, which is 0 for point lights and particle
    // renderers.
    Vector4f shadowBias;
    // -1 means no override; 0 means culling is off, as for two-sided casters.
    int32_t cullOverride;
    bool windingFlip;
    float depthBias;
    float slopeBias;
    int32_t cubeFace;
};

// Text such as "1024,0 1024x1024" lets one expectation compare all four numbers and print them
// readably on failure.
std::string RectText(const RectInt& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" + std::to_string(rect.height);
}

// A pass test device that also writes down clears (with the cube face) and scissor rectangles.
class ShadowMapTestDevice : public RenderPassTestDevice
{
public:
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        // The face is noted per clear, so the list's size counts the clears and its values give
        // their order.
        clearFaces.push_back(GetActiveCubeFace());
        RenderPassTestDevice::Clear(flags, color, depth, stencil);
    }
    void SetScissorRect(const RectInt& rect) override
    {
        scissors.push_back(rect);
        RenderPassTestDevice::SetScissorRect(rect);
    }

    std::vector<int32_t> clearFaces;
    std::vector<RectInt> scissors;
};

// A camera at the origin looking down -z with shadows to 30; a light at (0, 5, -10) pointing
// straight down; casters drawn into its map are written down with the device state.
class ShadowMapRenderingTest : public RenderPassTest
{
protected:
    // Rebuilds the device as a logging one, then creates the light and caster shader on it. The
    // bias, range and cotangent set here are the inputs behind the numbers the tests expect, such
    // as 0.05 and 1/20.
    void SetUp() override
    {
        RenderPassTest::SetUp();
        // Leaves m_Light null when the base fixture has no device, which TearDown checks for.
        if (m_Device == nullptr)
            return;
        // The list is static and outlives each fixture, so draws of an earlier test would
        // otherwise be counted here.
        CasterDraws().clear();
        GraphicsCaps& caps = GetGraphicsCaps();
        // 4096 lies above the largest map requested here, 2048 wide.
        caps.maxRenderTextureSize = caps.maxCubeMapSize = 4096;
        caps.hasShadowSamplers[0] = caps.hasDepthTextures = true;
        // The same scene on a device that also writes down clears and scissors.
        DestroyGfxDevice();
        m_ShadowDevice = NewObjectWithLabel<ShadowMapTestDevice>(kMemGfxDevice);
        // Both pointers name the same device: m_Device serves the base fixture's helpers,
        // m_ShadowDevice gives access to the extra logs.
        m_Device = m_ShadowDevice;
        InitializeGfxDevice(m_Device);
        m_Device->SetViewMatrix(Matrix4x4f::identity);

        m_CullInfo = MakeShadowTestCullInfo();
        m_Light = NewShadowTestLight();
        m_Light->shadows.bias = 0.05f;
        m_Light->shadows.normalBias = 0.4f;
        m_Light->range = 20.0f;
        m_Light->spotCotangent = 1.0f;
        m_Caster = MakeShader({"FORWARDBASE", "SHADOWCASTER"}, "Opaque");
    }

    void TearDown() override
    {
        if (m_Light != nullptr)
            m_Light->Release();
        // Temporary textures go back to the pool before the base fixture tears down.
        for (RenderTexture* texture : m_Textures)
            GetRenderBufferManager().ReleaseTempBuffer(texture);
        RenderPassTest::TearDown();
    }

    // Static because the draw callback is a plain function without a fixture pointer and needs
    // somewhere to write.
    static std::vector<CasterDraw>& CasterDraws()
    {
        static std::vector<CasterDraw> s_Draws;
        return s_Draws;
    }
    // Runs in the middle of DrawShadowMap, which is the only moment to see state such as depth
    // bias and cull override that is restored before the call returns.
    static bool RecordCasterDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int32_t)
    {
        GfxDevice& device = GetGfxDevice();
        // The values follow the field order of CasterDraw; the two zeros are filled in by
        // GetGlobalDepthBias below.
        CasterDraw draw {nodeIndex, device.GetBuiltinParamValues().vectors[GetBuiltinVectorIndex("vorel_LightShadowBias")], device.GetCullModeOverride(),
            device.GetUserWindingFlip(), 0.0f, 0.0f, device.GetActiveCubeFace()};
        device.GetGlobalDepthBias(&draw.depthBias, &draw.slopeBias);
        CasterDraws().push_back(draw);
        return true;
    }

    // Builds a header the caller must release. More than one cascade turns on both the split
    // computation and the tier flag; with one cascade the flag stays 0, and a test that needs it
    // sets it by hand. The light type is written to the shared m_Light, so finish with one header
    // before making the next.
    ShadowMapJobHeader* MakeHeader(int32_t lightType, int32_t width, int32_t height, int32_t cascades)
    {
        m_Light->type = lightType;
        ShadowMapJobHeader* header = NewObjectWithLabel<ShadowMapJobHeader>(kMemTempJobAlloc, kMemTempJobAlloc, *m_Light, &m_Receivers, m_CullInfo);
        header->width = width;
        header->height = height;
        header->cube = lightType == kLightPoint ? 1 : 0;
        QualitySetting quality;
        quality.shadowCascades = cascades;
        header->splits = ComputeShadowCascadeSplits(lightType, m_CullInfo, quality, cascades > 1);
        header->tierCascades = cascades > 1 ? 1 : 0;
        return header;
    }

    // A one-sided caster box at (x, 0, z); shadowCasting 2 casts from both sides.
    void AddCaster(ShadowMapJobHeader& header, float x, float z, uint32_t shadowCasting = 1, uint32_t rendererType = kRendererMesh)
    {
        RenderNode& node = AddNode(header.casterNodes, z, {{m_Caster, -1}}, shadowCasting);
        node.worldAABB.m_Center.x = x;
        // Replaces the flags as a whole: the renderer type, with the shadow casting mode shifted
        // above it.
        node.rendererFlags = rendererType | (shadowCasting << kCastShadowsShift);
        node.drawCallback = RecordCasterDraw;
    }

    // Runs the set-up job first, since drawing relies on the tiles and matrices it leaves in the
    // header. A texture is remembered for TearDown, so tests must not release it; null is passed
    // on for the test to assert.
    RenderTexture* Draw(ShadowMapJobHeader& header)
    {
        RunShadowSetupJob(header);
        RenderTexture* texture = DrawShadowMap(header, m_Context, 32);
        if (texture != nullptr)
            m_Textures.push_back(texture);
        return texture;
    }

    ShadowMapTestDevice* m_ShadowDevice = nullptr;
    CameraShadowCullInfo m_CullInfo;
    // Reaches from the camera to 30 units down -z, the same depth as the shadow distance.
    MinMaxAABB m_Receivers {Vector3f(-20.0f, -1.0f, -30.0f), Vector3f(20.0f, 1.0f, 0.0f)};
    SharedLightData* m_Light = nullptr;
    Shader* m_Caster = nullptr;
    std::vector<RenderTexture*> m_Textures;
};
}

// The whole-map mask is the sum of the pass masks: 1 + 2 + ... + 32 = 63 for six faces, and 64 +
// 128 + 256 + 512 = 960 for four cascades. Directional passes 4 and 5 lie outside that sum and
// only show that the shift is not clamped.
TEST(ShadowMapRendering, LightEventMasksNameTheLightsPasses)
{
    struct Case
    {
        int32_t lightType;
        int32_t wholeMap;
        int32_t passes[6];
    };
    const Case cases[] = {
        {kLightPoint, 63, {1, 2, 4, 8, 16, 32}},
        {kLightDirectional, 960, {64, 128, 256, 512, 1024, 2048}},
        {kLightSpot, 1024, {1024, 1024, 1024, 1024, 1024, 1024}},
        {kLightArea, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(GetShadowMapLightEventMask(test.lightType), test.wholeMap) << test.lightType;
        for (int32_t pass = 0; pass < 6; ++pass)
            EXPECT_EQ(GetShadowPassLightEventMask(test.lightType, pass), test.passes[pass]) << test.lightType << " pass " << pass;
    }
}

// A 2048x1024 map with two cascades becomes two columns of 1024x1024, the second starting at x =
// 1024.
TEST_F(ShadowMapRenderingTest, TwoCascadesDrawSideBySideTilesWithDepthBiasOnlyWhileDrawing)
{
    ShadowMapJobHeader* header = MakeHeader(kLightDirectional, 2048, 1024, 2);
    AddCaster(*header, 0.0f, -5.0f);
    RenderTexture* texture = Draw(*header);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetName(), std::string("Shadowmap"));
    EXPECT_EQ(texture->GetDescriptor().width, 2048);
    EXPECT_EQ(texture->GetDescriptor().colorFormat, 3);
    // Cascades sample the map filtered.
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 1);
    ASSERT_EQ(header->atlasColumns, 2);
    ASSERT_EQ(header->tiles[0].rendered, 1);
    ASSERT_EQ(header->tiles[1].rendered, 1);

    // One clear covers both tiles; a clear per tile would show up as 2.
    EXPECT_EQ(m_ShadowDevice->clearFaces.size(), 1u);
    std::vector<std::string> tiles;
    for (const RectInt& rect : m_ShadowDevice->viewports)
        tiles.push_back(RectText(rect));
    EXPECT_EQ(tiles.back(), "1024,0 1024x1024");
    // Searched for rather than indexed, so other recorded viewports do not matter; only the second
    // tile has to come last.
    EXPECT_NE(std::find(tiles.begin(), tiles.end(), "0,0 1024x1024"), tiles.end());
    // Several cascades need no border.
    EXPECT_TRUE(m_ShadowDevice->scissors.empty());

    // The near caster lies in the first cascade at least; every draw has the fixed depth bias,
    // which is gone afterwards.
    ASSERT_FALSE(CasterDraws().empty());
    for (const CasterDraw& draw : CasterDraws())
    {
        EXPECT_EQ(draw.depthBias, 1.0f);
        EXPECT_EQ(draw.slopeBias, 1.0f);
        EXPECT_FALSE(draw.windingFlip);
        EXPECT_GT(draw.shadowBias.z, 0.0f);
        EXPECT_EQ(draw.shadowBias.y, 1.0f);
    }
    // Started at -1 so that the zeros checked next must have come from the device.
    float depthBias = -1.0f, slopeBias = -1.0f;
    m_Device->GetGlobalDepthBias(&depthBias, &slopeBias);
    EXPECT_EQ(depthBias, 0.0f);
    EXPECT_EQ(slopeBias, 0.0f);
    EXPECT_EQ(m_Device->GetCullModeOverride(), -1);

    // The result record carries what receivers sample with.
    const ShadowMapResult result = MakeShadowMapResult(*header, texture);
    EXPECT_EQ(result.shadowMap, texture);
    EXPECT_EQ(result.cascadeCount, 2);
    EXPECT_EQ(result.splitDistances.x, header->splits.distances[0]);
    // Entry 4 is the end of the last split, even with only two cascades in use.
    EXPECT_EQ(result.lastSplitDistance, header->splits.distances[4]);
    EXPECT_TRUE(std::memcmp(&result.worldToShadow[1], &header->worldToShadow[1], sizeof(Matrix4x4f)) == 0);
    header->Release();
}

// The scissor starts at 1,1 and loses a texel on each side: 1024 - 2 = 1022. It must be off again
// afterwards, or later passes would be clipped to it.
TEST_F(ShadowMapRenderingTest, OneCascadeKeepsAOneTexelBorderAndHardShadowsSamplePoint)
{
    ShadowMapJobHeader* header = MakeHeader(kLightDirectional, 1024, 1024, 1);
    AddCaster(*header, 0.0f, -5.0f);
    RenderTexture* texture = Draw(*header);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);
    ASSERT_EQ(m_ShadowDevice->scissors.size(), 1u);
    EXPECT_EQ(RectText(m_ShadowDevice->scissors[0]), "1,1 1022x1022");
    EXPECT_FALSE(m_Device->IsScissorEnabled());
    EXPECT_EQ(CasterDraws().size(), 1u);
    header->Release();
}

// The light is at (0, 5, -10) and the caster at (0, 0, -10), so only the face along -y can see it,
// although all six are cleared.
TEST_F(ShadowMapRenderingTest, PointLightClearsSixFacesAndDrawsACasterOnlyInTheFaceThatSeesIt)
{
    ShadowMapJobHeader* header = MakeHeader(kLightPoint, 256, 256, 1);
    AddCaster(*header, 0.0f, -10.0f);   // straight below the light
    RenderTexture* texture = Draw(*header);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(m_ShadowDevice->clearFaces, (std::vector<int32_t> {0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(CasterDraws().size(), 1u);
    EXPECT_EQ(CasterDraws()[0].cubeFace, 3);   // looking along -y
    // Back faces are drawn into cube maps, and the mode goes back afterwards.
    EXPECT_TRUE(CasterDraws()[0].windingFlip);
    EXPECT_FALSE(m_Device->GetUserWindingFlip());
    // The constant bias only, doubled for a -1..1 clip depth.
    const float expectedBias = GetGraphicsCaps().usesOpenGLDepthRange ? 0.1f : 0.05f;
    EXPECT_FLOAT_EQ(CasterDraws()[0].shadowBias.x, expectedBias);
    EXPECT_EQ(CasterDraws()[0].shadowBias.z, 0.0f);
    // Can be read after the draw because the shadow vectors are not restored.
    const Vector4f range = m_Device->GetBuiltinParamValues().vectors[GetBuiltinVectorIndex("_LightPositionRange")];
    EXPECT_FLOAT_EQ(range.w, 1.0f / 20.0f);
    header->Release();
}

// A point light's map of packed distances (colour format 0) tells its receivers so; a depth cube
// map, which they compare against, does not.
TEST_F(ShadowMapRenderingTest, AColourCubeMapIsMarkedForItsReceivers)
{
    for (int32_t format : {0, 3})
    {
        SCOPED_TRACE(format);
        ShadowMapJobHeader* header = MakeHeader(kLightPoint, 64, 64, 1);
        // Set before Draw, because the texture is created from the header.
        header->format = format;
        AddCaster(*header, 0.0f, -10.0f);
        RenderTexture* texture = Draw(*header);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(MakeShadowMapResult(*header, texture).cubeInColour, format == 0);
        header->Release();
    }
}

// The two-sided caster is added second and lies between the others in depth, so coming third shows
// that its casting mode outranks both.
TEST_F(ShadowMapRenderingTest, TwoSidedCastersDrawLastAndAloneWithCullingOff)
{
    ShadowMapJobHeader* header = MakeHeader(kLightDirectional, 1024, 1024, 1);
    AddCaster(*header, -1.0f, -4.0f);
    AddCaster(*header, 0.0f, -5.0f, 2);
    AddCaster(*header, 1.0f, -6.0f);
    ASSERT_NE(Draw(*header), nullptr);
    ASSERT_EQ(CasterDraws().size(), 3u);
    EXPECT_EQ(CasterDraws()[2].node, 1u);
    EXPECT_EQ(CasterDraws()[0].cullOverride, -1);
    EXPECT_EQ(CasterDraws()[1].cullOverride, -1);
    EXPECT_EQ(CasterDraws()[2].cullOverride, 0);
    EXPECT_EQ(m_Device->GetCullModeOverride(), -1);
    header->Release();
}

TEST_F(ShadowMapRenderingTest, NormalBiasIsOffForParticleTypesAndWidenedForTheSoftScreenFilter)
{
    // Draws one particle caster and one mesh caster and returns their normal biases in draw order.
    // The list is cleared first because the lambda runs three times in one test.
    auto normalBiases = [this](bool softFilter) {
        CasterDraws().clear();
        m_Light->shadows.type = softFilter ? 2 : 1;
        ShadowMapJobHeader* header = MakeHeader(kLightDirectional, 1024, 1024, 1);
        // These three fields meet the header's share of the conditions for the screen-space
        // filter, leaving the shadow type and the device capability to decide.
        header->tierCascades = 1;
        header->qualityShadows = 2;
        header->qualityShadowDistance = 30.0f;
        AddCaster(*header, -1.0f, -4.0f, 1, kRendererParticleSystem);
        AddCaster(*header, 1.0f, -6.0f);
        EXPECT_NE(Draw(*header), nullptr);
        std::vector<float> biases;
        for (const CasterDraw& draw : CasterDraws())
            biases.push_back(draw.shadowBias.z);
        header->Release();
        return biases;
    };
    // Set before the hard run too, so the first two runs differ only in the light's shadow type.
    GetGraphicsCaps().shaderCapabilities |= 1u << 7;
    const std::vector<float> hard = normalBiases(false);
    ASSERT_EQ(hard.size(), 2u);
    EXPECT_EQ(hard[0], 0.0f);
    EXPECT_GT(hard[1], 0.0f);
    const std::vector<float> soft = normalBiases(true);
    ASSERT_EQ(soft.size(), 2u);
    EXPECT_EQ(soft[0], 0.0f);
    // The tolerance scales with the bias, as its absolute size depends on the map's texel size.
    EXPECT_NEAR(soft[1], hard[1] * 3.65f, hard[1] * 1e-4f);

    // Without the device's soft filtering the bias stays as it is.
    GetGraphicsCaps().shaderCapabilities &= ~(1u << 7);
    EXPECT_NEAR(normalBiases(true)[1], hard[1], hard[1] * 1e-4f);
}

// The light's bias is positive, so a negative x can only come from the reversed depth flag. Stereo
// mode and both keywords are switched on beforehand to show that they survive the draw, and a
// keyword never enabled here must not be left behind.
TEST_F(ShadowMapRenderingTest, SpotLightBiasIsNegatedOnAReversedDepthDeviceAndStereoStateComesBack)
{
    m_Context.keywords.Enable(kShaderKeywordStereoInstancingOn);
    m_Context.keywords.Enable(kShaderKeywordShadowsScreen);
    m_Device->SetSinglePassStereo(2);
    ShadowMapJobHeader* header = MakeHeader(kLightSpot, 512, 512, 1);
    header->reversedDepth = 1;
    AddCaster(*header, 0.0f, -10.0f);
    ASSERT_NE(Draw(*header), nullptr);
    ASSERT_EQ(CasterDraws().size(), 1u);
    EXPECT_LT(CasterDraws()[0].shadowBias.x, 0.0f);
    EXPECT_EQ(m_Device->GetSinglePassStereoMode(), 2);
    EXPECT_TRUE(m_Context.keywords.IsEnabled(kShaderKeywordStereoInstancingOn));
    EXPECT_TRUE(m_Context.keywords.IsEnabled(kShaderKeywordShadowsScreen));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(kShaderKeywordLODFadeCrossfade));
    m_Device->SetSinglePassStereo(0);
    header->Release();
}

// A map without casters must still be cleared, or receivers would sample whatever the pooled
// texture held before.
TEST_F(ShadowMapRenderingTest, WithoutCastersTheMapIsStillClearedAndNoJobRuns)
{
    ShadowMapJobHeader* empty = MakeHeader(kLightPoint, 128, 128, 1);
    // Reset just before Draw, so the count covers both the set-up and the drawing.
    m_Device->jobsRun = 0;
    ASSERT_NE(Draw(*empty), nullptr);
    EXPECT_EQ(m_ShadowDevice->clearFaces.size(), 6u);
    EXPECT_EQ(m_Device->jobsRun, 0);
    empty->Release();
}
