/*
 * Reads managed strings in place and converts their UTF-16 text to UTF-8 engine strings. Length
 * and characters come from fixed offsets inside the string object, and a null string counts as
 * empty. Conversion walks the text twice with the same reader, first to add up the encoded size
 * and then to write the bytes, so both passes must agree on every character.
 */
#include "Runtime/Scripting/ScriptingStrings.h"

#include <cstring>

namespace
{
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Reads one character at chars[index], a surrogate pair or a single unit, and advances index.
uint32_t ReadCharacter(const char16_t* chars, int32_t length, int32_t& index)
{
    uint32_t unit = chars[index++];
    // The bounds test comes before the look at the next unit, so a high surrogate at the end is
    // not read past. For example, 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (IsHighSurrogate(unit) && index < length && IsLowSurrogate(chars[index]))
        return 0x10000 + ((unit - 0xD800) << 10) + (chars[index++] - 0xDC00);
    // An unpaired surrogate comes back unchanged and is later written as three bytes.
    return unit;
}

int32_t EncodedSize(uint32_t character)
{
    if (character < 0x80)
        return 1;
    if (character < 0x800)
        return 2;
    return character < 0x10000 ? 3 : 4;
}

// Writes as many bytes as EncodedSize reports and answers the position after them. For example,
// 0xE9 takes two bytes, 0xC3 and 0xA9.
char* Encode(uint32_t character, char* out)
{
    switch (EncodedSize(character))
    {
        case 1:
            *out++ = char(character);
            break;
        case 2:
            *out++ = char(0xC0 | (character >> 6));
            *out++ = char(0x80 | (character & 0x3F));
            break;
        case 3:
            *out++ = char(0xE0 | (character >> 12));
            *out++ = char(0x80 | ((character >> 6) & 0x3F));
            *out++ = char(0x80 | (character & 0x3F));
            break;
        default:
            *out++ = char(0xF0 | (character >> 18));
            *out++ = char(0x80 | ((character >> 12) & 0x3F));
            *out++ = char(0x80 | ((character >> 6) & 0x3F));
            *out++ = char(0x80 | (character & 0x3F));
            break;
    }
    return out;
}
}

const char16_t* GetScriptingStringChars(ScriptingStringPtr string)
{
    if (string == nullptr)
        return nullptr;
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(string) + kScriptingStringCharsOffset);
}

int32_t GetScriptingStringLength(ScriptingStringPtr string)
{
    if (string == nullptr)
        return 0;
    int32_t length;
    std::memcpy(&length, reinterpret_cast<const uint8_t*>(string) + kScriptingStringLengthOffset, sizeof(length));
    return length;
}

core::string ScriptingStringToEngineString(ScriptingStringPtr string)
{
    core::string result(kMemString);
    const int32_t length = GetScriptingStringLength(string);
    if (length <= 0)
        return result;
    const char16_t* chars = GetScriptingStringChars(string);

    // Measure first, so the text is written once into a block of its final size.
    size_t byteCount = 0;
    for (int32_t index = 0; index < length;)
        byteCount += EncodedSize(ReadCharacter(chars, length, index));

    result.Resize(byteCount);
    char* out = result.MutableData();
    // If the block could not be made at full size, an empty string is returned, because the loop
    // below writes without bounds checks.
    if (result.size() != byteCount || out == nullptr)
        return core::string(kMemString);
    for (int32_t index = 0; index < length;)
        out = Encode(ReadCharacter(chars, length, index), out);
    return result;
}
