/*
 * Covers the renderer on its own and bound to an animator: serialization, bones per vertex, blend
 * shape weights, root bone choice, world matrix, bounds and skin matrices. The matrix and bounds
 * tests set fields directly and call UpdateTransformInfo, so the expected numbers can be worked
 * out by hand from small meshes. The animator tests install their own animation module for the
 * length of each test. Binding asks that module for name hashes, and the node numbers it returns
 * are followed through the skin pose job into the skin matrices and the manager's record.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Mesh/AnimatorSkinJobData.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/NullAnimation.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// An animation module whose skeleton knows the hashes it is given, at node = position + 10,
// and that remembers the hashes it was asked for.
class SkeletonAnimation : public NullAnimation
{
public:
    // Numbering starts again at 10 with each call, while the list of asked hashes keeps growing
    // until a test clears it. A root looked up alone gets 10, and two bones asked for in a call of
    // their own get 10 and 11. Starting at 10 keeps a node number from being mistaken for a bone's
    // position.
    bool MatchSkeletonBones(Animator&, const uint32_t* ids, int32_t count, int16_t* nodes) override
    {
        for (int32_t i = 0; i < count; ++i)
        {
            asked.push_back(ids[i]);
            nodes[i] = static_cast<int16_t>(i + 10);
        }
        return true;
    }

    std::vector<uint32_t> asked;
};

class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGfxDevice(new DrawRecordingDevice());
    }
    void TearDown() override
    {
        // Renderers are destroyed while their meshes still exist, and both while the device does.
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        DestroyGfxDevice();
    }

    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        // Children are left out because they go with their root.
        if (parent == nullptr)
            m_Created.push_back(gameObject);
        return gameObject;
    }

    static SkinnedMeshRenderer* AddRenderer(GameObject& gameObject)
    {
        // The cast holds because the component is created from this very type's record.
        return static_cast<SkinnedMeshRenderer*>(AddComponentByType(gameObject, &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
    }

    Mesh* Keep(Mesh* mesh)
    {
        // The fixture takes over the mesh and destroys it in TearDown, so callers must not.
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // Two triangles at x 0-1 on bone 0 and x 1-2 on bone 1, bind poses for bones at x 0 and 1.
    Mesh* MakeTwoBoneMesh(bool twoBonesPerVertex)
    {
        SkinnedTestMeshSpec spec;
        spec.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
        // Vertices 0 to 2 follow bone 0 and 3 to 5 follow bone 1. The two-bone form adds a second
        // influence of weight 0, which changes the stored skin but not the shape.
        for (int32_t v = 0; v < 6; ++v)
            spec.skin.push_back(twoBonesPerVertex ? TwoBones(v < 3 ? 0 : 1, 1.0f, 0, 0.0f) : OneBone(v < 3 ? 0 : 1));
        // In the space of bone 1 the second triangle becomes (0, 0), (1, 0), (0, 1), the same as
        // the first triangle in the space of bone 0.
        spec.bindPoses = {Matrix4x4f::identity, TranslationMatrix(-1, 0, 0)};
        return Keep(CreateSkinnedTestMesh(spec));
    }

    std::vector<GameObject*> m_Created;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(SkinnedMeshRendererTest, WrittenRendererReadsBackEqualAndUnderItsFormerFieldNames)
{
    SkinnedMeshRenderer* source = AddRenderer(*Make("Source"));
    source->m_Quality = 2;
    source->m_UpdateWhenOffscreen = true;
    source->m_SkinnedMotionVectors = false;
    // Odd ids: made objects get even ones, so these name nothing that the renderer could reach.
    source->m_Mesh.SetInstanceID(-77);
    source->m_Bones.push_back(PPtr<Transform>());
    source->m_Bones.back().SetInstanceID(-5);
    source->m_BlendShapeWeights.push_back(25.0f);
    source->m_RootBone.SetInstanceID(-7);
    source->m_AABB = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    source->m_DirtyAABB = false;
    // Without the game object link, which would tie each copy to the source's game object.
    const TransferFlags flags = kTransferSkipHierarchyReferences;
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*source, flags);

    SkinnedMeshRenderer* copy = AddRenderer(*Make("Copy"));
    // The same flags are needed for writing and reading, since they decide which fields are in the
    // bytes.
    ASSERT_TRUE(ReadBinaryBytes(*copy, bytes, flags));
    EXPECT_EQ(copy->m_Quality, 2);
    EXPECT_TRUE(copy->m_UpdateWhenOffscreen);
    EXPECT_FALSE(copy->m_SkinnedMotionVectors);
    EXPECT_EQ(copy->m_Mesh.GetInstanceID(), -77);
    ASSERT_EQ(copy->m_Bones.size(), 1u);
    EXPECT_EQ(copy->m_Bones[0].GetInstanceID(), -5);
    ASSERT_EQ(copy->m_BlendShapeWeights.size(), 1u);
    EXPECT_EQ(copy->m_BlendShapeWeights[0], 25.0f);
    EXPECT_EQ(copy->m_RootBone.GetInstanceID(), -7);
    EXPECT_EQ(copy->m_AABB.m_Extent.z, 6.0f);
    EXPECT_FALSE(copy->m_DirtyAABB);

    // A file that still names the mesh "m_LodMesh".
    TypeTree tree;
    // The tree is built with the flags of the write, so it describes exactly the bytes above. Only
    // a name in it changes afterwards; the data stays as written.
    BuildTypeTree(*source, tree, flags);
    tree.SetName(FindTypeTreeNode(tree, "m_Mesh"), "m_LodMesh");
    SkinnedMeshRenderer* older = AddRenderer(*Make("Older"));
    ASSERT_TRUE(ReadConvertingBytes(*older, bytes, tree, flags));
    EXPECT_EQ(older->m_Mesh.GetInstanceID(), -77);
    // A field whose name did not change shows that the rest of the layout is still read in step.
    EXPECT_EQ(older->m_Quality, 2);
}

TEST_F(SkinnedMeshRendererTest, BonesPerVertexFollowQualityButNeverExceedTheMesh)
{
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    QualitySettings& settings = quality.Get();
    settings.m_QualitySettings = QualitySettings::MakeDefaultLevels();
    settings.m_CurrentQuality = 0;
    // Taken from the level instead of written as a number, so the first case follows whatever the
    // default level holds.
    const int32_t levelWeights = settings.GetCurrent().blendWeights;

    // A mesh stored with two indices per vertex.
    Mesh* twoIndices = MakeTwoBoneMesh(false);
    // The full default table is copied because the resize takes a format for every channel; only
    // the two skin channels are narrowed.
    ChannelFormatDimension formats[kShaderChannelCount];
    std::copy(DefaultChannelFormats, DefaultChannelFormats + kShaderChannelCount, formats);
    formats[kVertexChannelBlendWeights].dimension = 2;
    formats[kVertexChannelBlendIndices].dimension = 2;
    const uint32_t skinChannels = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);
    // The skin channels are taken out first and then put back with the two-component formats. Only
    // the stored dimension matters to this test, not the weights themselves.
    twoIndices->ResizeVertexData(twoIndices->GetVertexCount(), 0, skinChannels);
    twoIndices->ResizeVertexData(twoIndices->GetVertexCount(), skinChannels, 0, formats);
    Mesh* fourIndices = MakeTwoBoneMesh(false);

    struct Case
    {
        Mesh* mesh;
        int32_t quality;
        bool followQuality;
        int32_t expected;
    };
    // Quality 0 defers to the current level when the quality is followed, and otherwise to what
    // the mesh stores, 4 or 2. An explicit quality is a request capped by the mesh: 2 of 4 gives
    // 2, but 4 on a mesh with two indices also gives 2. Without a mesh the answer is 0.
    const Case cases[] = {
        {fourIndices, 0, true, levelWeights},
        {fourIndices, 0, false, 4},
        {fourIndices, 2, true, 2},
        {twoIndices, 4, true, 2},
        {twoIndices, 0, false, 2},
        {nullptr, 4, true, 0},
    };
    SkinnedMeshRenderer* renderer = AddRenderer(*Make("Quality"));
    for (const Case& c : cases)
    {
        renderer->SetMesh(c.mesh);
        renderer->m_Quality = c.quality;
        EXPECT_EQ(renderer->GetBonesPerVertex(c.followQuality), c.expected) << "quality " << c.quality;
    }
}

TEST_F(SkinnedMeshRendererTest, BlendShapeWeightsCountUpToTheLastActiveOneAndGrowOnlyInsideTheMesh)
{
    Mesh* mesh = MakeTwoBoneMesh(false);
    for (const char* name : {"a", "b", "c", "d", "e"})
        AddTestBlendShape(*mesh, name, {0}, Vector3f(0, 1, 0));
    SkinnedMeshRenderer* renderer = AddRenderer(*Make("Shapes"));
    renderer->SetMesh(mesh);

    // The weights start out empty. Setting index 3 grows them to the mesh's five shapes, with
    // zeros in the places not set.
    renderer->SetBlendShapeWeight(3, 40.0f);
    ASSERT_EQ(renderer->m_BlendShapeWeights.size(), 5u);
    EXPECT_EQ(renderer->m_BlendShapeWeights[0], 0.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(3), 40.0f);
    // The count is the last active index plus one, so the zeros before index 3 are included: 3 + 1
    // = 4.
    EXPECT_EQ(renderer->GetActiveBlendShapeCount(), 4);

    {
        LogRecorder log;
        // Five shapes make 4 the last valid index. Setting index 5 must log one error against this
        // renderer and leave the array alone, and reading it gives 0.
        renderer->SetBlendShapeWeight(5, 1.0f);
        const std::vector<RecordedLogEntry> errors = log.WithPrefix("Array index (5) is out of bounds (size=5)");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].instanceID, renderer->GetInstanceID());
    }
    EXPECT_EQ(renderer->m_BlendShapeWeights.size(), 5u);
    EXPECT_EQ(renderer->GetBlendShapeWeight(5), 0.0f);

    // The last weight is below the activity threshold.
    const float weights[] = {0.0f, 50.0f, 0.00005f};
    // The array is emptied and refilled directly, so it now has three entries although the mesh
    // has five shapes.
    renderer->m_BlendShapeWeights.resize_uninitialized(0);
    for (float weight : weights)
        renderer->m_BlendShapeWeights.push_back(weight);
    // Index 2 is too small to count, which leaves index 1 as the last active one: 1 + 1 = 2. The
    // leading zero is still included.
    EXPECT_EQ(renderer->GetActiveBlendShapeCount(), 2);
}

TEST_F(SkinnedMeshRendererTest, WorldMatrixIsRigidForBoneSkinnedMeshesAndFullForBlendShapeOnlyOnes)
{
    GameObject* root = Make("Root");
    Transform& rootTransform = *root->QueryTransform();
    rootTransform.SetPosition(Vector3f(5, 0, 0));
    rootTransform.SetLocalScale(Vector3f(2, 2, 2));

    // Blend shapes only: drawn with the full scaled matrix.
    SkinnedTestMeshSpec shapeSpec;
    shapeSpec.positions = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    Mesh* shapeOnly = Keep(CreateSkinnedTestMesh(shapeSpec));
    shapeOnly->RecalculateBounds();
    SkinnedMeshRenderer* shaped = AddRenderer(*Make("Shaped"));
    shaped->SetMesh(shapeOnly);
    shaped->SetRootBone(&rootTransform);
    shaped->UpdateTransformInfo();
    // The matrix is taken from the root bone, not from the renderer's own object, which stays at
    // the origin unscaled.
    EXPECT_FLOAT_EQ(shaped->m_WorldMatrix.Get(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(shaped->m_WorldMatrix.Get(0, 3), 5.0f);
    EXPECT_EQ(shaped->m_TransformType & 1u, 1u);
    // The mesh reaches from -1 to 1 in x, so its extent of 1 doubles under the scale.
    EXPECT_FLOAT_EQ(shaped->m_WorldAABB.m_Extent.x, 2.0f);

    // Bone-skinned: rotation and position only, and the local box re-expressed in that space.
    SkinnedMeshRenderer* boned = AddRenderer(*Make("Boned"));
    boned->SetMesh(MakeTwoBoneMesh(false));
    boned->SetRootBone(&rootTransform);
    boned->m_DirtyAABB = false;
    boned->m_AABB = AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    boned->UpdateTransformInfo();
    EXPECT_FLOAT_EQ(boned->m_WorldMatrix.Get(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(boned->m_WorldMatrix.Get(0, 3), 5.0f);
    // Only the scale bit is tested, because bit 2 depends on the number of bones per vertex.
    EXPECT_EQ(boned->m_TransformType & 1u, 0u);
    // The scale taken out of the matrix has to go into the box, or the bounds would be too small:
    // centre 1 x 2 = 2 and extent 1 x 2 = 2. The world centre is then 5 + 2 = 7, with the scale
    // applied once.
    EXPECT_FLOAT_EQ(boned->m_LocalAABB.m_Center.x, 2.0f);
    EXPECT_FLOAT_EQ(boned->m_LocalAABB.m_Extent.y, 2.0f);
    EXPECT_FLOAT_EQ(boned->m_WorldAABB.m_Center.x, 7.0f);
}

TEST_F(SkinnedMeshRendererTest, TwoBonesPerVertexSetTheNonUniformBitWithoutScale)
{
    SkinnedMeshRenderer* renderer = AddRenderer(*Make("Two"));
    renderer->SetMesh(MakeTwoBoneMesh(false));
    renderer->m_Quality = 2;
    renderer->UpdateTransformInfo();
    // The mesh binds each vertex to a single bone, so the bit follows the bone count asked for by
    // the quality and not the weights in use. Comparing the whole value also shows that the scale
    // bit is clear.
    EXPECT_EQ(renderer->m_TransformType, 2u);
    renderer->m_Quality = 1;
    renderer->UpdateTransformInfo();
    EXPECT_EQ(renderer->m_TransformType, 0u);
}

TEST_F(SkinnedMeshRendererTest, OffscreenBoundsComeFromTheBonesSkippingEmptyBoxes)
{
    GameObject* rig = Make("Rig");
    GameObject* first = Make("First", rig);
    GameObject* second = Make("Second", rig);
    GameObject* unused = Make("Unused", rig);
    second->QueryTransform()->SetLocalPosition(Vector3f(1, 0, 0));
    unused->QueryTransform()->SetLocalPosition(Vector3f(50, 0, 0));
    SkinnedTestMeshSpec spec;
    spec.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
    for (int32_t v = 0; v < 6; ++v)
        spec.skin.push_back(OneBone(v < 3 ? 0 : 1));
    // The third bone has a bind pose but no vertex, so its box is empty.
    spec.bindPoses = {Matrix4x4f::identity, TranslationMatrix(-1, 0, 0), TranslationMatrix(-50, 0, 0)};
    Mesh* mesh = Keep(CreateSkinnedTestMesh(spec));

    SkinnedMeshRenderer* renderer = AddRenderer(*Make("Body", rig));
    renderer->SetMesh(mesh);
    const PPtr<Transform> bones[] = {PPtr<Transform>(first->QueryTransform()), PPtr<Transform>(second->QueryTransform()),
        PPtr<Transform>(unused->QueryTransform())};
    renderer->SetBones(bones, 3);
    renderer->m_UpdateWhenOffscreen = true;
    // The second bone turns the forearm up by 90 degrees about z.
    second->QueryTransform()->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    renderer->UpdateTransformInfo();
    // First's box covers 0 to 1 in x and y. Second's box is the same in its own space; the turn
    // takes it to x -1 to 0 and y 0 to 1, and its position at x 1 brings it to 0 to 1 again. The
    // union is centred at 0.5 with extent 0.5. Merging anything for Unused at x 50 would pull the
    // box far to the right.
    EXPECT_NEAR(renderer->m_WorldAABB.m_Center.x, 0.5f, 1e-5f);
    EXPECT_NEAR(renderer->m_WorldAABB.m_Extent.x, 0.5f, 1e-5f);
    EXPECT_NEAR(renderer->m_WorldAABB.m_Center.y, 0.5f, 1e-5f);
    EXPECT_NEAR(renderer->m_WorldAABB.m_Extent.y, 0.5f, 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, RootBoneIsALoadedTransformOrTheRenderersOwn)
{
    GameObject* owner = Make("Owner");
    SkinnedMeshRenderer* renderer = AddRenderer(*owner);
    Transform* own = owner->QueryTransform();
    // With no root bone set, the renderer falls back to its own transform.
    EXPECT_EQ(renderer->GetRootBoneTransform(), own);
    GameObject* bone = Make("Bone");
    renderer->SetRootBone(bone->QueryTransform());
    EXPECT_EQ(renderer->GetRootBoneTransform(), bone->QueryTransform());
    // An id of another kind of object, or of nothing loaded, is not a root bone.
    Mesh* mesh = MakeTwoBoneMesh(false);
    // The mesh is loaded, so this id does find an object; it is the type that has to rule it out.
    renderer->m_RootBone.SetInstanceID(mesh->GetInstanceID());
    EXPECT_EQ(renderer->GetRootBoneTransform(), own);
    renderer->m_RootBone.SetInstanceID(-123456);
    EXPECT_EQ(renderer->GetRootBoneTransform(), own);
}

TEST_F(SkinnedMeshRendererTest, WithoutAMeshNoNodeIsAddedAndNothingIsSkinned)
{
    SkinnedMeshRenderer* renderer = AddRenderer(*Make("Empty"));
    RenderNodeQueue queue(kMemTempAlloc);
    RenderNodeContext context;
    context.allocator = &queue.GetAllocator();
    // The caller reserves the node before asking the renderer to fill it. As the renderer answers
    // -1, the caller also has to take the reserved node off the queue again.
    context.nodeIndex = static_cast<int32_t>(queue.AddNode());
    EXPECT_EQ(renderer->AddAsRenderNode(queue, context), -1);
    EXPECT_EQ(renderer->m_SkinnedBuffer, nullptr);
    queue.RemoveLastNode();
}

// Animator binding

class SkinnedMeshAnimatorTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first. The previous module is remembered before it is replaced,
        // so TearDown can put it back.
        SkinnedMeshRendererTest::SetUp();
        m_Previous = GetIAnimation();
        SetIAnimation(&m_Animation);
    }
    void TearDown() override
    {
        // Objects are destroyed while the test's module is still installed, so anything an
        // animator or renderer asks for on its way out reaches the module it was bound with. The
        // previous module must be back before the fixture, which holds this one as a member, goes
        // away.
        SkinnedMeshRendererTest::TearDown();
        SetIAnimation(m_Previous);
    }

    static Animator* AddAnimator(GameObject& gameObject)
    {
        return static_cast<Animator*>(AddComponentByType(gameObject, &Animator::s_TypeRecord, nullptr, nullptr));
    }

    Mesh* MakeNamedBoneMesh(uint32_t rootHash)
    {
        // Two hashes match the two bind poses, as binding requires. A root hash of 0 means the
        // mesh names no root bone, and binding then uses the renderer's path.
        Mesh* mesh = MakeTwoBoneMesh(false);
        mesh->m_BoneNameHashes.push_back(111);
        mesh->m_BoneNameHashes.push_back(222);
        mesh->m_RootBoneNameHash = rootHash;
        return mesh;
    }

    SkeletonAnimation m_Animation;
    IAnimation* m_Previous = nullptr;
};

TEST_F(SkinnedMeshAnimatorTest, HashesThatDoNotMatchTheBindPosesAreReportedWithTheMesh)
{
    GameObject* character = Make("Character");
    AddAnimator(*character);
    Mesh* mesh = MakeNamedBoneMesh(0);
    // Three hashes now face two bind poses.
    mesh->m_BoneNameHashes.push_back(333);
    SkinnedMeshRenderer* renderer = AddRenderer(*character);
    renderer->SetMesh(mesh);
    // Recording starts just before the binding, so messages from setting up the mesh and renderer
    // are not counted.
    LogRecorder log;
    renderer->BindToAnimator();
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Bones do not match bindpose.");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].instanceID, mesh->GetInstanceID());
    // A failed binding must leave nothing half done: neither an animator nor skeleton indices.
    EXPECT_EQ(renderer->GetAnimator(), nullptr);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
}

TEST_F(SkinnedMeshAnimatorTest, RootBoneFollowsThePathBelowTheAnimatorOrIsZeroOnItsOwnObject)
{
    GameObject* character = Make("Character");
    Animator* animator = AddAnimator(*character);
    GameObject* parent = Make("parent", character);
    GameObject* child = Make("child", parent);
    SkinnedMeshRenderer* renderer = AddRenderer(*child);
    renderer->SetMesh(MakeNamedBoneMesh(0));
    renderer->BindToAnimator();
    ASSERT_EQ(renderer->GetAnimator(), animator);
    // One hash for the root and two for the bones.
    ASSERT_EQ(m_Animation.asked.size(), 3u);
    // The path starts below the animator's object, so "Character" is not part of it.
    EXPECT_EQ(m_Animation.asked[0], TestNameHash("parent/child"));
    EXPECT_EQ(renderer->GetRootSkeletonIndex(), 10);
    ASSERT_EQ(renderer->GetSkeletonIndices().size(), 2u);
    // Root and bones are looked up in separate calls: the root gets 10, then the bones get 10 and
    // 11. In one shared call the second bone would have got 12.
    EXPECT_EQ(renderer->GetSkeletonIndices()[1], 11);

    // Destroying the animator unbinds the renderer.
    DestroyObjectImmediate(animator);
    // The renderer must not keep a pointer to the destroyed animator, nor node numbers that
    // belonged to its skeleton.
    EXPECT_EQ(renderer->GetAnimator(), nullptr);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());

    // On the animator's own object no root lookup is made.
    m_Animation.asked.clear();
    // The first animator is gone, so the character needs a new one before a renderer can bind to
    // it.
    AddAnimator(*character);
    SkinnedMeshRenderer* own = AddRenderer(*character);
    own->SetMesh(MakeNamedBoneMesh(0));
    own->BindToAnimator();
    EXPECT_EQ(own->GetRootSkeletonIndex(), 0);
    ASSERT_EQ(m_Animation.asked.size(), 2u);
    // The first hash asked for is already that of a bone, so the root index 0 was set without a
    // lookup.
    EXPECT_EQ(m_Animation.asked[0], 111u);
}

// A skin-pose job that puts skeleton node n at x = n, as the job record lays out the bones.
void TranslateBySkeletonNode(void* userData)
{
    // The output follows the order of the bones, not of the skeleton: bones on nodes 10 and 11 are
    // written to entries 0 and 1 as shifts by 10 and 11.
    AnimatorSkinJobData& job = *static_cast<AnimatorSkinJobData*>(userData);
    for (int32_t i = 0; i < job.boneCount; ++i)
        job.output[i] = TranslationMatrix(float(job.boneNodes[i]), 0, 0);
    // With release at 0 the job data belongs to whoever started the job, such as a hierarchy
    // record that runs it again at later updates, so it must not be freed here.
    if (job.release == 0)
        return;
    // The mesh data reference is given up before the block that holds its pointer. The label in
    // the free has to be the one the job data was allocated with.
    if (job.meshData != nullptr)
        job.meshData->Release();
    FreeWithLabel(&job, kMemTempJobAlloc);
}

TEST_F(SkinnedMeshAnimatorTest, AnimatorBonesComeFromTheSkinPoseJobInMatricesAndRecords)
{
    // The previous hook is kept so it can be put back at the end of the test.
    JobFunction previousJob = SkinPoseJobHook;
    SkinPoseJobHook = TranslateBySkeletonNode;
    GameObject* character = Make("Character");
    AddAnimator(*character);
    SkinnedMeshRenderer* renderer = AddRenderer(*Make("Body", character));
    renderer->SetMesh(MakeNamedBoneMesh(77));
    renderer->SetUpdateWhenOffscreen(true);

    // Skin matrices: a job after the animator's pose, its fence handed out.
    Matrix4x4f matrices[2];
    // The matrices are filled by a job, so they may be read only after this fence has completed.
    JobFence fence;
    ASSERT_TRUE(CalculateSkinMatrices(*renderer, fence, matrices, 2, nullptr));
    CompleteJobFence(fence);
    EXPECT_FLOAT_EQ(matrices[0].Get(0, 3), 10.0f);
    // The test's job leaves bind poses out. With bone 1's bind pose, a shift by -1, this would be
    // 10.
    EXPECT_FLOAT_EQ(matrices[1].Get(0, 3), 11.0f);
    // The mesh names its root bone, so its hash is asked for first and the path is not used.
    EXPECT_EQ(m_Animation.asked[0], 77u);

    // The record holds the job; node i + 1 is bone i, its box moved by that node.
    renderer->m_DirtyAABB = false;
    SkinnedMeshRendererManager& manager = *GetSkinnedMeshRendererManager();
    ASSERT_TRUE(manager.RebuildRecord(renderer->m_ManagerSlot));
    const SkinnedHierarchyRecord& record = *manager.GetRecord(renderer->m_ManagerSlot);
    EXPECT_TRUE(record.animatorDriven);
    // Node 0 and one node for each of the two bones. The skeleton is already flattened by the job,
    // so no ancestors are added.
    EXPECT_EQ(record.nodeCount, 3u);
    EXPECT_EQ(record.rootID, character->GetInstanceID());
    manager.UpdateTransformInfoFromRecord(*renderer, nullptr);
    // Each bone's box covers 0 to 1 in its own space. Node 10 moves the first to 10 to 11 and node
    // 11 the second to 11 to 12, so the union runs from 10 to 12: centre 11, extent 1.
    EXPECT_FLOAT_EQ(renderer->m_WorldAABB.m_Center.x, 11.0f);
    EXPECT_FLOAT_EQ(renderer->m_WorldAABB.m_Extent.x, 1.0f);
    SkinPoseJobHook = previousJob;
}
}
