#pragma once

#include <atomic>
#include <cstdint>

// A byte ring of variable-size messages that any number of writers reserve and commit
// concurrently and one consumer reads. A message slot is a 4-byte header holding the payload
// size, then the payload, rounded up to 4 bytes; payload bytes that pass the end continue at
// the start. Messages become visible strictly in reservation order.
//
// The consumer reads complete messages from GetReadOffset up to GetCommitOffset, then stores
// the offset after the last one it read with SetReadOffset.
class alignas(64) RingBuffer
{
public:
    // size: bytes, a power of two.
    explicit RingBuffer(int32_t size);
    ~RingBuffer();

    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Hands out a slot for payloadSize bytes; returns its header, or null when the ring has no
    // room. At least one slot's worth of bytes always stays free in front of the reader.
    void* Reserve(uint32_t payloadSize);
    // Copies length bytes to the payload of a reserved slot, from offset on.
    void Write(void* header, const void* source, uint32_t offset, uint32_t length);
    // Optionally writes (source may be null), then publishes the slot; waits for the writers
    // that reserved before it to publish theirs.
    void Commit(void* header, const void* source, uint32_t offset, uint32_t length);

    uint8_t* GetBufferStart() const { return m_Start; }
    int32_t GetSize() const { return m_Size; }
    int32_t GetReadOffset() const { return m_ReadOffset.load(std::memory_order_acquire); }
    int32_t GetCommitOffset() const { return m_CommitOffset.load(std::memory_order_acquire); }
    int32_t GetReserveOffset() const { return m_ReserveOffset.load(std::memory_order_acquire); }
    // Consumer only; the offset moves forward, never past the commit offset.
    void SetReadOffset(int32_t offset) { m_ReadOffset.store(offset, std::memory_order_release); }

    // Bytes a message with payloadSize bytes occupies.
    static uint64_t SlotSize(uint32_t payloadSize) { return (uint64_t(payloadSize) + 7) & ~uint64_t(3); }

private:
    bool PayloadFits(const void* header, uint32_t offset, uint32_t length) const;

    uint8_t* m_Start;  // null when the size given was unusable
    uint8_t* m_End;    // m_Start + m_Size
    int32_t m_Size;    // a power of two, or 0
    alignas(64) std::atomic<int32_t> m_ReserveOffset;  // end of the space handed out to writers
    alignas(64) std::atomic<int32_t> m_CommitOffset;   // end of the complete messages
    alignas(64) std::atomic<int32_t> m_ReadOffset;     // advanced by the consumer only
};
