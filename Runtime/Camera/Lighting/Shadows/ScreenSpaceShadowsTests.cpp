/*
 * Checks the constants and keywords that shadow receivers rely on, the choice of collect pass, the
 * hand-over of temporary buffers when a screen-space mask is collected, and the viewport outlines
 * that limit the collect. The constants test runs on a null device and reads back what was stored
 * in its built-in parameters. Tests that need a camera or shaders use the RenderPassTest fixture
 * and assemble small shaders in memory. The area test projects world points with the matrix it
 * also gives to the function, then asks whether a returned polygon holds them.
 */
#include "Runtime/Camera/Lighting/Shadows/ScreenSpaceShadows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowSetupJob.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"
#include "Runtime/Utilities/LogOnce.h"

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

// A map with two real cascades and two unused ones. The sphere of cascade i has i as its x and (i
// + 1) * 10 as its w, so a mixed-up index shows in the result.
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
    // Set beforehand so that the test proves two cascades switch the keyword off, not merely that
    // it was never on.
    context.keywords.Enable(kShaderKeywordShadowsSingleCascade);
    const ShadowMapResult map = TwoCascadeMap();
    SetCascadeShaderConstants(device, map, context);
    ExpectVector(CascadeVector(device, "_LightSplitsNear"), Vector4f(0.3f, 8.3f, 20.0f, 20.2f));
    // Each far distance is the next cascade's near distance, so this is the near vector shifted by
    // one place, with lastSplitDistance, 20.402, filling the last component.
    ExpectVector(CascadeVector(device, "_LightSplitsFar"), Vector4f(8.3f, 20.0f, 20.2f, 20.402f));
    ExpectVector(CascadeVector(device, "vorel_ShadowSplitSpheres2"), map.splitSpheres[2]);
    // The w components of the split spheres arrive unchanged. They already hold squared radii;
    // squaring them again would give 100 instead of 10 for the first.
    ExpectVector(CascadeVector(device, "vorel_ShadowSplitSqRadii"), Vector4f(10.0f, 20.0f, 30.0f, 40.0f));
    const Vector4f scales = CascadeVector(device, "vorel_ShadowCascadeScales");
    EXPECT_EQ(scales.x, 1.0f);
    // The ratio of the first cascade's scale to the second's: 0.5 / 0.125 = 4.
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
    // Relies on the keyword numbers being consecutive. The two ends, point cookie and lightmap,
    // are not shadow keywords and serve as neighbours that must survive the clear.
    for (int32_t keyword = kShaderKeywordPointCookie; keyword <= kShaderKeywordLightmapOn; ++keyword)
        context.keywords.Enable(keyword);
    context.keywords.Enable(GetCubeShadowInColourKeyword());
    ClearShadowKeywords(context);
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordPointCookie));
    EXPECT_TRUE(context.keywords.IsEnabled(kShaderKeywordLightmapOn));
    for (int32_t keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSingleCascade; ++keyword)
        EXPECT_FALSE(context.keywords.IsEnabled(keyword)) << ShaderKeyword::GetName(keyword);
    EXPECT_FALSE(context.keywords.IsEnabled(GetCubeShadowInColourKeyword()));
}

// Exactly one of "SHADOWS_DEPTH", "SHADOWS_SCREEN" and "SHADOWS_CUBE" is on: the screen-space
// mask wins over the light's type; soft shadows only where the filter is allowed, split spheres
// only for a stable-fit directional light with shadows.
TEST(ShadowKeywordsSet, OneReceiverKindSoftWhereAllowedSpheresForStableDirectionalLights)
{
    // Shadow type 2 asks for soft shadows and 1 for hard ones; projection 1 is the stable fit. The
    // last three fields are the expected state.
    struct Case { int32_t lightType; int32_t shadowType; int32_t projection; bool screen; bool softAllowed; int32_t kind; bool soft; bool spheres; };
    // The first point light asks for soft shadows but may not filter them, so it ends up hard; the
    // second has a mask, so it gets the screen keyword instead of the cube one. The spot light has
    // projection 1 yet no spheres.
    const Case cases[] = {
        {kLightDirectional, 2, 1, true, true, kShaderKeywordShadowsScreen, true, true},
        {kLightDirectional, 1, 0, false, true, kShaderKeywordShadowsDepth, false, false},
        {kLightPoint, 2, 1, false, false, kShaderKeywordShadowsCube, false, false},
        {kLightPoint, 1, 1, true, true, kShaderKeywordShadowsScreen, false, false},
        {kLightSpot, 2, 1, false, true, kShaderKeywordShadowsDepth, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "light " << c.lightType << ", shadows " << c.shadowType << ", screen " << c.screen);
        ShaderPassContext context;
        // Starting with these keywords on catches a call that enables the right ones but leaves
        // stale ones from an earlier light.
        for (int32_t keyword = kShaderKeywordShadowsDepth; keyword <= kShaderKeywordShadowsSplitSpheres; ++keyword)
            context.keywords.Enable(keyword);
        SetShadowKeywords(context, c.lightType, c.shadowType, c.projection, c.screen, c.softAllowed);
        for (int32_t keyword : {kShaderKeywordShadowsDepth, kShaderKeywordShadowsScreen, kShaderKeywordShadowsCube})
            EXPECT_EQ(context.keywords.IsEnabled(keyword), keyword == c.kind) << ShaderKeyword::GetName(keyword);
        EXPECT_EQ(context.keywords.IsEnabled(kShaderKeywordShadowsSoft), c.soft);
        EXPECT_EQ(context.keywords.IsEnabled(kShaderKeywordShadowsSplitSpheres), c.spheres);
    }
}

