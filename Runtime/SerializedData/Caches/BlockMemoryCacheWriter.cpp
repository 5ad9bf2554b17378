/*
 * Stores a stream as separately allocated fixed-size blocks, reached through an array of pointers.
 * AcquireBlock grows the array on demand, and FinishWriting records the final size and trims the
 * array to match. The destructor frees the blocks that are left.
 */
#include "Runtime/SerializedData/Caches/BlockMemoryCacheWriter.h"

#include "Runtime/Logging/LogSystem.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label)
    : m_Length(0), m_AcquiredCount(0), m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeWithLabel(block, m_Label);
}

void BlockMemoryCacheWriter::GrowTo(size_t blockCount)
{
    // Only the pointer array may move as it grows; blocks already handed out keep their addresses.
    while (m_Blocks.size() < blockCount)
        m_Blocks.push_back(static_cast<uint8_t*>(AllocateWithLabel(kBlockSize, 16, m_Label, 0, "", __LINE__)));
}

void BlockMemoryCacheWriter::AcquireBlock(int32_t index, uint8_t** start, uint8_t** end)
{
    if (index < 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "MemoryStream: block %d does not exist", index);
        *start = *end = nullptr;
        return;
    }
    // Asking for block 3 of an empty stream allocates blocks 0 to 3, leaving no null entries.
    GrowTo(static_cast<size_t>(index) + 1);
    *start = m_Blocks[index];
    *end = *start + kBlockSize;
    ++m_AcquiredCount;
}

void BlockMemoryCacheWriter::ReleaseBlock(int32_t)
{
    --m_AcquiredCount;
}

bool BlockMemoryCacheWriter::FinishWriting(uint64_t size)
{
    m_Length = size;
    const size_t keep = static_cast<size_t>(size / kBlockSize) + 1;
    // Growing first means the resize below can only shrink, so it never exposes unset pointers.
    GrowTo(keep);
    for (size_t block = keep; block < m_Blocks.size(); ++block)
        FreeWithLabel(m_Blocks[block], m_Label);
    m_Blocks.resize_uninitialized(keep);
    return true;
}

const void* BlockMemoryCacheWriter::GetAddressOfMemory() const
{
    LogFormatted(kLogModeError, 0, __LINE__, "GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
