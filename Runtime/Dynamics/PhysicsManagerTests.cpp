/*
 * Checks the physics manager's settings, its loading of old data, the pair filter, the kit scene's
 * creation and stepping, and the kit's error and memory callbacks. The fixture resets a scoped
 * manager before each of its tests, so they start from defaults and change just what they look at.
 * Old data is produced by writing a stand-alone struct to bytes and reading them into the manager
 * through a type tree built from that struct. The kit scene is reached through global accessors,
 * so tests that add actors release them again before they end.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/KitCallbacks.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
class PhysicsManagerTest : public ::testing::Test
{
protected:
    // Googletest builds a new fixture object for each test, so this reset runs before each body
    // and no setting carries over.
    PhysicsManagerTest() { Manager().Reset(); }
    PhysicsManager& Manager() { return manager.Get(); }

    ScopedManager<PhysicsManager, kPhysicsManagerSlot> manager;
};

// Settings as older data stored them, under their former names.
struct OldPhysicsSettings
{
    static const char* GetTypeString() { return "PhysicsManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // The spelling is part of the stored name. Correcting it would stop the test from
        // exercising the former key.
        transfer.Transfer(bounceThreshold, "m_BounceTreshold");
        transfer.Transfer(solverIterations, "m_SolverIterationCount");
        transfer.Transfer(velocityIterations, "m_SolverVelocityIterations");
        transfer.Transfer(raycastsHitTriggers, "m_RaycastsHitTriggers");
        // storePCM is not written itself; it decides whether the field exists at all in the bytes
        // and in the type tree, so both kinds of old data can be made.
        if (storePCM)
            transfer.Transfer(enablePCM, "m_EnablePCM");
        // One or two bools come before this, depending on storePCM, so the stream is padded before
        // the array.
        transfer.Align();
        transfer.Transfer(layerMatrix, "m_LayerCollisionMatrix");
    }

    int32_t version = 3;
    float bounceThreshold = 3.5f;
    // This and the next value lie outside the accepted range on purpose: 0 has to load as 1, and
    // 300 as 255.
    int32_t solverIterations = 0;
    int32_t velocityIterations = 300;
    bool raycastsHitTriggers = false;
    bool storePCM = true;
    bool enablePCM = true;
    dynamic_array<uint32_t> layerMatrix { kMemTempAlloc };
};

void ReadOld(PhysicsManager& manager, OldPhysicsSettings& old)
{
    // The bytes and the tree must come from the same state of the struct, since storePCM changes
    // the layout of both.
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);
    // A failed assertion in a helper leaves the helper only; the calling test goes on with its own
    // checks.
    ASSERT_TRUE(ReadConvertingBytes(manager, bytes, tree));
}

// Sets just the two words these tests vary: word0 carries the layer, word2 the body and shape
// flags.
PhysicsKit::FilterData Words(uint32_t word0, uint32_t word2)
{
    PhysicsKit::FilterData data;
    data.word0 = word0;
    data.word2 = word2;
    return data;
}

TEST_F(PhysicsManagerTest, ResetGivesFullMatrixAndIgnoringIsSymmetric)
{
    ASSERT_EQ(Manager().GetLayerCollisionMatrix().size(), 32u);
    // A set bit means the two layers collide, so full rows are the state in which nothing is
    // ignored.
    for (uint32_t row : Manager().GetLayerCollisionMatrix())
        EXPECT_EQ(row, 0xFFFFFFFFu);
    Manager().IgnoreLayerCollision(3, 9, true);
    // One call must show in both orders, while the neighbouring pair 3 and 8 stays untouched.
    EXPECT_TRUE(Manager().GetIgnoreLayerCollision(3, 9));
    EXPECT_TRUE(Manager().GetIgnoreLayerCollision(9, 3));
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(3, 8));
    Manager().Reset();
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(3, 9));
}

TEST_F(PhysicsManagerTest, FilterShaderDecidesPairsAndFlags)
{
    // Needed by the last case, whose word0 values are the layers 1 and 2.
    Manager().IgnoreLayerCollision(1, 2, true);
    struct Case
    {
        const char* name;
        uint32_t attributes0, word0A, word2A, attributes1, word0B, word2B;
        uint16_t result, flags;
    };
    // In word2, 0x10 on either side refuses the pair, whereas 0x20 refuses it only when both sides
    // have it: 0x20 | 1 against 0x20 | 2 gives result 2, but against a plain 2 gives 0. The
    // continuous rows differ in whether the other side is 1 or 2.
    const Case cases[] = {
        { "contact", 0, 0x21C05, 2, 0, 0x00005, 1, 0, 0x61D },
        { "trigger", 0x20, 0x00005, 1, 0, 0x01405, 2, 0, 0x414 | 0x14 },
        { "continuous body meets static", 0, 0, 2 | 4, 0, 0, 1, 0, 0xC01 },
        { "mode 2 body meets dynamic", 0, 0, 2 | 4 | 8, 0, 0, 2, 0, 0xC01 },
        { "disabled A", 0, 0, 0x10, 0, 0, 1, 2, 0 },
        { "disabled B", 0, 0, 2, 0, 0, 0x10, 2, 0 },
        { "both concave", 0, 0, 0x20 | 1, 0, 0, 0x20 | 2, 2, 0 },
        { "one concave", 0, 0, 0x20 | 1, 0, 0, 2, 0, 0x401 },
        { "ignored layers", 0, 1, 2, 0, 2, 1, 2, 0 },
    };
    for (const Case& c : cases)
    {
        uint16_t flags = 0;
        EXPECT_EQ(PhysicsFilterShader(c.attributes0, Words(c.word0A, c.word2A), c.attributes1, Words(c.word0B, c.word2B), flags), c.result) << c.name;
        // Flags are compared for accepted pairs alone; the 0 in the refused rows is a filler.
        if (c.result == 0)
        {
            EXPECT_EQ(flags, c.flags) << c.name;
        }
    }
}

TEST_F(PhysicsManagerTest, LayerOutOfRangeLogsAndCollides)
{
    LogRecorder log;
    uint16_t flags = 0;
    // Layer 40 is above the limit of 31 while the other side's layer 0 is valid, so one message is
    // expected, and the pair still gets the default result.
    EXPECT_EQ(PhysicsFilterShader(0, Words(40, 2), 0, Words(0, 1), flags), PhysicsKit::kFilterDefault);
    EXPECT_EQ(log.WithPrefix("layer numbers must be between 0 and 31").size(), 1u);
    // The top layer byte never reads past the matrix.
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(255, 0));
}

TEST_F(PhysicsManagerTest, OldDataLoadsUnderFormerNamesWithClampsAndShortMatrix)
{
    OldPhysicsSettings old;
    // The value 0xFFFFFFFE has bit 0 clear, and as the first row it stands for layer 0.
    old.layerMatrix.push_back(0xFFFFFFFEu);  // layer 0 ignores layer 0
    old.layerMatrix.push_back(0xFFFFFFFFu);
    ReadOld(Manager(), old);
    EXPECT_EQ(Manager().GetBounceThreshold(), 3.5f);
    EXPECT_EQ(Manager().GetDefaultSolverIterations(), 1);
    EXPECT_EQ(Manager().GetDefaultSolverVelocityIterations(), 255);
    EXPECT_FALSE(Manager().GetQueriesHitTriggers());
    EXPECT_EQ(Manager().GetContactsGeneration(), 1);
    // The loaded matrix keeps its two stored rows and is not filled up to 32, so later lookups
    // have to cope with missing rows.
    ASSERT_EQ(Manager().GetLayerCollisionMatrix().size(), 2u);
    EXPECT_TRUE(Manager().GetIgnoreLayerCollision(0, 0));
    // Rows the stored matrix lacks collide with every layer.
    EXPECT_FALSE(Manager().GetIgnoreLayerCollision(20, 7));
    // The filter has to agree with the getter here: neither layer 20 nor layer 7 has a row, and
    // the pair still collides.
    uint16_t flags = 0;
    EXPECT_EQ(PhysicsFilterShader(0, Words(20, 2), 0, Words(7, 1), flags), PhysicsKit::kFilterDefault);

    // A flag stored as false and a missing flag must both end as 0. The streamed storePCM tells
    // which pass failed.
    for (bool storePCM : { true, false })
    {
        old.storePCM = storePCM;
        old.enablePCM = false;
        ReadOld(Manager(), old);
        EXPECT_EQ(Manager().GetContactsGeneration(), 0) << storePCM;
    }
}

TEST_F(PhysicsManagerTest, SettingsGoThroughEverySerializer)
{
    // The ignored layers and the gravity differ from what Reset gives, so a serializer that drops
    // them shows up in the summary text.
    Manager().IgnoreLayerCollision(4, 5, true);
    Manager().SetGravity(Vector3f(0.0f, -3.0f, 1.0f));
    Manager().SetBroadphaseType(1);
    Manager().SetWorldSubdivisions(4);
    CheckObjectThroughEverySerializer(
        Manager(), [] { return static_cast<PhysicsManager*>(Object::Produce(&PhysicsManager::s_TypeRecord, &PhysicsManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); },
        [](PhysicsManager& m) {
            // The comparison sees just what is put into this string. A setting left out, such as
            // gravity's x, could be lost without failing the test.
            return std::to_string(m.GetGravity().y) + " " + std::to_string(m.GetGravity().z) + " " + std::to_string(m.GetIgnoreLayerCollision(4, 5)) + " " +
                std::to_string(m.GetBroadphaseType()) + " " + std::to_string(m.GetWorldSubdivisions()) + " " + std::to_string(m.GetDefaultSolverIterations());
        });
}

TEST_F(PhysicsManagerTest, NonPositiveContactOffsetIsRefused)
{
    LogRecorder log;
    // Zero is refused like a negative value: both calls must log, and the offset must stay at its
    // default of 0.01.
    Manager().SetDefaultContactOffset(0.0f);
    Manager().SetDefaultContactOffset(-1.0f);
    EXPECT_EQ(Manager().GetDefaultContactOffset(), 0.01f);
    EXPECT_EQ(log.WithPrefix("The default contact offset must be greater than zero").size(), 2u);
    Manager().SetDefaultContactOffset(0.05f);
    EXPECT_EQ(Manager().GetDefaultContactOffset(), 0.05f);
}

TEST_F(PhysicsManagerTest, AwakeFromLoadPushesGravityAndBounceThreshold)
{
    ASSERT_NE(GetKitScene(), nullptr);
    OldPhysicsSettings old;
    ReadOld(Manager(), old);
    Manager().AwakeFromLoad(0);
    // The threshold of 3.5 comes from the old data. That data holds no gravity, so the scene must
    // get the default -9.81 on the next line.
    EXPECT_EQ(GetKitScene()->getBounceThresholdVelocity(), 3.5f);
    EXPECT_FLOAT_EQ(GetKitScene()->getGravity().y, -9.81f);
    // Without a default material the kit's first material gets the neutral values.
    EXPECT_FLOAT_EQ(GetKitDefaultMaterial()->getDynamicFriction(), 0.6f);
    EXPECT_FLOAT_EQ(GetKitDefaultMaterial()->getRestitution(), 0.0f);
}

TEST_F(PhysicsManagerTest, EmptySceneIsRecreatedWithRegionsFromSettings)
{
    Manager().SetBroadphaseType(1);
    Manager().SetWorldSubdivisions(8);
    PhysicsManager::RecreateSceneIfEmpty();
    ASSERT_NE(GetKitScene(), nullptr);
    EXPECT_EQ(GetKitScene()->getBroadPhaseType(), PhysicsKit::kBroadPhaseMultiBoxPruning);
    // The subdivisions apply along two axes: 8 times 8 gives 64 regions.
    EXPECT_EQ(GetKitScene()->getNbBroadPhaseRegions(), 64u);

    // A scene that still holds an actor is kept.
    PhysicsKit::Scene* scene = GetKitScene();
    PhysicsKit::RigidStatic* actor = GetKitPhysics()->createRigidStatic({});
    scene->addActor(*actor);
    PhysicsManager::RecreateSceneIfEmpty();
    EXPECT_EQ(GetKitScene(), scene);
    // The actor has to go before the last step, because a scene that holds one would be kept and
    // would still show 64 regions.
    actor->release();

    Manager().SetBroadphaseType(0);
    PhysicsManager::RecreateSceneIfEmpty();
    EXPECT_EQ(GetKitScene()->getNbBroadPhaseRegions(), 0u);
}

// One actor of the given type with a unit sphere, added to the kit scene and released at the end.
class ScopedKitActor
{
public:
    explicit ScopedKitActor(bool dynamic)
    {
        PhysicsKit::Physics& physics = *GetKitPhysics();
        // The static sphere sits 10 units below the origin, where the dynamic one starts. With
        // radii of 0.5 they do not touch, so a ball can fall freely for a step.
        actor = dynamic ? static_cast<PhysicsKit::RigidActor*>(physics.createRigidDynamic({})) : physics.createRigidStatic({ { 0.0f, -10.0f, 0.0f }, {} });
        actor->attachShape(*physics.createShape(PhysicsKit::SphereGeometry(0.5f), *GetKitDefaultMaterial()));
        GetKitScene()->addActor(*actor);
    }
    // Releasing an actor also takes it out of its scene, which leaves the shared scene empty for
    // the tests that follow.
    ~ScopedKitActor() { actor->release(); }
    PhysicsKit::RigidActor* actor;
};

TEST_F(PhysicsManagerTest, SimulateRefusesNonPositiveStepsAndSkipsScenesWithoutDynamicBodies)
{
    LogRecorder log;
    ScopedKitActor ground(false);
    // The timestamp goes up by one per step, so an unchanged value proves that a call did not
    // step.
    const uint32_t before = GetKitScene()->getTimestamp();
    Manager().Simulate(0.02f);
    EXPECT_EQ(GetKitScene()->getTimestamp(), before) << "static colliders alone never step";

    // Added after the first check, so that the refused steps below fail for their length and not
    // for want of a dynamic body.
    ScopedKitActor ball(true);
    for (float step : { 0.0f, -1.0f })
        Manager().Simulate(step);
    EXPECT_EQ(log.WithPrefix("Physics.Simulate(...) was called with a negative time.").size(), 2u);
    EXPECT_EQ(GetKitScene()->getTimestamp(), before);

    Manager().Simulate(0.02f);
    EXPECT_EQ(GetKitScene()->getTimestamp(), before + 1);
    EXPECT_FLOAT_EQ(Manager().GetLastSimulationDuration(), 0.02f);
    EXPECT_FALSE(Manager().IsInSimulation());
    // One step of 0.02 under gravity is enough to move the ball below its start at y = 0.
    EXPECT_LT(ball.actor->getGlobalPose().p.y, 0.0f);
}

int32_t CountRegisteredSystems(const char* name)
{
    int32_t count = 0;
    // Walks the bits of the registration mask and counts a name only where its bit is set, so
    // names in unregistered slots do not count.
    for (uint32_t bit = 0; bit < TransformChangeDispatch::kMaxSystems; ++bit)
        count += (gTransformChangeDispatch->registeredSystems >> bit & 1) != 0 && gTransformChangeDispatch->systemNames[bit] == name;
    return count;
}

TEST_F(PhysicsManagerTest, SceneRegistersItsTransformSystemsOnce)
{
    ASSERT_NE(gTransformChangeDispatch, nullptr);
    // Re-creating the scene gives the systems back before taking them again.
    PhysicsManager::RecreateSceneIfEmpty();
    // A count of 0 would mean that the new scene did not register the system, and 2 that the old
    // registration was not given back.
    for (const char* name : { "gColliderChangeHandle_S", "gColliderChangeHandle_TR", "gBodyChangeHandleT", "gBodyChangeHandleR", "gBodyPhysicsAnimationHandle" })
        EXPECT_EQ(CountRegisteredSystems(name), 1) << name;
}

TEST(PhysicsKitCallbacks, ErrorStreamLogsAsErrorsAndDropsWarnings)
{
    LogRecorder log;
    ErrorStream stream;
    // Both kinds of warning are sent with the same text, so a single empty search covers them.
    stream.reportError(PhysicsKit::kErrorDebugWarning, "quiet", "kit.cpp", 1);
    stream.reportError(PhysicsKit::kErrorPerfWarning, "quiet", "kit.cpp", 2);
    stream.reportError(PhysicsKit::kErrorInvalidOperation, "bad call", "kit.cpp", 3);
    stream.reportError(PhysicsKit::kErrorDebugInfo, "note", "kit.cpp", 4);
    EXPECT_TRUE(log.WithPrefix("[Physics.PhysX] quiet").empty());
    const auto bad = log.WithPrefix("[Physics.PhysX] bad call");
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].type, kLogTypeError);
    EXPECT_EQ(bad[0].file, "kit.cpp");
    EXPECT_EQ(bad[0].line, 3);
    const auto note = log.WithPrefix("[Physics.PhysX] note");
    // Debug info is logged twice, first as a plain log and then as an error, whereas the invalid
    // operation above gives a single error.
    ASSERT_EQ(note.size(), 2u);
    EXPECT_EQ(note[0].type, kLogTypeLog);
    EXPECT_EQ(note[1].type, kLogTypeError);

    NovodexAllocator allocator;
    // PhysX requires 16-byte aligned blocks. The size of 40 is no multiple of 16, so the alignment
    // cannot simply follow from the size.
    void* block = allocator.allocate(40, "test", "kit.cpp", 5);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    allocator.deallocate(block);
}
}
