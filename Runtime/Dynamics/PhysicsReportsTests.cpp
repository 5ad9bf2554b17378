#include "Runtime/Dynamics/SimulationCallbackReceiver.h"

#include "Runtime/Dynamics/PhysicsReportsTestFixture.h"

namespace
{
uint32_t Bits(std::initializer_list<const MessageIdentifier*> messages)
{
    uint32_t bits = 0;
    for (const MessageIdentifier* message : messages)
        bits |= SupportedMessageBit(*message);
    return bits;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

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
        PhysicsKit::ContactPairHeader header { { sphere.GetShape()->getActor(), ground.GetShape()->getActor() }, test.headerFlags };
        PhysicsKit::ContactPair pair { { sphere.GetShape(), ground.GetShape() }, test.pairFlags, test.events, 0, nullptr };
        receiver.onContact(header, &pair, 1);
        RecordingComponent::Journal().clear();
        Manager().DispatchPhysicsReports();
        EXPECT_EQ(RecordingComponent::Journal(), test.journal) << "events " << test.events;
    }
}

TEST_F(PhysicsReportsTest, ADroppedBallReportsEnterStaysAndExitOnce)
{
    BoxCollider& ground = AddBox(Vector3f(0, 0, 0), Vector3f(10, 1, 10), false);
    Listen(ground, "Ground", "ground");
    SphereCollider& sphere = AddBall(Vector3f(0, 1.2f, 0), true);
    RecordingComponent& recording = Listen(sphere, "Ball", "ball", Bits({ &kCollisionEnter, &kCollisionStay, &kCollisionExit }));
    // A handler asking for a step is refused: reports are sent from inside the step.
    recording.m_OnMessage = [](RecordingComponent&) { GetPhysicsManager()->Simulate(0.02f); };
    LogRecorder log;

    // Which side is A follows the kit's pair order; each side hears every message once.
    std::string journal = Step(30);
    EXPECT_FALSE(log.WithPrefix("Physics.Simulate(...) was called from a physics callback.").empty());
    recording.m_OnMessage = nullptr;
    EXPECT_EQ(Count(journal, "ball:OnCollisionEnter "), 1u) << journal;
    EXPECT_EQ(Count(journal, "ground:OnCollisionEnter "), 1u);
    EXPECT_LT(journal.find("OnCollisionEnter"), journal.find("OnCollisionStay"));
    EXPECT_EQ(Count(journal, "ball:OnCollisionStay "), Count(journal, "ground:OnCollisionStay "));
    EXPECT_GT(Count(journal, "ball:OnCollisionStay "), 10u) << "a stay every step while resting";

    sphere.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 20, 0));
    journal = Step(2);
    EXPECT_EQ(journal.size(), std::string("ball:OnCollisionExit ground:OnCollisionExit ").size());
    EXPECT_EQ(Count(journal, "ball:OnCollisionExit "), 1u);
    EXPECT_EQ(Count(journal, "ground:OnCollisionExit "), 1u);
}

TEST_F(PhysicsReportsTest, AColliderDestroyedBeforeTheDispatchIsLeftOut)
{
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
    EXPECT_EQ(journal, "ball:OnDidVelocityChange ") << "the pair's record names a collider that is gone";
}

TEST_F(PhysicsReportsTest, TriggerStaysStartTheStepAfterAHandlerAppears)
{
    MakeZoneWithBall();
    EXPECT_EQ(Step(), "zone:OnTriggerEnter(Ball) ball:OnTriggerEnter(Zone) ");
    EXPECT_EQ(Manager().GetEnterOnlyPairs().size(), 1u);
    EXPECT_TRUE(Manager().GetStayPairs().empty()) << "nobody handles stays";
    EXPECT_EQ(Step(2), "");

    ballRecording->m_SupportedMessages = Bits({ &kTriggerStay });
    ball->GetGameObject().UpdateSupportedMessages();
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
    EXPECT_EQ(Step(2), "") << "the disabled trigger's pairs were marked first";
    EXPECT_TRUE(Manager().GetEnterOnlyPairs().empty());

    zone->SetEnabled(true);
    EXPECT_EQ(Step(), "zone:OnTriggerEnter(Ball) ball:OnTriggerEnter(Zone) ");
    DestroyObjectImmediate(&ball->GetGameObject());
    EXPECT_EQ(Step(), "zone:OnTriggerExit(null) ");
    EXPECT_TRUE(Manager().GetEnterOnlyPairs().empty());
}

TEST_F(PhysicsReportsTest, ImmediateDestructionIsRefusedWhileTriggersAreSent)
{
    MakeZoneWithBall();
    zoneRecording->m_DestroyGameObjectOnMessage = true;
    const InstanceID zoneObject = zone->GetGameObject().GetInstanceID();
    LogRecorder log;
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
    hinge.SetBreakForce(0.01f);
    hinge.Create();
    ASSERT_NE(hinge.GetKitJoint(), nullptr);
    EXPECT_NE(Step(3).find("swing:OnJointBreak "), std::string::npos);
    EXPECT_EQ(gameObject.QueryComponentByType(&HingeJoint::s_TypeRecord), nullptr);
}
}
