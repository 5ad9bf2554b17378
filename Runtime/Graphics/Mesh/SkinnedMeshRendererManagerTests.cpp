/*
 * Checks the cached bone records of skinned renderers: when one can be built, what it holds, which
 * changes drop it, and that an update from a record gives the same matrix and bounds as the
 * main-thread update. The fixture makes small two-bone rigs on a recording graphics device and
 * borrows the one manager without owning it. A test drives a single renderer through Build, or
 * whole frames through UpdateFrame. On both paths the stored bounds must be current before a
 * record can exist, so a renderer with stale bounds is first updated without one.
 */
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class SkinnedManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeGfxDevice(new DrawRecordingDevice());
        m_Manager = GetSkinnedMeshRendererManager();
        // The manager belongs to the renderer class, not to the fixture. A null here is fatal in
        // SetUp, so the test body does not run.
        ASSERT_NE(m_Manager, nullptr);
    }
    void TearDown() override
    {
        // Objects go first so that no renderer outlives its mesh, and the device, made first, goes
        // last.
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        DestroyGfxDevice();
    }

    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        // Only objects without a parent are recorded, since destroying a root takes its children
        // along; a recorded child would be destroyed twice.
        if (parent == nullptr)
            m_Created.push_back(gameObject);
        return gameObject;
    }

    // A rig with two bones (x 0 and 1) and a renderer below it bound to them.
    struct Rig
    {
        GameObject* root;
        Transform* bones[2];
        SkinnedMeshRenderer* renderer;
    };

    Rig MakeRig(const char* name, bool updateWhenOffscreen, float weight = 1.0f)
    {
        Rig rig;
        rig.root = Make(name);
        rig.bones[0] = Make("Upper", rig.root)->QueryTransform();
        rig.bones[1] = Make("Lower", rig.bones[0]->GetGameObjectPtr())->QueryTransform();
        rig.bones[1]->SetLocalPosition(Vector3f(1, 0, 0));
        SkinnedTestMeshSpec spec;
        spec.positions = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
        // Vertices 0 and 1 hang on Upper and vertex 2 on Lower; the second influence weighs
        // nothing. A weight of 0 therefore leaves both bones without any vertex to build a box
        // from.
        spec.skin = {TwoBones(0, weight, 0, 0), TwoBones(0, weight, 0, 0), TwoBones(1, weight, 0, 0)};
        // Bind pose 1 undoes Lower's rest position, so the mesh is undeformed at rest: vertex (2,
        // 0, 0) becomes (1, 0, 0) in Lower's space and returns to (2, 0, 0).
        spec.bindPoses = {Matrix4x4f::identity, TranslationMatrix(-1, 0, 0)};
        Mesh* mesh = CreateSkinnedTestMesh(spec);
        m_Meshes.push_back(mesh);
        rig.renderer = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*Make("Body", rig.root), &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
        rig.renderer->SetMesh(mesh);
        // One bone per vertex, whatever quality level is in force.
        rig.renderer->m_Quality = 1;
        const PPtr<Transform> bones[] = {PPtr<Transform>(rig.bones[0]), PPtr<Transform>(rig.bones[1])};
        rig.renderer->SetBones(bones, 2);
        rig.renderer->SetUpdateWhenOffscreen(updateWhenOffscreen);
        if (updateWhenOffscreen)
        {
            // As loaded: bounds from the bones never refresh the stored box, which must be current.
            rig.renderer->m_DirtyAABB = false;
            // Centre and extent span x 0 to 2 and y 0 to 1, exactly the box of the three vertices.
            rig.renderer->m_AABB = AABB(Vector3f(1, 0.5f, 0), Vector3f(1, 0.5f, 0));
        }
        return rig;
    }

    // The stored bounds made current, then the record built.
    bool Build(SkinnedMeshRenderer& renderer)
    {
        // RebuildRecord refuses a renderer whose bounds are stale, so the update has to come
        // first. The slot test keeps a negative slot from being used as an index.
        renderer.UpdateTransformInfo();
        return renderer.m_ManagerSlot >= 0 && m_Manager->RebuildRecord(renderer.m_ManagerSlot);
    }

    bool RootInterested(GameObject& root)
    {
        const TransformAccess access = root.QueryTransform()->GetTransformAccess();
        // Interest is kept per transform and per system, so the question is put for the root's own
        // hierarchy slot and the manager's root system.
        return TransformHierarchyChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, m_Manager->GetRootSystem());
    }

    const SkinnedHierarchyRecord* RecordOf(const SkinnedMeshRenderer& renderer) const
    {
        // Null stands both for no slot and for a slot without a record; a test that must tell them
        // apart also checks the invalid bit.
        return renderer.m_ManagerSlot >= 0 ? m_Manager->GetRecord(renderer.m_ManagerSlot) : nullptr;
    }

    static void UpdateFrame()
    {
        RendererUpdateManager& updates = GetRendererUpdateManager();
        // The frame number moves on first, because the previous world matrix is stored once per
        // update frame.
        updates.AdvanceFrame();
        updates.UpdateRendererTypes(GetRendererScene());
        updates.ScheduleRendererTypeJobs(GetRendererScene());
    }

    SkinnedMeshRendererManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Created;
    std::vector<Mesh*> m_Meshes;
};

