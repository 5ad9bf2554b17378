/*
 * Turns enum values into text and back using the constants registered as literal static fields.
 * Stored values are widened to int64_t by ReadInteger, so naming, flag splitting and parsing work
 * on one type whatever the enum's underlying integer. ForEachConstant is the shared walk over the
 * constants in field order, and that order decides which name wins when several fit. Functions
 * that take a Type go through EnumClassOf, which raises for null or for a class that is not an
 * enum.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"

#include <cstring>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"

namespace
{
// Signed kinds are sign-extended and unsigned ones zero-extended: the byte FF reads as -1 for
// SByte and 255 for Byte. A UInt64 keeps its bits, so values from 2^63 up come out negative.
int64_t ReadInteger(const void* address, int32_t kind)
{
    switch (kind)
    {
    case kOrvaneTypeSByte: return *static_cast<const int8_t*>(address);
    case kOrvaneTypeByte: return *static_cast<const uint8_t*>(address);
    case kOrvaneTypeInt16: return *static_cast<const int16_t*>(address);
    case kOrvaneTypeUInt16: return *static_cast<const uint16_t*>(address);
    case kOrvaneTypeInt32: return *static_cast<const int32_t*>(address);
    case kOrvaneTypeUInt32: return *static_cast<const uint32_t*>(address);
    case kOrvaneTypeInt64:
    case kOrvaneTypeUInt64: return *static_cast<const int64_t*>(address);
    default: return 0;
    }
}

// An enum with no recorded base type is taken as Int32; the size of 4 in Enum_FormatBoxed follows
// the same default.
int32_t BaseKind(const OrvaneClass* enumClass) { return enumClass->enumBaseType != nullptr ? enumClass->enumBaseType->kind : kOrvaneTypeInt32; }

template<class Visit>
void ForEachConstant(const OrvaneClass* enumClass, Visit visit)
{
    for (int32_t i = 0; i < enumClass->fieldCount; ++i)
    {
        const OrvaneField& field = enumClass->fields[i];
        if ((field.flags & kOrvaneFieldLiteral) != 0 && field.staticAddress != nullptr)
            visit(field.name, ReadInteger(field.staticAddress, BaseKind(enumClass)));
    }
}

bool IsFlags(const OrvaneClass* enumClass)
{
    for (int32_t i = 0; i < enumClass->attributeCount; ++i)
    {
        if (enumClass->attributes[i] == OrvaneClassOf<System::FlagsAttribute>())
            return true;
    }
    return false;
}

// "A, B" when the value is exactly a union of constants, else empty.
std::string FlagsText(const OrvaneClass* enumClass, int64_t value)
{
    std::string text;
    uint64_t rest = static_cast<uint64_t>(value);
    const char* zeroName = nullptr;
    ForEachConstant(enumClass, [&](const char* name, int64_t constant) {
        const uint64_t bits = static_cast<uint64_t>(constant);
        // A nonzero constant counts when all its bits are in the value and at least one is not yet
        // named. With A=1, B=2, AB=3, C=4 in that order, 7 gives "A, B, C"; with AB first it gives
        // "AB, C".
        if (bits == 0)
            zeroName = name;
        else if ((static_cast<uint64_t>(value) & bits) == bits && (rest & bits) != 0)
        {
            text += (text.empty() ? "" : ", ") + std::string(name);
            rest &= ~bits;
        }
    });
    if (value == 0)
        return zeroName != nullptr ? zeroName : "";
    // Leftover bits mean no exact union: with only A=1 and B=2, the value 5 leaves 4 over and
    // gives an empty string.
    return rest == 0 ? text : "";
}

OrvaneString* Text(const std::string& text) { return OrvaneNewString(text.data(), text.size()); }

OrvaneClass* EnumClassOf(System::Type* enumType)
{
    if (enumType == nullptr)
        OrvaneRaiseArgumentNull("enumType");
    OrvaneClass* klass = enumType->_impl->klass;
    if (!klass->isEnum)
        System::RaiseArgumentWithParameter("Type provided must be an Enum.", "enumType");
    return klass;
}

OrvaneObject* BoxConstant(OrvaneClass* enumClass, int64_t value) { return OrvaneBox(enumClass, &value); }

std::string Trimmed(std::string text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool SameName(const std::string& a, const char* b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    // The length test stops a prefix from matching, as strncasecmp looks at no more than a.size()
    // characters.
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

OrvaneString* Enum_ToStringOf(OrvaneObject* self) { return System::Enum_FormatBoxed(self, nullptr); }
OrvaneString* Enum_GetNameOf(System::Type* enumType, OrvaneObject* value) { return System::Enum_GetName(EnumClassOf(enumType), System::Enum_ToInt64(value)); }
}

namespace System
{
int64_t Enum_ToInt64(OrvaneObject* boxed)
{
    if (boxed == nullptr)
        OrvaneRaiseArgumentNull("value");
    const int32_t kind = boxed->klass->isEnum ? BaseKind(boxed->klass) : boxed->klass->byValue.kind;
    // The range test needs the integer kinds to be numbered in one run from SByte to UInt64.
    if (kind < kOrvaneTypeSByte || kind > kOrvaneTypeUInt64)
        RaiseArgumentWithParameter("The value passed in must be an enum base or an underlying type for an enum.", "value");
    // The value sits right behind the object header, which is what boxed + 1 skips.
    return ReadInteger(boxed + 1, kind);
}

OrvaneString* Enum_GetName(OrvaneClass* enumClass, int64_t value)
{
    const char* found = nullptr;
    ForEachConstant(enumClass, [&](const char* name, int64_t constant) {
        // The walk cannot be stopped early, so the test on found keeps the first of several
        // constants with the same value.
        if (found == nullptr && constant == value)
            found = name;
    });
    return found != nullptr ? OrvaneNewString(found) : nullptr;
}

OrvaneString* Enum_FormatBoxed(OrvaneObject* boxed, OrvaneString* format)
{
    const int64_t value = Enum_ToInt64(boxed);
    const std::string letter = format != nullptr ? OrvaneStringToUTF8(format) : std::string("G");
    const int32_t size = boxed->klass->enumBaseType != nullptr ? boxed->klass->enumBaseType->klass->valueSize : 4;
    if (letter == "D" || letter == "d")
        return Number_ToString(value);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    // Masking drops the sign extension: an Int32-based -1 becomes FFFFFFFF with format X8, and a
    // Byte-based 5 becomes 05 with X2. Size 8 is handled apart because shifting a 64-bit value by
    // 64 is undefined.
    if (letter == "X" || letter == "x")
        return Number_ToString(static_cast<uint64_t>(static_cast<uint64_t>(value) & (size >= 8 ? ~0ull : (1ull << (size * 8)) - 1)), OrvaneNewString(("X" + std::to_string(size * 2)).c_str()));
#pragma GCC diagnostic pop
    if (letter != "G" && letter != "g" && letter != "F" && letter != "f" && !letter.empty())
        RaiseNew<FormatException>("Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
    // An exact name comes first, so a constant defined as a combination prints its own name rather
    // than its parts.
    if (OrvaneString* name = Enum_GetName(boxed->klass, value))
        return name;
    if (IsFlags(boxed->klass) || letter == "F" || letter == "f")
    {
        const std::string flags = FlagsText(boxed->klass, value);
        if (!flags.empty())
            return Text(flags);
    }
    return Number_ToString(value);
}

OrvaneObject* Enum_Parse(Type* enumType, OrvaneString* text, bool ignoreCase)
{
    OrvaneClass* enumClass = EnumClassOf(enumType);
    if (text == nullptr)
        OrvaneRaiseArgumentNull("value");
    const std::string whole = Trimmed(OrvaneStringToUTF8(text));
    int64_t number = 0;
    // Text starting with a sign or digit is tried as a number first and is not checked against the
    // constants, so "42" is accepted even when no constant has that value. If the number does not
    // parse, the text is treated as names.
    if (!whole.empty() && (whole[0] == '-' || whole[0] == '+' || (whole[0] >= '0' && whole[0] <= '9')) &&
        Number_TryParse(OrvaneNewString(whole.c_str()), &number))
        return BoxConstant(enumClass, number);
    int64_t value = 0;
    size_t start = 0;
    // The <= lets an empty text, or the empty piece after a trailing comma, reach the lookup and
    // raise. For "A,B" start goes 0, 2, 4 and the loop ends past size 3.
    while (start <= whole.size())
    {
        const size_t comma = std::min(whole.find(',', start), whole.size());
        const std::string name = Trimmed(whole.substr(start, comma - start));
        bool found = false;
        ForEachConstant(enumClass, [&](const char* constantName, int64_t constant) {
            if (!found && SameName(name, constantName, ignoreCase))
            {
                value |= constant;
                found = true;
            }
        });
        if (!found)
        {
            const std::string message = "Requested value '" + whole + "' was not found.";
            RaiseNew<ArgumentException>(message.c_str());
        }
        start = comma + 1;
    }
    return BoxConstant(enumClass, value);
}

bool Enum_IsDefined(Type* enumType, OrvaneObject* value)
{
    OrvaneClass* enumClass = EnumClassOf(enumType);
    // A string is looked up as a name, case-sensitively and untrimmed; anything else, null
    // included, goes to Enum_ToInt64, which raises if it is not an integer or enum.
    if (value != nullptr && value->klass == OrvaneClassOf<OrvaneString>())
    {
        const std::string name = OrvaneStringToUTF8(static_cast<OrvaneString*>(value));
        bool found = false;
        ForEachConstant(enumClass, [&](const char* constantName, int64_t) { found = found || name == constantName; });
        return found;
    }
    return Enum_GetName(enumClass, Enum_ToInt64(value)) != nullptr;
}
}

ORVANE_CLASS(System::FlagsAttribute, "System", "FlagsAttribute", "mscorlib.dll", System::Attribute) {}

ORVANE_CLASS(System::Enum, "System", "Enum", "mscorlib.dll", System::ValueType)
{
    builder.Abstract();
    ORVANE_METHOD("ToString", &Enum_ToStringOf, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetName", &Enum_GetNameOf, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Parse", &System::Enum_Parse, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("IsDefined", &System::Enum_IsDefined, kOrvaneStatic, kOrvaneNotVirtual);
}
