/*
 * Tests control ids, event filtering, the button, Tab navigation, content conversion and the
 * swapping of focus state. The fixture plays one behaviour receiving a series of events: its Begin
 * closes the previous OnGUI call and opens the next on the same state, so ids, hot control and
 * keyboard focus carry over between events as they must for a click. The content and window tests
 * after it need no running OnGUI call and build their own objects.
 */
#include "Modules/IMGUI/GUIControls.h"

#include <gtest/gtest.h>

#include "Modules/IMGUI/BehaviourGUIState.h"
#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/GUIStyle.h"
#include "Modules/IMGUI/GUIUtility.h"
#include "Modules/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedStringLayout.h"

namespace
{
const Rectf kButtonRect(10.0f, 10.0f, 100.0f, 20.0f);
const Vector2f kInside(50.0f, 20.0f);
const Vector2f kOutside(500.0f, 20.0f);

// One behaviour's OnGUI calls on display 0, an event at a time.
class GUIControlsTest : public ::testing::Test
{
protected:
    GUIControlsTest() : state(0)
    {
        // The state is pointed at a global record owned by the fixture, so hot control and id
        // counter start alike in each test.
        global.hotControl = 0;
        global.nextControlID = 1;
        state.m_GlobalState = &global;
    }
    ~GUIControlsTest() override
    {
        // An open call still refers to behaviour, which is destroyed before state, so it has to be
        // ended here.
        if (state.m_BehaviourGUIState != nullptr)
            state.EndOnGUI();
    }

    // Starts an OnGUI call for an event of that type with the mouse at position.
    InputEvent& Begin(int32_t type, Vector2f mouse = kInside)
    {
        // Lets a test call Begin repeatedly without closing the call itself.
        if (state.m_BehaviourGUIState != nullptr)
            state.EndOnGUI();
        InputEvent event(0);
        event.type = type;
        event.mousePosition = mouse;
        state.CopyEvent(event);
        // The fixture pushes no clip, so the flag is set by hand; otherwise mouse events would be
        // ignored for a control that is not hot.
        state.m_MouseInClip = true;
        state.BeginOnGUI(behaviour);
        // This is a reference to the state's own event, so a test sees through it when a control
        // marks the event used.
        return state.GetEvent();
    }

    bool Button()
    {
        return DoButton(state, kButtonRect, content, style);
    }

    // state keeps a pointer to this record, so it is declared first and destroyed last.
    GUIGlobalState global;
    GUIState state;
    BehaviourGUIState behaviour;
    GUIContent content;
    GUIStyle style;
};
}

TEST_F(GUIControlsTest, ControlIDsRepeatInEveryEventAndANewControlIsAppended)
{
    Begin(kInputEventLayout);
    const int32_t first = GetControlID(state, 7, kGUIFocusPassive);
    const int32_t second = GetControlID(state, 8, kGUIFocusKeyboard);

    Begin(kInputEventMouseDown);
    EXPECT_EQ(first, GetControlID(state, 7, kGUIFocusPassive));
    EXPECT_EQ(second, GetControlID(state, 8, kGUIFocusKeyboard));
    // Hint 9 was not there during layout; it must get a new id without disturbing the two known
    // ones.
    const int32_t sometimes = GetControlID(state, 9, kGUIFocusPassive);
    EXPECT_NE(first, sometimes);
    EXPECT_NE(second, sometimes);

    // Absent in one event, back in the next: nobody's id moves.
    Begin(kInputEventRepaint);
    EXPECT_EQ(first, GetControlID(state, 7, kGUIFocusPassive));
    EXPECT_EQ(second, GetControlID(state, 8, kGUIFocusKeyboard));
    Begin(kInputEventLayout);
    EXPECT_EQ(first, GetControlID(state, 7, kGUIFocusPassive));
    EXPECT_EQ(second, GetControlID(state, 8, kGUIFocusKeyboard));
    EXPECT_EQ(sometimes, GetControlID(state, 9, kGUIFocusPassive));
    // Three records after four events: a returning control finds its old record instead of adding
    // another.
    EXPECT_EQ(3u, behaviour.ids.size());
}

