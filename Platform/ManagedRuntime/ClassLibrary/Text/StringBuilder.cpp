/*
 * Keeps mutable UTF-16 text in a managed array whose first _length elements are the content and
 * whose remainder is spare room. Appended values are turned into a character view and pass through
 * AppendView, which has EnsureCapacity enlarge the array before it copies. Insert and Replace
 * build the new text elsewhere, reset _length and append the result. A constructor has to run
 * before other calls, since it allocates the array. The table at the end publishes the methods to
 * managed code under their .NET names.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/StringBuilder.h"

#include <cstring>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"

namespace System::Text
{
namespace
{
// Used by the plain constructor, for a requested capacity of 0, and as the least size when
// starting from a string.
constexpr int32_t kDefaultCapacity = 16;
// 1,073,741,823 characters. It is 64 bits wide so that it compares directly with the widened sums
// passed to EnsureCapacity.
constexpr int64_t kMaximumLength = INT32_MAX / 2;

// Returns the pointer it was given, so the null check can sit inside a call chain.
StringBuilder* Checked(StringBuilder* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self;
}

// Shared end of the AppendFormat overloads. The whole format is expanded into a local string
// before the builder is changed, so an exception during formatting leaves the content as it was,
// and an argument that is this same builder is read with its old text.
StringBuilder* AppendFormatted(StringBuilder* self, OrvaneString* format, OrvaneObject* const* arguments, int32_t count)
{
    if (format == nullptr)
        OrvaneRaiseArgumentNull("format");
    std::u16string text;
    OrvaneAppendComposite(text, String_View(format), arguments, count);
    return Checked(self)->AppendView(text);
}
}

// Does for native callers what a managed constructor call does: the object is allocated first and
// has no usable array until the constructor has run.
StringBuilder* StringBuilder::New(int32_t capacity)
{
    auto* builder = OrvaneNew<StringBuilder>();
    builder->ctorCapacity(capacity);
    return builder;
}

StringBuilder* StringBuilder::NewFrom(OrvaneString* value)
{
    auto* builder = OrvaneNew<StringBuilder>();
    builder->ctorString(value);
    return builder;
}

void StringBuilder::ctor() { ctorCapacity(kDefaultCapacity); }

// A capacity of 0 is accepted and becomes 16; only negative values raise.
void StringBuilder::ctorCapacity(int32_t capacity)
{
    if (capacity < 0)
        RaiseArgumentOutOfRange("capacity", "Capacity must be positive.");
    _chars = OrvaneNewArrayOf<char16_t>(capacity > 0 ? capacity : kDefaultCapacity);
    _length = 0;
}

void StringBuilder::ctorString(OrvaneString* value)
{
    // Sizing for the text up front means the Append below need not grow the array: 5 characters
    // give a capacity of 16, 40 give 40. A null value counts as length 0.
    ctorCapacity(std::max(kDefaultCapacity, value != nullptr ? value->length : 0));
    Append(value);
}

// The view points into the live array and has no terminator. It goes stale once the content is
// edited or EnsureCapacity swaps the array, so code that edits from it must copy it first, as
// Insert does.
std::u16string_view StringBuilder::View() const { return std::u16string_view(_chars->Elements(), static_cast<size_t>(_length)); }

// Guarantees room for `needed` characters in total, not for that many more. The limit is tested
// before the present size, so exceeding it raises even if the array is large enough.
void StringBuilder::EnsureCapacity(int64_t needed)
{
    if (needed > kMaximumLength)
        RaiseArgumentOutOfRange("capacity", "Capacity exceeds maximum capacity.");
    if (needed <= _chars->Length())
        return;
    // Doubling keeps repeated small appends cheap, while a larger request is met exactly: from 16,
    // needing 17 gives 32 and needing 100 gives 100. The 64-bit product cannot overflow before it
    // is capped.
    const int64_t grown = std::min<int64_t>(std::max<int64_t>(needed, int64_t(_chars->Length()) * 2), kMaximumLength);
    OrvaneArrayOf<char16_t>* chars = OrvaneNewArrayOf<char16_t>(grown);
    // Only the content is carried over, not the spare room. The field is switched after the copy
    // because the old array is still the source.
    std::memcpy(chars->Elements(), _chars->Elements(), sizeof(char16_t) * static_cast<size_t>(_length));
    _chars = chars;
}

StringBuilder* StringBuilder::AppendView(std::u16string_view text)
{
    // The sum is taken in 64 bits so that a length near the int32_t limit is refused and does not
    // wrap. If this raises, the content and _length are unchanged.
    EnsureCapacity(int64_t(_length) + int64_t(text.size()));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty())
        std::memcpy(_chars->Elements() + _length, text.data(), sizeof(char16_t) * text.size());
    _length += static_cast<int32_t>(text.size());
    return this;
}

// Shortening only moves the end and keeps the array. Lengthening pads with zero characters, which
// must be written because the spare room can still hold text from before a cut: "hello" set to 2
// and then to 5 is "he" plus three zeros.
void StringBuilder::set_Length(int32_t length)
{
    if (length < 0)
        RaiseArgumentOutOfRange("value", "Length cannot be less than zero.");
    EnsureCapacity(length);
    for (int32_t i = _length; i < length; ++i)
        _chars->Elements()[i] = 0;
    _length = length;
}

char16_t StringBuilder::get_Chars(int32_t index)
{
    // As unsigned, a negative index becomes a huge number (-1 is 4294967295), so one comparison
    // covers both ends. The getter raises IndexOutOfRangeException and the setter
    // ArgumentOutOfRangeException, as in .NET.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_length))
        OrvaneRaiseIndexOutOfRange();
    return _chars->Elements()[index];
}

void StringBuilder::set_Chars(int32_t index, char16_t value)
{
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(_length))
        RaiseArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    _chars->Elements()[index] = value;
}

StringBuilder* StringBuilder::Append(OrvaneString* value) { return AppendView(String_View(value)); }
// The view covers the parameter itself, which lives until AppendView has copied it.
StringBuilder* StringBuilder::AppendChar(char16_t value) { return AppendView(std::u16string_view(&value, 1)); }

StringBuilder* StringBuilder::AppendRepeated(char16_t value, int32_t count)
{
    // Must come before the cast below, which would turn a negative count into an enormous size. A
    // count of 0 appends nothing.
    if (count < 0)
        RaiseArgumentOutOfRange("repeatCount", "Count cannot be less than zero.");
    return AppendView(std::u16string(static_cast<size_t>(count), value));
}

StringBuilder* StringBuilder::AppendInt32(int32_t value) { return Append(Number_ToString(value)); }
StringBuilder* StringBuilder::AppendInt64(int64_t value) { return Append(Number_ToString(value)); }
StringBuilder* StringBuilder::AppendSingle(float value) { return Append(Number_ToString(value)); }
StringBuilder* StringBuilder::AppendDouble(double value) { return Append(Number_ToString(value)); }
StringBuilder* StringBuilder::AppendBoolean(bool value) { return Append(Boolean_ToString(value)); }
StringBuilder* StringBuilder::AppendObject(OrvaneObject* value) { return Append(OrvaneFormatArgument(value, nullptr)); }

StringBuilder* StringBuilder::AppendSubstring(OrvaneString* value, int32_t start, int32_t count)
{
    const std::u16string_view text = String_View(value);
    // The signs are tested first, so the casts only see non-negative values. A range that runs
    // past the end is reported as startIndex: taking 3 characters from index 3 of "hello" needs 6
    // of 5.
    if (start < 0 || count < 0 || static_cast<size_t>(start) + static_cast<size_t>(count) > text.size())
        RaiseArgumentOutOfRange(count < 0 ? "count" : "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return AppendView(text.substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}

// The line ending is a single \n on every platform.
StringBuilder* StringBuilder::AppendLine() { return AppendView(u"\n"); }
StringBuilder* StringBuilder::AppendLineString(OrvaneString* value) { return Append(value)->AppendLine(); }

StringBuilder* StringBuilder::AppendFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments)
{
    // The array is checked before the format, so when both are null the exception names args.
    if (arguments == nullptr)
        OrvaneRaiseArgumentNull("args");
    return AppendFormatted(this, format, arguments->Elements(), arguments->Length());
}

StringBuilder* StringBuilder::AppendFormat1(OrvaneString* format, OrvaneObject* argument0)
{
    // A local array is enough, as AppendFormatted takes just a pointer and a count; no managed
    // array is allocated.
    OrvaneObject* arguments[] = { argument0 };
    return AppendFormatted(this, format, arguments, 1);
}

StringBuilder* StringBuilder::AppendFormat2(OrvaneString* format, OrvaneObject* argument0, OrvaneObject* argument1)
{
    OrvaneObject* arguments[] = { argument0, argument1 };
    return AppendFormatted(this, format, arguments, 2);
}

StringBuilder* StringBuilder::Insert(int32_t index, OrvaneString* value)
{
    // An index equal to _length is allowed and adds at the end.
    if (index < 0 || index > _length)
        RaiseArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    // Works on a copy, because AppendView then writes over the array from position 0. Inserting
    // "XY" at 1 in "abcd" gives "aXYbcd"; the cost grows with the whole text, not just the
    // inserted part.
    std::u16string text(View());
    text.insert(static_cast<size_t>(index), String_View(value));
    _length = 0;
    return AppendView(text);
}

StringBuilder* StringBuilder::Remove(int32_t start, int32_t count)
{
    // Adding in 64 bits keeps a large start plus count from wrapping to a negative number and
    // passing the test.
    if (start < 0 || count < 0 || int64_t(start) + count > _length)
        RaiseArgumentOutOfRange(count < 0 ? "length" : "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    // Source and destination can overlap, hence memmove. Remove(1, 2) on "abcdef" moves the 3
    // characters "def" from index 3 to index 1, and the new length of 4 leaves "adef".
    std::memmove(_chars->Elements() + start, _chars->Elements() + start + count, sizeof(char16_t) * static_cast<size_t>(_length - start - count));
    _length -= count;
    return this;
}

StringBuilder* StringBuilder::Replace(OrvaneString* oldValue, OrvaneString* newValue)
{
    if (oldValue == nullptr)
        OrvaneRaiseArgumentNull("oldValue");
    if (oldValue->length == 0)
        RaiseArgumentWithParameter("String cannot be of zero length.", "oldValue");
    // The result is built from the current text, so it has to be complete before _length is reset
    // for the append.
    OrvaneString* replaced = String_Replace(ToString(), oldValue, newValue);
    _length = 0;
    return Append(replaced);
}

// Swaps characters in place; the length cannot change, so no capacity check is needed.
StringBuilder* StringBuilder::ReplaceChar(char16_t oldChar, char16_t newChar)
{
    for (int32_t i = 0; i < _length; ++i)
    {
        if (_chars->Elements()[i] == oldChar)
            _chars->Elements()[i] = newChar;
    }
    return this;
}

// Keeps the array, so a reused builder retains the capacity it has grown to.
StringBuilder* StringBuilder::Clear()
{
    _length = 0;
    return this;
}

OrvaneString* StringBuilder::ToString() { return String_FromView(View()); }

OrvaneString* StringBuilder::ToStringRange(int32_t start, int32_t count)
{
    // A start equal to _length is valid with a count of 0.
    if (start < 0 || count < 0 || int64_t(start) + count > _length)
        RaiseArgumentOutOfRange(count < 0 ? "length" : "startIndex", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return String_FromView(View().substr(static_cast<size_t>(start), static_cast<size_t>(count)));
}
}

namespace
{
// Takes the builder as an ordinary first parameter; this is the form registered for the ToString
// slot below.
OrvaneString* StringBuilder_ToString(System::Text::StringBuilder* self) { return self->ToString(); }
}

// Overloads that have distinct C++ names here share one managed name, such as the ten Append
// entries, so the parameter types tell them apart. A new overload needs its own entry in this
// list.
ORVANE_CLASS(System::Text::StringBuilder, "System.Text", "StringBuilder", "mscorlib.dll", System::Object)
{
    using System::Text::StringBuilder;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassSerializable);
    ORVANE_FIELD(_chars, kOrvaneFieldPrivate);
    ORVANE_FIELD(_length, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &StringBuilder::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &StringBuilder::ctorCapacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &StringBuilder::ctorString, kOrvaneInstance, kOrvaneNotVirtual);
    // The one entry with a virtual slot, so ToString called through a base Object reference
    // reaches the builder's text. The range version beneath it is an ordinary method.
    ORVANE_METHOD("ToString", &StringBuilder_ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("ToString", &StringBuilder::ToStringRange, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Length", &StringBuilder::get_Length, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Length", &StringBuilder::set_Length, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Capacity", &StringBuilder::get_Capacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Chars", &StringBuilder::get_Chars, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_Chars", &StringBuilder::set_Chars, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::Append, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendChar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendRepeated, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendInt32, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendInt64, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendSingle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendDouble, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendBoolean, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Append", &StringBuilder::AppendSubstring, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendLine", &StringBuilder::AppendLine, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendLine", &StringBuilder::AppendLineString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendFormat", &StringBuilder::AppendFormat1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendFormat", &StringBuilder::AppendFormat2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendFormat", &StringBuilder::AppendFormat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Insert", &StringBuilder::Insert, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Remove", &StringBuilder::Remove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &StringBuilder::Replace, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Replace", &StringBuilder::ReplaceChar, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Clear", &StringBuilder::Clear, kOrvaneInstance, kOrvaneNotVirtual);
}
