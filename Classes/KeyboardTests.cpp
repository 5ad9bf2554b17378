#include "Classes/Keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "PlatformDependent/iPhonePlayer/ShellKeyboard.h"

namespace
{
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetShellKeyboard();
        InstallShellKeyboard();
    }
    void TearDown() override
    {
        ResetShellKeyboard();
        SetShellKeyboardCalls(ShellKeyboardCalls {});
    }
};
}

TEST_F(KeyboardTest, CreateKeepsTheOptionsAndTextsAndShowsTheKeyboard)
{
    KeyboardCreate(4, true, false, true, false, "hello", "name", 0);
    const KeyboardState& state = GetShellKeyboardState();
    EXPECT_EQ(state.keyboardType, 4);
    EXPECT_TRUE(state.autocorrection);
    EXPECT_FALSE(state.multiline);
    EXPECT_TRUE(state.secure);
    EXPECT_FALSE(state.alert);
    EXPECT_EQ(state.placeholder, "name");
    EXPECT_EQ(std::string(KeyboardGetText()), "hello");
    EXPECT_TRUE(KeyboardIsActive());
    EXPECT_EQ(KeyboardGetStatus(), 0);

    KeyboardHide();
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_EQ(KeyboardGetStatus(), 1);
    KeyboardShow();
    EXPECT_TRUE(KeyboardIsActive());
}

TEST_F(KeyboardTest, TextLimitAndSelectionStayConsistent)
{
    KeyboardCreate(0, false, false, false, false, nullptr, nullptr, 0);
    EXPECT_EQ(std::string(KeyboardGetText()), "");
    KeyboardSetText("abcdef");
    int32_t start = -1;
    int32_t length = -1;
    KeyboardGetSelection(&start, &length);
    EXPECT_EQ(start, 6) << "the caret follows a new text";
    EXPECT_EQ(length, 0);

    KeyboardSetSelection(1, 3);
    KeyboardGetSelection(&start, &length);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(length, 3);
    KeyboardSetSelection(5, 4);
    KeyboardGetSelection(&start, &length);
    EXPECT_EQ(start, 1) << "a selection past the text is refused";

    KeyboardSetCharacterLimit(4);
    EXPECT_EQ(std::string(KeyboardGetText()), "abcd");
    KeyboardSetText("123456");
    EXPECT_EQ(std::string(KeyboardGetText()), "1234");
}

TEST_F(KeyboardTest, WithoutTheShellEveryOperationIsNeutral)
{
    SetShellKeyboardCalls(ShellKeyboardCalls {});
    KeyboardCreate(1, true, true, true, true, "x", "y", 3);
    EXPECT_EQ(GetShellKeyboardState().text, "");
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_EQ(std::string(KeyboardGetText()), "");
    int32_t start = 7;
    int32_t length = 7;
    KeyboardGetSelection(&start, &length);
    EXPECT_EQ(start + length, 0);
}
