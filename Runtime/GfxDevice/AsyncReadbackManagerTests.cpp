/*
 * Tests the readback manager against a fake device whose copies finish on command, so each frame's
 * state can be checked. The fixture runs its tests with the device called directly and again
 * behind a render thread, where results arrive a frame later. Requests go through a helper that
 * attaches a managed callback, which records the handles it receives in a shared list. The tests
 * compare that list, the node versions, the device's counters and the logged errors. The list is
 * static, so it has to be cleared before each check that counts calls.
 */
#include "Runtime/GfxDevice/AsyncReadbackManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Rendering/ComputeDispatchDevice.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace ReadbackScripts
{
// A delegate stand-in: Invoke notes each request it is handed.
struct Callback : OrvaneObject
{
    // Keeps the handle by value, so the version seen at the time of the call can still be compared
    // after the node has been recycled.
    void Invoke(AsyncReadbackRequestHandle request) { calls.push_back(request); }
    static std::vector<AsyncReadbackRequestHandle> calls;
};
std::vector<AsyncReadbackRequestHandle> Callback::calls;
}

// The request value as the test's scripts see it, laid out as the engine hands it over.
ORVANE_CLASS(AsyncReadbackRequestHandle, "ReadbackScripts", "Request", kTestScriptImage, System::ValueType) {}
ORVANE_CLASS(ReadbackScripts::Callback, "ReadbackScripts", "Callback", kTestScriptImage, OrvaneObject)
{
    // InvokeCallback finds the method by the name "Invoke", so the registered name has to match
    // it.
    ORVANE_METHOD("Invoke", &ReadbackScripts::Callback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
// The device record plus the descriptor it was issued with, which the later update needs to find
// the destination and its size.
struct TestReadback : GfxAsyncReadbackData
{
    GfxAsyncReadbackRequestDesc desc;
};

// Compute buffers plus readbacks that stay in flight until `complete` is set; the update that
// sees it fills the destination with the bytes 0, 1, 2, ... and finishes the readback.
class ReadbackDevice : public ComputeDispatchDevice
{
public:
    GfxAsyncReadbackData* CreateAsyncReadbackData() override
    {
        ++created;
        return NewObjectWithLabel<TestReadback>(kMemGfxDevice);
    }
    void DeleteAsyncReadbackData(GfxAsyncReadbackData* data) override
    {
        ++deleted;
        // The cast holds because the records this device is given back are those it created as
        // TestReadback, under the same memory label.
        DeleteObjectWithLabel(static_cast<TestReadback*>(data), kMemGfxDevice);
    }
    // Writes no data yet. The copy stays open until an update either sees the complete flag or is
    // told to wait.
    void RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc* request) override
    {
        static_cast<TestReadback*>(data)->desc = *request;
        data->status = GfxAsyncReadbackData::kStatusInFlight;
    }
    void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait) override
    {
        TestReadback& readback = *static_cast<TestReadback*>(data);
        // Records that have failed or are done are left alone. A waiting update ignores the
        // complete flag, as Release depends on it to finish the copy.
        if (readback.status != GfxAsyncReadbackData::kStatusInFlight || (!wait && !complete.load()))
            return;
        if (wait)
            ++waited;
        // For a buffer, width is the byte count, so the whole destination is filled. For a texture
        // it is in pixels, so only the first few bytes are written.
        uint8_t* bytes = static_cast<uint8_t*>(readback.desc.destination);
        for (uint32_t i = 0; i < readback.desc.width; ++i)
            bytes[i] = uint8_t(i);
        readback.status = GfxAsyncReadbackData::kStatusDone;
    }

    // Atomic because in the threaded runs the test sets and reads these while the render thread
    // uses them.
    std::atomic<bool> complete { false };
    std::atomic<int32_t> created { 0 }, deleted { 0 }, waited { 0 };
};

// A device that reads back nothing: the base operations.
class PlainDevice : public ComputeDispatchDevice {};

