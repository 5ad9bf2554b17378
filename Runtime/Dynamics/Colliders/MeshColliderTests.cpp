/*
 * Tests the mesh collider, its cooking functions and the byte stream beneath them. The collider
 * tests build on a fixture that owns one readable cube mesh and adds colliders to objects in the
 * physics test world. Comparing kit mesh pointers shows whether colliders share a cook or have
 * their own, and recorded log messages show which failure path ran.
 */
#include "Runtime/Dynamics/Colliders/MeshCollider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitCooking.h"
#include "Runtime/Dynamics/Colliders/CollisionMeshCooking.h"
#include "Runtime/Dynamics/Colliders/MemoryStream.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Compared as a prefix, so the end of the message is left out. The mesh name is the one
// MakeCubeMesh sets.
const char* const kReadableError = "This MeshCollider (GameObject: 'Physics Object' Mesh: 'Cube') requires the mesh to be marked as readable";

// A unit cube around the origin: 8 corners, 12 triangles.
Mesh* MakeCubeMesh()
{
    std::vector<TestMeshVertex> vertices;
    // Each bit of i picks the sign on one axis: i = 5 sets bits 0 and 2 and gives (0.5, -0.5,
    // 0.5).
    for (int i = 0; i < 8; ++i)
        vertices.push_back(TestMeshVertex { { (i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f }, { 0, 0, 1 }, { 0, 0 } });
    // Two triangles for each of the six faces, 36 indices in all.
    const std::vector<uint16_t> indices = { 0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5 };
    Mesh* mesh = CreateTestMesh(vertices, indices);
    mesh->SetName("Cube");
    return mesh;
}

// Mesh collider fields as the second stored version had them.
struct StoredMeshColliderV2
{
    static const char* GetTypeString() { return "MeshCollider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(convex, "m_Convex");
        // The two bools lie side by side with the alignment after them, unlike the current layout,
        // which aligns after m_Convex.
        transfer.Transfer(inflate, "m_InflateMesh");
        transfer.Align();
        transfer.Transfer(skinWidth, "m_SkinWidth");
    }
    // These values differ from a new collider's, so a field that fails to load shows up in the
    // test.
    bool convex = true;
    bool inflate = true;
    float skinWidth = 0.05f;
};

// Owns the mesh its colliders use. A test that destroys m_Mesh must put another in its place,
// since the destructor destroys whatever is there.
class MeshColliderTest : public PhysicsTest
{
protected:
    MeshColliderTest() : m_Mesh(MakeCubeMesh()) {}
    ~MeshColliderTest() override { Object::DestroySingleObject(m_Mesh); }

    // A mesh collider on a game object of its own; the mesh is set before the shape is made.
    MeshCollider& AddMeshCollider(const Vector3f& scale, bool convex = false, GameObject* parent = nullptr)
    {
        GameObject& gameObject = MakeObject(Vector3f(0, 0, 0), scale);
        if (parent != nullptr)
            gameObject.QueryTransform()->SetParent(parent->QueryTransform(), false);
        auto& collider = *static_cast<MeshCollider*>(AddComponentByType(gameObject, &MeshCollider::s_TypeRecord, nullptr, nullptr));
        // Set while the collider has no mesh, so there is nothing to cook yet and the first cook
        // is already of the right kind.
        collider.SetConvex(convex);
        collider.SetSharedMesh(PPtr<Mesh>(m_Mesh));
        return collider;
    }

    // The collider must have a shape. Equal results from two colliders mean that they share one
    // cooked mesh.
    static PhysicsKit::BaseMesh* KitMesh(const MeshCollider& collider)
    {
        const PhysicsKit::Geometry& geometry = collider.GetShape()->getGeometry();
        return geometry.type == PhysicsKit::kGeometryConvexMesh ? static_cast<PhysicsKit::BaseMesh*>(geometry.convexMesh) : geometry.triangleMesh;
    }

    Mesh* m_Mesh;
};
}

