/*
 * Decodes escaped bytes in one pass from left to right, replacing space sequences and hex escapes
 * and copying the rest. URLDecode makes sure the static tables exist and then calls Decode with
 * the URL escape byte and space sequence; Decode itself works only on its arguments. It uses
 * ByteSubArrayEquals to recognise a space and Hex2Byte to read the two digits after an escape. The
 * static constructor fills the shared tables, which are null or zero until it has run.
 */
#include "managed/engine-api/networking/UrlTranscoder.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/Encoding.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/WebRequestUtils.h"
#include "managed/engine-api/networking/WebRequestTexts.h"

namespace
{
using VorelEngine::UrlTranscoder;

OrvaneArrayOf<uint8_t>* AsciiBytes(const char* text)
{
    return System::Text::Encoding::get_ASCII()->GetBytes(OrvaneNewString(text));
}

void UrlTranscoder_cctor()
{
    UrlTranscoder::ucHexChars = AsciiBytes("0123456789ABCDEF");
    UrlTranscoder::urlIllegalChars = AsciiBytes(WebRequestTexts::kUrlUnsafeBytes);
    // Decode compares the escape as a single byte, so the first character of the text is enough; a
    // space sequence may be longer and stays an array.
    UrlTranscoder::urlEscapeChar = static_cast<uint8_t>(WebRequestTexts::kUrlEscapeByte[0]);
    UrlTranscoder::urlSpace = AsciiBytes(WebRequestTexts::kUrlSpaceBytes);
    UrlTranscoder::dataSpace = AsciiBytes(WebRequestTexts::kHeaderUnsafeBytes);
    UrlTranscoder::urlForbidden = AsciiBytes(WebRequestTexts::kUrlForbiddenBytes);
    UrlTranscoder::qpEscapeChar = static_cast<uint8_t>(WebRequestTexts::kQuotedPrintableEscapeByte[0]);
    UrlTranscoder::qpSpace = AsciiBytes(WebRequestTexts::kQuotedPrintableSpaceBytes);
    UrlTranscoder::qpForbidden = AsciiBytes(WebRequestTexts::kQuotedPrintableUnsafeBytes);
}

// The value of one hex digit, or -1.
int32_t HexDigit(uint8_t digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}
}

namespace VorelEngine
{
OrvaneArrayOf<uint8_t>* UrlTranscoder::ucHexChars = nullptr;
OrvaneArrayOf<uint8_t>* UrlTranscoder::urlIllegalChars = nullptr;
uint8_t UrlTranscoder::urlEscapeChar = 0;
OrvaneArrayOf<uint8_t>* UrlTranscoder::urlSpace = nullptr;
OrvaneArrayOf<uint8_t>* UrlTranscoder::dataSpace = nullptr;
OrvaneArrayOf<uint8_t>* UrlTranscoder::urlForbidden = nullptr;
uint8_t UrlTranscoder::qpEscapeChar = 0;
OrvaneArrayOf<uint8_t>* UrlTranscoder::qpSpace = nullptr;
OrvaneArrayOf<uint8_t>* UrlTranscoder::qpForbidden = nullptr;

OrvaneArrayOf<uint8_t>* UrlTranscoder::URLDecode(OrvaneArrayOf<uint8_t>* bytes)
{
    // Must come before the static fields are read: without it urlSpace could still be null, and
    // Decode would raise a null reference.
    OrvaneEnsureClassInitialized(OrvaneClassOf<UrlTranscoder>());
    return Decode(bytes, urlEscapeChar, urlSpace);
}

OrvaneArrayOf<uint8_t>* UrlTranscoder::Decode(OrvaneArrayOf<uint8_t>* input, uint8_t escapeChar, OrvaneArrayOf<uint8_t>* space)
{
    if (input == nullptr || space == nullptr)
        OrvaneRaiseNullReference();
    const int32_t length = input->Length();
    // With a space sequence of at least one byte, each pass writes one byte and uses up one or
    // more, so the input's length is room enough.
    OrvaneArrayOf<uint8_t>* output = OrvaneNewArrayOf<uint8_t>(length);
    int32_t written = 0;
    // For "a+%41", 'a' is copied, "+" gives 32, and the escape at index 2 passes the test 2 + 2 <
    // 5 and gives 65, so three bytes come out: "a A".
    for (int32_t index = 0; index < length; ++index)
    {
        // Spaces are tested before escapes, so a space sequence that itself starts with the escape
        // byte is taken as a space.
        if (ByteSubArrayEquals(input, index, space))
        {
            // One less than the sequence, because the loop's own step adds the last one.
            index += space->Length() - 1;
            output->Elements()[written++] = 32;
        }
        else if (input->Elements()[index] == escapeChar && index + 2 < length)
        {
            output->Elements()[written++] = Hex2Byte(input, index + 1);
            index += 2;
        }
        else
        {
            output->Elements()[written++] = input->Elements()[index];
        }
    }
    // The scratch array may be longer than what was written, so the result is copied into an array
    // of the exact size.
    OrvaneArrayOf<uint8_t>* result = OrvaneNewArrayOf<uint8_t>(written);
    std::memcpy(result->Elements(), output->Elements(), static_cast<size_t>(written));
    return result;
}

uint8_t UrlTranscoder::Hex2Byte(OrvaneArrayOf<uint8_t>* bytes, int32_t offset)
{
    int32_t result = 0;
    for (int32_t index = offset; index < offset + 2; ++index)
    {
        // One bad digit decides the whole result, and Decode still skips both bytes, so a
        // malformed escape shrinks to a single "?".
        const int32_t digit = HexDigit((*bytes)[index]);
        if (digit < 0)
            return 63;
        // "41" gives 4 and then 4 * 16 + 1 = 65. The largest value is 15 * 16 + 15 = 255, so the
        // narrowing below loses nothing.
        result = result * 16 + digit;
    }
    return static_cast<uint8_t>(result);
}

bool UrlTranscoder::ByteSubArrayEquals(OrvaneArrayOf<uint8_t>* array, int32_t index, OrvaneArrayOf<uint8_t>* sub)
{
    if (array == nullptr || sub == nullptr)
        OrvaneRaiseNullReference();
    if (sub->length == 0)
        return true;
    // Keeps the comparison inside the array: near its end a longer sequence simply does not match.
    if (index < 0 || index + sub->length > array->length)
        return false;
    return std::memcmp(array->Elements() + index, sub->Elements(), static_cast<size_t>(sub->length)) == 0;
}
}

ORVANE_CLASS(VorelEngine::UrlTranscoder, "VorelEngine", "UrlTranscoder", kVorelWebRequestModule, System::Object)
{
    using VorelEngine::UrlTranscoder;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(ucHexChars, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(urlIllegalChars, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(urlEscapeChar, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(urlSpace, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(dataSpace, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(urlForbidden, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(qpEscapeChar, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(qpSpace, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(qpForbidden, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&UrlTranscoder_cctor);
    ORVANE_METHOD("URLDecode", &UrlTranscoder::URLDecode, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Decode", &UrlTranscoder::Decode, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Hex2Byte", &UrlTranscoder::Hex2Byte, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ByteSubArrayEquals", &UrlTranscoder::ByteSubArrayEquals, kOrvaneStatic, kOrvaneNotVirtual);
}
