#include "Runtime/GI/EnlightenRuntimeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Platform/GIKit/GIKitSolver.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/HLRTManager.h"
#include "Runtime/GI/Enlighten/Data/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIDataTesting.h"
#include "Runtime/GI/Enlighten/Debug/GIDebugView.h"
#include "Runtime/GI/Enlighten/GIRenderingTesting.h"
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"
#include "Runtime/GI/Enlighten/Debug/GITextureJob.h"
#include "Runtime/GI/Enlighten/Update/MetaPass.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// Draws the real-time lightmap the loop binds over the second texture coordinates laid out by
// the renderer's real-time scale-offset: shared-exponent texels as they are, RGBM ones decoded
// with range 5. Its meta pass is the project's, so that the surface's albedo is "_Color".
BuiltinShaderDescription RealtimeLightmapShader(bool rgb9e5)
{
    BuiltinShaderDescription description = OnePassTestShader(90311, "Test/RealtimeLightmap", "ForwardBase",
                             "uniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_MatrixVP;\nuniform highp vec4 vorel_DynamicLightmapST;\n"
                             "in highp vec4 in_POSITION0;\nin highp vec2 in_TEXCOORD1;\nout highp vec2 vs_TEXCOORD1;\n"
                             "void main()\n{\n"
                             "    vs_TEXCOORD1 = in_TEXCOORD1 * vorel_DynamicLightmapST.xy + vorel_DynamicLightmapST.zw;\n"
                             "    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));\n}\n",
                             std::string("uniform mediump sampler2D vorel_DynamicLightmap;\nin highp vec2 vs_TEXCOORD1;\nlayout(location = 0) out vec4 out_Color;\n"
                                         "void main()\n{\n"
                                         "    vec4 texel = texture(vorel_DynamicLightmap, vs_TEXCOORD1);\n")
                                 + (rgb9e5 ? "    out_Color = vec4(texel.rgb, 1.0);\n}\n" : "    out_Color = vec4(texel.rgb * texel.a * 5.0, 1.0);\n}\n"),
        { { "_Color", 0, { 1, 1, 1, 1 }, "" }, { "_EmissionColor", 0, { 0, 0, 0, 1 }, "" }, { "_MainTex", 4, {}, "white" } });
    BuiltinShaderPass meta = description.passes[0];
    meta.lightMode = "META";
    std::ifstream program(kShaderFolder + "/Meta.glsl");
    meta.program.assign(std::istreambuf_iterator<char>(program), std::istreambuf_iterator<char>());
    description.passes.push_back(meta);
    return description;
}

// The data issue's two-system scene (two 32 x 32 systems side by side in a 64 x 64 atlas,
// one probe set of four probes) live in a runtime manager of the test's own, on the OpenGL ES
// device with the "Standard" shader, and a lightmapped quad in front of the camera listed as
// the first system's one renderer.
class EnlightenRuntimeGLTest : public CameraTargetGLESFixture
{
protected:
    void SetUp() override
    {
        CameraTargetGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        // The output format follows the device, as at start-up: shared exponent where it samples it.
        m_SavedFormat = GetGIOutputTextureFormat();
        m_RGB9e5 = GetGraphicsCaps().IsFormatSupported(73, 0, 0);
        SetGIOutputTextureFormat(m_RGB9e5 ? 22 : 4);
        std::vector<BuiltinShaderDescription> shaders
            = WithClearShader(kShaderFolder, [](const std::string& name) { return name == "Standard"; });
        shaders.push_back(RealtimeLightmapShader(m_RGB9e5));
        for (const BuiltinShaderDescription& debug : GIDebugTestShaders())
            shaders.push_back(debug);
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(shaders));
        m_Scripting = std::make_unique<ScopedFixtureMonoManager>();  // real-time GI on
        m_Lightmaps = std::make_unique<ScopedManager<LightmapSettings, kLightmapSettingsSlot>>();