TEST_F(GUIControlsTest, OutsideOnGUIIdsAreFreshAndAUsedEventGivesMinusOne)
{
    const int32_t a = GetControlID(state, 7, kGUIFocusPassive);
    // With no OnGUI call open there is no list to match against, so the same hint gets the next
    // number from the counter.
    EXPECT_EQ(a + 1, GetControlID(state, 7, kGUIFocusPassive));

    Begin(kInputEventUsed);
    // A used event neither looks up nor records anything, which the empty list confirms.
    EXPECT_EQ(-1, GetControlID(state, 7, kGUIFocusPassive));
    EXPECT_TRUE(behaviour.ids.empty());
}

TEST_F(GUIControlsTest, FocusableControlsKeepTheirRectangleOutsideLayout)
{
    const Rectf rect(1.0f, 2.0f, 3.0f, 4.0f);
    Begin(kInputEventLayout);
    GetControlID(state, 7, kGUIFocusKeyboard, &rect);
    GetControlID(state, 8, kGUIFocusPassive, &rect);
    // A width of -1 marks a record without a rectangle; during layout the final positions aren't
    // known yet.
    EXPECT_EQ(-1.0f, behaviour.ids[0].width);

    Begin(kInputEventMouseDown);
    GetControlID(state, 7, kGUIFocusKeyboard, &rect);
    GetControlID(state, 8, kGUIFocusPassive, &rect);
    EXPECT_EQ(3.0f, behaviour.ids[0].width);
    // The passive control was given the same rectangle, but Tab never stops there, so none is
    // stored.
    EXPECT_EQ(-1.0f, behaviour.ids[1].width);
}

TEST_F(GUIControlsTest, ButtonPressedInsideAndReleasedOutsideIsNotClickedButTheReleaseIsUsed)
{
    InputEvent& down = Begin(kInputEventMouseDown);
    EXPECT_FALSE(Button());
    EXPECT_EQ(kInputEventUsed, down.type);
    // The button is hot now, which makes the following release its own even though the mouse has
    // left it.
    EXPECT_NE(0, global.hotControl);

    InputEvent& up = Begin(kInputEventMouseUp, kOutside);
    EXPECT_FALSE(Button());
    // x = 500 lies far right of the button's edge at 110. The release is consumed so that no other
    // control takes it for its own.
    EXPECT_EQ(kInputEventUsed, up.type);
    EXPECT_EQ(0, global.hotControl);
    EXPECT_EQ(0, state.m_Changed);
}

TEST_F(GUIControlsTest, ButtonPressedAndReleasedInsideIsClickedOnce)
{
    Begin(kInputEventMouseDown);
    Button();
    Begin(kInputEventMouseDrag);
    // The drag is used up because the button is hot, but it is no click.
    EXPECT_FALSE(Button());
    EXPECT_EQ(kInputEventUsed, state.GetEvent().type);
    Begin(kInputEventMouseUp);
    EXPECT_TRUE(Button());
    EXPECT_EQ(1, state.m_Changed);
    // A second release belongs to nobody.
    InputEvent& again = Begin(kInputEventMouseUp);
    // The first release set the hot control back to 0, which no longer equals the button's id, so
    // this event passes through untouched.
    EXPECT_FALSE(Button());
    EXPECT_EQ(kInputEventMouseUp, again.type);
}

TEST_F(GUIControlsTest, MouseDownOutsideTheButtonIsLeftAlone)
{
    InputEvent& down = Begin(kInputEventMouseDown, kOutside);
    EXPECT_FALSE(Button());
    EXPECT_EQ(kInputEventMouseDown, down.type);
    EXPECT_EQ(0, global.hotControl);
}

TEST_F(GUIControlsTest, SpaceClicksTheButtonOnlyWhileItHasKeyboardFocus)
{
    Begin(kInputEventLayout);
    // Same hint and focus type as in DoButton, so the button will be given this very id in the
    // events that follow.
    const int32_t id = GetControlID(state, kGUIButtonHint, kGUIFocusPassive);

    InputEvent& key = Begin(kInputEventKeyDown);
    key.character = ' ';
    EXPECT_FALSE(Button());
    EXPECT_EQ(kInputEventKeyDown, key.type);

    // Focus set between two calls has to survive the start of the next one, or the space key would
    // not reach the button.
    state.m_KeyboardControl = id;
    InputEvent& focusedKey = Begin(kInputEventKeyDown);
    focusedKey.character = ' ';
    EXPECT_TRUE(Button());
    EXPECT_EQ(kInputEventUsed, focusedKey.type);
}

