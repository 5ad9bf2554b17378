/*
 * Implements the managed String class as free functions over UTF-16 string objects and registers
 * them with the runtime at the end. A typical call checks its receiver, looks at the characters
 * through a non-owning view, works on that view or on a local buffer, and copies the result into a
 * new managed string with String_FromView. Existing strings are not modified; several functions
 * return the receiver itself when there is nothing to change. Searching and comparing share the
 * small helpers at the top, where the StringComparison value is split into two questions: ordinal
 * or cultural, and with or without case.
 */
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"

namespace
{
using System::StringComparison;

// The receiver is an ordinary first parameter here, so nothing checks it by itself. Instance
// functions go through this helper to turn a null receiver into the managed null reference
// exception.
OrvaneString* CheckedSelf(OrvaneString* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self;
}

// The check has to come first, because String_View quietly turns null into empty text. The view
// points into the string's own characters and owns nothing.
std::u16string_view SelfView(OrvaneString* self) { return System::String_View(CheckedSelf(self)); }

// Like SelfView, but for arguments: null raises an argument exception carrying the managed
// parameter name, so the name passed in is visible to callers.
std::u16string_view ArgumentView(OrvaneString* value, const char* parameterName)
{
    if (value == nullptr)
        OrvaneRaiseArgumentNull(parameterName);
    return System::String_View(value);
}

// Anything not listed here counts as case-sensitive, so a new case-ignoring mode would have to be
// added to this test.
bool IgnoresCase(StringComparison comparison)
{
    return comparison == StringComparison::CurrentCultureIgnoreCase || comparison == StringComparison::InvariantCultureIgnoreCase ||
        comparison == StringComparison::OrdinalIgnoreCase;
}

bool IsOrdinal(StringComparison comparison) { return comparison == StringComparison::Ordinal || comparison == StringComparison::OrdinalIgnoreCase; }

// Folding to upper case affects order as well as equality. The underscore (95) lies between 'A'
// (65) and 'a' (97), so with case ignored it sorts after the letters in ordinal mode, but before
// them in CompareCultureViews, which folds to lower case.
char16_t Fold(char16_t c) { return System::Char_ToUpperInvariant(c); }

// Compares unit by unit, so texts of different length can never match, even with case ignored.
// Folding happens only for units that differ, which keeps the common path cheap.
bool SameChars(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] != b[i] && (!ignoreCase || Fold(a[i]) != Fold(b[i])))
            return false;
    }
    return true;
}

int32_t Sign(int32_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The first differing unit decides; if one text is a prefix of the other, the shorter comes first.
// "ab" against "abc" gives Sign(2 - 3) = -1. The unit difference cannot overflow, since both
// values have 16 bits.
int32_t CompareOrdinalViews(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const char16_t x = ignoreCase ? Fold(a[i]) : a[i];
        const char16_t y = ignoreCase ? Fold(b[i]) : b[i];
        if (x != y)
            return Sign(static_cast<int32_t>(x) - static_cast<int32_t>(y));
    }
    return Sign(static_cast<int32_t>(a.size()) - static_cast<int32_t>(b.size()));
}

// Culture-aware order of the invariant culture, as far as it matters here: letters compare
// without regard to case first; only equal texts are then ordered lower case before upper case.
int32_t CompareCultureViews(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    // Three passes in order of weight: letters without case, then length, then case. "a" against
    // "B" compares 97 with 98 and gives -1, whereas ordinal order compares 97 with 66 and gives 1.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const char16_t x = System::Char_ToLowerInvariant(a[i]);
        const char16_t y = System::Char_ToLowerInvariant(b[i]);
        if (x != y)
            return Sign(static_cast<int32_t>(x) - static_cast<int32_t>(y));
    }
    // Length is decided before case is looked at, so "A" sorts before "ab" although its letter is
    // upper case.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Here both texts have equal length and equal lower-case forms, so a differing unit can only
    // differ in case. "apple" against "Apple" gives -1 at the first letter. With ignoreCase the
    // loop does not run at all.
    for (size_t i = 0; i < common && !ignoreCase; ++i)
    {
        if (a[i] != b[i])
            return System::Char_IsLower(a[i]) ? -1 : 1;
    }
    return 0;
}

// Null sorts before every string.
template<class Compare>
int32_t CompareNullable(OrvaneString* a, OrvaneString* b, Compare compare)
{
    // Covers the same object as well as two nulls. After the next two tests both sides are
    // non-null, so the comparer need not deal with null.
    if (a == b)
        return 0;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    return compare(System::String_View(a), System::String_View(b));
}