// Covers both growth steps, reads that cross the end of the data, and a stream over borrowed
// bytes.
TEST(MemoryStream, GrowsBy4096OrTwiceALargerWriteAndReadsBackWhatWasWritten)
{
    MemoryStream stream(kMemTempAlloc);
    std::vector<uint8_t> small(10, 7);
    std::vector<uint8_t> large(5000, 9);
    EXPECT_EQ(stream.write(small.data(), 10), 10u);
    // An empty stream has capacity 0, so the small write adds the minimum of 4096.
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    EXPECT_EQ(stream.write(large.data(), 5000), 5000u);
    // 10 + 5000 bytes don't fit in 4096, and the write is above 4096, so twice its size is added.
    EXPECT_EQ(stream.GetCapacity(), 4096u + 10000u);
    EXPECT_EQ(stream.GetLength(), 5010u);

    std::vector<uint8_t> back(6000, 0);
    EXPECT_EQ(stream.read(back.data(), 6), 6u);
    // Asks for more than is left: 5010 written minus 6 already read makes 5004.
    EXPECT_EQ(stream.read(back.data() + 6, 6000), 5004u);
    EXPECT_EQ(back[5], 7);
    // Bytes 0 to 9 come from the small write, so index 10 is the first of the large one and 5009
    // the last.
    EXPECT_EQ(back[10], 9);
    EXPECT_EQ(back[5009], 9);
    // At the end a read returns zero instead of failing.
    EXPECT_EQ(stream.read(back.data(), 1), 0u);

    const uint8_t borrowed[3] = { 1, 2, 3 };
    // The array lives on the stack, so the stream's destructor must not free it.
    MemoryStream reader(borrowed, 3, kMemTempAlloc);
    uint8_t first = 0;
    EXPECT_EQ(reader.read(&first, 1), 1u);
    EXPECT_EQ(first, 1);
}

// Shows that size alone does not cause another cook: the shared mesh serves different scales, and
// the kit applies the scale per shape.
TEST_F(MeshColliderTest, DefaultCollidersWithUniformScalesShareOneCookedMesh)
{
    // Loading a mesh whose usage flags ask for it cooks the shared mesh ahead.
    m_Mesh->m_MeshUsageFlags = 16;
    m_Mesh->AwakeFromLoad(0);
    // Taken before the colliders exist, for comparison with the mesh they end up using.
    PhysicsKit::TriangleMesh* precooked = m_Mesh->GetCollisionMeshData().GetSharedTriangleMesh();
    ASSERT_NE(precooked, nullptr);

    MeshCollider& small = AddMeshCollider(Vector3f(1, 1, 1));
    MeshCollider& large = AddMeshCollider(Vector3f(2, 2, 2));
    ASSERT_NE(small.GetShape(), nullptr);
    ASSERT_NE(large.GetShape(), nullptr);
    EXPECT_TRUE(small.UsesSharedMesh());
    EXPECT_TRUE(large.UsesSharedMesh());
    EXPECT_EQ(KitMesh(small), KitMesh(large));
    EXPECT_EQ(KitMesh(small), precooked);
    // The scale of 2 sits in the geometry, not in the vertices, which is what makes sharing
    // possible.
    EXPECT_EQ(large.GetShape()->getGeometry().meshScale.scale.y, 2.0f);
    // The concave flag is expected for a triangle shape and absent for the hull below.
    EXPECT_EQ(small.GetShape()->getSimulationFilterData().word2, kFilterStaticActor | kFilterConcave);

    // A rotated collider with a non-uniform scale of its own still has no shear.
    GameObject& turned = MakeObject(Vector3f(0, 0, 0), Vector3f(1, 3, 2));
    // A turn of 45 degrees about y. The scale lies along the object's own axes, so the scale
    // matrix stays diagonal.
    turned.QueryTransform()->SetRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    auto& rotated = *static_cast<MeshCollider*>(AddComponentByType(turned, &MeshCollider::s_TypeRecord, nullptr, nullptr));
    rotated.SetSharedMesh(PPtr<Mesh>(m_Mesh));
    EXPECT_TRUE(rotated.UsesSharedMesh());
    EXPECT_EQ(KitMesh(rotated), KitMesh(small));

    // Convex colliders share the mesh's hull.
    MeshCollider& convex = AddMeshCollider(Vector3f(3, 3, 3), true);
    ASSERT_NE(convex.GetShape(), nullptr);
    // The hull is a second shared mesh, kept in the same cache beside the triangle one.
    EXPECT_EQ(KitMesh(convex), m_Mesh->GetCollisionMeshData().GetSharedConvexMesh());
    EXPECT_EQ(convex.GetShape()->getSimulationFilterData().word2, kFilterStaticActor);
}

