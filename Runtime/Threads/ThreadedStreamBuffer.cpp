/*
 * Passes bytes from one writer to one reader through a blocking ring, a growing block or
 * caller-supplied read-only data. Each side keeps its own position, usable end and lap base, and
 * learns of the other's progress from the running totals m_WriteTotal and m_ReadTotal. A
 * reservation within the cached end loads no total; otherwise the slow path moves to the buffer
 * start if the piece does not fit the lap, reloads the total and, in threaded mode, spins and then
 * sleeps. The reader must repeat the writer's sizes and alignments, since nothing marks where a
 * lap ended early.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <climits>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
// Polling rounds before a waiting side sleeps; idle work that returns true starts the reader's
// count again.
const int kSpinRounds = 10000;
const int32_t kMinimumGrowableSize = 4096;


// The running totals may pass INT32_MAX. Unsigned addition wraps where signed overflow would be
// undefined: 2147483600 + 100 gives -2147483596.
int32_t WrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

// Correct across the wrap while the true gap fits an int32_t: from 2147483600 to -2147483596 is
// 100. Negative when to lies behind from.
int32_t WrapDistance(int32_t to, int32_t from)
{
    return int32_t(uint32_t(to) - uint32_t(from));
}

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : (value > high ? high : value);
}

// Needs a multiple above 0. 13 to a multiple of 8 is (13 + 7) / 8 * 8 = 16. 64 bits leave room for
// ends beyond INT32_MAX.
int64_t RoundUp(int64_t value, int64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Clears a waiting flag that its owner set; true when this call did, so the caller owes the
// owner exactly one signal.
bool ClaimWaitingFlag(std::atomic<int32_t>& flag)
{
    int32_t expected = 1;
    // The load spares the common case, nobody waiting, a read-modify-write. Owner and other side
    // may both try to clear the flag; the exchange lets one win, and the strong form cannot fail
    // spuriously and lose a signal.
    return flag.load(std::memory_order_seq_cst) == 1 && flag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
}
}

ThreadedStreamBuffer::ThreadedStreamBuffer(int32_t mode, int32_t size, MemLabelId label)
    : m_Buffer(nullptr), m_OwnsBuffer(false), m_Label(label), m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr)
{
    Reset();
    Initialize(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* data, int32_t size)
    : m_Buffer(nullptr), m_OwnsBuffer(false), m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr)
{
    Reset();
    if (size < 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: invalid size %d", size);
        return;
    }
    // Never written: MakeWriteSpace refuses a buffer the stream does not own.
    m_Buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    for (SideState* side : { &m_Reader, &m_Writer })
    {
        side->buffer = m_Buffer;
        side->size = size;
        side->position = 0;
        side->end = size;
    }
    // The data counts as already written, so the reader can take all of it at once and the first
    // write of any length ends up in MakeWriteSpace.
    m_Writer.position = size;
    m_WriteTotal.store(size, std::memory_order_relaxed);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label)
    : m_Buffer(nullptr), m_OwnsBuffer(false), m_Label(label), m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr)
{
    Reset();
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    if (m_OwnsBuffer)
        FreeWithLabel(m_Buffer, m_Label);
    DestroySemaphores();
}

// Drops the buffer and semaphore pointers without releasing them; the constructors call it before
// anything is owned.
void ThreadedStreamBuffer::Reset()
{
    m_Mode = kModeReadOnly;
    m_MaxChunk = INT32_MAX;
    m_Buffer = nullptr;
    m_OwnsBuffer = false;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_ReaderSleepHook = nullptr;
    m_WriterSleepHook = nullptr;
    m_ReaderIdleWorkHook = nullptr;
    m_ReaderTickHook.store(nullptr, std::memory_order_relaxed);
    ClearState();
}

void ThreadedStreamBuffer::ClearState()
{
    m_ReadTotal.store(0, std::memory_order_relaxed);
    m_WriteTotal.store(0, std::memory_order_relaxed);
    for (SideState* side : { &m_Reader, &m_Writer })
    {
        side->buffer = nullptr;
        side->position = 0;
        side->end = 0;
        side->size = 0;
        side->lapBase = 0;
        side->otherWaiting.store(0, std::memory_order_relaxed);
    }
}

void ThreadedStreamBuffer::Initialize(int32_t mode, int32_t size)
{
    if (mode < kModeThreaded || mode > kModeGrowable)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: invalid mode %d", mode);
        mode = kModeReadOnly;
    }
    if (size < 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: invalid size %d", size);
        size = 0;
    }
    m_Mode = mode;
    ClearState();
    if (size != 0 && AllocateBuffer(size))
    {
        m_Reader.buffer = m_Writer.buffer = m_Buffer;
        m_Reader.size = m_Writer.size = size;
        m_Writer.end = size;
    }
    if (mode == kModeThreaded)
        CreateSemaphores();
    // A threaded stream without memory gets 0 here, which makes the chunked calls report an error
    // instead of waiting.
    m_MaxChunk = mode == kModeThreaded ? m_Writer.size / 2 : INT32_MAX;
}

bool ThreadedStreamBuffer::AllocateBuffer(int32_t size)
{
    // Bytes handed in by a caller are never reallocated.
    void* previous = m_OwnsBuffer ? m_Buffer : nullptr;
    void* buffer = ReallocateWithLabel(previous, size, 64, m_Label, kAllocateOptionNone, "", __LINE__);
    if (buffer == nullptr)
        return false;
    // Reached only on success, so a failed allocation leaves the stream's pointer and ownership
    // unchanged.
    m_Buffer = static_cast<uint8_t*>(buffer);
    m_OwnsBuffer = true;
    return true;
}

void ThreadedStreamBuffer::CreateSemaphores()
{
    for (Semaphore** semaphore : { &m_WriterSemaphore, &m_ReaderSemaphore })
    {
        if (*semaphore == nullptr)
            *semaphore = NewObjectWithLabel<Semaphore>(kMemThread);
        else
            (*semaphore)->Reset();
    }
}

void ThreadedStreamBuffer::DestroySemaphores()
{
    DeleteObjectWithLabel(m_WriterSemaphore, kMemThread);
    DeleteObjectWithLabel(m_ReaderSemaphore, kMemThread);
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
}

void ThreadedStreamBuffer::ResetReadWrite()
{
    m_Writer.position = 0;
    m_WriteTotal.store(0, std::memory_order_seq_cst);
}

// The flag sits in the writer's state but is raised by the reader in SleepUntilWritten.
// WaitForReadData lets only threaded streams wait, so the semaphore exists whenever the flag is
// up.
void ThreadedStreamBuffer::NotifyReader()
{
    if (ClaimWaitingFlag(m_Writer.otherWaiting))
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::NotifyWriter()
{
    if (ClaimWaitingFlag(m_Reader.otherWaiting))
        m_WriterSemaphore->Signal();
}

// Turns the total into a position within the lap. With size 128 and lap base 128, a total of 150
// gives 22; a total of 120, a writer still in the previous lap, gives -8 and so 0.
int32_t ThreadedStreamBuffer::ReadableEnd(int32_t writeTotal, int32_t lapBase) const
{
    return Clamp(WrapDistance(writeTotal, lapBase), 0, m_Reader.size);
}

// The writer may run at most one buffer length ahead of the reader. With size 128, read total 40
// and lap base 128 the end is 40 + 128 - 128 = 40; beyond it lie unread bytes.
int32_t ThreadedStreamBuffer::WritableEnd(int32_t readTotal, int32_t lapBase) const
{
    return Clamp(WrapDistance(WrapAdd(readTotal, m_Writer.size), lapBase), 0, m_Writer.size);
}

uint64_t ThreadedStreamBuffer::WaitForReadData(uint64_t request)
{
    int32_t position = RequestPosition(request);
    int32_t end = RequestEnd(request);
    int32_t lapBase = m_Reader.lapBase;
    const bool wraps = end > m_Reader.size;
    if (wraps)
    {
        end -= position;
        position = 0;
        lapBase = WrapAdd(lapBase, m_Reader.size);
    }
    const int32_t writeTotal = m_WriteTotal.load(std::memory_order_seq_cst);
    const int32_t readableEnd = ReadableEnd(writeTotal, lapBase);
    // Without a writer thread nothing more will ever arrive.
    if (end > readableEnd && m_Mode != kModeThreaded)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: read of %d bytes past the end of the stream", end - position);
        return kFailedRequest;
    }
    // Committed only after the end-of-stream check, so a failed read leaves position and lap as
    // they were.
    if (wraps)
    {
        m_Reader.position = 0;
        m_Reader.lapBase = lapBase;
    }
    m_Reader.end = readableEnd;
    if (end > readableEnd)
        WaitUntilReadable(end, writeTotal);
    return MakeRequest(position, end);
}

void ThreadedStreamBuffer::WaitUntilReadable(int32_t end, int32_t seenWriteTotal)
{
    int spins = 0;
    for (;;)
    {
        if (TickHook tick = m_ReaderTickHook.load(std::memory_order_acquire))
            tick(this);
        if (m_ReaderIdleWorkHook != nullptr && m_ReaderIdleWorkHook())
        {
            spins = 0;
        }
        else
        {
            ProcessorYield();
            // The count stays at its limit after a sleep, so a wake-up that brought too little
            // data leads back to sleep after one round, unless idle work resets it.
            if (spins < kSpinRounds)
                ++spins;
            else
                SleepUntilWritten(seenWriteTotal);
        }
        seenWriteTotal = m_WriteTotal.load(std::memory_order_seq_cst);
        m_Reader.end = ReadableEnd(seenWriteTotal, m_Reader.lapBase);
        if (end <= m_Reader.end)
            return;
    }
}

void ThreadedStreamBuffer::SleepUntilWritten(int32_t seenWriteTotal)
{
    // Announce, then look again: a writer publishes, then tests the flag, so one of the two
    // sees the other and the sleep below cannot miss a publication.
    m_Writer.otherWaiting.store(1, std::memory_order_seq_cst);
    // Whoever clears the flag signals once: the writer, or the reader itself here. Either way the
    // Wait below has its signal, and none is left over for a later sleep.
    if (m_WriteTotal.load(std::memory_order_seq_cst) != seenWriteTotal && ClaimWaitingFlag(m_Writer.otherWaiting))
        m_ReaderSemaphore->Signal();
    // A writer waiting for space must not sleep while the reader sleeps.
    NotifyWriter();

    if (m_ReaderSleepHook != nullptr)
        m_ReaderSleepHook(true);
    if (TickHook tick = m_ReaderTickHook.load(std::memory_order_acquire))
        tick(this);
    m_ReaderSemaphore->Wait();
    if (TickHook tick = m_ReaderTickHook.load(std::memory_order_acquire))
        tick(this);
    if (m_ReaderSleepHook != nullptr)
        m_ReaderSleepHook(false);
}

// Mirrors WaitForReadData with the same wrap arithmetic, so both sides leave the same tail of a
// lap unused.
uint64_t ThreadedStreamBuffer::MakeWriteSpace(uint64_t request)
{
    if (m_Mode == kModeGrowable)
        return GrowForWrite(request);
    int32_t position = RequestPosition(request);
    int32_t end = RequestEnd(request);
    int32_t lapBase = m_Writer.lapBase;
    const bool wraps = end > m_Writer.size;
    if (wraps)
    {
        end -= position;
        position = 0;
        lapBase = WrapAdd(lapBase, m_Writer.size);
    }
    const int32_t readTotal = m_ReadTotal.load(std::memory_order_seq_cst);
    const int32_t writableEnd = WritableEnd(readTotal, lapBase);
    // Without a reader thread no space will ever be freed; bytes handed in are never written.
    if ((end > writableEnd && m_Mode != kModeThreaded) || !m_OwnsBuffer)
    {
        // Also reached by a threaded stream whose buffer could not be allocated, which would
        // otherwise wait for ever.
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: no room to write %d bytes", end - position);
        return kFailedRequest;
    }
    if (wraps)
    {
        m_Writer.position = 0;
        m_Writer.lapBase = lapBase;
    }
    m_Writer.end = writableEnd;
    if (end > writableEnd)
        WaitUntilWritable(end, readTotal);
    return MakeRequest(position, end);
}

// Spins once, then sleeps between checks. The request must fit the buffer, as WritableEnd never
// exceeds its size.
void ThreadedStreamBuffer::WaitUntilWritable(int32_t end, int32_t seenReadTotal)
{
    for (int spins = 0; spins < kSpinRounds && end > m_Writer.end; ++spins)
    {
        seenReadTotal = m_ReadTotal.load(std::memory_order_seq_cst);
        m_Writer.end = WritableEnd(seenReadTotal, m_Writer.lapBase);
    }
    while (end > m_Writer.end)
    {
        m_Reader.otherWaiting.store(1, std::memory_order_seq_cst);
        if (m_ReadTotal.load(std::memory_order_seq_cst) != seenReadTotal && ClaimWaitingFlag(m_Reader.otherWaiting))
            m_WriterSemaphore->Signal();
        // The reader may be asleep waiting for data already published; if both slept, neither
        // would wake the other.
        NotifyReader();

        if (m_WriterSleepHook != nullptr)
            m_WriterSleepHook(true);
        m_WriterSemaphore->Wait();
        if (m_WriterSleepHook != nullptr)
            m_WriterSleepHook(false);

        seenReadTotal = m_ReadTotal.load(std::memory_order_seq_cst);
        m_Writer.end = WritableEnd(seenReadTotal, m_Writer.lapBase);
    }
}

// Doubling keeps the number of reallocations low: 4096 with a request ending at 5000 grows to
// 8192, with one ending at 10000 to exactly 10000. Positions stay valid, so the request is
// returned unchanged, but earlier pointers into the buffer may not.
uint64_t ThreadedStreamBuffer::GrowForWrite(uint64_t request)
{
    int64_t newSize = 2 * int64_t(m_Writer.size);
    if (newSize < RequestEnd(request))
        newSize = RequestEnd(request);
    if (newSize < kMinimumGrowableSize)
        newSize = kMinimumGrowableSize;
    if (newSize > INT32_MAX)
        newSize = INT32_MAX;
    // A negative end is one beyond INT32_MAX that wrapped when the request was packed.
    if (RequestEnd(request) < 0 || !AllocateBuffer(int32_t(newSize)))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: cannot grow to hold %d bytes", RequestEnd(request));
        return kFailedRequest;
    }
    // Reallocation may move the bytes, so both sides need the new address and size.
    m_Reader.buffer = m_Writer.buffer = m_Buffer;
    m_Reader.size = m_Writer.size = int32_t(newSize);
    m_Writer.end = int32_t(newSize);
    return request;
}

// Position 20, length 10, with rounding and alignment 16, gives start 32 and end 48. roundTo must
// be above 0.
uint64_t ThreadedStreamBuffer::ReserveChunkWrite(int32_t length, int32_t roundTo, int32_t alignment)
{
    int64_t start = m_Writer.position;
    if (alignment >= 5)
        start = RoundUp(start, alignment);
    const int64_t end = RoundUp(start + length, roundTo);
    uint64_t request = MakeRequest(int32_t(start), int32_t(end));
    if (m_Writer.end < end)
        request = MakeWriteSpace(request);
    // Taken from the returned request, which may have moved to the buffer start; a failure leaves
    // the position alone.
    if (request != kFailedRequest)
        m_Writer.position = RequestEnd(request);
    return request;
}

uint64_t ThreadedStreamBuffer::ReserveChunkRead(int32_t length, int32_t roundTo, int32_t alignment)
{
    int64_t start = m_Reader.position;
    if (alignment >= 5)
        start = RoundUp(start, alignment);
    const int64_t end = RoundUp(start + length, roundTo);
    uint64_t request = MakeRequest(int32_t(start), int32_t(end));
    if (m_Reader.end < end)
        request = WaitForReadData(request);
    if (request != kFailedRequest)
        m_Reader.position = RequestEnd(request);
    return request;
}

// Half a ring is the limit because of wrapping. In a ring of 128, a 96-byte piece at position 48
// moves to 0..96 and needs the reader past 96, but only 48 bytes are there to read. A 64-byte
// piece wraps only from beyond 64, so enough can be read.
void ThreadedStreamBuffer::WriteChunked(const void* source, int32_t length, bool flush, int32_t alignment, int32_t chunkSize)
{
    // Chunks never exceed half a threaded ring, so each one can always be written.
    const int32_t chunk = chunkSize < m_MaxChunk ? chunkSize : m_MaxChunk;
    if (chunk <= 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: unusable chunk size %d", chunkSize);
        return;
    }
    void* lengthSlot = GetWritePointer(sizeof(int32_t));
    if (lengthSlot == nullptr)
        return;
    memcpy(lengthSlot, &length, sizeof(int32_t));
    const int32_t roundTo = alignment > 4 ? alignment : 4;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    // The 64-bit offset cannot overflow when a chunk near INT32_MAX is added. A length of 0 writes
    // only the length slot.
    for (int64_t offset = 0; offset < length; offset += chunk)
    {
        const int32_t count = int32_t(length - offset < chunk ? length - offset : chunk);
        const uint64_t request = ReserveChunkWrite(count, roundTo, alignment);
        if (request == kFailedRequest)
            return;
        memcpy(m_Writer.buffer + RequestPosition(request), bytes + offset, count);
        // Submitting chunk by chunk lets the reader free space meanwhile, so the data may be
        // larger than the ring.
        SubmitWrite();
    }
    // Publication comes before the flag test; the other way round, a reader going to sleep in
    // between could be missed.
    PublishWriteTotal();
    if (flush || m_Writer.otherWaiting.load(std::memory_order_seq_cst) != 0)
        NotifyReader();
}

// length, alignment and chunkSize must equal those of the write, or rounding and wraps fall
// elsewhere. A null destination consumes the bytes without copying.
void ThreadedStreamBuffer::ReadChunked(void* destination, int32_t length, bool flush, int32_t alignment, int32_t chunkSize)
{
    const int32_t chunk = chunkSize < m_MaxChunk ? chunkSize : m_MaxChunk;
    if (chunk <= 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ThreadedStreamBuffer: unusable chunk size %d", chunkSize);
        return;
    }
    // The length was written for readers that need it; this caller supplies it.
    if (GetReadPointer(sizeof(int32_t)) == nullptr)
        return;
    const int32_t roundTo = alignment > 4 ? alignment : 4;
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    for (int64_t offset = 0; offset < length; offset += chunk)
    {
        const int32_t count = int32_t(length - offset < chunk ? length - offset : chunk);
        const uint64_t request = ReserveChunkRead(count, roundTo, alignment);
        if (request == kFailedRequest)
            return;
        if (bytes != nullptr)
            memcpy(bytes + offset, m_Reader.buffer + RequestPosition(request), count);
        // Comes after the copy, because the writer may overwrite space once it is released.
        ReleaseRead();
    }
    PublishReadTotal();
    if (flush || m_Reader.otherWaiting.load(std::memory_order_seq_cst) != 0)
        NotifyWriter();
}
