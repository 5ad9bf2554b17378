#include "Runtime/Graphics/LODGroupManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";
enum { kTargetSize = 32 };

// One LOD group at the origin, size 2, levels at heights 0.6 and 0.3 (thresholds 3.33 and 6.67):
// a red unit quad as level 0 and a green one as level 1, drawn in the project's flat colour
// shader by a 60-degree camera down +z into a target cleared black. The camera's metric is
// 2 tan(30°) = 1.155 times its distance.
class LODGroupGLTest : public BuiltinShaderGLESFixture
{
protected:
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        ASSERT_NE(GetLODGroupManager(), nullptr);
        m_Settings = std::make_unique<ScopedManager<RenderSettings, kRenderSettingsSlot>>();
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(LoadedBuiltinShaders::FromList(kShaderFolder, [](const std::string& name) { return name == "Hidden/Internal-Colored"; })));
        ASSERT_EQ(m_Shaders.GetCount(), 1u);
        MakeTarget();
        m_Eye = MakeGameObject("Eye");
        m_Camera = static_cast<Camera*>(AddComponentByType(*m_Eye, &Camera::s_TypeRecord, nullptr, nullptr));
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetTargetTexture(m_Target);

        m_Group.size = 2.0f;
        for (float height : { 0.6f, 0.3f })
        {
            LODLevel level;
            level.screenRelativeHeight = height;
            m_Group.levels.push_back(level);
        }
        GetLODGroupManager()->AddGroup(m_Group);
        m_Quad = CreateTestQuad(-0.5f, -0.5f, 1.0f);
        const ColorRGBAf colours[2] = { ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f) };
        for (int32_t level = 0; level < 2; ++level)
            AddLevelRenderer(level, colours[level]);
    }

    void TearDown() override
    {
        if (HasDevice())
        {
            RenderTexture::SetActive(nullptr);
            GetRenderManager().SetCurrentCamera(nullptr);
            GetLODGroupManager()->RemoveGroup(m_Group.recordIndex);
            for (GameObject* object : m_GameObjects)
                DestroyObjectImmediate(object);
            if (m_Eye != nullptr)
                DestroyObjectImmediate(m_Eye);
            GetRenderBufferManager().ReleaseAll();
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
        }
        m_Settings.reset();
        BuiltinShaderGLESFixture::TearDown();
    }

    void MakeTarget()
    {
        m_Target = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        m_Target->Reset();
        RenderTextureDescriptor descriptor = m_Target->GetDescriptor();
        descriptor.width = descriptor.height = kTargetSize;
        m_Target->SetRenderTextureDesc(descriptor);
        EXPECT_TRUE(m_Target->Create());
        m_Objects.push_back(m_Target);
    }

    // A quad at the origin in the colour, listed in the group's level alone.
    void AddLevelRenderer(int32_t level, const ColorRGBAf& colour)
    {
        Material* material = Material::CreateMaterial(ScriptMapper::FindShader("Hidden/Internal-Colored"), 0);
        FastPropertyName name;
        name.Init("_Color");
        material->SetColor(name.index, colour);
        m_Objects.push_back(material);
        GameObject* object = MakeGameObject(level == 0 ? "Near" : "Far");
        m_GameObjects.push_back(object);
        static_cast<MeshFilter*>(AddComponentByType(*object, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(m_Quad);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(*object, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(material->GetInstanceID(), 0);
        ASSERT_TRUE(renderer->IsInScene());
        // What a group's renderer registration writes into its node.
        SceneNode& node = GetRendererScene().GetNode(renderer->GetSceneHandle());
        node.flags |= m_Group.recordIndex;
        node.lodMask = 1u << level;
    }

    // The RGB of the target's middle with the camera at distance, rendered after more than the
    // millisecond that a camera's selection is kept.
    std::vector<int32_t> MiddleAt(float distance)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_Eye->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -distance));
        m_Camera->StandaloneRender(kRenderSetTargetAndViewport, nullptr, nullptr);
        RenderTexture::SetActive(m_Target);
        uint8_t rgba[4] = {};
        EXPECT_TRUE(m_Device->ReadScreenPixels(kTargetSize / 2, kTargetSize / 2, 1, 1, rgba));
        return { rgba[0], rgba[1], rgba[2] };
    }

    std::unique_ptr<ScopedManager<RenderSettings, kRenderSettingsSlot>> m_Settings;
    LODGroup m_Group;
    Mesh* m_Quad = nullptr;
    RenderTexture* m_Target = nullptr;
    GameObject* m_Eye = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};
}

// Metric 2.3 draws level 0, 5.8 level 1, 9.2 (past the culling threshold) nothing; coming back
// near draws level 0 again.
TEST_F(LODGroupGLTest, RedNearGreenFartherNothingBeyondTheCullingThreshold)
{
    const std::vector<int32_t> red { 255, 0, 0 }, green { 0, 255, 0 }, black { 0, 0, 0 };
    struct Case
    {
        float distance;
        std::vector<int32_t> colour;
    };
    for (const Case& c : { Case { 2.0f, red }, Case { 5.0f, green }, Case { 8.0f, black }, Case { 2.0f, red } })
        EXPECT_EQ(MiddleAt(c.distance), c.colour) << "at " << c.distance << m_Console->Text();
}