TEST(ShadowSoftFilter, NeedsBothBuildFlagsSoftQualityAndADistance)
{
    struct Case { bool hasShadows; bool hasSoft; int32_t quality; float distance; bool expected; };
    // The first row meets the conditions; each later row changes a single input, so a failure
    // points at one condition.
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

// A collect shader whose passes carry these "ShadowmapFilter" values (null: untagged).
Shader* MakeCollectShader(std::initializer_list<const char*> filters)
{
    // The parsed form is filled in first and the runtime shader is then created from it, so passes
    // have to be added before that call. The caller must destroy the result.
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    SerializedShader& parsed = *shader->GetParsedForm();
    parsed.m_Name = "Test/Collect";
    SerializedSubShader subShader;
    // Pass indices follow the order of the list, which lets the tests expect an index. An empty
    // list leaves a subshader without passes.
    for (const char* filter : filters)
    {
        SerializedPass pass;
        if (filter != nullptr)
            pass.m_State.m_Tags.Add(ShaderTagID::Intern("ShadowmapFilter"), ShaderTagID::Intern(filter));
        // The bits name the program slots in use, (1 << 1) | (1 << 2) = 6, and have to agree with
        // slots 1 and 2, which get a subprogram below.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
        pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
        subShader.m_Passes.push_back(pass);
    }
    parsed.m_SubShaders.push_back(subShader);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}
}

TEST_F(RenderPassTest, ScreenSpaceShadowPassIsTheTaggedSoftOrInverseProjectionPassOrTheFirst)
{
    // The list order gives the expected indices: 0 untagged, 1 soft, 2 soft with inverse
    // projection, 3 hard with inverse projection.
    Shader* full = MakeCollectShader({nullptr, "PCF_SOFT", "PCF_SOFT_FORCE_INV_PROJECTION_IN_PS", "HardShadow_FORCE_INV_PROJECTION_IN_PS"});
    Shader* softOnly = MakeCollectShader({nullptr, "PCF_SOFT"});
    struct Case { Shader* shader; bool soft; bool inverse; int32_t pass; };
    const Case cases[] = {
        {full, false, false, 0},
        {full, true, false, 1},
        {full, true, true, 2},
        {full, false, true, 3},
        {softOnly, true, true, 1},    // no inverse-projection soft pass: the plain soft one
        {softOnly, false, true, 0},   // no hard inverse-projection pass
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseScreenSpaceShadowPass(*c.shader, c.soft, c.inverse), c.pass) << (c.shader == full ? "full" : "soft only") << c.soft << c.inverse;
    Object::DestroySingleObject(full);
    Object::DestroySingleObject(softOnly);
}

TEST_F(RenderPassTest, ScreenSpaceShadowsWithoutTheSettingWarnOnceAndGiveTheShadowMapBack)
{
    Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    SharedLightData* light = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
    RenderBufferManager& buffers = GetRenderBufferManager();
    // The warning is given once per history, so an entry left by another test would suppress it
    // and make the count 0.
    ClearLogOnceHistory();
    LogRecorder log;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // A new map is taken on each round, because the collect call gives its map back to the
        // pool even when it fails, and the old pointer must not be used again.
        RenderTexture* shadowMap = buffers.GetTempBuffer(64, 64, 16, 0, RenderBufferManager::kReadWriteLinear, 0, 1);
        ASSERT_NE(shadowMap, nullptr);
        // Counted after the map is lent, so lent - 1 means that one buffer has come back and no
        // mask stayed out in its place.
        const uint32_t lent = buffers.GetLentCount();
        EXPECT_EQ(CollectScreenSpaceShadows(*camera, *light, shadowMap, 2, 1, m_Context, 32), nullptr);
        EXPECT_EQ(buffers.GetLentCount(), lent - 1);
    }
    EXPECT_EQ(log.WithPrefix("Screenspace cascaded shadow map support is disabled in graphics settings").size(), 1u);
    // Receivers are left as they were: the light draws unshadowed.
    EXPECT_FALSE(m_Context.keywords.IsEnabled(kShaderKeywordShadowsScreen));
    light->Release();
    Object::DestroySingleObject(camera);
}


