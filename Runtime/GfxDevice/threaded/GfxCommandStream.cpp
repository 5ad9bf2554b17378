/*
 * Moves one block of bulk data by address, inline or in chunks; writer and reader pick the form
 * from the same size and flag, so both must be given equal values.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

void GfxCommandWriter::WritePayload(const void* data, size_t size, bool byReference)
{
    if (byReference)
    {
        WritePointer(data);
        Publish();
        return;
    }
    if (size <= size_t(m_Stream->GetMaxInlineSize()))
    {
        // Publishing first lets the reader start on what precedes a large item.
        Publish();
        WriteBytes(data, size);
        Publish();
        return;
    }
    m_Stream->WriteChunked(data, int32_t(size), false, 4, kGfxStreamChunkSize);
}

const void* GfxCommandReader::ReadPayload(size_t size, bool byReference, dynamic_array<uint8_t>& scratch)
{
    if (byReference)
    {
        const void* data = ReadPointer<const void>();
        Publish();
        return data;
    }
    if (size <= size_t(m_Stream->GetMaxInlineSize()))
    {
        // Gives the consumed space back first, as the writer may be waiting for room; publishing
        // after ReadBytes would let it overwrite the returned bytes.
        Publish();
        return ReadBytes(size);
    }
    scratch.resize_uninitialized(size);
    m_Stream->ReadChunked(scratch.data(), int32_t(size), false, 4, kGfxStreamChunkSize);
    return scratch.data();
}
