/*
 * Gives the base character sink, in which strings and character ranges are broken down into
 * virtual WriteChar calls. A derived writer that overrides just that slot therefore receives the
 * text of the other two forms as well. The three forms share the managed name Write and differ by
 * signature and slot.
 */
#include "Platform/ManagedRuntime/ClassLibrary/IO/TextWriter.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace
{
void TextWriter_ctor(System::IO::TextWriter*) {}
}

namespace System::IO
{
// The base writer has nowhere to put a character.
void TextWriter_WriteChar(TextWriter*, char16_t) {}

// A null string writes nothing and raises nothing, unlike a null buffer in TextWriter_WriteChars.
void TextWriter_WriteString(TextWriter* self, OrvaneString* value)
{
    if (value == nullptr)
        return;
    // Steps by UTF-16 unit, so a surrogate pair reaches WriteChar as two calls.
    for (int32_t index = 0; index < value->length; ++index)
        self->WriteChar(value->Chars()[index]);
}

void TextWriter_CheckRange(OrvaneArrayOf<char16_t>* buffer, int32_t index, int32_t count)
{
    if (buffer == nullptr)
        OrvaneRaiseArgumentNull("buffer");
    if (index < 0)
        RaiseArgumentOutOfRange("index", "Non-negative number required.");
    if (count < 0)
        RaiseArgumentOutOfRange("count", "Non-negative number required.");
    // With index known to be non-negative the subtraction can't overflow: length 5, index 3, count
    // 3 gives 2 < 3 and raises.
    if (buffer->Length() - index < count)
        RaiseNew<ArgumentException>("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
}

void TextWriter_WriteChars(TextWriter* self, OrvaneArrayOf<char16_t>* buffer, int32_t index, int32_t count)
{
    // Checking the whole range first means a bad one raises before a single character is written.
    TextWriter_CheckRange(buffer, index, count);
    for (int32_t offset = 0; offset < count; ++offset)
        self->WriteChar(buffer->Elements()[index + offset]);
}
}

ORVANE_CLASS(System::IO::TextWriter, "System.IO", "TextWriter", "mscorlib.dll", System::Object)
{
    ORVANE_METHOD(".ctor", &TextWriter_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Write", &System::IO::TextWriter_WriteChar, kOrvaneInstance, System::IO::TextWriter::kSlotWriteChar);
    ORVANE_METHOD("Write", &System::IO::TextWriter_WriteString, kOrvaneInstance, System::IO::TextWriter::kSlotWriteString);
    ORVANE_METHOD("Write", &System::IO::TextWriter_WriteChars, kOrvaneInstance, System::IO::TextWriter::kSlotWriteChars);
}
