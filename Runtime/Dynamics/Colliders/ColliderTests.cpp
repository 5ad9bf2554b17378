/*
 * Checks the colliders against the live physics kit: a test builds game objects through the
 * fixture, changes a collider or its transform, then reads back the kit shape, its actor and its
 * filter words. Expected values are worked out by hand from the component's settings and the
 * transform's scale. The helpers at the top supply a component with a selectable message mask and
 * the old stored layout of a box. Order matters where a change arrives only through a sync or a
 * simulation step, and where the kit's shape count or the once-only log history carries over from
 * earlier work.
 */
#include "Runtime/Dynamics/Colliders/Collider.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/CapsuleCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"
#include "Runtime/Utilities/LogOnce.h"

namespace
{
// A component that handles the messages its mask names.
class MessageHandlerComponent : public Component
{
public:
    explicit MessageHandlerComponent(MemLabelId label) : Component(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    // Returns whatever the test stored, so a changed mask counts only after the game object is
    // told to collect its masks again.
    uint32_t GetSupportedMessages() override { return mask; }
    uint32_t mask = 0;
};

// Starts empty; RegisterColliderTestTypes passes its address on to be registered, and
// GetTypeRecord returns the same record.
TypeRecord MessageHandlerComponent::s_TypeRecord {};

Object* ProduceMessageHandlerComponent(MemLabelId label, ObjectCreationMode)
{
    // The label is passed twice: once for the allocation and once as the constructor's argument.
    return NewObjectWithLabel<MessageHandlerComponent>(label, label);
}

void RegisterColliderTestTypes()
{
    RegisterTestType(&MessageHandlerComponent::s_TypeRecord, "ColliderMessageHandler", 990931, &Component::s_TypeRecord, ProduceMessageHandlerComponent);
}
const TestTypesAtStartUp s_ColliderTestTypes(RegisterColliderTestTypes);

// Builds the mask bit from the low five bits of the message's index, so the shift stays within 0
// to 31 and is defined for a 32-bit word.
uint32_t Bit(const MessageIdentifier& message)
{
    return 1u << (message.messageIndex & 31);
}

// Adds the handler and sets its mask afterwards, which is why the supported messages have to be
// updated by hand: at the time of adding, the mask is still 0.
void Handle(GameObject& gameObject, uint32_t mask)
{
    auto* handler = static_cast<MessageHandlerComponent*>(AddComponentUnchecked(gameObject, &MessageHandlerComponent::s_TypeRecord));
    handler->mask = mask;
    gameObject.UpdateSupportedMessages();
}

// Joins the two filter words that hold the collider's address, word1 as the low half and word3 as
// the high half. The cast before the shift matters, because shifting a 32-bit word by 32 is
// undefined.
uint64_t AddressWords(const PhysicsKit::FilterData& words)
{
    return uint64_t(words.word1) | (uint64_t(words.word3) << 32);
}

// Box collider fields as the first stored version had them.
struct StoredBoxV1
{
    static const char* GetTypeString() { return "BoxCollider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 stored half sizes under "m_Extents", so a reader of this layout has to double
        // them to get a size.
        transfer.SetVersion(1);
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
    Vector3f extents = Vector3f(1.0f, 2.0f, 3.0f);
    Vector3f center = Vector3f(0.0f, 1.0f, 0.0f);
};

class ColliderTest : public PhysicsTest
{
};
}

TEST_F(ColliderTest, FilterWordsCarryLayerContactReportsAndIdentity)
{
    struct Case
    {
        const char* name;
        uint32_t messages;
        uint32_t word0;
    };
    // Word0 is the report bits joined with layer 5. Stay gives 0x21C00 | 0x5 = 0x21C05, and adding
    // enter changes nothing, because the stay bits already contain the enter and exit bits
    // 0x21400. A mask of 0 leaves the layer alone.
    const Case cases[] = {
        { "stay", Bit(kCollisionStay), 0x21C05 },
        { "stay and enter", Bit(kCollisionStay) | Bit(kCollisionEnter), 0x21C05 },
        { "enter", Bit(kCollisionEnter), 0x21405 },
        { "exit", Bit(kCollisionExit), 0x21405 },
        { "none", 0, 0x5 },
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 5);
        // The handler goes on before the collider, so the shape is created with the final mask
        // already in place.
        Handle(gameObject, c.messages);
        auto& collider = *static_cast<BoxCollider*>(AddComponentByType(gameObject, &BoxCollider::s_TypeRecord, nullptr, nullptr));
        ASSERT_NE(collider.GetShape(), nullptr) << c.name;
        const PhysicsKit::FilterData simulation = collider.GetShape()->getSimulationFilterData();
        const PhysicsKit::FilterData query = collider.GetShape()->getQueryFilterData();
        EXPECT_EQ(simulation.word0, c.word0) << c.name;
        // There is no Rigidbody, so the shape hangs on a static actor and word2 holds that bit
        // alone. The query words keep word2 at zero.
        EXPECT_EQ(simulation.word2, kFilterStaticActor) << c.name;
        EXPECT_EQ(AddressWords(simulation), reinterpret_cast<uintptr_t>(&collider)) << c.name;
        EXPECT_EQ(query.word0, simulation.word0) << c.name;
        EXPECT_EQ(query.word2, 0u) << c.name;
        EXPECT_EQ(AddressWords(query), reinterpret_cast<uintptr_t>(&collider)) << c.name;
        EXPECT_EQ(collider.GetShape()->userData, &collider);
        EXPECT_EQ(collider.GetAttachedRigidbody(), nullptr);
    }
}

TEST_F(ColliderTest, LayerChangeRewritesOnlyTheLayerByte)
{
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 5);
    Handle(gameObject, Bit(kCollisionStay));
    auto& collider = *static_cast<SphereCollider*>(AddComponentByType(gameObject, &SphereCollider::s_TypeRecord, nullptr, nullptr));
    gameObject.SetLayer(7);
    // Only the low byte moves, from 5 to 7. The stay bits set before the change must survive,
    // which gives 0x21C07 in both filter sets.
    EXPECT_EQ(collider.GetShape()->getSimulationFilterData().word0, 0x21C07u);
    EXPECT_EQ(collider.GetShape()->getQueryFilterData().word0, 0x21C07u);
    EXPECT_EQ(collider.GetShape()->getSimulationFilterData().word2, kFilterStaticActor);
}

