#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"

class Semaphore;

// One-writer, one-reader byte stream between two threads, or a growable recording on one
// thread. Each side keeps a private position in a ring and publishes a running byte count; a
// side waits for the other only when the ring is full or empty, first spinning, then sleeping
// on its own semaphore, and is woken only when it has announced that it sleeps.
//
// Values are never split: a value that would pass the end of the ring goes to position 0 on
// both sides, which stay in step because the reader requests exactly the sizes the writer
// wrote, in the same order. A single value larger than a threaded ring can never be written;
// larger payloads go through WriteChunked.
class ThreadedStreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,  // reader and writer on different threads
        kModeReadOnly = 1,  // reads bytes handed in, or one thread reads what it wrote
        kModeGrowable = 2,  // one thread writes; the buffer grows instead of wrapping
    };

    typedef void (*SleepHook)(bool sleeping);
    typedef bool (*IdleWorkHook)();  // true when it did useful work
    typedef void (*TickHook)(ThreadedStreamBuffer* stream);

    // A request is {position, end} in one word: position in the low 32 bits, end in the high.
    static uint64_t MakeRequest(int32_t position, int32_t end) { return uint64_t(uint32_t(position)) | (uint64_t(uint32_t(end)) << 32); }
    static int32_t RequestPosition(uint64_t request) { return int32_t(uint32_t(request)); }
    static int32_t RequestEnd(uint64_t request) { return int32_t(uint32_t(request >> 32)); }
    // Answer of a request that a stream without a second thread can never satisfy.
    static constexpr uint64_t kFailedRequest = ~uint64_t(0);

    ThreadedStreamBuffer(int32_t mode, int32_t size, MemLabelId label);
    // Read-only over bytes the caller keeps alive.
    ThreadedStreamBuffer(const void* data, int32_t size);
    explicit ThreadedStreamBuffer(MemLabelId label);
    virtual ~ThreadedStreamBuffer();

    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    // Wakes the reader when it has announced that it sleeps.
    virtual void NotifyReader();
    // Read-only and empty; frees nothing.
    virtual void Reset();
    // Waits until the reader may read the request; answers the request, moved to position 0
    // when it would pass the end of the ring.
    virtual uint64_t WaitForReadData(uint64_t request);
    // Waits until the writer may write the request (grows a growable buffer instead).
    virtual uint64_t MakeWriteSpace(uint64_t request);

    void Initialize(int32_t mode, int32_t size);
    // Rewinds a growable recording.
    void ResetReadWrite();
    // Bytes recorded in a growable stream, otherwise the buffer size.
    int32_t GetDataSize() const { return m_Mode == kModeGrowable ? m_Writer.position : m_Writer.size; }
    void* GetBuffer() const { return m_Reader.buffer; }
    void NotifyWriter();

    // A 4-byte length, then the payload in chunks each published on its own, so a payload
    // larger than the ring streams through it. The reader passes the same length, alignment
    // and chunk size; a null destination skips the payload.
    void WriteChunked(const void* source, int32_t length, bool flush, int32_t alignment, int32_t chunkSize);
    void ReadChunked(void* destination, int32_t length, bool flush, int32_t alignment, int32_t chunkSize);

    // Writing: reserve and fill values, then SubmitWrite once per complete command.
    // Null only when a stream without a reader thread has no room.
    void* GetWritePointer(int32_t size) { return GetWritePointer(size, 1); }
    // An item of an alignment of 4 or 8: an 8-aligned item starts at the position rounded up to
    // a multiple of 8, the skipped bytes carrying nothing; the reader passes the same alignment.
    void* GetWritePointer(int32_t size, int32_t alignment);
    template<class T> void Write(const T& value);
    void SubmitWrite();

    // Reading mirrors writing: the same sizes in the same order, ReleaseRead once per command.
    // Null only when a stream without a writer thread has no more bytes.
    const void* GetReadPointer(int32_t size) { return GetReadPointer(size, 1); }
    const void* GetReadPointer(int32_t size, int32_t alignment);
    template<class T> T Read();
    void ReleaseRead();

    // The largest payload written in one piece: half the ring when threaded, else unlimited.
    int32_t GetMaxInlineSize() const { return m_MaxChunk; }
    // The published totals (over all laps, wrapping), for tests and the worker's publication.
    int32_t GetWrittenTotal() const { return m_WriteTotal.load(std::memory_order_acquire); }
    int32_t GetConsumedTotal() const { return m_ReadTotal.load(std::memory_order_acquire); }

    void SetReaderSleepHook(SleepHook hook) { m_ReaderSleepHook = hook; }
    void SetWriterSleepHook(SleepHook hook) { m_WriterSleepHook = hook; }
    void SetReaderIdleWorkHook(IdleWorkHook hook) { m_ReaderIdleWorkHook = hook; }
    void SetReaderTickHook(TickHook hook) { m_ReaderTickHook.store(hook, std::memory_order_release); }

