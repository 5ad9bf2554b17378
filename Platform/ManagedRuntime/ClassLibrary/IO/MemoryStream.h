#pragma once
// System.IO.MemoryStream: a stream over a managed byte array, growable when it made the array.
#include "Platform/ManagedRuntime/ClassLibrary/IO/Stream.h"

namespace System::IO
{
struct MemoryStream : Stream
{
    OrvaneArrayOf<uint8_t>* _buffer;
    int32_t _position;
    int32_t _length;
    bool _expandable;       // false over an array given to the constructor
    bool _writable;
    bool _isOpen;

    void ctor() { ctorCapacity(0); }
    void ctorCapacity(int32_t capacity);
    void ctorBuffer(OrvaneArrayOf<uint8_t>* buffer) { ctorBufferWritable(buffer, true); }
    void ctorBufferWritable(OrvaneArrayOf<uint8_t>* buffer, bool writable);

    // The bytes written so far, a copy.
    OrvaneArrayOf<uint8_t>* ToArray();
    OrvaneArrayOf<uint8_t>* GetBuffer() { return _buffer; }
    int32_t get_Capacity();
};

int32_t MemoryStream_Read(MemoryStream* self, OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
void MemoryStream_Write(MemoryStream* self, OrvaneArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
int64_t MemoryStream_Seek(MemoryStream* self, int64_t offset, SeekOrigin origin);
}
