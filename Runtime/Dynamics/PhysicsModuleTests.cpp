/*
 * Exercises the physics module through the IPhysics interface, with colliders and bodies built by
 * the PhysicsTest fixture. The tests compare what the interface reports with values worked out by
 * hand, with the manager's own answers, or with the kit actor's pose. Where a test replaces shared
 * state, such as a body's actor, it puts the old value back before it ends.
 */
#include "Runtime/Dynamics/IPhysics.h"

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/MeshCollider.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
class PhysicsModuleTest : public PhysicsTest
{
protected:
    // Looks the slot up on every call, so the tests see the module that is registered at that
    // moment.
    IPhysics& Physics()
    {
        EXPECT_NE(GetIPhysics(), nullptr);
        return *GetIPhysics();
    }
};
}

TEST_F(PhysicsModuleTest, DescribesSpheresBoxesAndMeshCollidersInWorldSpace)
{
    auto& sphere = Add<SphereCollider>(Vector3f(1, 2, 3), Vector3f(1, 3, 2));
    // A negative radius checks that its sign is dropped: 2 * 0.5 * 3, the largest scale, gives the
    // diameter 3 on all axes.
    sphere.SetRadius(-0.5f);
    ColliderShapeDescription description;
    ASSERT_TRUE(Physics().DescribeColliderShape(&sphere, description));
    EXPECT_EQ(description.kind, kColliderShapeSphere);
    EXPECT_EQ(description.size, Vector3f(3, 3, 3));
    EXPECT_EQ(description.position, Vector3f(1, 2, 3));

    auto& box = Add<BoxCollider>(Vector3f(0, 0, 0), Vector3f(2, 1, 1));
    box.SetSize(Vector3f(1, 2, 3));
    ASSERT_TRUE(Physics().DescribeColliderShape(&box, description));
    EXPECT_EQ(description.kind, kColliderShapeBox);
    // Scale doubles x alone: (1 * 2, 2 * 1, 3 * 1).
    EXPECT_EQ(description.size, Vector3f(2, 2, 3));
    EXPECT_EQ(description.mesh, nullptr);

    auto& meshCollider = Add<MeshCollider>(Vector3f(0, 0, 0), Vector3f(4, 5, 6));
    // With no mesh assigned there is no shape to describe, so the call has to fail until
    // SetSharedMesh below.
    EXPECT_FALSE(Physics().DescribeColliderShape(&meshCollider, description));
    Mesh* mesh = CreateTestMesh(MakeTestVertices(3), { 0, 1, 2 });
    meshCollider.SetSharedMesh(PPtr<Mesh>(mesh));
    ASSERT_TRUE(Physics().DescribeColliderShape(&meshCollider, description));
    EXPECT_EQ(description.kind, kColliderShapeMesh);
    EXPECT_EQ(description.size, Vector3f(4, 5, 6));
    EXPECT_EQ(description.mesh, mesh);
    EXPECT_EQ(Physics().GetMeshID(meshCollider), mesh->GetInstanceID());
    EXPECT_EQ(Physics().GetMaterialID(meshCollider), 0);

    EXPECT_FALSE(Physics().DescribeColliderShape(nullptr, description));
    Object::DestroySingleObject(mesh);
}

TEST_F(PhysicsModuleTest, CollectsCollidersOfAHierarchyLeavingOutDisabledOnes)
{
    auto& root = Add<BoxCollider>(Vector3f(0, 0, 0));
    root.SetEnabled(false);
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    Physics().CollectColliders(root.GetGameObject(), false, false, colliders);
    EXPECT_TRUE(colliders.empty());
    // The same collider that was filtered out above now comes back, which shows that its disabled
    // state was the reason.
    Physics().CollectColliders(root.GetGameObject(), false, true, colliders);
    EXPECT_EQ(colliders.size(), 1u);

    auto& child = Add<SphereCollider>(Vector3f(0, 0, 0));
    TransformOf(child).SetParent(&TransformOf(root), false);
    root.GetGameObject().SetActive(false);
    Physics().CollectColliders(root.GetGameObject(), false, true, colliders);
    // The list still held one collider from the earlier call, so finding it empty also shows that
    // old contents are discarded.
    EXPECT_TRUE(colliders.empty());
    Physics().CollectColliders(root.GetGameObject(), true, true, colliders);
    EXPECT_EQ(colliders.size(), 2u);
}

TEST_F(PhysicsModuleTest, SyncPushesNothingWhileAutoSyncIsOff)
{
    auto& box = Add<BoxCollider>(Vector3f(0, 0, 0));
    // Pushes the changes left from creating the box, so the move below is the one change that
    // matters to the checks.
    Manager().SyncTransforms();
    Physics().SetAutoSyncTransforms(false);
    EXPECT_FALSE(Physics().GetAutoSyncTransforms());
    TransformOf(box).SetPosition(Vector3f(5, 0, 0));
    Physics().SyncTransforms();
    EXPECT_EQ(box.GetShape()->getActor()->getGlobalPose().p.x, 0.0f);

    Physics().SetAutoSyncTransforms(true);
    // The move made while auto-sync was off was held back, not lost: the actor goes from x = 0 to
    // 5 now.
    Physics().SyncTransforms();
    EXPECT_EQ(box.GetShape()->getActor()->getGlobalPose().p.x, 5.0f);
}

TEST_F(PhysicsModuleTest, BodyOperationsGoThroughTheBodysActor)
{
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 0));
    auto& body = *static_cast<Rigidbody*>(AddComponentByType(gameObject, &Rigidbody::s_TypeRecord, nullptr, nullptr));
    EXPECT_EQ(Physics().GetBodyVelocity(body), Vector3f(0, 0, 0));
    EXPECT_FALSE(Physics().IsKinematic(body));
    EXPECT_EQ(Physics().GetGravity(), Manager().GetGravity());

    PhysicsBodyNode& node = body.GetBodyNode();
    node.transform = gameObject.QueryTransform();
    // An actor of the test's own, outside the scene; the body's own comes back afterwards.
    PhysicsKit::RigidDynamic* ownActor = node.actor;
    // The module finds the actor through the body's node, so swapping it here lets the test read
    // back exactly what SetBodyState wrote.
    node.actor = GetKitPhysics()->createRigidDynamic({});
    PhysicsBodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = Quaternionf::identity;
    state.velocity = Vector3f(0, 4, 0);
    state.angularVelocity = Vector3f(0, 0, 1);
    Physics().SetBodyState(body, state);
    PhysicsBodyState read;
    Physics().GetBodyState(body, read);
    EXPECT_EQ(read.position, Vector3f(1, 2, 3));
    EXPECT_EQ(read.velocity, Vector3f(0, 4, 0));
    EXPECT_EQ(read.angularVelocity, Vector3f(0, 0, 1));
    EXPECT_EQ(Physics().GetBodyVelocity(body), Vector3f(0, 4, 0));
    // The test made this actor and releases it before the node gets its own one back; the fixture
    // then tears down an unchanged body.
    node.actor->release();
    node.actor = ownActor;

    // A null block has to be accepted quietly.
    Physics().FreeBlock(nullptr);
}
