/*
 * Checks which built-in textures a camera renders, in what order and under which names, on a test
 * device with no real drawing. The fixture builds a camera with its own graphics and quality
 * settings, and RecordingPasses stands in for the scene passes by turning each call into text.
 * Tests change modes, capabilities or settings, call the camera, then compare the recorded lines,
 * the device's call log and the camera's getters. Context and recorder live for a whole test, so
 * state carries over between calls unless a test clears it.
 */
#include "Runtime/Camera/Camera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CameraTexturePasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// Writes down what the built-in textures ask of the render, one line per call.
class RecordingPasses : public CameraTexturePasses
{
public:
    void SetupRender(Camera&, ShaderPassContext&) override { calls.push_back("setup"); }
    // The event number is written as it is, so the expected lists in the tests pin the values of
    // the event enum.
    void FireCameraEvent(Camera&, int32_t event, ShaderPassContext&) override { calls.push_back(FormatString("event %d", event).c_str()); }
    void RenderDepthPass(Camera&, ShaderPassContext&, uint32_t flags) override { calls.push_back(FormatString("depth pass %u", flags).c_str()); }
    void RenderReplacementPass(Camera&, Shader& shader, const char* tag, ShaderPassContext&) override
    {
        // Name and tag go into the line so that a test can tell which shader was used, including a
        // fallback.
        calls.push_back(FormatString("replace %s %s", shader.GetName(), tag).c_str());
    }
    bool CulledDirectionalShadows() const override { return directionalShadows; }

    std::vector<std::string> calls;
    // Off by default, so unless a test turns it on, shadows never add a depth request.
    bool directionalShadows = false;
};

class CameraBuiltinTexturesTest : public RenderTextureDeviceTest
{
protected:
    void SetUp() override
    {
        RenderTextureDeviceTest::SetUp();
        // TearDown makes the same check, so nothing is destroyed that was not created.
        if (!m_Device)
            return;
        // Without this capability SetupDepthTextures returns before it renders anything.
        GetGraphicsCaps().hasDepthTextures = true;
        // The camera code reaches both settings objects through global getters, so they have to
        // exist before the camera is used.
        m_Graphics = std::make_unique<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>>();
        m_Quality = std::make_unique<ScopedManager<QualitySettings, kQualitySettingsSlot>>();
        m_Quality->Get().Reset();
        // A shader object without any program is enough, because the recorder prints its name and
        // never draws with it.
        m_DepthNormalsShader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        m_DepthNormalsShader->SetName("Hidden/DepthNormals");
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader = PPtr<Shader>(m_DepthNormalsShader);

        m_GameObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Camera = static_cast<Camera*>(m_GameObject->QueryComponentByType(&Camera::s_TypeRecord));
        m_Camera->SetupRenderTarget(nullptr);
        GetRenderManager().SetCurrentCamera(m_Camera);
        // Building the camera may already have reached the device, so the log is emptied and later
        // counts cover the test's own calls.
        Device().ClearCalls();
    }
    void TearDown() override
    {
        if (m_Device)
        {
            // The render manager lets go of the camera before it is destroyed, so it isn't left
            // pointing at a dead object.
            GetRenderManager().SetCurrentCamera(nullptr);
            DestroyObjectImmediate(m_GameObject);
            Object::DestroySingleObject(m_DepthNormalsShader);
            // Pooled textures go back while the device still exists; the base class is torn down
            // last.
            GetRenderBufferManager().ReleaseAll();
            m_Quality.reset();
            m_Graphics.reset();
        }
        RenderTextureDeviceTest::TearDown();
    }

    // Finds the texture a shader would sample under this name by matching the stored texture id
    // against the camera's depth and depth-normals textures. It returns null if the property was
    // never set or if the id belongs to neither, as happens after a release.
    RenderTexture* PublishedTexture(const char* name) const
    {
        FastPropertyName property;
        property.Init(name);
        const int32_t index = m_Context.properties.FindPropertyIndex(property.index, kShaderPropertyTexture);
        if (index < 0)
            return nullptr;
        const uint32_t id = static_cast<uint32_t>(m_Context.properties.GetTextureRecordAt(index).textureID);
        for (RenderTexture* texture : {m_Camera->GetDepthTexture(), m_Camera->GetDepthNormalsTexture()})
        {
            if (texture != nullptr && texture->GetTextureID().m_ID == id)
                return texture;
        }
        return nullptr;
    }

