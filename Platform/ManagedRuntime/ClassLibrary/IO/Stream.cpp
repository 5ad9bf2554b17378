/*
 * Supplies the parts of the managed byte stream that need no storage of their own, and registers
 * the class with its vtable slots. The single-byte helpers wrap one-element arrays around the
 * virtual Read and Write, so a derived stream gets them by filling those two slots. Dispose and
 * Close share one path, which runs the virtual Dispose(bool) and then suppresses finalization.
 */
#include "Platform/ManagedRuntime/ClassLibrary/IO/Stream.h"

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/GC.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace
{
using System::IO::Stream;

void Stream_ctor(Stream*) {}
// Default for a virtual slot: a stream that holds back written data has to override it.
void Stream_Flush(Stream*) {}
void Stream_Dispose(Stream*, bool) {}
int32_t Stream_ReadByte(Stream* self) { return self->ReadByte(); }
void Stream_WriteByte(Stream* self, uint8_t value) { self->WriteByte(value); }
void Stream_DisposePublic(Stream* self) { self->Dispose(); }
}

namespace System::IO
{
int32_t Stream::ReadByte()
{
    // Read takes a managed array, so each call allocates one; reading in blocks avoids that cost.
    OrvaneArrayOf<uint8_t>* one = OrvaneNewArrayOf<uint8_t>(1);
    // A data byte becomes 0 to 255, so a stored 0xFF returns 255 and can't be mistaken for the end
    // marker.
    return Read(one, 0, 1) == 0 ? -1 : one->Elements()[0];
}

void Stream::WriteByte(uint8_t value)
{
    OrvaneArrayOf<uint8_t>* one = OrvaneNewArrayOf<uint8_t>(1);
    one->Elements()[0] = value;
    Write(one, 0, 1);
}

void Stream::Dispose()
{
    DisposeCore(true);
    GC::SuppressFinalize(this);
}

void Stream_CheckRange(OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    // Has to come first, because the range test below reads the array's length.
    if (buffer == nullptr)
        OrvaneRaiseArgumentNull("buffer");
    if (offset < 0 || count < 0)
        RaiseArgumentOutOfRange(offset < 0 ? "offset" : "count", "Non-negative number required.");
    // Subtracting avoids the overflow that offset + count could hit. With length 10, offset 8 and
    // count 5, 2 < 5 raises; offset 10 with count 0 passes.
    if (buffer->length - offset < count)
        OrvaneRaiseArgument("Offset and length were out of bounds for the array or count is greater than the number of elements from index to the end of the source collection.");
}
}

ORVANE_CLASS(System::IO::SeekOrigin, "System.IO", "SeekOrigin", "mscorlib.dll", System::Enum) {}

ORVANE_CLASS(System::IO::Stream, "System.IO", "Stream", "mscorlib.dll", System::Object)
{
    using System::IO::Stream;
    builder.Abstract();
    ORVANE_METHOD(".ctor", &Stream_ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Each slot constant must be the one the matching wrapper in the Stream struct calls through.
    ORVANE_ABSTRACT_METHOD("get_CanRead", bool(), Stream::kSlotGetCanRead);
    ORVANE_ABSTRACT_METHOD("get_CanSeek", bool(), Stream::kSlotGetCanSeek);
    ORVANE_ABSTRACT_METHOD("get_CanWrite", bool(), Stream::kSlotGetCanWrite);
    ORVANE_ABSTRACT_METHOD("get_Length", int64_t(), Stream::kSlotGetLength);
    ORVANE_ABSTRACT_METHOD("get_Position", int64_t(), Stream::kSlotGetPosition);
    ORVANE_ABSTRACT_METHOD("set_Position", void(int64_t), Stream::kSlotSetPosition);
    ORVANE_ABSTRACT_METHOD("Read", int32_t(OrvaneArrayOf<uint8_t>*, int32_t, int32_t), Stream::kSlotRead);
    ORVANE_ABSTRACT_METHOD("Write", void(OrvaneArrayOf<uint8_t>*, int32_t, int32_t), Stream::kSlotWrite);
    ORVANE_ABSTRACT_METHOD("Seek", int64_t(int64_t, System::IO::SeekOrigin), Stream::kSlotSeek);
    ORVANE_ABSTRACT_METHOD("SetLength", void(int64_t), Stream::kSlotSetLength);
    ORVANE_METHOD("Flush", &Stream_Flush, kOrvaneInstance, Stream::kSlotFlush);
    // This overload takes the bool and is the one derived streams replace; the parameterless one
    // below is not virtual.
    ORVANE_METHOD("Dispose", &Stream_Dispose, kOrvaneInstance, Stream::kSlotDispose);
    ORVANE_METHOD("Dispose", &Stream_DisposePublic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Close", &Stream_DisposePublic, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ReadByte", &Stream_ReadByte, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("WriteByte", &Stream_WriteByte, kOrvaneInstance, kOrvaneNotVirtual);
}
