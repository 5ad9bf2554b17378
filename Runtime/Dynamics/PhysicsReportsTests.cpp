/*
 * Checks which contact, trigger and joint messages the physics manager sends, to whom and in what
 * order. Recording components write what they receive into one shared journal, and Step clears it,
 * runs the simulation and returns the text for comparison. Some tests skip the simulation and feed
 * contact pairs straight to a SimulationCallbackReceiver, or build a Collision record by hand.
 * Others let handlers misbehave, by stepping or destroying objects from inside a message, to pin
 * down what the manager refuses.
 */
#include "Runtime/Dynamics/SimulationCallbackReceiver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/MessageParameters.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/RecordingComponent.h"
#include "managed/engine-api/physics/Collision.h"

namespace
{
// Builds the mask a recording component declares as its supported messages; an empty list gives 0.
uint32_t Bits(std::initializer_list<const MessageIdentifier*> messages)
{
    uint32_t bits = 0;
    for (const MessageIdentifier* message : messages)
        bits |= SupportedMessageBit(*message);
    return bits;
}

// Counts matches that do not overlap, since the search resumes behind the last one: "aa" is found
// once in "aaa". The part must not be empty, or the search would stay at the same spot forever.
size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class PhysicsReportsTest : public PhysicsTest
{
protected:
    PhysicsReportsTest()
    {
        RecordingComponent::EnsureRegistered();
        // The journal is static and outlives a test, so entries from the one before are dropped
        // here.
        RecordingComponent::Journal().clear();
    }

    // A recording component named label on the collider's game object, which takes the name.
    static RecordingComponent& Listen(Component& component, const char* name, const char* label, uint32_t supported = 0)
    {
        GameObject& gameObject = component.GetGameObject();
        gameObject.SetName(name);
        RecordingComponent& recording = *AddRecording(gameObject, label);
        recording.m_SupportedMessages = supported;
        // The game object keeps its own mask, which senders test, so it has to be refreshed after
        // a component's mask changes.
        gameObject.UpdateSupportedMessages();
        return recording;
    }

    // A body with a sphere of radius 0.5, floating unless gravity is asked for.
    SphereCollider& AddBall(const Vector3f& position, bool gravity = false)
    {
        // The body is added before the collider on the same object, so that the sphere belongs to
        // a body and moves with it.
        Rigidbody& body = Add<Rigidbody>(position);
        body.SetUseGravity(gravity);
        return *static_cast<SphereCollider*>(AddComponentByType(body.GetGameObject(), &SphereCollider::s_TypeRecord, nullptr, nullptr));
    }

    // No Rigidbody is added, so the box is static scenery or a fixed trigger zone.
    BoxCollider& AddBox(const Vector3f& position, const Vector3f& size, bool trigger)
    {
        BoxCollider& box = Add<BoxCollider>(position);
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }

    // A static trigger zone with a floating ball inside, and a body far away that keeps the
    // scene stepping whatever happens to the ball.
    void MakeZoneWithBall()
    {
        zone = &AddBox(Vector3f(0, 0, 0), Vector3f(4, 4, 4), true);
        zoneRecording = &Listen(*zone, "Zone", "zone");
        ball = &AddBall(Vector3f(0, 0, 0));
        ballRecording = &Listen(*ball, "Ball", "ball");
        // Simulate returns early when the scene has no dynamic actor. Without this second body,
        // destroying the ball would leave no step in which its exit could be reported.
        AddBall(Vector3f(100, 0, 0));
        RecordingComponent::Journal().clear();
    }

    // Runs count steps of 0.02 seconds and returns only the messages from those steps; Step(30)
    // covers 0.6 seconds.
    std::string Step(int32_t count = 1)
    {
        RecordingComponent::Journal().clear();
        for (int32_t i = 0; i < count; ++i)
            Manager().Simulate(0.02f);
        return RecordingComponent::Journal();
    }

    // Borrowed pointers, null until MakeZoneWithBall sets them. The ball's pair dangles once a
    // test destroys the ball.
    BoxCollider* zone = nullptr;
    RecordingComponent* zoneRecording = nullptr;
    SphereCollider* ball = nullptr;
    RecordingComponent* ballRecording = nullptr;
};

TEST_F(PhysicsReportsTest, PairEventsSendEnterThenExitThenStayToBothSides)
{
    BoxCollider& ground = AddBox(Vector3f(0, 0, 0), Vector3f(4, 1, 4), false);
    Listen(ground, "Ground", "ground");
    SphereCollider& sphere = AddBall(Vector3f(0, 1, 0));
    Listen(sphere, "Ball", "ball");

    struct Case
    {
        uint16_t events;
        uint16_t pairFlags;
        uint16_t headerFlags;
        const char* journal;
    };
    // The order is enter, exit, stay, even when all three events arrive in one pair. The last two
    // rows lose their touch because a shape or actor was removed, and then no exit is sent.
    const Case cases[] = {
        { PhysicsKit::kPairTouchFound, 0, 0, "ball:OnCollisionEnter ground:OnCollisionEnter " },
        { PhysicsKit::kPairTouchPersists, 0, 0, "ball:OnCollisionStay ground:OnCollisionStay " },
        // First touch and loss in one step.
        { PhysicsKit::kPairTouchFound | PhysicsKit::kPairTouchLost, 0, 0,
            "ball:OnCollisionEnter ground:OnCollisionEnter ball:OnCollisionExit ground:OnCollisionExit " },
        { PhysicsKit::kPairTouchFound | PhysicsKit::kPairTouchPersists | PhysicsKit::kPairTouchLost, 0, 0,
            "ball:OnCollisionEnter ground:OnCollisionEnter ball:OnCollisionExit ground:OnCollisionExit ball:OnCollisionStay ground:OnCollisionStay " },
        { PhysicsKit::kPairTouchLost, PhysicsKit::kContactPairRemovedShape1, 0, "" },
        { PhysicsKit::kPairTouchLost, 0, PhysicsKit::kContactPairHeaderRemovedActor0, "" },
    };
    SimulationCallbackReceiver receiver(Manager());
    for (const Case& test : cases)
    {
        // The sphere is put first in both the header and the pair, which is why the expected
        // journals name the ball before the ground.
        PhysicsKit::ContactPairHeader header { { sphere.GetShape()->getActor(), ground.GetShape()->getActor() }, test.headerFlags };
        PhysicsKit::ContactPair pair { { sphere.GetShape(), ground.GetShape() }, test.pairFlags, test.events, 0, nullptr };
        receiver.onContact(header, &pair, 1);
        RecordingComponent::Journal().clear();
        // Dispatching directly, with no step, sends just what the receiver queued for this case.
        // The expected texts also require that nothing carries over from the case before.
        Manager().DispatchPhysicsReports();
        EXPECT_EQ(RecordingComponent::Journal(), test.journal) << "events " << test.events;
    }
}

// One record serves both receivers of a collision. The test converts it once for each side and
// checks that "other" and the signs follow the receiver.
TEST_F(PhysicsReportsTest, ManagedCollisionDescribesTheOtherSide)
{
    ScopedFixtureMonoManager scripting;
    BoxCollider& ground = AddBox(Vector3f(0, 0, 0), Vector3f(4, 1, 4), false);
    SphereCollider& sphere = AddBall(Vector3f(0, 1, 0));
    Rigidbody* body = sphere.GetAttachedRigidbody();
    ASSERT_NE(body, nullptr);
    Collision record;
    record.events = PhysicsKit::kPairTouchFound;
    record.bodyA = body;
    record.colliderA = &sphere;
    // The ground has no Rigidbody, so bodyB is left unset and the ball's view must show no other
    // body.
    record.colliderB = &ground;
    record.impulse = Vector3f(0, 2, 0);
    record.relativeVelocity = Vector3f(0, -3, 0);
    record.contacts.push_back({ &sphere, &ground, Vector3f(1, 0, 0), Vector3f(0, 1, 0), -0.01f });

    struct Side
    {
        uint8_t flipped;
        Object* otherBody;
        Collider* otherCollider;
        float relativeVelocityY;
        float normalY;
        Collider* self;
    };
    // The static ground's side has no body; the ball's side sees the ground's normal reversed.
    const Side sides[] = {
        { 0, nullptr, &ground, 3.0f, 1.0f, &sphere },
        { 1, body, &sphere, -3.0f, -1.0f, &ground },
    };
    for (const Side& side : sides)
    {
        // The flag alone picks the side. With 0 the recorded velocity -3 turns into 3 and the
        // normal stays 1; with 1 the velocity stays -3 and the normal turns into -1. The impulse
        // is 2 in both.
        record.flipped = side.flipped;
        // The managed object is read through a C++ struct that has to match its field layout.
        auto* collision = reinterpret_cast<VorelEngine::Collision*>(CreateManagedCollision(record));
        ASSERT_NE(collision, nullptr);
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(collision->m_Rigidbody), GetOrCreateScriptingWrapper(side.otherBody));
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(collision->m_Collider), GetOrCreateScriptingWrapper(side.otherCollider));
        EXPECT_FLOAT_EQ(collision->m_Impulse.y, 2.0f);
        EXPECT_FLOAT_EQ(collision->m_RelativeVelocity.y, side.relativeVelocityY);
        ASSERT_NE(collision->m_Contacts, nullptr);
        ASSERT_EQ(collision->m_Contacts->Length(), 1);
        const VorelEngine::ContactPoint& point = collision->m_Contacts->Elements()[0];
        EXPECT_FLOAT_EQ(point.m_Point.x, 1.0f);
        EXPECT_FLOAT_EQ(point.m_Normal.y, side.normalY);
        EXPECT_EQ(point.m_ThisColliderInstanceID, side.self->GetInstanceID());
        EXPECT_EQ(point.m_OtherColliderInstanceID, side.otherCollider->GetInstanceID());
        EXPECT_FLOAT_EQ(point.m_Separation, -0.01f);
    }
}