TEST_F(RenderPassTest, ScreenSpaceShadowsStopWhenTheSettingSwitchesToAShaderWithoutPasses)
{
    Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    SharedLightData* light = NewObjectWithLabel<SharedLightData>(kMemTempAlloc, kMemTempAlloc);
    Shader* usable = MakeCollectShader({nullptr});
    // A valid shader object whose subshader has no passes, so the setting holds a shader but there
    // is nothing to draw with.
    Shader* noPasses = MakeCollectShader({});
    RenderBufferManager& buffers = GetRenderBufferManager();
    {
        // This scope ends before the shaders are destroyed, so the settings do not outlive the
        // shader they refer to.
        ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
        BuiltinShaderSettings& setting = graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows);
        setting.m_Mode = 1;
        // The collect material is made on the usable shader, then kept on it after the switch, when
        // the collect is skipped as with the setting off.
        struct Case { Shader* shader; bool collects; };
        const Case cases[] = { {usable, true}, {noPasses, false}, {usable, true} };
        for (const Case& c : cases)
        {
            setting.m_Shader = PPtr<Shader>(c.shader);
            // Cleared on each round so that the warning count belongs to this row alone: 0 when it
            // collects, 1 when it is skipped.
            ClearLogOnceHistory();
            LogRecorder log;
            RenderTexture* shadowMap = buffers.GetTempBuffer(64, 64, 16, 0, RenderBufferManager::kReadWriteLinear, 0, 1);
            ASSERT_NE(shadowMap, nullptr);
            // A successful collect leaves this keyword on in the shared context; without the reset
            // the second row would see the first row's state.
            m_Context.keywords.Disable(kShaderKeywordShadowsScreen);
            RenderTexture* mask = CollectScreenSpaceShadows(*camera, *light, shadowMap, 2, 1, m_Context, 32);
            // Receivers sample the mask only after a collect.
            EXPECT_EQ(m_Context.keywords.IsEnabled(kShaderKeywordShadowsScreen), c.collects) << (c.shader == usable ? "usable" : "no passes");
            EXPECT_EQ(log.WithPrefix("Screenspace cascaded shadow map support is disabled in graphics settings").size(), c.collects ? 0u : 1u);
            if (mask != nullptr)
                buffers.ReleaseTempBuffer(mask);
        }
    }
    Object::DestroySingleObject(usable);
    Object::DestroySingleObject(noPasses);
    light->Release();
    Object::DestroySingleObject(camera);
}

namespace
{
// Where the camera of the area tests (at the origin, looking down -z, a 90 degree square view)
// shows the point, in its viewport.
Vector2f ViewportPoint(const Matrix4x4f& worldToClip, const Vector3f& point)
{
    const Vector4f clip(worldToClip.Get(0, 0) * point.x + worldToClip.Get(0, 1) * point.y + worldToClip.Get(0, 2) * point.z + worldToClip.Get(0, 3),
        worldToClip.Get(1, 0) * point.x + worldToClip.Get(1, 1) * point.y + worldToClip.Get(1, 2) * point.z + worldToClip.Get(1, 3), 0.0f,
        worldToClip.Get(3, 0) * point.x + worldToClip.Get(3, 1) * point.y + worldToClip.Get(3, 2) * point.z + worldToClip.Get(3, 3));
    // In this view w is the distance ahead of the camera, so (1.5, 1.5, -19) gives 0.5 + 0.5 * 1.5
    // / 19, about 0.54, on both axes. Points must lie in front of the camera, where w is positive.
    return Vector2f(0.5f + 0.5f * clip.x / clip.w, 0.5f + 0.5f * clip.y / clip.w);
}

bool InsideAny(const dynamic_array<ViewportPolygon>& areas, const Vector2f& point)
{
    for (const ViewportPolygon& polygon : areas)
    {
        // Without this start value an empty polygon would run no edge test and count as holding
        // the point.
        bool inside = polygon.count >= 3;
        for (int32_t i = 0; i < polygon.count && inside; ++i)
        {
            const Vector2f& a = polygon.points[i];
            const Vector2f& b = polygon.points[(i + 1) % polygon.count];
            // The cross product is positive when the point is left of the edge from a to b, the
            // inner side of a counter-clockwise polygon. Zero passes, so points on the outline are
            // inside. An outline wound the other way would fail here.
            inside = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x) >= 0.0f;
        }
        if (inside)
            return true;
    }
    return false;
}
}

