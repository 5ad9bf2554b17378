/*
 * Converts GUIDs between fields, text and byte arrays, and creates random ones. Text passes
 * through 16 bytes in reading order: TryParseView trims and picks the form, ParseDigits fills the
 * bytes and FromTextOrderBytes builds the fields, while Format goes the other way through
 * TextOrderBytes. The managed byte-array form skips that step and copies the struct's memory
 * directly, so its first eight bytes come in a different order. NewGuid draws from a generator
 * kept per thread.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Guid.h"

#include <cstring>
#include <random>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
using System::Guid;

// The 16 bytes in the order the text shows them.
void TextOrderBytes(const Guid& guid, uint8_t out[16])
{
    // Shifting from the top byte down makes the result independent of memory order: _a =
    // 0x0f8fad5b gives 0f, 8f, ad, 5b.
    const uint32_t a = static_cast<uint32_t>(guid._a);
    const uint16_t b = static_cast<uint16_t>(guid._b);
    const uint16_t c = static_cast<uint16_t>(guid._c);
    const uint8_t bytes[16] = { uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a), uint8_t(b >> 8), uint8_t(b), uint8_t(c >> 8),
        uint8_t(c), guid._d, guid._e, guid._f, guid._g, guid._h, guid._i, guid._j, guid._k };
    std::memcpy(out, bytes, 16);
}

Guid FromTextOrderBytes(const uint8_t bytes[16])
{
    Guid guid {};
    // Bytes are widened to uint32_t before the shift, since a first byte of 0x80 or more moved up
    // by 24 would not fit a signed int.
    guid._a = static_cast<int32_t>(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]);
    guid._b = static_cast<int16_t>(bytes[4] << 8 | bytes[5]);
    guid._c = static_cast<int16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(&guid._d, bytes + 8, 8);
    return guid;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Reads the 32 digits of the "N" form with the dashes of "D" at 8, 13, 18 and 23 when `dashed`.
bool ParseDigits(std::u16string_view text, bool dashed, uint8_t bytes[16])
{
    // This check bounds the writes below: 36 characters less 4 dashes, or 32 plain ones, leave
    // exactly 32 digits for 16 bytes.
    if (text.size() != (dashed ? 36u : 32u))
        return false;
    size_t digit = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (dashed && (i == 8 || i == 13 || i == 18 || i == 23))
        {
            if (text[i] != u'-')
                return false;
            continue;
        }
        const int value = HexValue(text[i]);
        if (value < 0)
            return false;
        // An even digit sets the high half and overwrites whatever the byte held; the odd digit is
        // merged in. For "5b", 5 gives 0x50, then 0x50 | 0xb gives 0x5b.
        bytes[digit / 2] = static_cast<uint8_t>(digit % 2 == 0 ? value << 4 : bytes[digit / 2] | value);
        ++digit;
    }
    return true;
}

bool TryParseView(std::u16string_view text, Guid& result)
{
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    uint8_t bytes[16];
    // Brackets count only as a matching pair around the 36-character dashed form. A mismatched
    // pair, or 32 plain digits in braces (34 characters), falls through to ParseDigits and fails
    // its length check.
    const bool braced = text.size() == 38 && ((text.front() == u'{' && text.back() == u'}') || (text.front() == u'(' && text.back() == u')'));
    const bool parsed = braced ? ParseDigits(text.substr(1, 36), true, bytes) : ParseDigits(text, text.size() == 36, bytes);
    if (parsed)
        result = FromTextOrderBytes(bytes);
    return parsed;
}

std::string Format(const Guid& guid, char form)
{
    static const char kDigits[] = "0123456789abcdef";
    uint8_t bytes[16];
    TextOrderBytes(guid, bytes);
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        // The index counts bytes, not characters: dashes before bytes 4, 6, 8 and 10 land at text
        // positions 8, 13, 18 and 23.
        if (form != 'N' && (i == 4 || i == 6 || i == 8 || i == 10))
            text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    if (form == 'B')
        return "{" + text + "}";
    if (form == 'P')
        return "(" + text + ")";
    return text;
}

std::mt19937_64& Generator()
{
    // Seeded once per thread on first use, with two draws filling the upper and lower halves of
    // the seed. Being thread-local, it needs no lock.
    thread_local std::mt19937_64 generator([] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device();
    }());
    return generator;
}

bool Guid_EqualsObject(Guid* self, OrvaneObject* other)
{
    // A boxed value follows its object header directly, hence other + 1. The class test has to
    // come first, as the cast would otherwise read unrelated memory as a Guid.
    return other != nullptr && other->klass == OrvaneClassOf<Guid>() && self->Equals(*reinterpret_cast<Guid*>(other + 1));
}
}

namespace System
{
Guid Guid::Empty {};

Guid Guid::NewGuid()
{
    uint8_t bytes[16];
    const uint64_t high = Generator()();
    const uint64_t low = Generator()();
    std::memcpy(bytes, &high, 8);
    std::memcpy(bytes + 8, &low, 8);
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);      // version 4: random
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);      // the standard variant
    // The bytes are in text order, so byte 6 opens the third group and byte 8 the fourth. A random
    // 0xd9 in byte 6 became 0x49, and 0xe5 in byte 8 became 0xa5.
    return FromTextOrderBytes(bytes);
}

Guid Guid::Parse(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("input");
    Guid result {};
    if (!TryParseView(String_View(text), result))
        RaiseNew<FormatException>("Unrecognized Guid format.");
    return result;
}

bool Guid::TryParse(OrvaneString* text, Guid* result)
{
    Guid parsed {};
    // Null counts as a plain failure and is tested before String_View runs. Parsing goes to a
    // local, so the caller receives either the full value or all zeros.
    const bool ok = text != nullptr && TryParseView(String_View(text), parsed);
    *result = ok ? parsed : Guid {};
    return ok;
}

void Guid::ctorBytes(OrvaneArrayOf<uint8_t>* bytes)
{
    if (bytes == nullptr)
        OrvaneRaiseArgumentNull("b");
    if (bytes->length != 16)
        RaiseArgumentWithParameter("Byte array for GUID must be exactly 16 bytes long.", "b");
    // The first three fields are stored little-endian, the last eight bytes as they are.
    std::memcpy(this, bytes->Elements(), 16);
}

OrvaneString* Guid::ToString() const { return OrvaneNewString(Format(*this, 'D').c_str()); }

OrvaneString* Guid::ToStringFormat(OrvaneString* format) const
{
    const std::u16string_view view = String_View(format);
    if (view.empty())
        return ToString();
    const char16_t letter = view.size() == 1 ? Char_ToUpperInvariant(view[0]) : u'?';
    if (letter != u'D' && letter != u'N' && letter != u'B' && letter != u'P')
        RaiseNew<FormatException>("Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\" or \"b\".");
    return OrvaneNewString(Format(*this, static_cast<char>(letter)).c_str());
}

OrvaneArrayOf<uint8_t>* Guid::ToByteArray() const
{
    OrvaneArrayOf<uint8_t>* bytes = OrvaneNewArrayOf<uint8_t>(16);
    std::memcpy(bytes->Elements(), this, 16);
    return bytes;
}

// Comparing raw bytes works because the fields' 4 + 2 + 2 + 8 bytes fill all 16, leaving no
// padding with stray contents.
bool Guid::Equals(Guid other) const { return std::memcmp(this, &other, sizeof(Guid)) == 0; }

int32_t Guid::GetHashCode() const
{
    // _c is cast to unsigned so that a negative value does not sign-extend over the half holding
    // _b. Only _a, _b, _c, _f and _k take part, so GUIDs that differ elsewhere share a hash and
    // Equals must tell them apart.
    return _a ^ ((int32_t(_b) << 16) | uint16_t(_c)) ^ ((int32_t(_f) << 24) | _k);
}
}

ORVANE_CLASS(System::Guid, "System", "Guid", "mscorlib.dll", System::ValueType)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(_a, kOrvaneFieldPrivate);
    ORVANE_FIELD(_b, kOrvaneFieldPrivate);
    ORVANE_FIELD(_c, kOrvaneFieldPrivate);
    ORVANE_FIELD(_d, kOrvaneFieldPrivate);
    ORVANE_FIELD(_e, kOrvaneFieldPrivate);
    ORVANE_FIELD(_f, kOrvaneFieldPrivate);
    ORVANE_FIELD(_g, kOrvaneFieldPrivate);
    ORVANE_FIELD(_h, kOrvaneFieldPrivate);
    ORVANE_FIELD(_i, kOrvaneFieldPrivate);
    ORVANE_FIELD(_j, kOrvaneFieldPrivate);
    ORVANE_FIELD(_k, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(Empty, kOrvaneFieldPublic | kOrvaneFieldReadOnly);
    ORVANE_METHOD(".ctor", &System::Guid::ctorString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &System::Guid::ctorBytes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("NewGuid", &System::Guid::NewGuid, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Parse", &System::Guid::Parse, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryParse", &System::Guid::TryParse, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &System::Guid::ToString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &System::Guid::ToStringFormat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToByteArray", &System::Guid::ToByteArray, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &System::Guid::Equals, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Equals", &Guid_EqualsObject, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetHashCode", &System::Guid::GetHashCode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Equality", &System::Guid::op_Equality, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Inequality", &System::Guid::op_Inequality, kOrvaneStatic, kOrvaneNotVirtual);
}
