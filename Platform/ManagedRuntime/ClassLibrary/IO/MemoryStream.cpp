/*
 * Implements the managed in-memory stream over one byte array, with a position and a length kept
 * in 32 bits. Open and Writable guard the stream operations, and growth goes through
 * EnsureCapacity, which swaps in a larger array when the stream is expandable. The position may
 * pass the length; the gap is zeroed when a later write or SetLength extends the stream. The final
 * block ties the functions to Stream's virtual slots.
 */
#include "Platform/ManagedRuntime/ClassLibrary/IO/MemoryStream.h"

#include <cstring>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

namespace
{
using System::IO::MemoryStream;
using System::IO::SeekOrigin;

MemoryStream* Open(MemoryStream* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    if (!self->_isOpen)
        System::RaiseNew<System::ObjectDisposedException>("Cannot access a closed Stream.");
    return self;
}

MemoryStream* Writable(MemoryStream* self)
{
    if (!Open(self)->_writable)
        System::RaiseNew<System::NotSupportedException>("Stream does not support writing.");
    return self;
}

// Makes room for `length` bytes, doubling as a growable list does.
void EnsureCapacity(MemoryStream* self, int64_t length)
{
    if (length > INT32_MAX)
        System::RaiseNew<System::IO::IOException>("Stream was too long.");
    // Shrinking and writes that fit stop here, so a fixed-size stream fails only when it needs
    // more than its array holds.
    if (length <= self->_buffer->length)
        return;
    if (!self->_expandable)
        System::RaiseNew<System::NotSupportedException>("Memory stream is not expandable.");
    // From an empty buffer, a request for 1 byte allocates 256. From 256, a request for 300 gives
    // 512, and one for 1000 gives exactly 1000.
    int64_t capacity = self->_buffer->length < 256 ? 256 : self->_buffer->length * 2;
    if (capacity < length)
        capacity = length;
    if (capacity > INT32_MAX)
        capacity = INT32_MAX;
    OrvaneArrayOf<uint8_t>* grown = OrvaneNewArrayOf<uint8_t>(capacity);
    // Only the first _length bytes are content. An array fetched earlier through GetBuffer no
    // longer follows the stream once it is replaced here.
    std::memcpy(grown->Elements(), self->_buffer->Elements(), static_cast<size_t>(self->_length));
    self->_buffer = grown;
}

// Unlike Length and Position, the three capability queries do not raise on a closed stream; they
// answer false.
bool MemoryStream_get_CanRead(MemoryStream* self) { return self->_isOpen; }
bool MemoryStream_get_CanSeek(MemoryStream* self) { return self->_isOpen; }
bool MemoryStream_get_CanWrite(MemoryStream* self) { return self->_isOpen && self->_writable; }
int64_t MemoryStream_get_Length(MemoryStream* self) { return Open(self)->_length; }
int64_t MemoryStream_get_Position(MemoryStream* self) { return Open(self)->_position; }

void MemoryStream_set_Position(MemoryStream* self, int64_t value)
{
    // The range test precedes Open, so a bad value on a closed stream is reported as a bad
    // argument. A position beyond the length is accepted and allocates nothing.
    if (value < 0 || value > INT32_MAX)
        System::RaiseArgumentOutOfRange("value", "Position must be non-negative and less than 2^31.");
    Open(self)->_position = static_cast<int32_t>(value);
}

void MemoryStream_SetLength(MemoryStream* self, int64_t value)
{
    if (value < 0 || value > INT32_MAX)
        System::RaiseArgumentOutOfRange("value", "Stream length must be non-negative and less than 2^31.");
    EnsureCapacity(Writable(self), value);
    // After a shrink the array still holds the old bytes past _length, so growing again must clear
    // them: going from 10 to 4 and back to 10 zeroes bytes 4 to 9.
    if (value > self->_length)
        std::memset(self->_buffer->Elements() + self->_length, 0, static_cast<size_t>(value - self->_length));
    self->_length = static_cast<int32_t>(value);
    if (self->_position > self->_length)
        self->_position = self->_length;
}

// Only the flag changes. The buffer stays, so ToArray and GetBuffer, which skip the open check,
// still work afterwards.
void MemoryStream_Dispose(MemoryStream* self, bool) { self->_isOpen = false; }
}

