/*
 * Carries the kit's reads and writes to an engine file through one block buffer. A read is copied
 * from the block when it lies inside, after a refill if it fits one aligned block, and otherwise
 * goes straight to the file. Writes gather until one leaves the block or is too large, which
 * flushes the buffer first. The destructor writes nothing, so a writer has to end with
 * FlushWriteBuffer or lose the gathered bytes.
 */
#include "Runtime/GI/Enlighten/Data/VorelGeoStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/FileAccessor.h"

bool VorelGeoStream::InBlock(uint64_t total) const
{
    // Compares by subtraction, after checking that the position is not before the block, so that a
    // huge total cannot wrap the sum.
    return m_Position >= m_BlockStart && m_Position - m_BlockStart <= m_BlockLength && total <= m_BlockLength - (m_Position - m_BlockStart);
}

bool VorelGeoStream::RefillBlock(uint64_t blockStart)
{
    uint64_t bytesRead = 0;
    if (!m_File->ReadAt(blockStart, kBlockSize, m_Buffer, bytesRead))
    {
        m_BlockLength = 0;
        return false;
    }
    m_BlockStart = blockStart;
    m_BlockLength = bytesRead;
    return true;
}

bool VorelGeoStream::ReadDirect(uint8_t* destination, uint64_t total)
{
    uint64_t done = 0;
    while (done < total)
    {
        uint64_t bytesRead = 0;
        // A short transfer is continued from where it stopped. After a failure m_Position stands
        // past the bytes that did arrive.
        const bool read = m_File->ReadAt(m_Position, std::min(total - done, kMaxTransfer), destination + done, bytesRead);
        // A transfer of nothing ends the read even when the file calls it a success.
        if (bytesRead == 0)
            return false;
        (void)read;
        m_Position += bytesRead;
        done += bytesRead;
    }
    return true;
}

uint64_t VorelGeoStream::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    if (elementSize == 0 || count == 0 || count > UINT64_MAX / elementSize)
        return 0;
    const uint64_t total = elementSize * count;
    if (!InBlock(total))
    {
        // Rounds down to a multiple of 4096. Eight bytes at 4092 would end at 4100, beyond the
        // block from 0 to 4096, so they skip the refill and are read directly.
        const uint64_t blockStart = m_Position / kBlockSize * kBlockSize;
        if (total <= kBlockSize && m_Position + total <= blockStart + kBlockSize && !RefillBlock(blockStart))
        {
            m_Ok = false;
            return 0;
        }
    }
    if (InBlock(total))
    {
        std::memcpy(destination, m_Buffer + (m_Position - m_BlockStart), total);
        m_Position += total;
        return count;
    }
    if (!ReadDirect(static_cast<uint8_t*>(destination), total))
    {
        m_Ok = false;
        return 0;
    }
    m_AtEnd = true;
    return count;
}

bool VorelGeoStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}

uint64_t VorelGeoStream::GetSize()
{
    // UINT64_MAX marks a size not asked for yet; later growth of the file is not seen.
    if (m_Size == UINT64_MAX)
        m_Size = m_File->Size();
    return m_Size;
}

bool VorelGeoStream::FlushWriteBuffer()
{
    if (m_BlockLength == 0)
        return true;
    uint64_t written = 0;
    if (!m_File->WriteAt(m_BlockStart, m_BlockLength, m_Buffer, written) || written != m_BlockLength)
        return false;
    m_BlockLength = 0;
    return true;
}

bool VorelGeoStream::WriteDirect(const uint8_t* source, uint64_t total)
{
    uint64_t done = 0;
    while (done < total)
    {
        uint64_t written = 0;
        m_File->WriteAt(m_Position, std::min(total - done, kMaxTransfer), source + done, written);
        if (written == 0)
            return false;
        m_Position += written;
        done += written;
    }
    return true;
}

uint64_t VorelGeoStream::Write(const void* source, uint64_t elementSize, uint64_t count)
{
    if (elementSize != 0 && count > UINT64_MAX / elementSize)
        return 0;
    const uint64_t total = elementSize * count;
    // A write may start inside the gathered bytes or right at their end, never after a gap,
    // because the flush writes one unbroken run.
    const bool outsideBlock = m_Position < m_BlockStart || m_Position > m_BlockStart + m_BlockLength
        || total > kBlockSize || m_Position - m_BlockStart > kBlockSize - total;
    if (outsideBlock)
    {
        // The flush must come before m_BlockStart moves, since it writes to that offset.
        if (!FlushWriteBuffer())
        {
            m_Ok = false;
            return 0;
        }
        m_BlockStart = m_Position;
    }
    if (total <= kBlockSize && m_Position - m_BlockStart <= kBlockSize - total)
    {
        std::memcpy(m_Buffer + (m_Position - m_BlockStart), source, total);
        // Going back to overwrite must not shorten the run: 16 bytes rewritten at the start of 32
        // leave the length at 32.
        m_BlockLength = std::max(m_BlockLength, m_Position + total - m_BlockStart);
        m_Position += total;
        return count;
    }
    if (!WriteDirect(static_cast<const uint8_t*>(source), total))
    {
        m_Ok = false;
        return 0;
    }
    return count;
}