// The managed runtime has to be running before an object can be created in it. A plain object with
// an Invoke method serves as the delegate.
ScriptingObjectPtr NewCallback()
{
    StartManagedTestRuntime();
    return reinterpret_cast<ScriptingObjectPtr>(OrvaneNew<ReadbackScripts::Callback>());
}

// The node alone is not enough, since a recycled node is used again for other requests under a new
// version.
bool Same(const AsyncReadbackRequestHandle& a, const AsyncReadbackRequestHandle& b)
{
    return a.node == b.node && a.version == b.version;
}

// The parameter chooses the device set-up: false calls it directly, true puts it behind a render
// thread.
class AsyncReadbackManagerTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The fixture installs its own device, so it cannot run where one already exists.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        ReadbackScripts::Callback::calls.clear();
        m_Device = std::make_unique<ScopedDispatchDevice<ReadbackDevice>>(GetParam());
        // Comes after the device, because each request asks the current device for its record.
        AsyncReadbackManager::Create();
    }
    void TearDown() override
    {
        // The manager goes first: a test may end with copies in flight, and releasing them waits
        // on the device and hands the records back to it.
        AsyncReadbackManager::Destroy();
        m_Device.reset();
    }

    AsyncReadbackManager& Manager() { return *AsyncReadbackManager::Get(); }
    // Reaches the fake device itself in both modes, so tests can set its flag and read its
    // counters directly.
    ReadbackDevice& Device() { return *m_Device->real; }
    // As the command-buffer executor does: keep the callback for a live node, else call it now.
    static AsyncReadbackRequestHandle Issue(AsyncReadbackRequestHandle request, ScriptingObjectPtr callback)
    {
        // A refused request has a null node, which must be ruled out before its version is read.
        if (request.node != nullptr && request.node->version == request.version)
            request.node->SetCallback(callback);
        else
            AsyncReadbackManager::InvokeCallback(request, callback);
        return request;
    }
    // One frame: the manager's update, then the frame's commands handed to the render thread.
    void Frame()
    {
        // In threaded mode the commands queued by the update have to be carried out before a test
        // looks at the device.
        AsyncReadbackManager::Update();
        if (GetParam())
            GetGfxDevice().FinishRendering();
    }
    static const std::vector<AsyncReadbackRequestHandle>& Calls() { return ReadbackScripts::Callback::calls; }

    std::unique_ptr<ScopedDispatchDevice<ReadbackDevice>> m_Device;
    LogRecorder m_Log;
};
}

// The two sizes sit on either side of the 64-byte inline capacity, so the same sequence is checked
// with inline and with heap memory. Both fit the buffer of 32 times 4, or 128 bytes.
TEST_P(AsyncReadbackManagerTest, ABufferReadbackFinishesAtTheFirstUpdateAfterTheCopyAndStaysReadableForAFrame)
{
    ComputeBuffer buffer(32, 4, 0);
    ScriptingObjectPtr callback = NewCallback();
    const struct { uint32_t size; bool inlineStorage; } cases[] = { { 64, true }, { 65, false } };
    for (const auto& c : cases)
    {
        ReadbackScripts::Callback::calls.clear();
        // The previous case left the flag set, and the new copy would otherwise finish too early.
        Device().complete = false;
        const AsyncReadbackRequestHandle request = Issue(Manager().RequestBuffer(&buffer, c.size, 0), callback);
        ASSERT_NE(request.node, nullptr);
        // The reference stays valid after recycling, because the node is moved to the pool and not
        // deleted.
        AsyncReadbackRequest& readback = request.node->request;
        EXPECT_EQ(readback.UsesInlineStorage(), c.inlineStorage) << c.size;
        EXPECT_EQ(readback.capacity, c.size);
        EXPECT_EQ(readback.desc.resourceID, buffer.GetBufferID());
        EXPECT_EQ(readback.desc.width, c.size);

        Frame();   // copy still running
        EXPECT_TRUE(Calls().empty());
        Device().complete = true;
        // Behind a render thread the answer to one frame's update is read at the next.
        for (int32_t frame = GetParam() ? 2 : 1; frame > 0; --frame)
        {
            // Checked before each frame, so in threaded mode it also shows that the first update
            // after completion calls nobody yet.
            EXPECT_TRUE(Calls().empty());
            Frame();
        }
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_TRUE(Same(Calls()[0], request));
        EXPECT_EQ(readback.GetStatus(), GfxAsyncReadbackData::kStatusDone);
        const uint8_t* bytes = static_cast<const uint8_t*>(readback.destination);
        // The device writes each byte's index, so the last byte holds 63 or 64 only if the copy
        // reached the end of the destination.
        EXPECT_EQ(bytes[c.size - 1], uint8_t(c.size - 1));

        Frame();   // recycled: the kept request is stale
        EXPECT_NE(request.node->version, request.version);
        // Recycling has given the device record back, and the callback count below shows that it
        // made no second call.
        EXPECT_EQ(request.node->request.data, nullptr);
        EXPECT_EQ(Calls().size(), 1u);
    }
    EXPECT_TRUE(m_Log.OfType(kLogTypeError).empty());
}

