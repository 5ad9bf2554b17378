/*
 * Checks how messages are numbered and how the handler table answers and delivers. The first tests
 * number local identifiers or read the engine's list; the fixture tests register handlers on
 * manager classes, build the bit table with Initialize, then send and look at what was recorded.
 * Handlers are plain function pointers without a context, so they report through two file-level
 * variables that SetUp resets. The fixture keeps one order: number the identifiers, register
 * handlers, call Initialize, deliver. The last test uses the engine-wide table instead of its own
 * and rebuilds it before it ends.
 */
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// Identifiers made after start-up are not in the engine's list: each test numbers its own.
dynamic_array<MessageIdentifier*> Numbered(std::initializer_list<MessageIdentifier*> identifiers, int32_t* supportedCount = nullptr)
{
    dynamic_array<MessageIdentifier*> list;
    for (MessageIdentifier* identifier : identifiers)
        list.push_back(identifier);
    // Numbering writes messageIndex through these pointers, so the identifiers must stay alive as
    // long as the list is used.
    const int32_t count = NumberMessageIdentifiers(list);
    if (supportedCount != nullptr)
        *supportedCount = count;
    return list;
}

TEST(MessageIdentifierTest, MaskMessagesAreNumberedFirstThenByName)
{
    MessageIdentifier zeta("Zeta", kSendToScripts | kSupportedMessagesMaskBit);
    MessageIdentifier alpha("Alpha", 0);
    MessageIdentifier beta("Beta", kSendToScripts);
    MessageIdentifier mid("Mid", kSupportedMessagesMaskBit);
    EXPECT_EQ(zeta.messageIndex, -1);

    int32_t supported = 0;
    // Mid (8) and Zeta (1 | 8) have the mask bit and form the first group, sorted to 0 and 1.
    // Alpha and Beta follow as 2 and 3, although both come earlier by name.
    Numbered({ &zeta, &alpha, &beta, &mid }, &supported);
    EXPECT_EQ(supported, 2);
    EXPECT_EQ(mid.messageIndex, 0);
    EXPECT_EQ(zeta.messageIndex, 1);
    EXPECT_EQ(alpha.messageIndex, 2);
    EXPECT_EQ(beta.messageIndex, 3);
}