// Goes through the reasons for a private cook, then shows that it fails once the vertices can't be
// read.
TEST_F(MeshColliderTest, ShearOrNegativeScaleCooksAPrivateMeshAndNeedsAReadableMesh)
{
    GameObject& parent = MakeObject(Vector3f(0, 0, 0), Vector3f(1, 3, 1));
    GameObject& child = MakeObject(Vector3f(0, 0, 0));
    child.QueryTransform()->SetParent(parent.QueryTransform(), false);
    // A turn of 45 degrees about z under a parent stretched by 3 along y. Seen from the child's
    // axes the stretch has 2 on the x and y diagonal and 1 off it, far above the shear tolerance
    // of 0.01.
    child.QueryTransform()->SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.38268343f, 0.92387953f));
    auto& sheared = *static_cast<MeshCollider*>(AddComponentByType(child, &MeshCollider::s_TypeRecord, nullptr, nullptr));
    sheared.SetSharedMesh(PPtr<Mesh>(m_Mesh));
    ASSERT_NE(sheared.GetShape(), nullptr);
    EXPECT_FALSE(sheared.UsesSharedMesh());
    EXPECT_NE(KitMesh(sheared), m_Mesh->GetCollisionMeshData().GetSharedTriangleMesh());
    // One, because the stretch is baked into the vertices.
    EXPECT_EQ(sheared.GetShape()->getGeometry().meshScale.scale.x, 1.0f);

    // There is no shear here; the negative z on the diagonal is enough to require baking.
    MeshCollider& mirrored = AddMeshCollider(Vector3f(1, 2, -1));
    ASSERT_NE(mirrored.GetShape(), nullptr);
    EXPECT_FALSE(mirrored.UsesSharedMesh());

    // Options other than the default also cook privately.
    MeshCollider& optioned = AddMeshCollider(Vector3f(1, 1, 1));
    // Storing the options does not rebuild the shape. The SetConvex call after it does, so the
    // order matters.
    optioned.SetCookingOptions(kCookingDefaultOptions | kCookingInflateConvex);
    optioned.SetConvex(true);
    ASSERT_NE(optioned.GetShape(), nullptr);
    EXPECT_FALSE(optioned.UsesSharedMesh());

    LogRecorder log;
    // Cleared after the earlier colliders were cooked, so the next one is the first to meet an
    // unreadable mesh.
    m_Mesh->m_IsReadable = false;
    MeshCollider& refused = AddMeshCollider(Vector3f(1, 2, -1));
    EXPECT_EQ(refused.GetShape(), nullptr);
    // One message and not two: the SetConvex call inside the helper runs without a mesh and
    // returns before the readability check.
    EXPECT_EQ(log.WithPrefix(kReadableError).size(), 1u);
    // Without baking, an unreadable mesh's shared mesh still serves.
    EXPECT_NE(AddMeshCollider(Vector3f(2, 2, 2)).GetShape(), nullptr);
}

// Takes one collider from the shared mesh to a baked one and then into a scale change that can't
// be cooked.
TEST_F(MeshColliderTest, ScaleChangesRebuildTheGeometryOrKeepItWithAWarning)
{
    MeshCollider& collider = AddMeshCollider(Vector3f(1, 1, 1));
    TransformOf(collider).SetLocalScale(Vector3f(2, 2, 2));
    // The expected geometry is checked after the sync, which carries the new scale to the
    // collider.
    Manager().SyncTransforms();
    EXPECT_EQ(collider.GetShape()->getGeometry().meshScale.scale.x, 2.0f);

    TransformOf(collider).SetLocalScale(Vector3f(1, 2, -1));
    Manager().SyncTransforms();
    EXPECT_FALSE(collider.UsesSharedMesh());
    EXPECT_EQ(collider.GetShape()->getGeometry().meshScale.scale.x, 1.0f);
    // Remembered to prove below that a failed change leaves the geometry in place.
    PhysicsKit::BaseMesh* baked = KitMesh(collider);

    LogRecorder log;
    m_Mesh->m_IsReadable = false;
    // Still mirrored, so it needs a new bake, which the unreadable mesh prevents.
    TransformOf(collider).SetLocalScale(Vector3f(1, 3, -1));
    Manager().SyncTransforms();
    EXPECT_EQ(log.WithPrefix(kReadableError).size(), 1u);
    // Two messages for one failure: CookMeshForShape logs the cause as an error and ScaleChanged
    // adds this warning.
    EXPECT_EQ(log.WithPrefix("Setting scale failed, ignoring request. Please check all scaling axes are non-zero.").size(), 1u);
    // The same pointer shows that the failed cook did not release the mesh in use.
    EXPECT_EQ(KitMesh(collider), baked);
}