TEST_F(PhysicsReportsTest, ADroppedBallReportsEnterStaysAndExitOnce)
{
    BoxCollider& ground = AddBox(Vector3f(0, 0, 0), Vector3f(10, 1, 10), false);
    Listen(ground, "Ground", "ground");
    // The ball's underside starts at 1.2 - 0.5 = 0.7 and the ground's top is at 0.5, so it falls
    // 0.2 before the first touch.
    SphereCollider& sphere = AddBall(Vector3f(0, 1.2f, 0), true);
    RecordingComponent& recording = Listen(sphere, "Ball", "ball", Bits({ &kCollisionEnter, &kCollisionStay, &kCollisionExit }));
    // A handler asking for a step is refused: reports are sent from inside the step.
    recording.m_OnMessage = [](RecordingComponent&) { GetPhysicsManager()->Simulate(0.02f); };
    LogRecorder log;

    // Which side is A follows the kit's pair order; each side hears every message once.
    std::string journal = Step(30);
    EXPECT_FALSE(log.WithPrefix("Physics.Simulate(...) was called from a physics callback.").empty());
    // Taken off before the next steps, so the exit checks run without a handler that calls back
    // into Simulate.
    recording.m_OnMessage = nullptr;
    EXPECT_EQ(Count(journal, "ball:OnCollisionEnter "), 1u) << journal;
    EXPECT_EQ(Count(journal, "ground:OnCollisionEnter "), 1u);
    EXPECT_LT(journal.find("OnCollisionEnter"), journal.find("OnCollisionStay"));
    EXPECT_EQ(Count(journal, "ball:OnCollisionStay "), Count(journal, "ground:OnCollisionStay "));
    EXPECT_GT(Count(journal, "ball:OnCollisionStay "), 10u) << "a stay every step while resting";

    // The move is pushed into the kit at the start of the next step, which ends the contact. The
    // second step shows that the exit is not repeated.
    sphere.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 20, 0));
    journal = Step(2);
    // The total length is compared because either side may come first; together with the two
    // counts below it rules out further messages.
    EXPECT_EQ(journal.size(), std::string("ball:OnCollisionExit ground:OnCollisionExit ").size());
    EXPECT_EQ(Count(journal, "ball:OnCollisionExit "), 1u);
    EXPECT_EQ(Count(journal, "ground:OnCollisionExit "), 1u);
}

