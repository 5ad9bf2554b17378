/*
 * Checks the collider helper on a built chest: the box it fits around drawn children, and the
 * open, close and lock requests it hands to the animator. Test cubes with real meshes give the
 * renderers their bounds, and the box is read from the engine's native collider and not through
 * the managed wrapper. The request tests step frames between calls, because a request turns into a
 * busy animator only at the next step. The fixture destroys the meshes itself, after the objects
 * that use them.
 */
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/game/story-world/tween-objects/OpenableObjectTest.h"

namespace
{
using System::Collections::Generic::List;
using VorelEngine::GameObject;
using VorelEngine::Vector3;

class TweenColliderHelperTest : public OpenableObjectTest
{
protected:
    // A drawn unit cube of the given size at the position, under the parent.
    GameObject* MakeCube(GameObject* parent, Vector3 position, float size)
    {
        GameObject* cube = MakeObject("Cube", parent);
        cube->get_transform()->set_position(position);
        auto* vertices = OrvaneNew<List<Vector3>>();
        vertices->ctor();
        auto* triangles = OrvaneNew<List<int32_t>>();
        triangles->ctor();
        // Half the edge, so the mesh is centred on the object: a size of 2 at x = 5 reaches from 4
        // to 6.
        const float h = size * 0.5f;
        // Four corners are enough, as just the bounds matter: the first and the last are opposite
        // corners of the cube and span it on all three axes.
        for (Vector3 corner : { Vector3 { -h, -h, -h }, Vector3 { h, -h, -h }, Vector3 { -h, h, -h }, Vector3 { h, h, h } })
            vertices->Add(corner);
        for (int32_t index : { 0, 1, 2, 1, 3, 2 })
            triangles->Add(index);
        auto* mesh = OrvaneNew<VorelEngine::Mesh>();
        mesh->ctor();
        mesh->SetVertices(vertices);
        mesh->SetTriangles(triangles, 0);
        Add<VorelEngine::MeshFilter>(cube)->set_mesh(mesh);
        Add<VorelEngine::MeshRenderer>(cube);
        // Kept for TearDown, since destroying a cube does not destroy the mesh assigned to it.
        m_Meshes.push_back(mesh);
        return cube;
    }
    void TearDown() override
    {
        // The objects go first, so that no mesh filter still refers to a mesh when it is
        // destroyed.
        DestroyObjects();
        for (VorelEngine::Mesh* mesh : m_Meshes)
            VorelEngine::Object::DestroyImmediate(mesh);
        OpenableObjectTest::TearDown();
    }
    // Gives the native collider behind the managed component, or null when the object has no box,
    // which the last case of the box test relies on.
    static ::BoxCollider* Box(GameObject* object)
    {
        VorelEngine::BoxCollider* box = object->GetComponent<VorelEngine::BoxCollider>();
        return box != nullptr ? static_cast<::BoxCollider*>(box->m_CachedPtr) : nullptr;
    }

