#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Platform/TextureCodecs/CrunchDecompressor.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/CubemapArray.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedReadManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
const uint64_t kStreamOffset = 12;

// A mipmapped 32 x 32 RGBA32 texture whose levels live in a file after a few other bytes; byte i of
// the chain is i % 251.
class AsyncUploadManagerTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        m_Chain.resize(size_t(CalculateMipChainSize(32, 32, kTexFormatRGBA32, 6)));
        for (size_t i = 0; i < m_Chain.size(); ++i)
            m_Chain[i] = char(i % 251);
        m_Path = m_Folder.WriteFile("texture.resS", std::string(kStreamOffset, 'x') + m_Chain);
    }

    void Stream(Texture2D& texture, const std::string& path)
    {
        ASSERT_TRUE(texture.InitTexture(32, 32, kTexFormatRGBA32, Texture2D::kMipmapMask));
        texture.SetName("streamed");
        texture.GetStreamData().path = path.c_str();
        texture.GetStreamData().offset = kStreamOffset;
        texture.GetStreamData().size = uint32_t(m_Chain.size());
        Device().uploads.clear();
    }

    ScopedReadManager m_Reads;
    TemporaryFolder m_Folder;
    std::string m_Chain;
    std::string m_Path;
};
}

TEST_F(AsyncUploadManagerTest, AStreamedTextureIsReadAndUploadedWithoutItsSkippedLevels)
{
    ScopedTexture<Texture2D> texture;
    Stream(*texture, m_Path);
    ASSERT_TRUE(texture->ScheduleStreamedUpload(1));
    EXPECT_FALSE(texture->IsStreamedUploadComplete());
    AsyncUploadRecord* record = nullptr;
    uint64_t fence = 0;
    AsyncUploadManager::GetUploadHandle(*texture, record, fence);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(AsyncUploadManager::HasCompleted(record, fence));

    // A slice of 0 ms uploads nothing, however far the read has come.
    Device().AsyncResourceUpload(0, 4);
    EXPECT_TRUE(Device().uploads.empty());
    EXPECT_FALSE(texture->IsStreamedUploadComplete());

    // Completing the stream data finishes the upload at once.
    EXPECT_TRUE(texture->CompleteStreamedData());
    EXPECT_TRUE(texture->IsStreamedUploadComplete());
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(record, fence));
    ASSERT_EQ(Device().uploads.size(), 1u);
    const TextureTestDevice::Upload& upload = Device().uploads[0];
    EXPECT_EQ(upload.texture, texture->GetMainTextureID());
    EXPECT_EQ(upload.width, 16);
    EXPECT_EQ(upload.height, 16);
    EXPECT_EQ(upload.mipCount, 5);
    EXPECT_EQ(std::string(upload.bytes.begin(), upload.bytes.end()), m_Chain.substr(32 * 32 * 4));
    EXPECT_EQ(Texture::FindTextureByID(texture->GetMainTextureID()), texture.texture);
    // The device copy came from the stream: the CPU block is given up.
    EXPECT_EQ(texture->GetSharedTextureData(), nullptr);
}

TEST_F(AsyncUploadManagerTest, UnreadableOrVanishedTexturesCompleteWithoutAnUpload)
{
    // A file that cannot be read, or a stored stream shorter than the levels it claims: the
    // failure is logged and the upload ends, nothing read past the stream.
    for (bool shortStream : {false, true})
    {
        ScopedTexture<Texture2D> texture;
        Stream(*texture, shortStream ? m_Path : m_Folder.Child("missing.resS"));
        if (shortStream)
            texture->GetStreamData().size = 16;
        ASSERT_TRUE(texture->ScheduleStreamedUpload(0));
        LogRecorder log;
        EXPECT_TRUE(texture->CompleteStreamedData());
        EXPECT_EQ(log.WithPrefix("async texture load: failed to load streamed from ").size(), 1u) << shortStream;
        EXPECT_TRUE(texture->IsStreamedUploadComplete());
        EXPECT_TRUE(Device().uploads.empty());
    }

    // A texture destroyed while its data is read: nothing is uploaded, its handle reads finished.
    AsyncUploadRecord* record = nullptr;
    uint64_t fence = 0;
    {
        ScopedTexture<Texture2D> texture;
        Stream(*texture, m_Path);
        ASSERT_TRUE(texture->ScheduleStreamedUpload(0));
        texture->GetPendingUpload(record, fence);
    }
    AsyncUploadManager::FinishUpload(record, fence);
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(record, fence));
    EXPECT_TRUE(Device().uploads.empty());

    // Without stream data nothing is queued.
    ScopedTexture<Texture2D> plain;
    ASSERT_TRUE(plain->InitTexture(4, 4, kTexFormatRGBA32));
    EXPECT_FALSE(plain->ScheduleStreamedUpload(0));
    EXPECT_TRUE(plain->IsStreamedUploadComplete());
}