TEST_F(ColliderTest, TriggerShapeNeverSimulates)
{
    auto& collider = Add<BoxCollider>(Vector3f(0, 0, 0));
    // Copied into plain integers so that the flags can be combined and compared as one masked
    // value; other shape flags are left out of the comparison.
    const uint32_t kSimulation = PhysicsKit::kShapeSimulation, kQuery = PhysicsKit::kShapeSceneQuery, kTrigger = PhysicsKit::kShapeTrigger;
    EXPECT_EQ(collider.GetShape()->getFlags() & (kSimulation | kQuery | kTrigger), kSimulation | kQuery);
    collider.SetIsTrigger(true);
    // Becoming a trigger swaps simulation for the trigger flag and leaves scene queries on.
    EXPECT_EQ(collider.GetShape()->getFlags() & (kSimulation | kQuery | kTrigger), kQuery | kTrigger);
    // Disabling releases the shape, so enabling builds a new one. The trigger setting lives in the
    // component and has to be applied again to that new shape.
    collider.SetEnabled(false);
    collider.SetEnabled(true);
    EXPECT_EQ(collider.GetShape()->getFlags() & (kSimulation | kQuery | kTrigger), kQuery | kTrigger);
    collider.SetIsTrigger(false);
    EXPECT_EQ(collider.GetShape()->getFlags() & (kSimulation | kQuery | kTrigger), kSimulation | kQuery);
}

