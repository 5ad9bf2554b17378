/*
 * Checks that the command writer and reader place items at the same bytes of a stream. Most cases
 * write and then read on one thread, which works because what they write fits the ring whole. The
 * 10 MB case needs a second thread, since its writer has to wait for the reader to free space. The
 * static assertions stop the build when a pinned command id changes its number.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Runtime/Testing/WaitUntil.h"

// The ids are the wire format: a few pinned from each family, the ends and the free ids' neighbours.
static_assert(kGfxCommandInvalidateState == 10001);
static_assert(kGfxCommandClear == 10003);
static_assert(kGfxCommandSetStereoMatrix == 10021);
static_assert(kGfxCommandEndGeometryJobFrame == 10043);
static_assert(kGfxCommandEndGeometryJob == 10045);
static_assert(kGfxCommandUploadTexture2D == 10081);
static_assert(kGfxCommandQuit == 10119);
static_assert(kGfxCommandDrawBuffers == 10126);
static_assert(kGfxCommandEndOfList == 10132);
static_assert(kGfxCommandAllocRenderSurface == 10141);
static_assert(kGfxCommandSendDeviceEventToPlugins == 10156);
static_assert(kGfxCommandCreateGpuProgram == 10198);
static_assert(kGfxCommandEndGPUEvent == 10208);

namespace
{
// Turns an item's address into its byte position in the stream's buffer, so that a test can check
// where alignment or wrapping put it.
ptrdiff_t OffsetIn(ThreadedStreamBuffer& stream, const void* item)
{
    return static_cast<const uint8_t*>(item) - static_cast<const uint8_t*>(stream.GetBuffer());
}

// The i * 7 part repeats after 256 bytes, so on its own it would look the same in every 4,096-byte
// piece. Adding i >> 12 shifts each piece by one: byte 0 is 0 and byte 4096 is 1, so swapped or
// repeated neighbouring pieces fail the comparison.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + (i >> 12));
    return bytes;
}
}

TEST(GfxCommandStream, ItemsStayBeforeTheRingEndAndWrapOnTheSameByteOnBothSides)
{
    // One 16-byte item after 48 bytes ends exactly at the end of a 64-byte ring and stays; one
    // of 20 bytes no longer fits and moves to 0, for the reader too.
    const struct { size_t second; ptrdiff_t expected; } cases[] = { { 16, 48 }, { 20, 0 } };
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64, kMemGfxDevice);
        GfxCommandWriter writer(&stream);
        GfxCommandReader reader(&stream);
        std::vector<uint8_t> first(48, 1);
        writer.WriteBytes(first.data(), first.size());
        writer.Publish();
        // Consuming and publishing the first 48 bytes frees them; the 20-byte item needs that
        // space at the start of the ring.
        reader.ReadBytes(first.size());
        reader.Publish();
        std::vector<uint8_t> second(c.second, 2);
        // Reserve hands out the place without filling it, which gives the test the address to
        // compare before the reader sees the item.
        void* written = writer.Reserve(c.second, 4);
        memcpy(written, second.data(), second.size());
        writer.Publish();
        EXPECT_EQ(OffsetIn(stream, written), c.expected) << c.second;
        const void* read = reader.ReadBytes(c.second);
        EXPECT_EQ(OffsetIn(stream, read), c.expected) << c.second;
        EXPECT_EQ(memcmp(read, second.data(), second.size()), 0);
    }
}

TEST(GfxCommandStream, EightAlignedItemsSkipToAMultipleOfEightEvenWhenEmpty)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemGfxDevice);
    GfxCommandWriter writer(&stream);
    GfxCommandReader reader(&stream);
    writer.WriteU32(10001);
    writer.WriteP64(0x1122334455667788ull);     // skips 4 bytes to 8
    writer.WriteP64(42);                        // follows at 16, nothing skipped
    writer.WriteU32(7);                         // at 24
    writer.WriteArray(nullptr, 0, 8);           // moves the position to 32
    writer.WriteU32(9);                         // at 32
    writer.Publish();
    // The total counts skipped bytes too: 28 bytes of items, 4 skipped before the first 64-bit
    // value and 4 by the empty array make 36.
    EXPECT_EQ(stream.GetWrittenTotal(), 36);

    EXPECT_EQ(reader.ReadU32(), 10001u);
    EXPECT_EQ(reader.ReadP64(), 0x1122334455667788ull);
    EXPECT_EQ(reader.ReadP64(), 42u);
    EXPECT_EQ(reader.ReadU32(), 7u);
    // The reader has to take the empty array as well; without this step its next read would be at
    // 28 instead of 32.
    EXPECT_EQ(OffsetIn(stream, reader.ReadArray(0, 8)), 32);
    EXPECT_EQ(reader.ReadU32(), 9u);
}

TEST(GfxCommandStream, PayloadsUpToHalfTheRingGoInlineLargerOnesInChunksAfterTheirLength)
{
    const int32_t kRing = 64 * 1024;
    // For a 65,536-byte ring the cases are 32,768 bytes, the last inline size, and 32,769 bytes,
    // the first chunked one.
    const struct { size_t size; bool chunked; } cases[] = { { size_t(kRing / 2), false }, { size_t(kRing / 2 + 1), true } };
    for (const auto& c : cases)
    {
        // Both forms fit the ring whole, so one thread writes and then reads.
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kRing, kMemGfxDevice);
        GfxCommandWriter writer(&stream);
        GfxCommandReader reader(&stream);
        const std::vector<uint8_t> data = Pattern(c.size);
        writer.WritePayload(data.data(), data.size(), false);
        writer.Publish();
        // The first four bytes of the ring tell the forms apart: a chunked payload starts with its
        // length, an inline one with its own data.
        uint32_t firstWord = 0;
        memcpy(&firstWord, stream.GetBuffer(), 4);
        uint32_t dataWord = 0;
        memcpy(&dataWord, data.data(), 4);
        EXPECT_EQ(firstWord, c.chunked ? uint32_t(c.size) : dataWord) << c.size;

        dynamic_array<uint8_t> scratch(kMemTempAlloc);
        const void* payload = reader.ReadPayload(c.size, false, scratch);
        EXPECT_EQ(memcmp(payload, data.data(), c.size), 0);
        EXPECT_EQ(scratch.size(), c.chunked ? c.size : 0u);
        // Comes after the comparison because an inline payload still lies in the ring, and
        // releasing it lets the writer reuse those bytes.
        reader.ReleasePayload(scratch);
        EXPECT_EQ(scratch.capacity(), 0u);
        EXPECT_EQ(stream.GetConsumedTotal(), stream.GetWrittenTotal());
    }
}

TEST(GfxCommandStream, A10MegabytePayloadPassesThe8MegabyteRing)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, kGfxStreamSize, kMemGfxDevice);
    GfxCommandWriter writer(&stream);
    GfxCommandReader reader(&stream);
    const std::vector<uint8_t> data = Pattern(10 * 1024 * 1024);
    std::atomic<bool> written = false;
    // The payload is larger than the ring, so this write cannot finish until the test thread
    // reads; on one thread it would wait for itself.
    std::thread producer([&]() {
        writer.WriteU32(10081);
        writer.WritePayload(data.data(), data.size(), false);
        writer.WriteU32(10093);
        writer.Publish();
        written = true;
    });
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    EXPECT_EQ(reader.ReadU32(), 10081u);
    const void* payload = reader.ReadPayload(data.size(), false, scratch);
    ASSERT_EQ(scratch.size(), data.size());
    EXPECT_EQ(memcmp(payload, data.data(), data.size()), 0);
    reader.ReleasePayload(scratch);
    EXPECT_TRUE(scratch.empty());
    EXPECT_EQ(reader.ReadU32(), 10093u);
    ASSERT_TRUE(WaitUntil([&]() { return written.load(); }));
    producer.join();
}

TEST(GfxCommandStream, PayloadByReferenceCarriesOnlyTheAddress)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024, kMemGfxDevice);
    GfxCommandWriter writer(&stream);
    GfxCommandReader reader(&stream);
    static const uint8_t kData[600] = { 5 };
    writer.WriteU32(1);
    writer.WritePayload(kData, sizeof(kData), true);
    // WritePayload publishes by itself here. The id takes bytes 0 to 4, the address is aligned to
    // 8 and ends at 16, and none of the 600 data bytes enter the stream.
    EXPECT_EQ(stream.GetWrittenTotal(), 16);
    dynamic_array<uint8_t> scratch(kMemTempAlloc);
    reader.ReadU32();
    EXPECT_EQ(reader.ReadPayload(sizeof(kData), true, scratch), kData);
}
