#include "managed/engine-api/imgui/Event.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Export/InputBindings.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Testing/InternalCallTestSupport.h"
#include "Runtime/Testing/ManagedModuleFixture.h"

namespace
{
using VorelEngine::Event;

class ManagedEventTest : public ::testing::Test
{
protected:
    ManagedEventTest()
    {
        RegisterInputBindings();
        GetGUIEventManager().Clear();
    }
    ~ManagedEventTest() override { GetGUIEventManager().Clear(); }

    static Event* NewEvent()
    {
        Event* event = OrvaneNew<Event>();
        event->ctor();
        return event;
    }

    ScopedFixtureMonoManager m_Scripting;
};

TEST_F(ManagedEventTest, PopEventTakesTheQueueInOrderThenLeavesTheRecord)
{
    InputEvent key(0);
    key.type = VorelEngine::EventType_KeyDown;
    key.keyCode = 97;
    key.character = 'a';
    key.modifiers = 2;
    InputEvent command(0);
    command.type = VorelEngine::EventType_ExecuteCommand;
    command.SetCommandName("Copy");
    GetGUIEventManager().QueueEvent(key);
    GetGUIEventManager().QueueEvent(command);

    Event* event = NewEvent();
    ASSERT_NE(event->m_Ptr, nullptr);
    ASSERT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), VorelEngine::EventType_KeyDown);
    EXPECT_EQ(event->get_type(), VorelEngine::EventType_KeyDown);
    EXPECT_EQ(event->get_keyCode(), 97);
    EXPECT_EQ(event->get_character(), u'a');
    EXPECT_EQ(event->get_modifiers(), 2);
    EXPECT_EQ(event->get_commandName(), nullptr);

    ASSERT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), VorelEngine::EventType_ExecuteCommand);
    EXPECT_EQ(OrvaneStringToUTF8(event->get_commandName()), "Copy");
    EXPECT_EQ(event->get_character(), 0);

    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), VorelEngine::EventType_ExecuteCommand) << "an empty queue leaves the record";
    EXPECT_EQ(RaisedException([] { Event::PopEvent(nullptr); }).rfind("ArgumentNullException", 0), 0u);
    event->Finalize();
    EXPECT_EQ(event->m_Ptr, nullptr);
}
}