TEST_F(AsyncUploadManagerTest, StreamedVolumesAndArraysGoUpWholeWhereTheDeviceHasThem)
{
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().has3DAndArrayTextures = true;
    GetGraphicsCaps().maxTextureArraySlices = 16;
    ScopedTexture<Texture3D> volume;
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    ScopedTexture<Texture2DArray> array;
    ASSERT_TRUE(array->InitTexture(4, 4, 3, kTexFormatRGBA32, false));
    GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityCubeMapArrays;
    ScopedTexture<CubemapArray> cubes;
    ASSERT_TRUE(cubes->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    for (Texture* texture : {static_cast<Texture*>(volume.texture), static_cast<Texture*>(array.texture), static_cast<Texture*>(cubes.texture)})
    {
        Device().cubeArrayUploads.clear();
        texture->GetStreamData().path = m_Path.c_str();
        texture->GetStreamData().offset = kStreamOffset;
        texture->GetStreamData().size = uint32_t(m_Chain.size());
        Device().uploads.clear();
        ASSERT_TRUE(texture->ScheduleStreamedUpload(1));
        EXPECT_TRUE(texture->CompleteStreamedData());
        const std::vector<TextureTestDevice::Upload>& uploads = texture == cubes.texture ? Device().cubeArrayUploads : Device().uploads;
        ASSERT_EQ(uploads.size(), 1u) << texture->GetDimension();
        const TextureTestDevice::Upload& upload = uploads[0];
        EXPECT_EQ(upload.texture, texture->GetTextureID());
        EXPECT_EQ(upload.width, 4);
        EXPECT_EQ(upload.depth, texture == volume.texture ? 4 : texture == array.texture ? 3 : 2);
        EXPECT_EQ(upload.mipCount, 1);
    }

    // Without volume support the step counts as done and uploads nothing.
    GetGraphicsCaps().has3DTextures = false;
    Device().uploads.clear();
    ASSERT_TRUE(volume->ScheduleStreamedUpload(1));
    EXPECT_TRUE(volume->CompleteStreamedData());
    EXPECT_TRUE(volume->IsStreamedUploadComplete());
    EXPECT_TRUE(Device().uploads.empty());
}

namespace
{
// The ring as a later request's read finds it: the ring stays while that request is in flight.
const uint8_t* g_RingStart = nullptr;
uint32_t g_RingSize = 0;
JobFence NoteRing(bool, const AsyncUploadCallbackArgs&)
{
    const AsyncUploadRingBuffer* ring = AsyncUploadManager::GetRingBuffer();
    g_RingStart = ring != nullptr ? ring->GetBuffer() : nullptr;
    g_RingSize = ring != nullptr ? ring->GetSize() : 0;
    return JobFence();
}

bool InRing(const uint8_t* pixels)
{
    return g_RingStart != nullptr && pixels >= g_RingStart && pixels < g_RingStart + g_RingSize;
}
}

TEST_F(AsyncUploadManagerTest, StreamedDataThatDoesNotFitTheDeviceGoesUpScaledAndPadded)
{
    // 100 x 100 with mips on restricted non-power-of-two support: the device size is 128 x 128.
    GetGraphicsCaps().nonPowerOfTwoLevel[0] = 1;
    // Converted on job workers while the upload waits for the job, and inline where there are
    // none.
    for (int32_t workers : {0, 2})
    {
        JobTestHelpers::ScopedJobQueue jobQueue(workers);
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(100, 100, kTexFormatRGBA32, Texture2D::kMipmapMask));
        ASSERT_EQ(texture->GetMipmapCount(), 8);
        std::string chain(size_t(CalculateMipChainSize(100, 100, kTexFormatRGBA32, 8)), '\0');
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x)
                chain.replace(size_t(y * 100 + x) * 4, 4, {char(x), char(y), 0, char(255)});
        const std::string path = m_Folder.WriteFile("padded.resS", chain);
        texture->SetIsReadable(false);
        texture->GetStreamData().path = path.c_str();
        texture->GetStreamData().size = uint32_t(chain.size());
        Device().uploads.clear();
        ASSERT_TRUE(texture->ScheduleStreamedUpload(0));
        g_RingStart = nullptr;
        uint64_t probeFence = 0;
        const AsyncUploadRecord* probe = AsyncUploadManager::QueueRequest(path.c_str(), 0, 16, 0, NoteRing, nullptr, nullptr, probeFence);
        LogRecorder log;
        EXPECT_TRUE(texture->CompleteStreamedData());
        for (int32_t frame = 0; frame < 1000 && !AsyncUploadManager::HasCompleted(probe, probeFence); ++frame)
        {
            Device().AsyncResourceUpload(100, 4);
            SleepForSeconds(0.0001);
        }
        EXPECT_TRUE(log.WithPrefix("AsyncResourceUpload failed.").empty());
        EXPECT_TRUE(log.WithPrefix("async texture load").empty());
        ASSERT_EQ(Device().uploads.size(), 2u);
        // Both sets were derived into the ring, not into memory of their own.
        EXPECT_TRUE(InRing(static_cast<const uint8_t*>(Device().uploads[0].data)));
        EXPECT_TRUE(InRing(static_cast<const uint8_t*>(Device().uploads[1].data)));
        const auto texel = [](const TextureTestDevice::Upload& upload, int32_t x, int32_t y, int32_t channel) {
            return upload.bytes[size_t(y * upload.width + x) * 4 + size_t(channel)];
        };
        const TextureTestDevice::Upload& scaled = Device().uploads[0];
        EXPECT_EQ(scaled.texture, texture->GetMainTextureID());
        EXPECT_EQ(scaled.width, 128);
        EXPECT_EQ(scaled.height, 128);
        EXPECT_GE(texel(scaled, 127, 127, 0), 98);
        const TextureTestDevice::Upload& padded = Device().uploads[1];
        EXPECT_EQ(padded.texture, texture->GetTextureID());
        EXPECT_NE(padded.texture, texture->GetMainTextureID());
        EXPECT_EQ(padded.width, 128);
        EXPECT_EQ(padded.mipCount, 8);
        EXPECT_EQ(texel(padded, 50, 60, 0), 50);
        EXPECT_EQ(texel(padded, 50, 60, 1), 60);
        EXPECT_EQ(texel(padded, 120, 10, 0), 99);
        EXPECT_EQ(texel(padded, 10, 120, 1), 99);
        // Bindings through the padded copy's id find the texture.
        EXPECT_EQ(Texture::FindTextureByID(texture->GetTextureID()), texture.texture);

        // Usage mode 6 keeps one device texture: the padded data on the main id.
        ScopedTexture<Texture2D> single;
        ASSERT_TRUE(single->InitTexture(100, 100, kTexFormatRGBA32, Texture2D::kMipmapMask));
        single->SetLightmapFormat(6);
        single->GetStreamData().path = path.c_str();
        single->GetStreamData().size = uint32_t(chain.size());
        Device().uploads.clear();
        ASSERT_TRUE(single->ScheduleStreamedUpload(0));
        EXPECT_TRUE(single->CompleteStreamedData());
        ASSERT_EQ(Device().uploads.size(), 1u);
        EXPECT_EQ(Device().uploads[0].texture, single->GetMainTextureID());
        EXPECT_EQ(Device().uploads[0].width, 128);
        EXPECT_EQ(texel(Device().uploads[0], 50, 60, 0), 50);
        EXPECT_EQ(texel(Device().uploads[0], 120, 10, 0), 99);
        EXPECT_FALSE(single->HasPaddedCopy());
    }
}

