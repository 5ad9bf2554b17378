/*
 * Checks that the managed keyboard passes the right values to the shell's keyboard and releases
 * its record exactly once. SetUp installs callbacks that record into the shared s_Shell, so a test
 * calls the managed methods and then compares what arrived there. TearDown puts an empty callback
 * table back. The two platform tests leave the keyboard closed and check only which platform
 * numbers count as supported.
 */
#include "Runtime/Export/TouchScreenKeyboardBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "Runtime/Scripting/Serialization/ManagedRecordBindings.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/display-and-input/TouchScreenKeyboard.h"

namespace
{
using VorelEngine::Application;
using VorelEngine::TouchScreenKeyboard;

// What the shell's keyboard was asked to do.
struct RecordedKeyboard
{
    int32_t creations = 0;
    // Minus one can't be mistaken for a recorded value such as the type 5 the tests pass.
    int32_t keyboardType = -1;
    // In order: autocorrection, multiline, secure, alert.
    bool options[4] = {};
    std::string text;
    std::string placeholder;
    int32_t characterLimit = -1;
    bool active = false;
    int32_t selectionStart = 0;
    int32_t selectionLength = 0;
};
// The callbacks capture nothing, so what they record has to live outside them.
RecordedKeyboard s_Shell;

// The entries are positional and must follow the member order of ShellKeyboardCalls. Neighbours of
// the same shape, such as the two that set and clear active, could be swapped without a compile
// error.
const ShellKeyboardCalls kRecordingKeyboard = {
    [](int32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char* placeholder, int32_t limit) {
        ++s_Shell.creations;
        s_Shell.keyboardType = type;
        s_Shell.options[0] = autocorrection;
        s_Shell.options[1] = multiline;
        s_Shell.options[2] = secure;
        s_Shell.options[3] = alert;
        // Copying into a std::string keeps the text readable after the call, whatever becomes of
        // the pointer.
        s_Shell.text = text;
        s_Shell.placeholder = placeholder;
        s_Shell.characterLimit = limit;
        // Creation also shows the keyboard, which is why get_active is true straight after Open.
        s_Shell.active = true;
    },
    [] { s_Shell.active = true; },
    [] { s_Shell.active = false; },
    [] { return s_Shell.text.c_str(); },
    [](const char* text) { s_Shell.text = text; },
    [] { return s_Shell.active; },
    [](int32_t limit) { s_Shell.characterLimit = limit; },
    [] { return s_Shell.active ? 0 : 1; },
    [](int32_t* start, int32_t* length) {
        *start = s_Shell.selectionStart;
        *length = s_Shell.selectionLength;
    },
    [](int32_t start, int32_t length) {
        s_Shell.selectionStart = start;
        s_Shell.selectionLength = length;
    },
};

class TouchScreenKeyboardBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // s_Shell outlives each test, so counts and texts from the previous one are dropped here.
        s_Shell = RecordedKeyboard();
        SetShellKeyboardCalls(kRecordingKeyboard);
    }
    void TearDown() override { SetShellKeyboardCalls(ShellKeyboardCalls {}); }

    ScopedFixtureMonoManager m_Manager;
};

// The four options alternate between true and false, so swapping two neighbours would show. Type 5
// has no named constant, hence the cast.
TouchScreenKeyboard* OpenKeyboard()
{
    return TouchScreenKeyboard::Open(OrvaneNewString("hello"), static_cast<VorelEngine::TouchScreenKeyboardType>(5), true, false, true, false,
        OrvaneNewString("your name"), 12);
}
}

