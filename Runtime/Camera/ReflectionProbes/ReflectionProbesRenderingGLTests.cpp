#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/Rendering/CubeFilterMaterials.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

namespace
{
const std::string kProbeShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";
enum { kProbeSize = 16 };
// The walls of the room, by the cube face that looks at them: +X red, -X green, +Y blue, -Y
// yellow, +Z cyan, -Z magenta.
const std::vector<int32_t> kWallColors[6] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 0 }, { 0, 255, 255 }, { 255, 0, 255 } };

// Draws "_Color" as it is, whatever the light, on front faces.
BuiltinShaderDescription UnlitColorShader()
{
    BuiltinShaderPass pass;
    pass.lightMode = "ForwardBase";
    pass.program = "#ifdef VERTEX\n#version 300 es\n"
                   "uniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_MatrixVP;\nin highp vec4 in_POSITION0;\n"
                   "void main()\n{\n    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));\n}\n"
                   "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform mediump vec4 _Color;\n"
                   "layout(location = 0) out vec4 out_Color;\nvoid main()\n{\n    out_Color = vec4(_Color.rgb, 1.0);\n}\n#endif\n";
    BuiltinShaderDescription description;
    description.localID = 90301;
    description.name = "Test/Unlit";
    description.passes.push_back(pass);
    return description;
}

// A real-time probe under the project's sky (ground below, sky above) on the OpenGL ES device,
// with the cube filters, the project's reflective shader and an unlit one loaded, real-time probes
// on and no GI module. The fixture's camera stands by for the tests that look at the scene.
class RealtimeProbeGLTest : public CameraTargetGLESFixture
{
protected:
    void SetUp() override
    {
        CameraTargetGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        m_Quality = std::make_unique<ScopedManager<QualitySettings, kQualitySettingsSlot>>();
        m_Quality->Get().Reset();
        for (QualitySetting& level : m_Quality->Get().m_QualitySettings)
            level.realtimeReflectionProbes = true;
        m_PreviousGI = GetIEnlighten();
        SetIEnlighten(nullptr);
        std::vector<BuiltinShaderDescription> shaders = WithClearShader(kProbeShaderFolder, [](const std::string& name) {
            return name == "Vorel/Skybox" || name == "Vorel/Reflective" || name == "Hidden/BlitCopy" || name.rfind("Hidden/Cube", 0) == 0;
        });
        shaders.push_back(UnlitColorShader());
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(shaders));
        ASSERT_EQ(m_Shaders.GetCount(), 8u);
        m_Sky = Material::CreateMaterial(ScriptMapper::FindShader("Vorel/Skybox"), 0);
        m_Settings->Get().m_SkyboxMaterial = PPtr<Material>(m_Sky);

