/*
 * Drives the keyboard through the engine's calls while a simulated host types, presses buttons and
 * sends keyboard frames. Most tests open a keyboard through the fixture, act on it and then read
 * the status, text, area or first responder. Time is the run loop's own clock, so the delayed hide
 * is tested by moving that clock forward. The keyboard, run loop, host and call table are shared
 * by the process, which is why the fixture resets them around each test.
 */
#include "Classes/Keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Host/HostScript.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Testing/Player/PlatformTouchFixture.h"

namespace
{
std::u16string U16(const char* utf8)
{
    std::u16string text;
    NSStringFromUTF8(utf8, text);
    return text;
}

// Copies the text at once, so that comparisons look at the characters and do not depend on a
// pointer the next read may invalidate.
std::string EngineText()
{
    return KeyboardGetText();
}

class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetShellKeyboard();
        ResetMainRunLoop();
        ResetHostKeyboard();
        // Reports left by an earlier test would upset the count in the assertion test.
        ClearAssertionReports();
        InstallShellKeyboard();
    }
    void TearDown() override
    {
        ResetShellKeyboard();
        ResetMainRunLoop();
        ResetHostKeyboard();
        // An empty table leaves code that runs after this test without the shell's keyboard.
        SetShellKeyboardCalls(ShellKeyboardCalls {});
    }

    // Lets the run loop's clock pass, running what falls due.
    static void Wait(double seconds)
    {
        // Both steps are needed: the clock makes a delayed action due, and the turn runs it.
        AdvanceMainRunLoopTime(seconds);
        RunMainRunLoopTurn();
    }

    // What the engine's keyboard constructor does: the keyboard is made now and shown at the
    // next frame.
    static void CreateFromEngine(int32_t type, bool multiline, const char* text, int32_t limit)
    {
        KeyboardCreate(type, true, multiline, false, false, text, "name", limit);
        RequestKeyboardShow();
    }

    // A single-line keyboard the host has brought up: shown, with the system keyboard's frame.
    static KeyboardDelegate& OpenKeyboard(const char* text, int32_t limit)
    {
        // Asking for a keyboard only queues the show; the deferred actions perform it, and the
        // host's frame then places and reveals the editor.
        CreateFromEngine(0, false, text, limit);
        RunDeferredUIActions();
        HostKeyboardDidShow(CGRectMake(0, 400, 320, 216));
        // The delegate is reused by later requests, so a reference from the first opening stays
        // good when a test opens again.
        return *KeyboardDelegate::Existing();
    }
};
}

TEST_F(KeyboardTest, StatusIsCanceledBeforeAnyKeyboard)
{
    EXPECT_EQ(KeyboardGetStatus(), 2);
    EXPECT_FALSE(KeyboardIsActive());
    // The answer has to be the same with the calls installed but no delegate made, and with no
    // calls at all.
    SetShellKeyboardCalls(ShellKeyboardCalls {});
    EXPECT_EQ(KeyboardGetStatus(), 2);
}

TEST_F(KeyboardTest, DoneKeepsTheTypedTextAndCancelGivesBackTheInitialText)
{
    KeyboardDelegate& keyboard = OpenKeyboard("hi", 0);
    EXPECT_EQ(KeyboardGetStatus(), 0);
    EXPECT_TRUE(keyboard.TextField().IsFirstResponder());
    EXPECT_TRUE(HostTypeText(" there"));
    // Item 0 is Done and item 1 is Cancel.
    EXPECT_TRUE(HostPressToolbarItem(keyboard.FieldToolbar(), 0));
    EXPECT_EQ(KeyboardGetStatus(), 1);
    EXPECT_EQ(EngineText(), "hi there");

    // Opening again must put the status back to editing and the text back to "hi", or the cancel
    // below would prove nothing.
    OpenKeyboard("hi", 0);
    EXPECT_TRUE(HostTypeText(" there"));
    EXPECT_TRUE(HostPressToolbarItem(keyboard.FieldToolbar(), 1));
    EXPECT_EQ(KeyboardGetStatus(), 2);
    EXPECT_EQ(EngineText(), "hi");
    // The field's own end of editing after the hide keeps the cancel.
    Wait(0.05);
    EXPECT_FALSE(keyboard.TextField().IsFirstResponder());
    EXPECT_EQ(KeyboardGetStatus(), 2);
}

