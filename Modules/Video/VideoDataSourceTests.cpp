/*
 * Tests the way of a clip's bytes from the file to the media framework at three levels: the file
 * provider's range arithmetic, the pool of read buffers, and the loader that answers resource
 * requests. Test files hold a pattern that depends on the position, so checking the content also
 * checks the offset it was read from. The pool is shared by the whole process, so the fixtures
 * hold the dispatch timers and drain the pool after each test. Tests that count a loader's
 * responses let the asset's worker finish first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/Video/AVFoundationMediaLoader.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Modules/Video/VideoReadBuffers.h"
#include "Platform/iOS/System/Dispatch.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// A file of n bytes whose byte i is i % 251, so any misplaced byte shows.
std::string WritePatternFile(const TemporaryFolder& folder, const char* name, size_t n)
{
    // The period 251 is prime, so it does not line up with power-of-two chunk sizes: the byte at 4
    // MiB is 94, not 0, and two swapped chunks cannot look alike.
    std::string contents(n, '\0');
    for (size_t i = 0; i < n; ++i)
        contents[i] = static_cast<char>(i % 251);
    return folder.WriteFile(name, contents);
}

// fileOffset counts from the start of the file, not of the provider's range, so callers add the
// range's offset themselves.
bool HoldsPattern(const void* bytes, size_t length, uint64_t fileOffset)
{
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < length; ++i)
        if (data[i] != static_cast<uint8_t>((fileOffset + i) % 251))
            return false;
    return true;
}

// Timers held, so the trim runs only when a test ticks it; idle buffers left by a test are
// freed at its end.
class VideoReadBuffersTest : public ::testing::Test
{
protected:
    void SetUp() override { HoldDispatchTimers(true); }
    void TearDown() override
    {
        // A buffer released just before goes by the eleventh tick at the latest, so 32 ticks leave
        // room to spare, and the bound ends the loop even if the count never reached 0.
        for (int tick = 0; tick < 32 && IdleVideoReadBufferCount() > 0; ++tick)
            TrimVideoReadBuffers();
        // Timers are let go only after the draining, so no real tick mixes with the loop above.
        HoldDispatchTimers(false);
    }
};

class VideoDataSourceTest : public VideoReadBuffersTest
{
protected:
    // A data request answered by the loader's custom-scheme path.
    static std::unique_ptr<AVAssetResourceLoadingRequest> DataRequest(int64_t offset, int64_t length, const char* url = "vorelvideo:///clip.mp4")
    {
        std::unique_ptr<AVAssetResourceLoadingRequest> request = std::make_unique<AVAssetResourceLoadingRequest>();
        request->url = url;
        request->dataRequest = std::make_unique<AVAssetResourceLoadingDataRequest>();
        request->dataRequest->requestedOffset = offset;
        request->dataRequest->requestedLength = length;
        // A new request has nothing answered yet, so it starts at the requested offset. The loader
        // moves this on as it responds, and a test below reads it to learn where the rest begins.
        request->dataRequest->currentOffset = offset;
        return request;
    }

    TemporaryFolder folder;
    // A fixture member, so it outlives the loaders, which are locals of the test bodies and are
    // given its address.
    PlayerPriv owner;
};
}

TEST(VideoDataFileProvider, RangeFollowsOffsetAndSize)
{
    TemporaryFolder folder;
    const std::string path = WritePatternFile(folder, "clip", 1000);
    struct Case
    {
        uint64_t offset, size, expectedSize;
    } cases[] = {
        { 0, 0, 1000 },     // size 0: to the end
        { 100, 0, 900 },
        { 100, 200, 200 },
        { 100, 5000, 900 },  // more than is left: to the end
        { 5000, 10, 0 },     // offset beyond the file: empty
    };
    for (const Case& c : cases)
    {
        VideoDataFileProvider provider;
        // Init succeeds in the last case too: offset 5000 is pulled back to 1000, which leaves an
        // empty range rather than an error.
        ASSERT_TRUE(provider.Init(path.c_str(), c.offset, c.size));
        EXPECT_EQ(provider.GetSize(), c.expectedSize) << c.offset << " " << c.size;
        EXPECT_EQ(provider.GetPosition(), 0u);
    }
}

TEST(VideoDataFileProvider, ReadsStayInsideTheRange)
{
    TemporaryFolder folder;
    const std::string path = WritePatternFile(folder, "clip", 1000);
    VideoDataFileProvider provider;
    ASSERT_TRUE(provider.Init(path.c_str(), 100, 200));
    uint8_t buffer[400];
    // The range covers file bytes 100 to 299. Position 150 leaves 50 of the 400 bytes asked for,
    // and they start at file byte 100 + 150 = 250.
    EXPECT_EQ(provider.ReadAt(150, 400, buffer), 50u);
    EXPECT_TRUE(HoldsPattern(buffer, 50, 250));
    // Position 200 is the end of the range itself, although the file goes on to byte 999.
    EXPECT_EQ(provider.ReadAt(200, 10, buffer), 0u);

    // Sequential reads meet the same end: 10 bytes are left from 190, the position stops at 200,
    // and a seek to 5000 lands there as well.
    ASSERT_TRUE(provider.Seek(190));
    EXPECT_EQ(provider.Read(400, buffer), 10u);
    EXPECT_TRUE(HoldsPattern(buffer, 10, 290));
    EXPECT_EQ(provider.GetPosition(), 200u);
    ASSERT_TRUE(provider.Seek(5000));
    EXPECT_EQ(provider.GetPosition(), 200u);
}

TEST(VideoDataFileProvider, MissingFileOrEmptyPathFails)
{
    // One provider takes both failures and stays closed, so every call after them must give its
    // empty answer: 0 bytes, false or position 0.
    VideoDataFileProvider provider;
    EXPECT_FALSE(provider.Init("/nonexistent/vorel/clip.mp4", 0, 0));
    EXPECT_FALSE(provider.Init("", 0, 0));
    uint8_t byte;
    EXPECT_EQ(provider.Read(1, &byte), 0u);
    EXPECT_EQ(provider.ReadAt(0, 1, &byte), 0u);
    EXPECT_FALSE(provider.Seek(0));
    EXPECT_EQ(provider.GetPosition(), 0u);
}

TEST(VideoReadBuffers, ChunkSizeRoundsToTheNearerPowerOfTwoWithinBounds)
{
    // Both bounds apply after rounding: 1000 becomes 1024 and is raised to 0x20000, and 0x7000000
    // becomes 0x8000000 and is cut to 0x1000000. 0x500000 lies 1 MiB above 4 MiB but 3 MiB below 8
    // MiB, so it goes down. 4.0e9 still fits 32 bits and rounds up to 2^32 before the cap.
    struct Case
    {
        double bitsPerFrame;
        uint64_t expected;
    } cases[] = {
        { 0.0, 0x20000 },
        { 1000.0, 0x20000 },
        { 0x30000, 0x40000 },   // halfway: the larger
        { 0x2FFFF, 0x20000 },   // nearer the smaller
        { 0x300000, 0x400000 },
        { 0x500000, 0x400000 },
        { 0x7000000, 0x1000000 },
        { 4.0e9, 0x1000000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChunkSizeFor(c.bitsPerFrame), c.expected) << c.bitsPerFrame;
}

TEST_F(VideoReadBuffersTest, SecondAcquireOfAClassReusesTheReleasedBuffer)
{
    // A class takes sizes up to and including its own, so one byte more than 0x20000 moves to the
    // next class.
    EXPECT_EQ(VideoReadBufferClassOf(100), 0u);
    EXPECT_EQ(VideoReadBufferClassOf(0x20000), 0u);
    EXPECT_EQ(VideoReadBufferClassOf(0x20001), 1u);
    EXPECT_EQ(VideoReadBufferClassOf(0x1000000), 7u);

    // 0x30000 and 0x40000 both belong to class 1, whose buffers have 0x40000 bytes, so the second
    // request can take the first one's buffer.
    void* first = AcquireVideoReadBuffer(0x30000);
    // Read after the first acquire, so it does not matter whether that one allocated or found an
    // idle buffer.
    const uint64_t allocated = VideoReadBuffersAllocated();
    ReleaseVideoReadBuffer(first, 0x30000);
    void* second = AcquireVideoReadBuffer(0x40000);
    EXPECT_EQ(second, first);
    EXPECT_EQ(VideoReadBuffersAllocated(), allocated);
    ReleaseVideoReadBuffer(second, 0x40000);
}

TEST_F(VideoReadBuffersTest, TrimTimerRunsExactlyWhileBuffersAreIdle)
{
    // Starts from an empty pool, whatever ran earlier in the process.
    while (IdleVideoReadBufferCount() > 0)
        TrimVideoReadBuffers();
    EXPECT_FALSE(VideoReadBufferTimerRunning());

    void* buffer = AcquireVideoReadBuffer(100);
    // A buffer in use is not idle, so acquiring one starts no timer; its release does.
    EXPECT_FALSE(VideoReadBufferTimerRunning());
    ReleaseVideoReadBuffer(buffer, 100);
    EXPECT_TRUE(VideoReadBufferTimerRunning());

    // A lone idle buffer lives until its age passes 9: ten ticks keep it, the eleventh frees it.
    for (int tick = 0; tick < 10; ++tick)
        TrimVideoReadBuffers();
    EXPECT_EQ(IdleVideoReadBufferCount(), 1);
    EXPECT_TRUE(VideoReadBufferTimerRunning());
    TrimVideoReadBuffers();
    EXPECT_EQ(IdleVideoReadBufferCount(), 0);
    EXPECT_FALSE(VideoReadBufferTimerRunning());
}

TEST_F(VideoDataSourceTest, LargeRequestIsCutAtEightChunksAndTheRestComesNext)
{
    // The file is longer than the 10 MiB asked for, so a short answer below comes from the limit
    // on pieces and not from the end of the file.
    const size_t fileSize = 10 * 1024 * 1024 + 123;
    const std::string path = WritePatternFile(folder, "clip.mp4", fileSize);
    AVFoundationMediaLoader loader(&owner, false);
    ASSERT_TRUE(loader.OpenWithFile(path.c_str(), 0, 0));
    AVWaitForWorker();

    // No chunk size yet: 4 MiB pieces up to 8 MiB.
    std::unique_ptr<AVAssetResourceLoadingRequest> request = DataRequest(0, 10 * 1024 * 1024);
    ASSERT_TRUE(loader.ShouldWaitForLoadingOfRequestedResource(*request));
    // Two pieces of 4 MiB answer 8 of the 10 MiB, and the request still counts as finished; the
    // second piece starts 4 MiB into the file.
    ASSERT_EQ(request->responses.size(), 2u);
    EXPECT_EQ(request->responses[0]->Length(), 4u * 1024 * 1024);
    EXPECT_TRUE(request->finished);
    EXPECT_TRUE(HoldsPattern(request->responses[1]->Bytes(), request->responses[1]->Length(), 4u * 1024 * 1024));

    // Once the track gives 1 MiB chunks: eight pieces, 8 MiB.
    const std::string url = loader.GetAssetURL();
    // The address was copied out before closing, so that the description can be attached to it and
    // be found by the second opening.
    loader.Close();
    AVAssetDescription description;
    description.width = 64;
    description.height = 64;
    description.nominalFrameRate = 1.0f;
    // At one frame a second this is 1048576 bits per frame, already a power of two, so
    // ChunkSizeFor returns the same number as bytes: 1 MiB.
    description.estimatedDataRate = 1024.0f * 1024.0f;
    description.duration = 2.0;
    AVDescribeAsset(url, description);
    ASSERT_TRUE(loader.OpenWithFile(path.c_str(), 0, 0));
    // The track's values arrive over several rounds of worker and queue flush; the assertion after
    // the loop checks that three were enough.
    for (int step = 0; step < 3; ++step)
    {
        AVWaitForWorker();
        loader.UpdateQueueFlush();
    }
    ASSERT_EQ(loader.GetReadChunkSize(), 1024u * 1024u);

    std::unique_ptr<AVAssetResourceLoadingRequest> sized = DataRequest(0, 10 * 1024 * 1024);
    ASSERT_TRUE(loader.ShouldWaitForLoadingOfRequestedResource(*sized));
    ASSERT_EQ(sized->responses.size(), 8u);
    EXPECT_EQ(sized->dataRequest->currentOffset, 8 * 1024 * 1024);
    // Asks for what is left from the moved offset: 2 MiB, given as two pieces, the second starting
    // 9 MiB into the file.
    std::unique_ptr<AVAssetResourceLoadingRequest> rest = DataRequest(sized->dataRequest->currentOffset, 10 * 1024 * 1024 - sized->dataRequest->currentOffset);
    ASSERT_TRUE(loader.ShouldWaitForLoadingOfRequestedResource(*rest));
    EXPECT_EQ(rest->responses.size(), 2u);
    EXPECT_TRUE(HoldsPattern(rest->responses[1]->Bytes(), rest->responses[1]->Length(), 9u * 1024 * 1024));
}

TEST_F(VideoDataSourceTest, SmallRequestUsesAClassZeroBufferWithoutCopying)
{
    const std::string path = WritePatternFile(folder, "clip.mp4", 1000);
    AVFoundationMediaLoader loader(&owner, false);
    // Skipping 300 of 1000 bytes leaves a range of 700, the length reported below. Request offsets
    // count from that start, so offset 10 is file byte 310.
    ASSERT_TRUE(loader.OpenWithFile(path.c_str(), 300, 0));
    // The asset's worker reads the file through the loader too; its buffers come and go with it.
    AVWaitForWorker();

    AVAssetResourceLoadingRequest info;
    info.url = "vorelvideo:///clip.mp4";
    info.contentInformationRequest = std::make_unique<AVAssetResourceLoadingContentInformationRequest>();
    ASSERT_TRUE(loader.ShouldWaitForLoadingOfRequestedResource(info));
    EXPECT_EQ(info.contentInformationRequest->contentType, "public.mpeg-4");
    EXPECT_EQ(info.contentInformationRequest->contentLength, 700u);
    EXPECT_TRUE(info.contentInformationRequest->byteRangeAccessSupported);

    std::unique_ptr<AVAssetResourceLoadingRequest> request = DataRequest(10, 100);
    ASSERT_TRUE(loader.ShouldWaitForLoadingOfRequestedResource(*request));
    ASSERT_EQ(request->responses.size(), 1u);
    EXPECT_EQ(request->responses[0]->Length(), 100u);
    EXPECT_TRUE(HoldsPattern(request->responses[0]->Bytes(), 100, 310));
    // Kept only to compare addresses; the bytes must not be read through it once the responses are
    // cleared.
    const void* bytes = request->responses[0]->Bytes();
    request->responses.clear();  // the framework lets the data go: the buffer returns to class 0
    // One byte and 100 bytes are both class 0, and the pool hands out the buffer released last, so
    // the same address shows that the response held the pool's own buffer.
    void* reused = AcquireVideoReadBuffer(1);
    EXPECT_EQ(reused, bytes);
    ReleaseVideoReadBuffer(reused, 1);

    // Reads past the range give nothing and leave the request unanswered.
    std::unique_ptr<AVAssetResourceLoadingRequest> beyond = DataRequest(700, 10);
    EXPECT_FALSE(loader.ShouldWaitForLoadingOfRequestedResource(*beyond));
    EXPECT_FALSE(beyond->finished);
    // Offset and length could be answered here; only the capitals in the scheme differ, so the
    // refusal shows that the scheme is compared with case.
    std::unique_ptr<AVAssetResourceLoadingRequest> wrongCase = DataRequest(0, 10, "VorelVideo:///clip.mp4");
    EXPECT_FALSE(loader.ShouldWaitForLoadingOfRequestedResource(*wrongCase));
}

TEST_F(VideoDataSourceTest, UnopenableFilesFailWithStatusTwo)
{
    AVFoundationMediaLoader loader(&owner, false);
    EXPECT_FALSE(loader.OpenWithFile("", 0, 0));
    EXPECT_EQ(loader.GetStatus(), 2);
    EXPECT_EQ(loader.GetDataProvider(), nullptr);
    // Reset so that the second 2 must come from the second opening and is not left over from the
    // first.
    loader.SetStatus(0);
    EXPECT_FALSE(loader.OpenWithFile(folder.Child("missing.mp4").c_str(), 0, 0));
    EXPECT_EQ(loader.GetStatus(), 2);
    EXPECT_EQ(loader.GetDataProvider(), nullptr);
}