TEST_F(AsyncUploadManagerTest, StreamedCubeMapsGoUpWithEveryFaceLessTheSkippedLevels)
{
    // Face f's chain of a 16 x 16 cube with 5 levels: every byte is f.
    const uint64_t faceSize = CalculateMipChainSize(16, 16, kTexFormatRGBA32, 5);
    std::string faces;
    for (char face = 0; face < 6; ++face)
        faces += std::string(size_t(faceSize), face);
    const std::string path = m_Folder.WriteFile("cube.resS", faces);
    for (int32_t skip : {0, 1})
    {
        ScopedTexture<Cubemap> cube;
        ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatRGBA32, Texture2D::kMipmapMask));
        cube->GetStreamData().path = path.c_str();
        cube->GetStreamData().size = uint32_t(faces.size());
        Device().cubeUploads.clear();
        ASSERT_TRUE(cube->ScheduleStreamedUpload(skip));
        EXPECT_TRUE(cube->CompleteStreamedData());
        ASSERT_EQ(Device().cubeUploads.size(), 1u) << skip;
        const TextureTestDevice::Upload& upload = Device().cubeUploads[0];
        EXPECT_EQ(upload.texture, cube->GetTextureID());
        EXPECT_EQ(upload.width, 16 >> skip);
        EXPECT_EQ(upload.mipCount, 5 - skip);
        const uint64_t kept = faceSize - (skip != 0 ? uint64_t(16 * 16 * 4) : 0u);
        EXPECT_EQ(uint64_t(upload.depth), kept);
        std::string expected;
        for (char face = 0; face < 6; ++face)
            expected += std::string(size_t(kept), face);
        const std::string bytes(upload.bytes.begin(), upload.bytes.end());
        EXPECT_TRUE(bytes == expected) << skip;
    }
}

TEST(AsyncUploadRingBuffer, AllocationsWrapOnceAndAreReleasedOldestFirst)
{
    // Each step allocates (positive) or releases (negative) bytes of a 16-byte ring; an
    // allocation gives its offset, or -1 when it does not fit.
    struct Step
    {
        int32_t bytes;
        int32_t offset;
        uint32_t readPos, writePos;
    };
    const Step steps[] = {
        {6, 0, 0, 6},
        {6, 6, 0, 12},
        {6, -1, 0, 12},    // 4 bytes at the tail, and the head is taken
        {-6, 0, 6, 12},
        {6, 0, 6, 6},      // the writer wraps: 6 free bytes at the head
        {1, -1, 6, 6},     // wrapped: the writer may not reach the reader
        {-6, 0, 12, 6},    // the reader finishes the bytes before the wrap
        {-6, 0, 6, 6},     // then wraps itself
        {16, 0, 6, 16},    // empty: the whole ring, from the start
        {-16, 0, 16, 16},
    };
    AsyncUploadRingBuffer ring(16);
    EXPECT_EQ(uintptr_t(ring.GetBuffer()) % 16, 0u);
    int32_t index = 0;
    for (const Step& step : steps)
    {
        if (step.bytes > 0)
        {
            uint8_t* block = ring.Allocate(uint32_t(step.bytes));
            EXPECT_EQ(block == nullptr ? -1 : int32_t(block - ring.GetBuffer()), step.offset) << index;
        }
        else
            ring.Release(uint32_t(-step.bytes));
        EXPECT_EQ(ring.GetReadPosition(), step.readPos) << index;
        EXPECT_EQ(ring.GetWritePosition(), step.writePos) << index;
        ++index;
    }
}

