#include "managed/engine-api/analytics/tracker/AnalyticsEventTracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/engine-api/analytics/tracker/AnalyticsTracker.h"
#include "managed/engine-api/analytics/tracker/TrackedMember.h"
#include "managed/engine-api/analytics/tracker/TrackerEventPayload.h"
#include "managed/engine-api/analytics/tracker/TrackerRule.h"
#include "managed/engine-api/analytics/tracker/TrackerTrigger.h"
#include "managed/engine-api/analytics/tracker/TrackerValue.h"
#include "managed/game/testing/GameSceneTest.h"

using namespace VorelEngine::Analytics;
using VorelEngine::GameObject;
using VorelEngine::Vector3;

namespace
{
// Trackers in a scene, sending to the analytics module's own client, which keeps what it accepts.
class TrackerTest : public GameTesting::GameSceneTest
{
protected:
    static size_t Sent() { return ScopedAnalyticsClient::Pending().size(); }

    static TrackerTrigger* Trigger(bool applyRules, int32_t combination, int32_t limit)
    {
        TrackerTrigger* trigger = OrvaneNew<TrackerTrigger>();
        trigger->ctor();
        trigger->m_ApplyRules = applyRules;
        trigger->m_TriggerBool = combination;
        trigger->m_Repetitions = limit;
        return trigger;
    }

    // A rule on the x of the object's position, against fixed texts.
    static TrackerRule* PositionRule(GameObject* object, int32_t comparison, const char* value, const char* upper = "")
    {
        TrackerRule* rule = OrvaneNew<TrackerRule>();
        rule->ctor();
        rule->target = OrvaneNew<TrackedMember>();
        rule->target->ctor(nullptr);
        rule->target->m_Target = object->get_transform();
        rule->target->m_Path = OrvaneNewString("position.x");
        rule->m_Comparison = comparison;
        rule->value->m_ValueTypeName = OrvaneNewString("System.Single");
        rule->value->m_FixedValue = OrvaneNewString(value);
        rule->value2->m_FixedValue = OrvaneNewString(upper);
        return rule;
    }

    static void AddParameter(TrackerEventPayload* payload, const char* name, const char* value)
    {
        TrackerEventParameter* parameter = OrvaneNew<TrackerEventParameter>();
        parameter->ctor(OrvaneNewString(name));
        parameter->m_Value->m_FixedValue = OrvaneNewString(value);
        payload->m_Parameters->m_Parameters->Add(parameter);
    }

    AnalyticsEventTracker* TimedTracker(float repeat, bool applyRules, int32_t limit)
    {
        AnalyticsEventTracker* tracker = Add<AnalyticsEventTracker>(MakeObject("timed"));
        tracker->m_Trigger = Trigger(applyRules, TrackerTrigger::kAllRules, limit);
        tracker->m_Trigger->m_Type = TrackerTrigger::kTimer;
        tracker->m_Trigger->m_InitTime = 0.0f;
        tracker->m_Trigger->m_RepeatTime = repeat;
        tracker->m_EventPayload->m_Name = OrvaneNewString(" tick ");
        return tracker;
    }

    ScopedAnalyticsClient m_Client;
};
}

TEST_F(TrackerTest, ATriggerPassesAndCountsByItsRulesAndLimit)
{
    TrackerTrigger* free = Trigger(false, TrackerTrigger::kAnyRule, 2);
    for (int index = 0; index < 4; ++index)
        EXPECT_TRUE(free->Test(nullptr));
    EXPECT_EQ(free->repetitionCount, 0);

    TrackerTrigger* limited = Trigger(true, TrackerTrigger::kAllRules, 2);
    EXPECT_TRUE(limited->Test(nullptr));
    EXPECT_TRUE(limited->Test(nullptr));
    EXPECT_FALSE(limited->Test(nullptr));
    EXPECT_EQ(limited->repetitionCount, 2);

    // Without rules, "any" fails and "none" passes.
    EXPECT_FALSE(Trigger(true, TrackerTrigger::kAnyRule, 0)->Test(nullptr));
    EXPECT_TRUE(Trigger(true, TrackerTrigger::kNoRule, 0)->Test(nullptr));
}

TEST_F(TrackerTest, NumericRulesCompareWithinTheirTolerance)
{
    GameObject* object = MakeObject("measured");
    const struct
    {
        float x;
        int32_t comparison;
        const char* value;
        const char* upper;
        bool passes;
    } cases[] = {
        { 1.5f, TrackerRule::kEqual, "1.5", "", true },
        { 1.50000005f, TrackerRule::kEqual, "1.5", "", true },
        { 1.5000002f, TrackerRule::kEqual, "1.5", "", false },
        { 1.5000002f, TrackerRule::kNotEqual, "1.5", "", true },
        { 2.0f, TrackerRule::kGreater, "1.5", "", true },
        { 1.5f, TrackerRule::kGreaterOrEqual, "1.5", "", true },
        { 1.5f, TrackerRule::kLess, "1.5", "", false },
        { 1.0f, TrackerRule::kInRange, "1", "2", false },
        { 1.0f, TrackerRule::kInRangeInclusive, "1", "2", true },
        { 1.5f, TrackerRule::kInRange, "1", "2", true },
        { 1.5f, 9, "1", "2", false },
    };
    for (const auto& entry : cases)
    {
        object->get_transform()->set_position(Vector3 { entry.x, 0.0f, 0.0f });
        bool error = true;
        OrvaneString* message = OrvaneNewString("x");
        EXPECT_EQ(PositionRule(object, entry.comparison, entry.value, entry.upper)->Test(&error, &message), entry.passes)
            << entry.x << " " << entry.comparison;
        EXPECT_FALSE(error);
        EXPECT_EQ(message, nullptr);
    }
}

