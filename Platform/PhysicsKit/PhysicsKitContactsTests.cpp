/*
 * Runs a ball against the ground for some steps and checks the contact and trigger reports that
 * reach a recording callback. The fixture registers RecordingReports with the scene, and
 * g_PairFlags, set in the constructor or by the test itself, chooses the events to report. Each
 * callback copies what it gets into vectors, which the tests read after stepping. The order of the
 * shapes in a pair is not fixed, so tests work out the side before they check normals or removal
 * flags.
 */
#include "Platform/PhysicsKit/PhysicsKitContacts.h"

#include <gtest/gtest.h>

#include "Platform/PhysicsKit/PhysicsKitTesting.h"

using namespace PhysicsKit;
using namespace PhysicsKitTesting;

namespace
{
// Holds copies, because the pair and point buffers passed to the callback live for the call only.
struct RecordedContact
{
    Shape* shapes[2];
    uint16_t events;
    uint16_t flags;
    uint16_t headerFlags;
    uint32_t contactCount;
    Vec3 firstNormal;
    uint32_t extracted;
    uint32_t firstFaceIndex;
};

struct RecordingReports : SimulationEventCallback
{
    void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // Two points are fewer than a Bullet manifold can hold, so a test can see extraction
            // stop at the capacity.
            ContactPairPoint points[2];
            const uint32_t extracted = ExtractContacts(pairs[i], points, 2);
            // Without points the face index is recorded as 0, so a check for 0xFFFFFFFF also
            // proves that a point was extracted.
            contacts.push_back({ { pairs[i].shapes[0], pairs[i].shapes[1] }, pairs[i].events, pairs[i].flags, header.flags, pairs[i].contactCount,
                extracted > 0 ? points[0].normal : Vec3(), extracted, extracted > 0 ? points[0].internalFaceIndex0 : 0u });
        }
    }
    void onTrigger(TriggerPair* pairs, uint32_t count) override { triggers.insert(triggers.end(), pairs, pairs + count); }

    // The events reported over the steps, in order: "F" found, "P" persists, "L" lost.
    std::string ContactEvents() const
    {
        std::string text;
        for (const RecordedContact& contact : contacts)
            text += contact.events == kPairTouchFound ? "F" : contact.events == kPairTouchPersists ? "P" : contact.events == kPairTouchLost ? "L" : "?";
        return text;
    }

    std::vector<RecordedContact> contacts;
    std::vector<TriggerPair> triggers;
};

class PhysicsKitContactsTest : public PhysicsKitTest
{
protected:
    PhysicsKitContactsTest()
    {
        // GoogleTest builds a new fixture for each test, so flags changed by one test are put back
        // here before the next.
        g_PairFlags = kPairSolveContact | kPairDetectDiscrete | kPairTouchFound | kPairTouchPersists | kPairTouchLost;
        scene->setSimulationEventCallback(&reports);
    }
    static Shape* FirstShape(RigidActor& actor)
    {
        Shape* shape = nullptr;
        actor.getShapes(&shape, 1);
        return shape;
    }

    RecordingReports reports;
};

TEST_F(PhysicsKitContactsTest, TouchIsFoundPersistsAndIsLost)
{
    AddGround();
    // Resting on the ground from the start.
    RigidDynamic* ball = AddBall(0.49f);
    Step(3);
    EXPECT_EQ(reports.ContactEvents(), "FPP");
    const RecordedContact& found = reports.contacts.front();
    EXPECT_GT(found.contactCount, 0u);
    EXPECT_EQ(found.extracted, std::min(found.contactCount, 2u)) << "extraction stops at the buffer's capacity";
    EXPECT_EQ(found.flags, kContactPairInternalHasImpulses);
    EXPECT_EQ(found.firstFaceIndex, 0xFFFFFFFFu) << "neither shape is a mesh";
    // The normal points from the second shape towards the first.
    const float expectedY = found.shapes[0] == FirstShape(*ball) ? 1.0f : -1.0f;
    EXPECT_NEAR(found.firstNormal.y, expectedY, 1e-3f);

    ball->setGlobalPose({ { 0.0f, 5.0f, 0.0f }, {} });
    // The first step after the move finds no contact and reports the loss. The second reports
    // nothing, since Deliver has forgotten the pair.
    Step(2);
    EXPECT_EQ(reports.ContactEvents(), "FPPL") << "a lost pair is reported once";
    EXPECT_EQ(reports.contacts.back().contactCount, 0u);
}

TEST_F(PhysicsKitContactsTest, OnlyEventsInThePairFlagsAreReported)
{
    g_PairFlags = kPairSolveContact | kPairDetectDiscrete | kPairTouchFound;
    AddGround();
    RigidDynamic* ball = AddBall(0.49f);
    Step(3);
    ball->setGlobalPose({ { 0.0f, 5.0f, 0.0f }, {} });
    Step(1);
    // The touch lasted three steps and then ended, but without persists and lost in the flags only
    // the first step is reported.
    EXPECT_EQ(reports.ContactEvents(), "F");
}