// Returns an offset into the whole text, or npos. An empty value matches at start itself, provided
// start is not beyond the end; String_IndexOf makes sure of that before calling.
size_t Find(std::u16string_view text, std::u16string_view value, size_t start, bool ignoreCase)
{
    if (!ignoreCase)
        return text.find(value, start);
    // The bound is written as a sum because text.size() - value.size() would wrap around for a
    // value longer than the text.
    for (size_t at = start; at + value.size() <= text.size(); ++at)
    {
        if (SameChars(text.substr(at, value.size()), value, true))
            return at;
    }
    return std::u16string_view::npos;
}

// A linear search that needs a non-null array; callers handle null themselves, either as white
// space or as an error.
bool Contains(OrvaneArrayOf<char16_t>* characters, char16_t c)
{
    for (int32_t i = 0; i < characters->Length(); ++i)
    {
        if (characters->Elements()[i] == c)
            return true;
    }
    return false;
}

// Trims white space when `characters` is null or empty.
OrvaneString* TrimEnds(OrvaneString* self, OrvaneArrayOf<char16_t>* characters, bool start, bool end)
{
    // Shared by the four trim functions, which differ in the ends they enable and in the character
    // set. "  a " moves first to 2 and last to 3 and leaves "a".
    const std::u16string_view text = SelfView(self);
    const bool white = characters == nullptr || characters->Length() == 0;
    const auto trims = [&](char16_t c) { return white ? System::Char_IsWhiteSpace(c) : Contains(characters, c); };
    size_t first = 0;
    size_t last = text.size();
    // Both loops stop when the ends meet. For a text made up of trimmed characters first runs up
    // to last, the second loop does nothing, and the result is empty.
    while (start && first < last && trims(text[first]))
        ++first;
    while (end && last > first && trims(text[last - 1]))
        --last;
    // Nothing was trimmed, so the same object is returned without an allocation.
    if (first == 0 && last == text.size())
        return self;
    return System::String_FromView(text.substr(first, last - first));
}

// Replaces units one for one in a local copy, so the length never changes. The result is a new
// string even if the mapping altered nothing.
template<class Map>
OrvaneString* MapChars(OrvaneString* self, Map map)
{
    std::u16string text(SelfView(self));
    for (char16_t& c : text)
        c = map(c);
    return System::String_FromView(text);
}

// Checks a start and length pair against the string. Negative values are reported before the
// receiver is looked at, so a null receiver is noticed only in the last test.
void CheckRange(OrvaneString* self, int32_t start, int32_t length)
{
    if (start < 0)
        System::RaiseArgumentOutOfRange("startIndex", "StartIndex cannot be less than zero.");
    if (length < 0)
        System::RaiseArgumentOutOfRange("length", "Length cannot be less than zero.");
    // Written as a subtraction because start + length could overflow. With 6 characters, start 5
    // and length 2, 5 > 4 raises and blames the length, since the start alone would still fit.
    if (start > CheckedSelf(self)->length - length)
        System::RaiseArgumentOutOfRange(start > self->length ? "startIndex" : "length", "Index and length must refer to a location within the string.");
}

// The pieces are views into the text being split; this is where each one becomes a managed string
// of its own.
OrvaneArrayOf<OrvaneString*>* ToArray(const std::vector<std::u16string_view>& pieces)
{
    auto* array = OrvaneNewArrayOf<OrvaneString*>(static_cast<int64_t>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i)
        array->Elements()[i] = System::String_FromView(pieces[i]);
    return array;
}

// This version fills the virtual Equals slot and can be handed an object of another class, so the
// instance test must come before the cast.
bool String_EqualsObject(OrvaneString* self, OrvaneObject* other)
{
    return OrvaneIsInstance(other, self->klass) && System::String_Equals(self, static_cast<OrvaneString*>(other));
}