TEST_F(TrackerTest, ARuleWithoutATargetValueWarnsAndAMissingMemberRaises)
{
    GameObject* object = MakeObject("measured");
    TrackerRule* rule = PositionRule(object, TrackerRule::kEqual, "1");
    rule->target->m_Target = nullptr;
    TrackerTrigger* trigger = Trigger(true, TrackerTrigger::kAllRules, 0);
    trigger->m_Rules->m_Rules->Add(rule);
    LogRecorder log;
    EXPECT_FALSE(trigger->Test(object));
    ASSERT_EQ(log.OfType(kLogTypeWarning).size(), 1u);
    EXPECT_NE(log.entries[0].message.find("rule 1"), std::string::npos) << log.entries[0].message;
    EXPECT_NE(log.entries[0].message.find("measured"), std::string::npos) << log.entries[0].message;

    // Only public members named by the data are read; a name that is neither raises in the read.
    TrackedMember* member = PositionRule(object, TrackerRule::kEqual, "1")->target;
    member->m_Path = OrvaneNewString("position.w");
    EXPECT_EQ(RaisedExceptionClass([&] { member->GetValue(); }), "System.NullReferenceException");
    member->m_Path = OrvaneNewString("m_CachedPtr");
    EXPECT_EQ(RaisedExceptionClass([&] { member->GetValue(); }), "System.NullReferenceException");
}

TEST_F(TrackerTest, APayloadChecksItsNameAndGroupsBeforeSending)
{
    TrackerEventPayload* payload = OrvaneNew<TrackerEventPayload>();
    payload->ctor();
    AddParameter(payload, "room", "hall");
    EXPECT_EQ(RaisedExceptionClass([&] { payload->Send(); }), "System.Exception");

    payload->m_Name = OrvaneNewString("door");
    TrackerEventParameter* required = OrvaneNew<TrackerEventParameter>();
    required->ctor(OrvaneNewString(" step "));
    required->m_Requirement = TrackerEventParameter::kRequired;
    required->m_Value->m_ValueTypeName = OrvaneNewString("System.String");
    payload->m_Parameters->m_Parameters->Add(required);
    EXPECT_EQ(RaisedExceptionClass([&] { payload->Send(); }), "System.Exception") << "a required text is empty";
    EXPECT_EQ(Sent(), 0u);

    required->m_Value->m_FixedValue = OrvaneNewString(" 3 ");
    EXPECT_EQ(payload->Send(), AnalyticsSendResult::Accepted);
    const std::string text = ScopedAnalyticsClient::Pending().at(0);
    EXPECT_NE(text.find("\"name\":\"door\",\"custom_params\":{\"room\":\"hall\",\"step\":\"3\"}"), std::string::npos) << text;
}

TEST_F(TrackerTest, ALimitedTimerFiresTwiceAndItsRoutineEnds)
{
    AnalyticsEventTracker* tracker = TimedTracker(0.0f, true, 2);
    Frames(5);
    EXPECT_EQ(Sent(), 2u);
    // A routine still running would fire again once the limit is lifted.
    tracker->m_Trigger->m_Repetitions = 0;
    Frames(2);
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(TrackerTest, AnIntervalOfZeroFiresEveryFrame)
{
    TimedTracker(0.0f, false, 2);
    Frames(4);
    EXPECT_EQ(Sent(), 4u);
}

TEST_F(TrackerTest, TheOlderTrackerSendsItsMembersAsTexts)
{
    GameObject* object = MakeObject("lamp");
    object->get_transform()->set_position(Vector3 { 2.0f, 0.0f, 0.0f });
    AnalyticsTracker* tracker = Add<AnalyticsTracker>(object);
    tracker->m_EventName = OrvaneNewString("lit");
    TrackedMemberEntry* fixedEntry = OrvaneNew<TrackedMemberEntry>();
    fixedEntry->paramName = OrvaneNewString("kind");
    fixedEntry->isStatic = true;
    fixedEntry->staticString = OrvaneNewString("lamp");
    TrackedMemberEntry* readEntry = OrvaneNew<TrackedMemberEntry>();
    readEntry->paramName = OrvaneNewString("x");
    readEntry->target = object->get_transform();
    readEntry->fieldPath = OrvaneNewString("position.x");
    tracker->m_TrackableProperties->entries->Add(fixedEntry);
    tracker->m_TrackableProperties->entries->Add(readEntry);
    tracker->TriggerEvent();
    const std::string text = ScopedAnalyticsClient::Pending().at(0);
    EXPECT_NE(text.find("\"custom_params\":{\"kind\":\"lamp\",\"x\":\"2\"}"), std::string::npos) << text;
}
