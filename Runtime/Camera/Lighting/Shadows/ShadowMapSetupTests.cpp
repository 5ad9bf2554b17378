/*
 * Runs BeginShadowMapSetup on a small culled scene and checks the header it returns, or that it
 * returns null without logging. The fixture sets generous device limits and known quality values,
 * and each test then changes the settings, capabilities or casters it is about. A test adds its
 * light first, then its casters, which starts the culling, and then calls Begin, which waits for
 * the set-up job so that the header can be read. Headers that come back are released by the test.
 * The callback test records its calls in a static, because the callbacks are plain function
 * pointers.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Camera/Culling/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Lighting/Shadows/ShadowMapJobHeader.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"
#include "Runtime/Testing/Rendering/ShadowCullingScene.h"

namespace
{
// A caster whose node has one material slot drawn with its shader.
class CasterRenderer : public IntermediateRenderer
{
public:
    CasterRenderer(Shader* shader, const Vector3f& centre) : m_Shader(shader)
    {
        m_WorldMatrix.SetTranslate(centre);
        m_WorldAABB = AABB(centre, Vector3f(1.0f, 1.0f, 1.0f));
    }

    // Fills the queue slot chosen by the caller and returns that same index. The material array
    // comes from the context's allocator, whereas the shared material data is a separate object
    // made anew on each call.
    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context) override
    {
        RenderNode& node = queue.nodes[context.nodeIndex];
        FlattenBasicData(node, 0.0f);
        node.materialCount = 1;
        node.materials = static_cast<RenderNodeMaterial*>(AllocateRenderNodeData(*context.allocator, sizeof(RenderNodeMaterial)));
        SharedMaterialData* data = NewObjectWithLabel<SharedMaterialData>(kMemMaterial, kMemMaterial);
        data->shader = m_Shader;
        node.materials[0] = RenderNodeMaterial { data, -1, 1 };
        return context.nodeIndex;
    }

private:
    Shader* m_Shader;
};

// A 1920 x 1080 camera's culled scene with shadow casters in view, the device able to render
// every kind of shadow map, and graphics memory to spare.
class ShadowMapSetupTest : public RenderPassTest
{
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        m_Quality.Get().Reset();
        // Taken after the reset, so the reference is to the level that is current once the
        // defaults are back.
        QualitySetting& level = Quality();
        level.shadows = 2;
        // Resolution 3 gives a shift of 0, so the expected sizes below are not scaled down.
        level.shadowResolution = 3;
        level.shadowProjection = 1;
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = caps.maxCubeMapSize = 16384;
        // Above the 480 MB threshold, which selects the larger memory limits: 4096 for a
        // directional map at shift 0 and 1024 for a point light.
        caps.videoMemoryMB = 1024.0f;
        caps.hasCubeRenderTextures = true;
        for (bool& native : caps.hasShadowSamplers)
            native = true;
        m_Caster = MakeShader({"FORWARDBASE", "SHADOWCASTER"}, "Opaque");
    }

    // Returns a reference into the live settings, so a change made through it is seen by the next
    // Begin.
    QualitySetting& Quality() { return m_Quality.Get().m_QualitySettings[m_Quality.Get().m_CurrentQuality]; }
    TierGraphicsSettings& Tier() { return m_Graphics.Get().GetTierSettings(GetGraphicsCaps().activeTier); }

    // Casters at these points, culled for the scene's light.
    void AddCasters(std::initializer_list<Vector3f> centres)
    {
        for (const Vector3f& centre : centres)
        {
            // The scene is given raw pointers. Holding each renderer through a unique_ptr keeps
            // its address fixed when the vector grows.
            m_Renderers.push_back(std::make_unique<CasterRenderer>(m_Caster, centre));
            m_Culled.Add(kRendererListDynamic, m_Renderers.back().get(), centre);
        }
        m_Culled.PublishLists();
        // The range covers the shadowed lights present at this moment, so a light has to be added
        // before its casters or it would not be culled.
        ScheduleShadowCasterCullingRange(0, m_Culled.results.shadowedLights.size(), m_Culled.results);
    }

    // The set-up with its job done, or null.
    ShadowMapJobHeader* Begin(const CulledLightRecord& light)
    {
        // The receiver bounds are passed by reference and kept by address in the header; a fixture
        // member outlives the job that uses them.
        ShadowMapJobHeader* header = BeginShadowMapSetup(m_Culled.results, light, m_Receivers);
        if (header != nullptr)
            CompleteJobFence(header->setupFence);
        return header;
    }

    ScopedManager<QualitySettings, kQualitySettingsSlot> m_Quality;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> m_Graphics;
    ShadowCullingScene m_Culled;
    std::vector<std::unique_ptr<CasterRenderer> > m_Renderers;
    MinMaxAABB m_Receivers {Vector3f(-20.0f, -1.0f, -30.0f), Vector3f(20.0f, 1.0f, 0.0f)};
    Shader* m_Caster = nullptr;
};

// Takes the early exits one at a time, with a caster in place throughout so that a lack of casters
// cannot be the reason for the null.
TEST_F(ShadowMapSetupTest, LightsWithoutReceiversRecordsOrCastersGetNoMapAndNothingIsLogged)
{
    const float infinity = std::numeric_limits<float>::infinity();
    CulledLightRecord& light = m_Culled.AddLight(kLightDirectional);
    AddCasters({Vector3f(0.0f, 0.0f, -10.0f)});
    LogRecorder log;
    // Only the minimum corner is infinite here and only the maximum in the next case, which shows
    // that either one alone marks the bounds as empty.
    m_Receivers = MinMaxAABB(Vector3f(infinity, infinity, infinity), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Begin(light), nullptr);
    m_Receivers = MinMaxAABB(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(-infinity, -infinity, -infinity));
    EXPECT_EQ(Begin(light), nullptr);
    // Ordinary bounds again, so the next null can only come from the missing record.
    m_Receivers = MinMaxAABB(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    // A copy is changed, which leaves the scene's own record with its valid index.
    CulledLightRecord unshadowed = light;
    unshadowed.shadowedLightIndex = -1;
    EXPECT_EQ(Begin(unshadowed), nullptr);
    EXPECT_TRUE(log.entries.empty());
}

// The light has receivers and a record, so it passes the early checks and is turned down later,
// because no caster is left to prepare.
TEST_F(ShadowMapSetupTest, ALightWhoseCastersAreAllBeyondTheShadowDistanceGetsNoMap)
{
    CulledLightRecord& light = m_Culled.AddLight(kLightDirectional);
    // The first caster is far along the view; the second is at a depth of only 10 but 50 units up,
    // so it tests more than depth.
    AddCasters({Vector3f(0.0f, 0.0f, -80.0f), Vector3f(0.0f, 50.0f, -10.0f)});
    LogRecorder log;
    EXPECT_EQ(Begin(light), nullptr);
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(ShadowMapSetupTest, DirectionalMapsAreSizedFromTheCameraAndLaidOutByCascades)
{
    struct Case { int32_t cascades; bool tierCascades; bool native; int32_t count; int32_t width; int32_t height; int32_t columns; int32_t rows; int32_t format; };
    // The larger side of 1920 x 1080 times 3.8 is about 7296, above the limit of 2048 * 2, so each
    // map is 4096 wide. Two cascades halve the height to 2048, and four with the tier switch off
    // fall back to one. The last case has no native shadow sampler and so expects the plain depth
    // format, 1.
    const Case cases[] = {
        {4, true, true, 4, 4096, 4096, 2, 2, 3},
        {4, false, true, 1, 4096, 4096, 1, 1, 3},
        {2, true, true, 2, 4096, 2048, 2, 1, 3},
        {1, true, false, 1, 4096, 4096, 1, 1, 1},
    };
    CulledLightRecord& light = m_Culled.AddLight(kLightDirectional);
    AddCasters({Vector3f(0.0f, 0.0f, -10.0f), Vector3f(2.0f, 0.0f, -20.0f)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.cascades << " cascades, tier " << c.tierCascades);
        Quality().shadowCascades = c.cascades;
        Tier().useCascadedShadowMaps = c.tierCascades ? 1 : 0;
        // The depth preference is tied to the native flag only to cover both values: 0 gives
        // depthFormat 1 and 1 gives 2.
        Tier().prefer32BitShadowMaps = c.native ? 0 : 1;
        GetGraphicsCaps().hasShadowSamplers[0] = c.native;
        ShadowMapJobHeader* header = Begin(light);
        // ASSERT leaves the test on a null header, which the checks below would otherwise
        // dereference.
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->splits.count, c.count);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
        EXPECT_EQ(header->atlasColumns, c.columns);
        EXPECT_EQ(header->atlasRows, c.rows);
        EXPECT_EQ(header->format, c.format);
        EXPECT_EQ(header->depthFormat, c.native ? 1 : 2);
        EXPECT_EQ(header->cube, 0);
        EXPECT_EQ(header->casterNodes.m_PreparedCount, 2u);
        // The node count comes from the preparation, but this list is read only after Begin has
        // completed the set-up fence.
        EXPECT_EQ(header->casters.size(), 2u);
        EXPECT_EQ(header->resolutionShift, 0);
        EXPECT_EQ(header->qualityShadows, 2);
        for (int32_t tile = 0; tile < c.count; ++tile)
            EXPECT_EQ(header->tiles[tile].rendered, 1) << tile;
        header->Release();
    }
}

// The third caster lies at z = 10, on the other side of the origin from the first two, and must
// still be kept. With one cascade each mask is just bit 0, so it equals 1.
TEST_F(ShadowMapSetupTest, CloseFitWithOneCascadeDrawsEveryCasterIntoIt)
{
    Quality().shadowProjection = 0;
    CulledLightRecord& light = m_Culled.AddLight(kLightDirectional);
    AddCasters({Vector3f(0.0f, 0.0f, -10.0f), Vector3f(-3.0f, 0.0f, -25.0f), Vector3f(0.0f, 0.0f, 10.0f)});
    ShadowMapJobHeader* header = Begin(light);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->projectionMode, 0);
    ASSERT_EQ(header->casters.size(), 3u);
    for (const ShadowCasterItem& caster : header->casters)
        EXPECT_EQ(caster.cascadeMask, 1u);
    EXPECT_EQ(header->tiles[0].rendered, 1);
    header->Release();
}

TEST_F(ShadowMapSetupTest, PointLightsGetACubeMapTheDeviceCanRenderOrNone)
{
    struct Case { bool cubeTargets; bool nativeCube; bool es; bool rgba8; int32_t format; };
    // All cases set the ES flag, so without a native cube format only the encoded colour format is
    // tried. In the last one native sampling is on but cube targets are off, which shows that the
    // target check comes first. A format of -1 here means that no header is expected.
    const Case cases[] = {
        {true, true, true, true, 3},
        {true, false, true, true, 0},     // depth encoded in colour
        {true, false, true, false, -1},
        {false, true, true, true, -1},
    };
    CulledLightRecord& light = m_Culled.AddLight(kLightPoint, Vector3f(0.0f, 0.0f, -10.0f));
    // A rectangle of 100 x 100 pixels.
    light.screenRects[0][2] = 100.0f / 1920.0f;
    light.screenRects[0][3] = 100.0f / 1080.0f;
    AddCasters({Vector3f(0.0f, 0.0f, -11.0f)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cube targets " << c.cubeTargets << ", native " << c.nativeCube << ", rgba8 " << c.rgba8);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasCubeRenderTextures = c.cubeTargets;
        caps.hasShadowSamplers[1] = c.nativeCube;
        caps.isESLevel = c.es;
        // Entry 8 is the RGBA8 format queried by the set-up; setting or clearing all its bits
        // turns every usage on or off, rendering included.
        caps.formatUsage[8] = c.rgba8 ? ~0u : 0u;
        ShadowMapJobHeader* header = Begin(light);
        if (c.format < 0)
        {
            EXPECT_EQ(header, nullptr);
            continue;
        }
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->format, c.format);
        EXPECT_EQ(header->cube, 1);
        // 100 / 1920 of the width and 100 / 1080 of the height are both 100 pixels, which rounds
        // up to 128, within the 1024 limit.
        EXPECT_EQ(header->width, 128);
        EXPECT_EQ(header->height, 128);
        header->Release();
    }
}

// What the renderer types' shadow callbacks were given during one set-up.
struct TypeCallbackCalls
{
    int32_t notifications = 0;
    int32_t notifiedCasters = 0;
    std::vector<BaseRenderer*> casters;
    Matrix4x4f worldToLight;
    int32_t otherTypeCalls = 0;
};
// Static because the callbacks are plain function pointers: a lambda converts to one only if it
// captures nothing, so the results need a place outside the test.
TypeCallbackCalls s_TypeCalls;

// A renderer type sees the light's caster lists first, then its own casters among them with the
// light's world-to-light matrix; a type without casters is not called, and a type registered
// with nothing again is left out.
TEST_F(ShadowMapSetupTest, RendererTypesSeeTheLightsCastersOfTheirType)
{
    RendererTypeShadowCallbacks own;
    own.notifyCasters = [](const IndexList* lists, const SceneNode* const* nodes) {
        ++s_TypeCalls.notifications;
        // Sums over the lists and counts one without nodes as zero, the same rule the set-up uses
        // to skip it.
        for (int32_t list = 0; list < kRendererListCount; ++list)
            s_TypeCalls.notifiedCasters += nodes[list] != nullptr ? lists[list].size : 0;
    };
    own.castShadows = [](BaseRenderer* const* renderers, size_t count, const CameraShadowCullInfo&, const Matrix4x4f& worldToLight) {
        // Copies the pointers out, since the array passed in is reused and gone after the set-up.
        s_TypeCalls.casters.assign(renderers, renderers + count);
        s_TypeCalls.worldToLight = worldToLight;
    };
    RendererTypeShadowCallbacks other;
    other.castShadows = [](BaseRenderer* const*, size_t, const CameraShadowCullInfo&, const Matrix4x4f&) { ++s_TypeCalls.otherTypeCalls; };
    RegisterRendererTypeShadowCallbacks(kRendererIntermediate, own);
    // Every caster in the scene is an intermediate renderer, so this type has none and its counter
    // must stay at zero.
    RegisterRendererTypeShadowCallbacks(kRendererMesh, other);

    CulledLightRecord& light = m_Culled.AddLight(kLightDirectional);
    AddCasters({Vector3f(0.0f, 0.0f, -10.0f), Vector3f(2.0f, 0.0f, -20.0f)});
    s_TypeCalls = TypeCallbackCalls();
    ShadowMapJobHeader* header = Begin(light);
    ASSERT_NE(header, nullptr);
    header->Release();
    EXPECT_EQ(s_TypeCalls.notifications, 1);
    EXPECT_EQ(s_TypeCalls.notifiedCasters, 2);
    ASSERT_EQ(s_TypeCalls.casters.size(), 2u);
    // Casters arrive in list order, here the order in which they were added.
    EXPECT_EQ(s_TypeCalls.casters[0], m_Renderers[0].get());
    EXPECT_EQ(s_TypeCalls.casters[1], m_Renderers[1].get());
    EXPECT_EQ(std::memcmp(&s_TypeCalls.worldToLight, &light.light->worldToLight, sizeof(Matrix4x4f)), 0);
    EXPECT_EQ(s_TypeCalls.otherTypeCalls, 0);

    // Empty callbacks overwrite both entries. The table is static and outlives this test, so
    // entries left in place would also be called by later set-ups.
    RegisterRendererTypeShadowCallbacks(kRendererIntermediate, RendererTypeShadowCallbacks());
    RegisterRendererTypeShadowCallbacks(kRendererMesh, RendererTypeShadowCallbacks());
    s_TypeCalls = TypeCallbackCalls();
    // The culled casters are still in the light's record, so a second set-up works without culling
    // again.
    header = Begin(light);
    ASSERT_NE(header, nullptr);
    header->Release();
    EXPECT_EQ(s_TypeCalls.notifications, 0);
    EXPECT_TRUE(s_TypeCalls.casters.empty());
}
}