// The buffer holds 4 times 16, or 64 bytes. The last refused cases go past its end, while the
// closing request of 48 bytes at offset 16 ends exactly at 64 and is accepted.
TEST_P(AsyncReadbackManagerTest, BufferRequestsOutsideTheBufferAreRefusedWithANullRequest)
{
    ComputeBuffer buffer(4, 16, 0);
    ScriptingObjectPtr callback = NewCallback();
    const struct { ComputeBuffer* buffer; uint32_t size; uint32_t offset; const char* message; } cases[] = {
        { nullptr, 4, 0, "AsyncGPUReadback - ComputeBuffer is NULL" },
        { &buffer, 0, 0, "AsyncGPUReadback - Out of bounds arguments - src offset:0 dst size:0 src size:64" },
        { &buffer, 60, 8, "AsyncGPUReadback - Out of bounds arguments - src offset:8 dst size:60 src size:64" },
        // Would wrap round to 16 bytes in 32 bits.
        { &buffer, 0xFFFFFFF8u, 24, "AsyncGPUReadback - Out of bounds arguments - src offset:24 dst size:4294967288 src size:64" },
    };
    for (const auto& c : cases)
    {
        ReadbackScripts::Callback::calls.clear();
        // A recorder per case, so the count of one error covers this request alone.
        LogRecorder log;
        const AsyncReadbackRequestHandle request = Issue(Manager().RequestBuffer(c.buffer, c.size, c.offset), callback);
        EXPECT_EQ(request.node, nullptr) << c.message;
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u) << c.message;
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, c.message);
        ASSERT_EQ(Calls().size(), 1u);   // at once, with the null request
        EXPECT_EQ(Calls()[0].node, nullptr);
    }
    // Validation comes before a node is taken, so the refused requests never asked the device for
    // a record.
    EXPECT_EQ(Device().created.load(), 0);
    // The whole buffer at once passes.
    EXPECT_NE(Manager().RequestBuffer(&buffer, 48, 16).node, nullptr);
}