        m_Scene = GetSceneManager().CreateScene();
        m_Scene->path = core::string((m_Folder.Path() + "/Levels/Lit.vscene").c_str());
        m_GIFolder = GetSceneGIFolder(m_Scene->path);
        m_Source = MakeTwoSystemGIScene();
        ASSERT_TRUE(WriteGISceneData(m_Source, m_GIFolder));
        EnlightenSceneMapping& mapping = m_Lightmaps->Get().GetEnlightenSceneMapping();
        FillEnlightenSceneMapping(m_Source, m_Scene->handle, mapping);
        m_Probes = static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(m_Probes);
        ListGISceneProbeSets(m_Source, m_Probes->m_Data);
        m_Lightmaps->Get().m_LightProbes = m_Probes;

        // The quad faces the camera two units ahead and shows the first system's half of the atlas.
        m_Quad = CreateLightmappedQuad();
        m_Objects.push_back(m_Quad);
        m_Material = MakeMaterial("Test/RealtimeLightmap");
        m_Material->SetTextureProperty(InternGIPropertyName("_MainTex"), GetWhiteTexture());
        m_Renderer = AddMeshObject("Quad", m_Quad, m_Material);
        m_Renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(-0.5f, -0.5f, 2.0f));
        m_Renderer->m_LightmapIndexDynamic = 0;
        m_Renderer->m_LightmapTilingOffsetDynamic = Vector4f(0.5f, 0.5f, 0.0f, 0.0f);
        EnlightenRendererInformation information;
        information.renderer = m_Renderer->GetInstanceID();
        information.systemId = 0;
        mapping.m_Renderers.push_back(information);
        mapping.m_Systems[0].rendererIndex = 0;
        mapping.m_Systems[0].rendererSize = 1;
        mapping.BuildRendererIndex();

        m_Settings->Get().m_AmbientMode = kAmbientFlat;
        m_Settings->Get().m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        // The process's manager, made afresh: the camera's GI debug view reads it.
        if (IsEnlightenRuntimeCreated())
            DestroyEnlightenRuntime();
        CreateEnlightenRuntime();
        m_Manager = GetEnlightenRuntimeManager();
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->SyncSceneGI(m_Scene->handle, false, m_GIFolder.c_str());
    }

    void TearDown() override
    {
        if (GIDebugView* view = GetGIDebugView())
        {
            if (Object* held = Object::IDToPointer(view->texture))
                Object::DestroySingleObject(held);
            *view = GIDebugView();
        }
        if (m_Manager != nullptr)
        {
            DestroyEnlightenRuntime();
            CreateEnlightenRuntime();
        }
        m_Manager = nullptr;
        if (m_Scene != nullptr)
            GetSceneManager().UnloadScene(m_Scene);
        m_Scene = nullptr;
        if (m_Device != nullptr)
            SetGIOutputTextureFormat(m_SavedFormat);
        CameraTargetGLESFixture::TearDown();
        m_Lightmaps.reset();
        m_Scripting.reset();
    }

    // Frames of the GI update, each waiting for the kit worker, at least `count` and then until
    // the first texel has held still for three frames with no albedo request left: on a busy
    // machine the update's per-frame time budgets leave work to later frames.
    void Frames(int32_t count)
    {
        std::vector<float> last;
        int32_t still = 0;
        for (int32_t frame = 0; frame < 300 && (frame < count || still < 3); ++frame)
        {
            m_Manager->Update();
            m_Manager->GetUpdateManager()->QueueFlushAndWait();
            const std::vector<float> texel = ReadFirstTexel();
            bool same = !texel.empty() && texel.size() == last.size();
            for (size_t i = 0; same && i < texel.size(); ++i)
                same = std::fabs(texel[i] - last[i]) < 1e-4f;
            still = same && m_Manager->GetPendingAlbedoRequests().empty() ? still + 1 : 0;
            last = texel;
        }
    }
    std::vector<float> FirstTexel()
    {
        const std::vector<float> texel = ReadFirstTexel();
        EXPECT_FALSE(texel.empty()) << "no atlas";
        return texel.empty() ? std::vector<float> { 0.0f, 0.0f, 0.0f } : texel;
    }
    // The solved irradiance of the first system's first texel, read from the atlas's pixels;
    // empty before the atlas exists.
    std::vector<float> ReadFirstTexel()
    {
        Texture2D* atlas = GetSystemOutputTexture(*m_Manager, m_Source.systems[0].dataHash, 0);
        float rgb[3] = {};
        if (atlas == nullptr)
            return {};
        const uint8_t* texel = atlas->GetSharedTextureData()->pixels.data();
        if (m_RGB9e5)
        {
            uint32_t packed = 0;
            std::memcpy(&packed, texel, sizeof(packed));
            Enlighten::DecodeRGB9E5(packed, rgb);
        }
        else
            Enlighten::DecodeRGBM(texel, rgb);
        return { rgb[0], rgb[1], rgb[2] };
    }
    // A lamp one unit above the systems' upward-facing sample points.
    void AddLamp(const ColorRGBAf& colour)
    {
        GameObject* lamp = MakeGameObject("Lamp");
        m_GameObjects.push_back(lamp);
        Light* light = static_cast<Light*>(AddComponentByType(*lamp, &Light::s_TypeRecord, nullptr, nullptr));
        light->SetType(kLightPoint);
        light->SetRange(100.0f);
        light->SetColor(colour);
        lamp->QueryTransform()->SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    }
    Material* MakeStandard(const ColorRGBAf& colour)
    {
        Material* material = MakeMaterial("Standard");
        material->SetColor(InternGIPropertyName("_Color"), colour);
        material->SetTextureProperty(InternGIPropertyName("_MainTex"), GetWhiteTexture());
        return material;
    }

    std::unique_ptr<ScopedFixtureMonoManager> m_Scripting;
    std::unique_ptr<ScopedManager<LightmapSettings, kLightmapSettingsSlot>> m_Lightmaps;
    TemporaryFolder m_Folder;
    int32_t m_SavedFormat = 22;
    bool m_RGB9e5 = false;
    VorelScene* m_Scene = nullptr;
    core::string m_GIFolder;
    GISceneSource m_Source;
    LightProbes* m_Probes = nullptr;
    Mesh* m_Quad = nullptr;
    Material* m_Material = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    EnlightenRuntimeManager* m_Manager = nullptr;
};

