/*
 * Renders a two-bone arm through a real GLES device and checks pixels to show that skinning moves
 * the vertices as it should. SetUp builds the bones, mesh and renderer, with the rest pose equal
 * to the mesh's own positions. A test then changes a bone or a blend shape and calls SkinAndDraw,
 * which skins, waits, draws the forearm and returns the whole target. The pixels are looked up
 * with At, which relies on the order in which they were read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESTestFixture.h"
#include "Runtime/GfxDevice/opengles/Programs/GLESTestPrograms.h"
#include "Runtime/GfxDevice/opengles/Programs/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int32_t kTargetSize = 32;
const float kGreen[4] = {0, 1, 0, 1};
// Pixels hold red in the top byte and alpha in the lowest, so opaque green is 00 FF 00 FF and the
// opaque black of the clear is 00 00 00 FF.
const uint32_t kGreenPixel = 0x00FF00FFu, kBlackPixel = 0x000000FFu;

// Two boxes in clip space along x: the upper arm from -0.8 to 0 on bone 0 (at x -0.8) and the
// forearm from 0 to 0.8 on bone 1 (at the elbow, x 0), each two triangles; the forearm is drawn
// green over black.
class SkinnedMeshGLTest : public CurrentGfxDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        CurrentGfxDeviceGLESFixture::SetUp();
        // Leaving here keeps m_Rig null, which tells TearDown that there is nothing of this class
        // to undo.
        if (IsSkipped() || m_Device == nullptr)
            return;
        m_SavedFlag = GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning];
        m_Program = std::make_unique<GlslGpuProgramGLES>(GLESProgramBytes(kGLESFlatColorProgram), m_Params);
        ASSERT_TRUE(m_Program->IsSupported());

        m_Rig = MakeGameObject("Rig");
        m_Upper = MakeGameObject("Upper", m_Rig)->QueryTransform();
        m_Lower = MakeGameObject("Lower", m_Upper->GetGameObjectPtr())->QueryTransform();
        m_Upper->SetLocalPosition(Vector3f(-0.8f, 0, 0));
        // Local to the upper arm: -0.8 + 0.8 puts the elbow at world x 0.
        m_Lower->SetLocalPosition(Vector3f(0.8f, 0, 0));
        m_Renderer = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*MakeGameObject("Arm", m_Rig), &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));

        SkinnedTestMeshSpec spec;
        const float h = 0.1f;
        for (float x0 : {-0.8f, 0.0f})
        {
            const float x1 = x0 + 0.8f;
            // Six separate corners for two triangles, without an index buffer. The upper arm
            // becomes vertices 0 to 5 and the forearm 6 to 11.
            const std::vector<Vector3f> box = {{x0, -h, 0}, {x0, h, 0}, {x1, -h, 0}, {x1, -h, 0}, {x0, h, 0}, {x1, h, 0}};
            for (const Vector3f& corner : box)
            {
                spec.positions.push_back(corner);
                spec.skin.push_back(OneBone(x0 < 0 ? 0 : 1));
            }
        }
        // Each is the inverse of its bone's rest position: +0.8 undoes -0.8, and the elbow at 0
        // needs nothing. At rest bone times bind pose is the identity, so the boxes stay where
        // they were authored.
        spec.bindPoses = {TranslationMatrix(0.8f, 0, 0), Matrix4x4f::identity};
        m_Mesh = CreateSkinnedTestMesh(spec);
        m_Renderer->SetMesh(m_Mesh);
        const PPtr<Transform> bones[] = {PPtr<Transform>(m_Upper), PPtr<Transform>(m_Lower)};
        m_Renderer->SetBones(bones, 2);
        Target(Color(kTargetSize), nullptr);
    }

    void TearDown() override
    {
        if (m_Rig != nullptr)
        {
            GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning] = m_SavedFlag;
            DestroyObjectImmediate(m_Rig);
            // The mesh is not part of the rig, so it is destroyed separately, after the renderer
            // that uses it.
            Object::DestroySingleObject(m_Mesh);
            // The device must let go of the program before it is deleted.
            m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
            m_Program.reset();
        }
        CurrentGfxDeviceGLESFixture::TearDown();
    }

    // Skins the renderer, draws the forearm's six vertices from the skinned buffer in green and
    // reads the whole target back.
    std::vector<uint32_t> SkinAndDraw()
    {
        EXPECT_TRUE(SkinForRendering(*m_Renderer));
        // The skinned buffer may still be written by a job; drawing earlier could read unfinished
        // vertices.
        WaitForSkinningJob(*m_Renderer);
        ClearColor(0, 0, 0);
        UseGLESProgramWithColor(*m_Device, *m_Program, kGreen);
        uint32_t stride = 0;
        // Fills in stride, so it has to run before the stream below is built.
        VertexChannelsInfo layout = MakeSkinnedStreamLayout(false, false, stride);
        const VertexStreamSource stream{m_Renderer->m_SkinnedBuffer, stride, 0};
        DrawBuffersRange range;
        range.firstVertex = 6;
        range.vertexCount = 6;
        m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout));
        std::vector<uint32_t> pixels;
        // Row by row, so pixel (x, y) lies at y * 32 + x, as At expects.
        for (int32_t y = 0; y < kTargetSize; ++y)
            for (int32_t x = 0; x < kTargetSize; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }

    // The pixel of the clip-space point.
    static int32_t At(float x, float y)
    {
        // For (0.4, 0), x gives 0.7 * 32 = 22 and y gives 16, so the index is 16 * 32 + 22 = 534.
        // A coordinate of 1 would fall outside the target.
        const int32_t px = static_cast<int32_t>((x * 0.5f + 0.5f) * kTargetSize), py = static_cast<int32_t>((y * 0.5f + 0.5f) * kTargetSize);
        return py * kTargetSize + px;
    }

    void TurnElbow()
    {
        // A quarter turn about z, with sine and cosine of 45 degrees: the forearm's point (0.4, 0)
        // moves to (0, 0.4).
        m_Lower->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    }

    GpuProgramCreationParams m_Params;
    std::unique_ptr<GlslGpuProgramGLES> m_Program;
    GameObject* m_Rig = nullptr;
    Transform* m_Upper = nullptr;
    Transform* m_Lower = nullptr;
    SkinnedMeshRenderer* m_Renderer = nullptr;
    Mesh* m_Mesh = nullptr;
    uint8_t m_SavedFlag = 0;
};

TEST_F(SkinnedMeshGLTest, TurnedForearmRendersBentAtTheElbow)
{
    std::vector<uint32_t> pixels = SkinAndDraw();
    EXPECT_EQ(pixels[At(0.4f, 0)], kGreenPixel);
    EXPECT_EQ(pixels[At(0, 0.4f)], kBlackPixel);

    TurnElbow();
    pixels = SkinAndDraw();
    EXPECT_EQ(pixels[At(0, 0.4f)], kGreenPixel);
    EXPECT_EQ(pixels[At(0.4f, 0)], kBlackPixel);
}

TEST_F(SkinnedMeshGLTest, DeviceSkinningMatchesCPUSkinning)
{
    TurnElbow();
    // The reference image, taken before this test turns device skinning on.
    const std::vector<uint32_t> cpu = SkinAndDraw();

    ScopedPlayerSettings settings;
    settings.Get().gpuSkinning = true;
    GetGraphicsCaps().gles.featureFlags[kGLESTransformFeedbackSkinning] = 1;
    // These two checks keep the comparison honest: if the device path were unavailable, the CPU
    // result might be compared with itself.
    ASSERT_TRUE(IsGPUSkinningEnabled());
    ASSERT_TRUE(m_Renderer->CanSkinOnGPU());
    const std::vector<uint32_t> gpu = SkinAndDraw();
    ASSERT_EQ(gpu.size(), cpu.size());
    int32_t differing = 0;
    for (size_t i = 0; i < cpu.size(); ++i)
    {
        // Compares the four 8-bit channels one by one and allows a rounding step of 1: FF against
        // FE passes, FF against FD counts.
        for (int32_t shift = 0; shift < 32; shift += 8)
            differing += std::abs(int32_t((cpu[i] >> shift) & 0xFF) - int32_t((gpu[i] >> shift) & 0xFF)) > 1 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // Two equally empty images would also match, so the forearm must be seen too.
    EXPECT_EQ(gpu[At(0, 0.4f)], kGreenPixel);
}

TEST_F(SkinnedMeshGLTest, BlendShapeAtFullWeightMovesByItsWholeDelta)
{
    std::vector<uint32_t> forearm;
    for (uint32_t v = 6; v < 12; ++v)
        forearm.push_back(v);
    // The shape has to exist before its weight is set, because SetBlendShapeWeight rejects an
    // index beyond the mesh's channels.
    AddTestBlendShape(*m_Mesh, "lift", forearm, Vector3f(0, 0.5f, 0));
    m_Renderer->SetBlendShapeWeight(0, 100.0f);
    const std::vector<uint32_t> pixels = SkinAndDraw();
    // A weight of 100 applies the whole 0.5, so the box from -0.1 to 0.1 in y now spans 0.4 to
    // 0.6.
    EXPECT_EQ(pixels[At(0.4f, 0.5f)], kGreenPixel);
    EXPECT_EQ(pixels[At(0.4f, 0)], kBlackPixel);
}
}