TEST_F(PhysicsReportsTest, AColliderDestroyedBeforeTheDispatchIsLeftOut)
{
    // Static so that the lambda can use it without a capture. An ID is kept rather than a pointer
    // because it can still be looked up after the object is gone.
    static InstanceID s_Ground;
    BoxCollider& ground = AddBox(Vector3f(0, 0, 0), Vector3f(10, 1, 10), false);
    s_Ground = ground.GetGameObject().GetInstanceID();
    // Sunk a little into the ground, so the pair is found in the first step.
    SphereCollider& sphere = AddBall(Vector3f(0, 0.95f, 0), true);
    RecordingComponent& recording = Listen(sphere, "Ball", "ball", Bits({ &kCollisionEnter, &kDidVelocityChange }));
    // The write-back's message comes before the dispatch, where destroying at once is allowed.
    recording.m_OnMessage = [](RecordingComponent&) {
        if (Object* ground = Object::IDToPointer(s_Ground))
            DestroyObjectImmediate(ground);
    };
    const std::string journal = Step();
    recording.m_OnMessage = nullptr;
    EXPECT_EQ(Object::IDToPointer(s_Ground), nullptr);
    // The enter message was supported and the pair touched, yet nothing but the velocity message
    // arrives.
    EXPECT_EQ(journal, "ball:OnDidVelocityChange ") << "the pair's record names a collider that is gone";
}

