/*
 * Checks shadow map sizing, cascade splits, the cascade atlas layout and the conditions for
 * drawing shadows, mostly with tables of inputs and expected results. The sizing tests share a
 * fixture with generous device limits and a 1920 x 1080 view; a test that needs tighter limits
 * writes them to the global graphics caps before it calls the code. The last test drives the caps
 * and two scoped managers, so each of its rows has to set every input it depends on.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMaps.h"

#include <gtest/gtest.h>

#include <climits>

#include "Runtime/Camera/Lighting/Shadows/CameraShadowCullInfo.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
// Texture limits start at the largest map size, so a result below 16384 comes from the view, the
// light rectangle, the memory figure or a limit the test lowers itself.
class ShadowMapSizeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 16384;
        caps.maxCubeMapSize = 16384;
        caps.videoMemoryMB = 1024.0f;
        m_CullInfo.pixelWidth = 1920.0f;
        m_CullInfo.pixelHeight = 1080.0f;
    }

    // Constructed before SetUp writes the global caps and destroyed after the test body, so its
    // lifetime spans every change made to them here.
    ScopedCaps m_Caps;
    CameraShadowCullInfo m_CullInfo;
};

// The limit depends on the shift as well as on memory: at 256 MB the unshifted directional map
// stops at 2048, yet shift 2 gives 1024 although 8192 >> 2 is 2048. A custom size ignores the
// shift: 20 with shift 3 still rounds up to 32.
TEST_F(ShadowMapSizeTest, FollowsTheViewOrTheLightRectangleCappedByMemory)
{
    struct Case { int32_t type; float rectangle; int32_t shift; int32_t custom; float memoryMB; int32_t expected; };
    // A 1920 x 1080 camera; rectangle is the light's screen rectangle in viewport units.
    const Case cases[] = {
        {kLightDirectional, 0.0f, 0, -1, 1024.0f, 4096},   // 1920 x 3.8 = 7296 -> 8192, capped
        {kLightDirectional, 0.0f, 0, -1, 256.0f, 2048},
        {kLightDirectional, 0.0f, 2, -1, 1024.0f, 2048},   // 8192 >> 2
        {kLightDirectional, 0.0f, 2, -1, 256.0f, 1024},
        {kLightDirectional, 0.0f, 3, -1, 479.0f, 1024},
        {kLightPoint, 100.0f / 1920.0f, 0, -1, 1024.0f, 128},
        {kLightPoint, 100.0f / 1920.0f, 3, -1, 1024.0f, 16},  // the minimum
        {kLightSpot, 100.0f / 1920.0f, 0, -1, 1024.0f, 256},
        {kLightSpot, 1.0f, 0, -1, 1024.0f, 2048},
        {kLightSpot, 1.0f, 0, -1, 256.0f, 1024},
        {kLightPoint, 1.0f, 0, -1, 1024.0f, 1024},
        {kLightPoint, 1.0f, 0, -1, 256.0f, 512},
        {kLightDirectional, 0.0f, 0, 3000, 256.0f, 4096},  // custom: only the device caps it
        {kLightPoint, 0.0f, 3, 20, 1024.0f, 32},
        {kLightDirectional, 0.0f, 0, 1, 1024.0f, 32},
        {kLightArea, 1.0f, 0, 3000, 1024.0f, 128},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " shift " << c.shift << " custom " << c.custom << " memory " << c.memoryMB);
        GetGraphicsCaps().videoMemoryMB = c.memoryMB;
        // The height comes out as half the width in pixels: 100 / 1920 of the view is 100 pixels
        // wide and 50 high. The width is therefore the longer side in every row.
        const Vector2f rectangle(c.rectangle, c.rectangle * 1920.0f / 1080.0f * 0.5f);
        EXPECT_EQ(ComputeShadowMapSize(m_CullInfo, c.type, rectangle, c.shift, c.custom), c.expected);
    }
}

// 3000 would round up to 4096, so 2048 and 512 can only come from the device limits. The area
// light keeps its 16384 limit although both device limits were lowered.
TEST_F(ShadowMapSizeTest, DeviceLimitsCapEvenCustomSizes)
{
    GetGraphicsCaps().maxRenderTextureSize = 2048;
    GetGraphicsCaps().maxCubeMapSize = 512;
    EXPECT_EQ(ComputeShadowMapSize(m_CullInfo, kLightDirectional, Vector2f(0.0f, 0.0f), 0, 3000), 2048);
    EXPECT_EQ(ComputeShadowMapSize(m_CullInfo, kLightSpot, Vector2f(0.0f, 0.0f), 0, 3000), 2048);
    EXPECT_EQ(ComputeShadowMapSize(m_CullInfo, kLightPoint, Vector2f(0.0f, 0.0f), 0, 3000), 512);
    EXPECT_EQ(ComputeShadowMapSizeLimit(kLightArea, -1, 0), 16384);
}

TEST_F(ShadowMapSizeTest, HugeCustomResolutionsStayAtTheLargestMap)
{
    // Rounding 2^31 + 1 up would overflow; the size is taken as the largest map first.
    for (int32_t custom : {16385, 1 << 30, (1 << 30) + 1, INT32_MAX})
    {
        // 16385 is the first size past the largest map and would round up to 32768; the other
        // values sit at and above 2^30, where doubling no longer fits in int32_t.
        EXPECT_EQ(ComputeShadowMapSize(m_CullInfo, kLightDirectional, Vector2f(0.0f, 0.0f), 0, custom), 16384) << custom;
        EXPECT_EQ(ComputeShadowMapSize(m_CullInfo, kLightPoint, Vector2f(0.0f, 0.0f), 0, custom), 16384) << custom;
    }
}

// One row of the count test: the quality level asks for qualityCascades, and expectedCount is what
// remains after the light type, the camera and the tier have had their say.
struct CascadeCase
{
    int32_t lightType;
    bool orthographic;
    bool tierCascades;
    int32_t qualityCascades;
    int32_t expectedCount;
};

TEST(ShadowCascadeSplits, CountComesFromQualityOnlyForPerspectiveDirectionalLightsWithTierCascades)
{
    const CascadeCase cases[] = {
        {kLightDirectional, false, true, 4, 4},
        {kLightDirectional, false, false, 4, 1},
        {kLightDirectional, false, true, 2, 2},
        {kLightDirectional, true, true, 4, 1},
        {kLightSpot, false, true, 4, 1},
        {kLightPoint, false, true, 2, 1},
    };
    for (const CascadeCase& c : cases)
    {
        CameraShadowCullInfo info;
        info.orthographic = c.orthographic ? 1 : 0;
        info.shadowNearDistance = 0.3f;
        info.shadowDistance = 20.0f;
        QualitySetting quality;
        quality.shadowCascades = c.qualityCascades;
        const ShadowCascadeSplits splits = ComputeShadowCascadeSplits(c.lightType, info, quality, c.tierCascades);
        EXPECT_EQ(splits.count, c.expectedCount) << "type " << c.lightType << " ortho " << c.orthographic << " tier " << c.tierCascades;
        // Exact comparison is deliberate: the first and last entries must be the near and shadow
        // distances themselves, not values rebuilt from fractions with rounding error.
        EXPECT_EQ(splits.distances[0], 0.3f);
        EXPECT_EQ(splits.distances[splits.count], 20.0f);
        EXPECT_EQ(splits.fractions[splits.count], 1.0f);
    }
}

TEST(ShadowCascadeSplits, InnerSplitsFollowTheQualityFractionsAndTheSeriesContinues)
{
    CameraShadowCullInfo info;
    info.shadowNearDistance = 0.3f;
    info.shadowDistance = 20.0f;
    QualitySetting quality;
    quality.shadowCascades = 2;
    // The range is 20 - 0.3 = 19.7, so this fraction puts the inner split at 0.3 + 8 = 8.3. Past
    // the end the series gives 20 x 1.01 = 20.2, then 20.2 x 1.01 = 20.402.
    quality.shadowCascade2Split = 8.0f / 19.7f;
    const ShadowCascadeSplits two = ComputeShadowCascadeSplits(kLightDirectional, info, quality, true);
    const float expected[5] = {0.3f, 8.3f, 20.0f, 20.2f, 20.402f};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(two.distances[i], expected[i], 1e-4f) << i;
    EXPECT_NEAR(two.fractions[3], 1.01f, 1e-6f);
    EXPECT_NEAR(two.fractions[4], 1.0201f, 1e-6f);

    quality.shadowCascades = 4;
    quality.shadowCascade4Split = Vector3f(0.1f, 0.25f, 0.5f);
    const ShadowCascadeSplits four = ComputeShadowCascadeSplits(kLightDirectional, info, quality, true);
    // The three inner splits work out at 2.27, 5.225 and 10.15.
    EXPECT_NEAR(four.distances[1], 0.3f + 19.7f * 0.1f, 1e-4f);
    EXPECT_NEAR(four.distances[2], 0.3f + 19.7f * 0.25f, 1e-4f);
    EXPECT_NEAR(four.distances[3], 0.3f + 19.7f * 0.5f, 1e-4f);
    EXPECT_EQ(four.distances[4], 20.0f);
}

TEST(ShadowCascadeAtlas, LaysCascadesOutInColumnsThenRows)
{
    // Each row holds the cascade count, then the expected columns and rows. Counts 0, 3 and 7 have
    // no layout of their own and must fall back to one tile.
    const int32_t expected[][3] = {{1, 1, 1}, {2, 2, 1}, {3, 1, 1}, {4, 2, 2}, {0, 1, 1}, {7, 1, 1}};
    for (const auto& row : expected)
    {
        int32_t columns = 0, rows = 0;
        GetShadowCascadeAtlasLayout(row[0], &columns, &rows);
        EXPECT_EQ(columns, row[1]) << row[0];
        EXPECT_EQ(rows, row[2]) << row[0];
    }
}

TEST(ShadowsActive, NeedTheBuildTheDeviceAndTheQualityLevelAndADistanceWhenAsked)
{
    struct Case { const char* what; bool buildShadows; bool comparison; bool cubeTargets; int32_t shadows; float distance; bool requireDistance; bool active; };
    const Case cases[] = {
        {"all on", true, true, true, 2, 20.0f, true, true},
        {"hard only", true, true, true, 1, 20.0f, true, true},
        {"no distance, asked for", true, true, true, 2, 0.0f, true, false},
        {"no distance, not asked for", true, true, true, 2, 0.0f, false, true},
        {"quality off", true, true, true, 0, 20.0f, false, false},
        {"build without shadows", false, true, true, 2, 20.0f, false, false},
        {"no comparison sampling", true, false, true, 2, 20.0f, false, false},
        {"no cube-map targets", true, true, false, 2, 20.0f, false, false},
    };
    ScopedCaps savedCaps;
    ScopedManager<BuildSettings, kBuildSettingsSlot> build;
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    quality.Get().Reset();
    // Taken after Reset, because the index and the level it selects are read from the state Reset
    // leaves. The loop then writes through this reference to the current level.
    QualitySetting& level = quality.Get().m_QualitySettings[quality.Get().m_CurrentQuality];
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 4096;
    for (const Case& c : cases)
    {
        build.Get().hasShadows = c.buildShadows;
        // All entries get the same value, so the result does not hinge on which of them the
        // support check reads.
        for (bool& sampler : caps.hasShadowSamplers)
            sampler = c.comparison;
        caps.hasCubeRenderTextures = c.cubeTargets;
        level.shadows = c.shadows;
        level.shadowDistance = c.distance;
        // Device support must not follow the build or the quality level: the rows that turn those
        // off still expect true here.
        EXPECT_EQ(DeviceSupportsShadows(), c.comparison && c.cubeTargets) << c.what;
        EXPECT_EQ(AreShadowsActive(c.requireDistance), c.active) << c.what;
    }
}
}
