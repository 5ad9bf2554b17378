#pragma once
// System.Text.Encoding with its UTF-8, UTF-16 (both byte orders), ASCII and Latin-1 forms:
// conversion between strings and bytes. Invalid input never fails: it becomes U+FFFD when
// decoding UTF-8 or UTF-16, and "?" in ASCII or Latin-1.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Text
{
struct Encoding : OrvaneObject
{
    int32_t _codePage;      // 65001 UTF-8, 1200 UTF-16LE, 1201 UTF-16BE, 20127 ASCII, 28591 Latin-1

    static Encoding* get_UTF8();
    static Encoding* get_Unicode();
    static Encoding* get_BigEndianUnicode();
    static Encoding* get_ASCII();
    // By web name or alias, case ignored ("utf-8", "UTF-16", "us-ascii", ...); ArgumentException
    // for a name it does not know, ArgumentNullException for null.
    static Encoding* GetEncoding(OrvaneString* name);
    static Encoding* GetEncodingCodePage(int32_t codePage);

    // Each raises ArgumentNullException for a null argument; a range outside the array raises
    // ArgumentOutOfRangeException.
    OrvaneArrayOf<uint8_t>* GetBytes(OrvaneString* text);
    OrvaneArrayOf<uint8_t>* GetBytesChars(OrvaneArrayOf<char16_t>* chars);
    int32_t GetByteCount(OrvaneString* text);
    OrvaneString* GetString(OrvaneArrayOf<uint8_t>* bytes);
    OrvaneString* GetStringRange(OrvaneArrayOf<uint8_t>* bytes, int32_t index, int32_t count);
    int32_t GetCharCount(OrvaneArrayOf<uint8_t>* bytes);
    OrvaneString* get_WebName();
    int32_t get_CodePage() { return _codePage; }
};

struct UTF8Encoding : Encoding {};
struct UnicodeEncoding : Encoding {};
struct ASCIIEncoding : Encoding {};
struct Latin1Encoding : Encoding {};
}
