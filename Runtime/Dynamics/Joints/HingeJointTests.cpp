/*
 * Checks hinge joints by building them on real kit actors and reading the resulting kit joint
 * back. The fixture adds game objects, swaps a dynamic actor into each body and undoes this in its
 * destructor. Tests set the hinge's properties first and then call Create, because the plain
 * setters for limits, spring and motor only store values. Other tests cover component
 * dependencies, world frames, consistency, stored data and a short simulation.
 */
#include "Runtime/Dynamics/Joints/HingeJoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitJoints.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// Hinge limits as data written before bounciness was one value.
struct StoredOldLimits
{
    // The same type name as the current limits, so the type tree built from this struct describes
    // older data of that type.
    static const char* GetTypeString() { return "JointLimits"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min");
        transfer.Transfer(max, "max");
        // Written in place of "bounciness", which sends the converting read down its fallback
        // path.
        transfer.Transfer(minBounce, "minBounce");
        transfer.Transfer(maxBounce, "maxBounce");
    }
    float min = -20.0f;
    float max = 40.0f;
    // The two bounces differ so that the test can tell which one was taken.
    float minBounce = 0.25f;
    float maxBounce = 0.75f;
};

class HingeJointTest : public PhysicsTest
{
protected:
    // Runs before the base fixture's destructor, while the objects and the kit are still there to
    // be cleaned up.
    ~HingeJointTest() override
    {
        // Joints go before the actors they join.
        for (InstanceID id : m_Joints)
        {
            // Joints are kept by instance ID because a test may have destroyed one already; the
            // lookup then gives null and the joint is skipped.
            if (Object* joint = Object::IDToPointer(id))
                DestroyObjectImmediate(joint);
        }
        // Each body gets back the actor it made for itself, which it frees when it goes.
        for (size_t i = 0; i < m_Bodies.size(); ++i)
        {
            // Releases the actor GiveActor made before the body's pointer to it is overwritten.
            m_Bodies[i]->GetBodyNode().actor->release();
            m_Bodies[i]->GetBodyNode().actor = m_OwnActors[i];
        }
    }

    // A hinge on a game object whose body has a dynamic kit actor at the object's pose.
    HingeJoint& AddHinge(const Vector3f& position)
    {
        GameObject& gameObject = MakeObject(position);
        auto& joint = *static_cast<HingeJoint*>(AddComponentByType(gameObject, &HingeJoint::s_TypeRecord, nullptr, nullptr));
        m_Joints.push_back(joint.GetInstanceID());
        // Adding the hinge has already added the Rigidbody that is looked up here. Its actor must
        // be in place before Create, which joins whatever actor the body has then.
        GiveActor(*static_cast<Rigidbody*>(gameObject.QueryComponentByType(&Rigidbody::s_TypeRecord)));
        return joint;
    }

    // A body without a hinge, for use as the connected side.
    Rigidbody& AddBody(const Vector3f& position)
    {
        GameObject& gameObject = MakeObject(position);
        auto& body = *static_cast<Rigidbody*>(AddComponentByType(gameObject, &Rigidbody::s_TypeRecord, nullptr, nullptr));
        GiveActor(body);
        return body;
    }

    // Null when the hinge is built on the other kind of joint, so a test can tell the kinds apart
    // with one null check.
    static PhysicsKit::RevoluteJoint* Revolute(const HingeJoint& joint) { return dynamic_cast<PhysicsKit::RevoluteJoint*>(joint.GetKitJoint()); }
    static PhysicsKit::D6Joint* SixAxis(const HingeJoint& joint) { return dynamic_cast<PhysicsKit::D6Joint*>(joint.GetKitJoint()); }

private:
    // Puts a new actor at the object's position into the scene and into the body. The actor the
    // body had is saved for the destructor, so this should run once for each body.
    void GiveActor(Rigidbody& body)
    {
        const Vector3f p = body.GetGameObject().QueryTransform()->GetPosition();
        PhysicsKit::RigidDynamic* actor = GetKitPhysics()->createRigidDynamic({ { p.x, p.y, p.z }, {} });
        actor->attachShape(*GetKitPhysics()->createShape(PhysicsKit::SphereGeometry(0.5f), *GetKitDefaultMaterial()));
        actor->userData = &body;
        // The actor has to be in the scene for Simulate to move it.
        GetKitScene()->addActor(*actor);
        // Saved before the next line replaces it, and pushed alongside m_Bodies so that equal
        // indexes belong together.
        m_OwnActors.push_back(body.GetBodyNode().actor);
        body.GetBodyNode().actor = actor;
        m_Bodies.push_back(&body);
    }