        m_ProbeObject = MakeGameObject("Probe");
        m_ProbeObject->QueryTransform()->SetPosition(Vector3f(2, 1, -3));
        m_Probe = static_cast<ReflectionProbe*>(AddComponentByType(*m_ProbeObject, &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
        m_Probe->m_Mode = kReflectionProbeRealtime;
        m_Probe->m_RefreshMode = kReflectionProbeRefreshViaScripting;
        m_Probe->m_Resolution = kProbeSize;
        m_Probe->m_HDR = false;
        m_Probe->m_ClearFlags = 1;   // the sky
    }

    void TearDown() override
    {
        if (HasDevice())
        {
            RenderTexture::SetActive(nullptr);
            GetRenderManager().SetCurrentCamera(nullptr);
            DestroyObjectImmediate(m_ProbeObject);
            GetReflectionProbes().RebuildProbeData();
            GetReflectionProbes().ReleaseRenderingResources(true);
            GetRenderBufferManager().ReleaseAll();
            if (Material* copy = GetBlitMaterial(kBlitCopy))
                Object::DestroySingleObject(copy);
            DestroyCubeFilterMaterials();
            if (m_Sky != nullptr)
                Object::DestroySingleObject(m_Sky);
            SetIEnlighten(m_PreviousGI);
        }
        m_Quality.reset();
        CameraTargetGLESFixture::TearDown();
    }

    // Six unlit walls 4 units from the probe, one across each axis, in kWallColors; their
    // materials by cube face.
    void BuildRoom()
    {
        Mesh* cube = MakePrimitiveMesh(kPrimitiveCube);
        m_Objects.push_back(cube);
        const Vector3f centre = m_ProbeObject->QueryTransform()->GetPosition();
        for (int32_t face = 0; face < 6; ++face)
        {
            const int32_t axis = face / 2;
            Vector3f offset(0, 0, 0);
            offset[axis] = face % 2 == 0 ? 4.0f : -4.0f;
            Vector3f scale(8.5f, 8.5f, 8.5f);
            scale[axis] = 0.2f;
            m_Walls[face] = MakeMaterial("Test/Unlit");
            ASSERT_NE(m_Walls[face], nullptr);
            m_Walls[face]->SetColor(ColorName(), ColorRGBAf(kWallColors[face][0] / 255.0f, kWallColors[face][1] / 255.0f, kWallColors[face][2] / 255.0f, 1.0f));
            Transform* wall = AddMeshObject("Wall", cube, m_Walls[face])->GetGameObjectPtr()->QueryTransform();
            wall->SetPosition(centre + offset);
            wall->SetLocalScale(scale);
        }
    }

    // A ball of radius 0.5 at the probe drawn with a material of the shader, which it returns
    // (null without the shader).
    Material* AddBallAtTheProbe(const char* shaderName)
    {
        Mesh* sphere = MakePrimitiveMesh(kPrimitiveSphere);
        m_Objects.push_back(sphere);
        Material* material = MakeMaterial(shaderName);
        if (material != nullptr)
            AddMeshObject("Ball", sphere, material)->GetGameObjectPtr()->QueryTransform()->SetPosition(m_ProbeObject->QueryTransform()->GetPosition());
        return material;
    }

    static int32_t ColorName()
    {
        FastPropertyName name;
        name.Init("_Color");
        return name.index;
    }

    // The RGB of the centre of a face of the probe's published texture, 0 to 255.
    std::vector<int32_t> PublishedFaceCentre(int32_t face)
    {
        RenderTexture* texture = m_Probe->GetRealtimeTexture();
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return {};
        RenderTexture::SetActive(texture, 0, face, 0);
        uint8_t rgba[4] = {};
        EXPECT_TRUE(m_Device->ReadScreenPixels(kProbeSize / 2, kProbeSize / 2, 1, 1, rgba));
        return { rgba[0], rgba[1], rgba[2] };
    }

    std::unique_ptr<ScopedManager<QualitySettings, kQualitySettingsSlot>> m_Quality;
    IEnlighten* m_PreviousGI = nullptr;
    Material* m_Sky = nullptr;
    GameObject* m_ProbeObject = nullptr;
    ReflectionProbe* m_Probe = nullptr;
    Material* m_Walls[6] = {};
};
}

// The sky shader's defaults: sky (0.25, 0.45, 0.85) overhead, ground (0.3, 0.27, 0.25) below.
TEST_F(RealtimeProbeGLTest, APublishedCaptureHoldsTheSurroundingsOnTheirFaces)
{
    m_Probe->RenderProbe(kReflectionProbeTimeSlicingNone);
    GetReflectionProbes().Update();
    ASSERT_TRUE(m_Probe->m_RealtimeTextureValid) << m_Console->Text();
    const std::vector<int32_t> up = PublishedFaceCentre(2);
    const std::vector<int32_t> down = PublishedFaceCentre(3);
    const int32_t sky[3] = { 64, 115, 217 };
    const int32_t ground[3] = { 77, 69, 64 };
    ASSERT_EQ(up.size(), 3u);
    ASSERT_EQ(down.size(), 3u);
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(up[size_t(channel)], sky[channel], 3) << channel;
        EXPECT_NEAR(down[size_t(channel)], ground[channel], 3) << channel;
    }
    // The side faces look at the horizon from the same height.
    EXPECT_EQ(PublishedFaceCentre(1), PublishedFaceCentre(0));
    EXPECT_EQ(GetReflectionProbes().GetData().data[size_t(m_Probe->GetDataIndex())].textureInstanceID, m_Probe->GetRealtimeTexture()->GetInstanceID());
}