TEST_F(GUIControlsTest, EventTypeForAControl)
{
    struct Case
    {
        int32_t type;
        int32_t hot;        // 0 none, 1 this control, 2 another
        bool enabled;
        bool inClip;
        int32_t expected;
    };
    // The rows show the order of the rules. Repaint and layout get through in any condition; a
    // disabled control ignores the rest, even while hot. Mouse events outside the clip reach just
    // the hot control, and inside the clip another hot control makes no difference.
    const Case cases[] = {
        { kInputEventMouseDown, 0, true, true, kInputEventMouseDown },
        { kInputEventMouseDown, 0, true, false, kInputEventIgnore },
        { kInputEventMouseUp, 0, true, false, kInputEventIgnore },
        { kInputEventContextClick, 0, true, false, kInputEventIgnore },
        { kInputEventKeyDown, 0, true, false, kInputEventKeyDown },
        { kInputEventKeyDown, 0, false, true, kInputEventIgnore },
        { kInputEventRepaint, 0, false, true, kInputEventRepaint },
        { kInputEventLayout, 0, false, true, kInputEventLayout },
        { kInputEventMouseUp, 1, true, false, kInputEventMouseUp },
        { kInputEventMouseUp, 2, true, false, kInputEventIgnore },
        { kInputEventMouseUp, 2, true, true, kInputEventMouseUp },
        { kInputEventMouseDrag, 1, false, true, kInputEventIgnore },
        { kInputEventScrollWheel, 2, true, false, kInputEventIgnore },
        { kInputEventRepaint, 2, false, false, kInputEventRepaint },
    };
    const int32_t id = 42;
    for (const Case& c : cases)
    {
        Begin(c.type);
        // These are set after Begin, because Begin itself sets the clip flag and enables the GUI.
        state.m_MouseInClip = c.inClip;
        state.m_Enabled = c.enabled ? 1 : 0;
        // The codes 0, 1 and 2 become hot control 0, 42 and 43.
        global.hotControl = c.hot == 0 ? 0 : c.hot == 1 ? id : id + 1;
        EXPECT_EQ(c.expected, GetTypeForControl(state, id)) << "type " << c.type << " hot " << c.hot << " enabled " << c.enabled
                                                            << " in clip " << c.inClip;
    }
}

TEST_F(GUIControlsTest, KeyboardFocusStaysOnTheHotControlsKeysOutsideTheClip)
{
    Begin(kInputEventKeyDown);
    state.m_MouseInClip = false;
    global.hotControl = 5;
    state.m_KeyboardControl = 42;
    // The hot control is 5, yet the key goes to control 42, which has keyboard focus; 43 has
    // neither and gets nothing.
    EXPECT_EQ(kInputEventKeyDown, GetTypeForControl(state, 42));
    EXPECT_EQ(kInputEventIgnore, GetTypeForControl(state, 43));
}

TEST_F(GUIControlsTest, TabMovesFocusForwardAndBackAndWrapsAround)
{
    Begin(kInputEventLayout);
    const int32_t a = GetControlID(state, 1, kGUIFocusKeyboard);
    // The passive control sits between a and b so that the test shows Tab skipping it.
    GetControlID(state, 2, kGUIFocusPassive);
    const int32_t b = GetControlID(state, 3, kGUIFocusKeyboard);
    const int32_t c = GetControlID(state, 4, kGUIFocusKeyboard);
    dynamic_array<BehaviourGUIState*> lists(kMemTempAlloc);
    lists.push_back(&behaviour);

    struct Case
    {
        int32_t focused;
        int32_t direction;
        int32_t expected;
    };
    // From no focus, forward picks the first control and backward the last. At either end the step
    // wraps: c forward gives a, and a backward gives c.
    const Case cases[] = {
        { 0, 1, a }, { a, 1, b }, { b, 1, c }, { c, 1, a },
        { b, -1, a }, { c, -1, b }, { 0, -1, c }, { a, -1, c },
    };
    for (const Case& tab : cases)
    {
        state.m_KeyboardControl = tab.focused;
        InputEvent& key = Begin(kInputEventKeyDown);
        key.character = 9;
        // The same hints in the same order give back the ids from the layout event, so a, b and c
        // remain the right answers.
        GetControlID(state, 1, kGUIFocusKeyboard);
        GetControlID(state, 2, kGUIFocusPassive);
        GetControlID(state, 3, kGUIFocusKeyboard);
        GetControlID(state, 4, kGUIFocusKeyboard);
        MoveKeyboardFocus(state, lists, tab.direction);
        EXPECT_EQ(tab.expected, state.m_KeyboardControl) << "from " << tab.focused << " direction " << tab.direction;
    }
}