namespace
{
// What a generic request's callbacks saw.
struct UploadProbe
{
    int32_t afterReads = 0;
    bool succeeded = false;
    int32_t uploads = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    std::string firstBytes;
};

JobFence ProbeAfterRead(bool succeeded, const AsyncUploadCallbackArgs& args)
{
    UploadProbe& probe = *static_cast<UploadProbe*>(args.userData);
    ++probe.afterReads;
    probe.succeeded = succeeded;
    return JobFence();
}

void ProbeUpload(GfxDevice&, const AsyncUploadCallbackArgs& args)
{
    UploadProbe& probe = *static_cast<UploadProbe*>(args.userData);
    ++probe.uploads;
    probe.data = args.data;
    probe.dataSize = args.dataSize;
    probe.firstBytes.assign(reinterpret_cast<const char*>(args.data), std::min<size_t>(args.dataSize, 4));
}

const uint32_t kMB = 1u << 20;

class AsyncUploadRingTest : public AsyncUploadManagerTest
{
protected:
    struct Handle
    {
        AsyncUploadRecord* record = nullptr;
        uint64_t fence = 0;
    };

    Handle Queue(UploadProbe& probe, uint64_t size, uint64_t offset = 0, uint64_t extra = 0)
    {
        Handle handle;
        handle.record = AsyncUploadManager::QueueRequest(m_Big.c_str(), offset, size, extra, ProbeAfterRead, ProbeUpload, &probe, handle.fence);
        return handle;
    }

    // Frames of the time-sliced step until the handle completes; false when it never does.
    bool RunUntilCompleted(const Handle& handle, int32_t timeSliceMS = 1000, int32_t bufferSizeMB = 4)
    {
        for (int32_t frame = 0; frame < 20000; ++frame)
        {
            Device().AsyncResourceUpload(timeSliceMS, bufferSizeMB);
            if (AsyncUploadManager::HasCompleted(handle.record, handle.fence))
                return true;
            SleepForSeconds(0.0001);
        }
        return false;
    }

    void SetUp() override
    {
        AsyncUploadManagerTest::SetUp();
        if (!m_Device)
            return;
        // 10 MB whose every 4-byte word starts with its MB index.
        std::string contents(10 * kMB, '\0');
        for (size_t i = 0; i < contents.size(); i += 4)
            contents[i] = char('a' + i / kMB);
        m_Big = m_Folder.WriteFile("big.bin", contents);
    }

    std::string m_Big;
};
}

TEST_F(AsyncUploadRingTest, TheRingGrowsToTheNextPowerOfTwoOfTheLargestRequestAndGoesWhenIdle)
{
    UploadProbe probe;
    const Handle handle = Queue(probe, 9 * kMB, kMB);
    EXPECT_FALSE(AsyncUploadManager::HasCompleted(handle.record, handle.fence));
    // First the configured 4 MB; the request does not fit and asks for more.
    Device().AsyncResourceUpload(1000, 4);
    ASSERT_NE(AsyncUploadManager::GetRingBuffer(), nullptr);
    EXPECT_EQ(AsyncUploadManager::GetRingBuffer()->GetSize(), 4 * kMB);
    EXPECT_EQ(probe.afterReads, 0);
    Device().AsyncResourceUpload(1000, 4);
    ASSERT_NE(AsyncUploadManager::GetRingBuffer(), nullptr);
    EXPECT_EQ(AsyncUploadManager::GetRingBuffer()->GetSize(), 16 * kMB);
    EXPECT_GE(AsyncUploadManager::GetPeakRingSize(), 9 * kMB);
    const uint8_t* ring = AsyncUploadManager::GetRingBuffer()->GetBuffer();
    ASSERT_TRUE(RunUntilCompleted(handle));
    EXPECT_EQ(probe.afterReads, 1);
    EXPECT_TRUE(probe.succeeded);
    EXPECT_EQ(probe.uploads, 1);
    // Read straight into the ring.
    EXPECT_EQ(probe.data, ring);
    EXPECT_EQ(probe.dataSize, 9 * kMB);
    EXPECT_EQ(probe.firstBytes, std::string("b\0\0\0", 4));
    EXPECT_EQ(AsyncUploadManager::GetRingBuffer(), nullptr);
}

TEST_F(AsyncUploadRingTest, ASliceOfZeroFinishesReadsButUploadsNothing)
{
    UploadProbe probe;
    const Handle handle = Queue(probe, 64 * 1024);
    for (int32_t frame = 0; frame < 20000 && probe.afterReads == 0; ++frame)
    {
        Device().AsyncResourceUpload(0, 4);
        SleepForSeconds(0.0001);
    }
    EXPECT_EQ(probe.afterReads, 1);
    for (int32_t frame = 0; frame < 3; ++frame)
        Device().AsyncResourceUpload(0, 4);
    EXPECT_EQ(probe.uploads, 0);
    EXPECT_FALSE(AsyncUploadManager::HasCompleted(handle.record, handle.fence));
    ASSERT_TRUE(RunUntilCompleted(handle, 1));
    EXPECT_EQ(probe.uploads, 1);
}