TEST_F(ColliderTest, DisablingAndDeactivatingReleaseTheStaticActor)
{
    PhysicsKit::Scene& scene = *GetKitScene();
    // Counts are compared with this starting value, so static actors that are already in the scene
    // do not matter.
    const uint32_t before = scene.getNbActors(PhysicsKit::kActorRigidStatic);
    auto& collider = Add<SphereCollider>(Vector3f(0, 0, 0));
    EXPECT_EQ(scene.getNbActors(PhysicsKit::kActorRigidStatic), before + 1);
    collider.SetEnabled(false);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(scene.getNbActors(PhysicsKit::kActorRigidStatic), before);
    collider.SetEnabled(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    // Deactivating the game object must release the shape just as disabling does, although the
    // collider itself stays enabled.
    collider.GetGameObject().SetActive(false);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_EQ(scene.getNbActors(PhysicsKit::kActorRigidStatic), before);
    collider.GetGameObject().SetActive(true);
    EXPECT_NE(collider.GetShape(), nullptr);
}

TEST_F(ColliderTest, ShapeLimitRefusesAndRetriesAfterAnotherIsDisabled)
{
    PhysicsKit::Physics& physics = *GetKitPhysics();
    auto& other = Add<SphereCollider>(Vector3f(0, 0, 0));
    std::vector<PhysicsKit::Shape*> filler;
    // Loose kit shapes fill the count up to the limit of 0x3FFFF = 262143. The shape of the first
    // collider is one of them, so disabling it later frees exactly one place.
    while (physics.getNbShapes() < Collider::kMaxShapes)
        filler.push_back(physics.createShape(PhysicsKit::SphereGeometry(1.0f), *GetKitDefaultMaterial()));

    LogRecorder log;
    auto& refused = Add<BoxCollider>(Vector3f(0, 0, 0));
    EXPECT_EQ(refused.GetShape(), nullptr);
    EXPECT_FALSE(log.WithPrefix("Could not create Collider. You cannot have more than 262143 Colliders enabled in total").empty());

    other.SetEnabled(false);
    // The refused collider is still without a shape at this point. Switching it off and on makes
    // it try again now that a place is free.
    refused.SetEnabled(false);
    refused.SetEnabled(true);
    EXPECT_NE(refused.GetShape(), nullptr);
    // These shapes were created directly and belong to no collider, so the test has to give up its
    // references itself. Otherwise the kit would stay at its limit.
    for (PhysicsKit::Shape* shape : filler)
        shape->release();
}

TEST_F(ColliderTest, IgnoreListIsSortedUniqueAndFiltersPairs)
{
    auto& a = Add<BoxCollider>(Vector3f(0, 0, 0));
    auto& b = Add<BoxCollider>(Vector3f(0, 0, 0));
    // A collider never ignores itself; the request has to leave the list unchanged.
    a.IgnoreCollision(a, true);
    EXPECT_FALSE(a.IsIgnoring(a));
    a.IgnoreCollision(b, true);
    // The pair is added three times, once from the other side. It must still be a single entry,
    // because the one removal further down has to clear it.
    a.IgnoreCollision(b, true);
    b.IgnoreCollision(a, true);
    EXPECT_TRUE(a.IsIgnoring(b));
    uint16_t flags = 0;
    // The shader is called directly with the simulation words of both shapes, so the outcome does
    // not depend on the two boxes being found as a pair in a step.
    EXPECT_EQ(PhysicsFilterShader(0, a.GetShape()->getSimulationFilterData(), 0, b.GetShape()->getSimulationFilterData(), flags), PhysicsKit::kFilterSuppress);
    a.IgnoreCollision(b, false);
    EXPECT_FALSE(a.IsIgnoring(b));
    EXPECT_EQ(PhysicsFilterShader(0, a.GetShape()->getSimulationFilterData(), 0, b.GetShape()->getSimulationFilterData(), flags), PhysicsKit::kFilterDefault);

    // Destroying one side empties the other's list and releases its shape.
    a.IgnoreCollision(b, true);
    // Runs the clean-up without destroying the object, so b can still be asked for its shape and
    // passed to IsIgnoring afterwards.
    b.CleanupBeforeDestroy();
    EXPECT_FALSE(a.IsIgnoring(b));
    EXPECT_EQ(b.GetShape(), nullptr);
}

TEST_F(ColliderTest, BoundsFollowTheShapeOrTheTransform)
{
    auto& collider = Add<SphereCollider>(Vector3f(1, 2, 3), Vector3f(2, 2, 2));
    AABB bounds = collider.GetBounds();
    EXPECT_NEAR(bounds.m_Center.y, 2.0f, 1e-5f);
    // The default radius of 0.5 times the scale of 2 gives an extent of 1.
    EXPECT_NEAR(bounds.m_Extent.x, 1.0f, 1e-5f);
    collider.SetEnabled(false);
    bounds = collider.GetBounds();
    // Without a shape the bounds shrink to a zero box at the transform's position.
    EXPECT_EQ(bounds.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(bounds.m_Extent, Vector3f(0, 0, 0));
}

TEST_F(ColliderTest, NonFiniteRelativePoseIsReportedWithThePath)
{
    auto& collider = Add<BoxCollider>(Vector3f(0, 0, 0));
    // A NaN in the body's position spreads into the relative pose, which must then be refused and
    // logged once.
    GameObject& body = MakeObject(Vector3f(NAN, 0.0f, 0.0f));
    LogRecorder log;
    Matrix4x4f pose;
    EXPECT_FALSE(collider.CalculateRelativePose(*body.QueryTransform(), pose));
    const auto entries = log.WithPrefix("Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. ");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].message.find("Physics Object"), std::string::npos) << entries[0].message;
    EXPECT_TRUE(collider.CalculateRelativePose(*MakeObject(Vector3f(1, 0, 0)).QueryTransform(), pose));
    // The column at index 3 holds the translation. A collider at x = 0 seen from a body at x = 1
    // lies at -1.
    EXPECT_FLOAT_EQ(pose.Get(0, 3), -1.0f);
}

