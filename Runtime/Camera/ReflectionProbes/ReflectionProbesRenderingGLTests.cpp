#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/GI/IEnlighten.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"
#include "Runtime/Testing/Rendering/CubeFilterMaterials.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const std::string kProbeShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";
enum { kProbeSize = 16 };

// A real-time probe under the project's sky (ground below, sky above) on the OpenGL ES device,
// with the cube filters loaded, real-time probes on and no GI module.
class RealtimeProbeGLTest : public BuiltinShaderGLESFixture
{
protected:
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        m_Settings = std::make_unique<ScopedManager<RenderSettings, kRenderSettingsSlot>>();
        m_Quality = std::make_unique<ScopedManager<QualitySettings, kQualitySettingsSlot>>();
        m_Quality->Get().Reset();
        for (QualitySetting& level : m_Quality->Get().m_QualitySettings)
            level.realtimeReflectionProbes = true;
        m_PreviousGI = GetIEnlighten();
        SetIEnlighten(nullptr);
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(LoadedBuiltinShaders::FromList(kProbeShaderFolder, [](const std::string& name) {
            return name == "Vorel/Skybox" || name == "Hidden/BlitCopy" || name.rfind("Hidden/Cube", 0) == 0;
        })));
        ASSERT_EQ(m_Shaders.GetCount(), 5u);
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
        m_Settings.reset();
        BuiltinShaderGLESFixture::TearDown();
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

    std::unique_ptr<ScopedManager<RenderSettings, kRenderSettingsSlot>> m_Settings;
    std::unique_ptr<ScopedManager<QualitySettings, kQualitySettingsSlot>> m_Quality;
    IEnlighten* m_PreviousGI = nullptr;
    Material* m_Sky = nullptr;
    GameObject* m_ProbeObject = nullptr;
    ReflectionProbe* m_Probe = nullptr;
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