// The tolerance allows for rounding, as the boxes compared can come from separate computations.
void ExpectSameBox(const AABB& a, const AABB& b)
{
    EXPECT_NEAR(a.m_Center.x, b.m_Center.x, 1e-4f);
    EXPECT_NEAR(a.m_Center.y, b.m_Center.y, 1e-4f);
    EXPECT_NEAR(a.m_Center.z, b.m_Center.z, 1e-4f);
    EXPECT_NEAR(a.m_Extent.x, b.m_Extent.x, 1e-4f);
    EXPECT_NEAR(a.m_Extent.y, b.m_Extent.y, 1e-4f);
    EXPECT_NEAR(a.m_Extent.z, b.m_Extent.z, 1e-4f);
}

TEST_F(SkinnedManagerTest, RecordFlattensBonesAndTheirAncestorsParentsFirst)
{
    Rig rig = MakeRig("Rig", false);
    EXPECT_FALSE(m_Manager->RebuildRecord(rig.renderer->m_ManagerSlot));   // stale bounds: no record yet
    ASSERT_TRUE(Build(*rig.renderer));
    const SkinnedHierarchyRecord& record = *RecordOf(*rig.renderer);
    // Body takes no node: it is neither a bone nor the ancestor of one.
    ASSERT_EQ(record.nodeCount, 4u);   // above the top, Rig, Upper, Lower
    // Node 0 is left out because it is its own parent. For the others an earlier parent is what
    // lets a single forward pass find each parent's matrix finished.
    for (uint32_t k = 1; k < record.nodeCount; ++k)
        EXPECT_LT(record.nodeParent[k], static_cast<int32_t>(k));
    EXPECT_EQ(record.boneNode[0], 2);
    EXPECT_EQ(record.boneNode[1], 3);
    EXPECT_EQ(record.rootID, rig.root->GetInstanceID());
    EXPECT_TRUE(record.anyBone);
    EXPECT_FALSE(m_Manager->IsInvalid(rig.renderer->m_ManagerSlot));

    // The record's bone matrices are the transforms' own.
    rig.bones[0]->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
    // The rotation came after the build, so the record must read the current local values: turning
    // Upper by 90 degrees about z moves Lower from (1, 0, 0) to (0, 1, 0).
    Matrix4x4f fromRecord[2];
    ASSERT_TRUE(m_Manager->CalculateBoneWorldMatrices(*rig.renderer, fromRecord, 2));
    for (int32_t j = 0; j < 2; ++j)
        EXPECT_TRUE(fromRecord[j].ApproxEqual(rig.bones[j]->GetLocalToWorldMatrix(), 1e-5f)) << "bone " << j;
}

TEST_F(SkinnedManagerTest, MissingBonesUseTheSpaceAboveAndCountAsBonesOnlyWhenOneExists)
{
    Rig rig = MakeRig("Rig", false);
    const PPtr<Transform> oneMissing[] = {PPtr<Transform>(), PPtr<Transform>(rig.bones[1])};
    rig.renderer->SetBones(oneMissing, 2);
    ASSERT_TRUE(Build(*rig.renderer));
    // The missing bone keeps its place in the array, so the mesh's bone indices still fit; it only
    // points at node 0.
    EXPECT_EQ(RecordOf(*rig.renderer)->boneNode[0], 0);
    EXPECT_NE(RecordOf(*rig.renderer)->boneNode[1], 0);
    EXPECT_TRUE(RecordOf(*rig.renderer)->anyBone);

    const PPtr<Transform> allMissing[] = {PPtr<Transform>(), PPtr<Transform>()};
    rig.renderer->SetBones(allMissing, 2);
    ASSERT_TRUE(Build(*rig.renderer));
    EXPECT_FALSE(RecordOf(*rig.renderer)->anyBone);
    Matrix4x4f matrices[2];
    // With no bone resolved the call reports failure, and the first matrix is expected to be
    // exactly that of node 0, the identity.
    EXPECT_FALSE(m_Manager->CalculateBoneWorldMatrices(*rig.renderer, matrices, 2));
    EXPECT_TRUE(matrices[0].ApproxEqual(Matrix4x4f::identity, 0.0f));
}

