/*
 * Checks how a field and the on-screen keyboard keep each other in step. The fake keyboard is a
 * plain state record: a test writes the user's text, status or selection into it, and the next
 * step lets the field read it. The field may cut, filter or refuse what it finds, and then writes
 * its own text back, so many tests compare both sides.
 */
#include "managed/ui-package/widgets/input-field/InputField.h"

#include <gtest/gtest.h>

#include "managed/engine-api/services/display-and-input/TouchScreenKeyboard.h"
#include "managed/ui-package/widgets/input-field/InputFieldTestScene.h"

namespace
{
using namespace VorelEngine::UI;
using namespace InputFieldTests;
using Texts = std::vector<std::string>;

// Fields on this player's platform code, which edits through the on-screen keyboard.
class InputFieldKeyboardTest : public InputFieldTestScene
{
protected:
    // Listening starts before focus, so the journal may already hold entries when a test begins;
    // tests that compare it as a whole either reset it first or depend on it being empty.
    InputField* FocusedField(const char* text, UiLineMode mode = OneLine)
    {
        InputField* field = MakeField();
        field->SetLineMode(mode);
        field->set_text(OrvaneNewString(text));
        Listen(field);
        Focus(field);
        EXPECT_TRUE(field->HasEditFocus());
        EXPECT_NE(field->GetNativeKeyboard(), nullptr);
        return field;
    }
    // The user's typing arrives in the shell's keyboard between frames.
    void KeyboardTyped(const char* text)
    {
        // Replaces the keyboard's whole text, as the field reads the full text and not single
        // keys.
        ShellKeyboard().text = text;
        Step();
    }
};

TEST_F(InputFieldKeyboardTest, ActivationOpensTheKeyboardWithTheFieldsSettings)
{
    // Built without the helper because the content kind and the limit must be in place before
    // focus, when the keyboard is created from them.
    InputField* field = MakeField();
    field->SetContentKind(ContentSecretDigits);
    field->SetMaxChars(6);
    field->set_text(OrvaneNewString("12"));
    Focus(field);
    const ShellKeyboardState& keyboard = ShellKeyboard();
    EXPECT_EQ(keyboard.creations, 1);
    EXPECT_EQ(keyboard.keyboardType, 4);
    EXPECT_FALSE(keyboard.options[0]);
    EXPECT_FALSE(keyboard.options[1]);
    EXPECT_TRUE(keyboard.options[2]) << "masked is secure";
    EXPECT_FALSE(keyboard.options[3]);
    EXPECT_EQ(keyboard.characterLimit, 6);
    EXPECT_EQ(keyboard.text, "12");
    EXPECT_EQ(field->get_CursorIndex(), 2) << "the caret at the end";
}

TEST_F(InputFieldKeyboardTest, ACarriageReturnIsALineFeedThatEndsEditingWhereEnterSubmits)
{
    InputField* line = FocusedField("");
    // The carriage return becomes a line feed, and editing goes on.
    KeyboardTyped("ab\rc");
    EXPECT_EQ(TextOf(line), "ab\nc") << "kept on one line when validation allows it";
    line->Deactivate();

    InputField* field = FocusedField("", LinesEnterSubmits);
    // Both fields write to the same journal, so the end event of the first one has to be cleared.
    journal = FieldJournal();
    // The break ends editing at once: what follows it is dropped and the break itself is not kept,
    // which leaves "ab" on both sides.
    KeyboardTyped("ab\rcd");
    EXPECT_FALSE(field->HasEditFocus());
    EXPECT_EQ(TextOf(field), "ab");
    EXPECT_EQ(ShellKeyboard().text, "ab");
    EXPECT_EQ(journal.ended, (Texts { "ab" }));
}

TEST_F(InputFieldKeyboardTest, ALimitCutsTheKeyboardsTextAndSetsItBack)
{
    InputField* field = FocusedField("");
    // Set after the keyboard was opened, so the cut to five characters is made by the field when
    // it reads the text.
    field->SetMaxChars(5);
    KeyboardTyped("abcdef");
    EXPECT_EQ(TextOf(field), "abcde");
    EXPECT_EQ(ShellKeyboard().text, "abcde");
    EXPECT_EQ(journal.changed.back(), "abcde");
}

TEST_F(InputFieldKeyboardTest, RejectedCharactersAreDroppedAndTheKeyboardShowsTheFieldsText)
{
    InputField* field = FocusedField("");
    field->SetCharRule(RuleInteger);
    KeyboardTyped("1x2");
    EXPECT_EQ(TextOf(field), "12");
    EXPECT_EQ(ShellKeyboard().text, "12");
}

TEST_F(InputFieldKeyboardTest, CancellingTakesTheKeyboardsTextThenRestoresTheTextAtFocus)
{
    InputField* field = FocusedField("orig");
    // Leaves only the events of the cancelled edit for the comparisons below.
    journal = FieldJournal();
    ShellKeyboard().text = "typed";
    // The field takes status 2 as cancelled.
    ShellKeyboard().status = 2;
    Step();
    EXPECT_FALSE(field->HasEditFocus());
    EXPECT_TRUE(field->WasCancelled());
    EXPECT_EQ(TextOf(field), "orig");
    // The typed text is taken over first and the old text restored after it, so there are two
    // changes but a single end event.
    EXPECT_EQ(journal.changed, (Texts { "typed", "orig" }));
    EXPECT_EQ(journal.ended, (Texts { "orig" }));
    EXPECT_EQ(field->GetNativeKeyboard(), nullptr);
    EXPECT_FALSE(ShellKeyboard().active);
}

TEST_F(InputFieldKeyboardTest, ClosingWithoutCancellingKeepsTheKeyboardsText)
{
    InputField* field = FocusedField("orig");
    ShellKeyboard().text = "done";
    // Status 1 also ends editing but does not count as cancelled, so the text stays.
    ShellKeyboard().status = 1;
    Step();
    EXPECT_FALSE(field->HasEditFocus());
    EXPECT_FALSE(field->WasCancelled());
    EXPECT_EQ(TextOf(field), "done");
    EXPECT_EQ(journal.ended, (Texts { "done" }));
}

TEST_F(InputFieldKeyboardTest, AReadOnlyFieldSetsTheKeyboardBackEveryFrame)
{
    InputField* field = FocusedField("fixed");
    field->SetViewOnly(true);
    // The second round shows that the text is put back again and not just the first time.
    for (const char* typed : { "fixedx", "y" })
    {
        KeyboardTyped(typed);
        EXPECT_EQ(ShellKeyboard().text, "fixed");
    }
    EXPECT_EQ(TextOf(field), "fixed");
    EXPECT_TRUE(journal.changed.empty());
}

TEST_F(InputFieldKeyboardTest, WithTheTextLineHiddenASelectionCapableKeyboardGetsTheFieldsSelection)
{
    InputField* field = MakeField();
    field->SetHideNativeInput(true);
    field->set_text(OrvaneNewString("abcd"));
    Focus(field);
    // The capability flags are set by hand to choose the direction in which the selection travels.
    field->GetNativeKeyboard()->m_SelectionWritable = true;
    field->SetAnchorIndex(1);
    field->SetFocusIndex(3);
    Step();
    // Anchor 1 and focus 3 reach the keyboard as start 1 and length 2.
    EXPECT_EQ(ShellKeyboard().selectionStart, 1);
    EXPECT_EQ(ShellKeyboard().selectionLength, 2);

    field->SetHideNativeInput(false);
    field->GetNativeKeyboard()->m_SelectionReadable = true;
    // The way back: start 0 and length 4 become anchor 0 and focus 4.
    ShellKeyboard().selectionStart = 0;
    ShellKeyboard().selectionLength = 4;
    Step();
    EXPECT_EQ(field->get_RangeAnchor(), 0);
    EXPECT_EQ(field->get_RangeFocus(), 4) << "a readable keyboard's selection comes back";
}
}