private:
    // Everything a side touches on its hot path, on a line of its own. The flag is the other
    // side's announcement that it sleeps, so a side tests it without leaving its line.
    struct alignas(64) SideState
    {
        uint8_t* buffer;
        int32_t position;
        int32_t end;     // may use bytes up to here without asking
        int32_t size;
        int32_t lapBase;  // running total at the start of this side's current lap
        std::atomic<int32_t> otherWaiting;
    };

    void ClearState();
    void CreateSemaphores();
    void DestroySemaphores();
    bool AllocateBuffer(int32_t size);
    int32_t ReadableEnd(int32_t writeTotal, int32_t lapBase) const;
    int32_t WritableEnd(int32_t readTotal, int32_t lapBase) const;
    void WaitUntilReadable(int32_t end, int32_t seenWriteTotal);
    void SleepUntilWritten(int32_t seenWriteTotal);
    void WaitUntilWritable(int32_t end, int32_t seenReadTotal);
    uint64_t GrowForWrite(uint64_t request);
    uint64_t ReserveChunkWrite(int32_t length, int32_t roundTo, int32_t alignment);
    uint64_t ReserveChunkRead(int32_t length, int32_t roundTo, int32_t alignment);
    void PublishWriteTotal();
    void PublishReadTotal();

    int32_t m_Mode;
    int32_t m_MaxChunk;  // half the ring when threaded
    uint8_t* m_Buffer;
    bool m_OwnsBuffer;
    MemLabelId m_Label;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    SleepHook m_ReaderSleepHook;
    SleepHook m_WriterSleepHook;
    IdleWorkHook m_ReaderIdleWorkHook;
    std::atomic<TickHook> m_ReaderTickHook;

    alignas(64) std::atomic<int32_t> m_ReadTotal;   // bytes consumed over all laps (wraps)
    alignas(64) std::atomic<int32_t> m_WriteTotal;  // bytes published over all laps (wraps)
    SideState m_Reader;  // otherWaiting: the writer sleeps
    SideState m_Writer;  // otherWaiting: the reader sleeps
};

inline void* ThreadedStreamBuffer::GetWritePointer(int32_t size, int32_t alignment)
{
    const int32_t start = (m_Writer.position + alignment - 1) & -alignment;
    uint64_t request = MakeRequest(start, start + size);
    if (m_Writer.end < RequestEnd(request))
    {
        request = MakeWriteSpace(request);
        if (request == kFailedRequest)
            return nullptr;
    }
    m_Writer.position = RequestEnd(request);
    return m_Writer.buffer + RequestPosition(request);
}

template<class T>
inline void ThreadedStreamBuffer::Write(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>, "values are copied as bytes");
    if (void* destination = GetWritePointer(sizeof(T)))
        memcpy(destination, &value, sizeof(T));
}

inline void ThreadedStreamBuffer::SubmitWrite()
{
    PublishWriteTotal();
    if (m_Writer.otherWaiting.load(std::memory_order_seq_cst) != 0)
        NotifyReader();
}

inline const void* ThreadedStreamBuffer::GetReadPointer(int32_t size, int32_t alignment)
{
    const int32_t start = (m_Reader.position + alignment - 1) & -alignment;
    uint64_t request = MakeRequest(start, start + size);
    if (m_Reader.end < RequestEnd(request))
    {
        request = WaitForReadData(request);
        if (request == kFailedRequest)
            return nullptr;
    }
    m_Reader.position = RequestEnd(request);
    return m_Reader.buffer + RequestPosition(request);
}

template<class T>
inline T ThreadedStreamBuffer::Read()
{
    static_assert(std::is_trivially_copyable_v<T>, "values are copied as bytes");
    T value{};
    if (const void* source = GetReadPointer(sizeof(T)))
        memcpy(&value, source, sizeof(T));
    return value;
}

inline void ThreadedStreamBuffer::ReleaseRead()
{
    PublishReadTotal();
    if (m_Reader.otherWaiting.load(std::memory_order_seq_cst) != 0)
        NotifyWriter();
}

// The totals count over all laps in wrap-around arithmetic, so a stream may carry any number
// of bytes; only differences below 2 GB are ever taken.
inline void ThreadedStreamBuffer::PublishWriteTotal()
{
    m_WriteTotal.store(int32_t(uint32_t(m_Writer.lapBase) + uint32_t(m_Writer.position)), std::memory_order_seq_cst);
}

inline void ThreadedStreamBuffer::PublishReadTotal()
{
    m_ReadTotal.store(int32_t(uint32_t(m_Reader.lapBase) + uint32_t(m_Reader.position)), std::memory_order_seq_cst);
}