TEST_F(SkinnedManagerTest, RootBoneInAnotherHierarchyIsUpdatedOnTheMainThreadEveryFrame)
{
    Rig rig = MakeRig("Rig", false);
    GameObject* elsewhere = Make("Elsewhere");
    rig.renderer->SetRootBone(elsewhere->QueryTransform());
    // Two positions are needed: if the renderer were updated only once, the second pass would
    // still find 2 instead of 3. The record stays absent because its nodes are slots of the
    // renderer's own hierarchy, where this root bone has none.
    for (float x : {2.0f, 3.0f})
    {
        elsewhere->QueryTransform()->SetPosition(Vector3f(x, 0, 0));
        UpdateFrame();
        EXPECT_EQ(RecordOf(*rig.renderer), nullptr);
        EXPECT_TRUE(m_Manager->IsInvalid(rig.renderer->m_ManagerSlot));
        EXPECT_FLOAT_EQ(rig.renderer->m_WorldMatrix.Get(0, 3), x);
    }
}

TEST_F(SkinnedManagerTest, RootInterestLastsWhileAnyRecordOfThatRootExists)
{
    Rig rig = MakeRig("Rig", false);
    SkinnedMeshRenderer* second = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*Make("Second", rig.root), &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
    second->SetMesh(rig.renderer->GetCachedMesh());
    second->SetBones(rig.renderer->m_Bones.data(), 2);
    ASSERT_TRUE(Build(*rig.renderer));
    ASSERT_TRUE(Build(*second));
    ASSERT_EQ(RecordOf(*second)->rootID, RecordOf(*rig.renderer)->rootID);
    EXPECT_TRUE(RootInterested(*rig.root));

    // Both records hang on one root, so the interest has to outlive the first removal and end with
    // the second.
    m_Manager->RemoveRenderer(*second);
    EXPECT_TRUE(RootInterested(*rig.root));
    m_Manager->RemoveRenderer(*rig.renderer);
    EXPECT_FALSE(RootInterested(*rig.root));
    // Both renderers get slots again before teardown destroys their objects.
    m_Manager->AddRenderer(*rig.renderer);
    m_Manager->AddRenderer(*second);
}

TEST_F(SkinnedManagerTest, AChangeBelowTheRootInvalidatesEveryRecordOfThatRoot)
{
    Rig rig = MakeRig("Rig", false);
    SkinnedMeshRenderer* second = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*Make("Second", rig.root), &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
    second->SetMesh(rig.renderer->GetCachedMesh());
    second->SetBones(rig.renderer->m_Bones.data(), 2);
    Rig other = MakeRig("Other", false);
    ASSERT_TRUE(Build(*rig.renderer));
    ASSERT_TRUE(Build(*second));
    ASSERT_TRUE(Build(*other.renderer));

    // Created without Make on purpose: it ends up below the rig and is destroyed with it, so it
    // must not be recorded as a root of its own.
    MakeGameObject("Added")->QueryTransform()->SetParent(rig.bones[0], true);
    EXPECT_EQ(RecordOf(*rig.renderer), nullptr);
    EXPECT_EQ(RecordOf(*second), nullptr);
    EXPECT_TRUE(m_Manager->IsInvalid(second->m_ManagerSlot));
    EXPECT_NE(RecordOf(*other.renderer), nullptr);
    // Once the last record of a root is dropped, nothing keeps that root watched.
    EXPECT_FALSE(RootInterested(*rig.root));
}

