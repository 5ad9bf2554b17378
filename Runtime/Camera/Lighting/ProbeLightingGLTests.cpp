#include "Runtime/Camera/Lighting/LightProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

namespace
{
// A one-pass shader drawn in the forward base pass.
BuiltinShaderDescription ForwardBaseShader(int64_t localID, const char* name, const std::string& program)
{
    BuiltinShaderPass pass;
    pass.lightMode = "ForwardBase";
    pass.program = program;
    BuiltinShaderDescription description;
    description.localID = localID;
    description.name = name;
    description.passes.push_back(pass);
    return description;
}

// Draws the probe lighting the loop hands the object, bands 0 and 1, in the normal's direction.
BuiltinShaderDescription ProbeLightingShader()
{
    return ForwardBaseShader(90201, "Test/ProbeLighting",
        "#ifdef VERTEX\n#version 300 es\n"
        "uniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_WorldToObject;\nuniform highp mat4 vorel_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin highp vec3 in_NORMAL0;\nout highp vec3 vs_NORMAL0;\n"
        "void main()\n{\n"
        "    vs_NORMAL0 = (vec4(in_NORMAL0, 0.0) * vorel_WorldToObject).xyz;\n"
        "    gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0));\n}\n"
        "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\n"
        "uniform highp vec4 vorel_SHAr;\nuniform highp vec4 vorel_SHAg;\nuniform highp vec4 vorel_SHAb;\n"
        "in highp vec3 vs_NORMAL0;\nlayout(location = 0) out vec4 out_Color;\n"
        "void main()\n{\n"
        "    vec4 n = vec4(normalize(vs_NORMAL0), 1.0);\n"
        "    out_Color = vec4(dot(vorel_SHAr, n), dot(vorel_SHAg, n), dot(vorel_SHAb, n), 1.0);\n}\n"
        "#endif\n");
}

// A mirror: the reflection probe texture the loop binds, sampled along the view reflected about
// the normal.
BuiltinShaderDescription MirrorShader()
{
    return ForwardBaseShader(90202, "Test/Mirror",
        "#ifdef VERTEX\n#version 300 es\n"
        "uniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_WorldToObject;\nuniform highp mat4 vorel_MatrixVP;\n"
        "in highp vec4 in_POSITION0;\nin highp vec3 in_NORMAL0;\nout highp vec3 vs_NORMAL0;\nout highp vec3 vs_WORLD;\n"
        "void main()\n{\n"
        "    vs_NORMAL0 = (vec4(in_NORMAL0, 0.0) * vorel_WorldToObject).xyz;\n"
        "    vec4 world = vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0);\n"
        "    vs_WORLD = world.xyz;\n"
        "    gl_Position = vorel_MatrixVP * world;\n}\n"
        "#endif\n#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\n"
        "uniform highp vec3 _WorldSpaceCameraPos;\nuniform mediump samplerCube vorel_SpecCube0;\n"
        "in highp vec3 vs_NORMAL0;\nin highp vec3 vs_WORLD;\nlayout(location = 0) out vec4 out_Color;\n"
        "void main()\n{\n"
        "    vec3 view = normalize(vs_WORLD - _WorldSpaceCameraPos);\n"
        "    out_Color = vec4(texture(vorel_SpecCube0, reflect(view, normalize(vs_NORMAL0))).rgb, 1.0);\n}\n"
        "#endif\n");
}

// A sphere of radius 0.5 at the origin seen by a 60-degree camera 3 units down -z; the test gives
// its material and the scene's probes.
class ProbeLightingGLTest : public CameraTargetGLESFixture
{
protected:
    void SetUp() override
    {
        CameraTargetGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        m_Lightmaps = std::make_unique<ScopedManager<LightmapSettings, kLightmapSettingsSlot>>();
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load({ ProbeLightingShader(), MirrorShader() }));
        m_Eye->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -3.0f));
        m_Sphere = MakePrimitiveMesh(kPrimitiveSphere);
        m_Objects.push_back(m_Sphere);
    }

    void TearDown() override
    {
        CameraTargetGLESFixture::TearDown();
        m_Lightmaps.reset();
    }

    std::unique_ptr<ScopedManager<LightmapSettings, kLightmapSettingsSlot>> m_Lightmaps;
    Mesh* m_Sphere = nullptr;
};
}

// One tetrahedron of probes around the sphere, its centroid at the sphere's centre; the first
// corner's probe is a uniform red of 1, the others dark. The sphere blends the four at a quarter
// each: a red of 64 of 255 whichever way its surface faces.
TEST_F(ProbeLightingGLTest, ASphereAtTheCentroidOfProbesReadsAQuarterOfTheRedCorner)
{
    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(probes);
    for (const Vector3f& corner : { Vector3f(1, 1, 1), Vector3f(1, -1, -1), Vector3f(-1, 1, -1), Vector3f(-1, -1, 1) })
    {
        probes->m_Data.m_Positions.push_back(corner);
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        probes->m_BakedCoefficients.push_back(sh);
        probes->m_BakedLightOcclusion.push_back(LightProbeOcclusion());
    }
    probes->m_BakedCoefficients[0].GetCoefficient(0, 0) = 1.0f;
    AddInnerTetrahedron(probes->m_Data, 0, 1, 2, 3);
    m_Lightmaps->Get().m_LightProbes = probes;
    AddMeshObject("Ball", m_Sphere, MakeMaterial("Test/ProbeLighting"));

    const std::vector<int32_t> middle = RenderAndRead();
    EXPECT_NEAR(middle[0], 64, 2) << m_Console->Text();
    EXPECT_NEAR(middle[1], 0, 2);
    EXPECT_NEAR(middle[2], 0, 2);
}

// The scene's default reflection, a cube with a colour of its own on each face, is what a mirror
// sphere without probes reflects: the middle of the sphere faces the camera and shows the -z face,
// the view behind the camera.
TEST_F(ProbeLightingGLTest, AMirrorSphereShowsAtItsCentreTheColourBehindTheCamera)
{
    RenderTexture* cube = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(cube);
    cube->Reset();
    RenderTextureDescriptor descriptor = cube->GetDescriptor();
    descriptor.width = descriptor.height = 8;
    descriptor.dimension = 4;
    descriptor.depthFormat = 0;
    descriptor.flags = 0;
    cube->SetRenderTextureDesc(descriptor);
    ASSERT_TRUE(cube->Create());
    // +X red, -X green, +Y blue, -Y yellow, +Z cyan, -Z magenta.
    const float faces[6][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }, { 0, 1, 1 }, { 1, 0, 1 } };
    for (int32_t face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(cube, 0, face, 0);
        ClearColor(faces[face][0], faces[face][1], faces[face][2]);
    }
    GetReflectionProbes().SetDefaultReflection(cube->GetInstanceID(), 1.0f);
    AddMeshObject("Mirror", m_Sphere, MakeMaterial("Test/Mirror"));

    const std::vector<int32_t> middle = RenderAndRead();
    GetReflectionProbes().SetDefaultReflection(0, 1.0f);
    EXPECT_EQ(middle, (std::vector<int32_t> { 255, 0, 255 })) << m_Console->Text();
}
