/*
 * Collects text in separately allocated buffers and joins them on request. Writing goes through
 * GetWriteSpace, which adds a chunk when the last one is full, and then CommitWrite, which
 * advances that chunk's length; Append repeats the pair until its input is used up. Only the last
 * chunk is written to. Growing the chunk list moves the records but not the buffers, so earlier
 * text stays where it is.
 */
#include "Runtime/Containers/StringBuilder.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Strings/StringUtility.h"

namespace core
{
StringBuilder::StringBuilder(MemLabelId label, size_t chunkSize)
    : m_Chunks(label)
    , m_ChunkSize(chunkSize < kMinimumChunkSize ? kMinimumChunkSize : chunkSize)
    , m_Label(label)
{
}

StringBuilder::~StringBuilder()
{
    // The records hold plain pointers, so destroying the list would not free the buffers. They go
    // back under the label AddChunk used.
    for (const Chunk& chunk : m_Chunks)
        FreeWithLabel(chunk.buffer, m_Label);
}

bool StringBuilder::AddChunk()
{
    char* buffer = static_cast<char*>(AllocateWithLabel(m_ChunkSize, 16, m_Label, 0, "", __LINE__));
    if (buffer == nullptr)
        return false;
    size_t before = m_Chunks.size();
    m_Chunks.push_back(Chunk { buffer, 0, m_ChunkSize });
    // A push that could not grow the list shows only as an unchanged size. The buffer then has no
    // owner and must be freed here.
    if (m_Chunks.size() == before)
    {
        FreeWithLabel(buffer, m_Label);
        return false;
    }
    return true;
}

char* StringBuilder::GetWriteSpace(size_t* available)
{
    *available = 0;
    if (m_Chunks.empty() || m_Chunks.back().length == m_Chunks.back().capacity)
    {
        if (!AddChunk())
            return nullptr;
    }
    Chunk& current = m_Chunks.back();
    *available = current.capacity - current.length;
    return current.buffer + current.length;
}

void StringBuilder::CommitWrite(size_t count)
{
    if (m_Chunks.empty())
        return;
    Chunk& current = m_Chunks.back();
    // Clamping to the room left keeps length within capacity, which GetWriteSpace relies on when
    // it subtracts the two.
    size_t room = current.capacity - current.length;
    current.length += count < room ? count : room;
}

void StringBuilder::Append(const char* text, size_t length)
{
    while (length > 0)
    {
        size_t available = 0;
        char* space = GetWriteSpace(&available);
        // Without a new chunk the rest of the text is dropped, while the part already copied
        // stays.
        if (space == nullptr)
            return;
        const size_t count = length < available ? length : available;
        memcpy(space, text, count);
        CommitWrite(count);
        text += count;
        length -= count;
    }
}

void StringBuilder::AppendInt(int32_t value)
{
    const core::string text = IntToString(value);
    Append(text.c_str(), text.size());
}

void StringBuilder::AppendUInt(uint32_t value)
{
    const core::string text = UIntToString(value);
    Append(text.c_str(), text.size());
}

size_t StringBuilder::TotalLength() const
{
    size_t length = 0;
    for (const Chunk& chunk : m_Chunks)
        length += chunk.length;
    return length;
}

core::string StringBuilder::ToString() const
{
    core::string result;
    result.Reserve(TotalLength());
    for (const Chunk& chunk : m_Chunks)
        result.Append(chunk.buffer, chunk.length);
    return result;
}
}
