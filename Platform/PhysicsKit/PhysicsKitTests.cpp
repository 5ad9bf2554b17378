#include "Platform/PhysicsKit/PhysicsKit.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(errors.reports[0].rfind("4 ", 0), 0u);
}

TEST_F(PhysicsKitTest, MaterialTableIsFullAt65535AndKeepsCreationOrder)
{
    for (uint32_t i = physics->getNbMaterials(); i < Physics::kMaxMaterials; ++i)
        ASSERT_NE(physics->createMaterial(0.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(physics->createMaterial(1.0f, 1.0f, 1.0f), nullptr);
    EXPECT_EQ(errors.reports.size(), 1u);

    Material* first = nullptr;
    ASSERT_EQ(physics->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first, material);
    // Releasing one frees a slot.
    Material* second = nullptr;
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
    Step(300);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.5f, 0.05f);
    EXPECT_NEAR(ball->getLinearVelocity().y, 0.0f, 0.05f);
}

TEST_F(PhysicsKitTest, SuppressedPairsPassThroughEachOther)
{
    FilterData disabled;
    disabled.word2 = 0x10;
    AddGround();
    RigidDynamic* ball = AddBall(2.0f, disabled);
    Step(100);
    EXPECT_LT(ball->getGlobalPose().p.y, -1.0f);
}

TEST_F(PhysicsKitTest, TriggerShapesGetNoContactResponse)
{
    RigidStatic* ground = AddGround();
    Shape* shape = nullptr;
    ground->getShapes(&shape, 1);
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
    EXPECT_EQ(scene->getNbActors(kActorRigidDynamic), 0u);
    EXPECT_EQ(ball->getScene(), nullptr);
}
}
