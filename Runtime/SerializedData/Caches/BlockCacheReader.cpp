/*
 * Implements the slower paths of a read cursor that holds one block of its source at a time. Init
 * acquires the first block, reads that do not fit in it go through ReadSlow or ReadDirect, and
 * Seek swaps the held block. Stream position is not stored but worked out from the cursor and the
 * block index, so those two must change together. Failures meet in one flag that Init resets, and
 * End gives the block back.
 */
#include "Runtime/SerializedData/Caches/BlockCacheReader.h"

#include <algorithm>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/Caches/CacheReaderBase.h"

namespace
{
// Whether [position, position + size) reaches past limit, without forming the sum.
bool EndsPast(uint64_t position, uint64_t size, uint64_t limit)
{
    // The size test comes first so that limit - size cannot wrap. With limit 1000, position 998
    // and size 4, 998 > 996 is past the end; position 1000 with size 0 is not.
    return size > limit || position > limit - size;
}
}

void BlockCacheReader::Init(CacheReaderBase& source, uint64_t position, uint64_t size)
{
    m_Source = &source;
    m_BlockSize = source.GetBlockSize();
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_OutOfRange = 0;
    m_BlockIndex = -1;
    m_Current = m_BlockStart = m_BlockEnd = nullptr;
    // Stops before the division below. Index -1 and null pointers stay in place, and the flag
    // makes later reads produce zeros.
    if (m_BlockSize == 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "The file '%s' has a block size of 0 and cannot be read", source.GetName());
        m_OutOfRange = 1;
        return;
    }

    m_BlockIndex = static_cast<int32_t>(position / m_BlockSize);
    m_Source->AcquireBlock(m_BlockIndex, &m_BlockStart, &m_BlockEnd);
    // Only the first block is clamped: the range end is checked again at End.
    const uint64_t blockPosition = static_cast<uint64_t>(m_BlockIndex) * m_BlockSize;
    const uint64_t heldSize = static_cast<uint64_t>(m_BlockEnd - m_BlockStart);
    // For a range of 300 to 500 and blocks of 256, block 1 starts at 256 and is cut to 244 bytes,
    // so the fast path cannot run past 500.
    if (blockPosition + heldSize > m_RangeEnd)
        m_BlockEnd = m_BlockStart + (m_RangeEnd - blockPosition);
    m_Current = m_BlockStart;
    Seek(position);
}

void BlockCacheReader::ReadSlow(void* destination, size_t size)
{
    // Beyond this point the size is at most one block, so the read touches two blocks at most.
    if (size > m_BlockSize)
    {
        ReadDirect(destination, size);
        return;
    }
    const uint64_t position = GetPosition();
    CheckRange(position, size);
    // The cursor may stand at or past the block end; this brings in the block that holds the
    // position.
    Seek(position);
    const size_t inBlock = std::min(size, HeldAfterCurrent());
    // A block that ends before the read does, yet is not full, holds all the source could give.
    if (inBlock < size && !IsHeldBlockFull())
        ReportOutOfRange();
    if (m_OutOfRange)
    {
        memset(destination, 0, size);
        return;
    }

    uint8_t* output = static_cast<uint8_t*>(destination);
    memcpy(output, m_Current, inBlock);
    if (inBlock == size)
    {
        m_Current += size;
        return;
    }
    // Changes the held block, so the first piece had to be copied before it. A 4-byte read at 254
    // with blocks of 256 takes 2 bytes, seeks to 258, and takes the last 2 from the new block's
    // start.
    Seek(position + size);
    // The new block may hold less than a full block; then the first piece is wiped as well.
    if (m_Current > m_BlockEnd)
        ReportOutOfRange();
    if (m_OutOfRange)
    {
        memset(destination, 0, size);
        return;
    }
    memcpy(output + inBlock, m_BlockStart, size - inBlock);
}