// Each row breaks one rule, except the first, whose null message marks it as the accepted request.
TEST_P(AsyncReadbackManagerTest, TextureRegionsAreCheckedAgainstTheMipLevel)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, Texture2D::kMipmapMask));
    ScopedTexture<Texture2D> compressed;
    ASSERT_TRUE(compressed->InitTexture(256, 256, kTexFormatDXT1));
    const uint32_t mips = uint32_t(texture->GetMipmapCount());
    // Sizes 256, 128, 64, 32, 16, 8, 4, 2 and 1 make nine levels, so index 8 is the last valid one
    // and the row with mip 9 is just outside.
    ASSERT_EQ(mips, 9u);
    const struct { Texture* texture; uint32_t mip, x, width, y, height, depth; const char* message; } cases[] = {
        { texture.texture, 2, 60, 4, 0, 4, 1, nullptr },
        { texture.texture, 2, 60, 5, 0, 4, 1, "AsyncGPUReadback - Out of bounds arguments - src offset:(60,0,0) dst dim:(5,4,1) src dim:(64,64,1)" },
        { texture.texture, 0, 0xFFFFFFF0u, 32, 0, 4, 1,
            "AsyncGPUReadback - Out of bounds arguments - src offset:(4294967280,0,0) dst dim:(32,4,1) src dim:(256,256,1)" },
        { texture.texture, 0, 0, 4, 0, 4, 0, "AsyncGPUReadback - width, height and depth cannot be 0" },
        { texture.texture, 9, 0, 1, 0, 1, 1, "AsyncGPUReadback - Invalid mipIndex: 9" },
        { compressed.texture, 0, 0, 4, 0, 4, 1, "AsyncGPUReadback - Compressed texture format is not supported" },
        { nullptr, 0, 0, 4, 0, 4, 1, "AsyncGPUReadback - Texture is NULL" },
    };
    ScriptingObjectPtr callback = NewCallback();
    for (const auto& c : cases)
    {
        ReadbackScripts::Callback::calls.clear();
        LogRecorder log;
        const AsyncReadbackRequestHandle request =
            Issue(Manager().RequestTexture(c.texture, c.mip, c.x, c.width, c.y, c.height, 0, c.depth, kTexFormatRGBA32), callback);
        // At mip 2 the texture is 64 wide, so offset 60 with width 4 ends at the edge and passes,
        // while width 5 reaches 65. The row at 4294967280 with width 32 would come to 16 if added
        // in 32 bits and seem to fit.
        if (c.message == nullptr)
        {
            ASSERT_NE(request.node, nullptr);
            const GfxAsyncReadbackRequestDesc& desc = request.node->request.desc;
            // A 2D texture reports dimension 2, and the descriptor holds one less.
            EXPECT_EQ(desc.dimension, 1u);
            EXPECT_EQ(desc.mipIndex, 2u);
            EXPECT_EQ(desc.x, 60u);
            EXPECT_NE(desc.graphicsFormat, 0u);
            // Four by four pixels of 4 bytes each. With a depth of 1 the size of a layer equals
            // the whole.
            EXPECT_EQ(request.node->request.capacity, 4u * 4u * 4u);
            EXPECT_EQ(request.node->request.layerDataSize, 64u);
            EXPECT_TRUE(log.OfType(kLogTypeError).empty());
            // The copy is still in flight at this point, so the callback is held and not called.
            // TearDown waits for it.
            EXPECT_TRUE(Calls().empty());
            continue;
        }
        EXPECT_EQ(request.node, nullptr) << c.message;
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u) << c.message;
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, c.message);
        ASSERT_EQ(Calls().size(), 1u) << c.message;
        EXPECT_EQ(Calls()[0].node, nullptr);
    }
}

namespace
{
// A texture reporting dimension 1, which no readback copies.
class DimensionOneTexture : public Texture2D
{
public:
    DimensionOneTexture() : Texture2D(kMemTexture) {}
    // Passes the request checks, which do not look at the dimension, and is turned down when the
    // request is issued.
    int32_t GetDimension() const override { return 1; }
};
}

// Follows a request that is accepted and then fails on issue: it gets a live node, unlike a
// refused one, and still has to travel through the lists to be recycled.
TEST_P(AsyncReadbackManagerTest, ATextureOfDimensionOneFailsItsRequestCallsBackAtOnceAndIsRecycled)
{
    DimensionOneTexture texture;
    // The texture is a local object here, so the test does the set-up and, at the end, the
    // clean-up by hand.
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(16, 16, kTexFormatRGBA32));
    ScriptingObjectPtr callback = NewCallback();
    LogRecorder log;
    const AsyncReadbackRequestHandle request = Issue(Manager().RequestTexture(&texture, 0, 0, 4, 0, 4, 0, 1, kTexFormatRGBA32), callback);
    ASSERT_NE(request.node, nullptr);
    ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u);
    EXPECT_EQ(log.OfType(kLogTypeError)[0].message, "AsyncGPUReadback - Invalid texture dimension: 1");
    EXPECT_EQ(request.node->request.GetStatus(), GfxAsyncReadbackData::kStatusFailed);
    // The failed request calls back at once with its live node, and once only.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Same(Calls()[0], request));
    // The first update moves the node to the finished list, the second recycles it, and the third
    // finds both lists empty.
    for (int32_t frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_NE(request.node->version, request.version) << "recycled";
    // The record was created before the failure, so recycling has to hand it back even though no
    // copy was ever started.
    EXPECT_EQ(Device().created.load(), Device().deleted.load());
    texture.CleanupBeforeDestroy();
}