TEST_F(AsyncUploadRingTest, ASecondRequestWaitsForRoomAndTheWriterWraps)
{
    UploadProbe first, second;
    const Handle a = Queue(first, 3 * kMB, 0);
    const Handle b = Queue(second, 3 * kMB, 3 * kMB);
    ASSERT_TRUE(RunUntilCompleted(a));
    const AsyncUploadRingBuffer* ring = AsyncUploadManager::GetRingBuffer();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->GetSize(), 4 * kMB);
    // The second read started only once the first's bytes were given back, at the start.
    EXPECT_EQ(second.afterReads, 0);
    EXPECT_EQ(ring->GetWritePosition(), 3 * kMB);
    ASSERT_TRUE(RunUntilCompleted(b));
    EXPECT_EQ(first.data, second.data);
    EXPECT_EQ(first.firstBytes, std::string("a\0\0\0", 4));
    EXPECT_EQ(second.firstBytes, std::string("d\0\0\0", 4));
}

TEST_F(AsyncUploadRingTest, AHandleStaysCompletedWhenItsRecordIsReused)
{
    UploadProbe probe;
    const Handle old = Queue(probe, 1024);
    ASSERT_TRUE(RunUntilCompleted(old));
    const Handle reused = Queue(probe, 1024);
    EXPECT_EQ(reused.record, old.record);
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(old.record, old.fence));
    EXPECT_FALSE(AsyncUploadManager::HasCompleted(reused.record, reused.fence));
    ASSERT_TRUE(RunUntilCompleted(reused));
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(nullptr, 0));
}

TEST_F(AsyncUploadRingTest, FortyFramesOfQueuedUploadsReuseOneRingAndThePooledRecords)
{
    std::vector<UploadProbe> probes(42);
    std::vector<Handle> handles;
    handles.push_back(Queue(probes[0], 256 * 1024));
    handles.push_back(Queue(probes[1], 256 * 1024));
    const AsyncUploadRingBuffer* ring = nullptr;
    const uint8_t* ringStart = nullptr;   // the ring is freed once idle, so its start is kept
    uint32_t requestsMade = 0, nodesMade = 0;
    std::set<const AsyncUploadRecord*> records;
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        Device().AsyncResourceUpload(1000, 1);
        if (frame == 0)
        {
            ring = AsyncUploadManager::GetRingBuffer();
            ASSERT_NE(ring, nullptr);
            ringStart = ring->GetBuffer();
            AsyncUploadManager::GetPoolSizes(requestsMade, nodesMade);
        }
        // Work stays queued, so the ring stays.
        EXPECT_EQ(AsyncUploadManager::GetRingBuffer(), ring) << frame;
        handles.push_back(Queue(probes[size_t(frame) + 2], 256 * 1024, uint64_t(frame % 8) * kMB));
        SleepForSeconds(0.0005);
    }
    ASSERT_TRUE(RunUntilCompleted(handles.back(), 1000, 1));
    for (size_t i = 0; i < handles.size(); ++i)
    {
        records.insert(handles[i].record);
        EXPECT_EQ(probes[i].uploads, 1) << i;
        EXPECT_GE(probes[i].data, ringStart);
        EXPECT_LE(probes[i].data + probes[i].dataSize, ringStart + kMB);
    }
    EXPECT_LE(records.size(), 32u);
    EXPECT_EQ(AsyncUploadManager::GetRingBuffer(), nullptr);
    // Requests and queue nodes all came from the pools after the first frame.
    uint32_t requestsAfter = 0, nodesAfter = 0;
    AsyncUploadManager::GetPoolSizes(requestsAfter, nodesAfter);
    EXPECT_EQ(requestsAfter, requestsMade);
    EXPECT_EQ(nodesAfter, nodesMade);
}

TEST_F(AsyncUploadRingTest, SizesBeyondThirtyTwoBitsFailTheRequestWithAnError)
{
    // Beyond 32 bits, and within them but beyond the largest ring, which could never take it.
    struct Case
    {
        uint64_t dataSize, extraSize;
        const char* message;
    };
    const Case cases[] = {
        {3ull << 30, 2ull << 30, "AsyncUploadManager: the read of 3221225472 bytes and 2147483648 more"},
        {2ull << 30, 1ull << 30, "AsyncUploadManager: the read of 2147483648 bytes and 1073741824 more"},
    };
    for (const Case& test : cases)
    {
        UploadProbe probe;
        LogRecorder log;
        const Handle handle = Queue(probe, test.dataSize, 0, test.extraSize);
        EXPECT_EQ(log.WithPrefix(test.message).size(), 1u) << test.message;
        ASSERT_TRUE(RunUntilCompleted(handle));
        EXPECT_EQ(probe.afterReads, 1);
        EXPECT_FALSE(probe.succeeded);
        EXPECT_EQ(probe.uploads, 0);
        EXPECT_LE(AsyncUploadManager::GetPeakRingSize(), 9 * kMB);
    }
}