TEST_F(PhysicsReportsTest, TriggerStaysStartTheStepAfterAHandlerAppears)
{
    MakeZoneWithBall();
    EXPECT_EQ(Step(), "zone:OnTriggerEnter(Ball) ball:OnTriggerEnter(Zone) ");
    // A pair that nobody wants stays for is kept apart from the stay pairs, so resting inside the
    // zone costs no messages.
    EXPECT_EQ(Manager().GetEnterOnlyPairs().size(), 1u);
    EXPECT_TRUE(Manager().GetStayPairs().empty()) << "nobody handles stays";
    EXPECT_EQ(Step(2), "");

    ballRecording->m_SupportedMessages = Bits({ &kTriggerStay });
    ball->GetGameObject().UpdateSupportedMessages();
    // One handler on either side is enough: the zone did not ask for stays but is sent one as
    // well.
    EXPECT_EQ(Step(), "zone:OnTriggerStay(Ball) ball:OnTriggerStay(Zone) ");

    ball->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 20, 0));
    EXPECT_EQ(Step(), "zone:OnTriggerExit(Ball) ball:OnTriggerExit(Zone) ");
    EXPECT_TRUE(Manager().GetStayPairs().empty());
    EXPECT_TRUE(Manager().GetEnterOnlyPairs().empty());
}

TEST_F(PhysicsReportsTest, DisablingATriggerSendsNoExitButDestroyingTheObjectInsideDoes)
{
    MakeZoneWithBall();
    Step();
    zone->SetEnabled(false);
    // Switching the trigger off drops its pairs silently, in contrast to the destroyed ball
    // further down.
    EXPECT_EQ(Step(2), "") << "the disabled trigger's pairs were marked first";
    EXPECT_TRUE(Manager().GetEnterOnlyPairs().empty());

    zone->SetEnabled(true);
    // A fresh enter shows that the old pair was forgotten; a pair still on record would have sent
    // nothing.
    EXPECT_EQ(Step(), "zone:OnTriggerEnter(Ball) ball:OnTriggerEnter(Zone) ");
    DestroyObjectImmediate(&ball->GetGameObject());
    // The zone still learns that something left, but the collider is gone, so the message carries
    // null. The ball's own recorder went with it.
    EXPECT_EQ(Step(), "zone:OnTriggerExit(null) ");
    EXPECT_TRUE(Manager().GetEnterOnlyPairs().empty());
}

TEST_F(PhysicsReportsTest, ImmediateDestructionIsRefusedWhileTriggersAreSent)
{
    MakeZoneWithBall();
    zoneRecording->m_DestroyGameObjectOnMessage = true;
    // Taken while the zone certainly exists, so that its survival can be checked later without
    // using a pointer that might be dead.
    const InstanceID zoneObject = zone->GetGameObject().GetInstanceID();
    LogRecorder log;
    // The zone's handler tries to destroy its object at the first message, and the ball must still
    // get its own.
    EXPECT_EQ(Step(), "zone:OnTriggerEnter(Ball) ball:OnTriggerEnter(Zone) ");
    EXPECT_EQ(log.WithPrefix("Destroying GameObjects immediately is not permitted during physics trigger/contact").size(), 1u);
    EXPECT_NE(Object::IDToPointer(zoneObject), nullptr);
    zoneRecording->m_DestroyGameObjectOnMessage = false;
}

TEST_F(PhysicsReportsTest, ABrokenJointIsReportedThenDestroyed)
{
    SphereCollider& sphere = AddBall(Vector3f(0, 0, 0), true);
    GameObject& gameObject = sphere.GetGameObject();
    auto& hinge = *static_cast<HingeJoint*>(AddComponentByType(gameObject, &HingeJoint::s_TypeRecord, nullptr, nullptr));
    Listen(hinge, "Swing", "swing");
    hinge.SetAnchor(Vector3f(1, 0, 0));
    // A break force this small gives way to the load that gravity puts on the offset anchor within
    // the three steps.
    hinge.SetBreakForce(0.01f);
    hinge.Create();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_NE(Step(3).find("swing:OnJointBreak "), std::string::npos);
    // The component itself must be gone after the report, not just its kit joint.
    EXPECT_EQ(gameObject.QueryComponentByType(&HingeJoint::s_TypeRecord), nullptr);
}
}
