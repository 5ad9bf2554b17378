/*
 * Runs Rigidbody in a physics scene and checks the results on the kit actor, the Transform and the
 * collider shapes. The fixture adds bodies with a sphere, and simulated time passes only when a
 * test calls Step, so a value read before that shows what a call does at once. The tests cover
 * settings, forces, frozen axes, moves, mass distribution, activation, root motion, stored data
 * and the script entry points. Expected numbers are worked out from simple masses and step
 * lengths, and most motion is compared within a tolerance.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/RigidbodyBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Body fields as the first stored version had them.
struct StoredBodyV1
{
    static const char* GetTypeString() { return "Rigidbody"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the data as version 1, the layout that has m_FreezeRotation where the current one
        // has m_Constraints.
        transfer.SetVersion(1);
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(useGravity, "m_UseGravity");
        transfer.Transfer(isKinematic, "m_IsKinematic");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        transfer.Align();
    }
    // These values all differ from the defaults of a new Rigidbody, such as mass 1 and gravity on,
    // so a field the reader skips keeps a value that can be told apart.
    float mass = 3.0f;
    float drag = 0.5f;
    float angularDrag = 0.25f;
    bool useGravity = false;
    bool isKinematic = true;
    uint8_t interpolate = 1;
    bool freezeRotation = true;
};

// Compares each axis on its own with an absolute tolerance; a NaN component fails. A mismatch does
// not end the test, and it is reported at these lines rather than at the caller's.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class RigidbodyTest : public PhysicsTest
{
protected:
    // A body with a sphere of radius 0.5 on its own game object.
    Rigidbody& AddBall(const Vector3f& position, bool gravity = true)
    {
        // The body is added before the sphere, so the collider finds a body on its own game object
        // when it is created.
        Rigidbody& body = Add<Rigidbody>(position);
        AddComponentByType(body.GetGameObject(), &SphereCollider::s_TypeRecord, nullptr, nullptr);
        body.SetUseGravity(gravity);
        return body;
    }

    template<class T>
    T& AddTo(Rigidbody& body)
    {
        // The component is made from T's own type record, which is what makes this cast valid.
        return *static_cast<T*>(AddComponentByType(body.GetGameObject(), &T::s_TypeRecord, nullptr, nullptr));
    }

    // Simulated time is count times step, so Step(10) with the default covers 0.2 s.
    void Step(int32_t count, float step = 0.02f)
    {
        for (int32_t i = 0; i < count; ++i)
            Manager().Simulate(step);
    }

    static Transform& TransformOf(Rigidbody& body) { return *body.GetGameObject().QueryTransform(); }
};

TEST_F(RigidbodyTest, MassIsKeptWithinItsRangeAndReachesTheActor)
{
    Rigidbody& body = AddBall(Vector3f(0, 0, 0));
    // Not a number keeps the mass it had.
    const float cases[][2] = { { 0.0f, 1e-7f }, { 2e9f, 1e9f }, { -5.0f, 1e-7f }, { 3.0f, 3.0f }, { NAN, 3.0f }, { INFINITY, 1e9f } };
    // The order of the cases matters because they share one body: NAN must leave the 3 set just
    // before it, and INFINITY then shows that clamping still works afterwards.
    for (const auto& c : cases)
    {
        body.SetMass(c[0]);
        EXPECT_EQ(body.GetMass(), c[1]) << c[0];
        // The actor is read without a step, so the setter itself has to push the clamped mass into
        // the kit.
        EXPECT_EQ(body.GetKitActor()->getMass(), c[1]) << c[0];
    }
}

TEST_F(RigidbodyTest, ForceModesActOnTheBodysMass)
{
    struct Case
    {
        // A plain integer instead of ForceMode, so the table can hold 3 and 4, which name no mode.
        int32_t mode;
        float force;
        float velocityAfterStep;
    };
    // Mass 4, one step of 0.1 s: force and acceleration act over the step, impulse and velocity
    // change at once; modes the kit does not know act as force.
    const Case cases[] = {
        { 0, 4.0f, 0.1f },
        { 1, 4.0f, 1.0f },
        { 2, 1.0f, 1.0f },
        { 5, 1.0f, 0.1f },
        { 3, 4.0f, 0.1f },
        { 4, 4.0f, 0.1f },
    };
    Rigidbody& body = AddBall(Vector3f(0, 0, 0), false);
    body.SetMass(4.0f);
    for (const Case& c : cases)
    {
        // Removes the speed left by the previous case, so each one starts from rest.
        body.SetVelocity(Vector3f(0, 0, 0));
        body.AddForce(Vector3f(c.force, 0, 0), c.mode);
        // A force of 4 on mass 4 accelerates by 1, which adds 0.1 in 0.1 s. The same 4 as an
        // impulse adds 4 / 4 = 1, and a velocity change of 1 adds 1 without using the mass. Drag
        // is 0 by default, so nothing slows the body.
        Step(1, 0.1f);
        EXPECT_NEAR(body.GetVelocity().x, c.velocityAfterStep, 1e-4f) << "mode " << c.mode;
    }

    // Torque as velocity change reaches the kit unchanged, whatever the mass.
    body.SetAngularVelocity(Vector3f(0, 0, 0));
    body.AddTorque(Vector3f(0, 1.5f, 0), 2);
    // Read before any step, so the default angular drag of 0.05 cannot reduce the value.
    ExpectNear(body.GetAngularVelocity(), Vector3f(0, 1.5f, 0));
}

TEST_F(RigidbodyTest, ForcesOnKinematicOrInactiveBodiesAndZeroForcesAreIgnored)
{
    // The three bodies stand 5 apart, far more than their radius of 0.5, so no contact can give
    // them a velocity.
    Rigidbody& kinematic = AddBall(Vector3f(0, 0, 0), false);
    kinematic.SetIsKinematic(true);
    Rigidbody& inactive = AddBall(Vector3f(5, 0, 0), false);
    inactive.GetGameObject().SetActive(false);
    Rigidbody& still = AddBall(Vector3f(10, 0, 0), false);
    for (Rigidbody* body : { &kinematic, &inactive })
    {
        body->AddForce(Vector3f(10, 0, 0), 1);
        body->AddTorque(Vector3f(10, 0, 0), 1);
    }
    still.AddForce(Vector3f(0, 0, 0), 1);
    // The step gives an impulse that was wrongly accepted the chance to show up as velocity.
    Step(1);
    for (Rigidbody* body : { &kinematic, &inactive, &still })
    {
        ExpectNear(body->GetVelocity(), Vector3f(0, 0, 0));
        ExpectNear(body->GetAngularVelocity(), Vector3f(0, 0, 0));
    }
}

TEST_F(RigidbodyTest, VelocitiesLoseTheirFrozenComponents)
{
    Rigidbody& body = AddBall(Vector3f(0, 0, 0), false);
    body.SetConstraints(Rigidbody::kFreezePositionX);
    body.SetVelocity(Vector3f(5, 5, 5));
    // No step has run, so the frozen x has to be dropped when the velocity is set and not by the
    // correction that follows a step.
    ExpectNear(body.GetVelocity(), Vector3f(0, 5, 5));
    // The new mask, 16 + 64 = 80, replaces the earlier one instead of adding to it.
    body.SetConstraints(Rigidbody::kFreezeRotationX | Rigidbody::kFreezeRotationZ);
    body.SetAngularVelocity(Vector3f(5, 5, 5));
    ExpectNear(body.GetAngularVelocity(), Vector3f(0, 5, 0));
}

TEST_F(RigidbodyTest, FrozenAxesHoldThroughSteps)
{
    Rigidbody& body = AddBall(Vector3f(0, 10, 0));
    body.SetConstraints(Rigidbody::kFreezePositionY | Rigidbody::kFreezeRotationZ);
    body.SetVelocity(Vector3f(1, 0, 0));
    body.AddTorque(Vector3f(0, 0, 5), 1);
    // Ten steps of 0.02 s at speed 1 move the ball 0.2 along x. The torque about z and the pull of
    // gravity both act on frozen axes and must leave no trace.
    Step(10);
    const Vector3f position = TransformOf(body).GetPosition();
    EXPECT_NEAR(position.y, 10.0f, 1e-3f) << "gravity does not pull along a frozen axis";
    EXPECT_NEAR(position.x, 0.2f, 1e-3f);
    EXPECT_NEAR(body.GetAngularVelocity().z, 0.0f, 1e-5f);
    const Quaternionf rotation = TransformOf(body).GetRotation();
    // A unit quaternion with w at 1 or -1 means no rotation. The absolute value accepts both
    // signs, since q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(rotation.w), 1.0f, 1e-5f);

    // Releasing the axis lets gravity act again.
    body.SetConstraints(0);
    Step(10);
    // With gravity near 9.81, falling for 0.2 s covers about 0.2, so the ball must be clearly
    // below 9.9.
    EXPECT_LT(TransformOf(body).GetPosition().y, 9.9f);
}

TEST_F(RigidbodyTest, MoveRotationTakesOnlyUnitQuaternions)
{
    LogRecorder log;
    Rigidbody& body = AddBall(Vector3f(0, 0, 0), false);
    // Within 0.01 of unit length: accepted.
    const float s = 0.70710678f * 0.995f;
    // A quarter turn about y, scaled to length 0.995.
    body.MoveRotation(Quaternionf(0, s, 0, s));
    EXPECT_TRUE(log.WithPrefix("Rotation quaternions must be unit length.").empty());
    const Quaternionf turned = body.GetRotation();
    // Stored as passed in, y would be 0.7036, which is 0.0035 off and outside the tolerance. The
    // check therefore also needs the pose to be normalized.
    EXPECT_NEAR(std::fabs(turned.y), 0.70710678f, 1e-3f);

    // This one is 0.02 short of unit length, twice the allowed difference. The NAN below makes the
    // length NaN, which must count as a failure too.
    body.MoveRotation(Quaternionf(0, 0, 0, 0.98f));
    body.MoveRotation(Quaternionf(0, NAN, 0, 1));
    const auto errors = log.WithPrefix("Rotation quaternions must be unit length.");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].type, kLogTypeError);
    // Either rejected rotation would have changed y, so finding the quarter turn again shows that
    // both calls left the pose alone.
    const Quaternionf kept = body.GetRotation();
    EXPECT_NEAR(std::fabs(kept.y), 0.70710678f, 1e-3f);
}

TEST_F(RigidbodyTest, KinematicMovesReachTheirTargetInTheNextStep)
{
    Rigidbody& body = AddBall(Vector3f(0, 0, 0));
    body.SetIsKinematic(true);
    EXPECT_TRUE(body.GetBodyNode().followsTransform);
    AddBall(Vector3f(50, 0, 0));  // something to step

    body.MovePosition(Vector3f(1, 2, 3));
    // Setting a target switches followsTransform off, while the actor stays at the origin until a
    // step carries it there.
    EXPECT_FALSE(body.GetBodyNode().followsTransform);
    ExpectNear(body.GetPosition(), Vector3f(0, 0, 0));
    // The first step reaches the target; the other two check that the body then stays there.
    Step(3);
    ExpectNear(body.GetPosition(), Vector3f(1, 2, 3));
    ExpectNear(TransformOf(body).GetPosition(), Vector3f(1, 2, 3));

    // A dynamic body is placed at once.
    body.SetIsKinematic(false);
    body.SetUseGravity(false);
    body.MovePosition(Vector3f(4, 4, 4));
    ExpectNear(body.GetPosition(), Vector3f(4, 4, 4));
}

TEST_F(RigidbodyTest, ASphereDroppedOnAStaticBoxComesToRest)
{
    BoxCollider& ground = Add<BoxCollider>(Vector3f(0, 0, 0));
    ground.SetSize(Vector3f(10, 1, 10));
    Rigidbody& ball = AddBall(Vector3f(0, 3, 0));
    EXPECT_EQ(ground.GetAttachedRigidbody(), nullptr);
    // Six seconds of simulation. At gravity near 9.81 the fall of 2 takes about 0.64 s, which
    // leaves the rest for settling and for the kit to put the ball to sleep.
    Step(300);
    // The top of the box is at 0.5 and the sphere's radius is 0.5, so the centre rests at y = 1.
    // The wide tolerance allows for a small gap or overlap at the contact.
    ExpectNear(TransformOf(ball).GetPosition(), Vector3f(0, 1, 0), 0.05f);
    EXPECT_LT(Magnitude(ball.GetVelocity()), 0.05f);
    EXPECT_TRUE(ball.IsSleeping());
}

TEST_F(RigidbodyTest, MassDistributionFollowsTheShapesUntilSet)
{
    Rigidbody& body = Add<Rigidbody>(Vector3f(0, 0, 0));
    BoxCollider& box = AddTo<BoxCollider>(body);
    box.SetSize(Vector3f(1, 1, 1));
    box.SetCenter(Vector3f(0, 1, 0));
    body.SetMass(12.0f);
    ExpectNear(body.GetCenterOfMass(), Vector3f(0, 1, 0));
    // A unit cube: mass x (1 + 1) / 12 about each axis.
    ExpectNear(body.GetInertiaTensor(), Vector3f(2, 2, 2));

    LogRecorder log;
    body.SetInertiaTensor(Vector3f(1, 0, 1));
    EXPECT_EQ(log.WithPrefix("Inertia tensor must be larger then zero in all coordinates.").size(), 1u);
    ExpectNear(body.GetInertiaTensor(), Vector3f(2, 2, 2));
    // The tensor no longer follows the mass.
    body.SetMass(24.0f);
    ExpectNear(body.GetInertiaTensor(), Vector3f(2, 2, 2));
    body.SetCenterOfMass(Vector3f(0, 0, 0));
    // An automatic centre of mass would follow the box to (0, 2, 0); one set by hand has to stay
    // where it was put.
    box.SetCenter(Vector3f(0, 2, 0));
    ExpectNear(body.GetCenterOfMass(), Vector3f(0, 0, 0));

    // A body whose only shape is a trigger has its mass at its origin.
    Rigidbody& sensor = Add<Rigidbody>(Vector3f(0, 0, 0));
    SphereCollider& trigger = AddTo<SphereCollider>(sensor);
    trigger.SetCenter(Vector3f(3, 0, 0));
    trigger.SetIsTrigger(true);
    sensor.SetMass(2.0f);
    ExpectNear(sensor.GetCenterOfMass(), Vector3f(0, 0, 0));
    // If the trigger counted, the centre would be at x = 3 and the tensor 0.4 x 2 x 0.25 = 0.2 per
    // axis. Without a solid shape the tensor is 1 on each axis, even at mass 2.
    ExpectNear(sensor.GetInertiaTensor(), Vector3f(1, 1, 1));
}

TEST_F(RigidbodyTest, SettingsReachTheShapesOfTheBody)
{
    Rigidbody& body = AddBall(Vector3f(0, 0, 0));
    SphereCollider& sphere = *static_cast<SphereCollider*>(body.GetGameObject().QueryComponentByType(&SphereCollider::s_TypeRecord));
    // Fetches the shape and its filter data anew on each call, so every check sees the state after
    // the latest setting.
    const auto word2 = [&] { return sphere.GetShape()->getSimulationFilterData().word2; };
    body.SetCollisionDetectionMode(2);
    // Comparing against the whole mask requires both bits; a test for non-zero would pass with
    // just one of them.
    EXPECT_EQ(word2() & (kFilterContinuous | kFilterContinuousDynamic), uint32_t(kFilterContinuous | kFilterContinuousDynamic));
    EXPECT_NE(body.GetKitActor()->getRigidBodyFlags() & PhysicsKit::kRigidBodyContinuousDetection, 0u);
    body.SetCollisionDetectionMode(0);
    EXPECT_EQ(word2() & (kFilterContinuous | kFilterContinuousDynamic), 0u);
    body.SetDetectCollisions(false);
    EXPECT_NE(word2() & kFilterCollisionsDisabled, 0u);
    body.SetDetectCollisions(true);
    EXPECT_EQ(word2() & kFilterCollisionsDisabled, 0u);

    // The body's game object asking for stay messages turns on every report bit of its shapes.
    RecordingComponent::EnsureRegistered();
    RecordingComponent* recording = AddRecording(body.GetGameObject(), "body");
    // The mask has 32 bits, so the message index is reduced to 0..31 to pick its bit.
    recording->m_SupportedMessages = 1u << (kCollisionStay.messageIndex & 31);
    // Writing the component's mask tells nobody. This call makes the game object gather the masks
    // again, and the change then reaches the body and its shapes.
    body.GetGameObject().UpdateSupportedMessages();
    EXPECT_EQ(sphere.GetShape()->getSimulationFilterData().word0 & ~uint32_t(kFilterLayerMask), uint32_t(kFilterReportStay));

    body.SetSolverIterations(0);
    body.SetSolverVelocityIterations(300);
    // The second call must change only the velocity count, so the position count still reads 1
    // after 300 was clamped to 255.
    EXPECT_EQ(body.GetSolverIterations(), 1);
    EXPECT_EQ(body.GetSolverVelocityIterations(), 255);
}

TEST_F(RigidbodyTest, DeactivationTakesTheBodyOutOfTheSceneAndBack)
{
    Rigidbody& body = AddBall(Vector3f(0, 0, 0));
    SphereCollider& sphere = *static_cast<SphereCollider*>(body.GetGameObject().QueryComponentByType(&SphereCollider::s_TypeRecord));
    body.SetMass(2.5f);
    // Counted beforehand so the check below is relative and does not depend on what else is in the
    // scene.
    const uint32_t dynamicBodies = GetKitScene()->getNbActors(PhysicsKit::kActorRigidDynamic);
    body.GetGameObject().SetActive(false);
    EXPECT_FALSE(body.IsInScene());
    EXPECT_EQ(GetKitScene()->getNbActors(PhysicsKit::kActorRigidDynamic), dynamicBodies - 1);
    EXPECT_EQ(sphere.GetShape(), nullptr);
    EXPECT_FALSE(body.GetBodyNode().IsInList());

    body.GetGameObject().SetActive(true);
    EXPECT_TRUE(body.IsInScene());
    EXPECT_EQ(sphere.GetAttachedRigidbody(), &body);
    // The mass was set before the body left the scene, so this shows that settings survive the way
    // out and back.
    EXPECT_EQ(body.GetKitActor()->getMass(), 2.5f);
    EXPECT_TRUE(body.GetBodyNode().IsInList());

    // Without its body the collider stays in the scene on a static actor of its own.
    DestroyObjectImmediate(&body);
    // The body is gone, so its reference must not be used from here on. The assertion ends the
    // test before a null shape could be dereferenced below.
    ASSERT_NE(sphere.GetShape(), nullptr);
    EXPECT_EQ(sphere.GetAttachedRigidbody(), nullptr);
    EXPECT_EQ(sphere.GetShape()->getActor()->getType(), PhysicsKit::kActorRigidStatic);
}

TEST_F(RigidbodyTest, RootMotionDrivesADynamicBodysVelocity)
{
    Rigidbody& body = AddBall(Vector3f(0, 0, 0), false);
    body.SetVelocity(Vector3f(0, -4, 0));
    // Holds the inverse of the frame time, the factor that turns a displacement per frame into a
    // velocity. Without a time manager it is 0, and the expected animation part vanishes with it.
    const float step = GetTimeManager() != nullptr ? GetTimeManager()->GetInverseDeltaTime() : 0.0f;
    // A displacement of 0.5 along x and 1 along y, no turn, gravity weight 0.25, not yet applied.
    // At an inverse frame time of 50 the expected velocity is x = 25 and y = -1 + 37.5 = 36.5.
    RootMotionData motion { Vector3f(0.5f, 1.0f, 0), Quaternionf::identity, 0.25f, false };
    body.OnAnimatorMove(motion);
    EXPECT_TRUE(motion.didApply);
    // x and z follow the animation, y blends the body's fall with it by the gravity weight.
    ExpectNear(body.GetVelocity(), Vector3f(0.5f * step, 0.25f * -4.0f + 0.75f * step, 0), 1e-3f);
}

TEST_F(RigidbodyTest, RootMotionMovesAKinematicBodyOnce)
{
    Rigidbody& body = AddBall(Vector3f(1, 0, 0));
    body.SetIsKinematic(true);
    const float s = 0.70710678f;
    // The displacement is in world space: from (1, 0, 0) it leads to (1, 0, 2). Turned by the
    // quarter turn about y it would lead to (3, 0, 0) instead.
    RootMotionData motion { Vector3f(0, 0, 2), Quaternionf(0, s, 0, s), 1.0f, false };
    MessageData data;
    // The message carries a pointer to the local record, so the handler's change to didApply is
    // visible here and in the second send.
    data.SetData(&motion, &PlainTypes::RootMotionData);
    // Sent as a message instead of calling OnAnimatorMove, which also checks that the handler is
    // registered for the class.
    body.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    // Read without a step: root motion places a kinematic body at once, whereas MovePosition waits
    // for the next step.
    ExpectNear(body.GetPosition(), Vector3f(1, 0, 2));
    // A consumed record moves nothing.
    body.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    // Applying the record twice would put z at 4.
    ExpectNear(body.GetPosition(), Vector3f(1, 0, 2));
}

TEST_F(RigidbodyTest, StoredFormsRoundTripAndOldFrozenRotationReadsAsConstraints)
{
    Rigidbody& body = AddBall(Vector3f(0, 0, 0));
    StoredBodyV1 old;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    // The tree describes the old layout, which the reader needs to match the stored fields with
    // the current ones.
    BuildTypeTree(old, tree);
    ASSERT_TRUE(ReadConvertingBytes(body, bytes, tree));
    // The old flag froze all three rotation axes: 16 + 32 + 64 = 112.
    EXPECT_EQ(body.GetConstraints(), 112);
    EXPECT_EQ(body.GetMass(), 3.0f);
    EXPECT_TRUE(body.IsKinematic());
    EXPECT_EQ(body.GetInterpolation(), 1);

    // Makes a body that belongs to no game object, so the setters below have to work without an
    // actor.
    const auto make = [] { return static_cast<Rigidbody*>(Object::Produce(&Rigidbody::s_TypeRecord, &Rigidbody::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); };
    Rigidbody* stored = make();
    stored->SetMass(7.0f);
    stored->SetDrag(0.5f);
    stored->SetAngularDrag(2.0f);
    stored->SetUseGravity(false);
    stored->SetIsKinematic(true);
    stored->SetInterpolation(2);
    stored->SetConstraints(Rigidbody::kFreezePositionY | Rigidbody::kFreezeRotationX);
    stored->SetCollisionDetectionMode(1);
    // Puts all eight stored settings into one string, so the loss of any of them in a round trip
    // changes the result. A newly stored field has to be added here to be covered.
    CheckObjectThroughEverySerializer(*stored, make, [](Rigidbody& b) {
        return std::to_string(b.GetMass()) + " " + std::to_string(b.GetDrag()) + " " + std::to_string(b.GetAngularDrag()) + " " +
            std::to_string(b.GetUseGravity()) + " " + std::to_string(b.IsKinematic()) + " " + std::to_string(b.GetInterpolation()) + " " +
            std::to_string(b.GetConstraints()) + " " + std::to_string(b.GetCollisionDetectionMode());
    });
    // The test made this object itself, outside any game object, so it also has to destroy it.
    Object::DestroySingleObject(stored);
}

TEST_F(RigidbodyTest, InternalCallsReachTheBody)
{
    // Set up before the registration and kept alive to the end of the test, since the wrappers and
    // the raised exception need the scripting runtime.
    ScopedFixtureMonoManager scripting;
    RegisterRigidbodyBindings();
    using Wrapper = ScriptingTests::CachedPtrWrapper;
    using SetVector = void (*)(Wrapper*, const Vector3f*);
    using AddVector = void (*)(Wrapper*, const Vector3f*, int32_t);
    // The table holds plain pointers, so the type given here must match the native function
    // exactly; a wrong one would compile and fail only when called.
    const auto setVelocity = ResolveInternalCallAs<SetVector>("VorelEngine.Rigidbody::set_velocity_Injected");
    const auto setAngularVelocity = ResolveInternalCallAs<SetVector>("VorelEngine.Rigidbody::set_angularVelocity_Injected");
    const auto movePosition = ResolveInternalCallAs<SetVector>("VorelEngine.Rigidbody::MovePosition_Injected");
    const auto moveRotation = ResolveInternalCallAs<void (*)(Wrapper*, const Quaternionf*)>("VorelEngine.Rigidbody::MoveRotation_Injected");
    const auto addForce = ResolveInternalCallAs<AddVector>("VorelEngine.Rigidbody::AddForce_Injected");
    const auto addTorque = ResolveInternalCallAs<AddVector>("VorelEngine.Rigidbody::AddTorque_Injected");
    // Stops the test if a name did not resolve, before a null function pointer is called.
    ASSERT_TRUE(setVelocity && setAngularVelocity && movePosition && moveRotation && addForce && addTorque);

    Rigidbody& body = AddBall(Vector3f(0, 0, 0), false);
    body.SetMass(2.0f);
    Wrapper* self = ScriptingTests::WrapNativeObject(&body);
    const Vector3f velocity(1, 2, 3);
    setVelocity(self, &velocity);
    ExpectNear(body.GetVelocity(), velocity);
    const Vector3f push(1, 0, 0);
    // Mode 2 is a velocity change, so x goes from 1 to 2 despite the mass of 2; as an impulse it
    // would reach only 1.5.
    addForce(self, &push, 2);
    ExpectNear(body.GetVelocity(), Vector3f(2, 2, 3));
    setAngularVelocity(self, &velocity);
    addTorque(self, &push, 2);
    ExpectNear(body.GetAngularVelocity(), Vector3f(2, 2, 3));
    const Vector3f place(0, 5, 0);
    movePosition(self, &place);
    ExpectNear(body.GetPosition(), place);
    LogRecorder log;
    const Quaternionf tooShort(0, 0, 0, 0.5f);
    // A rotation of length 0.5 is reported in the log and raises no exception in the script.
    moveRotation(self, &tooShort);
    EXPECT_EQ(log.WithPrefix("Rotation quaternions must be unit length.").size(), 1u);

    // A wrapper around null stands for a script object whose native body has been destroyed.
    Wrapper* destroyed = ScriptingTests::WrapNativeObject(nullptr);
    EXPECT_EQ("NullReferenceException", RaisedException([&] { setVelocity(destroyed, &velocity); }));
}
}
