#pragma once
// System.IO.TextWriter: a sink for characters. The base class writes texts and character ranges
// one character at a time through Write(char); a writer overrides what it can do better.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::IO
{
struct TextWriter : OrvaneObject
{
    enum : int32_t
    {
        kSlotWriteChar = OrvaneObject::kVirtualSlotCount,
        kSlotWriteString,
        kSlotWriteChars,
        kVirtualSlotCount
    };

    void WriteChar(char16_t value) { OrvaneCallVirtual<void>(this, kSlotWriteChar, value); }
    void WriteString(OrvaneString* value) { OrvaneCallVirtual<void>(this, kSlotWriteString, value); }
    // ArgumentNullException for a null buffer, ArgumentOutOfRangeException or ArgumentException
    // for a range outside it.
    void WriteChars(OrvaneArrayOf<char16_t>* buffer, int32_t index, int32_t count)
    {
        OrvaneCallVirtual<void>(this, kSlotWriteChars, buffer, index, count);
    }
};

// The base class's own members, for derived writers.
void TextWriter_WriteChar(TextWriter* self, char16_t value);
void TextWriter_WriteString(TextWriter* self, OrvaneString* value);
void TextWriter_WriteChars(TextWriter* self, OrvaneArrayOf<char16_t>* buffer, int32_t index, int32_t count);
// The argument checks of Write(char[], int, int).
void TextWriter_CheckRange(OrvaneArrayOf<char16_t>* buffer, int32_t index, int32_t count);
}
