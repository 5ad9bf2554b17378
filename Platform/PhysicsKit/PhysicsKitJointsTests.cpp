/*
 * Hangs one ball from a joint to the world and steps the scene to see how revolute and six-axis
 * joints hold, limit, free and break. The fixture installs a callback that records broken joints,
 * builds ball and joint through one helper, and releases the joints when a test ends. The tests
 * then read back the ball's pose, the joint's flags or the recorded breaks.
 */
#include "Platform/PhysicsKit/PhysicsKitJoints.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKitContacts.h"
#include "Platform/PhysicsKit/PhysicsKitTesting.h"

using namespace PhysicsKit;
using namespace PhysicsKitTesting;

namespace
{
// Appends reported joints without removing duplicates, so a joint reported twice would show up as
// a size of 2.
struct BreakRecorder : SimulationEventCallback
{
    void onContact(const ContactPairHeader&, const ContactPair*, uint32_t) override {}
    void onTrigger(TriggerPair*, uint32_t) override {}
    void onConstraintBreak(Joint* const* joints, uint32_t count) override { broken.insert(broken.end(), joints, joints + count); }
    std::vector<Joint*> broken;
};

float Distance(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A quarter turn about y: the frames' x axis (the hinge axis) becomes the world's z axis.
const Quat kXToZ = { 0.0f, -0.70710678f, 0.0f, 0.70710678f };

class PhysicsKitJointsTest : public PhysicsKitTest
{
protected:
    PhysicsKitJointsTest()
    {
        g_SuppressAll = true;  // the ball and its hinge only
        scene->setSimulationEventCallback(&breaks);
    }
    // A ball 1 m right of a hinge at the origin whose axis is the world's z axis.
    template<class Made>
    Made* HingeBall(Made* (*create)(Physics&, RigidActor*, const Pose&, RigidActor*, const Pose&))
    {
        ball = AddBall(0.0f);
        ball->setGlobalPose({ { 1.0f, 0.0f, 0.0f }, {} });
        // The hinge point is x = -1 in ball space; with the ball at x = 1 it lands on the world
        // frame's origin, so the two frames start out together.
        Made* joint = create(*physics, ball, { { -1.0f, 0.0f, 0.0f }, kXToZ }, nullptr, { {}, kXToZ });
        joints.push_back(joint);
        return joint;
    }
    ~PhysicsKitJointsTest() override
    {
        // This body runs before the base fixture's destructor, so the joints go before anything
        // that one destroys.
        for (Joint* joint : joints)
            joint->release();
    }

    BreakRecorder breaks;
    RigidDynamic* ball = nullptr;
    std::vector<Joint*> joints;
};

TEST_F(PhysicsKitJointsTest, RevoluteJointSwingsAboutItsAxisAtFixedDistance)
{
    HingeBall<RevoluteJoint>(RevoluteJointCreate);
    Step(25);
    const Vec3 p = ball->getGlobalPose().p;
    EXPECT_NEAR(Distance(p, {}), 1.0f, 0.02f);
    EXPECT_LT(p.y, -0.3f) << "it swung down";
    EXPECT_NEAR(p.z, 0.0f, 0.01f) << "only about the hinge axis";
}

TEST_F(PhysicsKitJointsTest, FramesStayOnTheActorWhenItsCentreOfMassMoves)
{
    HingeBall<RevoluteJoint>(RevoluteJointCreate);
    ball->setCMassLocalPose({ { 0.4f, 0.0f, 0.0f }, {} });
    Step(25);
    // The distance stays 1 only if the joint's frame did not move along with the 0.4 shift.
    const Vec3 p = ball->getGlobalPose().p;
    EXPECT_NEAR(Distance(p, {}), 1.0f, 0.02f);
    EXPECT_LT(p.y, -0.3f);
}

TEST_F(PhysicsKitJointsTest, RevoluteLimitHoldsTheSwing)
{
    RevoluteJoint* joint = HingeBall<RevoluteJoint>(RevoluteJointCreate);
    JointAngularLimitPair limit;
    limit.lower = -0.1f;
    limit.upper = 0.1f;
    joint->setLimit(limit);
    joint->setRevoluteJointFlag(kRevoluteLimitEnabled, true);
    EXPECT_EQ(joint->getRevoluteJointFlags(), kRevoluteLimitEnabled);
    Step(50);
    // A ball 1 m out at 0.1 rad sits at y = -sin(0.1), about -0.1; the slack puts the bound near
    // -0.13.
    EXPECT_GT(ball->getGlobalPose().p.y, -std::sin(0.1f) - 0.03f);
}

TEST_F(PhysicsKitJointsTest, LockedSixAxisJointHoldsTheBody)
{
    D6Joint* joint = HingeBall<D6Joint>(D6JointCreate);
    EXPECT_EQ(joint->getMotion(kD6Twist), kD6Locked);
    Step(25);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.0f, 0.02f);
    joint->setMotion(kD6Twist, kD6Free);
    Step(25);
    EXPECT_LT(ball->getGlobalPose().p.y, -0.3f) << "a free twist swings";
}

TEST_F(PhysicsKitJointsTest, WeakJointBreaksOnceAndIsReported)
{
    RevoluteJoint* joint = HingeBall<RevoluteJoint>(RevoluteJointCreate);
    // The torque limit is the largest float, which leaves the force to break the joint.
    joint->setBreakForce(0.5f, 3.4028235e38f);
    Step(2);
    ASSERT_EQ(breaks.broken.size(), 1u);
    EXPECT_EQ(breaks.broken[0], joint);
    EXPECT_TRUE(joint->getConstraintFlags() & kConstraintBroken);
    Step(25);
    EXPECT_EQ(breaks.broken.size(), 1u);
    EXPECT_GT(Distance(ball->getGlobalPose().p, {}), 1.2f) << "the ball falls free";
}
}
