// The input field's character validation: the filter when one is set, otherwise the built-in
// character rules.
#include <algorithm>

#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "managed/ui-package/widgets/input-field/InputField.h"

namespace VorelEngine::UI
{
namespace
{
constexpr std::u16string_view kDecimalPoint = u".";
constexpr std::u16string_view kApostrophe = u"'";
// What an e-mail address may hold besides letters, digits, one '@' and single dots.
constexpr std::u16string_view kMailExtras = u"!#$%&'*+-/=?^_`{|}~";

// Only ASCII counts, so an accented letter such as U+00E9 is refused by the rules that rely on
// this.
bool IsAsciiLetterOrDigit(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'); }

// A space or an apostrophe never stands next to another one.
char16_t SeparatorAt(std::u16string_view text, int32_t position, char16_t ch)
{
    // The position must lie between 0 and the length, which CheckCharIn ensures by clamping. A
    // space typed at 5 in "John " is refused because index 4 already holds one.
    const int32_t length = static_cast<int32_t>(text.size());
    if (position > 0 && (text[position - 1] == u' ' || text[position - 1] == u'\''))
        return 0;
    // At the end there is no following character to compare, and the read below would be out of
    // range.
    if (position >= length)
        return ch;
    return text[position] == u' ' || text[position] == u'\'' ? 0 : ch;
}

// Digits pass anywhere except in front of a minus that stays. A point needs the decimal rule and a
// text without one; a minus needs the start of the text or a selection touching it.
char16_t CheckNumber(std::u16string_view text, int32_t position, char16_t ch, bool decimal, int32_t anchor, int32_t focus)
{
    const bool leadingMinus = !text.empty() && text[0] == u'-';
    const bool beforeMinus = position == 0 && leadingMinus;
    // The minus is covered when one end of the selection is 0 and the other lies beyond it. Which
    // end is the anchor depends on the direction of selecting, so both orders are tested.
    const bool minusSelected = leadingMinus && ((anchor == 0 && focus > 0) || (focus == 0 && anchor > 0));
    const bool rangeAtStart = anchor == 0 || focus == 0;
    if (beforeMinus && !minusSelected)
        return 0;
    if (ch >= u'0' && ch <= u'9')
        return ch;
    if (ch == u'.')
        return decimal && text.find(kDecimalPoint) == std::u16string_view::npos ? u'.' : 0;
    // The selection counts as well as the position: with "12" selected from 0 to 2 and the
    // position at 2, the minus replaces everything and so lands at the start.
    if (ch == u'-')
        return position == 0 || rangeAtStart ? u'-' : 0;
    return 0;
}

// Corrects letter case instead of refusing: 's' after a space becomes 'S', and 'S' after "John"
// becomes 's'. An apostrophe leaves the next letter as typed, so both "O'B" and "O'b" can be
// entered.
char16_t CheckPersonName(std::u16string_view text, int32_t position, char16_t ch)
{
    if (System::Char_IsLetter(ch))
    {
        const char16_t previous = position > 0 ? text[position - 1] : u'\0';
        if (System::Char_IsLower(ch) && (position == 0 || previous == u' '))
            return System::Char_ToUpperInvariant(ch);
        if (System::Char_IsUpper(ch) && position > 0 && previous != u' ' && previous != u'\'')
            return System::Char_ToLowerInvariant(ch);
        return ch;
    }
    if (ch == u' ')
        return SeparatorAt(text, position, ch);
    // One apostrophe is allowed in the whole name, so the text is searched before the neighbours
    // are checked.
    if (ch == u'\'')
        return text.find(kApostrophe) != std::u16string_view::npos ? 0 : SeparatorAt(text, position, ch);
    return 0;
}

// A second '@' fails the search, is not among the extra characters and is no dot, so it ends up
// refused.
char16_t CheckMailAddress(std::u16string_view text, int32_t position, char16_t ch)
{
    if (IsAsciiLetterOrDigit(ch))
        return ch;
    if (ch == u'@' && text.find(u'@') == std::u16string_view::npos)
        return ch;
    if (kMailExtras.find(ch) != std::u16string_view::npos)
        return ch;
    if (ch != u'.')
        return 0;
    // Both look-ups read at and after the insertion index.
    const int32_t last = static_cast<int32_t>(text.size()) - 1;
    // Clamping turns an insertion at the end into a look at the last character: in "a." at 2,
    // index 1 holds a dot and another is refused. An empty text must skip the clamp, whose upper
    // bound would be -1.
    const char16_t at = text.empty() ? u' ' : text[std::clamp(position, 0, last)];
    const bool nextDot = !text.empty() && text[std::clamp(position + 1, 0, last)] == u'.';
    return at == u'.' || nextDot ? 0 : u'.';
}
}

// A filter takes full precedence, and its answer is final even if it breaks the rule that is set.
// A result of 0 drops the character.
char16_t InputField::ValidateChar(std::u16string_view text, int32_t position, char16_t ch)
{
    if (m_CharFilter != nullptr)
        return m_CharFilter->Invoke(System::String_FromView(text), position, ch);
    if (m_CharRule != RuleNone)
        return CheckCharIn(text, position, ch);
    return ch;
}

// Judges by the current rule alone, without asking the filter. The text and position come from the
// caller, while the number rules read the selection from the field itself, so the selection must
// match the text passed in.
char16_t InputField::CheckCharIn(std::u16string_view text, int32_t position, char16_t ch)
{
    if (m_CharRule == RuleNone || !get_enabled())
        return ch;
    // The rule functions index the text at the position and just before it without checks of their
    // own.
    position = std::clamp(position, 0, static_cast<int32_t>(text.size()));
    switch (m_CharRule)
    {
    case RuleInteger: return CheckNumber(text, position, ch, false, AnchorIndex(), FocusIndex());
    case RuleDecimal: return CheckNumber(text, position, ch, true, AnchorIndex(), FocusIndex());
    case RuleLettersDigits: return IsAsciiLetterOrDigit(ch) ? ch : 0;
    case RulePersonName: return CheckPersonName(text, position, ch);
    case RuleMailAddress: return CheckMailAddress(text, position, ch);
    default: return 0;
    }
}
}