TEST_F(KeyboardTest, ReturnKeyAndLostFocusEndEditing)
{
    OpenKeyboard("", 0);
    EXPECT_TRUE(HostPressReturnKey());
    EXPECT_EQ(KeyboardGetStatus(), 1);

    OpenKeyboard("", 0);
    KeyboardHide();
    EXPECT_EQ(KeyboardGetStatus(), 3);
    // Only a running edit turns into lost focus, so a second hide leaves the status as it is.
    KeyboardHide();
    EXPECT_EQ(KeyboardGetStatus(), 3);
}

TEST_F(KeyboardTest, CharacterLimitCutsPastesAndNeverBlocksDeleting)
{
    // With limit 5 and "abc" two units fit; with limit 3 there is no room and the text stays; 0
    // and -1 do not limit.
    struct Case { int32_t limit; const char* initial; const char* paste; const char* expected; };
    const Case cases[] = {
        { 5, "abc", "123456", "abc12" },
        { 0, "abc", "123456", "abc123456" },
        { -1, "abc", "123456", "abc123456" },
        { 3, "abc", "d", "abc" },
        { 4, "abc", "\xf0\x9d\x90\x80x", "abc" },   // half a surrogate pair is never kept
    };
    for (const Case& c : cases)
    {
        OpenKeyboard(c.initial, c.limit);
        // The result is left unchecked, because a paste that was cut is refused as an edit even
        // though the text has changed.
        HostTypeText(c.paste);
        EXPECT_EQ(EngineText(), c.expected) << c.limit << " " << c.paste;
    }

    // A text longer than the limit only shrinks.
    KeyboardDelegate& keyboard = OpenKeyboard("abcdefgh", 0);
    // Lowering the limit leaves the eight letters alone. Typing would make nine and is refused,
    // while deleting makes seven and passes.
    KeyboardSetCharacterLimit(3);
    EXPECT_FALSE(HostTypeText("x"));
    EXPECT_TRUE(HostDeleteBackward());
    EXPECT_EQ(EngineText(), "abcdefg");
    // Selects "bc" in "abcdefg", so one deletion shortens the text by two.
    keyboard.AssignSelection({ 1, 2 });
    EXPECT_TRUE(HostDeleteBackward());
    EXPECT_EQ(EngineText(), "adefg");
}

TEST_F(KeyboardTest, EmojiAreRefusedAndPlainTextAccepted)
{
    struct Case { const char* replacement; bool accepted; };
    const Case cases[] = {
        { "hello", true },
        { "caf\xc3\xa9 \xd0\x96", true },
        { "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7", false },    // a flag
        { "1\xe2\x83\xa3", false },                         // a keycap sequence
        { "\xc2\xa9", false },                              // U+00A9
        { "ok \xe2\x98\x80", false },                       // U+2600 after plain text
        { "\xf0\x9f\x98\x80", false },                      // U+1F600
        { "\xf0\xa0\x80\x80", true },                       // U+20000, outside the emoji planes
    };
    // With no limit and an empty text, the emoji filter alone decides the cases below.
    KeyboardDelegate& keyboard = OpenKeyboard("", 0);
    // Asks the filter directly and inserts nothing, so every case starts from the empty text.
    for (const Case& c : cases)
        EXPECT_EQ(keyboard.ShouldChangeText({ 0, 0 }, U16(c.replacement)), c.accepted) << c.replacement;
    EXPECT_FALSE(KeyboardTextHasEmoji(std::u16string(1, u'\xD83D')));   // a lone high surrogate at the end
    EXPECT_FALSE(keyboard.ShouldChangeText({ 0, 1 }, U16("a")));         // past the end of the empty text
}