// The light runs down -z onto a wall of receivers 20 units ahead of the camera: a caster's area
// holds the caster and its shadow on the wall and no lit part of the wall between or beside the
// casters; overlapping casters share one area, a caster out of view has none, and one reaching
// the camera's plane takes the whole viewport.
TEST(ShadowedViewportAreas, HoldEachCastersShadowOnTheReceiversAndNoLitPartBetween)
{
    Matrix4x4f worldToClip;
    // With a 90 degree square view a point is within the sides when |x| and |y| are at most its
    // distance ahead, so the cases can be checked by hand.
    worldToClip.SetPerspective(90.0f, 1.0f, 0.1f, 100.0f);
    const MinMaxAABB receivers(Vector3f(-10.0f, -10.0f, -20.0f), Vector3f(10.0f, 10.0f, -19.0f));
    const Vector3f down(0.0f, 0.0f, -1.0f);
    // Its centre, 5.5 units ahead, shows at 0.5 + 0.5 * 1.5 / 5.5, about 0.64, and its shadow on
    // the wall at about 0.54, so the area has to stretch between the two.
    const MinMaxAABB caster(Vector3f(1.0f, 1.0f, -6.0f), Vector3f(2.0f, 2.0f, -5.0f));
    struct Case
    {
        const char* name;
        std::vector<MinMaxAABB> casters;
        size_t areas;
        std::vector<Vector3f> shadowed;   // points that must lie in an area
        std::vector<Vector3f> lit;        // points that must not
    };
    // The caster out of view has x = 50 at 6 units ahead, where the view ends at x = 6. The last
    // caster spans z = -1 to 1, so it lies partly behind the camera and points towards opposite
    // corners of the wall must be covered.
    const Case cases[] = {
        {"one caster", {caster}, 1, {{1.5f, 1.5f, -5.5f}, {1.5f, 1.5f, -19.0f}, {1.05f, 1.95f, -19.0f}}, {{-5.0f, -5.0f, -19.0f}, {6.0f, 1.5f, -19.0f}}},
        {"overlapping casters", {caster, MinMaxAABB(Vector3f(1.5f, 1.2f, -6.0f), Vector3f(2.5f, 2.2f, -5.0f))}, 1, {{2.4f, 2.1f, -19.0f}, {1.5f, 1.5f, -19.0f}},
            {{-5.0f, -5.0f, -19.0f}}},
        {"casters apart", {caster, MinMaxAABB(Vector3f(-8.0f, 1.0f, -6.0f), Vector3f(-7.0f, 2.0f, -5.0f))}, 2, {{1.5f, 1.5f, -19.0f}, {-7.5f, 1.5f, -19.0f}},
            {{-3.0f, 1.5f, -19.0f}}},
        {"caster out of view", {MinMaxAABB(Vector3f(50.0f, 1.0f, -6.0f), Vector3f(51.0f, 2.0f, -5.0f))}, 0, {}, {{1.5f, 1.5f, -19.0f}}},
        {"caster across the camera's plane", {MinMaxAABB(Vector3f(1.0f, 1.0f, -1.0f), Vector3f(2.0f, 2.0f, 1.0f))}, 1, {{-9.0f, -9.0f, -19.0f}, {9.0f, 9.0f, -19.0f}}, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<ViewportPolygon> areas(kMemTempAlloc);
        ShadowedViewportAreas(worldToClip, down, receivers, c.casters.data(), c.casters.size(), 0.1f, areas);
        EXPECT_EQ(areas.size(), c.areas) << c.name;
        for (const Vector3f& point : c.shadowed)
            EXPECT_TRUE(InsideAny(areas, ViewportPoint(worldToClip, point))) << c.name << " at " << point.x << " " << point.y << " " << point.z;
        for (const Vector3f& point : c.lit)
            EXPECT_FALSE(InsideAny(areas, ViewportPoint(worldToClip, point))) << c.name << " at " << point.x << " " << point.y << " " << point.z;
    }
}