OrvaneString* String_ToString(OrvaneString* self) { return self; }
// The instance form insists on a receiver, while the static String_Equals accepts null on both
// sides.
bool String_EqualsInstance(OrvaneString* self, OrvaneString* other) { return System::String_Equals(CheckedSelf(self), other); }
OrvaneString* String_Trim0(OrvaneString* self) { return System::String_Trim(self); }
// The short overloads supply the defaults: start 0 and CurrentCulture, which in these searches
// means a case-sensitive comparison of units.
int32_t String_IndexOfString(OrvaneString* self, OrvaneString* value) { return System::String_IndexOf(self, value, 0, StringComparison::CurrentCulture); }
int32_t String_IndexOfChar0(OrvaneString* self, char16_t value) { return System::String_IndexOfChar(self, value, 0); }
bool String_StartsWith0(OrvaneString* self, OrvaneString* value) { return System::String_StartsWith(self, value, StringComparison::CurrentCulture); }
bool String_EndsWith0(OrvaneString* self, OrvaneString* value) { return System::String_EndsWith(self, value, StringComparison::CurrentCulture); }
OrvaneArrayOf<OrvaneString*>* String_Split0(OrvaneString* self, OrvaneArrayOf<char16_t>* separators) { return System::String_Split(self, separators, System::StringSplitOptions::None); }
}

