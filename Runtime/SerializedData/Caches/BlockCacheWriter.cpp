/*
 * Writes a byte stream into a target block by block, holding one block at a time. Init acquires
 * block 0, writes that do not fit go through WriteSlow or WriteDirect, and SetPosition swaps
 * blocks. Finish must come last: it releases the block and passes the cursor position to the
 * target.
 */
#include "Runtime/SerializedData/Caches/BlockCacheWriter.h"

#include <algorithm>

#include "Runtime/SerializedData/Caches/CacheWriterBase.h"

void BlockCacheWriter::Init(CacheWriterBase& target)
{
    m_Target = &target;
    m_BlockIndex = 0;
    m_Target->AcquireBlock(0, &m_BlockStart, &m_BlockEnd);
    m_Current = m_BlockStart;
}

void BlockCacheWriter::WriteSlow(const void* source, size_t size)
{
    const uint64_t blockSize = m_Target->GetBlockSize();
    if (size > blockSize)
    {
        WriteDirect(source, size);
        return;
    }
    const uint64_t position = GetPosition();
    const uint8_t* input = static_cast<const uint8_t*>(source);
    const size_t inBlock = std::min<size_t>(size, static_cast<size_t>(m_BlockEnd - m_Current));
    // Must happen before SetPosition releases this block. Four bytes at 254 with blocks of 256 go
    // 2 here and 2 to the start of the next block.
    memcpy(m_Current, input, inBlock);
    SetPosition(position + size);
    memcpy(m_BlockStart, input + inBlock, size - inBlock);
}

void BlockCacheWriter::WriteDirect(const void* source, size_t size)
{
    // The strict test leaves a write that exactly fills the block to WriteSlow, which moves on to
    // the next one.
    if (m_Current + size < m_BlockEnd)
    {
        memcpy(m_Current, source, size);
        m_Current += size;
        return;
    }
    const size_t blockSize = static_cast<size_t>(m_Target->GetBlockSize());
    const uint8_t* input = static_cast<const uint8_t*>(source);
    while (size > 0)
    {
        // At most one block, so WriteSlow does not call back into WriteDirect.
        const size_t piece = std::min(size, blockSize);
        WriteSlow(input, piece);
        input += piece;
        size -= piece;
    }
}

void BlockCacheWriter::Align4()
{
    const uint8_t zero = 0;
    while ((m_Current - m_BlockStart) % 4 != 0)
        Write(zero);
}

uint64_t BlockCacheWriter::GetPosition() const
{
    return static_cast<uint64_t>(m_Current - m_BlockStart) + static_cast<uint64_t>(m_BlockIndex) * m_Target->GetBlockSize();
}

void BlockCacheWriter::SetPosition(uint64_t position)
{
    const uint64_t blockSize = m_Target->GetBlockSize();
    const int32_t index = static_cast<int32_t>(position / blockSize);
    if (index != m_BlockIndex)
    {
        m_Target->ReleaseBlock(m_BlockIndex);
        m_BlockIndex = index;
        m_Target->AcquireBlock(m_BlockIndex, &m_BlockStart, &m_BlockEnd);
    }
    m_Current = m_BlockStart + (position - static_cast<uint64_t>(m_BlockIndex) * blockSize);
}

bool BlockCacheWriter::Finish()
{
    // A second call ends here, without releasing the block twice.
    if (m_BlockIndex == -1)
        return false;
    const uint64_t position = GetPosition();
    m_Target->ReleaseBlock(m_BlockIndex);
    m_BlockIndex = -1;
    return m_Target->FinishWriting(position);
}