TEST_F(KeyboardTest, RequestMapsTypesAndTraits)
{
    // The last four fields are the expected traits. Indexes 8, 11 and -1 fall back to type 0, and
    // types 3, 7 and 10 turn capitalization off.
    struct Case { int32_t index; bool autocorrection; bool alert; int64_t type; int64_t correction; int64_t appearance; int64_t caps; };
    const Case cases[] = {
        { 8, true, false, 0, 0, 0, 2 },
        { 3, false, true, 3, 1, 1, 0 },
        { 7, true, false, 7, 0, 0, 0 },
        { 10, true, false, 10, 0, 0, 0 },
        { 4, true, false, 4, 0, 0, 2 },
        { 11, true, false, 0, 0, 0, 2 },
        { -1, true, false, 0, 0, 0, 2 },
    };
    for (const Case& c : cases)
    {
        // The traits are set when the keyboard is created, so no show is needed. Secure entry is
        // on in each case.
        KeyboardCreate(c.index, c.autocorrection, false, true, c.alert, "", "", 0);
        const UITextInputTraits& traits = KeyboardDelegate::Existing()->TextField().traits;
        EXPECT_EQ(traits.keyboardType, c.type) << c.index;
        EXPECT_EQ(traits.autocorrectionType, c.correction) << c.index;
        EXPECT_EQ(traits.keyboardAppearance, c.appearance) << c.index;
        EXPECT_EQ(traits.autocapitalizationType, c.caps) << c.index;
        EXPECT_TRUE(traits.secureTextEntry);
    }
}

TEST_F(KeyboardTest, ASecondDelegateAsserts)
{
    KeyboardDelegate::Instance();
    {
        // Made outside Instance, so the constructor itself has to notice it. When it goes it must
        // leave the first delegate's mark, or Initialize below would build a new keyboard instead
        // of asserting.
        KeyboardDelegate second;
    }
    KeyboardDelegate::Initialize();
    const std::vector<AssertionReport>& reports = GetAssertionReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].message, "You can have only one instance of KeyboardDelegate");
    EXPECT_EQ(reports[1].message, "[KeyboardDelegate Initialize] called after creating keyboard");
}

TEST_F(KeyboardTest, ShownAtTheNextFrameAndHiddenAfterTheDelayUnlessShownAgain)
{
    CreateFromEngine(0, false, "a", 0);
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    // Creating must not take the keyboard before the deferred actions run.
    EXPECT_FALSE(keyboard.TextField().IsFirstResponder());
    RunDeferredUIActions();
    EXPECT_TRUE(keyboard.TextField().IsFirstResponder());

    keyboard.Hide();
    // Just short of the 0.05 s delay, so the hide is still waiting when the show cancels it.
    Wait(0.04);
    EXPECT_TRUE(keyboard.TextField().IsFirstResponder());
    KeyboardShow();
    // Goes well past the time at which the canceled hide would have run.
    Wait(0.1);
    EXPECT_TRUE(keyboard.TextField().IsFirstResponder());

    keyboard.Hide();
    Wait(0.05);
    EXPECT_FALSE(keyboard.TextField().IsFirstResponder());
    EXPECT_TRUE(keyboard.FieldToolbar().hidden);
}

TEST_F(KeyboardTest, AMultiLineRequestOverASingleLineKeyboardDropsTheOldEditorAtOnce)
{
    KeyboardDelegate& keyboard = OpenKeyboard("one", 0);
    ASSERT_FALSE(keyboard.FieldToolbar().hidden);
    CreateFromEngine(0, true, "two", 0);
    // Checked without any wait: a change to multi-line drops the old editor inside the request and
    // not through the delayed hide.
    EXPECT_TRUE(keyboard.FieldToolbar().hidden);
    EXPECT_FALSE(keyboard.TextField().IsFirstResponder());
    EXPECT_EQ(keyboard.EditView(), &keyboard.TextView());
    RunDeferredUIActions();
    EXPECT_TRUE(keyboard.TextView().IsFirstResponder());
    // The text view has no toolbar of its own around it, so Done and Cancel must come with the
    // system keyboard.
    EXPECT_EQ(keyboard.TextView().inputAccessoryView.get(), &keyboard.ViewToolbar());
    EXPECT_EQ(EngineText(), "two");
}

