/*
 * Exercises the ring from both ends: slot sizes, the full condition, wrapping, refused writes and
 * publishing order, then all of it together under load. ReadMessage plays the consumer and
 * CommitEmptyMessages moves the offsets to a chosen place, so that small rings wrap where a test
 * wants them to. Exact offsets are asserted on one thread, where they are predictable. The
 * threaded tests check order and content instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Threads/RingBuffer.h"

namespace
{
// What the single consumer does: read the next complete message, contiguous modulo the size.
bool ReadMessage(RingBuffer& ring, std::vector<uint8_t>& payload)
{
    // This thread alone moves the read offset, so the value stays valid for the whole call.
    const int32_t read = ring.GetReadOffset();
    // Equal offsets mean empty, which is why Reserve must not let the reserve offset catch up with
    // the reader.
    if (read == ring.GetCommitOffset())
        return false;
    const uint8_t* start = ring.GetBufferStart();
    uint32_t size;
    memcpy(&size, start + read, sizeof(size));
    payload.resize(size);
    // Each index is masked on its own, so a payload that wraps needs no special case.
    for (uint32_t i = 0; i < size; ++i)
        payload[i] = start[(read + 4 + i) & (ring.GetSize() - 1)];
    // Done after the copy: once the offset moves, writers may overwrite these bytes.
    ring.SetReadOffset(int32_t((read + RingBuffer::SlotSize(size)) & (ring.GetSize() - 1)));
    return true;
}

// Each empty message takes 4 bytes, so from a new ring 8 of them put all offsets at 32 and 14 put
// them at 56. The count must fit the free room, because the result of Reserve goes to Commit
// unchecked.
void CommitEmptyMessages(RingBuffer& ring, int count)
{
    for (int i = 0; i < count; ++i)
        ring.Commit(ring.Reserve(0), nullptr, 0, 0);
    ring.SetReadOffset(ring.GetCommitOffset());
}
}

TEST(RingBuffer, SlotIsHeaderAndPayloadRoundedUpToFourBytes)
{
    // A slot is payload + 7 with the low two bits cleared: 1 gives 8, 5 gives 12, 9 gives 16.
    const struct
    {
        uint32_t payload;
        int32_t slot;
    } cases[] = { { 0, 4 }, { 1, 8 }, { 4, 8 }, { 5, 12 }, { 8, 12 }, { 9, 16 } };
    for (const auto& c : cases)
    {
        // A new ring for each case, so the slot starts at offset 0 and the reserve offset equals
        // its size.
        RingBuffer ring(8192);
        void* header = ring.Reserve(c.payload);
        ASSERT_EQ(header, ring.GetBufferStart()) << c.payload;
        EXPECT_EQ(ring.GetReserveOffset(), c.slot) << c.payload;
        uint32_t stored;
        memcpy(&stored, header, sizeof(stored));
        EXPECT_EQ(stored, c.payload);
    }
}

TEST(RingBuffer, ReservationsStopOneSlotShortOfTheReader)
{
    RingBuffer ring(8192);
    int reserved = 0;
    while (ring.Reserve(0) != nullptr)
        ++reserved;
    // 8192 bytes hold 2048 empty slots; the last one stays free, so 2047 * 4 = 8188 bytes are
    // handed out.
    EXPECT_EQ(reserved, 2047);
    EXPECT_EQ(ring.GetReserveOffset(), 8188);
    EXPECT_EQ(ring.Reserve(0), nullptr);
    EXPECT_EQ(ring.Reserve(100000), nullptr);
    // The largest payload must be refused too, not wrapped to a tiny slot by 32-bit arithmetic.
    EXPECT_EQ(ring.Reserve(0xFFFFFFFFu), nullptr);
}

TEST(RingBuffer, ReservationsBehindTheReaderStopBeforeReachingIt)
{
    RingBuffer ring(64);
    CommitEmptyMessages(ring, 8);  // reader and writers at 32
    // Nothing is committed from here on, since the test is about the reserve and read offsets
    // alone.
    void* wrapping = ring.Reserve(20);  // 24 bytes: 32..56
    ASSERT_NE(wrapping, nullptr);
    EXPECT_NE(ring.Reserve(20), nullptr);  // 56..80, wraps to 16
    EXPECT_EQ(ring.GetReserveOffset(), 16);
    EXPECT_EQ(ring.Reserve(12), nullptr);  // 16 bytes: would end on the reader at 32
    EXPECT_NE(ring.Reserve(8), nullptr);   // 12 bytes: ends at 28
    EXPECT_EQ(ring.Reserve(0), nullptr);   // would end on the reader
}

TEST(RingBuffer, PayloadCrossingTheEndIsWrittenInTwoPiecesAndReadsBackContiguously)
{
    RingBuffer ring(64);
    CommitEmptyMessages(ring, 14);  // offsets at 56
    uint8_t source[20];
    for (int i = 0; i < 20; ++i)
        source[i] = uint8_t(100 + i);

    void* header = ring.Reserve(sizeof(source));
    ASSERT_EQ(header, ring.GetBufferStart() + 56);
    // The first two bytes land at 60 and 61. The remaining 18 start at 62, so the copy inside
    // Commit is the one that gets split.
    ring.Write(header, source, 0, 2);  // piecewise, across the end
    ring.Commit(header, source + 2, 2, 18);
    // 56 + 24 is 80, which wraps to 16.
    EXPECT_EQ(ring.GetCommitOffset(), 16);
    // Four payload bytes sit before the end and the other 16 continue at offset 0.
    EXPECT_EQ(memcmp(ring.GetBufferStart() + 60, source, 4), 0);
    EXPECT_EQ(memcmp(ring.GetBufferStart(), source + 4, 16), 0);

    std::vector<uint8_t> payload;
    ASSERT_TRUE(ReadMessage(ring, payload));
    EXPECT_EQ(payload, std::vector<uint8_t>(source, source + 20));
    EXPECT_FALSE(ReadMessage(ring, payload));
}

TEST(RingBuffer, WriteBeyondTheMessageIsRefused)
{
    RingBuffer ring(64);
    // The slots are adjacent, at 0 and 8, so an overrun of the first would hit the header of the
    // second.
    void* first = ring.Reserve(4);
    void* second = ring.Reserve(4);
    const uint32_t marker = 0xA5A5A5A5u;
    ring.Write(second, &marker, 0, 4);
    const uint8_t junk[16] = {};
    ConsoleCapture console;
    // 2 + 4 passes the payload of 4 although the length alone would fit.
    ring.Write(first, junk, 2, 4);
    // Unchecked, these 16 bytes would cover offsets 4 to 19 and wipe both the second header and
    // the marker.
    ring.Write(first, junk, 0, 16);
    EXPECT_TRUE(console.Contains("passes the end of the message"));
    uint32_t stored;
    memcpy(&stored, static_cast<uint8_t*>(second) + 4, 4);
    EXPECT_EQ(stored, marker);
    memcpy(&stored, second, 4);
    EXPECT_EQ(stored, 4u);
}

TEST(RingBuffer, SizeThatIsNotAPowerOfTwoGivesAnUnusableRing)
{
    ConsoleCapture console;
    RingBuffer ring(1000);
    EXPECT_TRUE(console.Contains("not a power of two"));
    // The ring kept size 0, so even an empty message finds no room.
    EXPECT_EQ(ring.Reserve(0), nullptr);
}

TEST(RingBuffer, LaterWriterWaitsForTheEarlierOneBeforeItsMessageBecomesVisible)
{
    RingBuffer ring(8192);
    // The slots take 12 and 16 bytes; together they give the commit offset expected at the end.
    void* first = ring.Reserve(5);
    void* second = ring.Reserve(9);
    const uint8_t secondPayload[9] = { 9, 8, 7, 6, 5, 4, 3, 2, 1 };
    std::atomic<int> secondCommitted = 0;
    std::thread secondWriter([&]() {
        ring.Commit(second, secondPayload, 0, sizeof(secondPayload));
        secondCommitted = 1;
    });
    // The second writer stays in Commit while the first slot is open.
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    // The yields merely give the second writer time to reach Commit. A slow start cannot fail
    // these checks, since they hold as well before it runs.
    EXPECT_EQ(ring.GetCommitOffset(), 0);
    EXPECT_EQ(secondCommitted.load(), 0);

    const uint8_t firstPayload[5] = { 1, 2, 3, 4, 5 };
    // Publishing the first slot moves the commit offset to 12, where the second header lies, and
    // so ends the other thread's wait.
    ring.Commit(first, firstPayload, 0, sizeof(firstPayload));
    secondWriter.join();
    EXPECT_EQ(ring.GetCommitOffset(), 12 + 16);

    std::vector<uint8_t> payload;
    ASSERT_TRUE(ReadMessage(ring, payload));
    EXPECT_EQ(payload, std::vector<uint8_t>(firstPayload, firstPayload + 5));
    ASSERT_TRUE(ReadMessage(ring, payload));
    EXPECT_EQ(payload, std::vector<uint8_t>(secondPayload, secondPayload + 9));
}

// Several writers fill a small ring with messages of varying sizes while one consumer reads;
// each writer's messages must arrive whole, once, and in its order.
TEST(RingBuffer, ConcurrentWritersAndOneConsumerDeliverEveryMessageInOrder)
{
    const int kWriterCount = 4;
    const int kPerWriter = 2000;
    RingBuffer ring(256);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriterCount; ++w)
        writers.emplace_back([&, w]() {
            for (int i = 0; i < kPerWriter; ++i)
            {
                uint8_t message[40];
                // Sizes run from 8 to 39, so the two ids always fit and the 40-byte buffer is
                // never exceeded.
                const uint32_t size = 8 + (w * 7 + i) % 32;
                const int32_t ids[2] = { w, i };
                memcpy(message, ids, sizeof(ids));
                // The filler depends on writer, message and position, so bytes from another
                // message or a shifted copy are likely to show up.
                for (uint32_t b = 8; b < size; ++b)
                    message[b] = uint8_t(w + i + b);
                void* header;
                // The small ring fills up often; null means try again once the consumer has moved
                // on.
                while ((header = ring.Reserve(size)) == nullptr)
                    std::this_thread::yield();
                ring.Commit(header, message, 0, size);
            }
        });

    // The next message number expected from each writer. Order is checked per writer, as the
    // writers interleave freely.
    std::vector<int> next(kWriterCount, 0);
    int received = 0;
    int damaged = 0;
    std::vector<uint8_t> payload;
    while (received < kWriterCount * kPerWriter)
    {
        if (!ReadMessage(ring, payload))
        {
            std::this_thread::yield();
            continue;
        }
        int32_t ids[2];
        memcpy(ids, payload.data(), sizeof(ids));
        const int w = ids[0];
        const int i = ids[1];
        // The number must match exactly, so a lost, repeated or reordered message counts as
        // damaged. The range check on w comes first because it guards the index into next.
        bool whole = w >= 0 && w < kWriterCount && i == next[w] && payload.size() == 8 + size_t((w * 7 + i) % 32);
        for (size_t b = 8; whole && b < payload.size(); ++b)
            whole = payload[b] == uint8_t(w + i + b);
        damaged += whole ? 0 : 1;
        // Continuing from the number received keeps one gap from marking all later messages as
        // damaged.
        if (w >= 0 && w < kWriterCount)
            next[w] = i + 1;
        ++received;
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(damaged, 0);
    // Each writer's last message has number 1999, so every entry must end at 2000.
    EXPECT_EQ(next, std::vector<int>(kWriterCount, kPerWriter));
}
