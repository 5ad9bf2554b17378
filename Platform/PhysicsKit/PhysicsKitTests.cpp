#include "Platform/PhysicsKit/PhysicsKit.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace PhysicsKit;

namespace
{
struct RecordingErrors : ErrorCallback
{
    void reportError(int32_t code, const char* message, const char*, int32_t) override { reports.push_back(std::to_string(code) + " " + message); }
    std::vector<std::string> reports;
};

struct HeapAllocator : AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int32_t) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* pointer) override { std::free(pointer); }
};

bool g_SuppressAll = false;

uint16_t TestShader(uint32_t, FilterData data0, uint32_t, FilterData data1, uint16_t& pairFlags)
{
    pairFlags = kPairSolveContact | kPairDetectDiscrete;
    return g_SuppressAll || ((data0.word2 | data1.word2) & 0x10) ? kFilterSuppress : kFilterDefault;
}

class PhysicsKitTest : public ::testing::Test
{
protected:
    PhysicsKitTest()
    {
        foundation = CreateFoundation(kVersion, allocator, errors);
        physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        SceneDesc desc;
        desc.gravity = { 0.0f, -9.81f, 0.0f };
        desc.filterShader = TestShader;
        scene = physics->createScene(desc);
        g_SuppressAll = false;
    }
    ~PhysicsKitTest() override
    {
        for (RigidActor* actor : actors)
            actor->release();
        scene->release();
        physics->release();
        foundation->release();
    }

    // A static box of half extents (5, 0.5, 5) whose top is at y = 0.
    RigidStatic* AddGround(FilterData filter = {})
    {
        RigidStatic* ground = physics->createRigidStatic({ { 0.0f, -0.5f, 0.0f }, {} });
        Shape* shape = physics->createShape(BoxGeometry({ 5.0f, 0.5f, 5.0f }), *material);
        shape->setSimulationFilterData(filter);
        ground->attachShape(*shape);
        scene->addActor(*ground);
        actors.push_back(ground);
        return ground;
    }
    RigidDynamic* AddBall(float height, FilterData filter = {})
    {
        RigidDynamic* ball = physics->createRigidDynamic({ { 0.0f, height, 0.0f }, {} });
        Shape* shape = physics->createShape(SphereGeometry(0.5f), *material);
        shape->setSimulationFilterData(filter);
        ball->attachShape(*shape);
        scene->addActor(*ball);
        actors.push_back(ball);
        return ball;
    }
    void Step(int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i)
        {
            scene->simulate(0.02f);
            scene->fetchResults(true);
        }
    }

    RecordingErrors errors;
    HeapAllocator allocator;
    Foundation* foundation;
    Physics* physics;
    Material* material;
    Scene* scene;
    std::vector<RigidActor*> actors;
};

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