TEST_F(GUIControlsTest, TabWithoutFocusableControlsClearsKeyboardControl)
{
    state.m_KeyboardControl = 17;
    Begin(kInputEventKeyDown);
    GetControlID(state, 2, kGUIFocusPassive);
    // Neither passive nor native controls take Tab focus, so the old focus of 17 is dropped
    // instead of kept.
    GetControlID(state, 3, kGUIFocusNative);
    dynamic_array<BehaviourGUIState*> lists(kMemTempAlloc);
    lists.push_back(&behaviour);
    MoveKeyboardFocus(state, lists, 1);
    EXPECT_EQ(0, state.m_KeyboardControl);
    // Without a single list to search the result must be the same, here in the backward direction.
    lists.clear();
    state.m_KeyboardControl = 17;
    MoveKeyboardFocus(state, lists, -1);
    EXPECT_EQ(0, state.m_KeyboardControl);
}

TEST(GUIContentTest, NullContentWarnsAndIsEmpty)
{
    LogRecorder log;
    TempGUIContent content(nullptr);
    EXPECT_FALSE(content.Get().HasText());
    EXPECT_FALSE(content.Get().HasImage());
    EXPECT_EQ(1u, log.WithPrefix("GUIContent is null. Use GUIContent.none.").size());
}

TEST(GUIContentTest, ManagedStringsAreViewedDuringTheCallAndForgottenAfterIt)
{
    ManagedStringLayout text(u"Play");
    ManagedStringLayout tooltip(u"Starts");
    // Zero initialization leaves the image null, so the conversion gives image 0 without looking
    // up a native object.
    MonoGUIContent managed {};
    managed.m_Text = text.Get();
    managed.m_Tooltip = tooltip.Get();
    GUIContent* record = nullptr;
    {
        // A plain struct can stand for the managed object because the conversion reads its fields
        // straight from this memory layout.
        TempGUIContent content(reinterpret_cast<ScriptingObjectPtr>(&managed));
        record = &content.Get();
        EXPECT_EQ(4, record->m_Text.GetLength());
        // Equal pointers show that the characters are viewed in place, not copied.
        EXPECT_EQ(GetScriptingStringChars(text.Get()), record->m_Text.GetText());
        EXPECT_FALSE(record->m_Text.IsOwned());
        EXPECT_TRUE(record->HasTooltip());
    }
    // record points into the static ring, so it can still be read after the content has gone out
    // of scope.
    EXPECT_EQ(nullptr, record->m_Text.GetText());
    EXPECT_EQ(nullptr, record->m_Tooltip.GetText());
}

TEST(GUIWindowsTest, WithoutWindowsTheRectIsZeroAndMovingDoesNothing)
{
    GUIState state(0);
    KeyboardFocusState focus;
    focus.SwapIn(state);
    // Window 3 does not exist; moving it must not create a record, as the empty list checks below.
    MoveWindow(state, 3, Rectf(1.0f, 2.0f, 3.0f, 4.0f));
    const Rectf rect = GetWindowRect(state, 3);
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(0.0f, rect.width);
    EXPECT_TRUE(focus.windows.windows.empty());
    focus.SwapOut(state);
    EXPECT_EQ(nullptr, state.m_Windows);
}

TEST(GUIWindowsTest, FocusStateSwapsNamedControlsAndKeyboardControl)
{
    GUIState state(0);
    state.m_KeyboardControl = 9;
    state.m_NamedControls["outer"] = GUINamedControl { 1, -1 };
    KeyboardFocusState focus;
    // A stored keyboard control of -1 arrives in the state as 0, meaning no focus.
    focus.keyboardControl = -1;
    focus.namedControls["inner"] = GUINamedControl { 2, -1 };

    focus.SwapIn(state);
    EXPECT_EQ(0, state.m_KeyboardControl);
    EXPECT_EQ(1u, state.m_NamedControls.count("inner"));
    EXPECT_EQ(0u, state.m_NamedControls.count("outer"));
    // Changes made while swapped in belong to the focus state, so this 4 has to turn up there
    // after SwapOut.
    state.m_KeyboardControl = 4;

    focus.SwapOut(state);
    EXPECT_EQ(4, focus.keyboardControl);
    EXPECT_EQ(1u, focus.namedControls.count("inner"));
    EXPECT_EQ(1u, state.m_NamedControls.count("outer"));
}
