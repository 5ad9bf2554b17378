// The input field's in-place editor: queued key events, key commands, insertion with the limits,
// deletion, the clipboard and every caret movement.
#include <algorithm>
#include <string>

#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/imgui/GUIUtility.h"
#include "managed/engine-api/services/application/SystemInfo.h"
#include "managed/engine-api/text/Font.h"
#include "managed/engine-api/text/TextGenerator.h"
#include "managed/ui-package/events/event-data/UiEventData.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/input-field/InputField.h"

namespace VorelEngine::UI
{
namespace
{
// BaseAppendChar compares with a plain greater-than, so a text of 16381 characters still takes one
// more and 16382 is where insertion stops.
constexpr int32_t kLongestEditableText = 16381;
constexpr int32_t kShiftBit = 1;
constexpr int32_t kControlBit = 2;
constexpr int32_t kAltBit = 4;
constexpr int32_t kCommandBit = 8;
const char16_t kSelectAllCommand[] = u"SelectAll";

// The command key drives the shortcuts when the operating system family is 1; otherwise control
// does.
int32_t ShortcutBit() { return SystemInfo::GetOperatingSystemFamily() == 1 ? kCommandBit : kControlBit; }

bool IsWordBreak(char16_t ch)
{
    for (int32_t i = 0; i < InputField::s_WordBreaks->Length(); ++i)
        if ((*InputField::s_WordBreaks)[i] == ch)
            return true;
    return false;
}
}

// Drains the event queue through one reused event object, so a pass handles the keys in the order
// they were queued. EditDone deactivates the field and leaves the loop, and whatever follows that
// key is not applied in this pass.
void InputField::HandleUpdateSelected(UiEventData* eventData)
{
    if (!m_Focused)
        return;
    bool consumed = false;
    while (Event::PopEvent(m_EventScratch))
    {
        if (m_EventScratch->get_rawType() == EventType_KeyDown)
        {
            // Set for a key press even if the key changes nothing, so the label is refreshed after
            // the loop in that case too.
            consumed = true;
            if (HandleKey(m_EventScratch) == EditDone)
            {
                Deactivate();
                break;
            }
        }
        const EventType type = m_EventScratch->get_type();
        if ((type == EventType_ValidateCommand || type == EventType_ExecuteCommand)
            && System::String_View(m_EventScratch->get_commandName()) == kSelectAllCommand)
        {
            SelectEverything();
            consumed = true;
        }
    }
    if (consumed)
        RefreshLabel();
    // The event counts as used whether or not a key was handled. Callers may pass null.
    if (eventData != nullptr)
        eventData->Consume();
}

// Works in two stages. The switch handles keys that are commands and returns; a case that breaks
// instead lets the key go on to the character stage below, where it may be inserted as text. The
// result tells HandleUpdateSelected whether to go on or to deactivate the field.
UiEditResult InputField::HandleKey(Event* keyEvent)
{
    const int32_t modifiers = keyEvent->get_modifiers();
    const bool shortcut = (modifiers & ShortcutBit()) != 0;
    const bool shift = (modifiers & kShiftBit) != 0;
    // Shift or alt turns the letter shortcuts off. Control with shift gives modifiers 3, and 3 & 5
    // is not zero, so the key falls through and its character is typed.
    const bool shortcutOnly = shortcut && (modifiers & (kShiftBit | kAltBit)) == 0;
    const bool masked = m_InputKind == InputMasked;
    switch (static_cast<int32_t>(keyEvent->get_keyCode()))
    {
    case 8: EraseBack(); return EditGoOn;
    case 127: EraseForward(); return EditGoOn;
    case 278: CaretToStart(shift); return EditGoOn;
    case 279: CaretToEnd(shift); return EditGoOn;
    case 97:
        if (!shortcutOnly)
            break;
        SelectEverything();
        return EditGoOn;
    case 99:
        if (!shortcutOnly)
            break;
        // A masked field writes an empty string, so its text stays out of the clipboard while the
        // earlier clipboard content is still replaced.
        WriteClipboard(masked ? OrvaneNewString("") : SelectedText());
        return EditGoOn;
    case 118:
        if (!shortcutOnly)
            break;
        // The pasted text does not pass the character stage below, so a line feed in it survives
        // in a one-line field.
        AppendText(ReadClipboard());
        return EditGoOn;
    case 120:
        if (!shortcutOnly)
            break;
        // The selection has to be copied before EraseRange removes it.
        WriteClipboard(masked ? OrvaneNewString("") : SelectedText());
        EraseRange();
        NotifyTextChanged();
        RefreshLabel();
        return EditGoOn;
    case 275: StepRight(shift, shortcut); return EditGoOn;
    case 276: StepLeft(shift, shortcut); return EditGoOn;
    case 273: StepUp(shift, true); return EditGoOn;
    case 274: StepDown(shift, true); return EditGoOn;
    case 13:
    case 271:
        // Where enter breaks lines, the key goes on to the character stage, which turns 13 into a
        // line feed. In the other modes it ends editing.
        if (m_LineMode == LinesEnterBreaks)
            break;
        return EditDone;
    // The flag must be set before the caller runs Deactivate, which then restores the text the
    // field had at focus.
    case 27: m_Cancelled = true; return EditDone;
    default: break;
    }

    char16_t ch = keyEvent->get_character();
    // One line swallows tab, line feed and carriage return, yet turns 3 into a line feed that is
    // inserted. The other modes turn both 13 and 3 into a line feed and let tabs through.
    if (m_LineMode == OneLine)
    {
        if (ch == 9 || ch == 10 || ch == 13)
            return EditGoOn;
        if (ch == 3)
            ch = 10;
    }
    else if (ch == 13 || ch == 3)
        ch = 10;
    if (IsInsertableChar(ch))
        AppendChar(ch);
    // A key event without a character can come while text is being composed, and the label has to
    // show that text.
    if (ch == 0 && !System::String_IsNullOrEmpty(GetComposition()))
        RefreshLabel();
    return EditGoOn;
}

// Decides for typed keys only; BaseAppendText has its own filter. Tab and line feed pass without
// asking the font, since they need no glyph. Other characters need a label with a font that has
// them, so a field without a label or font takes no ordinary typing.
bool InputField::IsInsertableChar(char16_t ch)
{
    if (ch == 127)
        return false;
    if (ch == 9 || ch == 10)
        return true;
    Font* font = Object::op_Equality(m_Label, nullptr) ? nullptr : m_Label->get_font();
    return Object::op_Inequality(font, nullptr) && font->HasCharacter(ch);
}

// Drops control characters other than tab, line feed and carriage return, then hands the rest on
// one by one, so validation and the length limit apply to single characters and not to the text as
// a whole.
void InputField::BaseAppendText(OrvaneString* text)
{
    if (m_ViewOnly || !NoScreenKeyboard())
        return;
    for (char16_t ch : System::String_View(text))
        if (ch >= 32 || ch == 9 || ch == 10 || ch == 13)
            AppendChar(ch);
}

void InputField::BaseAppendChar(char16_t ch)
{
    if (m_ViewOnly || TextLength() > kLongestEditableText || !NoScreenKeyboard())
        return;
    // Validation is given the lower end of the selection, because that is where the character
    // lands once InsertChar has removed the range. With anchor 3 and focus 1 the position is 1. A
    // result of zero rejects the character, and another result may differ from what was typed.
    const int32_t position = std::min(get_RangeFocus(), get_RangeAnchor());
    if (const char16_t accepted = ValidateChar(System::String_View(m_TextValue), position, ch))
        InsertChar(accepted);
}

void InputField::InsertChar(char16_t ch)
{
    if (m_ViewOnly)
        return;
    // The selection goes before the limit is checked, so typing over it works in a full field:
    // with a limit of 3 and the b of "abc" selected, two characters remain and x gives "axc". A
    // limit of zero or less means no limit.
    EraseRange();
    if (m_MaxChars > 0 && TextLength() >= m_MaxChars)
        return;
    std::u16string text(System::String_View(m_TextValue));
    // The clamp keeps the position within the text, as insert throws for a position past the end.
    text.insert(static_cast<size_t>(std::clamp(m_AnchorPos, 0, static_cast<int32_t>(text.size()))), 1, ch);
    StoreText(text);
    // Both ends move together, so no selection is left behind the new character.
    const int32_t next = AnchorIndex() + 1;
    SetAnchorIndex(next);
    SetFocusIndex(next);
    NotifyTextChanged();
}

// Removes the range whichever way it was made and moves its upper end down to the lower one. In
// "hello" with anchor 4 and focus 1, three characters go from index 1, "ho" remains and the anchor
// becomes 1. It raises no change event; the callers do that.
void InputField::EraseRange()
{
    if (m_ViewOnly || !HasRange())
        return;
    const int32_t anchor = std::clamp(AnchorIndex(), 0, TextLength());
    const int32_t focus = std::clamp(FocusIndex(), 0, TextLength());
    std::u16string text(System::String_View(m_TextValue));
    text.erase(static_cast<size_t>(std::min(anchor, focus)), static_cast<size_t>(std::abs(focus - anchor)));
    StoreText(text);
    if (anchor < focus)
        SetFocusIndex(anchor);
    else
        SetAnchorIndex(focus);
}

void InputField::EraseBack()
{
    if (m_ViewOnly)
        return;
    if (HasRange())
        EraseRange();
    else
    {
        const int32_t anchor = std::min(AnchorIndex(), TextLength());
        // With nothing before the caret, the method returns ahead of the notification, so no
        // change event is raised.
        if (anchor <= 0)
            return;
        std::u16string text(System::String_View(m_TextValue));
        text.erase(static_cast<size_t>(anchor - 1), 1);
        StoreText(text);
        SetAnchorIndex(anchor - 1);
        SetFocusIndex(anchor - 1);
    }
    NotifyTextChanged();
    RefreshLabel();
}

// Without a selection the caret stays where it is, because the character after it is the one that
// goes. At the end of the text nothing happens and no event is raised.
void InputField::EraseForward()
{
    if (m_ViewOnly)
        return;
    if (HasRange())
        EraseRange();
    else
    {
        const int32_t anchor = AnchorIndex();
        if (anchor < 0 || anchor >= TextLength())
            return;
        std::u16string text(System::String_View(m_TextValue));
        text.erase(static_cast<size_t>(anchor), 1);
        StoreText(text);
    }
    NotifyTextChanged();
    RefreshLabel();
}

OrvaneString* InputField::SelectedText()
{
    if (!HasRange())
        return OrvaneNewString("");
    const int32_t length = TextLength();
    // Both ends are clamped so that substr stays inside the text, and the direction of the range
    // does not matter: anchor 3 and focus 1 in "abcd" give "bc".
    const int32_t start = std::clamp(std::min(AnchorIndex(), FocusIndex()), 0, length);
    const int32_t end = std::clamp(std::max(AnchorIndex(), FocusIndex()), 0, length);
    return System::String_FromView(System::String_View(m_TextValue).substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
}

OrvaneString* InputField::ReadClipboard() { return GUIUtility::get_systemCopyBuffer(); }
void InputField::WriteClipboard(OrvaneString* text) { GUIUtility::set_systemCopyBuffer(text); }

// ---- Caret movement ----

void InputField::StepLeft(bool shift, bool word)
{
    // Without shift, a selection collapses to its lower end and that is the entire move, even for
    // a word step.
    if (HasRange() && !shift)
    {
        const int32_t start = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(start);
        SetFocusIndex(start);
        return;
    }
    const int32_t position = word ? PrevWordStart() : FocusIndex() - 1;
    // With shift only the focus moves, and the range stretches from the anchor that stays put.
    SetFocusIndex(position);
    if (!shift)
        SetAnchorIndex(position);
}

// Mirrors StepLeft: a selection without shift collapses to its upper end.
void InputField::StepRight(bool shift, bool word)
{
    if (HasRange() && !shift)
    {
        const int32_t end = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(end);
        SetFocusIndex(end);
        return;
    }
    const int32_t position = word ? NextWordStart() : FocusIndex() + 1;
    SetFocusIndex(position);
    if (!shift)
        SetAnchorIndex(position);
}

// Unlike StepLeft, collapsing a selection does not finish the move; the caret goes on to the line
// above from the start of the range. A field that is not multi-line has no line above, so the
// caret goes to 0.
void InputField::StepUp(bool shift, bool toFirst)
{
    if (HasRange() && !shift)
    {
        const int32_t start = std::min(AnchorIndex(), FocusIndex());
        SetAnchorIndex(start);
        SetFocusIndex(start);
    }
    const int32_t position = IsMultiLine() ? CharAboveIndex(FocusIndex(), toFirst) : 0;
    if (!shift)
        SetAnchorIndex(position);
    SetFocusIndex(position);
}

// A selection collapses to its upper end first, and the move down starts there. Without multiple
// lines the target is the end of the text.
void InputField::StepDown(bool shift, bool toLast)
{
    if (HasRange() && !shift)
    {
        const int32_t end = std::max(AnchorIndex(), FocusIndex());
        SetAnchorIndex(end);
        SetFocusIndex(end);
    }
    const int32_t position = IsMultiLine() ? CharBelowIndex(FocusIndex(), toLast) : TextLength();
    SetFocusIndex(position);
    if (!shift)
        SetAnchorIndex(position);
}

// Goes to the end of the whole text, not of the current line, in multi-line fields too.
void InputField::CaretToEnd(bool shift)
{
    if (shift)
        SetFocusIndex(TextLength());
    else
    {
        SetAnchorIndex(TextLength());
        SetFocusIndex(AnchorIndex());
    }
    RefreshLabel();
}

void InputField::CaretToStart(bool shift)
{
    if (shift)
        SetFocusIndex(0);
    else
    {
        SetAnchorIndex(0);
        SetFocusIndex(AnchorIndex());
    }
    RefreshLabel();
}

// Returns the index after the next word break. The scan starts one past the focus, so a break
// right at the caret is passed over: in "hello world" focus 1 finds the space at 5 and gives 6,
// while focus 5 starts at 6, finds none and gives 11.
int32_t InputField::NextWordStart()
{
    const std::u16string_view text = System::String_View(m_TextValue);
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t from = FocusIndex() + 1;
    if (from >= length)
        return length;
    for (int32_t i = std::max(from, 0); i < length; ++i)
        if (IsWordBreak(text[i]))
            return i + 1;
    return length;
}

// Starts two before the focus to skip the break that ends the previous word. In "hello world"
// focus 8 scans from 6, meets the space at 5 and gives 6; focus 6 scans from 4 and gives 0.
int32_t InputField::PrevWordStart()
{
    const std::u16string_view text = System::String_View(m_TextValue);
    const int32_t from = FocusIndex() - 2;
    if (from < 0)
        return 0;
    for (int32_t i = std::min(from, static_cast<int32_t>(text.size()) - 1); i >= 0; --i)
        if (IsWordBreak(text[i]))
            return i + 1;
    return 0;
}

// ---- Lines ----

int32_t InputField::LineOfChar(int32_t index, TextGenerator* generator)
{
    const int32_t lineCount = generator->get_lineCount();
    System::Collections::Generic::List<UILineInfo>* lines = generator->get_lines();
    for (int32_t line = 0; line + 1 < lineCount; ++line)
        if (lines->get_Item(line + 1).startCharIdx > index)
            return line;
    return lineCount - 1;
}

int32_t InputField::LineStartIndex(TextGenerator* generator, int32_t line)
{
    const int32_t lineCount = generator->get_lineCount();
    if (lineCount <= 0)
        return 0;
    return generator->get_lines()->get_Item(std::clamp(line, 0, lineCount - 1)).startCharIdx;
}

int32_t InputField::LineEndIndex(TextGenerator* generator, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < generator->get_lineCount())
        return generator->get_lines()->get_Item(line + 1).startCharIdx - 1;
    return generator->get_visibleCharacterCount();
}

// Keeps the column by position, not by count: it takes the first character on the line above whose
// x is at or right of the current one, and that line's end if it is too short. On the first line
// toFirst chooses between index 0 and staying put.
int32_t InputField::CharAboveIndex(int32_t index, bool toFirst)
{
    TextGenerator* generator = GetEditGenerator();
    if (index < 0 || index >= generator->get_characterCount())
        return 0;
    const int32_t line = LineOfChar(index, generator);
    if (line <= 0)
        return toFirst ? 0 : index;
    System::Collections::Generic::List<UICharInfo>* characters = generator->get_characters();
    const int32_t end = generator->get_lines()->get_Item(line).startCharIdx - 1;
    const float x = characters->get_Item(index).cursorPos.x;
    for (int32_t i = generator->get_lines()->get_Item(line - 1).startCharIdx; i < end; ++i)
        if (characters->get_Item(i).cursorPos.x >= x)
            return i;
    return end;
}

// The same search one line down. An index past the visible characters goes to the end of the text,
// and on the last line toLast chooses between that end and staying put.
int32_t InputField::CharBelowIndex(int32_t index, bool toLast)
{
    TextGenerator* generator = GetEditGenerator();
    if (index < 0 || index >= generator->get_visibleCharacterCount())
        return TextLength();
    const int32_t line = LineOfChar(index, generator);
    if (line + 1 >= generator->get_lineCount())
        return toLast ? TextLength() : index;
    System::Collections::Generic::List<UICharInfo>* characters = generator->get_characters();
    const int32_t end = LineEndIndex(generator, line + 1);
    const float x = characters->get_Item(index).cursorPos.x;
    for (int32_t i = generator->get_lines()->get_Item(line + 1).startCharIdx; i < end; ++i)
        if (characters->get_Item(i).cursorPos.x >= x)
            return i;
    return end;
}
}
