/*
 * Converts between UTF-16 strings and bytes for five code pages and hands out one shared encoding
 * object for each. A lookup by name or code page ends in ForCodePage, which creates the object on
 * first use and keeps it in s_Instances. The conversion methods check their arguments, read
 * _codePage from the object and pass it to Encode or Decode, so the code page and not the class
 * picks the algorithm. Results are built in C++ strings first and then copied into managed arrays
 * or strings. The block at the end registers the classes, the cache fields and the methods with
 * the runtime.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/Encoding.h"

#include <cstring>
#include <iterator>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Threading/Interlocked.h"

namespace
{
using System::Text::Encoding;

constexpr int32_t kUTF8 = 65001;
constexpr int32_t kUTF16LE = 1200;
constexpr int32_t kUTF16BE = 1201;
constexpr int32_t kASCII = 20127;
constexpr int32_t kLatin1 = 28591;
constexpr char16_t kReplacement = 0xFFFD;

// Ties a code page to the name reported for it and to the names accepted for it.
struct Known
{
    int32_t codePage;
    const char* webName;
    // Lower case, because GetEncoding lowers the wanted name before comparing. The list ends at
    // nullptr, so an entry has room for five aliases at most.
    const char* aliases[6];
};

const Known kKnown[] = {
    { kUTF8, "utf-8", { "utf-8", "utf8", "unicode-1-1-utf-8", "unicode-2-0-utf-8", "x-unicode20utf8", nullptr } },
    { kUTF16LE, "utf-16", { "utf-16", "utf-16le", "unicode", "ucs-2", "iso-10646-ucs-2", nullptr } },
    { kUTF16BE, "utf-16BE", { "utf-16be", "unicodefffe", nullptr } },
    { kASCII, "us-ascii", { "us-ascii", "ascii", "us", "ansi_x3.4-1968", "iso646-us", nullptr } },
    { kLatin1, "iso-8859-1", { "iso-8859-1", "latin1", "l1", "iso_8859-1", "cp819", nullptr } },
};

// Cached instances, one per encoding; statics are roots.
Encoding* s_Instances[5];

// Returns nullptr for a code page outside the table, which get_WebName turns into an empty string.
const Known* FindKnown(int32_t codePage)
{
    for (const Known& known : kKnown)
    {
        if (known.codePage == codePage)
            return &known;
    }
    return nullptr;
}

// Creates the object for a slot on first use without a lock. Threads may race to make one, but the
// compare-exchange lets a single object into the slot and all of them return that one, so
// encodings can be compared by pointer.
template<class E>
Encoding* Instance(int32_t slot, int32_t codePage)
{
    Encoding*& cell = s_Instances[slot];
    // Exchanging null for null changes nothing, so this serves as an atomic read of the slot.
    if (Encoding* existing = System::Threading::Interlocked::CompareExchangeReference<Encoding>(cell, nullptr, nullptr))
        return existing;
    Encoding* made = OrvaneNew<E>();
    // Set before the object is published below, so that another thread cannot pick it up without
    // its code page.
    made->_codePage = codePage;
    Encoding* previous = System::Threading::Interlocked::CompareExchangeReference<Encoding>(cell, made, nullptr);
    // A non-null previous value means another thread published first; the object made here is then
    // dropped.
    return previous != nullptr ? previous : made;
}

// The slot numbers must stay distinct, fit s_Instances and follow the order of kInstanceNames in
// the registration below. Both UTF-16 byte orders use UnicodeEncoding and differ in their code
// page alone.
Encoding* ForCodePage(int32_t codePage)
{
    switch (codePage)
    {
        case kUTF8: return Instance<System::Text::UTF8Encoding>(0, kUTF8);
        case kUTF16LE: return Instance<System::Text::UnicodeEncoding>(1, kUTF16LE);
        case kUTF16BE: return Instance<System::Text::UnicodeEncoding>(2, kUTF16BE);
        case kASCII: return Instance<System::Text::ASCIIEncoding>(3, kASCII);
        case kLatin1: return Instance<System::Text::Latin1Encoding>(4, kLatin1);
        default: return nullptr;
    }
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string EncodeUTF8(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        uint32_t code = text[i];
        // Joins a surrogate pair and steps over its second half. D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. The bounds test comes first, so a high surrogate at the end of
        // the text falls through to the replacement.
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]))
            code = kReplacement;
        // The number of bytes follows from the size of the code point. U+00E9 takes two: 0xC0 | 3
        // = C3 and 0x80 | 0x29 = A9.
        if (code < 0x80)
            bytes += static_cast<char>(code);
        else if (code < 0x800)
            bytes += { static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F)) };
        else if (code < 0x10000)
            bytes += { static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F)) };
        else
            bytes += { static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F)) };
    }
    return bytes;
}

// One code point from a UTF-8 sequence at `bytes[i]`; a malformed or overlong sequence yields
// U+FFFD for its first byte and resumes after it.
uint32_t DecodeUTF8Point(const uint8_t* bytes, size_t count, size_t& i)
{
    // Steps past the lead byte at once, so every failure return below leaves i on the byte after
    // it.
    const uint8_t lead = bytes[i++];
    if (lead < 0x80)
        return lead;
    const int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    // Also keeps the loop below from reading past the end when the sequence is cut short.
    if (extra < 0 || i + static_cast<size_t>(extra) > count)
        return kReplacement;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
    uint32_t code = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k)
    {
        // A continuation byte has 10 as its top two bits. Nothing has been consumed beyond the
        // lead yet, so a byte that fails here is decoded again as a possible lead.
        if ((bytes[i + k] & 0xC0) != 0x80)
            return kReplacement;
        code = code << 6 | (bytes[i + k] & 0x3F);
    }
    // The smallest value that needs this length; anything below it is an overlong form. E0 80 80
    // gives 0, which is under 0x800.
    const uint32_t minimum = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return kReplacement;
    // The continuation bytes are consumed only once the whole sequence has been accepted.
    i += static_cast<size_t>(extra);
    return code;
}

// Each call of DecodeUTF8Point moves i by at least one byte, so the loop ends. A sequence gives no
// more UTF-16 units than it has bytes, so the reserved size is enough.
std::u16string DecodeUTF8(const uint8_t* bytes, size_t count)
{
    std::u16string text;
    text.reserve(count);
    for (size_t i = 0; i < count;)
    {
        const uint32_t code = DecodeUTF8Point(bytes, count, i);
        // Code points above 0xFFFF are split into a surrogate pair: 0x1F600 - 0x10000 = 0xF600,
        // whose upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
        if (code < 0x10000)
            text += static_cast<char16_t>(code);
        else
            text += { static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)) };
    }
    return text;
}

// Apart from UTF-8, the text is handled one UTF-16 unit at a time. A surrogate pair therefore
// becomes two question marks in ASCII or Latin-1.
std::string Encode(int32_t codePage, std::u16string_view text)
{
    if (codePage == kUTF8)
        return EncodeUTF8(text);
    std::string bytes;
    const bool wide = codePage == kUTF16LE || codePage == kUTF16BE;
    bytes.reserve(text.size() * (wide ? 2 : 1));
    for (char16_t c : text)
    {
        if (codePage == kUTF16LE)
            bytes += { static_cast<char>(c & 0xFF), static_cast<char>(c >> 8) };
        else if (codePage == kUTF16BE)
            bytes += { static_cast<char>(c >> 8), static_cast<char>(c & 0xFF) };
        else
            bytes += static_cast<char>(c <= (codePage == kASCII ? 0x7F : 0xFF) ? c : u'?');
    }
    return bytes;
}

std::u16string Decode(int32_t codePage, const uint8_t* bytes, size_t count)
{
    if (codePage == kUTF8)
        return DecodeUTF8(bytes, count);
    std::u16string text;
    if (codePage == kUTF16LE || codePage == kUTF16BE)
    {
        const bool little = codePage == kUTF16LE;
        // The condition i + 1 < count takes whole pairs and leaves an odd last byte to the check
        // after the loop, which adds one replacement character for it.
        for (size_t i = 0; i + 1 < count; i += 2)
            text += static_cast<char16_t>(little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]);
        if (count % 2 != 0)
            text += kReplacement;
        return text;
    }
    // A Latin-1 byte has the same number as its Unicode character, so it is just widened; ASCII
    // replaces bytes above 0x7F.
    for (size_t i = 0; i < count; ++i)
        text += static_cast<char16_t>(codePage == kASCII && bytes[i] > 0x7F ? u'?' : bytes[i]);
    return text;
}

OrvaneArrayOf<uint8_t>* ToByteArray(const std::string& bytes)
{
    OrvaneArrayOf<uint8_t>* array = OrvaneNewArrayOf<uint8_t>(static_cast<int64_t>(bytes.size()));
    std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// Raises the null reference exception before _codePage is read from a null receiver. The callers
// check their argument first, so a null argument is reported ahead of a null receiver.
Encoding* Checked(Encoding* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    return self;
}
}

namespace System::Text
{
Encoding* Encoding::get_UTF8() { return ForCodePage(kUTF8); }
Encoding* Encoding::get_Unicode() { return ForCodePage(kUTF16LE); }
Encoding* Encoding::get_BigEndianUnicode() { return ForCodePage(kUTF16BE); }
Encoding* Encoding::get_ASCII() { return ForCodePage(kASCII); }

Encoding* Encoding::GetEncoding(OrvaneString* name)
{
    if (name == nullptr)
        OrvaneRaiseArgumentNull("name");
    // The table holds lower-case names, so "UTF-16" is found as "utf-16". The message below uses
    // the name as the caller wrote it.
    const std::string wanted = OrvaneStringToUTF8(String_ToLowerInvariant(name));
    for (const Known& known : kKnown)
    {
        for (const char* const* alias = known.aliases; *alias != nullptr; ++alias)
        {
            if (wanted == *alias)
                return ForCodePage(known.codePage);
        }
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    const std::string message = "'" + OrvaneStringToUTF8(name) + "' is not a supported encoding name.";
#pragma GCC diagnostic pop
    // There is no return after this, so the raise must not come back; the same holds at the end of
    // GetEncodingCodePage.
    RaiseArgumentWithParameter(message.c_str(), "name");
}

Encoding* Encoding::GetEncodingCodePage(int32_t codePage)
{
    if (Encoding* encoding = ForCodePage(codePage))
        return encoding;
    // Separates numbers that cannot be a code page from those in range that have no encoding here:
    // 70000 is out of range, while 1252 is not supported.
    if (codePage < 0 || codePage > 65535)
        RaiseArgumentOutOfRange("codepage", "Valid values are between 0 and 65535, inclusive.");
    RaiseNew<NotSupportedException>("No data is available for encoding.");
}

OrvaneArrayOf<uint8_t>* Encoding::GetBytes(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("s");
    return ToByteArray(Encode(Checked(this)->_codePage, String_View(text)));
}

OrvaneArrayOf<uint8_t>* Encoding::GetBytesChars(OrvaneArrayOf<char16_t>* chars)
{
    if (chars == nullptr)
        OrvaneRaiseArgumentNull("chars");
    return ToByteArray(Encode(Checked(this)->_codePage, std::u16string_view(chars->Elements(), static_cast<size_t>(chars->length))));
}

// Encodes the whole text just to measure it, so it costs as much as GetBytes and agrees with the
// length of its result.
int32_t Encoding::GetByteCount(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("s");
    return static_cast<int32_t>(Encode(Checked(this)->_codePage, String_View(text)).size());
}

OrvaneString* Encoding::GetString(OrvaneArrayOf<uint8_t>* bytes)
{
    if (bytes == nullptr)
        OrvaneRaiseArgumentNull("bytes");
    return GetStringRange(bytes, 0, bytes->Length());
}

OrvaneString* Encoding::GetStringRange(OrvaneArrayOf<uint8_t>* bytes, int32_t index, int32_t count)
{
    if (bytes == nullptr)
        OrvaneRaiseArgumentNull("bytes");
    if (index < 0 || count < 0)
        RaiseArgumentOutOfRange(index < 0 ? "index" : "count", "Non-negative number required.");
    // Subtracting avoids the overflow that index + count could have. With three bytes, index 2 and
    // count 2, 1 < 2 raises; index 3 with count 0 is allowed and gives an empty string.
    if (bytes->length - index < count)
        RaiseArgumentOutOfRange("bytes", "Index and count must refer to a location within the buffer.");
    return String_FromView(Decode(Checked(this)->_codePage, bytes->Elements() + index, static_cast<size_t>(count)));
}

// Counts UTF-16 units, not code points, by decoding everything: a four-byte UTF-8 character counts
// as two.
int32_t Encoding::GetCharCount(OrvaneArrayOf<uint8_t>* bytes)
{
    if (bytes == nullptr)
        OrvaneRaiseArgumentNull("bytes");
    return static_cast<int32_t>(Decode(Checked(this)->_codePage, bytes->Elements(), static_cast<size_t>(bytes->length)).size());
}

OrvaneString* Encoding::get_WebName()
{
    const Known* known = FindKnown(Checked(this)->_codePage);
    return OrvaneNewString(known != nullptr ? known->webName : "");
}
}

ORVANE_CLASS(System::Text::Encoding, "System.Text", "Encoding", "mscorlib.dll", System::Object)
{
    using System::Text::Encoding;
    builder.Abstract();
    ORVANE_FIELD(_codePage, kOrvaneFieldPrivate);
    // Runs parallel to s_Instances, slot by slot; a new slot needs a name at the same position.
    static const char* const kInstanceNames[] = { "s_UTF8", "s_Unicode", "s_BigEndianUnicode", "s_ASCII", "s_Latin1" };
    for (size_t i = 0; i < std::size(s_Instances); ++i)
        builder.StaticField(kInstanceNames[i], &s_Instances[i], OrvaneTypeOf<Encoding*>(), kOrvaneFieldPrivate | kOrvaneFieldStatic);
    ORVANE_METHOD("get_UTF8", &Encoding::get_UTF8, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Unicode", &Encoding::get_Unicode, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_BigEndianUnicode", &Encoding::get_BigEndianUnicode, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ASCII", &Encoding::get_ASCII, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetEncoding", &Encoding::GetEncoding, kOrvaneStatic, kOrvaneNotVirtual);
    // Overloads share one managed name while their C++ functions have different names, as with
    // GetBytes and GetString below.
    ORVANE_METHOD("GetEncoding", &Encoding::GetEncodingCodePage, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetBytes", &Encoding::GetBytes, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetBytes", &Encoding::GetBytesChars, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetByteCount", &Encoding::GetByteCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetString", &Encoding::GetString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetString", &Encoding::GetStringRange, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetCharCount", &Encoding::GetCharCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_WebName", &Encoding::get_WebName, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CodePage", &Encoding::get_CodePage, kOrvaneInstance, kOrvaneNotVirtual);
}

// The derived classes add no members of their own; they give each kind of encoding its own managed
// type.
ORVANE_CLASS(System::Text::UTF8Encoding, "System.Text", "UTF8Encoding", "mscorlib.dll", System::Text::Encoding) {}
ORVANE_CLASS(System::Text::UnicodeEncoding, "System.Text", "UnicodeEncoding", "mscorlib.dll", System::Text::Encoding) {}
ORVANE_CLASS(System::Text::ASCIIEncoding, "System.Text", "ASCIIEncoding", "mscorlib.dll", System::Text::Encoding) {}
ORVANE_CLASS(System::Text::Latin1Encoding, "System.Text", "Latin1Encoding", "mscorlib.dll", System::Text::Encoding) {}
