#pragma once
// System.IO.Stream: the abstract byte stream, its virtual members reached through the vtable so
// that the engine can read, seek and measure any stream managed code hands it.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::IO
{
// System.IO.SeekOrigin
enum class SeekOrigin : int32_t
{
    Begin,
    Current,
    End,
};

struct Stream : OrvaneObject
{
    enum : int32_t
    {
        kSlotGetCanRead = OrvaneObject::kVirtualSlotCount,
        kSlotGetCanSeek,
        kSlotGetCanWrite,
        kSlotGetLength,
        kSlotGetPosition,
        kSlotSetPosition,
        kSlotRead,
        kSlotWrite,
        kSlotSeek,
        kSlotSetLength,
        kSlotFlush,
        kSlotDispose,
        kVirtualSlotCount
    };

    bool get_CanRead() { return OrvaneCallVirtual<bool>(this, kSlotGetCanRead); }
    bool get_CanSeek() { return OrvaneCallVirtual<bool>(this, kSlotGetCanSeek); }
    bool get_CanWrite() { return OrvaneCallVirtual<bool>(this, kSlotGetCanWrite); }
    int64_t get_Length() { return OrvaneCallVirtual<int64_t>(this, kSlotGetLength); }
    int64_t get_Position() { return OrvaneCallVirtual<int64_t>(this, kSlotGetPosition); }
    void set_Position(int64_t value) { OrvaneCallVirtual<void>(this, kSlotSetPosition, value); }
    // The number of bytes read, 0 at the end.
    int32_t Read(OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) { return OrvaneCallVirtual<int32_t>(this, kSlotRead, buffer, offset, count); }
    void Write(OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) { OrvaneCallVirtual<void>(this, kSlotWrite, buffer, offset, count); }
    int64_t Seek(int64_t offset, SeekOrigin origin) { return OrvaneCallVirtual<int64_t>(this, kSlotSeek, offset, origin); }
    void SetLength(int64_t value) { OrvaneCallVirtual<void>(this, kSlotSetLength, value); }
    void Flush() { OrvaneCallVirtual<void>(this, kSlotFlush); }
    // Dispose(bool disposing)
    void DisposeCore(bool disposing) { OrvaneCallVirtual<void>(this, kSlotDispose, disposing); }

    // Non-virtual helpers over Read and Write: -1 at the end.
    int32_t ReadByte();
    void WriteByte(uint8_t value);
    void Dispose();
    void Close() { Dispose(); }
};

// Checks shared by every stream's Read and Write: ArgumentNullException, ArgumentOutOfRangeException, ArgumentException.
void Stream_CheckRange(OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
}