TEST(MessageIdentifierTest, ConflictingDefinitionsAreReportedAndBothKept)
{
    // One variant of the second definition; a null error means that nothing may be reported.
    struct Case
    {
        int32_t options;
        const TypeRecord* parameter;
        const char* scriptClass;
        const char* error;
    };
    static const char kOnce[] = "conflicting";
    // The first definition below has options 0, no parameter and no script class. Each of the
    // first three rows therefore differs from it in a single field, while the last repeats it
    // exactly, which is allowed.
    const Case cases[] = {
        { 1, nullptr, nullptr, "There are conflicting options of the message: Dup" },
        { 0, &PlainTypes::Int, nullptr, "There are conflicting definitions of the message: Dup. The parameter of one message has to be the same across all definitions of that message." },
        { 0, nullptr, "Flags", "There are conflicting definitions of the message: Dup." },
        { 0, nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases)
    {
        MessageIdentifier first("Dup", 0);
        MessageIdentifier second("Dup", c.options, c.parameter, c.scriptClass);
        // Capturing has to start before the numbering, because conflicts are logged there and not
        // by the constructors.
        ConsoleCapture console;
        Numbered({ &first, &second });
        // An index belongs to an identifier, not to a name, so two definitions of "Dup" still get
        // two numbers.
        EXPECT_NE(first.messageIndex, second.messageIndex);
        if (c.error == nullptr)
        {
            EXPECT_EQ(console.Text().find(kOnce), std::string::npos) << console.Text();
            continue;
        }
        const std::string& text = console.Text();
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
        // The first and the last match coincide only if the word occurs once, and each error text
        // contains it once.
        EXPECT_EQ(text.find(kOnce), text.rfind(kOnce)) << "one line per differing field: " << text;
    }
}

TEST(MessageIdentifierTest, EngineMessagesHaveDistinctNamesAndTheMaskMessagesComeFirst)
{
    // A name sorts before its own extensions: OnCollisionEnter is 2 and OnCollisionEnter2D is 3.
    // Giving a message the mask bit or taking it away changes this list and the count of 11.
    const char* const kMaskMessages[] = {
        "OnAnimatorIK", "OnAnimatorMove", "OnCollisionEnter", "OnCollisionEnter2D", "OnCollisionExit",
        "OnCollisionExit2D", "OnCollisionStay", "OnCollisionStay2D", "OnDidVelocityChange", "OnTriggerStay",
        "OnWillRenderObject",
    };
    EXPECT_EQ(GetSupportedMessagesCount(), 11);
    for (int32_t i = 0; i < 11; ++i)
        EXPECT_STREQ(GetMessageIdentifierByIndex(i).name, kMaskMessages[i]);

    const dynamic_array<MessageIdentifier*>& list = GetMessageIdentifierList();
    // MessageIdentifiers.cpp defines 62 messages; this is a lower bound, so identifiers defined
    // elsewhere do not break the test.
    ASSERT_GE(list.size(), 62u);
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(list[i]->messageIndex, static_cast<int32_t>(i));
        // Each group is sorted by name, so equal names within a group would be neighbours.
        if (i > 0)
        {
            EXPECT_NE(std::strcmp(list[i - 1]->name, list[i]->name), 0) << list[i]->name;
        }
    }
    EXPECT_EQ(kTerrainChanged.parameterType, &PlainTypes::Int);
    EXPECT_STREQ(kTerrainChanged.scriptParameterClassName, "TerrainChangedFlags");
    EXPECT_STREQ(kTriggerEnter2D.parameterType->className, "[UNREGISTERED]");
}

// Handlers that record who received what.
struct Delivery
{
    std::string handler;
    void* receiver;
    int32_t messageIndex;
};
// Filled by the three handlers below. Deliver empties it before each send, so it then holds the
// result of that send alone.
std::vector<Delivery> s_Deliveries;
bool s_QueryAnswer = false;

void BaseHandler(void* receiver, int32_t index, MessageData&) { s_Deliveries.push_back({ "base", receiver, index }); }
void OwnHandler(void* receiver, int32_t index, MessageData&) { s_Deliveries.push_back({ "own", receiver, index }); }
void ScriptHandler(void* receiver, int32_t index, MessageData&) { s_Deliveries.push_back({ "script", receiver, index }); }
// Says yes only if the data has no type as well, which checks that CanHandleMessage asks with
// empty message data.
bool ScriptQuery(void*, int32_t, MessageData& data) { return s_QueryAnswer && data.type == nullptr; }

// A handler table of its own over the engine's manager classes: GameManager, its subclasses
// GlobalGameManager (and TagManager below it) and LevelGameManager.
class MessageHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Deliveries.clear();
        s_QueryAnswer = false;
        m_Handler.PrepareMessageIdentifiers(&Object::s_TypeRecord);
    }
    // After CleanupForgetsEveryHandler this is the second Cleanup on the same table, so Cleanup
    // has to bear being repeated.
    void TearDown() override { m_Handler.Cleanup(); }

    // The table's rows are runtime type indexes, which are known only at run time; tests must look
    // them up instead of writing numbers.
    static uint32_t Row(const TypeRecord& type) { return type.runtimeTypeIndex; }
    // Sends as the engine does, with the bit test first and HandleMessage only on a yes, and
    // answers the tag of the handler that ran or "none". The fixture itself serves as receiver:
    // the handlers only record the pointer.
    std::string Deliver(const TypeRecord& type, const MessageIdentifier& message)
    {
        s_Deliveries.clear();
        MessageData data;
        if (m_Handler.HasMessageCallback(Row(type), message.messageIndex))
            m_Handler.HandleMessage(Row(type), this, message, data);
        if (s_Deliveries.empty())
            return "none";
        EXPECT_EQ(s_Deliveries.size(), 1u);
        EXPECT_EQ(s_Deliveries[0].receiver, this);
        EXPECT_EQ(s_Deliveries[0].messageIndex, message.messageIndex);
        return s_Deliveries[0].handler;
    }

    MessageHandler m_Handler;
    MessageIdentifier m_Plain { "TestPlain", 0 };
    MessageIdentifier m_Scripted { "TestScripted", kSendToScripts };
    MessageIdentifier m_WithInt { "TestWithInt", 0, &PlainTypes::Int };
    // Must stay below the three identifiers: members are initialized in declaration order, and
    // this one numbers them. By name TestPlain becomes 0, TestScripted 1 and TestWithInt 2.
    dynamic_array<MessageIdentifier*> m_Messages = Numbered({ &m_Plain, &m_Scripted, &m_WithInt });
};

