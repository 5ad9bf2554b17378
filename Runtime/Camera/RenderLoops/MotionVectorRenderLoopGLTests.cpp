#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLContextMap.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// A unit cube 5 ahead of a 60-degree camera that asks for depth and motion vectors, drawn in the
// project's flat colour shader, with the project's motion-vector shader in the graphics settings.
class MotionVectorGLTest : public CameraTargetGLESFixture
{
protected:
    void SetUp() override
    {
        CameraTargetGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        // The render publishes its textures in the engine's global pass context.
        m_OwnsGlobalContext = GetGlobalShaderPassContext() == nullptr;
        if (m_OwnsGlobalContext)
            InitializeGlobalShaderPassContext();
        m_Graphics = std::make_unique<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>>();
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(WithClearShader(kShaderFolder, [](const std::string& name) {
            return name == "Hidden/Internal-Colored" || name == "Vorel/Lit" || name == "Hidden/Internal-MotionVectors";
        })));
        ASSERT_EQ(m_Shaders.GetCount(), 4u);
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Shader = PPtr<Shader>(ScriptMapper::FindShader("Hidden/Internal-MotionVectors"));
        m_Camera->SetDepthTextureMode(Camera::kDepthTextureDepth | Camera::kDepthTextureMotionVectors);
        // Graphics start-up's step: among them the format of skinned meshes' last-position stream.
        ResolveStaticVertexFormats();
        Mesh* cube = MakePrimitiveMesh(kPrimitiveCube);
        m_Objects.push_back(cube);
        m_Cube = AddMeshObject("Cube", cube, MakeMaterial("Hidden/Internal-Colored"));
        m_Cube->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    }

    void TearDown() override
    {
        ClearStaticVertexFormats();
        CameraTargetGLESFixture::TearDown();
        m_Graphics.reset();
        if (m_OwnsGlobalContext)
            CleanupGlobalShaderPassContext();
    }

    // One frame: the frame's advance of last-frame matrices, then the camera's render.
    void RenderFrame()
    {
        GetRendererUpdateManager().AdvanceFrame();
        GetRenderManager().StorePreviousViewProjections();
        m_Camera->StandaloneRender(kRenderSetTargetAndViewport, nullptr, nullptr);
    }

    // Whether a render published a motion texture since the last forgetting of it.
    static bool HasMotionTexture(bool forget = false)
    {
        ShaderTexturePropertyName name;
        name.Init("_CameraMotionVectorsTexture");
        ShaderPropertySheet& globals = GetGlobalShaderPassContext()->properties;
        const int32_t index = globals.FindPropertyIndex(name.texture, kShaderPropertyTexture);
        const bool published = index >= 0 && globals.GetTextureRecordAt(index).textureID != 0;
        if (forget)
            globals.SetTextureHandle(name.texture, TextureID(), 2, 0);
        return published;
    }

    // The red and green of the published motion texture at the pixel (from the bottom left).
    std::array<float, 2> ReadMotion(int32_t x, int32_t y)
    {
        static const ShaderTexturePropertyName s_Name = [] {
            ShaderTexturePropertyName name;
            name.Init("_CameraMotionVectorsTexture");
            return name;
        }();
        const ShaderPropertySheet& globals = GetGlobalShaderPassContext()->properties;
        const int32_t index = globals.FindPropertyIndex(s_Name.texture, kShaderPropertyTexture);
        EXPECT_GE(index, 0) << m_Console->Text();
        const GLTextureRecord* record = index >= 0 ? GetGLTextureRecord(TextureID { static_cast<uint32_t>(globals.GetTextureRecordAt(index).textureID) }) : nullptr;
        if (record == nullptr)
            return { NAN, NAN };
        GLApiLayer& layer = m_Device->GetApi();
        GLContextObject framebuffer = layer.GenFramebuffer();
        layer.BindFramebuffer(0, framebuffer);
        layer.BindFramebuffer(1, framebuffer);
        CallGL<FramebufferTexture2DProc>(layer.gl.glFramebufferTexture2D, GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0), GLenum(GL_TEXTURE_2D), record->name, 0);
        float texel[4] = { NAN, NAN, NAN, NAN };
        CallGL<ReadPixelsProc>(layer.gl.glReadPixels, x, y, 1, 1, GLenum(GL_RGBA), GLenum(GL_FLOAT), static_cast<void*>(texel));
        layer.DeleteFramebuffer(framebuffer, m_Device->GetContextMap()->GetDefaultFramebuffer());
        return { texel[0], texel[1] };
    }

    std::unique_ptr<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>> m_Graphics;
    MeshRenderer* m_Cube = nullptr;
    bool m_OwnsGlobalContext = false;
};
}