    std::vector<InstanceID> m_Joints;
    std::vector<Rigidbody*> m_Bodies;
    std::vector<PhysicsKit::RigidDynamic*> m_OwnActors;   // the bodies' own actors, in m_Bodies' order
};
}

// A hinge needs a body: adding one to a bare game object brings a Rigidbody with it, and that body
// cannot be removed until the joint is gone.
TEST_F(HingeJointTest, AddingAHingeAddsABodyThatStaysWhileTheJointExists)
{
    GameObject& gameObject = MakeObject(Vector3f(0, 0, 0));
    Component* joint = AddComponentByType(gameObject, &HingeJoint::s_TypeRecord, nullptr, nullptr);
    ASSERT_NE(joint, nullptr);
    auto* body = static_cast<Rigidbody*>(gameObject.QueryComponentByType(&Rigidbody::s_TypeRecord));
    ASSERT_NE(body, nullptr);
    core::string error;
    EXPECT_FALSE(CanRemoveComponent(*body, &error));
    EXPECT_EQ(std::string(error.c_str()), "Can't remove Rigidbody because HingeJoint depends on it");
    // With the joint destroyed nothing depends on the body, so the same question now gets a yes.
    DestroyObjectImmediate(joint);
    EXPECT_TRUE(CanRemoveComponent(*body, nullptr));
}

// Each case goes through ToKitAngle and ApplyLimits, and the expected upper value comes from the
// engine's min because of the negation.
TEST_F(HingeJointTest, LimitsReachTheKitNegatedInRadiansWithTheirContactDistance)
{
    struct Case
    {
        const char* name;
        JointLimits limits;
        float upper, lower, contactDistance;
    };
    const float degree = 3.14159265f / 180.0f;
    // The third case asks for 30 degrees but its range spans only 20, so it gets 20 degrees or
    // 0.3491 radians. The fourth has the same range and request, but its bounciness selects the
    // tiny distance. The first two request nothing and get the 0.2 minimum.
    const Case cases[] = {
        { "range", { -30, 60, 0, 0.2f, 0 }, 0.5236f, -1.0472f, 0.2f },
        { "clamped to 177", { 200, 250, 0, 0.2f, 0 }, -177 * degree, -177 * degree, 0.2f },
        { "contact distance up to the range", { -10, 10, 0, 0.2f, 30 }, 10 * degree, -10 * degree, 20 * degree },
        { "bouncy", { -10, 10, 0.5f, 0.2f, 30 }, 10 * degree, -10 * degree, 1e-5f },
    };
    for (const Case& c : cases)
    {
        HingeJoint& joint = AddHinge(Vector3f(0, 0, 0));
        // CheckConsistency is not called, so the limits reach Create as written and each case must
        // already have min no larger than max.
        joint.SetLimits(c.limits);
        joint.SetUseLimits(true);
        joint.Create();
        PhysicsKit::RevoluteJoint* kit = Revolute(joint);
        // No spring is set, so the revolute joint is expected.
        ASSERT_NE(kit, nullptr) << c.name;
        const PhysicsKit::JointAngularLimitPair limit = kit->getLimit();
        EXPECT_NEAR(limit.upper, c.upper, 1e-4f) << c.name;
        EXPECT_NEAR(limit.lower, c.lower, 1e-4f) << c.name;
        EXPECT_NEAR(limit.contactDistance, c.contactDistance, 1e-4f) << c.name;
        EXPECT_EQ(limit.restitution, c.limits.bounciness) << c.name;
        EXPECT_TRUE(kit->getRevoluteJointFlags() & PhysicsKit::kRevoluteLimitEnabled) << c.name;
    }
}

