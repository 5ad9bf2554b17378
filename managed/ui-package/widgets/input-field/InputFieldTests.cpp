/*
 * Drives a real InputField on the test scene's canvas and checks what it stores, shows and raises.
 * Texts arrive by direct assignment or as queued keys that one editing pass consumes; results are
 * read back from the field, its label, the journal of raised events and the recorded shell
 * keyboard. Tests that type or compose must focus the field first. The second fixture at the end
 * bypasses storing and asks the character rules directly, one table row at a time.
 */
#include "managed/ui-package/widgets/input-field/InputField.h"

#include <gtest/gtest.h>

#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/engine-api/services/display-and-input/TouchScreenKeyboard.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/input-field/InputFieldTestScene.h"

namespace
{
using namespace VorelEngine::UI;
using namespace InputFieldTests;
using Texts = std::vector<std::string>;

// Stands in for a user filter: a to z move down by 32, so 'a' (97) becomes 'A' (65), and other
// characters pass unchanged. The target, the text and the position are ignored.
char16_t ShoutFilter(OrvaneObject*, OrvaneString*, int32_t, char16_t ch) { return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch; }

class InputFieldTest : public InputFieldTestScene
{
};

// Four assignments give three journal entries: the repeated "abc" is silent, while the empty
// string and the null that follows it each add an empty entry.
TEST_F(InputFieldTest, SettingTheTextRaisesTheChangeOnlyWhenItDiffersAndNullCountsAsEmpty)
{
    InputField* field = MakeField();
    Listen(field);
    field->set_text(OrvaneNewString("abc"));
    field->set_text(OrvaneNewString("abc"));
    EXPECT_EQ(journal.changed, (Texts { "abc" }));
    field->set_text(OrvaneNewString(""));
    field->set_text(nullptr);
    EXPECT_EQ(TextOf(field), "");
    EXPECT_EQ(journal.changed, (Texts { "abc", "", "" })) << "null raises even on an empty text";
    EXPECT_EQ(LabelTextOf(field), "");
}

TEST_F(InputFieldTest, AssignedTextsKeepTheLimitInInputCharactersAndPassValidation)
{
    const struct
    {
        UiCharRule rule;
        const char* assigned;
        const char* stored;
    } cases[] = {
        { RuleInteger, "1a23", "12" },
        { RuleNone, "abcdef", "abc" },
        { RulePersonName, "john  smith", "John Smith" },
        { RulePersonName, "o'Brien", "O'Brien" },
        { RuleMailAddress, "a@b@c..d", "a@bc.d" },
    };
    for (const auto& c : cases)
    {
        InputField* field = MakeField();
        field->SetCharRule(c.rule);
        // The limit counts characters read, not characters kept: of "1a23" only '1', 'a' and '2'
        // are looked at, 'a' is refused, and "12" remains. The name and mail rows pass 0, which
        // sets no limit, as their stored texts are longer than three.
        field->SetMaxChars(c.rule == RuleInteger || c.rule == RuleNone ? 3 : 0);
        field->set_text(OrvaneNewString(c.assigned));
        EXPECT_EQ(TextOf(field), c.stored) << c.assigned;
    }
}

// The integer rule would refuse both letters of "ab1", so getting "AB1" shows that the rule is not
// consulted while a filter is set.
TEST_F(InputFieldTest, AFilterReplacesTheRuleAndADisabledFieldTakesEveryCharacter)
{
    InputField* field = MakeField();
    field->SetCharRule(RuleInteger);
    field->SetCharFilter(OrvaneNewDelegate<UiCharFilter>(field, &ShoutFilter));
    field->set_text(OrvaneNewString("ab1"));
    EXPECT_EQ(TextOf(field), "AB1");
    // The integer rule is still set once the filter is gone and would refuse 'x'; it passes only
    // because the field is disabled.
    field->SetCharFilter(nullptr);
    field->set_enabled(false);
    EXPECT_EQ(field->CheckChar(OrvaneNewString(""), 0, u'x'), u'x');
}

// A preset writes several settings at once. Editing one of them afterwards turns the kind into
// ContentFree, whereas a plain field can change its line mode and stay plain.
TEST_F(InputFieldTest, ChangingASettingOfAPresetMakesTheContentFreeButPlainLineModesStay)
{
    InputField* mail = MakeField();
    mail->SetContentKind(ContentMailAddress);
    EXPECT_EQ(mail->GetKeyboardKind(), 7);
    mail->SetCharRule(RuleNone);
    EXPECT_EQ(mail->GetContentKind(), ContentFree);

    InputField* plain = MakeField();
    plain->SetLineMode(LinesEnterBreaks);
    EXPECT_EQ(plain->GetContentKind(), ContentPlain);
    EXPECT_EQ(plain->GetLabel()->get_horizontalOverflow(), 0) << "several lines wrap";

    // The preset also overrides the line mode chosen above, so the label goes from wrapping (0)
    // back to overflowing (1).
    plain->SetContentKind(ContentSecretDigits);
    EXPECT_EQ(plain->GetLineMode(), OneLine);
    EXPECT_EQ(plain->GetInputKind(), InputMasked);
    EXPECT_EQ(plain->GetKeyboardKind(), 4);
    EXPECT_EQ(plain->GetCharRule(), RuleInteger);
    EXPECT_EQ(plain->GetLabel()->get_horizontalOverflow(), 1);
}

// The label must never show the composed character itself: "ab" gives two masks, and the pending
// "x" adds a third although it is not part of the stored text.
TEST_F(InputFieldTest, AMaskedFieldShowsOneMaskPerCharacterAndCompositionCharacter)
{
    SetPlatform(0);
    InputField* field = MakeField();
    field->SetContentKind(ContentSecret);
    field->set_text(OrvaneNewString("ab"));
    EXPECT_EQ(LabelTextOf(field), "**");
    Focus(field);
    Composition() = u"x";
    // Changing the composition only alters what the scripted source reports, so the label has to
    // be refreshed by hand.
    field->RefreshLabel();
    EXPECT_EQ(LabelTextOf(field), "***");
}

// The reported index is the stored position plus the composition length, here 1 + 2 = 3.
TEST_F(InputFieldTest, TheCursorIndexIsIgnoredDuringAComposition)
{
    InputField* field = MakeField();
    Step();
    field->set_text(OrvaneNewString("abcd"));
    field->set_CursorIndex(1);
    Composition() = u"xy";
    field->set_CursorIndex(3);
    EXPECT_EQ(field->get_CursorIndex(), 3) << "1 plus the composition";
    // The ignored assignment was also 3, so the reported index alone could not tell the two apart;
    // the stored position proves that nothing moved.
    EXPECT_EQ(field->m_FocusPos, 1);
    Composition().clear();
    field->set_CursorIndex(9);
    EXPECT_EQ(field->get_CursorIndex(), 4) << "clamped to the text";
}

// The listener is attached after "keep" is assigned, so the journal holds only what the edit
// itself raised. The first typed character yields "x" and not "keepx", because focusing selects
// the whole text.
TEST_F(InputFieldTest, CancellingRestoresTheTextAtFocusAndEndsWithIt)
{
    SetPlatform(0);
    InputField* field = MakeField();
    field->set_text(OrvaneNewString("keep"));
    Listen(field);
    Focus(field);
    ASSERT_TRUE(field->HasEditFocus());
    QueueTyping("xy");
    // The cancelling key is queued behind the typed characters, so a single pass applies both of
    // them and then takes them back.
    QueueKey(27, 0);
    EditPass(field);
    EXPECT_FALSE(field->HasEditFocus());
    EXPECT_TRUE(field->WasCancelled());
    EXPECT_EQ(TextOf(field), "keep");
    EXPECT_EQ(journal.changed, (Texts { "x", "xy", "keep" })) << "typing replaced the selected text";
    EXPECT_EQ(journal.ended, (Texts { "keep" }));
}

// The platform is left at the scene's default here because the test needs an open shell keyboard.
// The limit must reach it twice: as 5 when it opens, and as the corrected 0, not the raw -4, while
// it is open.
TEST_F(InputFieldTest, ANegativeLimitStoresZeroAndTheOpenKeyboardGetsZero)
{
    InputField* field = MakeField();
    field->SetMaxChars(5);
    Focus(field);
    ASSERT_NE(field->GetNativeKeyboard(), nullptr);
    EXPECT_EQ(ShellKeyboard().characterLimit, 5);
    field->SetMaxChars(-4);
    EXPECT_EQ(field->GetMaxChars(), 0);
    EXPECT_EQ(ShellKeyboard().characterLimit, 0);
}

// Ending an edit must not depend on the input module. Once that is destroyed, the field still
// loses focus and raises its end event exactly once, even when deactivated again.
TEST_F(InputFieldTest, EndingAnEditWithoutAnEventSystemFallsBackToTheEngineInput)
{
    SetPlatform(0);
    InputField* field = MakeField();
    Listen(field);
    Focus(field);
    ASSERT_TRUE(field->HasEditFocus());
    EXPECT_EQ(SourceImeMode(), VorelEngine::IMECompositionMode_On);
    VorelEngine::Object::DestroyImmediate(module);
    field->Deactivate();
    EXPECT_FALSE(field->HasEditFocus());
    EXPECT_EQ(journal.ended, (Texts { "" }));
    EXPECT_EQ(SourceImeMode(), VorelEngine::IMECompositionMode_On) << "the source is out of reach";
    field->Deactivate();
    EXPECT_EQ(journal.ended.size(), 1u) << "no longer focused";
}

}