TEST_F(AsyncUploadRingTest, AFailedReadGivesBackItsRingBytesOnlyAfterTheOlderUploads)
{
    // Four 1 MB reads fill the 4 MB ring; the second fails while the first still waits for its
    // upload. Its bytes lie after the first's, so giving them back early would let the fifth read
    // wrap over the first's data.
    const std::string missing = m_Folder.Child("missing.bin");
    UploadProbe probes[5];
    Handle handles[5];
    for (int32_t i = 0; i < 5; ++i)
        handles[i].record = AsyncUploadManager::QueueRequest(i == 1 ? missing.c_str() : m_Big.c_str(), uint64_t(i) * kMB, kMB, 0, ProbeAfterRead,
            ProbeUpload, &probes[i], handles[i].fence);
    // Reads end, nothing is uploaded.
    for (int32_t frame = 0; frame < 20000 && probes[3].afterReads == 0; ++frame)
    {
        Device().AsyncResourceUpload(0, 4);
        SleepForSeconds(0.0001);
    }
    ASSERT_EQ(probes[1].afterReads, 1);
    EXPECT_FALSE(probes[1].succeeded);
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        Device().AsyncResourceUpload(0, 4);
        SleepForSeconds(0.001);
    }
    EXPECT_EQ(probes[4].afterReads, 0);
    EXPECT_FALSE(AsyncUploadManager::HasCompleted(handles[1].record, handles[1].fence));
    ASSERT_TRUE(RunUntilCompleted(handles[4]));
    const char first[] = {'a', 0, 'c', 'd', 'e'};
    for (int32_t i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(AsyncUploadManager::HasCompleted(handles[i].record, handles[i].fence)) << i;
        EXPECT_EQ(probes[i].uploads, i == 1 ? 0 : 1) << i;
        if (i != 1)
        {
            EXPECT_EQ(probes[i].firstBytes, std::string(1, first[i]) + std::string(3, '\0')) << i;
        }
    }
    EXPECT_EQ(probes[4].data, probes[0].data);
}

namespace
{
// The order in which the probes' reads ended.
std::vector<const UploadProbe*> g_ReadOrder;
JobFence NoteReadOrder(bool succeeded, const AsyncUploadCallbackArgs& args)
{
    g_ReadOrder.push_back(static_cast<const UploadProbe*>(args.userData));
    return ProbeAfterRead(succeeded, args);
}

// A job that holds its read slot until released.
std::atomic<bool> g_ReleaseJob { false };
void WaitForRelease(void*)
{
    while (!g_ReleaseJob.load())
        SleepForSeconds(0.0002);
}
JobFence HoldSlot(bool succeeded, const AsyncUploadCallbackArgs& args)
{
    ProbeAfterRead(succeeded, args);
    JobFence fence;
    ScheduleJob(fence, WaitForRelease, nullptr);
    return fence;
}
}

TEST_F(AsyncUploadRingTest, ARequestThatFindsNoRoomHoldsBackTheRequestsBehindIt)
{
    // The third would fit beside the first, but the second, waiting for room, goes first.
    UploadProbe first, second, third;
    g_ReadOrder.clear();
    Handle handles[3];
    UploadProbe* probes[3] = {&first, &second, &third};
    const uint64_t sizes[3] = {3 * kMB, 3 * kMB, 64 * 1024};
    for (int32_t i = 0; i < 3; ++i)
        handles[i].record = AsyncUploadManager::QueueRequest(m_Big.c_str(), uint64_t(i) * 3 * kMB, sizes[i], 0, NoteReadOrder, ProbeUpload, probes[i],
            handles[i].fence);
    ASSERT_TRUE(RunUntilCompleted(handles[2]));
    EXPECT_TRUE(AsyncUploadManager::HasCompleted(handles[1].record, handles[1].fence));
    ASSERT_EQ(g_ReadOrder.size(), 3u);
    EXPECT_EQ(g_ReadOrder[0], &first);
    EXPECT_EQ(g_ReadOrder[1], &second);
    EXPECT_EQ(g_ReadOrder[2], &third);
    // The second wrapped to the start; the third follows it.
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(third.data, second.data + 3 * kMB);
    EXPECT_EQ(third.firstBytes, std::string("g\0\0\0", 4));
}

TEST_F(AsyncUploadRingTest, ThirtyTwoReadSlotsAreUsedInTurnAndAThirtyThirdReadWaitsForOne)
{
    JobTestHelpers::ScopedJobQueue jobQueue(2);
    g_ReleaseJob = false;
    struct Release
    {
        ~Release() { g_ReleaseJob = true; }
    } release;
    // 33 reads of 64 KB: the ring has room for all, the slots for 32. The first read's job keeps
    // the first slot until released.
    const uint32_t kSize = 64 * 1024;
    std::vector<UploadProbe> probes(33);
    std::vector<Handle> handles(33);
    for (size_t i = 0; i < probes.size(); ++i)
        handles[i].record = AsyncUploadManager::QueueRequest(m_Big.c_str(), uint64_t(i) * kSize * 4, kSize, 0, i == 0 ? HoldSlot : ProbeAfterRead,
            ProbeUpload, &probes[i], handles[i].fence);
    for (int32_t frame = 0; frame < 20000 && probes[0].afterReads == 0; ++frame)
    {
        Device().AsyncResourceUpload(1000, 4);
        SleepForSeconds(0.0001);
    }
    ASSERT_EQ(probes[0].afterReads, 1);
    for (int32_t frame = 0; frame < 5; ++frame)
    {
        Device().AsyncResourceUpload(1000, 4);
        SleepForSeconds(0.001);
    }
    const AsyncUploadRingBuffer* ring = AsyncUploadManager::GetRingBuffer();
    ASSERT_NE(ring, nullptr);
    const uint8_t* ringStart = ring->GetBuffer();
    // Later slots wait behind the first; the 33rd has not started, so took no ring memory.
    EXPECT_EQ(ring->GetWritePosition(), 32 * kSize);
    for (size_t i = 1; i < probes.size(); ++i)
        EXPECT_EQ(probes[i].afterReads, 0) << i;
    g_ReleaseJob = true;
    ASSERT_TRUE(RunUntilCompleted(handles.back()));
    for (size_t i = 0; i < probes.size(); ++i)
    {
        EXPECT_TRUE(AsyncUploadManager::HasCompleted(handles[i].record, handles[i].fence)) << i;
        EXPECT_EQ(probes[i].afterReads, 1) << i;
        EXPECT_EQ(probes[i].uploads, 1) << i;
        EXPECT_EQ(probes[i].firstBytes, std::string(1, char('a' + i * kSize * 4 / kMB)) + std::string(3, '\0')) << i;
    }
    // The 33rd went into the first slot once it was free, after the others in the ring.
    EXPECT_EQ(probes[32].data, ringStart + 32 * kSize);
}

