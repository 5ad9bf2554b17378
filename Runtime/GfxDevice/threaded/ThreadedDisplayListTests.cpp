#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"

namespace
{
struct ListFixture
{
    explicit ListFixture(bool threaded) : client(threaded)
    {
        client.SetRealDevice(&real);
        if (threaded)
            client.GetWorker()->StartThread();
    }
    // Everything queued so far has been performed; the round trip itself leaves no line.
    void Sync()
    {
        client.FinishRendering();
        std::erase(real.log, std::string("FinishRendering"));
    }

    CallLogDevice real;
    GfxDeviceClient client;
};

void RecordClears(GfxDevice& device)
{
    device.SetViewport(RectInt(1, 2, 3, 4));
    device.Clear(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    device.SetStencilRef(5);
}
}

TEST(ThreadedDisplayList, ARecordingIsPerformedOnceAtItsEndAndAgainAtEachCall)
{
    const std::vector<std::string> once = { "SetViewport 1 2 3 4", "Clear 1 1 0 0 1 1 0" };
    for (bool threaded : { false, true })
    {
        ListFixture fixture(threaded);
        ASSERT_TRUE(fixture.client.BeginRecording());
        RecordClears(fixture.client);
        fixture.Sync();   // refused inside a recording; nothing waits
        ThreadedDisplayList* list = nullptr;
        // A wait inside the recording makes it one that cannot be kept.
        EXPECT_FALSE(fixture.client.EndRecording(&list));
        EXPECT_EQ(list, nullptr);
        EXPECT_FALSE(fixture.client.IsRecording());
        fixture.Sync();
        EXPECT_EQ(fixture.real.log, once) << threaded;

        fixture.real.log.clear();
        ASSERT_TRUE(fixture.client.BeginRecording());
        RecordClears(fixture.client);
        ASSERT_TRUE(fixture.client.EndRecording(&list));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(fixture.client.GetStencilRef(), 5);
        fixture.client.SetStencilRef(0);
        list->CallOn(fixture.client);
        EXPECT_EQ(fixture.client.GetStencilRef(), 5);
        fixture.Sync();
        std::vector<std::string> twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(fixture.real.log, twice) << threaded;
        // The render thread has dropped the reference of each call.
        EXPECT_EQ(list->GetRefCount(), 1);
        const dynamic_array<uint8_t>& bytes = list->GetRecordedBytes();
        uint32_t last = 0;
        memcpy(&last, bytes.data() + bytes.size() - 4, 4);
        EXPECT_EQ(last, uint32_t(kGfxCommandEndOfList));
        list->Release();
    }
}

TEST(ThreadedDisplayList, ARecordingWithATextureUploadIsPerformedOnceAndRefused)
{
    ListFixture fixture(false);
    ASSERT_TRUE(fixture.client.BeginRecording());
    const uint8_t texels[16] = { 1, 2, 3 };
    fixture.client.UploadTexture2D(TextureID{ 40 }, 2, texels, sizeof(texels), 2, 2, 4, 1, 0, 0);
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(uintptr_t(1));
    EXPECT_FALSE(fixture.client.EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(fixture.real.log.size(), 1u);
    EXPECT_EQ(fixture.real.log[0].rfind("UploadTexture2D 40 2x2", 0), 0u);
}

TEST(ThreadedDisplayList, ASecondBeginRecordingIsRefusedAndChangesNothing)
{
    ListFixture fixture(false);
    ASSERT_TRUE(fixture.client.BeginRecording());
    fixture.client.SetViewport(RectInt(0, 0, 8, 8));
    {
        LogRecorder logs;
        EXPECT_FALSE(fixture.client.BeginRecording());
        EXPECT_EQ(logs.WithPrefix("BeginRecording").size(), 1u);
    }
    fixture.client.DisableScissor();
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(fixture.client.EndRecording(&list));
    EXPECT_EQ(fixture.real.log, (std::vector<std::string>{ "SetViewport 0 0 8 8", "DisableScissor" }));
    EXPECT_FALSE(fixture.client.IsRecording());
    list->Release();
}

TEST(ThreadedDisplayList, ACallLeavesTheListsActiveStagesOnTheClient)
{
    ListFixture fixture(false);
    GpuProgram* programs[kShaderStageCount] = {};
    ASSERT_TRUE(fixture.client.BeginRecording());
    GpuProgramParameters parameters;
    GpuProgram* vertexOnly[kShaderStageCount] = { nullptr, reinterpret_cast<GpuProgram*>(uintptr_t(16)) };
    GpuProgramParameters* stageParameters[kShaderStageCount] = { nullptr, &parameters };
    const uint8_t values[4] = {};
    const size_t offsets[kShaderStageCount] = {};
    fixture.client.SetShadersPrepared(vertexOnly, stageParameters, values, offsets, sizeof(values));
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(fixture.client.EndRecording(&list));
    fixture.client.SetShadersMainThread(programs, nullptr, nullptr);
    EXPECT_FALSE(fixture.client.IsShaderActive(1));
    list->CallOn(fixture.client);
    EXPECT_TRUE(fixture.client.IsShaderActive(1));
    EXPECT_FALSE(fixture.client.IsShaderActive(2));
    list->Release();
}