namespace System::IO
{
void MemoryStream::ctorCapacity(int32_t capacity)
{
    if (capacity < 0)
        RaiseArgumentOutOfRange("capacity", "Capacity must be non-negative.");
    // _position and _length are not set here, so the object must arrive zeroed.
    _buffer = OrvaneNewArrayOf<uint8_t>(capacity);
    _expandable = true;
    _writable = true;
    _isOpen = true;
}

void MemoryStream::ctorBufferWritable(OrvaneArrayOf<uint8_t>* buffer, bool writable)
{
    if (buffer == nullptr)
        OrvaneRaiseArgumentNull("buffer");
    // The caller's array is used itself, not copied, so writes to the stream show up in it. Its
    // whole length counts as content from the start, and the position is left untouched.
    _buffer = buffer;
    _length = buffer->Length();
    _writable = writable;
    _isOpen = true;
}

OrvaneArrayOf<uint8_t>* MemoryStream::ToArray()
{
    OrvaneArrayOf<uint8_t>* copy = OrvaneNewArrayOf<uint8_t>(_length);
    std::memcpy(copy->Elements(), _buffer->Elements(), static_cast<size_t>(_length));
    return copy;
}

int32_t MemoryStream::get_Capacity() { return Open(this)->_buffer->Length(); }

int32_t MemoryStream_Read(MemoryStream* self, OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    Stream_CheckRange(buffer, offset, count);
    Open(self);
    // Negative when the position lies past the end: length 4 and position 10 give -6, which the
    // test below turns into a read of 0 bytes.
    int32_t available = self->_length - self->_position;
    if (available > count)
        available = count;
    if (available <= 0)
        return 0;
    std::memcpy(buffer->Elements() + offset, self->_buffer->Elements() + self->_position, static_cast<size_t>(available));
    self->_position += available;
    return available;
}

void MemoryStream_Write(MemoryStream* self, OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count)
{
    Stream_CheckRange(buffer, offset, count);
    Writable(self);
    // Summed in 64 bits so that a position near 2^31 plus count reaches the limit check in
    // EnsureCapacity instead of overflowing.
    const int64_t end = int64_t(self->_position) + count;
    EnsureCapacity(self, end);
    // Clears the gap left by moving past the end: with length 3 and position 10, bytes 3 to 9
    // become zero. This holds for a count of 0 too, which then extends the length to 10.
    if (self->_position > self->_length)
        std::memset(self->_buffer->Elements() + self->_length, 0, static_cast<size_t>(self->_position - self->_length));
    // The source can be the stream's own array, obtained from GetBuffer or given to the
    // constructor, so the ranges may overlap and memcpy would not do.
    std::memmove(self->_buffer->Elements() + self->_position, buffer->Elements() + offset, static_cast<size_t>(count));
    self->_position = static_cast<int32_t>(end);
    if (self->_position > self->_length)
        self->_length = self->_position;
}

int64_t MemoryStream_Seek(MemoryStream* self, int64_t offset, SeekOrigin origin)
{
    Open(self);
    int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = self->_position;
    else if (origin == SeekOrigin::End)
        base = self->_length;
    else if (origin != SeekOrigin::Begin)
        OrvaneRaiseArgument("Invalid seek origin.");
    // Offsets may be negative: -2 from the end of 10 bytes gives 8. Landing past the end is
    // allowed and leaves length and buffer alone.
    const int64_t position = base + offset;
    if (position < 0)
        RaiseNew<IOException>("An attempt was made to move the position before the beginning of the stream.");
    if (position > INT32_MAX)
        RaiseArgumentOutOfRange("offset", "Stream length must be non-negative and less than 2^31.");
    self->_position = static_cast<int32_t>(position);
    return position;
}
}

ORVANE_CLASS(System::IO::MemoryStream, "System.IO", "MemoryStream", "mscorlib.dll", System::IO::Stream)
{
    using namespace System::IO;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    ORVANE_FIELD(_buffer, kOrvaneFieldPrivate);
    ORVANE_FIELD(_position, kOrvaneFieldPrivate);
    ORVANE_FIELD(_length, kOrvaneFieldPrivate);
    ORVANE_FIELD(_expandable, kOrvaneFieldPrivate);
    ORVANE_FIELD(_writable, kOrvaneFieldPrivate);
    ORVANE_FIELD(_isOpen, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &MemoryStream::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &MemoryStream::ctorCapacity, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &MemoryStream::ctorBuffer, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &MemoryStream::ctorBufferWritable, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_CanRead", &MemoryStream_get_CanRead, kOrvaneInstance, Stream::kSlotGetCanRead);
    ORVANE_METHOD("get_CanSeek", &MemoryStream_get_CanSeek, kOrvaneInstance, Stream::kSlotGetCanSeek);
    ORVANE_METHOD("get_CanWrite", &MemoryStream_get_CanWrite, kOrvaneInstance, Stream::kSlotGetCanWrite);
    ORVANE_METHOD("get_Length", &MemoryStream_get_Length, kOrvaneInstance, Stream::kSlotGetLength);
    ORVANE_METHOD("get_Position", &MemoryStream_get_Position, kOrvaneInstance, Stream::kSlotGetPosition);
    ORVANE_METHOD("set_Position", &MemoryStream_set_Position, kOrvaneInstance, Stream::kSlotSetPosition);
    ORVANE_METHOD("Read", &MemoryStream_Read, kOrvaneInstance, Stream::kSlotRead);
    ORVANE_METHOD("Write", &MemoryStream_Write, kOrvaneInstance, Stream::kSlotWrite);
    ORVANE_METHOD("Seek", &MemoryStream_Seek, kOrvaneInstance, Stream::kSlotSeek);
    ORVANE_METHOD("SetLength", &MemoryStream_SetLength, kOrvaneInstance, Stream::kSlotSetLength);
    ORVANE_METHOD("Dispose", &MemoryStream_Dispose, kOrvaneInstance, Stream::kSlotDispose);
    ORVANE_METHOD("ToArray", &MemoryStream::ToArray, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetBuffer", &MemoryStream::GetBuffer, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Capacity", &MemoryStream::get_Capacity, kOrvaneInstance, kOrvaneNotVirtual);
}