    // Held by pointer so that SetUp and TearDown choose when each manager starts and ends, rather
    // than the fixture's constructor and destructor.
    std::unique_ptr<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>> m_Graphics;
    std::unique_ptr<ScopedManager<QualitySettings, kQualitySettingsSlot>> m_Quality;
    Shader* m_DepthNormalsShader = nullptr;
    GameObject* m_GameObject = nullptr;
    Camera* m_Camera = nullptr;
    ShaderPassContext m_Context;
    RecordingPasses m_Passes;
};
}

TEST_F(CameraBuiltinTexturesTest, ForwardCameraWithDepthNormalsModeRendersOnlyTheDepthNormalsTexture)
{
    // Only the depth-normals bit is set on a forward camera with no directional shadows, so
    // nothing adds the depth bit.
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    m_Camera->SetupDepthTextures(m_Passes, m_Context, 4);

    EXPECT_EQ(m_Camera->GetDepthTexture(), nullptr);
    RenderTexture* texture = m_Camera->GetDepthNormalsTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Camera DepthNormalsTexture");
    EXPECT_EQ(texture->GetDescriptor().colorFormat, 0);
    EXPECT_EQ(texture->GetDataWidth(), 640);
    // The logged text follows the arguments of Clear: mask, colour, depth and stencil.
    EXPECT_EQ(Device().CountCalls("Clear 7 (0.5, 0.5, 1, 1) 1 0"), 1);
    EXPECT_EQ(m_Passes.calls, (std::vector<std::string>{"setup", "event 2", "replace Hidden/DepthNormals RenderType", "event 3"}));
    EXPECT_EQ(PublishedTexture("_CameraDepthNormalsTexture"), texture);
    EXPECT_EQ(PublishedTexture("_LastCameraDepthNormalsTexture"), texture);
    // The texture stays bound on return because this device's renderer isn't one of those that get
    // the camera's target back.
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), texture->GetColorSurface());

    // A disabled depth-normals effect renders nothing.
    m_Camera->ReleaseTemporaryTextures();
    // Mode 0 makes IsEnabled false, and the camera then returns before touching its slot. That is
    // why the texture is released first: otherwise the old one would still be there and the null
    // check would fail.
    m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Mode = 0;
    m_Passes.calls.clear();
    m_Camera->SetupDepthTextures(m_Passes, m_Context, 4);
    EXPECT_EQ(m_Camera->GetDepthNormalsTexture(), nullptr);
    EXPECT_TRUE(m_Passes.calls.empty());
}

TEST_F(CameraBuiltinTexturesTest, DepthTextureIsClearedRenderedThroughTheDepthPassAndPublished)
{
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth);
    // The flags value 4 has no meaning for this test beyond being recognisable; it must come out
    // unchanged in the recorded "depth pass 4".
    m_Camera->SetupDepthTextures(m_Passes, m_Context, 4);

    RenderTexture* texture = m_Camera->GetDepthTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Camera DepthTexture");
    EXPECT_EQ(texture->GetDescriptor().colorFormat, 1);
    EXPECT_EQ(Device().CountCalls("Clear 7 (1, 1, 1, 1) 1 0"), 1);
    EXPECT_EQ(m_Passes.calls, (std::vector<std::string>{"setup", "event 0", "depth pass 4", "event 1"}));
    EXPECT_EQ(PublishedTexture("_CameraDepthTexture"), texture);
    EXPECT_EQ(PublishedTexture("_LastCameraDepthTexture"), texture);
    EXPECT_EQ(m_Camera->GetBuiltinTexture(3), texture);

    // Rendering again lends a fresh texture and gives the first back; the end of the render gives
    // back the rest.
    const uint32_t lent = GetRenderBufferManager().GetLentCount();
    m_Camera->SetupDepthTextures(m_Passes, m_Context, 4);
    // One texture goes back and one is taken, so the count is the same as before the second
    // render.
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), lent);
    m_Camera->ReleaseTemporaryTextures();
    // The camera held exactly one texture, its depth texture, so the count drops by one.
    EXPECT_EQ(GetRenderBufferManager().GetLentCount(), lent - 1);
    EXPECT_EQ(m_Camera->GetBuiltinTexture(3), nullptr);
}