// Builds the same hinge twice, first with only a spring and then with a motor added, to see the
// kit joint change kind.
TEST_F(HingeJointTest, ASpringWithoutMotorBuildsTheSixAxisJointAndAMotorTheRevolute)
{
    HingeJoint& joint = AddHinge(Vector3f(0, 0, 0));
    joint.SetSpring({ 50.0f, 5.0f, 90.0f });
    joint.SetUseSpring(true);
    joint.Create();
    PhysicsKit::D6Joint* sixAxis = SixAxis(joint);
    ASSERT_NE(sixAxis, nullptr);
    EXPECT_TRUE(joint.UsesD6());
    EXPECT_EQ(sixAxis->getMotion(PhysicsKit::kD6X), PhysicsKit::kD6Locked);
    EXPECT_EQ(sixAxis->getMotion(PhysicsKit::kD6Swing2), PhysicsKit::kD6Locked);
    // Limits are off, so the hinge axis itself is free while the other axes stay locked.
    EXPECT_EQ(sixAxis->getMotion(PhysicsKit::kD6Twist), PhysicsKit::kD6Free);
    EXPECT_EQ(sixAxis->getTwistDrive().stiffness, 50.0f);
    EXPECT_EQ(sixAxis->getTwistDrive().damping, 5.0f);
    // A quarter turn about x, the other way round.
    EXPECT_NEAR(sixAxis->getDrivePosition().q.x, -0.70710678f, 1e-5f);

    joint.SetMotor({ 180.0f, 10.0f, 1 });
    // The spring stays switched on; the motor alone decides for the revolute joint.
    joint.SetUseMotor(true);
    // This releases the six-axis joint, so sixAxis must not be used from here on.
    joint.Create();
    PhysicsKit::RevoluteJoint* revolute = Revolute(joint);
    ASSERT_NE(revolute, nullptr);
    EXPECT_FALSE(joint.UsesD6());
    // 180 degrees per second is pi radians per second, with the sign turned round for the kit.
    EXPECT_NEAR(revolute->getDriveVelocity(), -3.14159265f, 1e-5f);
    EXPECT_EQ(revolute->getDriveForceLimit(), 10.0f);
    // The mask leaves out flags this test does not set; both drive flags must be present.
    EXPECT_EQ(revolute->getRevoluteJointFlags() & (PhysicsKit::kRevoluteDriveEnabled | PhysicsKit::kRevoluteDriveFreeSpin),
        PhysicsKit::kRevoluteDriveEnabled | PhysicsKit::kRevoluteDriveFreeSpin);
}

