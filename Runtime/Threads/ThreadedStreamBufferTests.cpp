/*
 * Exercises a one-writer, one-reader byte stream from both ends and checks offsets, order, sleep
 * and wake counts, growth and refusals. The threaded tests run one side on a second thread and the
 * other on the test thread, or both on threads of their own, while the single-thread tests write
 * and read back in place. Hooks set on the stream bump file-level counters, which tests poll to
 * know that a side has gone to sleep before they let the other side act. Those counters are
 * shared, so a test that uses them resets them before it starts a thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// The hooks are plain functions, so what they observe lives here.
std::atomic<int> s_ReaderSleeps;
std::atomic<int> s_ReaderWakes;
std::atomic<int> s_WriterSleeps;
std::atomic<int> s_WriterWakes;
std::atomic<int> s_Ticks;
// Tick number, counted from 1 within a round, at which the reader's tick hook lets the writer go;
// -1 is never reached by a count that rises from 0.
std::atomic<int> s_ReleaseAtTick;
// A one-shot permit: the tick hook sets it and the writer takes it with an exchange, so one permit
// lets through one publication.
std::atomic<bool> s_ReleaseWriter;

void CountReaderSleep(bool sleeping)
{
    (sleeping ? s_ReaderSleeps : s_ReaderWakes)++;
}

void CountWriterSleep(bool sleeping)
{
    (sleeping ? s_WriterSleeps : s_WriterWakes)++;
}

// Compares for equality, not for "at least", so later ticks of the same round cannot issue a
// second permit that would release the writer too early in the next round.
void ReleaseWriterAtTick(ThreadedStreamBuffer*)
{
    if (++s_Ticks == s_ReleaseAtTick.load())
        s_ReleaseWriter = true;
}

void ResetObservations()
{
    s_ReaderSleeps = s_ReaderWakes = s_WriterSleeps = s_WriterWakes = 0;
    s_Ticks = 0;
    s_ReleaseAtTick = -1;
    s_ReleaseWriter = false;
}

// A side left asleep would hang the test; fail loudly instead. Where the test counts its steps
// (rounds), only a stall of the count is taken for a hang.
void JoinOrAbort(std::thread& thread, std::atomic<bool>& finished, const std::atomic<int>* steps = nullptr)
{
    // With a step counter, a long but advancing test is given more time; without one, the wait is
    // for the finished flag alone.
    const bool done = steps != nullptr
        ? WaitUntilWhileProgressing([&]() { return finished.load(); }, [&]() { return steps->load(); })
        : WaitUntil([&]() { return finished.load(); });
    if (!done)
    {
        // Joining a thread that sleeps for ever would block here too, so the process ends with a
        // message instead.
        fprintf(stderr, "a stream side never woke\n");
        std::abort();
    }
    thread.join();
}

// Asks the allocator for the size of the block behind the buffer, because GetDataSize of a
// growable stream tells only the bytes recorded. The block may be larger than what was requested,
// so callers check a range.
uint64_t BufferCapacity(ThreadedStreamBuffer& stream)
{
    return GetMemoryManager().GetAllocator(kMemThread)->GetPtrSize(stream.GetBuffer());
}

struct Value24
{
    uint64_t words[3];
};
}

// Two 24-byte values fill positions 0 to 48 of the 64-byte ring. A third would end at 72, so it
// starts at 0 and the last 16 bytes go unused in that lap. Both sides must arrive at the same
// offsets on their own.
TEST(ThreadedStreamBuffer, ThreadedRingWrapsAValueThatWouldPassTheEndToZeroOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    const uint8_t* buffer = static_cast<uint8_t*>(stream.GetBuffer());
    const int kCount = 6;
    std::vector<long> writeOffsets;
    std::atomic<bool> finished = false;
    std::thread writer([&]() {
        for (uint64_t i = 0; i < kCount; ++i)
        {
            void* destination = stream.GetWritePointer(sizeof(Value24));
            writeOffsets.push_back(static_cast<uint8_t*>(destination) - buffer);
            const Value24 value = { { i, i * 10, i * 100 } };
            memcpy(destination, &value, sizeof(value));
            stream.SubmitWrite();
        }
        finished = true;
    });
    std::vector<long> readOffsets;
    for (uint64_t i = 0; i < kCount; ++i)
    {
        const void* source = stream.GetReadPointer(sizeof(Value24));
        readOffsets.push_back(static_cast<const uint8_t*>(source) - buffer);
        Value24 value;
        // The copy comes before ReleaseRead, since releasing lets the writer reuse these bytes.
        memcpy(&value, source, sizeof(value));
        stream.ReleaseRead();
        EXPECT_EQ(value.words[0], i);
        EXPECT_EQ(value.words[2], i * 100);
    }
    JoinOrAbort(writer, finished);
    // The writer's offsets are looked at only after the join, which makes the other thread's
    // vector safe to read without a lock.
    const std::vector<long> expected = { 0, 24, 0, 24, 0, 24 };
    EXPECT_EQ(writeOffsets, expected);
    EXPECT_EQ(readOffsets, expected);
}

TEST(ThreadedStreamBuffer, ReaderAsleepOnAnEmptyRingWakesOnTheNextPublication)
{
    ResetObservations();
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256, kMemThread);
    stream.SetReaderSleepHook(CountReaderSleep);
    std::atomic<bool> finished = false;
    int32_t received = 0;
    std::thread reader([&]() {
        received = stream.Read<int32_t>();
        stream.ReleaseRead();
        finished = true;
    });
    // Nothing is written until the reader has reported its sleep, so the value arrives through the
    // sleeping path and not while the reader still spins.
    ASSERT_TRUE(WaitUntil([]() { return s_ReaderSleeps.load() == 1; }));
    stream.Write<int32_t>(42);
    stream.SubmitWrite();
    JoinOrAbort(reader, finished);
    EXPECT_EQ(received, 42);
    EXPECT_EQ(s_ReaderWakes.load(), 1);
}

// The reader's tick hook lets the writer publish just as the reader runs out of spins: before
// it announces its sleep, while it announces, or once it sleeps. No timing may leave it asleep.
TEST(ThreadedStreamBuffer, PublicationRacingTheReadersAnnouncementNeverLeavesItAsleep)
{
    ResetObservations();
    const int kRounds = 300;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    stream.SetReaderSleepHook(CountReaderSleep);
    stream.SetReaderTickHook(ReleaseWriterAtTick);
    std::atomic<bool> finished = false;
    // Starts at -1 so that the writer cannot take round 0 as begun before the reader has set up
    // its tick count.
    std::atomic<int> readerRound = -1;
    std::thread writer([&]() {
        for (int round = 0; round < kRounds; ++round)
        {
            // Yields while it waits: on a loaded machine a hot spin here would take the
            // processor from the reader it is waiting for.
            while (readerRound.load() != round || !s_ReleaseWriter.exchange(false))
                std::this_thread::yield();
            // The delay grows by one step every four rounds and starts over after 32, while the
            // release tick changes every round. Round 13, for example, releases at tick 9999 and
            // then pauses three times, so 32 combinations of tick and delay are tried.
            for (int pause = 0; pause < (round / 4) % 8; ++pause)
                ProcessorYield();
            stream.Write<int32_t>(round);
            stream.SubmitWrite();
        }
    });
    std::thread reader([&]() {
        for (int round = 0; round < kRounds; ++round)
        {
            // Count and target are set before the round is announced and before Read can tick. The
            // writer checks the round first and only then takes the permit.
            s_Ticks = 0;
            // Cycles through ticks 9998 to 10001. Only the tick hook issues the permit, so a round
            // completes only if the waiting reader ticks that many times.
            s_ReleaseAtTick = 9998 + round % 4;
            readerRound = round;
            if (stream.Read<int32_t>() != round)
                break;
            stream.ReleaseRead();
        }
        finished = true;
    });
    JoinOrAbort(reader, finished, &readerRound);
    writer.join();
    EXPECT_EQ(s_ReaderWakes.load(), s_ReaderSleeps.load());
    // Without at least one real sleep the equality above would hold trivially, as zero equals
    // zero.
    EXPECT_GT(s_ReaderSleeps.load(), 0);
}

// At most eight 8-byte values fit in 64 bytes, so the writer cannot finish its 40 until the reader
// consumes some.
TEST(ThreadedStreamBuffer, WriterAsleepOnAFullRingWakesWhenTheReaderFreesSpace)
{
    ResetObservations();
    const int kCount = 40;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemThread);
    stream.SetWriterSleepHook(CountWriterSleep);
    std::atomic<bool> finished = false;
    std::thread writer([&]() {
        for (int64_t i = 0; i < kCount; ++i)
        {
            stream.Write<int64_t>(i);
            stream.SubmitWrite();
        }
        finished = true;
    });
    // The reader holds back until the writer has gone to sleep, so the first release below has a
    // sleeper to wake.
    EXPECT_TRUE(WaitUntil([]() { return s_WriterSleeps.load() == 1; }));
    int wrong = 0;
    for (int64_t i = 0; i < kCount; ++i)
    {
        wrong += stream.Read<int64_t>() != i;
        stream.ReleaseRead();
        // Let the writer fill the ring and fall asleep again now and then.
        if (i % 10 == 0)
            WaitUntil([&]() { return s_WriterSleeps.load() > s_WriterWakes.load() || finished.load(); });
    }
    JoinOrAbort(writer, finished);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(s_WriterWakes.load(), s_WriterSleeps.load());
}

// Commands of one to three values of different sizes through a ring only a few commands long.
TEST(ThreadedStreamBuffer, CommandsStreamThroughASmallRingInOrder)
{
    // Commands take 4, 28 or 36 bytes in turn. The longest, plus at most 23 bytes skipped at the
    // end of the ring, stays under 96, so a whole command can be reserved before it is submitted.
    // Wraps also fall inside commands: command 4 puts its number at 72, and its 24-byte value,
    // which would end at 100, goes to 0.
    const int kCommands = 20000;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 96, kMemThread);
    std::thread writer([&]() {
        for (int32_t command = 0; command < kCommands; ++command)
        {
            stream.Write<int32_t>(command);
            if (command % 3 != 0)
                stream.Write<Value24>({ { uint64_t(command), 1, 2 } });
            if (command % 3 == 2)
                stream.Write<int64_t>(-command);
            stream.SubmitWrite();
        }
    });
    int wrong = 0;
    for (int32_t command = 0; command < kCommands; ++command)
    {
        wrong += stream.Read<int32_t>() != command;
        if (command % 3 != 0)
            wrong += stream.Read<Value24>().words[0] != uint64_t(command);
        if (command % 3 == 2)
            wrong += stream.Read<int64_t>() != -command;
        stream.ReleaseRead();
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
}

TEST(ThreadedStreamBuffer, GrowableStreamStartsAt4096AndThenDoubles)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemThread);
    // A growable stream created with size 0 holds no memory until the first write.
    EXPECT_EQ(stream.GetBuffer(), nullptr);
    stream.Write<int64_t>(7);
    EXPECT_EQ(stream.GetDataSize(), 8);
    EXPECT_GE(BufferCapacity(stream), 4096u);
    EXPECT_LT(BufferCapacity(stream), 8192u);

    // The 8 bytes already recorded push the end to 4104, just past 4096, which forces one doubling
    // to 8192.
    memset(stream.GetWritePointer(4096), 0x5A, 4096);
    EXPECT_EQ(stream.GetDataSize(), 8 + 4096);
    EXPECT_GE(BufferCapacity(stream), 8192u);
    EXPECT_LT(BufferCapacity(stream), 16384u);

    // A request beyond twice the size is given exactly what it needs.
    stream.GetWritePointer(30000);
    // The end is now 34104, beyond the 16384 that doubling would give. The upper bound leaves the
    // allocator some slack for rounding.
    EXPECT_GE(BufferCapacity(stream), 8u + 4096 + 30000);
    EXPECT_LT(BufferCapacity(stream), 2u * (8 + 4096 + 30000));

    // Reads the stream's own memory without copying it, so it must be used before the stream is
    // written again or destroyed. Finding the 7 also shows that growing kept the earlier bytes.
    ThreadedStreamBuffer recording(stream.GetBuffer(), stream.GetDataSize());
    EXPECT_EQ(recording.Read<int64_t>(), 7);
    EXPECT_EQ(static_cast<const uint8_t*>(recording.GetReadPointer(4096))[4095], 0x5A);

    stream.ResetReadWrite();
    EXPECT_EQ(stream.GetDataSize(), 0);
}

TEST(ThreadedStreamBuffer, ChunkedPayloadLayoutAndSkipping)
{
    const struct
    {
        int32_t length;
        int32_t alignment;
        // Length field, then chunks. For 10001 bytes the last chunk holds 1809 and is padded to
        // 1812. With alignment 16 the 4-byte length takes up 16 bytes, so that the payload starts
        // aligned. An empty payload leaves the length alone.
        int32_t recordedSize;
    } cases[] = {
        { 10000, 4, 4 + 4096 + 4096 + 1808 },
        { 10001, 4, 4 + 4096 + 4096 + 1812 },
        { 10000, 16, 16 + 4096 + 4096 + 1808 },
        { 0, 4, 4 },
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> payload(c.length);
        for (int32_t i = 0; i < c.length; ++i)
            payload[i] = uint8_t(i * 13);
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemThread);
        stream.WriteChunked(payload.data(), c.length, false, c.alignment, 4096);
        EXPECT_EQ(stream.GetDataSize(), c.recordedSize) << c.length << " " << c.alignment;
        // A marker right behind the payload: it reads back as -99 only if the reader steps over
        // exactly the bytes recorded, padding included.
        stream.Write<int32_t>(-99);
        const uint8_t* recorded = static_cast<const uint8_t*>(stream.GetBuffer());
        int32_t storedLength;
        memcpy(&storedLength, recorded, 4);
        EXPECT_EQ(storedLength, c.length);
        if (c.alignment == 4 && c.length > 0)
        {
            EXPECT_EQ(memcmp(recorded + 4, payload.data(), 4096), 0);
        }

        ThreadedStreamBuffer skipping(stream.GetBuffer(), stream.GetDataSize());
        skipping.ReadChunked(nullptr, c.length, false, c.alignment, 4096);
        EXPECT_EQ(skipping.Read<int32_t>(), -99) << c.length << " " << c.alignment;

        std::vector<uint8_t> copy(c.length);
        ThreadedStreamBuffer reading(stream.GetBuffer(), stream.GetDataSize());
        reading.ReadChunked(copy.data(), c.length, false, c.alignment, 4096);
        EXPECT_EQ(copy, payload);
        EXPECT_EQ(reading.Read<int32_t>(), -99);
    }
}

// Payloads several times the ring's size stream through while both sides run; a chunk size
// beyond half the ring is held to half of it on both sides.
TEST(ThreadedStreamBuffer, ChunkedPayloadLargerThanTheRingStreamsBetweenThreads)
{
    const int32_t kLength = 100000;
    std::vector<uint8_t> payload(kLength);
    // The i / 256 term sets apart blocks that i * 7 alone would repeat every 256 bytes. Bytes 4096
    // apart differ by 16, so a chunk that lands in another chunk's place is noticed.
    for (int32_t i = 0; i < kLength; ++i)
        payload[i] = uint8_t(i * 7 + i / 256);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 8192, kMemThread);
    std::atomic<bool> finished = false;
    std::thread writer([&]() {
        stream.WriteChunked(payload.data(), kLength, true, 4, 4096);
        stream.WriteChunked(payload.data(), kLength, false, 4, 4096);
        stream.WriteChunked(payload.data(), kLength, true, 4, 65536);
        stream.Write<int32_t>(12345);
        stream.SubmitWrite();
        finished = true;
    });
    std::vector<uint8_t> first(kLength);
    std::vector<uint8_t> third(kLength);
    stream.ReadChunked(first.data(), kLength, true, 4, 4096);
    // The skipped payload must still be consumed chunk by chunk, as the writer needs the space to
    // go on.
    stream.ReadChunked(nullptr, kLength, false, 4, 4096);
    stream.ReadChunked(third.data(), kLength, true, 4, 65536);
    EXPECT_EQ(stream.Read<int32_t>(), 12345);
    stream.ReleaseRead();
    JoinOrAbort(writer, finished);
    EXPECT_EQ(first, payload);
    EXPECT_EQ(third, payload);
}

// One thread writing and reading its own ring: the running totals pass 2 GB and wrap, and the
// stream must carry on as before.
TEST(ThreadedStreamBuffer, RunningTotalsWrapWithoutDisturbingTheStream)
{
    // Each round moves half of 1 MB, so 4096 rounds carry exactly 2^31 bytes, where a signed
    // 32-bit total turns negative. The 16 further rounds run past that point.
    const int32_t kRingSize = 1 << 20;
    const int32_t kValueSize = kRingSize / 2;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeReadOnly, kRingSize, kMemThread);
    int wrong = 0;
    for (int32_t round = 0; round < 4096 + 16; ++round)
    {
        uint8_t* destination = static_cast<uint8_t*>(stream.GetWritePointer(kValueSize));
        ASSERT_NE(destination, nullptr) << round;
        memcpy(destination, &round, sizeof(round));
        // Publishing has to come before the read on the same thread: a read finds only published
        // bytes, and here no other thread could supply them.
        stream.SubmitWrite();
        const uint8_t* source = static_cast<const uint8_t*>(stream.GetReadPointer(kValueSize));
        ASSERT_NE(source, nullptr) << round;
        int32_t stored;
        memcpy(&stored, source, sizeof(stored));
        wrong += stored != round;
        // The ring holds two such values, so without this release the third round would find no
        // room.
        stream.ReleaseRead();
    }
    EXPECT_EQ(wrong, 0);
}

// Without a second thread nothing can ever arrive or free space: such requests are refused
// with an error instead of waiting for ever, and bytes handed in are never written.
TEST(ThreadedStreamBuffer, StreamWithoutASecondThreadRefusesWhatItCanNeverServe)
{
    const int32_t recorded[2] = { 5, 6 };
    ThreadedStreamBuffer readOnly(recorded, sizeof(recorded));
    EXPECT_EQ(readOnly.GetDataSize(), 8);
    ConsoleCapture console;
    EXPECT_EQ(readOnly.Read<int32_t>(), 5);
    EXPECT_EQ(readOnly.Read<int32_t>(), 6);
    EXPECT_EQ(console.Text(), "");
    // A refused read yields a zeroed value, which the caller cannot tell from a stored 0; only the
    // console message shows the difference.
    EXPECT_EQ(readOnly.Read<int32_t>(), 0);
    EXPECT_TRUE(console.Contains("past the end of the stream"));
    console.Clear();
    readOnly.ReleaseRead();
    EXPECT_EQ(readOnly.GetWritePointer(4), nullptr);
    EXPECT_TRUE(console.Contains("no room to write"));
    EXPECT_EQ(recorded[0], 5);
    EXPECT_EQ(recorded[1], 6);

    console.Clear();
    ThreadedStreamBuffer empty(kMemThread);
    EXPECT_EQ(empty.GetReadPointer(4), nullptr);
    EXPECT_EQ(empty.GetWritePointer(4), nullptr);
    // Must return although not even the length can be read, instead of waiting for a writer.
    empty.ReadChunked(nullptr, 100, false, 4, 4096);
    EXPECT_TRUE(console.Contains("past the end of the stream"));

    console.Clear();
    ThreadedStreamBuffer ring(ThreadedStreamBuffer::kModeReadOnly, 16, kMemThread);
    EXPECT_NE(ring.GetWritePointer(12), nullptr);
    ring.SubmitWrite();
    // Eight bytes after position 12 would end at 20, past the 16-byte ring, and position 0 still
    // holds the 12 unread bytes.
    EXPECT_EQ(ring.GetWritePointer(8), nullptr);
    EXPECT_TRUE(console.Contains("no room to write"));
}

TEST(ThreadedStreamBuffer, UnusableChunkSizeIsRefused)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 0, kMemThread);
    ConsoleCapture console;
    stream.WriteChunked("abc", 3, false, 4, 0);
    EXPECT_TRUE(console.Contains("unusable chunk size 0"));
    // The refusal comes before the length is written, so no length without a payload is left in
    // the stream for a reader to trip over.
    EXPECT_EQ(stream.GetDataSize(), 0);
}