TEST_F(CameraBuiltinTexturesTest, SoftParticlesFollowPerspectiveTheQualityLevelAndTheDepthTexture)
{
    struct Case
    {
        bool orthographic, softParticles;
        uint32_t mode;
        bool keyword;
    };
    // Only the first row has perspective, quality setting and depth texture together; each later
    // row takes one of them away and expects the keyword off.
    const Case cases[] = {
        {false, true, Camera::kDepthTextureDepth, true},
        {true, true, Camera::kDepthTextureDepth, false},
        {false, false, Camera::kDepthTextureDepth, false},
        {false, true, 0, false},
    };
    for (const Case& c : cases)
    {
        // Writes into the level that is current, because the camera reads soft particles from
        // there.
        m_Quality->Get().m_QualitySettings[m_Quality->Get().m_CurrentQuality].softParticles = c.softParticles;
        m_Camera->SetOrthographic(c.orthographic);
        m_Camera->SetDepthTextureMode(c.mode);
        // Starting with the keyword on proves that the camera switches it off in the rows that
        // expect false, instead of merely leaving it alone.
        m_Context.keywords.Enable(kShaderKeywordSoftParticlesOn);
        m_Camera->SetupDepthTextures(m_Passes, m_Context, 0);
        EXPECT_EQ(m_Context.keywords.IsEnabled(kShaderKeywordSoftParticlesOn), c.keyword) << c.orthographic << c.softParticles << c.mode;
        m_Camera->ReleaseTemporaryTextures();
    }
}

TEST_F(CameraBuiltinTexturesTest, DeferredCameraRendersDepthOnlyWithoutAGBufferDepthAndNothingWithoutDepthTextures)
{
    GetGraphicsCaps().hasDeferredShading = true;
    m_Camera->SetRenderingPath(3);
    // The mode asks for normals alone, yet depth is expected: the deferred branch drops the
    // normals bit and, with no G-buffer depth, adds the depth bit.
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepthNormals);
    m_Camera->SetupDepthTextures(m_Passes, m_Context, 0);
    EXPECT_NE(m_Camera->GetDepthTexture(), nullptr);
    EXPECT_EQ(m_Camera->GetDepthNormalsTexture(), nullptr);
    m_Camera->ReleaseTemporaryTextures();

    // Depth from the G-buffer leaves nothing to render here.
    GetGraphicsCaps().hasDepthFromGBuffer = true;
    // Both bits are asked for and both get cleared, one because the G-buffer supplies depth and
    // the other because it holds normals, so the request ends at zero.
    m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth | Camera::kDepthTextureDepthNormals);
    m_Passes.calls.clear();
    m_Camera->SetupDepthTextures(m_Passes, m_Context, 0);
    EXPECT_EQ(m_Camera->GetDepthTexture(), nullptr);
    EXPECT_TRUE(m_Passes.calls.empty());
    // Switched back so that the last part would render depth again if it weren't for the
    // capability turned off next.
    GetGraphicsCaps().hasDepthFromGBuffer = false;

    GetGraphicsCaps().hasDepthTextures = false;
    m_Passes.calls.clear();
    m_Camera->SetupDepthTextures(m_Passes, m_Context, 0);
    EXPECT_EQ(m_Camera->GetDepthTexture(), nullptr);
    EXPECT_TRUE(m_Passes.calls.empty());
}

