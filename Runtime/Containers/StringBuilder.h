#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

namespace core
{
// Text assembled in chunks of one fixed size and joined once at the end, so that long texts
// grow without copying what is already written. A writer asks for the free range of the
// current chunk, fills some of it and records how much it used.
class StringBuilder
{
public:
    enum : size_t { kDefaultChunkSize = 1024, kMinimumChunkSize = 16 };

    // Chunks and the chunk list live under the label; chunk sizes below the minimum are raised.
    explicit StringBuilder(MemLabelId label = kMemString, size_t chunkSize = kDefaultChunkSize);
    ~StringBuilder();

    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    // The free range of the current chunk; when it is full (or there is none yet) a new chunk is
    // taken. Null, with *available 0, when no chunk can be had.
    char* GetWriteSpace(size_t* available);
    // Records that the first count bytes of the range last returned now hold text.
    void CommitWrite(size_t count);

    // Copies the bytes in, taking new chunks as the current one fills.
    void Append(const char* text, size_t length);
    // The "%i" and "%u" texts of the value.
    void AppendInt(int32_t value);
    void AppendUInt(uint32_t value);

    // All chunks joined, under the default string label.
    core::string ToString() const;

private:
    struct Chunk
    {
        char* buffer;
        size_t length;    // bytes in use
        size_t capacity;  // bytes the buffer holds
    };

    bool AddChunk();
    size_t TotalLength() const;

    dynamic_array<Chunk> m_Chunks;
    size_t m_ChunkSize;
    MemLabelId m_Label;
};
}