// Tries both orders of making a concave trigger, which the setters stop, and then a concave
// collider on a moving body, which is caught when the shape is created.
TEST_F(MeshColliderTest, ConcaveShapesAreRefusedAsTriggersAndOnMovingBodies)
{
    LogRecorder log;
    MeshCollider& convex = AddMeshCollider(Vector3f(1, 1, 1), true);
    convex.SetIsTrigger(true);
    // Refused because the collider is already a trigger, so it stays convex.
    convex.SetConvex(false);
    EXPECT_TRUE(convex.GetConvex());
    EXPECT_EQ(log.WithPrefix("Triggers on concave MeshColliders are not supported").size(), 1u);

    MeshCollider& concave = AddMeshCollider(Vector3f(1, 1, 1));
    concave.SetIsTrigger(true);
    EXPECT_FALSE(concave.GetIsTrigger());
    // The recorder has been running since the start, so this count includes the earlier refusal.
    EXPECT_EQ(log.WithPrefix("Triggers on concave MeshColliders are not supported").size(), 2u);

    // A concave collider under a moving body makes no shape; the refusal is logged by the step.
    GameObject& moving = MakeObject(Vector3f(0, 0, 0));
    AddComponentByType(moving, &Rigidbody::s_TypeRecord, nullptr, nullptr);
    auto& refused = *static_cast<MeshCollider*>(AddComponentByType(moving, &MeshCollider::s_TypeRecord, nullptr, nullptr));
    refused.SetSharedMesh(PPtr<Mesh>(m_Mesh));
    EXPECT_EQ(refused.GetShape(), nullptr);
    // At this point the refusal is merely queued with the manager; the simulation step below
    // reports it.
    EXPECT_TRUE(log.WithPrefix("Non-convex MeshCollider with non-kinematic Rigidbody").empty());
    Manager().Simulate(0.02f);
    const auto logged = log.WithPrefix("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Vorel 5.");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].type, kLogTypeError);
    // The report carries the name that QueueRefusal copied from the mesh.
    EXPECT_NE(logged[0].message.find("Mesh name \"Cube\""), std::string::npos);
}

// Follows one collider made before an edit and one made after it, then deletes the mesh under
// both.
TEST_F(MeshColliderTest, MeshEditsAndDeletionReachTheColliders)
{
    MeshCollider& before = AddMeshCollider(Vector3f(1, 1, 1));
    PhysicsKit::BaseMesh* shared = KitMesh(before);
    m_Mesh->SetVertexData(MakePositionNormalUVLayout(), nullptr, 0);
    // Edited geometry leaves the shared mesh stale: a new collider cooks its own.
    std::vector<TestMeshVertex> vertices;
    // The same cube moved to run from 0 to 1 on each axis: i = 6 gives (0, 1, 1).
    for (int i = 0; i < 8; ++i)
        vertices.push_back(TestMeshVertex { { float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1) }, { 0, 0, 1 }, { 0, 0 } });
    m_Mesh->SetVertexData(MakePositionNormalUVLayout(), vertices.data(), 8);
    EXPECT_TRUE(m_Mesh->GetCollisionMeshData().IsDirty());
    MeshCollider& after = AddMeshCollider(Vector3f(1, 1, 1));
    ASSERT_NE(after.GetShape(), nullptr);
    // The options and scale are the defaults, so the dirty cache is the one reason left for a
    // private cook.
    EXPECT_FALSE(after.UsesSharedMesh());
    EXPECT_NE(KitMesh(after), shared);

    // Both colliders are in the mesh's user list, one with the shared cook and one with its own,
    // and both must drop their shapes.
    Object::DestroySingleObject(m_Mesh);
    // Gives the fixture's destructor a live mesh to destroy.
    m_Mesh = MakeCubeMesh();
    EXPECT_EQ(before.GetShape(), nullptr);
    EXPECT_EQ(after.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, ConvexCookingFailureNamesTheMesh)
{
    LogRecorder log;
    Mesh* flat = CreateTestMesh(MakeTestVertices(6), { 0, 1, 2, 3, 4, 5 });
    flat->SetName("Flat");
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 0));
    auto& collider = *static_cast<MeshCollider*>(AddComponentByType(gameObject, &MeshCollider::s_TypeRecord, nullptr, nullptr));
    // Made convex before it has a mesh, so there is one cook and one message to count.
    collider.SetConvex(true);
    collider.SetSharedMesh(PPtr<Mesh>(flat));
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(log.WithPrefix("Failed to create Convex Mesh from source mesh \"Flat\".").size(), 1u);
    // The fixture destroys m_Mesh alone, so this mesh is destroyed here.
    Object::DestroySingleObject(flat);
}

