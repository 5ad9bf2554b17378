#include "Runtime/Graphics/LODGroupManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/LODGroup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// One LOD group at the origin, size 2, levels at heights 0.6 and 0.3 (thresholds 3.33 and 6.67):
// a red unit quad as level 0 and a green one as level 1, drawn in the project's flat colour
// shader by a 60-degree camera down +z. The camera's metric is 2 tan(30°) = 1.155 times its
// distance.
class LODGroupGLTest : public CameraTargetGLESFixture
{
protected:
    void SetUp() override
    {
        CameraTargetGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        ASSERT_NE(GetLODGroupManager(), nullptr);
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(WithClearShader(kShaderFolder, [](const std::string& name) { return name == "Hidden/Internal-Colored"; })));
        ASSERT_EQ(m_Shaders.GetCount(), 2u);
        m_Group.size = 2.0f;
        for (float height : { 0.6f, 0.3f })
        {
            LODLevel level;
            level.screenRelativeHeight = height;
            m_Group.levels.push_back(level);
        }
        GetLODGroupManager()->AddGroup(m_Group);
        m_Added = true;
        Mesh* quad = CreateTestQuad(-0.5f, -0.5f, 1.0f);
        m_Objects.push_back(quad);
        const ColorRGBAf colours[2] = { ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f) };
        for (int32_t level = 0; level < 2; ++level)
            AddLevelRenderer(level, quad, colours[level]);
    }

    void TearDown() override
    {
        if (m_Added)
            GetLODGroupManager()->RemoveGroup(m_Group.recordIndex);
        CameraTargetGLESFixture::TearDown();
    }

    // A quad at the origin in the colour, listed in the group's level alone.
    void AddLevelRenderer(int32_t level, Mesh* quad, const ColorRGBAf& colour)
    {
        Material* material = MakeMaterial("Hidden/Internal-Colored");
        ASSERT_NE(material, nullptr);
        FastPropertyName name;
        name.Init("_Color");
        material->SetColor(name.index, colour);
        MeshRenderer* renderer = AddMeshObject(level == 0 ? "Near" : "Far", quad, material);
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
        return RenderAndRead();
    }

    LODGroup m_Group;
    bool m_Added = false;
};
}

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
