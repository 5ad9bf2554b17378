#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedReadManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/TemporaryFolder.h"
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
        struct ScopedJobQueue
        {
            explicit ScopedJobQueue(int32_t count) : workers(GetJobQueue() == nullptr ? count : 0)
            {
                if (workers != 0)
                    CreateJobQueue("Vorel Job System", "Worker Thread", workers);
            }
            ~ScopedJobQueue()
            {
                if (workers != 0)
                    DestroyJobQueue();
            }
            int32_t workers;
        } jobQueue(workers);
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
    std::set<const AsyncUploadRecord*> records;
    for (int32_t frame = 0; frame < 40; ++frame)
    {
        Device().AsyncResourceUpload(1000, 1);
        if (frame == 0)
            ring = AsyncUploadManager::GetRingBuffer();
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
        EXPECT_GE(probes[i].data, ring->GetBuffer());
        EXPECT_LE(probes[i].data + probes[i].dataSize, ring->GetBuffer() + kMB);
    }
    EXPECT_LE(records.size(), 32u);
    EXPECT_EQ(AsyncUploadManager::GetRingBuffer(), nullptr);
}

TEST_F(AsyncUploadRingTest, SizesBeyondThirtyTwoBitsFailTheRequestWithAnError)
{
    UploadProbe probe;
    LogRecorder log;
    const Handle handle = Queue(probe, 3ull << 30, 0, 2ull << 30);
    EXPECT_EQ(log.WithPrefix("AsyncUploadManager: the read of 3221225472 bytes and 2147483648 more").size(), 1u);
    ASSERT_TRUE(RunUntilCompleted(handle));
    EXPECT_EQ(probe.afterReads, 1);
    EXPECT_FALSE(probe.succeeded);
    EXPECT_EQ(probe.uploads, 0);
    EXPECT_LE(AsyncUploadManager::GetPeakRingSize(), 9 * kMB);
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