// Joins two bodies two units apart on y and follows the actors, break limits, mass scale, flags
// and frames into the kit joint, then checks what is left after deactivation.
TEST_F(HingeJointTest, KitJointTakesTheBodiesBreakLimitsAndFrames)
{
    Rigidbody& other = AddBody(Vector3f(0, 2, 0));
    HingeJoint& joint = AddHinge(Vector3f(0, 0, 0));
    joint.SetConnectedBody(PPtr<Rigidbody>(&other));
    joint.SetAnchor(Vector3f(0, 1, 0));
    joint.SetAxis(Vector3f(0, 0, 1));
    joint.SetMassScale(2.0f);
    joint.Create();
    PhysicsKit::Joint* kit = joint.GetKitJoint();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->userData, &joint);
    PhysicsKit::RigidActor* actor0 = nullptr;
    PhysicsKit::RigidActor* actor1 = nullptr;
    kit->getActors(actor0, actor1);
    EXPECT_EQ(actor0, static_cast<Rigidbody*>(joint.GetGameObject().QueryComponentByType(&Rigidbody::s_TypeRecord))->GetBodyNode().actor);
    EXPECT_EQ(actor1, other.GetBodyNode().actor);
    float force = 0.0f;
    float torque = 0.0f;
    kit->getBreakForce(force, torque);
    // No break force was set, so the largest float is expected, which means a joint that does not
    // break in practice.
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 3.4028235e38f);
    EXPECT_EQ(kit->getInvMassScale0(), 2.0f);
    EXPECT_TRUE(kit->getConstraintFlags() & PhysicsKit::kConstraintVisualization);
    EXPECT_FALSE(kit->getConstraintFlags() & PhysicsKit::kConstraintCollisionEnabled);
    // Reaches the existing kit joint at once, without another Create.
    joint.SetEnableCollision(true);
    EXPECT_TRUE(kit->getConstraintFlags() & PhysicsKit::kConstraintCollisionEnabled);

    // The anchor sits one unit up in the own frame and one unit down in the connected one, which
    // the automatic connected anchor followed.
    EXPECT_NEAR(kit->getLocalPose(0).p.y, 1.0f, 1e-5f);
    // The world anchor is at y = 1 and the other body at y = 2, so the anchor is at -1 in that
    // body's frame.
    EXPECT_NEAR(kit->getLocalPose(1).p.y, -1.0f, 1e-5f);
    EXPECT_NEAR(joint.GetConnectedAnchor().y, -1.0f, 1e-5f);
    // The frame's x axis is the hinge axis.
    const PhysicsKit::Quat q = kit->getLocalPose(0).q;
    // The first column of the quaternion's rotation matrix, which is where the frame's x axis
    // points. It should be the z axis set above.
    const Vector3f x(1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.w * q.z), 2 * (q.x * q.z - q.w * q.y));
    EXPECT_NEAR(x.z, 1.0f, 1e-5f);

    // Starting from ones shows that GetConstraintForce writes zeros itself when there is no joint.
    Vector3f linear(1, 1, 1);
    Vector3f angular(1, 1, 1);
    joint.GetConstraintForce(linear, angular);
    EXPECT_TRUE(std::isfinite(linear.x));
    // Deactivating gives up the kit joint, so the kit pointer above is no longer valid.
    joint.Deactivate(0);
    EXPECT_EQ(joint.GetKitJoint(), nullptr);
    joint.GetConstraintForce(linear, angular);
    EXPECT_EQ(linear, Vector3f(0, 0, 0));
}

// The world axis must have length one and the normal must be perpendicular to it, whatever axis
// was set.
TEST_F(HingeJointTest, WorldFramesAreOrthonormalForDegenerateAxesAndAnchors)
{
    struct Case
    {
        Vector3f axis, anchor, expectedAxis;
    };
    // A zero axis falls back to x, and axes of length 2 and 5 are normalised. The second anchor
    // lies along its axis and the third is at the origin, where a normal cannot simply be taken
    // from the anchor.
    const Case cases[] = {
        { Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0) },
        { Vector3f(0, 2, 0), Vector3f(0, 3, 0), Vector3f(0, 1, 0) },
        { Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 0, 1) },
    };
    for (const Case& c : cases)
    {
        HingeJoint& joint = AddHinge(Vector3f(1, 0, 0));
        joint.SetAxis(c.axis);
        joint.SetAnchor(c.anchor);
        Vector3f anchor, axis, normal;
        joint.GetWorldFrames(anchor, axis, normal);
        EXPECT_NEAR(Magnitude(axis - c.expectedAxis), 0.0f, 1e-5f);
        EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-5f);
        EXPECT_NEAR(Dot(axis, normal), 0.0f, 1e-5f);
        // The object is moved by (1, 0, 0) and neither turned nor scaled, so the world anchor is
        // the local one plus that offset.
        EXPECT_NEAR(Magnitude(anchor - (c.anchor + Vector3f(1, 0, 0))), 0.0f, 1e-5f);
    }
}

// Gives the hinge values it may not keep and checks what CheckConsistency makes of them.
TEST_F(HingeJointTest, ConsistencyClearsTheOwnBodyAndClampsTheSettings)
{
    HingeJoint& joint = AddHinge(Vector3f(0, 0, 0));
    // The hinge's own body is set as the connected one; a joint cannot join a body to itself, so
    // the reference is cleared to ID 0.
    joint.SetConnectedBody(PPtr<Rigidbody>(static_cast<Rigidbody*>(joint.GetGameObject().QueryComponentByType(&Rigidbody::s_TypeRecord))));
    joint.SetMassScale(-1.0f);
    // The limits are in the wrong order and the bounce is negative: -20 and 50 with bounce 0 are
    // expected.
    joint.SetLimits({ 50, -20, -1, 0.2f, 0 });
    joint.SetSpring({ -1, 2, 400 });
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetConnectedBody().GetInstanceID(), 0);
    EXPECT_EQ(joint.GetMassScale(), 0.0f);
    // Never set here, so it keeps its default of 1.
    EXPECT_EQ(joint.GetConnectedMassScale(), 1.0f);
    EXPECT_EQ(joint.GetLimits().min, -20.0f);
    EXPECT_EQ(joint.GetLimits().max, 50.0f);
    EXPECT_EQ(joint.GetLimits().bounciness, 0.0f);
    EXPECT_EQ(joint.GetSpring().spring, 0.0f);
    EXPECT_EQ(joint.GetSpring().targetPosition, 180.0f);
}

