#pragma once
// System.Guid: a 128-bit identifier with the class library's text forms ("D", "N", "B", "P").
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
struct Guid
{
    int32_t _a;
    int16_t _b;
    int16_t _c;
    uint8_t _d, _e, _f, _g, _h, _i, _j, _k;

    static Guid Empty;

    static Guid NewGuid();
    // FormatException when the text is none of the four forms; ArgumentNullException for null.
    static Guid Parse(OrvaneString* text);
    static bool TryParse(OrvaneString* text, Guid* result);
    void ctorString(OrvaneString* text) { *this = Parse(text); }
    // ArgumentException unless the array holds exactly 16 bytes.
    void ctorBytes(OrvaneArrayOf<uint8_t>* bytes);

    OrvaneString* ToString() const;
    // null or "" is "D"; a letter outside "DNBP" (either case) raises FormatException.
    OrvaneString* ToStringFormat(OrvaneString* format) const;
    OrvaneArrayOf<uint8_t>* ToByteArray() const;
    bool Equals(Guid other) const;
    int32_t GetHashCode() const;
    static bool op_Equality(Guid a, Guid b) { return a.Equals(b); }
    static bool op_Inequality(Guid a, Guid b) { return !a.Equals(b); }
};
static_assert(sizeof(Guid) == 16);
}