namespace
{
// One thread's share of the requests queued at once from several threads.
struct QueueingThread
{
    const char* path = nullptr;
    uint64_t firstOffset = 0;
    std::vector<UploadProbe> probes;
    std::vector<AsyncUploadRecord*> records;
    std::vector<uint64_t> fences;

    static void* Run(void* userData)
    {
        QueueingThread& self = *static_cast<QueueingThread*>(userData);
        for (size_t i = 0; i < self.probes.size(); ++i)
            self.records[i] = AsyncUploadManager::QueueRequest(self.path, self.firstOffset + uint64_t(i) * 4096, 4096, 0, ProbeAfterRead, ProbeUpload,
                &self.probes[i], self.fences[i]);
        return nullptr;
    }
};
}

TEST_F(AsyncUploadRingTest, RequestsQueuedFromSeveralThreadsAtOnceEachCompleteOnce)
{
    const size_t kThreads = 4, kPerThread = 60;
    QueueingThread work[kThreads];
    Thread threads[kThreads];
    for (size_t t = 0; t < kThreads; ++t)
    {
        work[t].path = m_Big.c_str();
        work[t].firstOffset = uint64_t(t) * 2 * kMB;
        work[t].probes.resize(kPerThread);
        work[t].records.resize(kPerThread);
        work[t].fences.resize(kPerThread);
    }
    for (size_t t = 0; t < kThreads; ++t)
        ASSERT_EQ(threads[t].Start(QueueingThread::Run, &work[t]), 0);
    // Frames run while the threads queue.
    for (int32_t frame = 0; frame < 50; ++frame)
    {
        Device().AsyncResourceUpload(1000, 1);
        SleepForSeconds(0.0001);
    }
    for (Thread& thread : threads)
        thread.Join(false);
    // On a busy machine a thread may queue only after the frames above have let the ring go, so
    // the ring's absence alone does not say the work is done: frames run until every request
    // queued here has completed and the ring is gone again.
    const auto allCompleted = [&work]() {
        for (size_t t = 0; t < kThreads; ++t)
            for (size_t i = 0; i < kPerThread; ++i)
                if (!AsyncUploadManager::HasCompleted(work[t].records[i], work[t].fences[i]))
                    return false;
        return true;
    };
    std::set<std::pair<const AsyncUploadRecord*, uint64_t>> handles;
    for (int32_t frame = 0; frame < 20000 && (!allCompleted() || AsyncUploadManager::GetRingBuffer() != nullptr); ++frame)
    {
        Device().AsyncResourceUpload(1000, 1);
        SleepForSeconds(0.0001);
    }
    EXPECT_EQ(AsyncUploadManager::GetRingBuffer(), nullptr);
    for (size_t t = 0; t < kThreads; ++t)
        for (size_t i = 0; i < kPerThread; ++i)
        {
            const UploadProbe& probe = work[t].probes[i];
            EXPECT_TRUE(AsyncUploadManager::HasCompleted(work[t].records[i], work[t].fences[i])) << t << " " << i;
            EXPECT_NE(work[t].fences[i], 0u);
            EXPECT_EQ(probe.afterReads, 1) << t << " " << i;
            EXPECT_EQ(probe.uploads, 1) << t << " " << i;
            EXPECT_EQ(probe.firstBytes, std::string(1, char('a' + 2 * t)) + std::string(3, '\0')) << t << " " << i;
            handles.insert({work[t].records[i], work[t].fences[i]});
        }
    // No two uses were handed the same record and version.
    EXPECT_EQ(handles.size(), kThreads * kPerThread);
}

namespace
{
// A crunch decoder standing in for the codec: 16 x 16 DXT5 faces whose every unpacked level is
// filled with its level number plus one.
int g_CrunchContext = 0;
uint32_t g_CrunchFaces = 6;
const CrunchDecompressorFunctions kTestCrunchDecoder = {
    [](const void*, uint32_t) -> crnd_unpack_context { return &g_CrunchContext; },
    [](const void*, uint32_t, crnd_texture_info* info) {
        *info = crnd_texture_info();
        info->m_userdata0 = 1;
        info->m_faces = g_CrunchFaces;
        info->m_format = 2;   // DXT5 blocks
        return true;
    },
    [](crnd_unpack_context, void** destinations, uint32_t, uint32_t rowPitch, uint32_t level) {
        const uint32_t blockRows = uint32_t(std::max((16 >> level) / 4, 1));
        for (uint32_t face = 0; face < g_CrunchFaces; ++face)
            std::memset(destinations[face], int(level + 1), rowPitch * blockRows);
        return true;
    },
    [](crnd_unpack_context) { return true; },
};
}

