/*
 * Exercises the kit through its public interface: start-up, the material table, contact filtering,
 * body settings, mass properties and kinematic motion. Most tests use the fixture's world, step it
 * a fixed number of times and compare poses with values worked out by hand. Tolerances leave room
 * for the solver where contacts or integration are involved.
 */
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKitQueries.h"
#include "Platform/PhysicsKit/PhysicsKitTesting.h"

using namespace PhysicsKit;
using namespace PhysicsKitTesting;

namespace
{
TEST(PhysicsKitStart, WrongVersionIsRefusedAndReported)
{
    RecordingErrors errors;
    HeapAllocator allocator;
    EXPECT_EQ(CreateFoundation(kVersion + 1, allocator, errors), nullptr);
    ASSERT_EQ(errors.reports.size(), 1u);
    // rfind with position 0 is a prefix test: the report must begin with code 4.
    EXPECT_EQ(errors.reports[0].rfind("4 ", 0), 0u);
}

TEST_F(PhysicsKitTest, MaterialTableIsFullAt65535AndKeepsCreationOrder)
{
    // Starts at the current count because the fixture has already created one material.
    for (uint32_t i = physics->getNbMaterials(); i < Physics::kMaxMaterials; ++i)
        ASSERT_NE(physics->createMaterial(0.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(physics->createMaterial(1.0f, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(errors.reports.size(), 1u);

    Material* first = nullptr;
    ASSERT_EQ(physics->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first, material);
    // Releasing one frees a slot.
    Material* second = nullptr;
    // Index 1 is the first material made by the loop; index 0 is the fixture's, which must stay
    // alive.
    physics->getMaterials(&second, 1, 1);
    second->release();
    EXPECT_EQ(physics->getNbMaterials(), Physics::kMaxMaterials - 1);
    EXPECT_NE(physics->createMaterial(1.0f, 1.0f, 1.0f), nullptr);
}

TEST(PhysicsKitMaterial, CombineModesLargerModeWins)
{
    struct Case
    {
        int32_t modeA, modeB;
        float expected;
    };
    // The inputs 0.2 and 0.8 give a different result in each mode: average 0.5, minimum 0.2,
    // product 0.16, maximum 0.8. The mixed pairs therefore show which mode won, and the last one
    // has the winner as its first argument.
    const Case cases[] = {
        { kCombineAverage, kCombineAverage, 0.5f },
        { kCombineAverage, kCombineMin, 0.2f },
        { kCombineMultiply, kCombineMin, 0.16f },
        { kCombineMax, kCombineMultiply, 0.8f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CombineValues(0.2f, 0.8f, c.modeA, c.modeB), c.expected) << c.modeA << " " << c.modeB;
}

TEST_F(PhysicsKitTest, BallDroppedOnGroundComesToRest)
{
    AddGround();
    RigidDynamic* ball = AddBall(2.0f);
    // 300 steps of 0.02 are six seconds, time enough to fall and settle with the centre one radius
    // above the ground.
    Step(300);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.5f, 0.05f);
    EXPECT_NEAR(ball->getLinearVelocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsKitTest, SuppressedPairsPassThroughEachOther)
{
    FilterData disabled;
    // Only the ball carries the bit, which the test shader accepts from either side.
    disabled.word2 = 0x10;
    AddGround();
    RigidDynamic* ball = AddBall(2.0f, disabled);
    // Two seconds of free fall cover about 19.6 units, so a ball that is not stopped ends far
    // below -1.
    Step(100);
    EXPECT_LT(ball->getGlobalPose().p.y, -1.0f);
}

TEST_F(PhysicsKitTest, TriggerShapesGetNoContactResponse)
{
    RigidStatic* ground = AddGround();
    Shape* shape = nullptr;
    ground->getShapes(&shape, 1);
    // Replaces the whole flag set of a shape already attached, so the change must reach the actor
    // through setFlags.
    shape->setFlags(kShapeTrigger | kShapeSceneQuery);
    RigidDynamic* ball = AddBall(2.0f);
    Step(100);
    EXPECT_LT(ball->getGlobalPose().p.y, -1.0f);
}

TEST_F(PhysicsKitTest, ActorCountsRegionsAndBodySettings)
{
    AddGround();
    RigidDynamic* ball = AddBall(2.0f);
    EXPECT_EQ(scene->getNbActors(kActorRigidStatic), 1u);
    EXPECT_EQ(scene->getNbActors(kActorRigidDynamic), 1u);
    EXPECT_EQ(scene->getNbActors(kActorRigidStatic | kActorRigidDynamic), 2u);
    // Regions only count with the multi-box broad phase.
    EXPECT_EQ(scene->addBroadPhaseRegion({}), 0xFFFFFFFFu);
    EXPECT_EQ(scene->getNbBroadPhaseRegions(), 0u);

    ball->setMass(4.0f);
    ball->setSolverIterationCounts(6, 2);
    uint32_t positions = 0, velocities = 0;
    ball->getSolverIterationCounts(positions, velocities);
    EXPECT_EQ(ball->getMass(), 4.0f);
    EXPECT_EQ(positions, 6u);
    EXPECT_EQ(velocities, 2u);

    scene->removeActor(*ball);
    // Removal detaches the ball from the scene but does not release it; the fixture still does
    // that at the end.
    EXPECT_EQ(scene->getNbActors(kActorRigidDynamic), 0u);
    EXPECT_EQ(ball->getScene(), nullptr);
}

TEST_F(PhysicsKitTest, MassPropertiesComeFromSimulationShapesAndMoveNoShape)
{
    RigidDynamic* body = physics->createRigidDynamic({ { 2.0f, 5.0f, 0.0f }, {} });
    actors.push_back(body);
    Shape* box = physics->createShape(BoxGeometry({ 0.5f, 0.5f, 0.5f }), *material);
    box->setLocalPose({ { 0.0f, 1.0f, 0.0f }, {} });
    body->attachShape(*box);
    // Large and off-centre, so counting it by mistake would visibly shift the centre of mass and
    // the inertia.
    Shape* trigger = physics->createShape(SphereGeometry(3.0f), *material, kShapeTrigger | kShapeSceneQuery);
    trigger->setLocalPose({ { 0.0f, -4.0f, 0.0f }, {} });
    body->attachShape(*trigger);
    scene->addActor(*body);

    ASSERT_TRUE(setMassAndUpdateInertia(*body, 12.0f));
    EXPECT_FLOAT_EQ(body->getMass(), 12.0f);
    EXPECT_NEAR(body->getCMassLocalPose().p.y, 1.0f, 1e-5f);
    // A unit cube of mass 12 has inertia 12 * (1 + 1) / 12 = 2 about each axis through its centre.
    EXPECT_NEAR(body->getMassSpaceInertiaTensor().x, 2.0f, 1e-4f);
    // The actor's frame and its shapes' world poses stay where they were.
    EXPECT_NEAR(body->getGlobalPose().p.y, 5.0f, 1e-5f);
    // The body at y = 5 plus the box's local offset of 1.
    EXPECT_NEAR(getGlobalPose(*box).p.y, 6.0f, 1e-5f);
    // An explicit centre keeps its place and the tensor grows by the offset.
    const Vec3 centre { 0.0f, 0.0f, 0.0f };
    ASSERT_TRUE(setMassAndUpdateInertia(*body, 12.0f, &centre));
    EXPECT_NEAR(body->getCMassLocalPose().p.y, 0.0f, 1e-5f);
    // The centre now lies 1 below the box, so the parallel axis theorem adds 12 * 1 * 1 to the 2
    // from before.
    EXPECT_NEAR(body->getMassSpaceInertiaTensor().x, 14.0f, 1e-3f);
    EXPECT_NEAR(getGlobalPose(*box).p.y, 6.0f, 1e-5f);

    RigidDynamic* empty = physics->createRigidDynamic({});
    actors.push_back(empty);
    // Without shapes there is nothing to derive mass from: the call fails and the mass keeps its
    // initial 1.
    EXPECT_FALSE(setMassAndUpdateInertia(*empty, 3.0f));
    EXPECT_FLOAT_EQ(empty->getMass(), 1.0f);
}

TEST_F(PhysicsKitTest, KinematicBodiesFollowTheirTargetAndPushDynamicOnes)
{
    RigidDynamic* paddle = AddBall(0.0f);
    paddle->setRigidBodyFlag(kRigidBodyKinematic, true);
    RigidDynamic* ball = AddBall(0.0f);
    // Moved out of the paddle's place; the centres are now 1.2 apart, more than the two radii of
    // 0.5 together.
    ball->setGlobalPose({ { 1.2f, 0.0f, 0.0f }, {} });
    ball->setActorFlag(kActorDisableGravity, true);
    // At x = 0.5 the centres would be only 0.7 apart, an overlap of 0.3 that has to push the ball
    // towards positive x.
    paddle->setKinematicTarget({ { 0.5f, 0.0f, 0.0f }, {} });
    Pose target;
    EXPECT_TRUE(paddle->getKinematicTarget(target));
    Step(1);
    EXPECT_FALSE(paddle->getKinematicTarget(target)) << "a step spends the target";
    EXPECT_NEAR(paddle->getGlobalPose().p.x, 0.5f, 1e-5f);
    // No target is set for these steps, so the paddle must hold its place by itself.
    Step(5);
    EXPECT_NEAR(paddle->getGlobalPose().p.x, 0.5f, 1e-5f) << "not pushed back, not pulled by gravity";
    EXPECT_GT(ball->getGlobalPose().p.x, 1.2f);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.0f, 1e-3f);
}
}