TEST_F(ColliderTest, BoxExtentsTakeScaleAbsoluteAndWarnOfNegativeScale)
{
    // The warning is logged once per history, so an earlier test that raised it would otherwise
    // hide it here.
    ClearLogOnceHistory();
    auto& box = Add<BoxCollider>(Vector3f(0, 0, 0), Vector3f(1.0f, 0.5f, -2.0f));
    box.SetSize(Vector3f(2, 4, 6));
    const Vector3f extents = box.GetWorldExtents();
    // Half of the size is (1, 2, 3); multiplied by the absolute scale (1, 0.5, 2) this gives (1,
    // 1, 6).
    EXPECT_EQ(extents, Vector3f(1, 1, 6));
    const PhysicsKit::Vec3 kit = box.GetShape()->getGeometry().halfExtents;
    EXPECT_EQ(Vector3f(kit.x, kit.y, kit.z), Vector3f(1, 1, 6));

    LogRecorder log;
    Manager().Simulate(0.02f);
    // The second step must add no further warning, hence the single entry expected below.
    Manager().Simulate(0.02f);
    EXPECT_EQ(log.WithPrefix("BoxColliders does not support negative scale or size.").size(), 1u);

    box.SetSize(Vector3f(0, 0, 0));
    // A zero size is raised to the float epsilon on each axis, so the box never becomes flat.
    EXPECT_EQ(box.GetWorldExtents(), Vector3f(1.1920929e-7f, 1.1920929e-7f, 1.1920929e-7f));
}

TEST_F(ColliderTest, SphereRadiusTakesTheLargestScaleAxis)
{
    auto& sphere = Add<SphereCollider>(Vector3f(0, 0, 0), Vector3f(1, 3, 2));
    // The default radius 0.5 times the largest axis scale, 3, gives 1.5.
    EXPECT_FLOAT_EQ(sphere.GetWorldRadius(), 1.5f);
    EXPECT_FLOAT_EQ(sphere.GetShape()->getGeometry().radius, 1.5f);
    // The sign of the radius is dropped, so -0.5 gives the same 1.5 in the kit.
    sphere.SetRadius(-0.5f);
    EXPECT_FLOAT_EQ(sphere.GetShape()->getGeometry().radius, 1.5f);
    sphere.SetRadius(0.0f);
    // A zero radius is raised to the floor of 1e-5.
    EXPECT_FLOAT_EQ(sphere.GetWorldRadius(), 1e-5f);
}