namespace
{
using namespace VorelEngine::UI;

class InputFieldValidationTest : public InputFieldTests::InputFieldTestScene
{
};

// Asks for the verdict on one typed character per row, with 0 meaning refused. The position is
// given apart from anchor and focus, because the number rules also look at the selection. Typing
// '7' at 0 in "-3" is refused with a bare caret, but accepted with anchor 2 and focus 0, since the
// selected minus is about to be replaced.
TEST_F(InputFieldValidationTest, EachRuleTakesChangesOrRefusesTheCharacter)
{
    const struct
    {
        UiCharRule rule;
        const char* text;
        int32_t position, anchor, focus;
        char16_t typed, result;
    } cases[] = {
        { RuleInteger, "5", 0, 0, 0, u'-', u'-' },
        { RuleInteger, "-3", 0, 0, 0, u'7', 0 },
        { RuleInteger, "-3", 0, 2, 0, u'7', u'7' },
        { RuleInteger, "12", 2, 2, 2, u'-', 0 },
        { RuleInteger, "12", 2, 0, 2, u'-', u'-' },
        { RuleInteger, "12", 1, 1, 1, u'.', 0 },
        { RuleDecimal, "1.5", 3, 3, 3, u'.', 0 },
        { RuleDecimal, "15", 1, 1, 1, u'.', u'.' },
        { RuleLettersDigits, "a", 1, 1, 1, u'_', 0 },
        { RuleLettersDigits, "a", 1, 1, 1, u'\u00e9', 0 },
        { RulePersonName, "John", 4, 4, 4, u'S', u's' },
        { RulePersonName, "John ", 5, 5, 5, u' ', 0 },
        { RulePersonName, "O'", 2, 2, 2, u'B', u'B' },
        { RulePersonName, "O'B", 3, 3, 3, u'\'', 0 },
        { RuleMailAddress, "a@b", 3, 3, 3, u'@', 0 },
        { RuleMailAddress, "a.", 2, 2, 2, u'.', 0 },
        { RuleMailAddress, "ab", 2, 2, 2, u'+', u'+' },
    };
    InputField* field = MakeField();
    for (const auto& c : cases)
    {
        // The rule is lifted while the text is stored, so that the row's text arrives unaltered.
        // With the previous row's name rule still active, "a@b" would lose its '@'.
        field->SetCharRule(RuleNone);
        field->set_text(OrvaneNewString(c.text));
        field->SetCharRule(c.rule);
        // The selection is set last, once the row's text is in place for it to refer to.
        field->SetAnchorIndex(c.anchor);
        field->SetFocusIndex(c.focus);
        EXPECT_EQ(field->CheckChar(field->get_text(), c.position, c.typed), c.result)
            << "rule " << c.rule << " '" << c.text << "' at " << c.position << " typing " << static_cast<int>(c.typed);
    }
}
}