namespace System
{
// Null until String_cctor has run. The functions here create an empty string directly instead of
// reading this field, so they do not depend on that order.
OrvaneString* String_Empty = nullptr;

// Null becomes an empty view. Join, Concat and Replace build on this to treat null pieces as empty
// text; a function that must reject null has to check before calling.
std::u16string_view String_View(const OrvaneString* value)
{
    return value != nullptr ? std::u16string_view(value->Chars(), static_cast<size_t>(value->length)) : std::u16string_view();
}

// The cap of INT32_MAX / 2, or 1073741823 units, also guarantees that the cast of the size to
// int32_t keeps its value.
OrvaneString* String_FromView(std::u16string_view text)
{
    if (text.size() > static_cast<size_t>(INT32_MAX / 2))
        OrvaneRaiseOutOfMemory();
    return OrvaneNewString(text.data(), static_cast<int32_t>(text.size()));
}

int32_t String_get_Length(OrvaneString* self) { return CheckedSelf(self)->length; }

char16_t String_get_Chars(OrvaneString* self, int32_t index)
{
    // The unsigned casts fold two tests into one: index -1 becomes 4294967295 and fails like any
    // index past the end. String_get_Length has checked the receiver by then.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(String_get_Length(self)))
        OrvaneRaiseIndexOutOfRange();
    return self->Chars()[index];
}

// Ordinal comparison of the UTF-16 units.
bool String_Equals(OrvaneString* a, OrvaneString* b)
{
    if (a == b)
        return true;
    // Equal lengths must be established before memcmp, which reads the same number of bytes from
    // both strings.
    if (a == nullptr || b == nullptr || a->length != b->length)
        return false;
    return std::memcmp(a->Chars(), b->Chars(), sizeof(char16_t) * static_cast<size_t>(a->length)) == 0;
}

bool String_EqualsComparison(OrvaneString* a, OrvaneString* b, StringComparison comparison)
{
    // Null equals only null, whatever the comparison type.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Ordinal equality can stop at a length mismatch. The cultural branch asks for an order of 0,
    // which without ignoreCase requires every unit to be the same.
    if (IsOrdinal(comparison))
        return SameChars(String_View(a), String_View(b), IgnoresCase(comparison));
    return CompareCultureViews(String_View(a), String_View(b), IgnoresCase(comparison)) == 0;
}

bool String_NotEquals(OrvaneString* a, OrvaneString* b) { return !String_Equals(a, b); }

// Mixes in one UTF-16 unit at a time with xor and then multiply, as FNV-1a does with bytes. The
// arithmetic is unsigned so that overflow wraps. Strings equal under String_Equals get equal
// hashes; strings differing in case generally do not.
int32_t String_GetHashCode(OrvaneString* self)
{
    uint32_t hash = 2166136261u;
    for (char16_t c : SelfView(self))
        hash = (hash ^ c) * 16777619u;
    return static_cast<int32_t>(hash);
}

// The default order is the cultural, case-sensitive one, not the ordinal one.
int32_t String_Compare(OrvaneString* a, OrvaneString* b) { return String_CompareIgnoreCase(a, b, false); }

int32_t String_CompareIgnoreCase(OrvaneString* a, OrvaneString* b, bool ignoreCase)
{
    return CompareNullable(a, b, [&](std::u16string_view x, std::u16string_view y) { return CompareCultureViews(x, y, ignoreCase); });
}

int32_t String_CompareComparison(OrvaneString* a, OrvaneString* b, StringComparison comparison)
{
    // The unsigned cast rejects negative values as well, and the test relies on OrdinalIgnoreCase
    // being the highest value. It precedes the null handling, so a bad type raises even when both
    // strings are null.
    if (static_cast<uint32_t>(comparison) > static_cast<uint32_t>(StringComparison::OrdinalIgnoreCase))
        RaiseArgumentWithParameter("The string comparison type passed in is currently not supported.", "comparisonType");
    return CompareNullable(a, b, [&](std::u16string_view x, std::u16string_view y) {
        return IsOrdinal(comparison) ? CompareOrdinalViews(x, y, IgnoresCase(comparison)) : CompareCultureViews(x, y, IgnoresCase(comparison));
    });
}

// Yields -1, 0 or 1, not the distance between the differing characters.
int32_t String_CompareOrdinal(OrvaneString* a, OrvaneString* b) { return String_CompareComparison(a, b, StringComparison::Ordinal); }
int32_t String_CompareTo(OrvaneString* self, OrvaneString* other) { return String_Compare(CheckedSelf(self), other); }

// Null counts as empty, as in the class library.
OrvaneString* String_Concat(OrvaneString* a, OrvaneString* b)
{
    // If one side has no characters the other object is returned as it is, without a copy. Only
    // when both are null is a new empty string made, so the result is never null.
    if (String_IsNullOrEmpty(a))
        return b != nullptr ? b : (a != nullptr ? a : OrvaneNewBlankString(0));
    if (String_IsNullOrEmpty(b))
        return a;
    // The limit is tested by subtraction so that the sum cannot overflow first. If a has
    // 1000000000 units, b may have at most 73741823.
    if (b->length > INT32_MAX / 2 - a->length)
        OrvaneRaiseOutOfMemory();
    // The new string is filled in place before anyone else sees it. The second copy starts
    // a->length units in, directly behind the first.
    OrvaneString* joined = OrvaneNewBlankString(a->length + b->length);
    std::memcpy(joined->Chars(), a->Chars(), sizeof(char16_t) * static_cast<size_t>(a->length));
    std::memcpy(joined->Chars() + a->length, b->Chars(), sizeof(char16_t) * static_cast<size_t>(b->length));
    return joined;
}

// Joins in two steps, so three non-empty parts create an intermediate string as well.
OrvaneString* String_Concat3(OrvaneString* a, OrvaneString* b, OrvaneString* c) { return String_Concat(String_Concat(a, b), c); }

// A null separator reads as empty text in String_Join, which makes joining the same as
// concatenating. A null array raises there too.
OrvaneString* String_ConcatArray(OrvaneArrayOf<OrvaneString*>* values) { return String_Join(nullptr, values); }

OrvaneString* String_ConcatObjects(OrvaneArrayOf<OrvaneObject*>* values)
{
    if (values == nullptr)
        OrvaneRaiseArgumentNull("values");
    std::u16string text;
    // Each object is turned into text by the formatting helper, and a null string from it would
    // add nothing.
    for (int32_t i = 0; i < values->Length(); ++i)
        text += String_View(OrvaneFormatArgument(values->Elements()[i], nullptr));
    return String_FromView(text);
}

// A null separator and null elements count as empty but keep their place: "a", null, "b" joined
// with "," gives "a,,b". An empty array gives an empty string.
OrvaneString* String_Join(OrvaneString* separator, OrvaneArrayOf<OrvaneString*>* values)
{
    if (values == nullptr)
        OrvaneRaiseArgumentNull("value");
    std::u16string text;
    for (int32_t i = 0; i < values->Length(); ++i)
    {
        if (i > 0)
            text += String_View(separator);
        text += String_View(values->Elements()[i]);
    }
    return String_FromView(text);
}

bool String_IsNullOrEmpty(OrvaneString* value) { return value == nullptr || value->length == 0; }

// Null and empty strings have no characters to inspect, so the loop is skipped and the answer is
// true.
bool String_IsNullOrWhiteSpace(OrvaneString* value)
{
    for (char16_t c : String_View(value))
    {
        if (!Char_IsWhiteSpace(c))
            return false;
    }
    return true;
}

OrvaneString* String_ToUpperInvariant(OrvaneString* self) { return MapChars(self, Char_ToUpperInvariant); }
OrvaneString* String_ToLowerInvariant(OrvaneString* self) { return MapChars(self, Char_ToLowerInvariant); }
// Passing null for the character set selects white space in TrimEnds.
OrvaneString* String_Trim(OrvaneString* self) { return TrimEnds(self, nullptr, true, true); }
OrvaneString* String_TrimChars(OrvaneString* self, OrvaneArrayOf<char16_t>* characters) { return TrimEnds(self, characters, true, true); }
OrvaneString* String_TrimStart(OrvaneString* self, OrvaneArrayOf<char16_t>* characters) { return TrimEnds(self, characters, true, false); }
OrvaneString* String_TrimEnd(OrvaneString* self, OrvaneArrayOf<char16_t>* characters) { return TrimEnds(self, characters, false, true); }

// The receiver is checked here because its length is needed to work out the count. A start equal
// to the length leaves a count of 0 and gives an empty string.
OrvaneString* String_Substring(OrvaneString* self, int32_t start) { return String_SubstringLength(self, start, CheckedSelf(self)->length - start); }

OrvaneString* String_SubstringLength(OrvaneString* self, int32_t start, int32_t length)
{
    // Besides the range this also rejects a null receiver, so it must run before self->length is
    // read below.
    CheckRange(self, start, length);
    // The whole string was asked for, so the same object is returned.
    if (start == 0 && length == self->length)
        return self;
    return String_FromView(String_View(self).substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

// The start may equal the length; nothing is left to search then and the result is -1. The result
// counts from the beginning of the string, not from start.
int32_t String_IndexOfChar(OrvaneString* self, char16_t value, int32_t start)
{
    const std::u16string_view text = SelfView(self);
    if (start < 0 || static_cast<size_t>(start) > text.size())
        RaiseArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    const size_t found = text.find(value, static_cast<size_t>(start));
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

// The comparison type only decides whether case matters; cultural modes match unit by unit as
// well. An empty value is found at start itself.
int32_t String_IndexOf(OrvaneString* self, OrvaneString* value, int32_t start, StringComparison comparison)
{
    const std::u16string_view text = SelfView(self);
    const std::u16string_view needle = ArgumentView(value, "value");
    if (start < 0 || static_cast<size_t>(start) > text.size())
        RaiseArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    const size_t found = Find(text, needle, static_cast<size_t>(start), IgnoresCase(comparison));
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t String_IndexOfAny(OrvaneString* self, OrvaneArrayOf<char16_t>* characters, int32_t start)
{
    const std::u16string_view text = SelfView(self);
    if (characters == nullptr)
        OrvaneRaiseArgumentNull("anyOf");
    // A negative start is taken as 0, and a start past the end skips the loop and gives -1, so
    // this search raises no range error.
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < text.size(); ++i)
    {
        if (Contains(characters, text[i]))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t String_LastIndexOfChar(OrvaneString* self, char16_t value)
{
    const size_t found = SelfView(self).rfind(value);
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t String_LastIndexOf(OrvaneString* self, OrvaneString* value, StringComparison comparison)
{
    const std::u16string_view text = SelfView(self);
    const std::u16string_view needle = ArgumentView(value, "value");
    // The counter begins one above the last possible position, because the condition lowers it
    // before the body runs. Searching "abcab" for "ab" gives 5 - 2 + 1 = 4, so 3 is tried first
    // and matches. A longer needle starts at 0 and ends at once.
    for (size_t at = text.size() >= needle.size() ? text.size() - needle.size() + 1 : 0; at-- > 0;)
    {
        if (SameChars(text.substr(at, needle.size()), needle, IgnoresCase(comparison)))
            return static_cast<int32_t>(at);
    }
    return -1;
}

// Plain unit comparison, case-sensitive; an empty value is contained in every string.
bool String_Contains(OrvaneString* self, OrvaneString* value) { return SelfView(self).find(ArgumentView(value, "value")) != std::u16string_view::npos; }

bool String_StartsWith(OrvaneString* self, OrvaneString* value, StringComparison comparison)
{
    const std::u16string_view text = SelfView(self);
    const std::u16string_view prefix = ArgumentView(value, "value");
    return prefix.size() <= text.size() && SameChars(text.substr(0, prefix.size()), prefix, IgnoresCase(comparison));
}

// The size test must stay in front: for a suffix longer than the text the subtraction would wrap
// around, and substr would throw a native exception.
bool String_EndsWith(OrvaneString* self, OrvaneString* value, StringComparison comparison)
{
    const std::u16string_view text = SelfView(self);
    const std::u16string_view suffix = ArgumentView(value, "value");
    return suffix.size() <= text.size() && SameChars(text.substr(text.size() - suffix.size()), suffix, IgnoresCase(comparison));
}

OrvaneString* String_ReplaceChar(OrvaneString* self, char16_t oldChar, char16_t newChar)
{
    return MapChars(self, [&](char16_t c) { return c == oldChar ? newChar : c; });
}

// Replaces matches from left to right without overlap: "aaa" with "aa" replaced by "b" gives "ba".
// The search runs over the original text, so inserted text is never searched again. A null
// replacement removes the matches.
OrvaneString* String_Replace(OrvaneString* self, OrvaneString* oldValue, OrvaneString* newValue)
{
    const std::u16string_view text = SelfView(self);
    const std::u16string_view from = ArgumentView(oldValue, "oldValue");
    // An empty search text would match at the same place forever, and the loop below would not
    // end.
    if (from.empty())
        RaiseArgumentWithParameter("String cannot be of zero length.", "oldValue");
    std::u16string replaced;
    size_t at = 0;
    // The variable at marks the end of the last match: text before it has been copied, and the
    // next search starts there.
    for (size_t found = text.find(from); found != std::u16string_view::npos; found = text.find(from, at))
    {
        replaced.append(text.substr(at, found - at)).append(String_View(newValue));
        at = found + from.size();
    }
    // A match moves at forward by at least one, so 0 means that none was found and the receiver
    // can be returned.
    if (at == 0)
        return self;
    replaced.append(text.substr(at));
    return String_FromView(replaced);
}

OrvaneString* String_Insert(OrvaneString* self, int32_t start, OrvaneString* value)
{
    std::u16string text(SelfView(self));
    const std::u16string_view inserted = ArgumentView(value, "value");
    // A start equal to the length is allowed and appends the value.
    if (start < 0 || static_cast<size_t>(start) > text.size())
        RaiseArgumentOutOfRange("startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    text.insert(static_cast<size_t>(start), inserted);
    return String_FromView(text);
}

// Uses the same range rules as Substring. A count of 0 is valid and returns an equal string in a
// new object.
OrvaneString* String_Remove(OrvaneString* self, int32_t start, int32_t count)
{
    CheckRange(self, start, count);
    std::u16string text(String_View(self));
    text.erase(static_cast<size_t>(start), static_cast<size_t>(count));
    return String_FromView(text);
}

// The width is the total length wanted, not the number of characters to add: "7" padded to 3 with
// '0' becomes "007". A string already that long is returned as it is.
OrvaneString* String_PadLeft(OrvaneString* self, int32_t width, char16_t padding)
{
    if (width < 0)
        RaiseArgumentOutOfRange("totalWidth", "Non-negative number required.");
    const std::u16string_view text = SelfView(self);
    if (static_cast<size_t>(width) <= text.size())
        return self;
    return String_FromView(std::u16string(static_cast<size_t>(width) - text.size(), padding).append(text));
}

OrvaneString* String_PadRight(OrvaneString* self, int32_t width, char16_t padding)
{
    if (width < 0)
        RaiseArgumentOutOfRange("totalWidth", "Non-negative number required.");
    const std::u16string_view text = SelfView(self);
    if (static_cast<size_t>(width) <= text.size())
        return self;
    // The text is copied first and the fill is appended behind it, the mirror image of
    // String_PadLeft.
    return String_FromView(std::u16string(text).append(static_cast<size_t>(width) - text.size(), padding));
}

// Null or empty separators split at white space.
OrvaneArrayOf<OrvaneString*>* String_Split(OrvaneString* self, OrvaneArrayOf<char16_t>* separators, StringSplitOptions options)
{
    // The views collected below point into the receiver and are turned into strings at the end by
    // ToArray.
    const std::u16string_view text = SelfView(self);
    const bool white = separators == nullptr || separators->Length() == 0;
    std::vector<std::u16string_view> pieces;
    size_t start = 0;
    // The loop runs one step past the last character, and that extra step closes the final piece.
    // "a,,b" gives "a", "" and "b", or just "a" and "b" when empty entries are removed.
    for (size_t i = 0; i <= text.size(); ++i)
    {
        // The bound has to be tested before text[i] is read, because i equals the size in the last
        // round.
        if (i < text.size() && !(white ? Char_IsWhiteSpace(text[i]) : Contains(separators, text[i])))
            continue;
        if (i > start || options != StringSplitOptions::RemoveEmptyEntries)
            pieces.push_back(text.substr(start, i - start));
        start = i + 1;
    }
    return ToArray(pieces);
}

// Unlike String_Split, null or empty separators do not mean white space here: nothing matches and
// the text stays in one piece.
OrvaneArrayOf<OrvaneString*>* String_SplitStrings(OrvaneString* self, OrvaneArrayOf<OrvaneString*>* separators, StringSplitOptions options)
{
    const std::u16string_view text = SelfView(self);
    std::vector<std::u16string_view> pieces;
    size_t start = 0;
    size_t at = 0;
    // Returns the length of the separator found at a position, or 0 for none; empty separators are
    // skipped because their length would read as no match. The first match in array order wins,
    // not the longest: "a" and "ab" split "xab" into "x" and "b".
    const auto separatorAt = [&](size_t position) -> size_t {
        for (int32_t s = 0; separators != nullptr && s < separators->Length(); ++s)
        {
            const std::u16string_view separator = String_View(separators->Elements()[s]);
            if (!separator.empty() && text.substr(position, separator.size()) == separator)
                return separator.size();
        }
        return 0;
    };
    while (at <= text.size())
    {
        // At the end of the text a separator of length 1 is assumed. It closes the last piece and
        // pushes at beyond the size, which ends the loop.
        const size_t length = at < text.size() ? separatorAt(at) : 1;
        if (length == 0)
        {
            ++at;
            continue;
        }
        if (at > start || options != StringSplitOptions::RemoveEmptyEntries)
            pieces.push_back(text.substr(start, at - start));
        // Jumps over the whole separator, so its characters cannot be part of another match.
        at += length;
        start = at;
    }
    return ToArray(pieces);
}

// The array is a copy, so changing it leaves the string untouched.
OrvaneArrayOf<char16_t>* String_ToCharArray(OrvaneString* self)
{
    const std::u16string_view text = SelfView(self);
    auto* array = OrvaneNewArrayOf<char16_t>(static_cast<int64_t>(text.size()));
    if (!text.empty())
        std::memcpy(array->Elements(), text.data(), text.size() * sizeof(char16_t));
    return array;
}

OrvaneString* String_Format(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    const std::u16string_view pattern = ArgumentView(format, "format");
    // A null array is an error, but null elements are passed on to the formatter. The format
    // string is checked before the array.
    if (arguments == nullptr)
        OrvaneRaiseArgumentNull("args");
    std::u16string text;
    OrvaneAppendComposite(text, pattern, arguments->Elements(), arguments->Length());
    return String_FromView(text);
}

namespace
{
// Serves the overloads with one to three arguments without creating a managed array. The list's
// storage lives until the call returns, so the pointer handed to the formatter stays valid
// throughout.
OrvaneString* FormatArguments(OrvaneString* format, std::initializer_list<OrvaneObject*> arguments)
{
    const std::u16string_view pattern = ArgumentView(format, "format");
    std::u16string text;
    OrvaneAppendComposite(text, pattern, arguments.begin(), static_cast<int32_t>(arguments.size()));
    return String_FromView(text);
}
}

OrvaneString* String_Format1(OrvaneString* format, OrvaneObject* argument0) { return FormatArguments(format, { argument0 }); }
OrvaneString* String_Format2(OrvaneString* format, OrvaneObject* argument0, OrvaneObject* argument1) { return FormatArguments(format, { argument0, argument1 }); }
OrvaneString* String_Format3(OrvaneString* format, OrvaneObject* argument0, OrvaneObject* argument1, OrvaneObject* argument2)
{
    return FormatArguments(format, { argument0, argument1, argument2 });
}
}

namespace
{
// Runs as the class's static constructor and gives the managed Empty field its value.
void String_cctor() { System::String_Empty = OrvaneNewBlankString(0); }
}

ORVANE_CLASS(OrvaneString, "System", "String", "mscorlib.dll", System::Object)
{
    using namespace System;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassSerializable);
    ORVANE_FIELD(length, kOrvaneFieldPrivate);
    // Registered through the builder because the managed name Empty differs from the native
    // variable String_Empty. The read-only flag marks it as fixed for managed code.
    builder.StaticField("Empty", &String_Empty, OrvaneTypeOf<OrvaneString*>(), kOrvaneFieldPublic | kOrvaneFieldStatic | kOrvaneFieldReadOnly);
    ORVANE_STATIC_CONSTRUCTOR(&String_cctor);
    ORVANE_METHOD("get_Length", &String_get_Length, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Chars", &String_get_Chars, kOrvaneInstance, kOrvaneNotVirtual);
    // Of the Equals overloads this one alone takes a virtual slot, so comparisons through a plain
    // object reference arrive here. The others are told apart by their parameters and by being
    // static or not.
    ORVANE_METHOD("Equals", &String_EqualsObject, kOrvaneInstance, OrvaneObject::kSlotEquals);
    ORVANE_METHOD("GetHashCode", &String_GetHashCode, kOrvaneInstance, OrvaneObject::kSlotGetHashCode);
    ORVANE_METHOD("ToString", &String_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("Equals", &String_EqualsInstance, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &String_Equals, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &String_EqualsComparison, kOrvaneStatic, kOrvaneNotVirtual);
    // The operator and the static Equals share one native function, so they cannot drift apart.
    ORVANE_METHOD("op_Equality", &String_Equals, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &String_NotEquals, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Compare", &String_Compare, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Compare", &String_CompareIgnoreCase, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Compare", &String_CompareComparison, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareOrdinal", &String_CompareOrdinal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareTo", &String_CompareTo, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Concat", &String_Concat, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Concat", &String_Concat3, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Concat", &String_ConcatArray, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Concat", &String_ConcatObjects, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Join", &String_Join, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsNullOrEmpty", &String_IsNullOrEmpty, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsNullOrWhiteSpace", &String_IsNullOrWhiteSpace, kOrvaneStatic, kOrvaneNotVirtual);
    // ToUpper and ToLower are bound to the invariant functions, so the current culture has no
    // influence on them.
    ORVANE_METHOD("ToUpper", &String_ToUpperInvariant, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToLower", &String_ToLowerInvariant, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToUpperInvariant", &String_ToUpperInvariant, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToLowerInvariant", &String_ToLowerInvariant, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Trim", &String_Trim0, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Trim", &String_TrimChars, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TrimStart", &String_TrimStart, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TrimEnd", &String_TrimEnd, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Substring", &String_Substring, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Substring", &String_SubstringLength, kOrvaneInstance, kOrvaneNotVirtual);
    // Overloads share the managed name and differ in signature; those ending in 0 are the short
    // forms that fill in defaults.
    ORVANE_METHOD("IndexOf", &String_IndexOfChar0, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IndexOf", &String_IndexOfChar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IndexOf", &String_IndexOfString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IndexOf", &String_IndexOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IndexOfAny", &String_IndexOfAny, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LastIndexOf", &String_LastIndexOfChar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LastIndexOf", &String_LastIndexOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &String_Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StartsWith", &String_StartsWith0, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("StartsWith", &String_StartsWith, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndsWith", &String_EndsWith0, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EndsWith", &String_EndsWith, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &String_ReplaceChar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &String_Replace, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Insert", &String_Insert, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Remove", &String_Remove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PadLeft", &String_PadLeft, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PadRight", &String_PadRight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Split", &String_Split0, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Split", &String_Split, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Split", &String_SplitStrings, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToCharArray", &String_ToCharArray, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Format", &String_Format1, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Format", &String_Format2, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Format", &String_Format3, kOrvaneStatic, kOrvaneNotVirtual);
    // This overload takes its arguments as an array, while the three above take them one by one.
    ORVANE_METHOD("Format", &String_Format, kOrvaneStatic, kOrvaneNotVirtual);
}

// A new value here needs a decision in IgnoresCase and IsOrdinal, and String_CompareComparison
// uses OrdinalIgnoreCase as its upper bound.
ORVANE_CLASS(System::StringComparison, "System", "StringComparison", "mscorlib.dll", System::Enum)
{
    ORVANE_ENUM_VALUE(CurrentCulture);
    ORVANE_ENUM_VALUE(CurrentCultureIgnoreCase);
    ORVANE_ENUM_VALUE(InvariantCulture);
    ORVANE_ENUM_VALUE(InvariantCultureIgnoreCase);
    ORVANE_ENUM_VALUE(Ordinal);
    ORVANE_ENUM_VALUE(OrdinalIgnoreCase);
}

// The split functions test for RemoveEmptyEntries alone; any other value keeps the empty pieces.
ORVANE_CLASS(System::StringSplitOptions, "System", "StringSplitOptions", "mscorlib.dll", System::Enum)
{
    ORVANE_ENUM_VALUE(None);
    ORVANE_ENUM_VALUE(RemoveEmptyEntries);
}
