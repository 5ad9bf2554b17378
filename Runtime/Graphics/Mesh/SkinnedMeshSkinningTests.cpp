/*
 * Checks how a skinned mesh gets its final vertices: skin matrices, blend shapes before bones, the
 * form of the bone influences, reuse of the skinned buffer and what render nodes draw. The fixture
 * builds a rig with two bones and one renderer on a recording device. The usual path is to assign
 * a mesh with Use, pose bones or set weights, then call Skin, which skins, waits for the job and
 * returns the buffer as floats. Expected values index that array by the vertex stride, so with
 * positions alone index 6 starts the third vertex.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Counts buffer creations, so a test can tell a replaced buffer from a reused one even when the
// allocator hands the new buffer the freed one's address.
class BufferCountingDevice : public DrawRecordingDevice
{
public:
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++createdBuffers;
        return DrawRecordingDevice::CreateBuffer(desc);
    }
    // Counts each buffer created through the device, skinned or not, so tests compare the values
    // before and after a step instead of expecting a total.
    int32_t createdBuffers = 0;
};

class SkinningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = new BufferCountingDevice();
        InitializeGfxDevice(m_Device);
        m_Rig = MakeGameObject("Rig");
        // Both bones hang directly from the rig, not from each other, so moving the upper bone
        // leaves the lower one where it is.
        m_Bones[0] = MakeGameObject("Upper", m_Rig)->QueryTransform();
        m_Bones[1] = MakeGameObject("Lower", m_Rig)->QueryTransform();
        // At x 1 the lower bone cancels the -1 translation of its bind pose, so the arm at rest
        // skins to the mesh's own positions.
        m_Bones[1]->SetLocalPosition(Vector3f(1, 0, 0));
        m_Renderer = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*MakeGameObject("Body", m_Rig), &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The rig takes the bones and the renderer with it. Meshes are separate objects and are
        // destroyed one by one, and the device that made the buffers goes last.
        DestroyObjectImmediate(m_Rig);
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        DestroyGfxDevice();
    }

    // Positions at x 0 and 1 of the upper bone and x 2 of the lower one, bind poses of bones at 0 and 1.
    SkinnedTestMeshSpec ArmSpec(bool normals, bool tangents)
    {
        SkinnedTestMeshSpec spec;
        spec.positions = {{0, 0, 0}, {0.5f, 0, 0}, {2, 0, 0}};
        spec.skin = {OneBone(0), OneBone(0), OneBone(1)};
        spec.bindPoses = {Matrix4x4f::identity, TranslationMatrix(-1, 0, 0)};
        // These flags set the stride the tests index by: 3 floats for the position, 3 more with
        // normals, 4 more with tangents.
        spec.normals = normals;
        spec.tangents = tangents;
        return spec;
    }

    // Creates a mesh, remembers it for TearDown and assigns it to the renderer. A test may call
    // this repeatedly, as earlier meshes stay alive until the end. Pass false for withBones when
    // the mesh has no bone influences.
    Mesh* Use(const SkinnedTestMeshSpec& spec, bool withBones = true)
    {
        Mesh* mesh = CreateSkinnedTestMesh(spec);
        m_Meshes.push_back(mesh);
        m_Renderer->SetMesh(mesh);
        if (withBones)
        {
            const PPtr<Transform> bones[] = {PPtr<Transform>(m_Bones[0]), PPtr<Transform>(m_Bones[1])};
            m_Renderer->SetBones(bones, 2);
        }
        return mesh;
    }

    // Skins the renderer now and returns its skinned vertices as floats.
    std::vector<float> Skin()
    {
        EXPECT_TRUE(SkinForRendering(*m_Renderer));
        // Skinning may still be running in a device job, so the buffer's contents count only after
        // this wait.
        WaitForSkinningJob(*m_Renderer);
        GfxBuffer* buffer = m_Renderer->m_SkinnedBuffer;
        if (buffer == nullptr)
            return {};
        std::vector<float> out(buffer->desc.size / 4);
        std::memcpy(out.data(), GetGfxDevice().BeginBufferWrite(buffer, 0, buffer->desc.size), buffer->desc.size);
        return out;
    }

    GameObject* m_Rig = nullptr;
    Transform* m_Bones[2] = {};
    SkinnedMeshRenderer* m_Renderer = nullptr;
    BufferCountingDevice* m_Device = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// Compares three consecutive floats, so the caller passes the address of the first component of a
// position, normal or tangent.
void ExpectPoint(const float* at, float x, float y, float z)
{
    EXPECT_NEAR(at[0], x, 1e-5f);
    EXPECT_NEAR(at[1], y, 1e-5f);
    EXPECT_NEAR(at[2], z, 1e-5f);
}

// Sine and cosine of 45 degrees in z and w make a turn of 90 degrees, which takes the x axis to
// the y axis.
const Quaternionf kQuarterTurnZ(0, 0, 0.70710678f, 0.70710678f);

TEST_F(SkinningTest, SkinMatrixIsRootWithoutScaleTimesBoneTimesBindPose)
{
    Use(ArmSpec(false, false));
    Transform& root = *m_Rig->QueryTransform();
    root.SetPosition(Vector3f(3, 0, 0));
    // Position and scale both differ from the identity, so using the root's scaled inverse would
    // give other matrices than the ones expected here.
    root.SetLocalScale(Vector3f(2, 2, 2));
    m_Renderer->SetRootBone(&root);
    m_Bones[1]->SetLocalRotation(kQuarterTurnZ);

    Matrix4x4f matrices[2];
    JobFence fence;
    // There is no animator and no batch, so the matrices are ready when the call returns and can
    // be compared without waiting for the fence.
    ASSERT_TRUE(CalculateSkinMatrices(*m_Renderer, fence, matrices, 2, nullptr));
    for (int32_t j = 0; j < 2; ++j)
    {
        Matrix4x4f expected, boneWorld = m_Bones[j]->GetLocalToWorldMatrix();
        MultiplyMatrices4x4(root.GetWorldToLocalMatrixNoScale(), boneWorld, &expected);
        MultiplyMatrices4x4(expected, m_Renderer->GetCachedMesh()->GetSharedData().bindPose[j], &expected);
        EXPECT_TRUE(matrices[j].ApproxEqual(expected, 1e-5f)) << "bone " << j;
    }
    // The lower bone's vertex at x 2 lands 1 above the scaled elbow, in the root's unscaled space.
    const std::vector<float> skinned = Skin();
    // The bind pose takes x 2 to 1, the turn to (0, 1, 0), the rig's scale to (0, 2, 0). The elbow
    // is at world x 3 + 2 * 1 = 5, giving (5, 2, 0), and taking off the root's position gives (2,
    // 2, 0).
    ExpectPoint(&skinned[6], 2, 2, 0);
}

TEST_F(SkinningTest, BlendShapesWithoutBonesDeformOnTheCPUAndNoActiveWeightCopies)
{
    SkinnedTestMeshSpec spec = ArmSpec(true, false);
    spec.skin.clear();
    spec.bindPoses.clear();
    Mesh* mesh = Use(spec, false);
    // Only vertex 1 is in the shape. With normals a vertex is 6 floats, so its position starts at
    // index 6 and its normal at 9.
    AddTestBlendShape(*mesh, "raise", {1}, Vector3f(0, 4, 0));
    ASSERT_FALSE(m_Renderer->CanSkinOnGPU());

    std::vector<float> skinned = Skin();
    ExpectPoint(&skinned[6], 0.5f, 0, 0);   // no weight: the source as it is

    struct Case
    {
        float weight;
        float expectedY;
    };
    // Weights are percentages of the shape's offset of 4: 50 gives 2, and 250 gives the same 4 as
    // 100, because a weight past the last frame does not extrapolate.
    for (const Case& c : {Case{100.0f, 4.0f}, Case{50.0f, 2.0f}, Case{250.0f, 4.0f}})
    {
        m_Renderer->SetBlendShapeWeight(0, c.weight);
        skinned = Skin();
        ExpectPoint(&skinned[6], 0.5f, c.expectedY, 0);
        ExpectPoint(&skinned[9], 0, 0, 1);   // the normal stays
    }
}

TEST_F(SkinningTest, InfluencesAreConvertedOnceAndSkinAsTheirFormSays)
{
    m_Bones[1]->SetLocalPosition(Vector3f(3, 0, 0));
    struct Case
    {
        const char* name;
        BoneWeights4 influence;
        int32_t quality;
        float expectedX;
    };
    // The vertex at x 2 sits 1 past bone 1's bind position (x 1) and 2 past bone 0's (x 0).
    const Case cases[] = {
        {"one bone", OneBone(1), 1, 4.0f},
        {"two bones normalised", TwoBones(0, 3.0f, 1, 1.0f), 2, 2.0f * 0.75f + 4.0f * 0.25f},
        {"four bones as stored", TwoBones(0, 0.5f, 1, 0.5f), 4, 3.0f},
    };
    for (const Case& c : cases)
    {
        // Each case gets a new mesh, so influences converted for one quality cannot carry over to
        // the next.
        SkinnedTestMeshSpec spec = ArmSpec(false, false);
        spec.skin[2] = c.influence;
        Use(spec);
        m_Renderer->m_Quality = c.quality;
        const std::vector<float> skinned = Skin();
        EXPECT_NEAR(skinned[6], c.expectedX, 1e-5f) << c.name;
    }
}

TEST_F(SkinningTest, IndicesWithoutWeightsSkinFullyOnTheFirstBone)
{
    Mesh* mesh = Use(ArmSpec(false, false));
    m_Bones[1]->SetLocalPosition(Vector3f(3, 0, 0));
    // Drops the weights but keeps the indices. The third vertex must then follow its first index,
    // bone 1, with full weight: 2 - 1 + 3 = 4.
    mesh->ResizeVertexData(mesh->GetVertexCount(), 0, 1u << kVertexChannelBlendWeights);
    ASSERT_FALSE(mesh->GetVertexData().channels.channels[kVertexChannelBlendWeights].IsValid());
    m_Renderer->m_Quality = 4;
    const std::vector<float> skinned = Skin();
    EXPECT_NEAR(skinned[6], 4.0f, 1e-5f);
}

TEST_F(SkinningTest, TangentsWithoutNormalsAreSkinnedAtTheStreamsStride)
{
    Use(ArmSpec(false, true));
    // 12 bytes of position and 16 of tangent. Three vertices of 7 floats make the 21 checked
    // below, with the third vertex starting at index 14 and its tangent at 17.
    ASSERT_EQ(m_Renderer->GetCachedMesh()->GetVertexData().streams[0].stride, 28);
    m_Bones[1]->SetLocalRotation(kQuarterTurnZ);
    const std::vector<float> skinned = Skin();
    ASSERT_EQ(skinned.size(), 21u);
    ExpectPoint(&skinned[0], 0, 0, 0);
    ExpectPoint(&skinned[3], 1, 0, 0);      // the upper bone's tangent
    ExpectPoint(&skinned[14], 1, 1, 0);     // the lower vertex turned up about the elbow
    ExpectPoint(&skinned[17], 0, 1, 0);     // and its tangent with it
    EXPECT_EQ(skinned[20], -1.0f);          // handedness kept
}

TEST_F(SkinningTest, BoneIndicesBeyondTheBindPosesAreReportedAndNotDrawn)
{
    SkinnedTestMeshSpec spec = ArmSpec(false, false);
    // Two bind poses allow indices 0 and 1, so 2 is the first one out of range.
    spec.skin[2] = OneBone(2);
    Use(spec);
    LogRecorder log;
    EXPECT_EQ(PrepareCachedSkinPose(*m_Renderer, nullptr), nullptr);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Bone weights do not match bones.");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].instanceID, m_Renderer->GetInstanceID());

    RenderNodeQueue queue(kMemTempAlloc);
    RenderNodeContext context;
    context.allocator = &queue.GetAllocator();
    context.nodeIndex = static_cast<int32_t>(queue.AddNode());
    // The refused renderer leaves the node added above unused, and it is the caller who takes it
    // off the queue again.
    EXPECT_EQ(m_Renderer->AddAsRenderNode(queue, context), -1);
    queue.RemoveLastNode();
}

TEST_F(SkinningTest, ActiveBlendShapeKeepsSkinningOnTheCPU)
{
    Mesh* mesh = Use(ArmSpec(false, false));
    AddTestBlendShape(*mesh, "bulge", {0}, Vector3f(0, 1, 0));
    // A shape at weight zero does not rule out the GPU; only an active one does.
    EXPECT_TRUE(m_Renderer->CanSkinOnGPU());
    m_Renderer->SetBlendShapeWeight(0, 10.0f);
    EXPECT_FALSE(m_Renderer->CanSkinOnGPU());
    // Blend shape first, then the bones.
    m_Bones[0]->SetLocalPosition(Vector3f(0, 0, 5));
    const std::vector<float> skinned = Skin();
    // Weight 10 raises the vertex by a tenth of the offset, 0.1, and the bone then carries it to z
    // 5.
    ExpectPoint(&skinned[0], 0, 0.1f, 5);
}

TEST_F(SkinningTest, SkinnedBufferIsReplacedOnlyWhenItsDescriptionChanges)
{
    Mesh* mesh = Use(ArmSpec(false, false));
    Skin();
    GfxBuffer* first = m_Renderer->m_SkinnedBuffer;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->desc.stride, 12u);
    const int32_t createdFirst = m_Device->createdBuffers;
    Skin();
    // The pointer alone could match a new buffer at a reused address, so the creation count has to
    // stand still as well.
    EXPECT_EQ(m_Renderer->m_SkinnedBuffer, first);
    EXPECT_EQ(m_Device->createdBuffers, createdFirst);

    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetNormals(normals, 3);
    Skin();
    ASSERT_NE(m_Renderer->m_SkinnedBuffer, nullptr);
    EXPECT_EQ(m_Renderer->m_SkinnedBuffer->desc.stride, 24u);
    EXPECT_EQ(m_Renderer->m_SkinnedBuffer->desc.size, 72u);

    const int32_t createdSecond = m_Device->createdBuffers;
    // The stride stays at 24 and only the size grows, 6 * 24 = 144, which must be enough to cause
    // exactly one new buffer.
    mesh->ResizeVertices(6);
    Skin();
    EXPECT_EQ(m_Renderer->m_SkinnedBuffer->desc.size, 144u);
    EXPECT_EQ(m_Device->createdBuffers, createdSecond + 1);
}

TEST_F(SkinningTest, NodesDrawTheSkinnedBufferAndItsPredecessorForMotionVectors)
{
    Use(ArmSpec(false, false));
    Skin();
    m_Renderer->StorePreviousMatrix();   // skinned motion vectors: the buffers swap
    EXPECT_EQ(m_Renderer->m_SkinnedBuffer, nullptr);
    GfxBuffer* previous = m_Renderer->m_PreviousSkinnedBuffer;
    ASSERT_NE(previous, nullptr);

    RenderNodeQueue queue(kMemTempAlloc);
    RenderNodeContext context;
    context.allocator = &queue.GetAllocator();
    context.nodeIndex = static_cast<int32_t>(queue.AddNode());
    // The swap left no current buffer, so adding the node has to skin again before it can refer to
    // one.
    ASSERT_EQ(m_Renderer->AddAsRenderNode(queue, context), context.nodeIndex);
    const RenderNode& node = queue.nodes[context.nodeIndex];
    ASSERT_NE(node.meshData, nullptr);
    EXPECT_EQ(node.meshData->firstStreamReplacement, m_Renderer->m_SkinnedBuffer);
    // Without this check the comparison above would also pass if both pointers were null.
    EXPECT_NE(node.meshData->firstStreamReplacement, nullptr);
    EXPECT_EQ(node.meshData->extraStream, previous);
    EXPECT_NE(node.rendererFlags & (1u << 9), 0u);
    // Drawn alone, as the motion-vector pass draws, the node takes its last positions too.
    EXPECT_EQ(node.drawAlternativeCallback, &SkinnedMeshRenderer::DrawNodeWithPreviousPositions);

    MeshBuffers plain, withPrevious;
    ASSERT_TRUE(PrepareMeshBuffers(plain, GetGfxDevice(), *node.meshData, 1u << kVertexChannelPosition, false, false));
    ASSERT_TRUE(PrepareMeshBuffers(withPrevious, GetGfxDevice(), *node.meshData, 1u << kVertexChannelPosition, false, true));
    EXPECT_EQ(plain.streams[0].buffer, m_Renderer->m_SkinnedBuffer);
    // Looks through all bound streams, so the test does not depend on which slot the previous
    // positions take.
    auto feeds = [previous](const MeshBuffers& buffers) {
        for (uint32_t s = 0; s < buffers.streamCount; ++s)
            if (buffers.streams[s].buffer == previous)
                return true;
        return false;
    };
    EXPECT_FALSE(feeds(plain));
    EXPECT_TRUE(feeds(withPrevious));
    EXPECT_TRUE(SkinnedMeshRenderer::DrawNode(queue, context.nodeIndex, 1u << kVertexChannelPosition, 0));

    // Without skinned motion vectors the buffers stay where they are.
    m_Renderer->m_SkinnedMotionVectors = false;
    GfxBuffer* current = m_Renderer->m_SkinnedBuffer;
    m_Renderer->StorePreviousMatrix();
    EXPECT_EQ(m_Renderer->m_SkinnedBuffer, current);
}

TEST_F(SkinningTest, ThePlayerLoopStepSkinsVisibleRenderersOnly)
{
    EXPECT_EQ(GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAllSkinnedMeshes], UpdateAllSkinnedMeshes);
    Use(ArmSpec(false, false));
    // Confirms that the manager knows the renderer, so the empty list below comes from visibility
    // and not from a missing registration.
    ASSERT_GE(m_Renderer->m_ManagerSlot, 0);
    SkinnedMeshRenderer* list[] = {m_Renderer};
    SkinAllRenderers(list, 1);
    WaitForSkinningJob(*m_Renderer);
    ASSERT_NE(m_Renderer->m_SkinnedBuffer, nullptr);
    // 36 bytes are three vertices of 12. The arm is at rest, so the third one stays at x 2.
    const float* skinned = static_cast<const float*>(GetGfxDevice().BeginBufferWrite(m_Renderer->m_SkinnedBuffer, 0, 36));
    ExpectPoint(skinned + 6, 2, 0, 0);

    dynamic_array<SkinnedMeshRenderer*> collected(kMemTempAlloc);
    GetSkinnedMeshRendererManager()->CollectRenderersToSkin(collected);
    EXPECT_TRUE(collected.empty());
    m_Renderer->BecameVisible();
    GetSkinnedMeshRendererManager()->CollectRenderersToSkin(collected);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0], m_Renderer);
    m_Renderer->BecameInvisible();
}
}