TEST_F(ColliderTest, MovingAndScalingTheTransformReachesTheShape)
{
    auto& sphere = Add<SphereCollider>(Vector3f(0, 0, 0));
    sphere.SetCenter(Vector3f(0, 1, 0));
    // A static actor's pose includes the collider's centre, so its y is 1 while the transform is
    // still at the origin.
    EXPECT_FLOAT_EQ(sphere.GetShape()->getActor()->getGlobalPose().p.y, 1.0f);
    TransformOf(sphere).SetPosition(Vector3f(5, 0, 0));
    TransformOf(sphere).SetLocalScale(Vector3f(2, 2, 2));
    // Carries the pending move and scale over to the shape; the kit values are read only after
    // this.
    Manager().SyncTransforms();
    const PhysicsKit::Pose pose = sphere.GetShape()->getActor()->getGlobalPose();
    EXPECT_FLOAT_EQ(pose.p.x, 5.0f);
    // The centre is scaled along with the transform: 0 + 1 x 2 = 2. The radius becomes 0.5 x 2 =
    // 1.
    EXPECT_FLOAT_EQ(pose.p.y, 2.0f);
    EXPECT_FLOAT_EQ(sphere.GetShape()->getGeometry().radius, 1.0f);
}

TEST_F(ColliderTest, StoredFormsRoundTripAndTheOldBoxReadsAsSize)
{
    auto& box = Add<BoxCollider>(Vector3f(0, 0, 0));
    StoredBoxV1 old;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);
    // The type tree describes the old layout, which lets the reader match the fields by name and
    // convert. Extents (1, 2, 3) become size (2, 4, 6), while the centre is taken over unchanged.
    ASSERT_TRUE(ReadConvertingBytes(box, bytes, tree));
    EXPECT_EQ(box.GetSize(), Vector3f(2, 4, 6));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 1, 0));

    const auto make = [] { return static_cast<SphereCollider*>(Object::Produce(&SphereCollider::s_TypeRecord, &SphereCollider::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); };
    SphereCollider* sphere = make();
    // Radius, trigger and enabled are all set away from their defaults, so a field that is lost in
    // storage shows up as a difference.
    sphere->SetRadius(2.5f);
    sphere->SetCenter(Vector3f(1, 2, 3));
    sphere->SetIsTrigger(true);
    sphere->SetEnabled(false);
    CheckObjectThroughEverySerializer(*sphere, make, [](SphereCollider& c) {
        return std::to_string(c.GetRadius()) + " " + std::to_string(c.GetCenter().z) + " " + std::to_string(c.GetIsTrigger()) + " " + std::to_string(c.GetEnabled());
    });
    // The sphere was produced directly and sits on no game object, so the test has to destroy it.
    Object::DestroySingleObject(sphere);
}

TEST_F(ColliderTest, FitWithoutRendererGivesTheDefaults)
{
    auto& box = Add<BoxCollider>(Vector3f(0, 0, 0));
    // Moves the size off its default first; without that the reset could do nothing and still
    // pass.
    box.SetSize(Vector3f(3, 3, 3));
    box.ResetDefaults();
    EXPECT_EQ(box.GetSize(), Vector3f(1, 1, 1));
    auto& sphere = Add<SphereCollider>(Vector3f(0, 0, 0));
    sphere.SetRadius(3.0f);
    sphere.ResetDefaults();
    EXPECT_EQ(sphere.GetRadius(), 0.5f);
    EXPECT_EQ(sphere.GetCenter(), Vector3f(0, 0, 0));
}