TEST_F(SkinnedManagerTest, RecordUpdatesMatchTheMainThreadUpdate)
{
    struct Case
    {
        const char* name;
        bool updateWhenOffscreen;
        Vector3f rootScale;
    };
    const Case cases[] = {
        {"stored bounds", false, Vector3f(1, 1, 1)},
        {"stored bounds under scale", false, Vector3f(2, 3, 2)},
        {"bounds from bones", true, Vector3f(1, 1, 1)},
        {"bounds from bones under scale", true, Vector3f(2, 2, 2)},
    };
    for (const Case& c : cases)
    {
        Rig rig = MakeRig(c.name, c.updateWhenOffscreen);
        rig.root->QueryTransform()->SetLocalScale(c.rootScale);
        rig.renderer->SetRootBone(rig.bones[0]);
        rig.bones[1]->SetLocalRotation(Quaternionf(0, 0, 0.70710678f, 0.70710678f));
        rig.root->QueryTransform()->SetPosition(Vector3f(4, 1, 0));
        ASSERT_TRUE(Build(*rig.renderer)) << c.name;
        rig.renderer->UpdateTransformInfo();
        // Both updates write the same fields, so the main-thread results are copied before the
        // record's update overwrites them. For bone bounds at scale 1, Upper's box covers 0 to 1
        // in x and y, and the turned Lower brings its vertex to (1, 1); with the rig at (4, 1, 0)
        // the world box is 4 to 5 in x and 1 to 2 in y.
        const AABB world = rig.renderer->m_WorldAABB, local = rig.renderer->m_LocalAABB;
        const Matrix4x4f matrix = rig.renderer->m_WorldMatrix;
        const uint32_t type = rig.renderer->m_TransformType;

        AABB scene;
        m_Manager->UpdateTransformInfoFromRecord(*rig.renderer, &scene);
        SCOPED_TRACE(c.name);
        ExpectSameBox(rig.renderer->m_WorldAABB, world);
        // Bones' bounds under scale: the record states the local box in the root's full space.
        if (!c.updateWhenOffscreen || c.rootScale.x == 1.0f)
            ExpectSameBox(rig.renderer->m_LocalAABB, local);
        ExpectSameBox(scene, world);
        EXPECT_TRUE(rig.renderer->m_WorldMatrix.ApproxEqual(matrix, 1e-5f));
        EXPECT_EQ(rig.renderer->m_TransformType, type);
    }
}

TEST_F(SkinnedManagerTest, EmptyBoneBoxesLeaveTheBoundsFinite)
{
    Rig rig = MakeRig("Rig", true, 0.0f);   // no weights: every bone box is empty
    rig.renderer->m_DirtyAABB = false;
    rig.renderer->m_AABB = AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1));
    // Build is bypassed because the bounds already count as current and the box written above
    // should be the one in use.
    ASSERT_TRUE(m_Manager->RebuildRecord(rig.renderer->m_ManagerSlot));
    ASSERT_TRUE(RecordOf(*rig.renderer)->boundsFromBones);
    EXPECT_EQ(RecordOf(*rig.renderer)->boneBoxCount, 0u);
    m_Manager->UpdateTransformInfoFromRecord(*rig.renderer, nullptr);
    for (float value : {rig.renderer->m_WorldAABB.m_Center.x, rig.renderer->m_WorldAABB.m_Extent.x, rig.renderer->m_LocalAABB.m_Extent.y})
        EXPECT_TRUE(std::isfinite(value));
    // With no bone box to merge, the expected centre is that of the stored box, 1, for a renderer
    // at the origin.
    EXPECT_FLOAT_EQ(rig.renderer->m_WorldAABB.m_Center.x, 1.0f);

    // The main-thread update keeps them finite the same way.
    rig.renderer->UpdateTransformInfo();
    EXPECT_TRUE(std::isfinite(rig.renderer->m_WorldAABB.m_Center.x));
}

TEST_F(SkinnedManagerTest, PendingRenderersAreUpdatedInRangeJobsAcrossHierarchies)
{
    std::vector<Rig> rigs;
    // Each rig is a hierarchy of its own. Forty of them exceed the limit of 16 transform jobs, so
    // some jobs have to take several hierarchies. Even rigs take their bounds from the bones, odd
    // ones from the stored box.
    for (int32_t i = 0; i < 40; ++i)
    {
        rigs.push_back(MakeRig("Many", i % 2 == 0));
        rigs.back().renderer->SetRootBone(rigs.back().bones[0]);
        rigs.back().renderer->BecameVisible();
    }
    UpdateFrame();   // bounds made current on the main thread, records built next
    UpdateFrame();
    for (size_t i = 0; i < rigs.size(); ++i)
    {
        // A missing record has to stop the test here: that renderer would be updated on the main
        // thread, and the values below would match without the jobs being exercised.
        ASSERT_NE(RecordOf(*rigs[i].renderer), nullptr) << i;
        rigs[i].bones[0]->SetLocalPosition(Vector3f(float(i), 0, 0));
    }
    UpdateFrame();
    EXPECT_EQ(m_Manager->GetPending().Count(), 0);
    for (size_t i = 0; i < rigs.size(); ++i)
    {
        // The rig stays at the origin and only Upper, its root bone, moves to x = i, so the matrix
        // must hold i.
        EXPECT_FLOAT_EQ(rigs[i].renderer->m_WorldMatrix.Get(0, 3), float(i)) << i;
        const AABB& sceneBox = GetRendererScene().GetBounds()[rigs[i].renderer->GetSceneHandle()];
        ExpectSameBox(sceneBox, rigs[i].renderer->m_WorldAABB);
    }
    for (Rig& rig : rigs)
        rig.renderer->BecameInvisible();
}
}
