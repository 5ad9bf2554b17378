/*
 * Tests managed GUI events against the real engine queue and GUI states. Events arrive either
 * through the queue and PopEvent or by writing straight into the engine record, and are then read
 * back through the managed getters. The cases cover queue order, hashing and equality, reuse of
 * the master event, and filtering by display.
 */
#include "managed/engine-api/imgui/Event.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Export/InputBindings.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
using VorelEngine::Event;

// The event queue is global, so it is emptied before and after each test. The scripting manager is
// a member: it exists before the constructor body runs and is destroyed after the destructor body.
class ManagedEventTest : public ::testing::Test
{
protected:
    ManagedEventTest()
    {
        RegisterAllInternalCalls();
        GetGUIEventManager().Clear();
    }
    ~ManagedEventTest() override { GetGUIEventManager().Clear(); }

    // Answers an event of display 0 with its own record. OrvaneNew alone does not run the
    // constructor, so ctor is called by hand.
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
    // The two events differ in what they carry, so the second pop also shows that the key's
    // character does not linger in the reused record.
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
    EXPECT_EQ(OrvaneStringToUTF8(event->get_commandName()), "") << "no command reads empty";

    ASSERT_TRUE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), VorelEngine::EventType_ExecuteCommand);
    EXPECT_EQ(OrvaneStringToUTF8(event->get_commandName()), "Copy");
    EXPECT_EQ(event->get_character(), 0);

    EXPECT_FALSE(Event::PopEvent(event));
    EXPECT_EQ(event->get_rawType(), VorelEngine::EventType_ExecuteCommand) << "an empty queue leaves the record";
    // Queued so that the two refused pops below have something they could take; the final size of
    // 1 shows that neither did.
    GetGUIEventManager().QueueEvent(key);
    EXPECT_FALSE(Event::PopEvent(nullptr));
    event->Finalize();
    EXPECT_EQ(event->m_Ptr, nullptr);
    EXPECT_FALSE(Event::PopEvent(event)) << "a released event takes nothing";
    EXPECT_EQ(GetGUIEventManager().Size(), 1);
}

// Gives direct access to the engine record, bypassing the queue. The reference is valid only until
// the event is finalized.
InputEvent& RecordOf(Event* event) { return *static_cast<InputEvent*>(event->m_Ptr); }

TEST_F(ManagedEventTest, HashAndEqualityFollowTheKindOfEvent)
{
    Event* a = NewEvent();
    Event* b = NewEvent();
    RecordOf(a).type = VorelEngine::EventType_KeyDown;
    RecordOf(a).keyCode = 10;
    // The hash is the key code times 37, with no modifier bits to add: 10 * 37 = 370.
    EXPECT_EQ(a->GetHashCode(), 370);
    // Copies the whole record, so the single field changed afterwards is the one difference that
    // Equals can see.
    RecordOf(b) = RecordOf(a);
    RecordOf(b).modifiers = VorelEngine::EventModifiers_CapsLock;
    EXPECT_TRUE(a->Equals(b)) << "caps lock is ignored";
    RecordOf(b).keyCode = 11;
    EXPECT_FALSE(a->Equals(b));
    RecordOf(b).keyCode = 10;
    RecordOf(b).modifiers = VorelEngine::EventModifiers_Shift;
    EXPECT_FALSE(a->Equals(b));

    RecordOf(a).type = VorelEngine::EventType_ScrollWheel;
    RecordOf(b) = RecordOf(a);
    // The key code is still 10 in the record, but a scroll event ignores it and hashes from 1,
    // giving 37.
    EXPECT_EQ(a->GetHashCode(), 37);
    EXPECT_FALSE(a->Equals(b)) << "scroll-wheel events are equal only to themselves";
    EXPECT_TRUE(a->Equals(a));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_EQ(OrvaneStringToUTF8(a->ToString()), "Event: ScrollWheel");

    Event* onDisplay2 = OrvaneNew<Event>();
    onDisplay2->ctor(2);
    EXPECT_EQ(onDisplay2->get_rawType(), VorelEngine::EventType_Ignore);
    EXPECT_EQ(RecordOf(onDisplay2).displayIndex, 2);
    for (Event* event : { a, b, onDisplay2 })
        event->Finalize();
}

TEST_F(ManagedEventTest, TheMasterEventIsMadeOnceAndOnlyMovesBetweenDisplays)
{
    Event::Internal_MakeMasterEventCurrent(0);
    Event* master = Event::s_MasterEvent;
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(Event::get_current(), master);
    Event::Internal_MakeMasterEventCurrent(1);
    EXPECT_EQ(Event::s_MasterEvent, master);
    EXPECT_EQ(RecordOf(master).displayIndex, 1);
    // Compares addresses: the display's GUI state must use the master event's own record, not a
    // copy of it.
    EXPECT_EQ(&GetGUIStateForDisplay(1)->GetEvent(), &RecordOf(master));
    // Puts the master event back on display 0, as it is static and would otherwise stay on display
    // 1.
    Event::Internal_MakeMasterEventCurrent(0);
}
}

namespace
{
// An event of another display reads its type through that display's GUI state, not the current one.
TEST_F(ManagedEventTest, TypeIsFilteredByTheStateOfTheEventsOwnDisplay)
{
    Event* event = OrvaneNew<Event>();
    event->ctor(1);
    static_cast<InputEvent*>(event->m_Ptr)->type = VorelEngine::EventType_MouseDown;
    GUIState& second = *GetGUIStateForDisplay(1);
    GUIState& current = GetGUIState();
    ASSERT_NE(&second, &current);
    // The two states are set to disagree: reading the current one by mistake would let MouseDown
    // through where Ignore is expected.
    second.m_Enabled = 0;
    current.m_Enabled = 1;
    current.m_MouseInClip = true;
    EXPECT_EQ(event->get_type(), VorelEngine::EventType_Ignore);
    second.m_Enabled = 1;
    second.m_MouseInClip = true;
    EXPECT_EQ(event->get_type(), VorelEngine::EventType_MouseDown);
    second.m_MouseInClip = false;
    current.m_MouseInClip = false;
}
}
