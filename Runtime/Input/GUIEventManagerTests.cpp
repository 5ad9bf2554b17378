/*
 * Tests the event type and the queue that holds it. The event tests look at the initial values and
 * at the ownership of the command name, which matters because the queue stores copies. The queue
 * tests cover order, removal by index, look-up by display and the single shared instance.
 */
#include "Runtime/Input/GUIEventManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
InputEvent MakeEvent(int32_t type, int32_t display)
{
    InputEvent event(display);
    event.type = type;
    return event;
}
}

TEST(InputEvent, NewEventsAreUnsetForTheirDisplay)
{
    const InputEvent event(3);
    EXPECT_EQ(event.type, kInputEventUnset);
    EXPECT_EQ(event.displayIndex, 3);
    EXPECT_EQ(event.button, 0);
    EXPECT_EQ(event.pressure, 0.0f);
    EXPECT_EQ(event.clickCount, 0);
    EXPECT_EQ(event.GetCommandName(), nullptr);
}

TEST(InputEvent, CopiesOwnTheirCommandNames)
{
    InputEvent* original = new InputEvent(0);
    original->SetCommandName("Copy");
    original->keyCode = 97;
    InputEvent copy(*original);
    InputEvent assigned(1);
    assigned.SetCommandName("Previous");
    // The target already has a name, so this assignment must replace an owned string and not just
    // fill an empty one.
    assigned = *original;
    EXPECT_NE(copy.GetCommandName(), original->GetCommandName());
    EXPECT_NE(assigned.GetCommandName(), original->GetCommandName());
    // With the original gone, a copy that merely shared its pointer would now refer to freed
    // memory.
    delete original;

    EXPECT_STREQ(copy.GetCommandName(), "Copy");
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    EXPECT_EQ(assigned.displayIndex, 0);
    EXPECT_EQ(assigned.keyCode, 97);

    // Assigning an event to itself must not free the name before it is copied.
    const InputEvent& self = assigned;
    assigned = self;
    EXPECT_STREQ(assigned.GetCommandName(), "Copy");
    assigned.SetCommandName(nullptr);
    EXPECT_EQ(assigned.GetCommandName(), nullptr);
}

TEST(GUIEventManager, QueueIsFirstInFirstOut)
{
    GUIEventManager queue;
    // The event is given recognisable values first, so the checks below can tell that a failed pop
    // leaves it untouched.
    InputEvent out = MakeEvent(kInputEventRepaint, 5);
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.type, kInputEventRepaint);
    EXPECT_EQ(out.displayIndex, 5);

    for (int32_t type : { kInputEventMouseDown, kInputEventMouseDrag, kInputEventMouseUp })
        queue.QueueEvent(MakeEvent(type, 0));
    ASSERT_EQ(queue.Size(), 3);
    EXPECT_EQ(queue.At(1).type, kInputEventMouseDrag);

    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, kInputEventMouseDown);
    EXPECT_EQ(queue.Size(), 2);
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0);
    EXPECT_FALSE(queue.PopEvent(out));
}

TEST(GUIEventManager, EraseAndFindLastForDisplay)
{
    GUIEventManager queue;
    queue.QueueEvent(MakeEvent(kInputEventMouseDown, 0));
    queue.QueueEvent(MakeEvent(kInputEventMouseMove, 1));
    queue.QueueEvent(MakeEvent(kInputEventMouseUp, 0));
    queue.QueueEvent(MakeEvent(kInputEventUsed, 1));

    ASSERT_NE(queue.FindLastForDisplay(0), nullptr);
    EXPECT_EQ(queue.FindLastForDisplay(0)->type, kInputEventMouseUp);
    EXPECT_EQ(queue.FindLastForDisplay(2), nullptr);

    // Index 3 is the used event and index 0 the mouse-down, which leaves the move and the
    // mouse-up. By then 5 and -1 lie outside the queue and change nothing.
    queue.Erase(3);
    queue.Erase(0);
    queue.Erase(5);
    queue.Erase(-1);
    ASSERT_EQ(queue.Size(), 2);
    EXPECT_EQ(queue.At(0).type, kInputEventMouseMove);
    EXPECT_EQ(queue.At(1).type, kInputEventMouseUp);
    EXPECT_EQ(queue.FindLastForDisplay(1)->type, kInputEventMouseMove);
}

TEST(GUIEventManager, TheGlobalQueueIsOneObject)
{
    GUIEventManager& queue = GetGUIEventManager();
    EXPECT_EQ(&queue, &GetGUIEventManager());
}