TEST_F(ColliderTest, ShapesTakeTheirMaterialOrTheKitsFirst)
{
    auto& collider = Add<BoxCollider>(Vector3f(0, 0, 0));
    PhysicsKit::Material* first = nullptr;
    // Asks for one material starting at index 0, the one that a collider without a material is
    // expected to use.
    GetKitPhysics()->getMaterials(&first, 1, 0);
    EXPECT_EQ(collider.GetShape()->getMaterial(), first);

    auto* material = static_cast<PhysicMaterial*>(Object::Produce(&PhysicMaterial::s_TypeRecord, &PhysicMaterial::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // The material was produced by hand, so the test also has to wake it before use.
    material->AwakeFromLoad(0);
    collider.SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(collider.GetShape()->getMaterial(), material->GetKitMaterial());
    collider.SetEnabled(false);
    // The new shape must take the assigned material again, not fall back to the kit's first.
    collider.SetEnabled(true);
    EXPECT_EQ(collider.GetShape()->getMaterial(), material->GetKitMaterial());
    // Clearing the reference puts the shape back on the kit's first material before the assigned
    // one is destroyed below.
    collider.SetMaterial(PPtr<PhysicMaterial>());
    EXPECT_EQ(collider.GetShape()->getMaterial(), first);
    Object::DestroySingleObject(material);
}

TEST_F(ColliderTest, CapsuleSizesFollowTheLengthAxisScale)
{
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 0), Vector3f(2, 3, -4));
    const Transform& transform = *gameObject.QueryTransform();
    // This capsule is on no game object, so the transform and the shape are handed to its methods
    // explicitly.
    CapsuleCollider capsule;
    float radius = 0.0f, length = 0.0f;
    capsule.GetWorldRadiusAndLength(transform, radius, length);  // along y: height 6, radius 0.5 x 4
    EXPECT_FLOAT_EQ(radius, 2.0f);
    // The length is the cylinder without its caps: 6 - 2 x 2 = 2.
    EXPECT_FLOAT_EQ(length, 2.0f);
    capsule.m_Direction = 0;  // along x: height 4, radius 0.5 x 4 leaves no cylinder
    capsule.GetWorldRadiusAndLength(transform, radius, length);
    EXPECT_FLOAT_EQ(radius, 2.0f);
    // Here 4 - 2 x 2 = 0, which is raised to the floor of 1e-5.
    EXPECT_FLOAT_EQ(length, 1e-5f);

    PhysicsKit::Shape* shape = GetKitPhysics()->createShape(PhysicsKit::CapsuleGeometry(2.0f, 0.5f), *GetKitDefaultMaterial());
    capsule.m_Direction = 1;
    capsule.SetHeight(10.0f, transform, shape);
    EXPECT_EQ(capsule.m_Height, 10.0f);
    EXPECT_FLOAT_EQ(shape->getGeometry().halfHeight, 13.0f);  // (30 - 4) / 2
    shape->release();
}

TEST_F(ColliderTest, ShapesHangOnTheNearestActiveBodyUpTheHierarchy)
{
    GameObject& root = MakeObject(Vector3f(0, 0, 0));
    auto& body = *static_cast<Rigidbody*>(AddComponentByType(root, &Rigidbody::s_TypeRecord, nullptr, nullptr));
    GameObject& middle = MakeObject(Vector3f(0, 0, 0));
    middle.QueryTransform()->SetParent(root.QueryTransform(), true);
    GameObject& leaf = MakeObject(Vector3f(0, 0, 0));
    leaf.QueryTransform()->SetParent(middle.QueryTransform(), true);

    auto& collider = *static_cast<SphereCollider*>(AddComponentByType(leaf, &SphereCollider::s_TypeRecord, nullptr, nullptr));
    // The search starts at the leaf, passes the middle object, which has no body, and ends at the
    // root.
    EXPECT_EQ(collider.FindNewAttachedRigidbody(nullptr), &body);
    // With the only body excluded nothing is left further up, so the result is null.
    EXPECT_EQ(collider.FindNewAttachedRigidbody(&body), nullptr);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetAttachedRigidbody(), &body);
    EXPECT_EQ(collider.GetShape()->getActor(), body.GetKitActor());
    // Excluding the body makes the collider static.
    collider.CreateIfActive(&body);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetShape()->getActor()->getType(), PhysicsKit::kActorRigidStatic);
}

TEST_F(ColliderTest, ReparentingUnderABodyMovesTheShapeToIt)
{
    auto& collider = Add<BoxCollider>(Vector3f(0, 0, 0));
    ASSERT_NE(collider.GetShape(), nullptr);
    GameObject& root = MakeObject(Vector3f(0, 0, 0));
    auto* body = static_cast<Rigidbody*>(AddComponentByType(root, &Rigidbody::s_TypeRecord, nullptr, nullptr));
    // The collider starts out static. Reparenting alone must move its shape to the body, with no
    // sync or simulation step in between.
    TransformOf(collider).SetParent(root.QueryTransform(), true);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetAttachedRigidbody(), body);
}