TEST_F(KeyboardTest, KeyboardFramePlacesTheEditorAboveIt)
{
    KeyboardDelegate& keyboard = OpenKeyboard("", 0);
    // Called directly with a chosen frame so that the numbers are exact: the toolbar is 40 high
    // and starts at 451 - 40 = 411.
    keyboard.PositionInput(CGRectMake(0, 451, 375, 216), 0, 451);
    const CGRect toolbar = keyboard.FieldToolbar().Frame();
    EXPECT_EQ(toolbar.origin.x, 0.0);
    EXPECT_EQ(toolbar.origin.y, 411.0);
    EXPECT_EQ(toolbar.size.width, 375.0);
    EXPECT_EQ(toolbar.size.height, 40.0);
    EXPECT_EQ(keyboard.TextField().Frame().size.width, 375.0 - 174.0);
    // Opening the keyboard has placed the editor once already, so a second constraint would show
    // here if the old one were left on.
    ASSERT_EQ(keyboard.TextField().Constraints().size(), 1u);
    EXPECT_EQ(keyboard.TextField().Constraints()[0]->constant, 375.0 - 174.0);
    // The area runs from the toolbar's top at 411 to the keyboard's bottom at 667.
    const CGRect area = keyboard.QueryArea();
    EXPECT_EQ(area.origin.y, 411.0);
    EXPECT_EQ(area.size.height, 216.0 + 40.0);

    CreateFromEngine(0, true, "", 0);
    RunDeferredUIActions();
    keyboard.PositionInput(CGRectMake(0, 451, 375, 216), 0, 451);
    // The same density rule as in the placement, so the test holds on either kind of screen.
    const double height = GetScreenDpi() > 300.0f ? 75.0 : 100.0;
    EXPECT_EQ(keyboard.TextView().Frame().origin.y, 451.0 - height);
    EXPECT_EQ(keyboard.TextView().Frame().size.height, height);

    // The keyboard leaving the screen hides the editor and clears the area.
    HostKeyboardWillHide();
    EXPECT_TRUE(keyboard.TextView().hidden);
    EXPECT_EQ(keyboard.QueryArea().size.height, 0.0);
}

TEST_F(KeyboardTest, ToolbarTouchesNeverReachTheEngine)
{
    InitNativeInput();
    KeyboardDelegate& keyboard = OpenKeyboard("", 0);
    PlatformTouch touch = MakePlatformTouch(3, 0, 5.0f, 5.0f, 1.0);
    // The touch is tied to the toolbar's view; its toolbar mark, not its position, has to keep it
    // out of the records.
    touch.view = &keyboard.FieldToolbar();
    touch.viewBounds = { 320.0f, 40.0f };
    const uint64_t all[] = { touch.identity };
    ProcessTouches(&touch, 1, all, 1, TouchViewBounds { 320.0f, 480.0f });
    CommitTouchFrame();
    EXPECT_EQ(TouchRecordCount(), 0u);
    ResetTouchesForFrame();
}

TEST_F(KeyboardTest, SelectionRoundTripsThroughTheEngineCalls)
{
    OpenKeyboard("hello", 0);
    // Neither value is a possible answer, so a call that wrote nothing would be noticed.
    int32_t start = -1, length = -1;
    KeyboardGetSelection(&start, &length);
    // Setting the initial text leaves the caret after the last of the five letters.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 0);
    KeyboardSetSelection(1, 3);
    KeyboardGetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);
    KeyboardSetText("ab");
    EXPECT_EQ(EngineText(), "ab");
}