void BlockCacheReader::ReadDirect(void* destination, size_t size)
{
    // Measured from the cursor, never by offsetting it: an empty source holds no block at all.
    if (size == 0)
        return;
    if (size <= HeldAfterCurrent())
    {
        memcpy(destination, m_Current, size);
        m_Current += size;
        return;
    }
    uint64_t position = GetPosition();
    CheckRange(position, size);
    if (m_OutOfRange)
    {
        memset(destination, 0, size);
        return;
    }
    uint8_t* output = static_cast<uint8_t*>(destination);
    size_t remaining = size;
    const uint64_t offsetInBlock = position % m_BlockSize;
    // Brings the position to a block boundary. For 700 bytes from 100 with blocks of 256, the head
    // is 156, then 512 go straight from the source and 32 through ReadSlow.
    if (offsetInBlock != 0)
    {
        const size_t head = std::min<size_t>(remaining, static_cast<size_t>(m_BlockSize - offsetInBlock));
        ReadSlow(output, head);
        output += head;
        remaining -= head;
        position += head;
    }

    uint64_t wholeBlocks = (remaining / m_BlockSize) * m_BlockSize;
    const uint64_t length = m_Source->GetLength();
    wholeBlocks = std::min(wholeBlocks, length > position ? length - position : 0);
    if (wholeBlocks > 0 && !m_OutOfRange)
    {
        if (!m_Source->ReadRange(output, position, wholeBlocks))
            ReportOutOfRange();
        output += wholeBlocks;
        remaining -= static_cast<size_t>(wholeBlocks);
        position += wholeBlocks;
        // ReadRange does not move the cursor, and the ReadSlow calls below take their position
        // from it.
        Seek(position);
    }

    while (remaining > 0 && !m_OutOfRange)
    {
        const size_t piece = std::min<size_t>(remaining, static_cast<size_t>(m_BlockSize));
        ReadSlow(output, piece);
        output += piece;
        remaining -= piece;
    }
    if (m_OutOfRange)
        memset(destination, 0, size);
}

void BlockCacheReader::ReadAtSlow(uint64_t position, void* destination, size_t size)
{
    Seek(position);
    if (m_OutOfRange)
    {
        memset(destination, 0, size);
        return;
    }
    ReadDirect(destination, size);
}

void BlockCacheReader::Skip(size_t size)
{
    m_Current += size;
    // Standing exactly on the block end is allowed; the next read fetches the following block.
    if (m_Current > m_BlockEnd)
        Seek(GetPosition());
}

void BlockCacheReader::Align4()
{
    const uint32_t offset = static_cast<uint32_t>(m_Current - m_BlockStart);
    m_Current = m_BlockStart + ((offset + 3u) & ~3u);
}

void BlockCacheReader::Seek(uint64_t position)
{
    // Must precede the cast to a 32-bit index, which would cut off a huge position. Size 0 lets
    // the cursor stand at the very end of the range.
    CheckRange(position, 0);
    if (m_OutOfRange)
        return;
    const int32_t index = static_cast<int32_t>(position / m_BlockSize);
    if (index != m_BlockIndex)
    {
        if (m_BlockIndex != -1)
            m_Source->ReleaseBlock(m_BlockIndex);
        m_BlockIndex = index;
        m_Source->AcquireBlock(m_BlockIndex, &m_BlockStart, &m_BlockEnd);
    }
    m_Current = m_BlockStart + (position - static_cast<uint64_t>(m_BlockIndex) * m_BlockSize);
}

void BlockCacheReader::CheckRange(uint64_t position, uint64_t size)
{
    if (m_OutOfRange)
        return;
    const bool pastSource = EndsPast(position, size, m_Source->GetLength());
    const bool pastRange = EndsPast(position, size, m_RangeEnd);
    const bool beforeRange = position < m_RangeStart;
    for (bool failed : { pastSource, pastRange, beforeRange })
    {
        if (failed)
            LogOutOfRange();
    }
}

void BlockCacheReader::ReportOutOfRange()
{
    if (!m_OutOfRange)
        LogOutOfRange();
}

void BlockCacheReader::LogOutOfRange()
{
    LogFormatted(kLogModeError, 0, __LINE__, "The file '%s' is corrupted! Remove it and launch vorel again!\n[Position out of bounds!]", m_Source->GetName());
    m_OutOfRange = 1;
}

size_t BlockCacheReader::HeldAfterCurrent() const
{
    // A cursor past the end counts as 0, since the negative difference would become a huge size_t.
    return m_Current < m_BlockEnd ? static_cast<size_t>(m_BlockEnd - m_Current) : 0;
}

bool BlockCacheReader::IsHeldBlockFull() const
{
    return static_cast<uint64_t>(m_BlockEnd - m_BlockStart) == m_BlockSize;
}

uint64_t BlockCacheReader::End()
{
    // Taken before the index becomes -1, because GetPosition multiplies by it.
    const uint64_t position = GetPosition();
    CheckRange(position, 0);
    if (m_BlockIndex != -1 && m_Source != nullptr)
        m_Source->ReleaseBlock(m_BlockIndex);
    m_BlockIndex = -1;
    return position;
}