// The cube moves half a unit right between two frames: where it now is the texture holds its
// front face's move across the view (0.5 / (2 x 4.5 x tan 30°) of the width, none upwards), and
// the background that nothing moved over holds 0.
TEST_F(MotionVectorGLTest, AMovedCubeReadsItsScreenDisplacementAndTheStaticBackgroundZero)
{
    RenderFrame();
    m_Cube->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.5f, 0.0f, 5.0f));
    RenderFrame();

    const float expected = 0.5f / (2.0f * 4.5f * std::tan(3.14159265f / 6.0f));
    // The cube's front face now covers the target from x 16 to 22 (of 32) around the middle row.
    const std::array<float, 2> cube = ReadMotion(20, kTargetSize / 2);
    EXPECT_NEAR(cube[0], expected, 0.002f) << m_Console->Text();
    EXPECT_NEAR(cube[1], 0.0f, 0.002f);
    const std::array<float, 2> background = ReadMotion(2, 2);
    EXPECT_NEAR(background[0], 0.0f, 0.002f);
    EXPECT_NEAR(background[1], 0.0f, 0.002f);
}

// The camera turns 2° to the right between two frames over a still scene: the far background
// at the middle of the view, seen last frame 2° further right, moves left by the difference of
// the two directions' tangents over tan 30°, halved into texture units.
TEST_F(MotionVectorGLTest, ATurnOfTheCameraMovesTheStillBackgroundByTheTurn)
{
    RenderFrame();
    const float radians = 2.0f * 3.14159265f / 180.0f;
    m_Eye->QueryTransform()->SetRotation(Quaternionf(0.0f, std::sin(radians / 2.0f), 0.0f, std::cos(radians / 2.0f)));
    RenderFrame();

    // Pixel 16's centre lies 1/32 of the half-width right of the middle.
    const float tan30 = std::tan(3.14159265f / 6.0f);
    const float now = 1.0f / 32.0f;
    const float before = std::tan(std::atan(now * tan30) + radians) / tan30;
    const std::array<float, 2> motion = ReadMotion(16, 2 * kTargetSize / 3);
    EXPECT_NEAR(motion[0], 0.5f * (now - before), 0.002f) << m_Console->Text();
    EXPECT_NEAR(motion[1], 0.0f, 0.004f);
}

// Drawn for a multisampled target, whose depth it cannot share, the motion texture gets a depth of
// its own from the depth texture: a still cube in front of the moving one hides its motion, and
// the moving cube shows it beside it.
TEST_F(MotionVectorGLTest, WithADepthOfItsOwnTheSceneDepthHidesWhatIsBehind)
{
    RenderTexture* target = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(target);
    target->Reset();
    RenderTextureDescriptor descriptor = target->GetDescriptor();
    descriptor.width = descriptor.height = kTargetSize;
    descriptor.samples = 2;
    target->SetRenderTextureDesc(descriptor);
    ASSERT_TRUE(target->Create());
    m_Camera->SetTargetTexture(target);
    // Both cubes in the lit shader, whose shadow-caster pass draws them into the depth texture.
    Material* lit = MakeMaterial("Vorel/Lit");
    m_Cube->SetMaterialIDRaw(lit->GetInstanceID(), 0);
    Mesh* cube = MakePrimitiveMesh(kPrimitiveCube);
    m_Objects.push_back(cube);
    // Its front face at 2.5 covers the view from 3/16 of the half-width right of the middle on.
    MeshRenderer* front = AddMeshObject("Front", cube, lit);
    front->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.77f, 0.0f, 3.0f));

    RenderFrame();
    m_Cube->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.5f, 0.0f, 5.0f));
    RenderFrame();

    const float expected = 0.5f / (2.0f * 4.5f * std::tan(3.14159265f / 6.0f));
    EXPECT_NEAR(ReadMotion(17, kTargetSize / 2)[0], expected, 0.002f) << m_Console->Text();
    EXPECT_NEAR(ReadMotion(21, kTargetSize / 2)[0], 0.0f, 0.002f);
    EXPECT_NEAR(ReadMotion(2, 2)[0], 0.0f, 0.002f);
}