TEST_F(MessageHandlerTest, SubclassesInheritHandlersUnlessTheyRegisterTheirOwn)
{
    m_Handler.RegisterMessageCallback(&GameManager::s_TypeRecord, m_Plain, BaseHandler, nullptr);
    m_Handler.RegisterMessageCallback(&TagManager::s_TypeRecord, m_Plain, OwnHandler, nullptr);
    m_Handler.RegisterMessageCallback(&GameManager::s_TypeRecord, m_WithInt, BaseHandler, &PlainTypes::Int);
    // Registering alone sets no bit; the answer stays false until Initialize builds the table.
    EXPECT_FALSE(m_Handler.HasMessageCallback(Row(GameManager::s_TypeRecord), m_Plain.messageIndex));
    m_Handler.Initialize(m_Messages);

    struct Case
    {
        const TypeRecord* type;
        const MessageIdentifier* message;
        const char* handler;
    };
    // Overriding works per message: TagManager uses its own handler for m_Plain, yet still takes
    // m_WithInt from GameManager, two levels up. Handlers pass down only, so Object gets none, and
    // m_Scripted has no handler anywhere.
    const Case cases[] = {
        { &GameManager::s_TypeRecord, &m_Plain, "base" },
        { &GlobalGameManager::s_TypeRecord, &m_Plain, "base" },
        { &LevelGameManager::s_TypeRecord, &m_Plain, "base" },
        { &TagManager::s_TypeRecord, &m_Plain, "own" },
        { &TagManager::s_TypeRecord, &m_WithInt, "base" },
        { &Object::s_TypeRecord, &m_Plain, "none" },
        { &TagManager::s_TypeRecord, &m_Scripted, "none" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Deliver(*c.type, *c.message), c.handler) << c.type->className << " " << c.message->name;
    // No query is registered here, so having a handler is enough for a yes.
    EXPECT_TRUE(m_Handler.CanHandleMessage(Row(TagManager::s_TypeRecord), this, m_Plain));
    EXPECT_FALSE(m_Handler.CanHandleMessage(Row(Object::s_TypeRecord), this, m_Plain));
}

TEST_F(MessageHandlerTest, AHandlerWithAnotherParameterTypeIsNeverCalled)
{
    m_Handler.RegisterMessageCallback(&GlobalGameManager::s_TypeRecord, m_Plain, BaseHandler, &PlainTypes::Int);
    m_Handler.RegisterMessageCallback(&LevelGameManager::s_TypeRecord, m_WithInt, BaseHandler, &PlainTypes::Float);
    // The mismatch is logged by Initialize, not at registration, so the capture may start this
    // late.
    ConsoleCapture console;
    m_Handler.Initialize(m_Messages);

    // The handler's type comes first and the message's second; "null" stands for no parameter.
    const std::string plainError = "The message: TestPlain in the class with type index: "
        + std::to_string(Row(GlobalGameManager::s_TypeRecord))
        + " uses a parameter type that is different from the message's parameter type: int != null.";
    EXPECT_TRUE(console.Contains(plainError.c_str())) << console.Text();
    EXPECT_TRUE(console.Contains("uses a parameter type that is different from the message's parameter type: float != int.")) << console.Text();
    EXPECT_EQ(Deliver(GlobalGameManager::s_TypeRecord, m_Plain), "none");
    // A refused handler is not inherited either.
    EXPECT_EQ(Deliver(TagManager::s_TypeRecord, m_Plain), "none");
    EXPECT_EQ(Deliver(LevelGameManager::s_TypeRecord, m_WithInt), "none");
}

TEST_F(MessageHandlerTest, TheDefaultHandlerTakesOnlyScriptMessages)
{
    m_Handler.RegisterDefaultHandler(&GlobalGameManager::s_TypeRecord, ScriptHandler, ScriptQuery);
    m_Handler.RegisterMessageCallback(&TagManager::s_TypeRecord, m_Scripted, OwnHandler, nullptr);
    m_Handler.Initialize(m_Messages);

    // Delivered while s_QueryAnswer is false: the query does not hold back HandleMessage, it only
    // decides CanHandleMessage.
    EXPECT_EQ(Deliver(GlobalGameManager::s_TypeRecord, m_Scripted), "script");
    EXPECT_EQ(Deliver(GlobalGameManager::s_TypeRecord, m_Plain), "none");
    // A handler registered for the message itself wins over the default handler inherited from
    // GlobalGameManager.
    EXPECT_EQ(Deliver(TagManager::s_TypeRecord, m_Scripted), "own");
    EXPECT_EQ(Deliver(LevelGameManager::s_TypeRecord, m_Scripted), "none");

    const uint32_t row = Row(GlobalGameManager::s_TypeRecord);
    EXPECT_FALSE(m_Handler.CanHandleMessage(row, this, m_Scripted));
    s_QueryAnswer = true;
    EXPECT_TRUE(m_Handler.CanHandleMessage(row, this, m_Scripted));
    // Without kSendToScripts the default handler does not count, whatever the query would say.
    EXPECT_FALSE(m_Handler.CanHandleMessage(row, this, m_Plain));
}

TEST_F(MessageHandlerTest, CleanupForgetsEveryHandler)
{
    m_Handler.RegisterMessageCallback(&GameManager::s_TypeRecord, m_Plain, BaseHandler, nullptr);
    m_Handler.Initialize(m_Messages);
    // Without this proof that the handler worked, the checks after Cleanup would pass for a table
    // that never delivered.
    ASSERT_EQ(Deliver(GameManager::s_TypeRecord, m_Plain), "base");
    m_Handler.Cleanup();
    EXPECT_EQ(Deliver(GameManager::s_TypeRecord, m_Plain), "none");
    EXPECT_FALSE(m_Handler.CanHandleMessage(Row(GameManager::s_TypeRecord), this, m_Plain));
}

TEST_F(MessageHandlerTest, ObjectsReceiveWhatTheirClassHandles)
{
    MessageHandler& engine = GetMessageHandler();
    engine.RegisterMessageCallback(&TagManager::s_TypeRecord, m_Plain, OwnHandler, nullptr);
    // For the rest of this test the engine's bits cover only the three test messages, whose
    // numbers 0 to 2 also belong to engine messages.
    engine.Initialize(m_Messages);
    Object* manager = Object::Produce(&TagManager::s_TypeRecord, &TagManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manager, nullptr);

    MessageData data;
    SendMessageToObject(*manager, m_Plain, data);
    // TagManager has no handler for this one, so a single delivery is expected from the two sends.
    SendMessageToObject(*manager, m_Scripted, data);
    ASSERT_EQ(s_Deliveries.size(), 1u);
    EXPECT_EQ(s_Deliveries[0].receiver, manager);

    Object::DestroySingleObject(manager);
    // The engine table outlives the test. Its handler is replaced by null, and Initialize without
    // arguments builds the bits from the engine's own identifiers again.
    engine.RegisterMessageCallback(&TagManager::s_TypeRecord, m_Plain, nullptr, nullptr);
    engine.Initialize();
}
}