int32_t ToByte(float value)
{
    return int32_t(std::min(value, 1.0f) * 255.0f + 0.5f);
}
}

// The camera draws the quad with the atlas the manager uploaded: grey under a grey ambient, and
// red within a few frames of the ambient turning red, as are the probes' first coefficients.
TEST_F(EnlightenRuntimeGLTest, RenderersDrawWithTheSolvedLightmapAndFollowTheAmbient)
{
    if (!HasDevice())
        GTEST_SKIP();
    Frames(3);
    const std::vector<float> grey = FirstTexel();
    ASSERT_GT(grey[0], 0.1f);
    EXPECT_NEAR(grey[0], grey[2], 0.05f);
    const std::vector<int32_t> greyPixel = RenderAndRead();
    for (int32_t channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(greyPixel[size_t(channel)], ToByte(grey[size_t(channel)]), 6) << channel << " " << m_Console->Text();
    ASSERT_EQ(m_Manager->GetProbeOutput().size(), 4u);
    const SphericalHarmonicsL2 greyProbe = m_Manager->GetProbeOutput()[0];

    m_Settings->Get().m_AmbientSkyColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    Frames(3);
    const std::vector<float> red = FirstTexel();
    EXPECT_GT(red[0], grey[0] + 0.1f);
    EXPECT_LT(red[2], 0.02f);
    const std::vector<int32_t> redPixel = RenderAndRead();
    EXPECT_NEAR(redPixel[0], ToByte(red[0]), 6);
    EXPECT_LT(redPixel[2], 8);
    const SphericalHarmonicsL2& redProbe = m_Manager->GetProbeOutput()[0];
    EXPECT_GT(redProbe.GetCoefficient(0, 0), greyProbe.GetCoefficient(0, 0));
    EXPECT_LT(redProbe.GetCoefficient(2, 0), greyProbe.GetCoefficient(2, 0));
}

// A blue lamp above the upward-facing texels raises their blue, on screen too.
TEST_F(EnlightenRuntimeGLTest, APointLightRaisesTheTexelsFacingIt)
{
    if (!HasDevice())
        GTEST_SKIP();
    m_Settings->Get().m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    Frames(3);
    const std::vector<float> before = FirstTexel();
    const std::vector<int32_t> beforePixel = RenderAndRead();
    AddLamp(ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f));
    Frames(3);
    const std::vector<float> lit = FirstTexel();
    EXPECT_GT(lit[2], before[2] + 0.1f);
    EXPECT_NEAR(lit[0], before[0], 0.02f);
    EXPECT_GT(RenderAndRead()[2], beforePixel[2] + 20);
}

