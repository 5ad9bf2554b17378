/*
 * Implements formatting, parsing, comparison and hashing for the primitive value types, and
 * registers their managed classes. The numeric types share one set of templates: DescribeNumber
 * binds the instance methods to small adapters that take a pointer to the value, and these lead to
 * Number_ToString, which delegates to the number formatter. Parsing works on UTF-8 text and comes
 * in a raising and a non-raising form. Characters are handled as single UTF-16 units, by plain
 * ASCII rules below 0x80 and by a C library locale above.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"

#include <clocale>
#include <cstring>
#include <cwctype>
#include <limits>
#include <locale.h>

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/NumberFormatter.h"

namespace
{
// A null format and an empty one are the same to the formatter.
std::string FormatText(OrvaneString* format) { return format != nullptr ? OrvaneStringToUTF8(format) : std::string(); }

// An integer travels as 64 bits, sign-extended when T is signed, so its width goes along: int8_t
// -1 arrives as 64 set bits with size 1. A float is widened to double with a flag that it was
// single precision. No value comes back for an invalid format.
template<class T>
std::optional<std::string> FormatNumber(T value, const std::string& format)
{
    if constexpr (std::is_floating_point_v<T>)
        return OrvaneFormatFloat(static_cast<double>(value), std::is_same_v<T, float>, format);
    else
        return OrvaneFormatInteger(static_cast<uint64_t>(value), static_cast<int32_t>(sizeof(T)), std::is_signed_v<T>, format);
}

// The lower limit is passed as signed and the upper as unsigned 64 bits, so one parser covers the
// range of int64_t as well as uint64_t. For int8_t the limits are -128 and 127. For integers,
// value is written only on kOk.
template<class T>
OrvaneParseResult ParseNumber(const std::string& text, T& value)
{
    if constexpr (std::is_same_v<T, float>)
        return OrvaneParseSingle(text, value);
    else if constexpr (std::is_same_v<T, double>)
        return OrvaneParseDouble(text, value);
    else
    {
        uint64_t bits = 0;
        const OrvaneParseResult result = OrvaneParseInteger(text, static_cast<int64_t>(std::numeric_limits<T>::min()),
            static_cast<uint64_t>(std::numeric_limits<T>::max()), bits);
        if (result == OrvaneParseResult::kOk)
            value = static_cast<T>(bits);
        return result;
    }
}

// Chosen by size and signedness alone, so it fits the integer types only; a float would get the
// Int32 text.
template<class T>
const char* OverflowMessage()
{
    if constexpr (sizeof(T) == 1)
        return std::is_signed_v<T> ? "Value was either too large or too small for a signed byte." : "Value was either too large or too small for an unsigned byte.";
    else if constexpr (sizeof(T) == 2)
        return std::is_signed_v<T> ? "Value was either too large or too small for an Int16." : "Value was either too large or too small for a UInt16.";
    else if constexpr (sizeof(T) == 4)
        return std::is_signed_v<T> ? "Value was either too large or too small for an Int32." : "Value was either too large or too small for a UInt32.";
    else
        return std::is_signed_v<T> ? "Value was either too large or too small for an Int64." : "Value was either too large or too small for a UInt64.";
}

template<class T>
OrvaneString* ToStringOf(T* self) { return System::Number_ToString(*self, nullptr); }
template<class T>
OrvaneString* ToStringWithFormat(T* self, OrvaneString* format) { return System::Number_ToString(*self, format); }
// Unlike the == operator, NaN equals NaN here, in line with CompareToValue returning 0 for that
// pair. For integers the second half is constant false.
template<class T>
bool EqualsValue(T* self, T other) { return *self == other || (std::is_floating_point_v<T> && *self != *self && other != other); }
// Compares instead of subtracting, so distant values such as the smallest int32_t and 1 cannot
// overflow.
template<class T>
int32_t CompareToValue(T* self, T other)
{
    if (*self < other)
        return -1;
    if (*self > other)
        return 1;
    if (*self == other)
        return 0;
    // NaN sorts before every other value and equals itself.
    const bool selfNaN = *self != *self;
    // Reaching this point takes at least one NaN, since the three tests above all fail only then.
    // NaN against 1.0 gives -1, and 1.0 against NaN gives 1.
    const bool otherNaN = other != other;
    return selfNaN == otherNaN ? 0 : (selfNaN ? -1 : 1);
}
template<class T>
int32_t HashOf(T* self)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        // 0.0 and -0.0 are equal but differ in their sign bit, so both must hash to 0.
        if (*self == 0)
            return 0;
    }
    // Starting from zero clears the bytes that a narrower T does not fill. On a little-endian
    // machine types of up to four bytes hash to their own bits, int32_t 5 to 5, while an
    // eight-byte value has its halves combined: 0x100000002 gives 3.
    uint64_t bits = 0;
    std::memcpy(&bits, self, sizeof(T));
    return static_cast<int32_t>(bits ^ (bits >> 32));
}

// Gives each numeric class the same method set. The two ToString entries share a name and differ
// only in the format parameter.
template<class T>
void DescribeNumber(OrvaneClassBuilder& builder)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassSerializable);
    ORVANE_METHOD("ToString", &ToStringOf<T>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &ToStringWithFormat<T>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &EqualsValue<T>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CompareTo", &CompareToValue<T>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHashCode", &HashOf<T>, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Parse", &System::Number_Parse<T>, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryParse", &System::Number_TryParse<T>, kOrvaneStatic, kOrvaneNotVirtual);
}

// Case mapping and classification over the C library's Unicode tables.
locale_t UnicodeLocale()
{
    // Created once on first use and kept for the life of the process. Only character types are
    // covered, and the global locale is neither read nor changed. newlocale returns null when the
    // system lacks this locale, so callers must test for that.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Without the locale the ASCII test also sees characters from 0x80 up, so it must reject them
// itself. A character outside the 16-bit range comes in as two surrogates, each judged alone.
template<class AsciiTest, class UnicodeTest>
bool Classify(char16_t c, AsciiTest ascii, UnicodeTest unicode)
{
    if (c < 0x80 || UnicodeLocale() == static_cast<locale_t>(nullptr))
        return ascii(c);
    return unicode(static_cast<wint_t>(c), UnicodeLocale()) != 0;
}

OrvaneString* Boolean_ToStringOf(bool* self) { return System::Boolean_ToString(*self); }
OrvaneString* Char_ToStringOf(char16_t* self) { return OrvaneNewString(self, 1); }
}

namespace System
{
template<class T>
OrvaneString* Number_ToString(T value, OrvaneString* format)
{
    const std::optional<std::string> text = FormatNumber(value, FormatText(format));
    // RaiseNew must not return, because text is dereferenced right after it.
    if (!text)
        RaiseNew<FormatException>("Format specifier was invalid.");
    return OrvaneNewString(text->data(), text->size());
}

// Each failure has its own exception: ArgumentNullException for null, OverflowException with a
// message naming the type for a value out of range, FormatException for any other result.
template<class T>
T Number_Parse(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("s");
    T value {};
    switch (ParseNumber(OrvaneStringToUTF8(text), value))
    {
    case OrvaneParseResult::kOk:
        return value;
    case OrvaneParseResult::kOverflow:
        RaiseNew<OverflowException>(OverflowMessage<T>());
    default:
        RaiseNew<FormatException>("Input string was not in a correct format.");
    }
}

// Null text is an ordinary failure here, not an exception. The caller's result may be null;
// otherwise it is written on failure too, with zero.
template<class T>
bool Number_TryParse(OrvaneString* text, T* result)
{
    T value {};
    const bool parsed = text != nullptr && ParseNumber(OrvaneStringToUTF8(text), value) == OrvaneParseResult::kOk;
    if (result != nullptr)
        *result = parsed ? value : T {};
    return parsed;
}

// The templates are defined in this source file, so other files can link only against the types
// instantiated here. A further numeric type needs its own line below.
#define ORVANE_NUMBER_INSTANCES(T)                                      \
    template OrvaneString* Number_ToString<T>(T, OrvaneString*);       \
    template T Number_Parse<T>(OrvaneString*);                          \
    template bool Number_TryParse<T>(OrvaneString*, T*);
ORVANE_NUMBER_INSTANCES(int8_t)
ORVANE_NUMBER_INSTANCES(uint8_t)
ORVANE_NUMBER_INSTANCES(int16_t)
ORVANE_NUMBER_INSTANCES(uint16_t)
ORVANE_NUMBER_INSTANCES(int32_t)
ORVANE_NUMBER_INSTANCES(uint32_t)
ORVANE_NUMBER_INSTANCES(int64_t)
ORVANE_NUMBER_INSTANCES(uint64_t)
ORVANE_NUMBER_INSTANCES(float)
ORVANE_NUMBER_INSTANCES(double)
#undef ORVANE_NUMBER_INSTANCES

OrvaneString* Boolean_ToString(bool value) { return OrvaneNewString(value ? "True" : "False"); }

// Null raises ArgumentNullException, and text that the parser does not accept raises
// FormatException.
bool Boolean_Parse(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("value");
    bool value = false;
    if (OrvaneParseBoolean(OrvaneStringToUTF8(text), value) != OrvaneParseResult::kOk)
        RaiseNew<FormatException>("String was not recognized as a valid Boolean.");
    return value;
}

// Null text returns false and stores false, without reaching the parser.
bool Boolean_TryParse(OrvaneString* text, bool* result)
{
    bool value = false;
    const bool parsed = text != nullptr && OrvaneParseBoolean(OrvaneStringToUTF8(text), value) == OrvaneParseResult::kOk;
    if (result != nullptr)
        *result = value;
    return parsed;
}

// Returns null for a null box and for types without a primitive text, leaving the fallback to the
// caller; Object_ToString then uses the class name. An invalid number format still raises
// FormatException from Number_ToString.
OrvaneString* Primitive_FormatBoxed(OrvaneObject* boxed, OrvaneString* format)
{
    if (boxed == nullptr)
        return nullptr;
    // A string is an object in its own right with no boxed payload, so it is returned itself,
    // without a copy.
    if (boxed->klass == OrvaneClassOf<OrvaneString>())
        return static_cast<OrvaneString*>(boxed);
    // Must come before the switch, so that an enum is formatted by Enum_FormatBoxed and not as a
    // bare number.
    if (boxed->klass->isEnum)
        return Enum_FormatBoxed(boxed, format);
    // The value lies directly behind the object header. The kind decides how many bytes are read
    // from there, so each case must match the C++ type registered for it. Boolean and Char ignore
    // the format.
    void* payload = boxed + 1;
    switch (boxed->klass->byValue.kind)
    {
    case kOrvaneTypeBoolean: return Boolean_ToString(*static_cast<bool*>(payload));
    case kOrvaneTypeChar: return OrvaneNewString(static_cast<char16_t*>(payload), 1);
    case kOrvaneTypeSByte: return Number_ToString(*static_cast<int8_t*>(payload), format);
    case kOrvaneTypeByte: return Number_ToString(*static_cast<uint8_t*>(payload), format);
    case kOrvaneTypeInt16: return Number_ToString(*static_cast<int16_t*>(payload), format);
    case kOrvaneTypeUInt16: return Number_ToString(*static_cast<uint16_t*>(payload), format);
    case kOrvaneTypeInt32: return Number_ToString(*static_cast<int32_t*>(payload), format);
    case kOrvaneTypeUInt32: return Number_ToString(*static_cast<uint32_t*>(payload), format);
    case kOrvaneTypeInt64: return Number_ToString(*static_cast<int64_t*>(payload), format);
    case kOrvaneTypeUInt64: return Number_ToString(*static_cast<uint64_t*>(payload), format);
    case kOrvaneTypeSingle: return Number_ToString(*static_cast<float*>(payload), format);
    case kOrvaneTypeDouble: return Number_ToString(*static_cast<double*>(payload), format);
    default: return nullptr;
    }
}

// Uses fixed ranges instead of the locale, so the answer is the same on every system. The range
// from tab to carriage return also takes in line feed, vertical tab and form feed; 0x200B, just
// past the 0x2000 range, does not count.
bool Char_IsWhiteSpace(char16_t c)
{
    if (c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x1680)
        return true;
    return (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool Char_IsDigit(char16_t c) { return Classify(c, [](char16_t a) { return a >= u'0' && a <= u'9'; }, iswdigit_l); }
bool Char_IsLetter(char16_t c) { return Classify(c, IsAsciiLetter, iswalpha_l); }
// Tests each class separately, so both follow the same ASCII or locale choice made in Classify.
bool Char_IsLetterOrDigit(char16_t c) { return Char_IsLetter(c) || Char_IsDigit(c); }
bool Char_IsUpper(char16_t c) { return Classify(c, [](char16_t a) { return a >= u'A' && a <= u'Z'; }, iswupper_l); }
bool Char_IsLower(char16_t c) { return Classify(c, [](char16_t a) { return a >= u'a' && a <= u'z'; }, iswlower_l); }

// ASCII letters are 32 apart, so "a" (97) becomes "A" (65). Without the locale other characters
// come back unchanged.
char16_t Char_ToUpperInvariant(char16_t c)
{
    if (c < 0x80 || UnicodeLocale() == static_cast<locale_t>(nullptr))
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    const wint_t mapped = towupper_l(static_cast<wint_t>(c), UnicodeLocale());
    // A mapping beyond 0xFFFF would be cut off in a char16_t, so the character is kept as it is.
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}

// Mirrors Char_ToUpperInvariant with the same fallback and the same limit, adding 32 for ASCII
// capitals.
char16_t Char_ToLowerInvariant(char16_t c)
{
    if (c < 0x80 || UnicodeLocale() == static_cast<locale_t>(nullptr))
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    const wint_t mapped = towlower_l(static_cast<wint_t>(c), UnicodeLocale());
    return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : c;
}
}

// ToString goes through an adapter, because instance methods take a pointer to the value while
// Boolean_ToString takes the value itself.
ORVANE_CLASS(bool, "System", "Boolean", "mscorlib.dll", System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassSerializable);
    ORVANE_METHOD("ToString", &Boolean_ToStringOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Parse", &System::Boolean_Parse, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryParse", &System::Boolean_TryParse, kOrvaneStatic, kOrvaneNotVirtual);
}

// Only ToString works on an instance; the tests and case mappings are static and take the
// character as an argument.
ORVANE_CLASS(char16_t, "System", "Char", "mscorlib.dll", System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed | kOrvaneClassSerializable);
    ORVANE_METHOD("ToString", &Char_ToStringOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("IsWhiteSpace", &System::Char_IsWhiteSpace, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsDigit", &System::Char_IsDigit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLetter", &System::Char_IsLetter, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLetterOrDigit", &System::Char_IsLetterOrDigit, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsUpper", &System::Char_IsUpper, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsLower", &System::Char_IsLower, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ToUpperInvariant", &System::Char_ToUpperInvariant, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ToLowerInvariant", &System::Char_ToLowerInvariant, kOrvaneStatic, kOrvaneNotVirtual);
}

// int8_t is the signed SByte and uint8_t is Byte; swapping them would change both the parsing
// limits and the overflow message.
ORVANE_CLASS(int8_t, "System", "SByte", "mscorlib.dll", System::ValueType) { DescribeNumber<int8_t>(builder); }
ORVANE_CLASS(uint8_t, "System", "Byte", "mscorlib.dll", System::ValueType) { DescribeNumber<uint8_t>(builder); }
ORVANE_CLASS(int16_t, "System", "Int16", "mscorlib.dll", System::ValueType) { DescribeNumber<int16_t>(builder); }
ORVANE_CLASS(uint16_t, "System", "UInt16", "mscorlib.dll", System::ValueType) { DescribeNumber<uint16_t>(builder); }
ORVANE_CLASS(int32_t, "System", "Int32", "mscorlib.dll", System::ValueType) { DescribeNumber<int32_t>(builder); }
ORVANE_CLASS(uint32_t, "System", "UInt32", "mscorlib.dll", System::ValueType) { DescribeNumber<uint32_t>(builder); }
ORVANE_CLASS(int64_t, "System", "Int64", "mscorlib.dll", System::ValueType) { DescribeNumber<int64_t>(builder); }
ORVANE_CLASS(uint64_t, "System", "UInt64", "mscorlib.dll", System::ValueType) { DescribeNumber<uint64_t>(builder); }
ORVANE_CLASS(float, "System", "Single", "mscorlib.dll", System::ValueType) { DescribeNumber<float>(builder); }
ORVANE_CLASS(double, "System", "Double", "mscorlib.dll", System::ValueType) { DescribeNumber<double>(builder); }