    std::vector<VorelEngine::Mesh*> m_Meshes;
};

TEST_F(TweenColliderHelperTest, TheFittedBoxEnclosesEveryRendererAsAnOffsetFromThePosition)
{
    // The chest stands away from the origin, so a centre left in world coordinates would read 6.25
    // and not 1.25.
    MakeChest(Parts(), Vector3 { 5, 0, 0 });
    MakeCube(chest, Vector3 { 5, 1, 0 }, 2.0f);
    // Smaller than the first cube and to its side: it extends the box in x and downwards in y but
    // not in z, so the axes are tested separately.
    MakeCube(chest, Vector3 { 8, 0, 0 }, 1.0f);
    Activate();
    Step();
    ::BoxCollider* box = Box(chest);
    ASSERT_NE(box, nullptr);
    // x from 4 to 8.5, y from -0.5 to 2, z from -1 to 1.
    EXPECT_NEAR(box->GetCenter().x, 6.25f - 5.0f, 1e-5f);
    EXPECT_NEAR(box->GetCenter().y, 0.75f, 1e-5f);
    EXPECT_NEAR(box->GetCenter().z, 0.0f, 1e-5f);
    EXPECT_NEAR(box->GetSize().x, 4.5f, 1e-5f);
    EXPECT_NEAR(box->GetSize().y, 2.5f, 1e-5f);
    EXPECT_NEAR(box->GetSize().z, 2.0f, 1e-5f);

    // No renderer: a zero box at the position; not asked: no box at all.
    MakeChest(Parts(), Vector3 { 1, 2, 3 });
    Activate();
    Step();
    ASSERT_NE(Box(chest), nullptr);
    EXPECT_EQ(Box(chest)->GetSize(), Vector3f(0, 0, 0));
    EXPECT_EQ(Box(chest)->GetCenter(), Vector3f(0, 0, 0));
    MakeChest();
    // Set before Activate, because the flag is read once, in the second set-up.
    helper->fitCollider = false;
    Activate();
    Step();
    EXPECT_EQ(Box(chest), nullptr);
}

TEST_F(TweenColliderHelperTest, ToggleOpensAndClosesAnIdleChestThroughItsEnabledAnimator)
{
    MakeChest();
    Activate();
    Step();
    EXPECT_EQ(helper->animator, animator) << "cached by the second set-up";
    EXPECT_EQ(helper->soundPlayer, sounds);
    EXPECT_TRUE(helper->EventHandler7());
    EXPECT_EQ(helper->EventHandler8(), 1);
    EXPECT_FALSE(helper->EventHandler3());

    helper->Toggle();
    EXPECT_EQ(animator->state, 0);
    // Needed to start the hinge tween. Without this frame the animator would still be idle with
    // state 0, and the second Toggle would ask it to close.
    Step();
    helper->Toggle();
    EXPECT_EQ(animator->state, 0) << "a tap while busy is ignored";
    // One second more, which takes the opening past its end, so the next Toggle finds an idle open
    // chest.
    Step(60);
    EXPECT_TRUE(helper->EventHandler6());
    helper->Toggle();
    EXPECT_EQ(animator->state, 1);
    Step(60);
    EXPECT_TRUE(helper->EventHandler7());

    // A disabled animator: nothing; the cache keeps it and answers it again once enabled.
    animator->set_enabled(false);
    helper->Toggle();
    EXPECT_EQ(animator->state, 1);
    EXPECT_EQ(helper->GetAnimator(), nullptr);
    EXPECT_EQ(helper->animator, animator);
    // False although the stored state is 1, which shows that the 1 below is the answer for an
    // unusable animator and not the state read from it.
    EXPECT_FALSE(helper->EventHandler7());
    EXPECT_EQ(helper->EventHandler8(), 1);
    animator->set_enabled(true);
    EXPECT_EQ(helper->GetAnimator(), animator);
}

TEST_F(TweenColliderHelperTest, TheLockTogglesOnAClosedIdleChestAndTapsOnALockedOneRattle)
{
    MakeChest();
    Activate();
    Step();
    helper->EventHandler2();
    EXPECT_EQ(animator->lockState, 0);
    // Lets the frame step see the new lock value and the rattle die down before the next request.
    Step(90);
    helper->EventHandler2();
    EXPECT_EQ(animator->lockState, 1);
    // No frames pass between these calls: a lock value is taken at once, and a rattle under way
    // does not make the animator busy.
    helper->EventHandler4();
    EXPECT_EQ(animator->lockState, 0);
    helper->EventHandler5();
    EXPECT_EQ(animator->lockState, 1);
    helper->EventHandler4();
    // The chest is left locked, and its rattles are given 1.5 s to end, so that the sounds
    // collected from here on belong to the tap alone.
    Step(90);
    heard.clear();
    helper->Toggle();
    Step(3);
    EXPECT_EQ(animator->state, 1) << "the refused opening";
    EXPECT_FALSE(animator->busy);
    EXPECT_EQ(heard, std::vector<int>({ 3 }));

    // A disabled sound player stays silent.
    sounds->set_enabled(false);
    heard.clear();
    // The same refused opening as before, now with 30 frames for a late sound to show up.
    helper->Toggle();
    Step(30);
    EXPECT_TRUE(heard.empty());
}
}