// The first half sends a hinge through the serializers, the second reads limits stored in the
// older form.
TEST_F(HingeJointTest, StoredFormRoundTripsAndOldLimitsTakeTheLargerBounce)
{
    // Makes a bare hinge without a game object, which is enough for storing and loading.
    const auto make = [] { return static_cast<HingeJoint*>(Object::Produce(&HingeJoint::s_TypeRecord, &HingeJoint::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); };
    HingeJoint* source = make();
    // The values differ from the defaults where they are set, so a field lost on the way shows up
    // in the comparison.
    source->SetAxis(Vector3f(0, 1, 0));
    source->SetAnchor(Vector3f(1, 2, 3));
    source->SetLimits({ -15, 25, 0.5f, 1.5f, 4 });
    source->SetUseLimits(true);
    source->SetMotor({ 30, 40, 1 });
    source->SetSpring({ 1, 2, 3 });
    source->SetUseSpring(true);
    source->SetBreakForce(500.0f);
    source->SetConnectedMassScale(3.0f);
    // The lambda sums up an object as text, so a field is compared only if it is named there.
    CheckObjectThroughEverySerializer(*source, make, [](HingeJoint& j) {
        return std::to_string(j.GetAxis().y) + " " + std::to_string(j.GetAnchor().z) + " " + std::to_string(j.GetLimits().max) + " "
            + std::to_string(j.GetLimits().bounciness) + " " + std::to_string(j.GetLimits().contactDistance) + " " + std::to_string(j.GetUseLimits()) + " "
            + std::to_string(j.GetMotor().freeSpin) + " " + std::to_string(j.GetSpring().targetPosition) + " " + std::to_string(j.GetUseSpring()) + " "
            + std::to_string(j.GetConnectedMassScale());
    });
    Object::DestroySingleObject(source);

    StoredOldLimits old;
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);
    JointLimits limits;
    // The tree describes the older fields, so the converting read finds no "bounciness" and takes
    // the larger of 0.25 and 0.75.
    ASSERT_TRUE(ReadConvertingBytes(limits, bytes, tree));
    EXPECT_EQ(limits.min, -20.0f);
    EXPECT_EQ(limits.bounciness, 0.75f);
}

// With no connected body the hinge is fixed to the world, one unit to the side of the body's
// centre, and turns about z.
TEST_F(HingeJointTest, ABodyHingedToTheWorldSwingsAroundTheAnchor)
{
    HingeJoint& joint = AddHinge(Vector3f(0, 0, 0));
    joint.SetAnchor(Vector3f(1, 0, 0));
    joint.SetAxis(Vector3f(0, 0, 1));
    joint.Create();
    ASSERT_NE(joint.GetKitJoint(), nullptr);
    PhysicsKit::RigidActor* actor = static_cast<Rigidbody*>(joint.GetGameObject().QueryComponentByType(&Rigidbody::s_TypeRecord))->GetBodyNode().actor;
    // 30 steps of 0.02 make 0.6 seconds of simulated time.
    for (int step = 0; step < 30; ++step)
        Manager().Simulate(0.02f);
    const PhysicsKit::Vec3 p = actor->getGlobalPose().p;
    // The body must have fallen, which shows that the hinge lets it turn.
    EXPECT_LT(p.y, -0.1f);
    // The distance from the anchor at (1, 0, 0) must still be about 1, which shows that the body
    // swung on an arc and did not fall freely.
    EXPECT_NEAR(std::sqrt((p.x - 1.0f) * (p.x - 1.0f) + p.y * p.y + p.z * p.z), 1.0f, 0.05f);
}