TEST_F(CameraBuiltinTexturesTest, ForwardCamerasRenderDepthForCascadedShadowsOfTheMainLight)
{
    // The text in what is printed when a row fails; the last field is the expected result and the
    // rest are inputs.
    struct Case { const char* what; int32_t path; bool culled; bool tierCascades; int32_t screenSpaceMode; float distance; bool comparison; bool depth; };
    // The first row meets every condition. Each other row changes a single input and must lose the
    // depth texture, which shows that no condition is redundant.
    const Case cases[] = {
        {"shadows collected in screen space", 1, true, true, 1, 20.0f, true, true},
        {"no directional shadows culled", 1, false, true, 1, 20.0f, true, false},
        {"tier without cascades", 1, true, false, 1, 20.0f, true, false},
        {"screen-space shader off", 1, true, true, 0, 20.0f, true, false},
        {"no shadow distance", 1, true, true, 1, 0.0f, true, false},
        {"device without shadow maps", 1, true, true, 1, 20.0f, false, false},
        {"vertex lit", 0, true, true, 1, 20.0f, true, false},
    };
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasCubeRenderTextures = true;
    QualitySetting& level = m_Quality->Get().m_QualitySettings[m_Quality->Get().m_CurrentQuality];
    level.shadows = 2;
    for (const Case& c : cases)
    {
        m_Camera->SetRenderingPath(c.path);
        m_Passes.directionalShadows = c.culled;
        // The camera consults the active tier only, so that is the one to change.
        m_Graphics->Get().GetTierSettings(caps.activeTier).useCascadedShadowMaps = c.tierCascades ? 1 : 0;
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Mode = c.screenSpaceMode;
        level.shadowDistance = c.distance;
        // All sampler flags change together, so the row without shadow maps leaves no usable
        // entry.
        for (bool& sampler : caps.hasShadowSamplers)
            sampler = c.comparison;
        // The test sets no depth texture mode, so a depth texture can come only from the shadow
        // condition.
        m_Camera->SetupDepthTextures(m_Passes, m_Context, 0);
        EXPECT_EQ(m_Camera->GetDepthTexture() != nullptr, c.depth) << c.what;
        // A row that renders nothing doesn't empty the slot itself, so a texture kept from the row
        // before would give a wrong result.
        m_Camera->ReleaseTemporaryTextures();
    }
}

TEST_F(CameraBuiltinTexturesTest, BuiltinTexturesBeyondTheCamerasOwnNeedAStack)
{
    // Id 7 isn't one of the camera's own, so the lookup goes to the current stack, and there is
    // none yet.
    EXPECT_EQ(m_Camera->GetBuiltinTexture(7), nullptr);
    EXPECT_EQ(m_Camera->GetBuiltinTexture(2), nullptr);

    CameraStandaloneStack record;
    // Forcing the camera into a texture gives the stack an intermediate target, which the check on
    // id 2 below relies on.
    m_Camera->SetForceIntoRT(true);
    m_Camera->BeginStandaloneStack(record);
    RenderTexture* temporary = record.state.CreateTemporaryBuiltin(7, 16, 16, 0, 0, 1, 1, 0);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(m_Camera->GetBuiltinTexture(7), temporary);
    // Id 2 is answered by the camera's current target rather than the stack's temporaries, and
    // while the stack is open that target is the intermediate texture.
    EXPECT_EQ(m_Camera->GetBuiltinTexture(2), record.state.GetIntermediate());
    EXPECT_NE(m_Camera->GetBuiltinTexture(2), nullptr);
    m_Camera->EndStandaloneStack(record);
    // With the stack ended there is no state to ask, so the id that worked a moment ago gives null
    // again.
    EXPECT_EQ(m_Camera->GetBuiltinTexture(7), nullptr);
}

TEST_F(CameraBuiltinTexturesTest, WorldPositionTextureFallsBackToDiffuseWithAnError)
{
    // A mapper of its own, holding just the Diffuse shader added below, makes the search for the
    // world-position shader fail.
    ScopedManager<ScriptMapper, kScriptMapperSlot> mapper;
    Shader* diffuse = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    diffuse->GetParsedForm()->m_Name = "Diffuse";
    diffuse->SetName("Diffuse");
    mapper.Get().AddShader(*diffuse);

    LogRecorder log;
    m_Camera->RenderODSWorldTexture(m_Passes, m_Context);
    m_Camera->RenderODSWorldTexture(m_Passes, m_Context);
    // Two renders but one error, because the first call caches the fallback on the camera.
    EXPECT_EQ(log.WithPrefix("Unable to find ODSWorldTexture shader").size(), 1u);
    RenderTexture* texture = m_Camera->GetODSWorldTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "Camera ODSWorldTexture");
    EXPECT_EQ(texture->GetDescriptor().colorFormat, 11);
    // Caching covers the shader only; each call lends, clears and renders again.
    EXPECT_EQ(Device().CountCalls("Clear 7 (0, 0, 0, 1) 1 0"), 2);
    EXPECT_EQ(m_Passes.calls.back(), "event 3");
    // One render records four lines: setup, event 2, the replacement pass and event 3. Index 2 is
    // therefore the first render's pass, while the last entry belongs to the second render.
    EXPECT_EQ(m_Passes.calls[2], "replace Diffuse RenderType");
    m_Camera->ReleaseTemporaryTextures();
    EXPECT_EQ(m_Camera->GetODSWorldTexture(), nullptr);
    Object::DestroySingleObject(diffuse);
}