// Takes a hull and a triangle mesh through bytes and back, then tries input that can't give a
// mesh.
TEST_F(MeshColliderTest, CookedBytesMakeKitMeshesAndDamagedBytesNone)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (bool convex : { true, false })
    {
        CookConvexMeshToBuffer(*m_Mesh, convex, false, false, bytes);
        ASSERT_FALSE(bytes.empty());
        PhysicsKit::BaseMesh* mesh = CreateMeshFromCookedBytes(convex, bytes.data(), uint32_t(bytes.size()));
        ASSERT_NE(mesh, nullptr) << convex;
        // A cube's hull keeps its eight corners, so both kinds have the same count.
        EXPECT_EQ(mesh->getNbVertices(), 8u) << convex;
        // The caller holds the reference to a mesh made from bytes and has to release it.
        mesh->release();
        // The same bytes cut to a length of 12, too few to make a mesh.
        EXPECT_EQ(CreateMeshFromCookedBytes(convex, bytes.data(), 12), nullptr) << convex;
    }
    // Without bytes the function reads 64 zeros, which must be rejected as well.
    EXPECT_EQ(CreateMeshFromCookedBytes(true, nullptr, 64), nullptr);

    // Each call puts the shared cooking parameters back as start-up made them.
    PhysicsKit::BaseMesh* cooked = CookCollisionMesh(*m_Mesh, false, kCookingInflateConvex, Matrix4x4f::identity, 0, 0.5f);
    ASSERT_NE(cooked, nullptr);
    cooked->release();
    const PhysicsKit::CookingParams params = GetKitCooking()->getParams();
    EXPECT_EQ(params.targetPlatform, 3);
    EXPECT_EQ(params.meshCookingHint, PhysicsKit::kCookingCookingPerformance);
    EXPECT_EQ(params.meshPreprocessParams, 0u);
    EXPECT_EQ(params.skinWidth, 0.025f);
}

// Reads the version 2 layout through a converting read, then sends current fields through the
// serializers.
TEST_F(MeshColliderTest, StoredFormRoundTripsAndOldInflateSetsBitZero)
{
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 0));
    auto& collider = *static_cast<MeshCollider*>(AddComponentByType(gameObject, &MeshCollider::s_TypeRecord, nullptr, nullptr));
    StoredMeshColliderV2 old;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);
    ASSERT_TRUE(ReadConvertingBytes(collider, bytes, tree));
    // The default 14 with the inflate bit added; the old data has no options field of its own.
    EXPECT_EQ(collider.GetCookingOptions(), 15);
    EXPECT_TRUE(collider.GetConvex());
    EXPECT_FLOAT_EQ(collider.GetSkinWidth(), 0.05f);

    const auto make = [] { return static_cast<MeshCollider*>(Object::Produce(&MeshCollider::s_TypeRecord, &MeshCollider::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); };
    MeshCollider* source = make();
    source->SetConvex(true);
    // Differs from the default 14, so a serializer that skipped the field would not pass
    // unnoticed.
    source->SetCookingOptions(3);
    source->SetSkinWidth(0.25f);
    source->SetSharedMesh(PPtr<Mesh>(m_Mesh));
    CheckObjectThroughEverySerializer(*source, make, [](MeshCollider& c) {
        // Puts the stored fields into one string, by which copies of the collider can be compared.
        return std::to_string(c.GetConvex()) + " " + std::to_string(c.GetCookingOptions()) + " " + std::to_string(c.GetSkinWidth()) + " "
            + std::to_string(c.GetSharedMesh().GetInstanceID());
    });
    Object::DestroySingleObject(source);

    collider.SetSkinWidth(-1.0f);
    // A negative width is raised to the lower limit instead of being refused.
    EXPECT_EQ(collider.GetSkinWidth(), 1e-20f);
}
