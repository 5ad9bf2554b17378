/*
 * Checks editing in place by queueing key and command events and running one edit pass over them.
 * A test focuses a field, places the caret where it matters, queues events, and then compares the
 * text, the selection, the pasteboard and the journal of change and end events. The queue is
 * drained by the pass, so nothing happens to the field between queueing and EditPass.
 */
#include "managed/ui-package/widgets/input-field/InputField.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/iOS/UIKit/UIPasteboard.h"
#include "managed/ui-package/widgets/input-field/InputFieldTestScene.h"

namespace
{
using namespace VorelEngine::UI;
using namespace InputFieldTests;
using Texts = std::vector<std::string>;

constexpr int32_t kShift = 1;
constexpr int32_t kControl = 2;

// Fields edited in place: the platform code has no on-screen keyboard.
class InputFieldEditingTest : public InputFieldTestScene
{
protected:
    // The platform code is set before the field gets focus, because activation is when an
    // on-screen keyboard would be opened. Listening starts after focus, so the journal begins with
    // the test's own edits.
    InputField* FocusedField(const char* text, UiLineMode mode = OneLine)
    {
        SetPlatform(0);
        InputField* field = MakeField();
        field->SetLineMode(mode);
        field->set_text(OrvaneNewString(text));
        Focus(field);
        EXPECT_TRUE(field->HasEditFocus());
        Listen(field);
        return field;
    }
    // Equal indexes make a plain caret, different ones a selection.
    static void PlaceCaret(InputField* field, int32_t anchor, int32_t focus)
    {
        field->SetAnchorIndex(anchor);
        field->SetFocusIndex(focus);
    }
};

TEST_F(InputFieldEditingTest, TheShortcutSelectsAllButWithShiftHeldTheKeyIsTyped)
{
    InputField* field = FocusedField("");
    QueueKey(97, u'A', kShift | kControl);
    EditPass(field);
    EXPECT_EQ(TextOf(field), "A");
    QueueKey(97, u'a', kControl);
    // Key code 0 matches no command in HandleKey, so the event counts by its character alone.
    QueueKey(0, u'b');
    EditPass(field);
    EXPECT_EQ(TextOf(field), "b") << "everything was selected, then replaced";
}

TEST_F(InputFieldEditingTest, CopyingAMaskedFieldGivesNothingWhileCuttingStillRemoves)
{
    InputField* plain = FocusedField("abc");
    // No selection is made first, so the copied "abc" also shows that focusing selected the whole
    // text.
    QueueKey(99, u'c', kControl);
    EditPass(plain);
    EXPECT_EQ(UIPasteboardGetString(), "abc");

    InputField* masked = FocusedField("");
    masked->SetContentKind(ContentSecret);
    masked->set_text(OrvaneNewString("pin"));
    masked->SelectEverything();
    QueueKey(99, u'c', kControl);
    EditPass(masked);
    EXPECT_EQ(UIPasteboardGetString(), "");
    // Replaces the empty text left by the copy, so the check below can only pass if the cut wrote
    // to the pasteboard itself.
    UIPasteboardSetString("other");
    // Leaves the cut's own change event as the one entry to compare.
    journal.changed.clear();
    QueueKey(120, u'x', kControl);
    EditPass(masked);
    EXPECT_EQ(UIPasteboardGetString(), "");
    EXPECT_EQ(TextOf(masked), "");
    EXPECT_EQ(journal.changed, (Texts { "" }));
}

TEST_F(InputFieldEditingTest, PastingALineFeedIntoOneLineInsertsItButTypedKeysFollowTheLineMode)
{
    InputField* field = FocusedField("");
    UIPasteboardSetString("a\nb");
    QueueKey(118, u'v', kControl);
    EditPass(field);
    EXPECT_EQ(TextOf(field), "a\nb");

    QueueKey(0, 3);
    QueueKey(0, 13);
    QueueKey(0, 9);
    EditPass(field);
    EXPECT_EQ(TextOf(field), "a\nb\n") << "3 is a line feed; 13 and tabs are ignored";
    // Here 13 is the key code as well, which ends editing. The 13 queued above had key code 0 and
    // was merely a character that one line ignores.
    QueueKey(13, 13);
    QueueKey(0, u'z');
    EditPass(field);
    EXPECT_FALSE(field->HasEditFocus());
    EXPECT_EQ(TextOf(field), "a\nb\n") << "return ends editing and the loop";
    EXPECT_EQ(journal.ended, (Texts { "a\nb\n" }));
}

TEST_F(InputFieldEditingTest, ReturnBreaksLinesWhereItShouldAndEscapeStillRestores)
{
    InputField* field = FocusedField("ab", LinesEnterBreaks);
    // Focus selects everything, so without this the line break would replace "ab" instead of
    // following it.
    PlaceCaret(field, 2, 2);
    QueueKey(13, 13);
    QueueKey(0, u'c');
    EditPass(field);
    EXPECT_TRUE(field->HasEditFocus());
    EXPECT_EQ(TextOf(field), "ab\nc");
    // Escape brings back the text from the time of focus, so both the inserted line feed and the c
    // are lost.
    QueueKey(27, 0);
    EditPass(field);
    EXPECT_FALSE(field->HasEditFocus());
    EXPECT_EQ(TextOf(field), "ab");
    EXPECT_EQ(journal.ended, (Texts { "ab" }));
}

TEST_F(InputFieldEditingTest, MovesCollapseSelectionsStepByWordsAndReachTheEnds)
{
    InputField* field = FocusedField("hello world");
    const struct
    {
        // The values are the key, its modifiers, the caret before and the caret after. In the text
        // used here the space is at 5, so the word moves from 8 and from 1 both end at 6.
        int32_t keyCode, modifiers, anchorBefore, focusBefore, anchorAfter, focusAfter;
    } cases[] = {
        { 276, 0, 2, 7, 2, 2 },             // left over a selection: its start
        { 275, 0, 7, 2, 7, 7 },             // right over a selection: its end
        { 276, kControl, 8, 8, 6, 6 },      // a word left: the start of that word
        { 275, kControl, 1, 1, 6, 6 },      // a word right: after the next separator
        { 276, kShift, 4, 4, 4, 3 },        // shift extends
        { 273, 0, 5, 5, 0, 0 },             // up on one line: the start
        { 274, 0, 5, 5, 11, 11 },           // down on one line: the end
        { 279, kShift, 2, 2, 2, 11 },
        { 278, 0, 6, 9, 0, 0 },
    };
    for (const auto& c : cases)
    {
        PlaceCaret(field, c.anchorBefore, c.focusBefore);
        QueueKey(c.keyCode, 0, c.modifiers);
        EditPass(field);
        EXPECT_EQ(field->get_RangeAnchor(), c.anchorAfter) << c.keyCode << " from " << c.anchorBefore << "," << c.focusBefore;
        EXPECT_EQ(field->get_RangeFocus(), c.focusAfter) << c.keyCode << " from " << c.anchorBefore << "," << c.focusBefore;
    }
    // Moving the caret and changing the selection raise no change event.
    EXPECT_TRUE(journal.changed.empty());
}

TEST_F(InputFieldEditingTest, AtTheLimitAKeyChangesNothingButTypingOverASelectionReplacesIt)
{
    InputField* field = FocusedField("");
    field->SetMaxChars(3);
    // Three characters go in with one change event each; d meets the limit in InsertChar before
    // the text or the journal changes.
    QueueTyping("abcd");
    EditPass(field);
    EXPECT_EQ(TextOf(field), "abc");
    EXPECT_EQ(journal.changed.size(), 3u);
    // Selects the b. It is erased before the limit is checked, which leaves room for x.
    PlaceCaret(field, 1, 2);
    QueueTyping("x");
    EditPass(field);
    EXPECT_EQ(TextOf(field), "axc");
}

TEST_F(InputFieldEditingTest, DeletingAtTheEdgesReadOnlyAndOverlongTextsChangeNothing)
{
    InputField* field = FocusedField("ab");
    PlaceCaret(field, 0, 0);
    QueueKey(8, 0);
    EditPass(field);
    PlaceCaret(field, 2, 2);
    QueueKey(127, 0);
    EditPass(field);
    EXPECT_EQ(TextOf(field), "ab");
    EXPECT_TRUE(journal.changed.empty()) << "backspace at 0 and delete at the end raise nothing";
    // The caret is still at 2 from the step before, so this backspace does have a character to
    // remove.
    QueueKey(8, 0);
    EditPass(field);
    EXPECT_EQ(TextOf(field), "a");

    field->SetViewOnly(true);
    QueueTyping("xy");
    QueueKey(8, 0);
    EditPass(field);
    EXPECT_EQ(TextOf(field), "a");
    field->SetViewOnly(false);

    // 16382 is one more than the longest text that still accepts a character, so BaseAppendChar
    // returns before it touches anything.
    field->set_text(OrvaneNewString(std::string(16382, 'q').c_str()));
    PlaceCaret(field, 0, 0);
    QueueTyping("x");
    EditPass(field);
    EXPECT_EQ(TextOf(field).size(), 16382u) << "nothing is added to an overlong text, nothing lost";
}

TEST_F(InputFieldEditingTest, TheSelectAllCommandSelectsEverything)
{
    InputField* field = FocusedField("abc");
    PlaceCaret(field, 1, 1);
    QueueCommand("SelectAll");
    EditPass(field);
    // The anchor is at the end and the focus at the start.
    EXPECT_EQ(field->get_RangeAnchor(), 3);
    EXPECT_EQ(field->get_RangeFocus(), 0);
}
}
