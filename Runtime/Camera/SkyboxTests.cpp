#include "Runtime/Camera/Skybox.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Testing/Rendering/RenderPassTestScene.h"

namespace
{
// Sky materials over test shaders on a device that writes down each buffer draw; the sky meshes
// the draws make are deleted again after each test.
class SkyboxTest : public RenderPassTest
{
protected:
    void TearDown() override
    {
        for (Material* material : m_Materials)
            Object::DestroySingleObject(material);
        if (m_Device != nullptr)
            ReleaseSkyboxMeshes();
        RenderPassTest::TearDown();
    }

    Material& MakeSky(std::vector<const char*> lightModes, bool parsedFlag = false)
    {
        m_Materials.push_back(Material::CreateMaterial(MakeShader(lightModes, "Background", parsedFlag), 0));
        return *m_Materials.back();
    }

    Vector4f ContextVector(const char* name) const
    {
        FastPropertyName id;
        id.Init(name);
        const int32_t index = m_Context.properties.FindPropertyIndex(id.index, kShaderPropertyVector);
        Vector4f value(-9.0f, -9.0f, -9.0f, -9.0f);
        if (index >= 0)
            m_Context.properties.GetVectorAt(index, &value.x);
        return value;
    }

    std::vector<Material*> m_Materials;
};

// Face i of the cube is its six vertices from 6 i, 24 bytes each, drawn with pass i; a face past
// the material's passes draws nothing.
TEST_F(SkyboxTest, EachFaceDrawsItsSixCubeVertices)
{
    Material& sky = MakeSky({"ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS"});
    for (int32_t face = 0; face < 6; ++face)
        DrawSkyboxFace(sky, face, m_Context);
    DrawSkyboxFace(MakeSky({"ALWAYS"}), 1, m_Context);
    ASSERT_EQ(m_Device->bufferDraws.size(), 6u);
    for (int32_t face = 0; face < 6; ++face)
    {
        const RenderPassTestDevice::BufferDraw& draw = m_Device->bufferDraws[size_t(face)];
        EXPECT_EQ(draw.stride, 24u) << face;
        EXPECT_EQ(draw.firstVertex, 6 * face) << face;
        EXPECT_EQ(draw.vertexCount, 6) << face;
    }
}

// The sphere is drawn whole, 28 bytes a vertex, once for each pass of light mode ALWAYS, VERTEX
// or FORWARDBASE; a shadow-caster or additive pass is skipped.
TEST_F(SkyboxTest, TheSphereDrawsOncePerEligiblePass)
{
    struct Case
    {
        std::vector<const char*> lightModes;
        size_t draws;
    };
    const Case cases[] = {
        { { "ALWAYS" }, 1 },
        { { "ALWAYS", "SHADOWCASTER" }, 1 },
        { { "FORWARDBASE", "FORWARDADD", "VERTEX" }, 2 },
        { { "SHADOWCASTER" }, 0 },
    };
    for (const Case& c : cases)
    {
        m_Device->bufferDraws.clear();
        DrawSkySphere(MakeSky(c.lightModes), m_Context);
        ASSERT_EQ(m_Device->bufferDraws.size(), c.draws) << c.lightModes[0];
        for (const RenderPassTestDevice::BufferDraw& draw : m_Device->bufferDraws)
        {
            EXPECT_EQ(draw.stride, 28u);
            EXPECT_EQ(draw.firstVertex, 0);
            EXPECT_EQ(draw.vertexCount, GetSkySphereVertexCount());
        }
    }
}

// Six passes draw the six faces only while the shader's parsed flag bit 0 is clear; otherwise,
// and for any other pass count, the sphere is drawn once per eligible pass.
TEST_F(SkyboxTest, TheSkyDrawsSixFacesOnlyForSixPassesWithTheParsedFlagClear)
{
    GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    const Camera& camera = *static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
    const std::vector<const char*> six(6, "ALWAYS");
    struct Case { std::vector<const char*> lightModes; bool parsedFlag; uint32_t stride; size_t draws; };
    const Case cases[] = {
        { six, false, 24u, 6 },
        { six, true, 28u, 6 },
        { { "ALWAYS" }, false, 28u, 1 },
        { { "ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS" }, false, 28u, 7 },
    };
    for (const Case& c : cases)
    {
        m_Device->bufferDraws.clear();
        DrawSkybox(MakeSky(c.lightModes, c.parsedFlag), camera, m_Context);
        ASSERT_EQ(m_Device->bufferDraws.size(), c.draws) << c.lightModes.size() << " passes, flag " << c.parsedFlag;
        for (const RenderPassTestDevice::BufferDraw& draw : m_Device->bufferDraws)
            EXPECT_EQ(draw.stride, c.stride) << c.lightModes.size() << " passes, flag " << c.parsedFlag;
    }
    DestroyObjectImmediate(eye);
}

// Without a sun the sky is lit from (0, 0, -1) in black, with neutral spherical harmonics (the
// last vector (0, 0, 0, 1)) and "LIGHTPROBE_SH" off.
TEST_F(SkyboxTest, WithoutASunTheSkyIsLitFromBehindInBlack)
{
    m_Context.keywords.Enable(kShaderKeywordLightprobeSH);
    SetSkyboxLightConstants(m_Context);
    EXPECT_EQ(ContextVector("_WorldSpaceLightPos0"), Vector4f(0.0f, 0.0f, -1.0f, 0.0f));
    EXPECT_EQ(ContextVector("_LightColor0"), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(m_Context.keywords.IsEnabled(kShaderKeywordLightprobeSH));
    int32_t firstSH = -1;
    ASSERT_TRUE(FindBuiltinVector("vorel_SHAr", &firstSH));
    const Vector4f* vectors = m_Device->GetBuiltinParamValues().vectors;
    EXPECT_EQ(vectors[firstSH], Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vectors[firstSH + 6], Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
}
}