TEST_F(KeyboardTest, TheSystemKeyboardComesUpUnderTheEditorAndLeavesWithIt)
{
    // Sets the frame in advance, so the host brings its keyboard up by itself and no notification
    // is sent by hand.
    HostSetKeyboardFrame(CGRectMake(0, 300, 320, 180));
    CreateFromEngine(0, false, "", 0);
    RunDeferredUIActions();
    KeyboardDelegate& keyboard = *KeyboardDelegate::Existing();
    // The editor waits for the keyboard to be in place.
    EXPECT_TRUE(keyboard.FieldToolbar().hidden);
    // The keyboard's frame arrives in this turn, and placing the editor reveals it.
    RunMainRunLoopTurn();
    EXPECT_FALSE(keyboard.FieldToolbar().hidden);
    EXPECT_EQ(keyboard.QueryArea().size.height, 180.0 + 40.0);
    EXPECT_TRUE(KeyboardIsActive());

    EXPECT_TRUE(HostPressKeyboardToolbarItem(0));
    EXPECT_EQ(KeyboardGetStatus(), 1);
    // Done changes the status at once, but the keyboard stays active until the delayed hide has
    // made the system take it down.
    EXPECT_TRUE(KeyboardIsActive());
    Wait(0.05);
    // The editor gave up the keyboard, so the system took it down.
    EXPECT_FALSE(IsHostKeyboardShown());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_EQ(keyboard.QueryArea().size.height, 0.0);
}

TEST_F(KeyboardTest, ARotationWithTheKeyboardUpKeepsTheEditor)
{
    KeyboardDelegate& keyboard = OpenKeyboard("", 0);
    ASSERT_FALSE(keyboard.FieldToolbar().hidden);
    KeyboardDelegate::StartReorientation();
    // The same notification is sent during and after the rotation; only the second may take the
    // editor down.
    HostKeyboardWillHide();
    EXPECT_FALSE(keyboard.FieldToolbar().hidden);
    EXPECT_TRUE(KeyboardIsActive());
    KeyboardDelegate::FinishReorientation();
    HostKeyboardWillHide();
    EXPECT_TRUE(keyboard.FieldToolbar().hidden);
    EXPECT_FALSE(KeyboardIsActive());
}

TEST_F(KeyboardTest, ScriptLinesTypePressDoneOrCancelAndMoveTheKeyboard)
{
    // The doubled space between the words must survive, while the extra space before the text and
    // the one at its end are dropped.
    const std::vector<HostScriptEvent> events = ParseHostScript(
        "0 keyboard 0 300 320 180\n"
        "0 type  hello  w\xc3\xb6rld \n"
        "0 done\n");
    ASSERT_EQ(events.size(), 3u);
    CreateFromEngine(0, false, "", 0);
    RunDeferredUIActions();
    RunMainRunLoopTurn();
    for (const HostScriptEvent& event : events)
        RaiseHostScriptEvent(event);
    EXPECT_EQ(KeyboardGetStatus(), 1);
    EXPECT_EQ(EngineText(), "hello  w\xc3\xb6rld");
    EXPECT_EQ(HostKeyboardFrame().origin.y, 300.0);

    // A multi-line keyboard's toolbar rides on the keyboard itself.
    CreateFromEngine(0, true, "keep", 0);
    RunDeferredUIActions();
    // The typed word goes into the text view, and the cancel then gives back "keep".
    for (const HostScriptEvent& event : ParseHostScript("0 type  lost\n0 cancel\n"))
        RaiseHostScriptEvent(event);
    EXPECT_EQ(KeyboardGetStatus(), 2);
    EXPECT_EQ(EngineText(), "keep");

    // With no keyboard up, the lines are logged and change nothing.
    Wait(0.05);
    // Capturing starts once the keyboard is down, so the log holds only what these two lines
    // report.
    DeviceLogCapture log;
    for (const HostScriptEvent& event : ParseHostScript("0 type x\n0 done\n"))
        RaiseHostScriptEvent(event);
    const std::string logged = log.Text();
    EXPECT_NE(logged.find("no text input has the keyboard"), std::string::npos) << logged;
    EXPECT_NE(logged.find("no keyboard toolbar to press Done on"), std::string::npos) << logged;
    EXPECT_EQ(KeyboardGetStatus(), 2);
}