// One request uses inline memory and the other, at 100 bytes, a heap block. The complete flag is
// never set, so only a waiting update can end the copies.
TEST_P(AsyncReadbackManagerTest, ReleaseAllCallsNothingBackAndWaitsForCopiesInFlight)
{
    ComputeBuffer buffer(32, 4, 0);
    ScriptingObjectPtr callback = NewCallback();
    const AsyncReadbackRequestHandle first = Issue(Manager().RequestBuffer(&buffer, 16, 0), callback);
    const AsyncReadbackRequestHandle second = Issue(Manager().RequestBuffer(&buffer, 100, 0), callback);
    // Goes through the global callback instead of calling ReleaseAll, which also proves that
    // Create registered it.
    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    if (GetParam())
        GetGfxDevice().FinishRendering();   // the render thread deletes the records
    EXPECT_TRUE(Calls().empty());
    // One wait for each request, which shows that neither destination was given up while its copy
    // was open.
    EXPECT_EQ(Device().waited.load(), 2);
    EXPECT_EQ(Device().deleted.load(), 2);
    EXPECT_NE(first.node->version, first.version);
    EXPECT_NE(second.node->version, second.version);
    // The nodes are reused for the next requests.
    const AsyncReadbackRequestHandle again = Manager().RequestBuffer(&buffer, 16, 0);
    // Either node is accepted, so the test does not depend on the order in which the pool hands
    // them out.
    EXPECT_TRUE(again.node == first.node || again.node == second.node);
}

// The generator turns the parameter into a readable suffix for the test names.
INSTANTIATE_TEST_SUITE_P(DirectAndThreaded, AsyncReadbackManagerTest, testing::Values(false, true),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Threaded" : "Direct"; });

// Uses the base device without the fake readback, called directly. The request passes the
// manager's checks, so it has a node, but its status is failed from the start.
TEST(AsyncReadbackManager, ADeviceWithoutReadbackFailsTheRequestAndCallsBackAtOnce)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedDispatchDevice<PlainDevice> device(false);
    AsyncReadbackManager::Create();
    EXPECT_EQ(GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAsyncReadbackManager], &AsyncReadbackManager::Update);
    ReadbackScripts::Callback::calls.clear();
    {
        // The inner scope destroys the buffer while the device, declared outside it, still exists.
        ComputeBuffer buffer(4, 4, 0);
        LogRecorder log;
        const AsyncReadbackRequestHandle request = AsyncReadbackManager::Get()->RequestBuffer(&buffer, 16, 0);
        ASSERT_NE(request.node, nullptr);
        EXPECT_EQ(request.node->request.GetStatus(), GfxAsyncReadbackData::kStatusFailed);
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u);
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message, "This GfxDevice does not support asynchronous readback");
        // The status is already settled, so the callback runs inside this call and is not stored.
        request.node->SetCallback(NewCallback());
        ASSERT_EQ(ReadbackScripts::Callback::calls.size(), 1u);
        EXPECT_TRUE(Same(ReadbackScripts::Callback::calls[0], request));

        // Called through the table, as the player loop does. The node moves to the finished list
        // and keeps its version, so the handle is still current after this update.
        GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAsyncReadbackManager]();   // finished, not called again
        EXPECT_EQ(request.node->version, request.version);
        EXPECT_EQ(ReadbackScripts::Callback::calls.size(), 1u);
        AsyncReadbackManager::Update();   // recycled
        EXPECT_NE(request.node->version, request.version);
    }
    AsyncReadbackManager::Destroy();
    // Destroy takes its function out of the table, so the player loop is not left calling into a
    // deleted manager.
    EXPECT_EQ(GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAsyncReadbackManager], nullptr);
    EXPECT_EQ(AsyncReadbackManager::Get(), nullptr);
}
