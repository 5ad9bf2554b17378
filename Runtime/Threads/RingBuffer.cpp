/*
 * Passes messages from many writers to one consumer through three offsets into a shared byte
 * buffer. Reserve claims a slot by moving the reserve offset and records the payload size in its
 * header; Write fills it in, and Commit moves the commit offset past it once all earlier slots are
 * published. Offsets wrap by masking with the size less one, so a power of two is required. Every
 * pointer returned by Reserve must reach Commit, or later writers wait for it without end.
 */
#include "Runtime/Threads/RingBuffer.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/ThreadUtility.h"

RingBuffer::RingBuffer(int32_t size)
    : m_Start(nullptr), m_End(nullptr), m_Size(0), m_ReserveOffset(0), m_CommitOffset(0), m_ReadOffset(0)
{
    // size & (size - 1) clears the lowest set bit, which leaves 0 just for powers of two: 1000 &
    // 999 is 992, 64 & 63 is 0.
    if (size <= 0 || (size & (size - 1)) != 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "RingBuffer size %d is not a power of two", size);
        return;
    }
    m_Start = static_cast<uint8_t*>(AllocateWithLabel(size, 16, kMemThread, kAllocateOptionNone, "", __LINE__));
    if (m_Start == nullptr)
        return;
    // Set after the allocation succeeds. With m_Size still 0, Reserve finds no room and returns
    // null.
    m_Size = size;
    m_End = m_Start + size;
}

RingBuffer::~RingBuffer()
{
    FreeWithLabel(m_Start, kMemThread);
}

void* RingBuffer::Reserve(uint32_t payloadSize)
{
    // 64 bits, since the slot for a payload of 0xFFFFFFFF bytes does not fit in 32.
    const int64_t slot = static_cast<int64_t>(SlotSize(payloadSize));
    int32_t reserve = m_ReserveOffset.load(std::memory_order_acquire);
    for (;;)
    {
        // Loaded again on each attempt, as the consumer may have freed room meanwhile.
        const int32_t read = m_ReadOffset.load(std::memory_order_acquire);
        const int64_t newEnd = reserve + slot;
        // The reserve offset may never reach the read offset, or the ring would look empty.
        if (read > reserve && newEnd >= read)
            return nullptr;
        // Here the free space runs past the end up to the reader. In a ring of 64 with reserve 56
        // and read 32, a slot of 24 ends at 80, which wraps to 16 and fits; one of 40 would wrap
        // to 32 and is refused.
        if (read <= reserve && newEnd >= m_Size && newEnd - m_Size >= read)
            return nullptr;
        const int32_t wrapped = static_cast<int32_t>(newEnd & (m_Size - 1));
        if (m_ReserveOffset.compare_exchange_weak(reserve, wrapped, std::memory_order_seq_cst))
            break;
    }
    // Slots are multiples of 4 bytes, so the 4-byte header never straddles the end; only the
    // payload can.
    uint8_t* header = m_Start + reserve;
    memcpy(header, &payloadSize, sizeof(payloadSize));
    return header;
}

bool RingBuffer::PayloadFits(const void* header, uint32_t offset, uint32_t length) const
{
    uint32_t payloadSize;
    memcpy(&payloadSize, header, sizeof(payloadSize));
    // Summed in 64 bits so that a large offset plus length cannot wrap round and pass.
    return uint64_t(offset) + length <= payloadSize;
}

void RingBuffer::Write(void* header, const void* source, uint32_t offset, uint32_t length)
{
    if (length == 0)
        return;
    if (!PayloadFits(header, offset, length))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "RingBuffer write of %u bytes at %u passes the end of the message", length, offset);
        return;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    uint8_t* destination = static_cast<uint8_t*>(header) + 4 + offset;
    // The whole piece lies past the end, as when an earlier piece has already filled the tail.
    if (destination >= m_End)
    {
        memcpy(m_Start + (destination - m_End), bytes, length);
        return;
    }
    // With the header at 56 in a ring of 64, a 20-byte payload starts at 60: 4 bytes go before the
    // end and 16 to the start.
    const uint32_t beforeEnd = static_cast<uint32_t>(m_End - destination) < length ? static_cast<uint32_t>(m_End - destination) : length;
    memcpy(destination, bytes, beforeEnd);
    memcpy(m_Start, bytes + beforeEnd, length - beforeEnd);
}

void RingBuffer::Commit(void* header, const void* source, uint32_t offset, uint32_t length)
{
    uint32_t payloadSize;
    memcpy(&payloadSize, header, sizeof(payloadSize));
    if (source != nullptr && length > 0)
        Write(header, source, offset, length);
    const int32_t slot = static_cast<int32_t>(SlotSize(payloadSize));
    for (;;)
    {
        int32_t commit = m_CommitOffset.load(std::memory_order_acquire);
        // The commit offset stands at this slot once every earlier reservation has been published,
        // so this is the writer's turn.
        if (m_Start + commit == header)
        {
            const int32_t next = (commit + slot) & (m_Size - 1);
            if (m_CommitOffset.compare_exchange_strong(commit, next, std::memory_order_seq_cst))
                return;
            continue;
        }
        // An earlier writer has not published its slot yet.
        SleepForSeconds(0.000001);
    }
}
