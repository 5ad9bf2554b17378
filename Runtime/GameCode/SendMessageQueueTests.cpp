/*
 * Runs the message queue against fake scripting hooks, so no managed runtime is needed. The hooks
 * create tagged records in place of managed values and log each delivery. Tests post to a queue of
 * their own, process it, and then inspect the log, the converted values and the console text. The
 * hook table is global, so the fixture installs it before each test and restores the defaults
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/SendMessageQueue.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

namespace
{
// Stands in for managed values: a tagged record per created value.
struct FakeValue : ScriptingObject
{
    // Set by the hook that created the value; it tells which of the fields below is meaningful.
    char kind = 0;  // 'i', 'f', 's', 'a'
    int32_t integer = 0;
    float number = 0.0f;
    std::string text;
    std::vector<ScriptingObject*> elements;
};

struct Delivery
{
    std::string gameObject;
    std::string method;
    ScriptingObject* value;
};

// A deque keeps its elements in place when it grows at the end. Values refer to each other by
// pointer, and a vector would move them.
std::deque<FakeValue> s_Values;
std::vector<Delivery> s_Deliveries;
// When set, a delivery to "PostAgain" posts a further message to this queue.
SendMessageQueue* s_ReentrantQueue = nullptr;

FakeValue* NewValue(char kind)
{
    s_Values.emplace_back();
    s_Values.back().kind = kind;
    return &s_Values.back();
}

const SendMessageScriptingHooks kFakeHooks = {
    [](int32_t value) -> ScriptingObject* { FakeValue* v = NewValue('i'); v->integer = value; return v; },
    [](float value) -> ScriptingObject* { FakeValue* v = NewValue('f'); v->number = value; return v; },
    [](const char* bytes, uint32_t length) -> ScriptingObject* { FakeValue* v = NewValue('s'); v->text.assign(bytes ? bytes : "", bytes ? length : 0); return v; },
    [](int32_t length) -> ScriptingObject* { FakeValue* v = NewValue('a'); v->elements.assign(static_cast<size_t>(length), nullptr); return v; },
    [](ScriptingObject* array, int32_t index, ScriptingObject* value) { static_cast<FakeValue*>(array)->elements[static_cast<size_t>(index)] = value; },
    [](GameObject& gameObject, const char* method, ScriptingObject* value) {
        // Logged before the method name is judged, so calls to unknown methods show up in
        // s_Deliveries too.
        s_Deliveries.push_back({ gameObject.GetName(), method, value });
        // The new message names "Receive", which posts nothing, so the chain ends after one step.
        if (s_ReentrantQueue != nullptr && strcmp(method, "PostAgain") == 0)
            s_ReentrantQueue->Post("QueuedTarget", "Receive", SendMessageArgument());
        return strcmp(method, "Receive") == 0 || strcmp(method, "PostAgain") == 0;
    },
};

// Valid only for non-null values made by the fake hooks; tests compare with null first where null
// is possible.
const FakeValue& AsFake(ScriptingObject* value)
{
    return *static_cast<FakeValue*>(value);
}

class SendMessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingComponent::EnsureRegistered();
        m_Target = MakeGameObject("QueuedTarget");
        SetSendMessageScriptingHooks(&kFakeHooks);
        s_Values.clear();
        s_Deliveries.clear();
    }

    void TearDown() override
    {
        SetSendMessageScriptingHooks(nullptr);
        s_ReentrantQueue = nullptr;
        DestroyObjectImmediate(m_Target);
    }

    GameObject* m_Target = nullptr;
    SendMessageQueue m_Queue;
};

SendMessageArgument IntegerArgument(int32_t value)
{
    SendMessageArgument argument;
    argument.type = SendMessageArgument::kInteger;
    argument.integerValue = value;
    return argument;
}

// Each failure prints one line and the loop goes on. "Nobody" and the null name never reach the
// hook, while "Unknown" does, so there are two deliveries and the good one is at index 1.
TEST_F(SendMessageQueueTest, FailedDeliveriesAreReportedAndTheRestGoesOn)
{
    m_Queue.Post("Nobody", "Receive", IntegerArgument(1));
    m_Queue.Post("QueuedTarget", "Unknown", IntegerArgument(2));
    // Null names read as empty strings, which explains the two spaces in the third expected line.
    m_Queue.Post(nullptr, nullptr, IntegerArgument(3));
    m_Queue.Post("QueuedTarget", "Receive", IntegerArgument(4));
    ConsoleCapture console;
    ProcessQueuedSendMessages(m_Queue);

    EXPECT_EQ(console.Text(),
        "SendMessage: object Nobody not found!\n"
        "SendMessage: object QueuedTarget does not have receiver for function Unknown!\n"
        "SendMessage: object  not found!\n");
    ASSERT_EQ(s_Deliveries.size(), 2u);
    EXPECT_EQ(s_Deliveries[1].gameObject, "QueuedTarget");
    EXPECT_EQ(s_Deliveries[1].method, "Receive");
    EXPECT_EQ(AsFake(s_Deliveries[1].value).integer, 4);
    EXPECT_EQ(m_Queue.GetCount(), 0u);
}

TEST_F(SendMessageQueueTest, ArgumentsAreCopiedAtPostingAndConvertedByType)
{
    // The zero byte inside the text shows that copying goes by stringLength: strlen would stop
    // after one byte, while the length of 4 covers all of them.
    char text[] = "a\0bc";
    SendMessageArgument argument;
    argument.type = SendMessageArgument::kArray;
    SendMessageArgument elements[4];
    elements[0] = IntegerArgument(-7);
    elements[1].type = SendMessageArgument::kNumber;
    elements[1].numberValue = 2.5f;
    elements[2].type = SendMessageArgument::kString;
    elements[2].stringValue = text;
    elements[2].stringLength = 4;
    // No type has the value 9, so this element has to arrive as null without shifting the others.
    elements[3].type = 9;
    argument.arrayCount = 4;
    argument.arrayValue = elements;
    m_Queue.Post("QueuedTarget", "Receive", argument);
    // Changing the caller's data after the post must not show in the delivery, neither in the
    // string nor in the nested element.
    text[0] = 'x';
    elements[0].integerValue = 0;

    ProcessQueuedSendMessages(m_Queue);
    ASSERT_EQ(s_Deliveries.size(), 1u);
    const FakeValue& array = AsFake(s_Deliveries[0].value);
    ASSERT_EQ(array.kind, 'a');
    ASSERT_EQ(array.elements.size(), 4u);
    EXPECT_EQ(AsFake(array.elements[0]).integer, -7);
    EXPECT_EQ(AsFake(array.elements[1]).number, 2.5f);
    // The length is given explicitly because the literal would otherwise end at its inner zero.
    EXPECT_EQ(AsFake(array.elements[2]).text, std::string("a\0bc", 4));
    EXPECT_EQ(array.elements[3], nullptr);
}

TEST_F(SendMessageQueueTest, ArraysNestedElevenLevelsDeliverNullAtTheEleventh)
{
    // Sized up front, so the pointers taken to the next level stay valid. Levels 1 to 10 hold one
    // element each and level 11 is an empty array.
    std::vector<SendMessageArgument> levels(11);
    for (size_t i = 0; i < levels.size(); ++i)
    {
        levels[i].type = SendMessageArgument::kArray;
        levels[i].arrayCount = i + 1 < levels.size() ? 1 : 0;
        levels[i].arrayValue = i + 1 < levels.size() ? &levels[i + 1] : nullptr;
    }
    m_Queue.Post("QueuedTarget", "Receive", levels[0]);
    ProcessQueuedSendMessages(m_Queue);

    ASSERT_EQ(s_Deliveries.size(), 1u);
    ScriptingObject* value = s_Deliveries[0].value;
    // Steps down one level per round. Each of the ten arrays must exist and hold one element, and
    // the last element read is the eleventh level.
    for (int level = 1; level <= 10; ++level)
    {
        ASSERT_NE(value, nullptr) << level;
        ASSERT_EQ(AsFake(value).elements.size(), 1u) << level;
        value = AsFake(value).elements[0];
    }
    // An empty array would normally convert to an empty managed array, so null here can come only
    // from the nesting limit.
    EXPECT_EQ(value, nullptr);
}

// The receiver posts while the queue is being walked. The new entry is delivered second, and the
// count of zero shows that nothing is left over for the next frame.
TEST_F(SendMessageQueueTest, EntryPostedDuringDeliveryIsDeliveredInTheSamePass)
{
    s_ReentrantQueue = &m_Queue;
    m_Queue.Post("QueuedTarget", "PostAgain", SendMessageArgument());
    ProcessQueuedSendMessages(m_Queue);
    ASSERT_EQ(s_Deliveries.size(), 2u);
    EXPECT_EQ(s_Deliveries[1].method, "Receive");
    // A default argument has type kNone and is delivered as null.
    EXPECT_EQ(s_Deliveries[1].value, nullptr);
    EXPECT_EQ(m_Queue.GetCount(), 0u);
}
}