TEST_F(RealtimeProbeGLTest, ARefreshAfterTheSurroundingsChangeShowsThemAndTheSlicedUpdateAgrees)
{
    m_Probe->RenderProbe(kReflectionProbeTimeSlicingNone);
    GetReflectionProbes().Update();
    ASSERT_TRUE(m_Probe->m_RealtimeTextureValid) << m_Console->Text();
    EXPECT_NEAR(PublishedFaceCentre(2)[2], 217, 3);

    FastPropertyName skyColor;
    skyColor.Init("_SkyColor");
    m_Sky->SetColor(skyColor.index, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // Time-sliced a face a frame: eight frames, then the new sky is published.
    m_Probe->RenderProbe(kReflectionProbeTimeSlicingIndividualFaces);
    for (int32_t frame = 0; frame < 8; ++frame)
    {
        EXPECT_NEAR(PublishedFaceCentre(2)[2], 217, 3) << "the old capture stands until completion, frame " << frame;
        GetReflectionProbes().Update();
    }
    const std::vector<int32_t> up = PublishedFaceCentre(2);
    EXPECT_NEAR(up[0], 255, 3);
    EXPECT_NEAR(up[1], 0, 3);
    EXPECT_NEAR(up[2], 0, 3);
}

// A closed ball around the probe, drawn front faces only, hides nothing from the inside: every
// face of the capture shows the wall it looks at through it.
TEST_F(RealtimeProbeGLTest, EachFaceOfACaptureShowsTheWallItLooksAtThroughAClosedBallAroundTheProbe)
{
    ASSERT_NO_FATAL_FAILURE(BuildRoom());
    Material* grey = AddBallAtTheProbe("Test/Unlit");
    ASSERT_NE(grey, nullptr);
    grey->SetColor(ColorName(), ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));

    m_Probe->RenderProbe(kReflectionProbeTimeSlicingNone);
    GetReflectionProbes().Update();
    ASSERT_TRUE(m_Probe->m_RealtimeTextureValid) << m_Console->Text();
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_EQ(PublishedFaceCentre(face), kWallColors[face]) << "face " << face;
}

// A mirror ball at the probe, seen from 2 units down -z: its middle faces the camera and shows
// what is behind the camera, the -z wall, through the probe's published texture. A refresh
// (all faces at once: capture, first mip, completion) shows a repainted wall once it completes.
TEST_F(RealtimeProbeGLTest, AMirrorInTheProbesBoxShowsTheWallBehindTheCameraAndItsNewColourAfterARefresh)
{
    ASSERT_NO_FATAL_FAILURE(BuildRoom());
    ASSERT_NE(AddBallAtTheProbe("Vorel/Reflective"), nullptr);
    const Vector3f centre = m_ProbeObject->QueryTransform()->GetPosition();
    m_Eye->QueryTransform()->SetPosition(centre - Vector3f(0.0f, 0.0f, 2.0f));

    m_Probe->RenderProbe(kReflectionProbeTimeSlicingNone);
    GetReflectionProbes().Update();
    ASSERT_TRUE(m_Probe->m_RealtimeTextureValid) << m_Console->Text();
    EXPECT_EQ(RenderAndRead(), (std::vector<int32_t> { 255, 0, 255 })) << m_Console->Text();
    EXPECT_EQ(RenderAndRead(kTargetSize / 2, kTargetSize - 2), (std::vector<int32_t> { 0, 255, 255 })) << "the wall ahead, above the ball";

    m_Walls[5]->SetColor(ColorName(), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    m_Probe->RenderProbe(kReflectionProbeTimeSlicingAllFacesAtOnce);
    for (int32_t frame = 0; frame < 2; ++frame)
    {
        GetReflectionProbes().Update();
        EXPECT_EQ(RenderAndRead(), (std::vector<int32_t> { 255, 0, 255 })) << "the old capture stands until completion, frame " << frame;
    }
    GetReflectionProbes().Update();
    const std::vector<int32_t> repainted = RenderAndRead();
    ASSERT_EQ(repainted.size(), 3u);
    EXPECT_EQ(repainted[0], 255);
    EXPECT_NEAR(repainted[1], 128, 1);
    EXPECT_EQ(repainted[2], 0);
}
