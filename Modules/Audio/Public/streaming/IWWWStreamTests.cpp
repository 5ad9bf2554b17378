#include "Modules/Audio/Public/streaming/IWWWStream.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Modules/Audio/Public/components/AudioSceneTestFixture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/WaitUntil.h"

namespace
{
// A download whose arrival the test controls.
class FakeStream : public IWWWStream
{
public:
    void Retain() override { ++references; }
    void Release() override { --references; }
    bool IsReady() const override { return ready; }
    bool HasFailed() const override { return failed; }
    uint64_t GetTotalSize() const override { return total; }
    const uint8_t* LockData(uint64_t& available) override
    {
        lock.lock();
        available = arrived.size();
        return reinterpret_cast<const uint8_t*>(arrived.data());
    }
    void UnlockData() override { lock.unlock(); }

    std::atomic<int32_t> references { 1 };
    std::atomic<bool> ready { false };
    std::atomic<bool> failed { false };
    uint64_t total = 0;
    std::string arrived;
    std::mutex lock;
};

TEST(WebStreamFileCallbacks, OnlyRegisteredStreamsOpenAndReadsAndSeeksStayInsideTheArrivedBytes)
{
    FakeStream stream;
    stream.arrived = "0123456789";
    stream.total = 16;
    stream.ready = true;
    const core::string name = GetWebStreamName(&stream);
    uint32_t size = 0;
    void* handle = nullptr;
    {
        LogRecorder log;
        EXPECT_EQ(WebStreamOpen(name.c_str(), 0, &size, &handle, nullptr), AudioKit::kErrInvalidParam);
        EXPECT_EQ(log.WithPrefix("Error obtaining IWWWStream from formatted string: " + std::string(name.c_str())).size(), 1u);
    }
    RegisterWebStream(&stream);
    ASSERT_EQ(WebStreamOpen(name.c_str(), 0, &size, &handle, nullptr), AudioKit::kOK);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(stream.references, 2);

    char buffer[8] = {};
    uint32_t read = 0;
    EXPECT_EQ(WebStreamRead(handle, buffer, 4, &read, nullptr), AudioKit::kOK);
    EXPECT_EQ(std::string(buffer, read), "0123");
    EXPECT_EQ(WebStreamSeek(handle, 11, nullptr), 20) << "beyond what has arrived";
    EXPECT_EQ(WebStreamSeek(handle, 7, nullptr), AudioKit::kOK);
    EXPECT_EQ(WebStreamRead(handle, buffer, 8, &read, nullptr), AudioKit::kErrFileEOF);
    EXPECT_EQ(std::string(buffer, read), "789");
    stream.arrived = "01";  // fewer bytes than the cursor has passed
    EXPECT_EQ(WebStreamRead(handle, buffer, 4, &read, nullptr), AudioKit::kErrNotReady);

    EXPECT_EQ(WebStreamClose(handle, nullptr), AudioKit::kOK);
    EXPECT_EQ(stream.references, 1);
    for (auto result : { WebStreamClose(nullptr, nullptr), WebStreamRead(nullptr, buffer, 1, &read, nullptr), WebStreamSeek(nullptr, 0, nullptr) })
        EXPECT_EQ(result, AudioKit::kErrInvalidParam);
    UnregisterWebStream(&stream);
}

TEST(WebStreamFileCallbacks, AnOpenWaitingForItsStreamEndsWithAFileErrorWhenTheStreamFailsOrLeaves)
{
    for (bool fails : { true, false })
    {
        SCOPED_TRACE(fails ? "fails" : "leaves");
        FakeStream stream;
        RegisterWebStream(&stream);
        std::atomic<bool> done { false };
        AudioKit::Result result = AudioKit::kOK;
        std::thread open([&] {
            uint32_t size = 0;
            void* handle = nullptr;
            result = WebStreamOpen(GetWebStreamName(&stream).c_str(), 0, &size, &handle, nullptr);
            done = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return stream.references == 2; }));
        EXPECT_FALSE(done);
        if (fails)
            stream.failed = true;
        else
            UnregisterWebStream(&stream);
        open.join();
        EXPECT_EQ(result, AudioKit::kErrFileBad);
        EXPECT_EQ(stream.references, 1);
        UnregisterWebStream(&stream);
    }
}

class WebStreamClipTest : public AudioSceneTest
{
};

TEST_F(WebStreamClipTest, TheTypeComesFromTheURLAndUnknownTypesOrStreamedTrackersMakeNoClip)
{
    const struct
    {
        const char* url;
        bool streamed;
        const char* error;  // null: a clip is made
    } kCases[] = {
        { "http://host/x.MP3", true, nullptr },
        { "http://host/x.xm", false, nullptr },
        { "http://host/x.flac", false, "Unable to determine the audio type from the URL (http://host/x.flac) . Please specify the type." },
        { "http://host/x.wav?take=2", false, "Unable to determine the audio type from the URL (http://host/x.wav?take=2) . Please specify the type." },
        { "http://host/x.xm", true, "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play." },
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.url);
        FakeStream stream;
        stream.failed = test.streamed;  // a streamed clip opens at once; this open gives up
        LogRecorder log;
        AudioClip* clip = AudioClip::CreateWebStreamClip(&stream, test.url, test.streamed, false, 0);
        if (test.error != nullptr)
        {
            EXPECT_EQ(clip, nullptr);
            EXPECT_EQ(log.WithPrefix(test.error).size(), 1u);
            EXPECT_EQ(stream.references, 1);
            continue;
        }
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsWebStreamClip());
        // Not all there: no sound, without a wait for a clip that is not streamed.
        EXPECT_FALSE(clip->GetSoundHandle().IsValid());
        EXPECT_EQ(stream.references, 2);
        Object::DestroySingleObject(clip);
        EXPECT_EQ(stream.references, 1);
        uint32_t size = 0;
        void* handle = nullptr;
        EXPECT_EQ(WebStreamOpen(GetWebStreamName(&stream).c_str(), 0, &size, &handle, nullptr), AudioKit::kErrInvalidParam) << "unregistered with the clip";
    }
    EXPECT_EQ(AudioClip::CreateWebStreamClip(nullptr, "http://host/a.ogg", false, false, 0), nullptr);
}
}