// Under a white lamp and a black sky the texels are the bounce alone: an albedo rebuild through
// the meta pass of a white material lights every channel, one of a red material keeps the red
// and drops the rest.
TEST_F(EnlightenRuntimeGLTest, AnAlbedoRebuildOfARedMaterialTintsTheBounce)
{
    if (!HasDevice())
        GTEST_SKIP();
    m_Settings->Get().m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    AddLamp(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    const struct
    {
        ColorRGBAf colour;
        bool tinted;
    } cases[] = { { ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), false }, { ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), true } };
    std::vector<float> white;
    for (const auto& c : cases)
    {
        m_Renderer->SetMaterialIDRaw(MakeStandard(c.colour)->GetInstanceID(), 0);
        ASSERT_TRUE(m_Manager->RequestAlbedoUpdate(m_Renderer->GetInstanceID()));
        const uint32_t issues = m_Manager->GetAlbedoIssuePasses();
        Frames(3);
        EXPECT_TRUE(m_Manager->GetPendingAlbedoRequests().empty()) << m_Console->Text();
        EXPECT_GT(m_Manager->GetAlbedoIssuePasses(), issues) << "the rebuilt albedo was issued";
        const std::vector<float> texel = FirstTexel();
        EXPECT_GT(texel[0], 0.1f) << c.tinted;
        if (!c.tinted)
        {
            EXPECT_NEAR(texel[1], texel[0], 0.05f);
            white = texel;
            continue;
        }
        EXPECT_NEAR(texel[0], white[0], 0.05f) << "the red bounce stays";
        EXPECT_LT(texel[1], 0.02f);
        EXPECT_LT(texel[2], 0.02f);
    }
}

// With a target the GI debug view draws after the camera rendered: the target's irradiance in
// the lower-left corner of a 32 x 32 screen (22 x 22 texels from (5, 5) in a white frame from
// (4, 4)), covered by its layout, which is the whole system; the texture is kept while its key
// stays and its filter mode is as it was after each draw.
TEST_F(EnlightenRuntimeGLTest, TheDebugViewShowsTheTargetsSystemTextureAfterTheCameraRendered)
{
    if (!HasDevice())
        GTEST_SKIP();
    const ScopedScreenManager screen(kTargetSize, kTargetSize);
    Frames(3);
    GIDebugView* view = GetGIDebugView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RenderAndRead(4, 4), (std::vector<int32_t> { 0, 0, 0 })) << "no target: nothing drawn";

    view->target = m_Renderer->GetInstanceID();
    view->systemGuid = ToHash128(m_Source.systems[0].guid);
    view->textureType = 3;
    view->filterMode = 2;
    EXPECT_EQ(RenderAndRead(4, 4), (std::vector<int32_t> { 255, 255, 255 })) << m_Console->Text();
    EXPECT_EQ(RenderAndRead(15, 15), (std::vector<int32_t> { 125, 176, 250 }));
    EXPECT_EQ(RenderAndRead(28, 28), (std::vector<int32_t> { 0, 0, 0 })) << "beyond the frame";
    Texture* shown = dynamic_cast<Texture*>(Object::IDToPointer(view->texture));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetDataWidth(), 32);
    EXPECT_EQ(view->shownKey, GetGITextureKey(*m_Manager, view->systemGuid, 3));
    shown->SetFilterMode(0);
    RenderAndRead();
    EXPECT_EQ(Object::IDToPointer(view->texture), shown) << "the key did not change: the texture is kept";
    EXPECT_EQ(shown->GetSettings().m_FilterMode, 0) << "the filter mode is put back after drawing";

    // A target whose object was destroyed draws nothing.
    GameObject* quad = &m_Renderer->GetGameObject();
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), quad));
    DestroyObjectImmediate(quad);
    EXPECT_EQ(RenderAndRead(4, 4), (std::vector<int32_t> { 0, 0, 0 }));
}
