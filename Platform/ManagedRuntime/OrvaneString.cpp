// Managed strings: UTF-16 text made from UTF-8 and back.
#include <cstring>

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `text`; malformed input yields U+FFFD and consumes one byte.
char32_t DecodeUTF8(const unsigned char* text, size_t available, size_t& used)
{
    // Reads the first byte unchecked, so callers must pass at least one; both decoding loops do,
    // since they stop at the byte count.
    const unsigned char lead = text[0];
    // Set before the checks so that each early return skips one byte and the callers' loops always
    // advance.
    used = 1;
    if (lead < 0x80)
        return lead;
    const int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    if (extra < 0 || static_cast<size_t>(extra) >= available)
        return kReplacement;
    // The mask strips the length bits from the lead byte. For C3 A9, extra is 1 and the mask 0x1F,
    // so the code starts at 3 and becomes (3 << 6) | 0x29 = 0xE9.
    char32_t code = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return kReplacement;
        code = (code << 6) | (text[i] & 0x3F);
    }
    // Rejects codes written with more bytes than they need: E0 80 80 decodes to 0, below the 0x800
    // minimum for three bytes. Surrogate codes pass, so the ED A0 80 that OrvaneStringToUTF8
    // writes for a lone 0xD800 reads back as the same unit.
    static const char32_t kSmallest[] = { 0, 0x80, 0x800, 0x10000 };
    if (code < kSmallest[extra] || code > 0x10FFFF)
        return kReplacement;
    used = static_cast<size_t>(extra) + 1;
    return code;
}

// Sizes the buffer that OrvaneTryNewString fills, so it must step through the bytes exactly as
// that loop does; a differing count would make the writes miss the buffer's end.
int32_t UTF16Length(const unsigned char* text, size_t byteCount)
{
    int32_t units = 0;
    for (size_t at = 0, used = 0; at < byteCount; at += used)
        units += DecodeUTF8(text + at, byteCount - at, used) >= 0x10000 ? 2 : 1;
    return units;
}

// Gives null for a negative length or a failed allocation, leaving callers to choose the error.
// The size is 20 bytes before the characters plus one unit for the terminator, so length 3 takes
// 20 + 2 * 4 = 28 bytes. The terminator isn't written here or by the callers, which rely on zeroed
// memory for it.
OrvaneString* AllocateString(int32_t length)
{
    if (length < 0)
        return nullptr;
    const size_t size = 20 + sizeof(char16_t) * (static_cast<size_t>(length) + 1);
    OrvaneString* string = static_cast<OrvaneString*>(OrvaneGCAllocateAtomic(size));
    if (string == nullptr)
        return nullptr;
    string->klass = OrvaneClassOf<OrvaneString>();
    string->length = length;
    return string;
}

// Picks one to four bytes by the size of the code. U+1F600 becomes F0 9F 98 80. Surrogates aren't
// singled out and take the three-byte branch.
void AppendUTF8(std::string& out, char32_t code)
{
    if (code < 0x80)
        out.push_back(static_cast<char>(code));
    else if (code < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}
}

// Decodes the text twice, first to count units and then to write them. The byte count alone sets
// the end, so zero bytes inside the text are kept as characters.
OrvaneString* OrvaneTryNewString(const char* utf8, size_t byteCount)
{
    if (utf8 == nullptr)
        return nullptr;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(utf8);
    OrvaneString* string = AllocateString(UTF16Length(text, byteCount));
    if (string == nullptr)
        return nullptr;
    char16_t* out = string->Chars();
    for (size_t at = 0, used = 0; at < byteCount; at += used)
    {
        const char32_t code = DecodeUTF8(text + at, byteCount - at, used);
        // Codes above 0xFFFF are split into a surrogate pair: U+1F600 leaves 0xF600, whose upper
        // bits give D83D and lower ten bits DE00.
        if (code >= 0x10000)
        {
            *out++ = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            *out++ = static_cast<char16_t>(code);
    }
    return string;
}

OrvaneString* OrvaneTryNewString(const char16_t* chars, int32_t length)
{
    OrvaneString* string = AllocateString(length);
    // With length 0 nothing is copied, so chars isn't read.
    if (string != nullptr && length > 0)
        std::memcpy(string->Chars(), chars, sizeof(char16_t) * static_cast<size_t>(length));
    return string;
}

OrvaneString* OrvaneNewString(const char* utf8, size_t byteCount)
{
    // Checked first, because the null that OrvaneTryNewString returns for null input would be
    // reported below as out of memory.
    if (utf8 == nullptr)
        OrvaneRaiseArgumentNull("value");
    OrvaneString* string = OrvaneTryNewString(utf8, byteCount);
    if (string == nullptr)
        OrvaneRaiseOutOfMemory();
    return string;
}

OrvaneString* OrvaneNewString(const char* utf8)
{
    // strlen can't take null, so a null pointer goes on with count 0 and the overload above raises
    // the error.
    return OrvaneNewString(utf8, utf8 != nullptr ? std::strlen(utf8) : 0);
}

OrvaneString* OrvaneNewBlankString(int32_t length)
{
    // AllocateString answers null for a negative length too, so this case is split off to raise
    // overflow rather than out of memory.
    if (length < 0)
        OrvaneRaiseOverflow();
    OrvaneString* string = AllocateString(length);
    if (string == nullptr)
        OrvaneRaiseOutOfMemory();
    return string;
}

OrvaneString* OrvaneNewString(const char16_t* chars, int32_t length)
{
    OrvaneString* string = OrvaneNewBlankString(length);
    if (length > 0)
        std::memcpy(string->Chars(), chars, sizeof(char16_t) * static_cast<size_t>(length));
    return string;
}

// Unpaired surrogates become their own 3-byte sequences rather than ending the text.
std::string OrvaneStringToUTF8(const OrvaneString* string)
{
    std::string out;
    if (string == nullptr)
        return out;
    const char16_t* chars = string->Chars();
    for (int32_t i = 0; i < string->length; ++i)
    {
        char32_t code = chars[i];
        // The bounds test comes before the look at the next unit, so a high surrogate at the very
        // end counts as unpaired.
        const bool pair = code >= 0xD800 && code < 0xDC00 && i + 1 < string->length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000;
        // The increment also consumes the low half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (pair)
            code = 0x10000 + ((code - 0xD800) << 10) + (chars[++i] - 0xDC00);
        AppendUTF8(out, code);
    }
    return out;
}

extern "C" {

// Null input and failed allocation both come back as null here, with no managed exception raised.
OrvaneString* orvane_string_new_wrapper(const char* utf8)
{
    return utf8 != nullptr ? OrvaneTryNewString(utf8, std::strlen(utf8)) : nullptr;
}

OrvaneString* orvane_string_new_from_utf8_len(const char* utf8, uint32_t byteCount) { return OrvaneTryNewString(utf8, byteCount); }
int32_t orvane_string_length(OrvaneString* string) { return string != nullptr ? string->length : 0; }
char16_t* orvane_string_chars(OrvaneString* string) { return string != nullptr ? string->Chars() : nullptr; }
}
