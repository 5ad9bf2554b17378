#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowSetupJob.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
Vector4f CascadeVector(const GfxDevice& device, const char* name)
{
    return device.GetBuiltinParamValues().vectors[GetBuiltinVectorIndex(name)];
}

void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    EXPECT_NEAR(actual.w, expected.w, 1e-4f);
}

ShadowMapResult TwoCascadeMap()
{
    ShadowMapResult map;
    map.cascadeCount = 2;
    map.splitDistances = Vector4f(0.3f, 8.3f, 20.0f, 20.2f);
    map.lastSplitDistance = 20.402f;
    Matrix4x4f first = Matrix4x4f::identity, second = Matrix4x4f::identity;
    first.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    second.SetScale(Vector3f(0.125f, 0.125f, 0.125f));
    map.worldToShadow[0] = first;
    map.worldToShadow[1] = second;
    map.worldToShadow[2] = map.worldToShadow[3] = GetNowhereWorldToShadow(false);
    for (int i = 0; i < 4; ++i)
        map.splitSpheres[i] = Vector4f(float(i), 0.0f, 0.0f, float(i + 1) * 10.0f);
    return map;
}

TEST(CascadeShaderConstants, SplitsSpheresAndScalesDescribeTheCascades)
{
    GfxDeviceNull device;
    ShaderPassContext context;
    context.keywords.Enable(kShaderKeywordShadowsSingleCascade);
    const ShadowMapResult map = TwoCascadeMap();
    SetCascadeShaderConstants(device, map, context);
    ExpectVector(CascadeVector(device, "_LightSplitsNear"), Vector4f(0.3f, 8.3f, 20.0f, 20.2f));
    ExpectVector(CascadeVector(device, "_LightSplitsFar"), Vector4f(8.3f, 20.0f, 20.2f, 20.402f));
    ExpectVector(CascadeVector(device, "vorel_ShadowSplitSpheres2"), map.splitSpheres[2]);
    ExpectVector(CascadeVector(device, "vorel_ShadowSplitSqRadii"), Vector4f(10.0f, 20.0f, 30.0f, 40.0f));
    const Vector4f scales = CascadeVector(device, "vorel_ShadowCascadeScales");
    EXPECT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 4.0f, 1e-3f);
    // Against the nowhere matrices the ratios are huge, but finite.
    EXPECT_GT(scales.z, 1e4f);
    EXPECT_TRUE(std::isfinite(scales.w));
    const Matrix4x4f& second = device.GetBuiltinParamValues().matrices[GetBuiltinMatrixIndex("vorel_WorldToShadow1")];
    EXPECT_EQ(second.Get(0, 0), 0.125f);
    EXPECT_FALSE(context.keywords.IsEnabled(kShaderKeywordShadowsSingleCascade));

    ShadowMapResult single = map;
    single.cascadeCount = 1;
    SetCascadeShaderConstants(device, single, context);
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordShadowsSingleCascade));
}

TEST(ShadowKeywordsClear, TurnsOffEveryShadowKeywordAndNothingElse)
{
    ShaderPassContext context;
    for (int32_t keyword = kShaderKeywordPointCookie; keyword <= kShaderKeywordLightmapOn; ++keyword)
        context.keywords.Enable(keyword);
    ClearShadowKeywords(context);
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordPointCookie));
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLightmapOn));
    for (int32_t keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSingleCascade; ++keyword)
        EXPECT_FALSE(context.keywords.IsEnabled(keyword)) << ShaderKeyword::GetName(keyword);
}

TEST(ShadowSoftFilter, NeedsBothBuildFlagsSoftQualityAndADistance)
{
    struct Case { bool hasShadows; bool hasSoft; int32_t quality; float distance; bool expected; };
    const Case cases[] = {
        {true, true, 2, 50.0f, true},
        {true, true, 1, 50.0f, false},    // hard shadows only
        {true, true, 2, 0.0f, false},
        {false, true, 2, 50.0f, false},
        {true, false, 2, 50.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsShadowSoftFilterAllowed(c.hasShadows, c.hasSoft, c.quality, c.distance), c.expected) << c.hasShadows << c.hasSoft << c.quality << " " << c.distance;
}
}
