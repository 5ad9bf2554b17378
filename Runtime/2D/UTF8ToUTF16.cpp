/*
 * Turns UTF-8 into UTF-16 one sequence at a time: the loop hands the remaining bytes to the
 * decoder, advances by the size it reports and writes one unit or a surrogate pair. All validation
 * sits in the decoder, so the first malformed sequence ends the conversion. No terminator is
 * written; length alone tells where the output ends.
 */
#include "Runtime/2D/UTF8ToUTF16.h"

namespace
{
bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Decodes the sequence at bytes[0..available) into character and its size; false when malformed.
// The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
bool DecodeSequence(const uint8_t* bytes, size_t available, uint32_t& character, size_t& size)
{
    const uint8_t lead = bytes[0];
    uint8_t secondLow = 0x80;
    uint8_t secondHigh = 0xBF;
    if (lead < 0x80)
    {
        character = lead;
        size = 1;
        return true;
    }
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        size = 2;
        character = lead & 0x1F;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        size = 3;
        character = lead & 0x0F;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        size = 4;
        character = lead & 0x07;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    }
    else
    {
        return false;
    }

    // The size test has to come first: it keeps bytes[1] from being read past the end.
    if (size > available || bytes[1] < secondLow || bytes[1] > secondHigh)
        return false;
    for (size_t index = 1; index < size; ++index)
    {
        if (!IsContinuation(bytes[index]))
            return false;
        // E2 82 AC goes 0x2, 0x82, 0x20AC.
        character = (character << 6) | (bytes[index] & 0x3F);
    }
    return true;
}
}

bool UTF8ToUTF16(const char* source, size_t byteCount, char16_t* destination, int32_t& length)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    char16_t* out = destination;
    for (size_t position = 0; position < byteCount;)
    {
        uint32_t character;
        size_t size;
        if (!DecodeSequence(bytes + position, byteCount - position, character, size))
        {
            length = 0;
            return false;
        }
        position += size;
        if (character < 0x10000)
        {
            *out++ = char16_t(character);
            continue;
        }
        // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
        character -= 0x10000;
        *out++ = char16_t(0xD800 + (character >> 10));
        *out++ = char16_t(0xDC00 + (character & 0x3FF));
    }
    length = static_cast<int32_t>(out - destination);
    return true;
}