TEST(SharedTextureDataDecrunch, TheRecordTakesTheUnpackedBufferWithoutACopy)
{
    SetCrunchDecompressorFunctions(&kTestCrunchDecoder);
    g_CrunchFaces = 1;
    const uint8_t crunched[40] = {};
    SharedTextureData unpacked(kMemTexture);
    ASSERT_TRUE(SharedTextureData::DecrunchTextureData(unpacked, crunched, sizeof(crunched), kTexFormatDXT5Crunched, 16, 16, 5, 1));
    g_CrunchFaces = 6;
    SetCrunchDecompressorFunctions(nullptr);
    EXPECT_EQ(unpacked.format, kTexFormatDXT5);
    EXPECT_EQ(unpacked.imageSize, CalculateMipChainSize(16, 16, kTexFormatDXT5, 5));
    ASSERT_EQ(unpacked.pixels.size(), size_t(unpacked.imageSize));
    EXPECT_TRUE(unpacked.pixels.owns_data());
    EXPECT_EQ(unpacked.pixels.get_memory_label(), kMemTempAlloc);
    EXPECT_EQ(unpacked.pixels[0], 1);
    EXPECT_EQ(unpacked.pixels[256], 2);
}

TEST_F(AsyncUploadManagerTest, ACrunchedCubeWithSkippedLevelsIsDecrunchedThenStrippedInJobMemory)
{
    SetCrunchDecompressorFunctions(&kTestCrunchDecoder);
    const std::string path = m_Folder.WriteFile("crunched.resS", std::string(40, 'c'));
    for (int32_t skip : {0, 1})
    {
        ScopedTexture<Cubemap> cube;
        ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatDXT5Crunched, Texture2D::kMipmapMask));
        ASSERT_EQ(cube->GetMipmapCount(), 5);
        cube->GetStreamData().path = path.c_str();
        cube->GetStreamData().size = 40;
        Device().cubeUploads.clear();
        LogRecorder log;
        ASSERT_TRUE(cube->ScheduleStreamedUpload(skip));
        EXPECT_TRUE(cube->CompleteStreamedData());
        EXPECT_TRUE(log.WithPrefix("AsyncResourceUpload failed.").empty());
        EXPECT_TRUE(log.WithPrefix("DoDeCruncherJob failed.").empty());
        ASSERT_EQ(Device().cubeUploads.size(), 1u) << skip;
        const TextureTestDevice::Upload& upload = Device().cubeUploads[0];
        EXPECT_EQ(upload.width, 16 >> skip);
        EXPECT_EQ(upload.mipCount, 5 - skip);
        EXPECT_EQ(upload.format, GetGraphicsFormatForTextureFormat(kTexFormatDXT5, false));
        // Each face: its kept levels, one after another.
        std::string face;
        for (int32_t level = skip; level < 5; ++level)
            face += std::string(size_t(CalculateImageSize(std::max(16 >> level, 1), std::max(16 >> level, 1), kTexFormatDXT5)), char(level + 1));
        EXPECT_EQ(uint64_t(upload.depth), face.size());
        std::string expected;
        for (int32_t i = 0; i < 6; ++i)
            expected += face;
        EXPECT_TRUE(std::string(upload.bytes.begin(), upload.bytes.end()) == expected) << skip;
    }

    // A crunched 2D texture is read whole and goes up decrunched, less its skipped top level.
    g_CrunchFaces = 1;
    ScopedTexture<Texture2D> flat;
    ASSERT_TRUE(flat->InitTexture(16, 16, kTexFormatDXT5Crunched, Texture2D::kMipmapMask));
    flat->GetStreamData().path = path.c_str();
    flat->GetStreamData().size = 40;
    Device().uploads.clear();
    {
        LogRecorder log;
        ASSERT_TRUE(flat->ScheduleStreamedUpload(1));
        EXPECT_TRUE(flat->CompleteStreamedData());
        EXPECT_TRUE(log.WithPrefix("async texture load").empty());
        EXPECT_TRUE(log.WithPrefix("AsyncResourceUpload failed.").empty());
    }
    ASSERT_EQ(Device().uploads.size(), 1u);
    EXPECT_EQ(Device().uploads[0].width, 8);
    EXPECT_EQ(Device().uploads[0].mipCount, 4);
    EXPECT_EQ(Device().uploads[0].bytes[0], 2);
    EXPECT_EQ(Device().uploads[0].bytes[64], 3);
    g_CrunchFaces = 6;
    SetCrunchDecompressorFunctions(nullptr);

    // The codec stand-in refuses: the job reports it and the crunched data fails to upload.
    ScopedTexture<Cubemap> cube;
    ASSERT_TRUE(cube->InitTexture(16, 16, kTexFormatDXT5Crunched, Texture2D::kMipmapMask));
    cube->GetStreamData().path = path.c_str();
    cube->GetStreamData().size = 40;
    Device().cubeUploads.clear();
    LogRecorder log;
    ASSERT_TRUE(cube->ScheduleStreamedUpload(1));
    EXPECT_TRUE(cube->CompleteStreamedData());
    EXPECT_EQ(log.WithPrefix("DoDeCruncherJob failed.").size(), 1u);
    EXPECT_EQ(log.WithPrefix("AsyncResourceUpload failed.").size(), 1u);
    EXPECT_TRUE(Device().cubeUploads.empty());
    EXPECT_TRUE(cube->IsStreamedUploadComplete());
}
