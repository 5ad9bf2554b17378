#pragma once
// Percent-escape decoding of URL bytes, as the web request classes and the engine need it.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct UrlTranscoder : OrvaneObject
{
    // Byte tables made once from fixed ASCII texts; only the URL escape and space are read here.
    static OrvaneArrayOf<uint8_t>* ucHexChars;
    static OrvaneArrayOf<uint8_t>* urlIllegalChars;
    static uint8_t urlEscapeChar;
    static OrvaneArrayOf<uint8_t>* urlSpace;
    static OrvaneArrayOf<uint8_t>* dataSpace;
    static OrvaneArrayOf<uint8_t>* urlForbidden;
    static uint8_t qpEscapeChar;
    static OrvaneArrayOf<uint8_t>* qpSpace;
    static OrvaneArrayOf<uint8_t>* qpForbidden;

    // "%XX" becomes the byte it spells and "+" a space.
    static OrvaneArrayOf<uint8_t>* URLDecode(OrvaneArrayOf<uint8_t>* bytes);
    // The escape byte followed by two more bytes becomes the byte they spell in hex (63, "?",
    // when one is no hex digit); an escape nearer the end is copied as it stands. The space
    // sequence becomes byte 32.
    static OrvaneArrayOf<uint8_t>* Decode(OrvaneArrayOf<uint8_t>* input, uint8_t escapeChar, OrvaneArrayOf<uint8_t>* space);
    static uint8_t Hex2Byte(OrvaneArrayOf<uint8_t>* bytes, int32_t offset);
    // Whether `sub` occurs in `array` at `index`; an empty `sub` always does.
    static bool ByteSubArrayEquals(OrvaneArrayOf<uint8_t>* array, int32_t index, OrvaneArrayOf<uint8_t>* sub);
};
}
