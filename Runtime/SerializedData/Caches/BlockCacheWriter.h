#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CacheWriterBase;

// A write cursor over a CacheWriterBase. The fast path is one bounds test and a copy inside the
// held block; a write that reaches the block end takes the slow path, which moves to the next
// block, so the cursor never rests at the end of a full block.
struct BlockCacheWriter
{
    uint8_t* m_Current;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    int32_t m_BlockIndex;        // -1 when no block is held
    CacheWriterBase* m_Target;

    void Init(CacheWriterBase& target);

    void Write(const void* source, size_t size)
    {
        if (m_Current + size < m_BlockEnd)
        {
            memcpy(m_Current, source, size);
            m_Current += size;
            return;
        }
        WriteSlow(source, size);
    }

    template<class T>
    void Write(const T& value) { Write(&value, sizeof(T)); }

    void WriteSlow(const void* source, size_t size);
    void WriteDirect(const void* source, size_t size);
    // Writes zero bytes until the position is a multiple of 4.
    void Align4();
    uint64_t GetPosition() const;
    void SetPosition(uint64_t position);
    // Releases the held block and tells the target the written size.
    bool Finish();
};
