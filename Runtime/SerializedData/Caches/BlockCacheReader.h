#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheReaderBase;

// A read cursor over a CacheReaderBase. The fast path is one bounds test and a copy inside the
// held block; only values that cross the block end take the slow path, which fetches the next
// block. Reads outside [range start, range end) or past the source's end log the corrupted-file
// message once, set the out-of-range flag and yield zero bytes from then on; so do reads into
// the part of a block that the source could not read.
struct BlockCacheReader
{
    const uint8_t* m_Current;     // inside the held block, or past its end before a refill
    const uint8_t* m_BlockStart;
    const uint8_t* m_BlockEnd;
    CacheReaderBase* m_Source;
    int32_t m_BlockIndex;         // -1 when no block is held
    uint64_t m_BlockSize;
    uint64_t m_RangeStart;
    uint64_t m_RangeEnd;
    uint8_t m_OutOfRange;

    // Reads [position, position + size) of source.
    void Init(CacheReaderBase& source, uint64_t position, uint64_t size);

    // The held bytes are measured from the cursor, never by offsetting it: a reader over an empty
    // source holds no block at all, and the cursor may stand past the block end before a refill.
    void Read(void* destination, size_t size)
    {
        if (m_Current <= m_BlockEnd && size <= static_cast<size_t>(m_BlockEnd - m_Current))
        {
            memcpy(destination, m_Current, size);
            m_Current += size;
            return;
        }
        ReadSlow(destination, size);
    }

    // Any stored byte other than 0 reads as true; a bool is never loaded from raw bytes.
    void Read(bool& value)
    {
        uint8_t byte;
        Read(byte);
        value = byte != 0;
    }

    // Copies through a local and stores typed, so the cursor can stay in a register across a
    // run of field reads (a byte-wise copy into the field could alias the cursor).
    template<class T>
    void Read(T& value)
    {
        // Compared as addresses, which costs what the pointer sum would and is defined for null.
        if (reinterpret_cast<uintptr_t>(m_Current) + sizeof(T) <= reinterpret_cast<uintptr_t>(m_BlockEnd))
        {
            T copy;
            memcpy(&copy, m_Current, sizeof(T));
            m_Current += sizeof(T);
            value = copy;
            return;
        }
        ReadSlow(&value, sizeof(T));
    }

    // Reads at a position of the source rather than at the cursor, leaving the cursor after it.
    void ReadAt(uint64_t position, void* destination, size_t size)
    {
        // A position before the block wraps the offset past any held size, so no sum can overflow.
        const uint64_t offset = position - static_cast<uint64_t>(m_BlockIndex) * m_BlockSize;
        const uint64_t heldSize = static_cast<uint64_t>(m_BlockEnd - m_BlockStart);
        if (m_BlockIndex >= 0 && offset <= heldSize && size <= heldSize - offset)
        {
            m_Current = m_BlockStart + offset;
            memcpy(destination, m_Current, size);
            m_Current += size;
            return;
        }
        ReadAtSlow(position, destination, size);
    }
    void ReadAtSlow(uint64_t position, void* destination, size_t size);

    void ReadSlow(void* destination, size_t size);
    // For large reads: whole blocks are copied straight from the source.
    void ReadDirect(void* destination, size_t size);
    void Skip(size_t size);
    // Block sizes are multiples of 4, so this aligns the stream position as well.
    void Align4();
    void Seek(uint64_t position);
    void CheckRange(uint64_t position, uint64_t size);
    // Releases the held block; the final position, for the caller's size check.
    uint64_t End();

    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Current - m_BlockStart) + static_cast<uint64_t>(m_BlockIndex) * m_BlockSize;
    }
    bool IsOutOfRange() const { return m_OutOfRange != 0; }

private:
    // Logs the corrupted-file message and sets the flag, unless it is already set.
    void ReportOutOfRange();
    void LogOutOfRange();
    size_t HeldAfterCurrent() const;
    bool IsHeldBlockFull() const;
};