TEST_F(PhysicsKitContactsTest, TriggerPairsReportFoundAndLost)
{
    g_PairFlags = kPairTouchFound | kPairTouchLost | kPairDetectDiscrete;
    RigidStatic* ground = AddGround();
    FirstShape(*ground)->setFlags(kShapeTrigger | kShapeSceneQuery);
    AddBall(1.0f);
    // Long enough for the ball to reach the ground, pass through the trigger and leave it, which
    // should give exactly one found and one lost.
    Step(60);
    ASSERT_EQ(reports.triggers.size(), 2u);
    EXPECT_TRUE(reports.contacts.empty());
    EXPECT_EQ(reports.triggers[0].status, kPairTouchFound);
    EXPECT_EQ(reports.triggers[0].triggerShape, FirstShape(*ground));
    EXPECT_EQ(reports.triggers[0].triggerActor, ground);
    EXPECT_EQ(reports.triggers[1].status, kPairTouchLost);
}

TEST_F(PhysicsKitContactsTest, ReleasedActorIsReportedLostAndMarkedRemoved)
{
    RigidStatic* ground = AddGround();
    RigidDynamic* ball = AddBall(0.49f);
    Step(1);
    Shape* ballShape = FirstShape(*ball);
    // The ball is taken off the list before its release, so the list keeps no pointer to a
    // released actor. ballShape is only compared afterwards, not dereferenced.
    actors.pop_back();
    ball->release();
    Step(1);
    ASSERT_EQ(reports.ContactEvents(), "FL");
    const RecordedContact& lost = reports.contacts.back();
    const int side = lost.shapes[0] == ballShape ? 0 : 1;
    EXPECT_EQ(lost.shapes[1 - side], FirstShape(*ground));
    EXPECT_EQ(lost.flags, kContactPairRemovedShape0 << side);
    EXPECT_EQ(lost.headerFlags, kContactPairHeaderRemovedActor0 << side);
}

TEST_F(PhysicsKitContactsTest, PairsWithoutAMovingBodyFollowTheSceneFlags)
{
    struct Case
    {
        uint32_t sceneFlags;
        bool groundIsTrigger;
        bool reported;
    };
    const Case cases[] = {
        { 0, false, false },
        { kSceneKinematicKinematicPairs, false, false },
        { kSceneKinematicStaticPairs, false, true },
        { 0, true, true },  // a trigger meets a kinematic body whatever the flags
    };
    for (const Case& test : cases)
    {
        // Scene flags are given when a scene is created, so each case needs a new scene, and the
        // old actors are released before the old scene.
        for (RigidActor* actor : actors)
            actor->release();
        actors.clear();
        scene->release();
        SceneDesc desc;
        desc.filterShader = TestShader;
        desc.flags = test.sceneFlags;
        scene = physics->createScene(desc);
        reports = RecordingReports();
        scene->setSimulationEventCallback(&reports);
        g_PairFlags = kPairSolveContact | kPairDetectDiscrete | kPairTouchFound | kPairTouchLost;

        RigidStatic* ground = AddGround();
        if (test.groundIsTrigger)
            FirstShape(*ground)->setFlags(kShapeTrigger | kShapeSceneQuery);
        RigidDynamic* ball = physics->createRigidDynamic({ { 0.0f, 0.49f, 0.0f }, {} });
        ball->attachShape(*physics->createShape(SphereGeometry(0.5f), *material));
        ball->setRigidBodyFlag(kRigidBodyKinematic, true);
        scene->addActor(*ball);
        actors.push_back(ball);
        Step(2);
        const size_t reported = reports.contacts.size() + reports.triggers.size();
        // Two steps give one report at most, because the flags leave out persists.
        EXPECT_EQ(reported, test.reported ? 1u : 0u) << "scene flags " << test.sceneFlags << ", trigger " << test.groundIsTrigger;
    }
}

TEST_F(PhysicsKitContactsTest, TriggerPairsNeverPersist)
{
    g_PairFlags = kPairTouchFound | kPairTouchPersists | kPairTouchLost | kPairDetectDiscrete;
    RigidStatic* ground = AddGround();
    FirstShape(*ground)->setFlags(kShapeTrigger | kShapeSceneQuery);
    // Without gravity the ball stays where it overlaps the ground for all three steps. Persists is
    // requested in the flags, yet only found may arrive.
    RigidDynamic* ball = AddBall(0.0f);
    ball->setActorFlag(kActorDisableGravity, true);
    Step(3);
    ASSERT_EQ(reports.triggers.size(), 1u);
    EXPECT_EQ(reports.triggers[0].status, kPairTouchFound);
}
}