// A skinned square on one bone, 5 ahead: the bone moves half a unit right between two frames
// while the renderer stays where it is, so only last frame's skinned positions carry the move.
TEST_F(MotionVectorGLTest, ASkinnedMeshShowsItsBonesMoveThroughLastFramesPositions)
{
    m_Cube->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 100.0f, 5.0f));
    GameObject* rig = MakeGameObject("Rig");
    m_GameObjects.push_back(rig);
    rig->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    Transform* bone = MakeGameObject("Bone", rig)->QueryTransform();
    SkinnedMeshRenderer* skin = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*rig, &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
    // Both windings of the square, so that it faces the camera whichever way the engine culls.
    SkinnedTestMeshSpec spec;
    const Vector3f corners[4] = { { -0.5f, -0.5f, 0 }, { -0.5f, 0.5f, 0 }, { 0.5f, 0.5f, 0 }, { 0.5f, -0.5f, 0 } };
    for (const auto& triangle : { std::array<int32_t, 3> { 0, 1, 2 }, std::array<int32_t, 3> { 0, 2, 3 }, std::array<int32_t, 3> { 0, 2, 1 }, std::array<int32_t, 3> { 0, 3, 2 } })
    {
        for (int32_t corner : triangle)
        {
            spec.positions.push_back(corners[corner]);
            spec.skin.push_back(OneBone(0));
        }
    }
    spec.bindPoses = { Matrix4x4f::identity };
    Mesh* mesh = CreateSkinnedTestMesh(spec);
    m_Objects.push_back(mesh);
    skin->SetMesh(mesh);
    const PPtr<Transform> bones[] = { PPtr<Transform>(bone) };
    skin->SetBones(bones, 1);
    skin->SetMaterialCount(1);
    skin->SetMaterialIDRaw(MakeMaterial("Hidden/Internal-Colored")->GetInstanceID(), 0);

    RenderFrame();
    bone->SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));
    RenderFrame();

    // The square now covers x 0 to 1 at depth 5: from the middle to 22 of 32.
    const float expected = 0.5f / (2.0f * 5.0f * std::tan(3.14159265f / 6.0f));
    const std::array<float, 2> moved = ReadMotion(19, kTargetSize / 2);
    EXPECT_NEAR(moved[0], expected, 0.002f) << m_Console->Text();
    EXPECT_NEAR(moved[1], 0.0f, 0.002f);
    EXPECT_NEAR(ReadMotion(2, 2)[0], 0.0f, 0.002f);
}

// Without both depth and motion vectors asked for, or once the settings name a motion shader of
// fewer than three passes (which logs the built-in material's error), the camera renders without
// the pass, even after it drew one with a usable shader.
TEST_F(MotionVectorGLTest, NoPassWithoutTheRequestOrWithTooFewShaderPasses)
{
    struct Case
    {
        uint32_t mode;
        const char* shader;
        bool drawn, logged;
    };
    const uint32_t motion = Camera::kDepthTextureDepth | Camera::kDepthTextureMotionVectors;
    for (const Case& c : { Case { motion, "Hidden/Internal-MotionVectors", true, false }, Case { Camera::kDepthTextureDepth, "Hidden/Internal-MotionVectors", false, false },
             Case { motion, "Hidden/Internal-Colored", false, true } })
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.shader);
        m_Camera->SetDepthTextureMode(c.mode);
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Shader = PPtr<Shader>(ScriptMapper::FindShader(c.shader));
        m_Console->Clear();
        RenderFrame();
        EXPECT_EQ(HasMotionTexture(true), c.drawn);
        EXPECT_EQ(m_Console->Contains("This custom render path shader needs to have at least 3 passes."), c.logged) << m_Console->Text();
    }
}