TEST_F(TouchScreenKeyboardBindingsTest, OpenCreatesTheShellKeyboardWithTheSixValuesAndBothTexts)
{
    TouchScreenKeyboard* keyboard = OpenKeyboard();
    ASSERT_NE(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(s_Shell.creations, 1);
    EXPECT_EQ(s_Shell.keyboardType, 5);
    EXPECT_TRUE(s_Shell.options[0]);
    EXPECT_FALSE(s_Shell.options[1]);
    EXPECT_TRUE(s_Shell.options[2]);
    EXPECT_FALSE(s_Shell.options[3]);
    EXPECT_EQ(s_Shell.text, "hello");
    EXPECT_EQ(s_Shell.placeholder, "your name");
    EXPECT_EQ(s_Shell.characterLimit, 12);
    EXPECT_FALSE(keyboard->get_selectionReadable());
    EXPECT_FALSE(keyboard->get_selectionWritable());

    // The instance members reach the shell's keyboard.
    EXPECT_TRUE(keyboard->get_active());
    keyboard->set_text(OrvaneNewString("hi"));
    EXPECT_EQ(OrvaneStringToUTF8(keyboard->get_text()), "hi");
    keyboard->set_active(false);
    EXPECT_FALSE(keyboard->get_active());
    // The recording callback answers 0 while the keyboard is active and 1 once it is hidden.
    EXPECT_EQ(keyboard->get_status(), 1);
    keyboard->set_characterLimit(3);
    EXPECT_EQ(s_Shell.characterLimit, 3);
    keyboard->set_selection(VorelEngine::IndexRange { 1, 2 });
    const VorelEngine::IndexRange selection = keyboard->get_selection();
    EXPECT_EQ(selection.start, 1);
    EXPECT_EQ(selection.length, 2);
    // Releases the record here instead of leaving it to the finalizer, where it would still count
    // as live.
    keyboard->Destroy();
}

TEST_F(TouchScreenKeyboardBindingsTest, DestroyReleasesOnceAndLaterInstanceCallsRaise)
{
    // Compared with a starting count, because records from elsewhere may still be alive.
    const int32_t liveBefore = GetLiveManagedRecordCount(kManagedRecordKeyboard);
    TouchScreenKeyboard* keyboard = OpenKeyboard();
    EXPECT_EQ(GetLiveManagedRecordCount(kManagedRecordKeyboard), liveBefore + 1);
    keyboard->Destroy();
    // This call finds m_Ptr already null. A second release would push the live count below where
    // it started.
    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(GetLiveManagedRecordCount(kManagedRecordKeyboard), liveBefore) << "released exactly once";

    // Opening set this to true. Clearing it by hand means a set_active(true) that got through
    // would be noticed.
    s_Shell.active = false;
    const std::string raised = DescribeRaised([keyboard] { keyboard->get_text(); });
    EXPECT_NE(raised.find("ArgumentNullException"), std::string::npos) << raised;
    EXPECT_NE(raised.find("_vorel_self"), std::string::npos) << raised;
    // Compares the whole description, so the setter must raise exactly what the getter did.
    EXPECT_EQ(DescribeRaised([keyboard] { keyboard->set_active(true); }), raised);
    EXPECT_FALSE(s_Shell.active) << "nothing reached the shell";
}

TEST(TouchScreenKeyboard, IsSupportedOnThePhoneAndTabletPlatformsOnly)
{
    // No fixture is needed, since the answer depends only on the number passed in.
    const struct
    {
        int32_t platform;
        bool supported;
    } cases[] = { { 8, true }, { 11, true }, { 31, true }, { 32, true }, { 18, false }, { 19, false }, { 20, false }, { 0, false }, { 7, false } };
    for (const auto& c : cases)
        EXPECT_EQ(TouchScreenKeyboard::IsSupportedOnPlatform(c.platform), c.supported) << c.platform;
}

TEST_F(TouchScreenKeyboardBindingsTest, IsSupportedAsksTheRunningPlatform)
{
    // Pins the premise first: the fixture's player reports 8, one of the supported numbers, so the
    // next check must be true.
    EXPECT_EQ(Application::get_platform(), 8);
    EXPECT_TRUE(TouchScreenKeyboard::get_isSupported());
}
