/*
 * Exercises the Metal device through whole frames on the fixture's configurable device: creation,
 * presenting, command buffer submission, delayed releases, native pointers and plug-in texture
 * updates. Create opens frame 1 with a command buffer; PresentFrame commits it, and its completion
 * gives back a slot of the frame semaphore, which starts at 4, and advances the completed frame
 * index. Tests hold or release the GPU to decide when completions happen. Callbacks that are plain
 * functions report through static variables, which the tests reset themselves.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <atomic>
#include <thread>
#include <vector>

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/WaitUntil.h"

namespace
{
// RecordDeviceEvent is a plain function with nowhere to carry a test pointer, so the events land
// here. A test clears the list before it registers the callback, or events from an earlier test
// would be counted.
std::vector<int32_t> s_DeviceEvents;

void RecordDeviceEvent(int32_t event)
{
    s_DeviceEvents.push_back(event);
}

TEST_F(GfxDeviceMetalTest, CreationFindsTheClassesSetsMetalValuesAndAnnouncesTheDeviceUntilDestroyed)
{
    s_DeviceEvents.clear();
    GetGlobalCallbacks().gfxDeviceEvent.Register(RecordDeviceEvent);
    ConsoleCapture console;
    GfxDeviceMetal& device = Create();
    EXPECT_TRUE(console.Contains("Initializing Metal device caps: Apple A11 GPU\n"));
    for (int32_t id = 0; id < kMetalClassCount; ++id)
    {
        // This has to be an ASSERT, because the next line dereferences the class.
        ASSERT_NE(GetMetalClass(MetalClassId(id)), nullptr) << GetMetalClassName(MetalClassId(id));
        EXPECT_EQ(GetMetalClass(MetalClassId(id))->Name(), GetMetalClassName(MetalClassId(id)));
    }
    EXPECT_EQ(GetGfxDeviceMetal(), &device);
    EXPECT_EQ(device.GetRenderer(), kGfxRendererMetal);
    EXPECT_EQ(device.GetMaxBufferedFrames(), 4);
    EXPECT_EQ(device.GetFrameSemaphore().GetCount(), 4);
    EXPECT_EQ(device.GetNativeGfxDevicePointer(), &m_MTLDevice);
    EXPECT_EQ(s_DeviceEvents, std::vector<int32_t> {0});
    EXPECT_EQ(GetCurrentGfxRenderer(), kGfxRendererMetal);

    DestroyGfxDevice();
    // Unregistering waits until the device is destroyed, so that event 1 is recorded after the 0
    // from creation.
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(RecordDeviceEvent);
    EXPECT_EQ(s_DeviceEvents, (std::vector<int32_t> {0, 1}));
    EXPECT_EQ(GetGfxDeviceMetal(), nullptr);
    // Nothing the device made outlives it.
    EXPECT_EQ(m_MTLDevice.LiveObjectCount(), 1) << "only the fixture's queue";
}

TEST_F(GfxDeviceMetalTest, WithoutAMetalDeviceCreationMakesNothing)
{
    // SetUp has already made the queue by now, which is why one live object is still expected at
    // the end although creation fails.
    ShellDevice() = nullptr;
    s_DeviceEvents.clear();
    GetGlobalCallbacks().gfxDeviceEvent.Register(RecordDeviceEvent);
    ConsoleCapture console;
    EXPECT_EQ(CreateGfxDeviceMetal(), nullptr);
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(RecordDeviceEvent);
    EXPECT_EQ(GetGfxDeviceMetal(), nullptr);
    EXPECT_TRUE(s_DeviceEvents.empty());
    EXPECT_FALSE(console.Contains("Initializing Metal device caps"));
    EXPECT_EQ(m_MTLDevice.LiveObjectCount(), 1);
}

TEST_F(GfxDeviceMetalTest, BeginFrameOpensOneBufferAndBindsTheBackBufferCleared)
{
    GfxDeviceMetal& device = Create();
    // SetUp reset the index to 0 and Create began one frame, hence 1.
    EXPECT_EQ(MetalFrameIndex.load(), 1u);
    EXPECT_EQ(m_Queue->CommandBufferCount(), 1u);
    ASSERT_NE(Encoder().CommandBuffer(), nullptr);
    RenderSurfaceMetal& color = *GetMetalBackBufferColor();
    EXPECT_EQ(device.GetBackBufferColorSurface(), &color);
    EXPECT_EQ(color.width, 4);
    EXPECT_TRUE(color.backBuffer);
    EXPECT_EQ(color.loadAction, kGfxLoadActionClear);
    EXPECT_EQ(GetMetalBackBufferDepth()->loadAction, kGfxLoadActionClear);
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), &color);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), GetMetalBackBufferDepth());
    // A second frame start keeps the open buffer.
    BeginMetalFrame(&ShellColor(), &ShellDepth());
    // The frame index moves from 1 to 2 while the queue's buffer count stays at 1, so starting a
    // frame is not the same as opening a buffer.
    EXPECT_EQ(MetalFrameIndex.load(), 2u);
    EXPECT_EQ(m_Queue->CommandBufferCount(), 1u);
}

// The shell's present step: it finds the frame buffer open, records on it, and must find it gone
// once the device committed.
struct ShellPresent
{
    // The results sit in function statics because Present and EndFrame are handed over as plain
    // function pointers.
    static std::shared_ptr<MTLCommandBuffer>& SeenAtPresent()
    {
        static std::shared_ptr<MTLCommandBuffer> s_Seen;
        return s_Seen;
    }
    static bool& CurrentAtEnd()
    {
        static bool s_Current = false;
        return s_Current;
    }
    static std::vector<uint64_t>& Timing()
    {
        static std::vector<uint64_t> s_Timing;
        return s_Timing;
    }
    static void Present(const VorelFrameStats& stats)
    {
        SeenAtPresent() = VorelCurrentMTLCommandBuffer();
        // The two values are copied out so that the test can read them after the callback has
        // returned.
        Timing().assign(stats.displayTiming, stats.displayTiming + 2);
    }
    static void EndFrame() { CurrentAtEnd() = VorelCurrentMTLCommandBuffer() != nullptr; }
};

TEST_F(GfxDeviceMetalTest, PresentCommitsWithACompletionHandlerBeforeTheShellsPresentAndOpensTheNextFrame)
{
    MetalShellCalls calls = GetMetalShellCalls();
    calls.endFrameRendering = ShellPresent::EndFrame;
    SetMetalShellCalls(calls);
    SetPresentFrameStatsReceiver(ShellPresent::Present);
    // 77 is an arbitrary marker that must come back as the first display timing value.
    GetDisplayFrameStats().presentedFrameCount = 77;
    GfxDeviceMetal& device = Create();
    // Holding a reference lets the test read the buffer's status after the encoder has moved on to
    // the next one.
    std::shared_ptr<MTLCommandBuffer> frame = Encoder().CommandBuffer();
    // Starts as true so that the false expected below can come only from EndFrame having run and
    // found no current buffer.
    ShellPresent::CurrentAtEnd() = true;

    device.PresentFrame();
    // The receiver is removed before the checks, so a failing ASSERT cannot leave it installed for
    // later tests.
    SetPresentFrameStatsReceiver(nullptr);
    EXPECT_EQ(ShellPresent::SeenAtPresent(), frame);
    EXPECT_FALSE(ShellPresent::CurrentAtEnd());
    ASSERT_EQ(ShellPresent::Timing().size(), 2u);
    EXPECT_EQ(ShellPresent::Timing()[0], 77u);
    EXPECT_EQ(frame->Status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(MetalCompletedFrameIndex.load(), 1u);
    // Back at 4: the slot taken by the present was returned by the completion.
    EXPECT_EQ(device.GetFrameSemaphore().GetCount(), 4);
    EXPECT_EQ(MetalFrameIndex.load(), 2u);
    ASSERT_NE(Encoder().CommandBuffer(), nullptr);
    EXPECT_NE(Encoder().CommandBuffer(), frame);
    // The static would otherwise keep this command buffer alive beyond the test and its device.
    ShellPresent::SeenAtPresent().reset();
    GetDisplayFrameStats() = DisplayFrameStats();
}

TEST_F(GfxDeviceMetalTest, FifthPresentWithoutCompletionsBlocksUntilOneCompletes)
{
    GfxDeviceMetal& device = Create();
    // With the GPU held nothing completes, so four presents take the semaphore from 4 down to 0.
    m_MTLDevice.GPU().SetHeld(true);
    for (int present = 0; present < 4; ++present)
        device.PresentFrame();
    EXPECT_EQ(device.GetFrameSemaphore().GetCount(), 0);
    std::atomic<bool> fifthDone = false;
    std::thread fifth([&]() {
        device.PresentFrame();
        fifthDone = true;
    });
    // A count of -1 means that the fifth present has taken its slot and is waiting. Polling for it
    // makes the fifthDone check below meaningful, since a thread that had not started yet would
    // also read false.
    ASSERT_TRUE(WaitUntil([&]() { return device.GetFrameSemaphore().GetCount() == -1; }));
    EXPECT_FALSE(fifthDone.load());
    m_MTLDevice.GPU().SetHeld(false);
    fifth.join();
    EXPECT_TRUE(fifthDone.load());
    // The fifth present needs just one earlier completion to return, so its own frame may still be
    // running. The index is certain to be 5 once the GPU is idle.
    m_MTLDevice.GPU().WaitUntilIdle();
    EXPECT_EQ(MetalCompletedFrameIndex.load(), 5u);
}

TEST_F(GfxDeviceMetalTest, AFailedCommandBufferStillCompletesItsFrame)
{
    GfxDeviceMetal& device = Create();
    std::shared_ptr<MTLCommandBuffer> frame = Encoder().CommandBuffer();
    // A failed buffer must still signal and advance the completed index. If it kept its slot, four
    // such failures would use up the semaphore and the next present would block.
    frame->InjectError();
    device.PresentFrame();
    EXPECT_EQ(frame->Status(), MTLCommandBufferStatusError);
    EXPECT_EQ(MetalCompletedFrameIndex.load(), 1u);
    EXPECT_EQ(device.GetFrameSemaphore().GetCount(), 4);
}

TEST_F(GfxDeviceMetalTest, PresentWithoutACommandBufferSignalsOnce)
{
    GfxDeviceMetal& device = Create();
    SetMetalFrameQueue(nullptr);
    device.PresentFrame();
    // The present's wait and signal must balance: a missing signal would leave 3 and a doubled one
    // 5.
    EXPECT_EQ(device.GetFrameSemaphore().GetCount(), 4);
    // Without a queue the present cannot open a buffer for the next frame.
    EXPECT_EQ(Encoder().CommandBuffer(), nullptr);
}

TEST_F(GfxDeviceMetalTest, ComputeOutsideADispatchGoesToAPrePassBufferThatRunsFirst)
{
    Create();
    std::shared_ptr<MTLCommandBuffer> frame = Encoder().CommandBuffer();
    std::vector<int> order;
    // The frame's handler is added before the pre-pass one, so the expected order {1, 2} reflects
    // execution and not registration.
    frame->AddCompletedHandler([&](MTLCommandBuffer&) { order.push_back(2); });
    std::shared_ptr<MTLComputeCommandEncoder> compute = Encoder().GetComputeEncoder();
    ASSERT_NE(compute, nullptr);
    std::shared_ptr<MTLCommandBuffer> prePass = Encoder().PrePassCommandBuffer();
    ASSERT_NE(prePass, nullptr);
    EXPECT_NE(prePass, frame);
    // Enqueueing reserves the pre-pass buffer's place on the queue, which puts it ahead of the
    // frame buffer that is still being recorded.
    EXPECT_EQ(prePass->Status(), MTLCommandBufferStatusEnqueued);
    // A second request while the encoder is open gets the same encoder back and does not start
    // another.
    EXPECT_EQ(Encoder().GetComputeEncoder(), compute);
    prePass->AddCompletedHandler([&](MTLCommandBuffer&) { order.push_back(1); });
    Encoder().SubmitCommandBuffer(kMetalSubmitNoWait);
    EXPECT_TRUE(compute->IsEnded());
    // This reads the order straight after a submit that does not wait, so it relies on the GPU
    // completing work immediately.
    EXPECT_EQ(order, (std::vector<int> {1, 2}));
    EXPECT_EQ(Encoder().PrePassCommandBuffer(), nullptr);
}

TEST_F(GfxDeviceMetalTest, SubmitKindsWaitUntilScheduledOrCompleted)
{
    Create();
    struct Case
    {
        MetalSubmitWait wait;
        MTLCommandBufferStatus statusAfterSubmit;
    };
    const Case cases[] = {
        {kMetalSubmitNoWait, MTLCommandBufferStatusScheduled},
        {kMetalSubmitWaitScheduled, MTLCommandBufferStatusScheduled},
        {kMetalSubmitWaitCompleted, MTLCommandBufferStatusCompleted},
    };
    for (const Case& c : cases)
    {
        m_MTLDevice.GPU().SetCompletesImmediately(false);
        // The GPU is held for the two kinds that must return before completion, which shows that
        // they don't wait for it. The completed kind has to run unheld, or its submit would never
        // return.
        m_MTLDevice.GPU().SetHeld(c.wait != kMetalSubmitWaitCompleted);
        Encoder().OpenCommandBuffer();
        std::shared_ptr<MTLCommandBuffer> buffer = Encoder().CommandBuffer();
        Encoder().SubmitCommandBuffer(c.wait);
        // The status values rise with progress, so a buffer that got further than required also
        // passes.
        EXPECT_GE(buffer->Status(), c.statusAfterSubmit) << c.wait;
        if (c.wait == kMetalSubmitWaitCompleted)
        {
            // The error status ranks above completed and would pass the comparison above, so this
            // case is checked for the exact value.
            EXPECT_EQ(buffer->Status(), MTLCommandBufferStatusCompleted);
        }
        // Each case drains the GPU so that the next one starts with no work pending.
        m_MTLDevice.GPU().SetHeld(false);
        m_MTLDevice.GPU().WaitUntilIdle();
    }
    m_MTLDevice.GPU().SetCompletesImmediately(true);
}

TEST_F(GfxDeviceMetalTest, AQueueChangeSubmitsTheOpenBufferAndFinishRenderingLeavesANewOne)
{
    GfxDeviceMetal& device = Create();
    std::shared_ptr<MTLCommandBuffer> first = Encoder().CommandBuffer();
    std::shared_ptr<MTLCommandQueue> recreated = m_MTLDevice.NewCommandQueue();
    SetMetalFrameQueue(recreated);
    // Setting a new queue leaves the open buffer alone. The switch happens at the next
    // OpenMetalCommandBuffer, which submits the old buffer and takes the new one from the
    // recreated queue.
    EXPECT_EQ(first->Status(), MTLCommandBufferStatusNotEnqueued);
    std::shared_ptr<MTLCommandBuffer> second = OpenMetalCommandBuffer();
    EXPECT_EQ(first->Status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(Encoder().CommandQueue(), recreated);
    EXPECT_EQ(recreated->LastCommandBuffer(), second);

    device.FinishRendering();
    EXPECT_EQ(second->Status(), MTLCommandBufferStatusCompleted);
    ASSERT_NE(Encoder().CommandBuffer(), nullptr);
    EXPECT_NE(Encoder().CommandBuffer(), second);
    // Opening while a buffer is already open returns that buffer.
    EXPECT_EQ(OpenMetalCommandBuffer(), Encoder().CommandBuffer());
}

TEST_F(GfxDeviceMetalTest, DelayedReleasesRunOnFramesDivisibleByTenOnceTheGPUIsDone)
{
    GfxDeviceMetal& device = Create();
    std::weak_ptr<MTLBuffer> watched;
    {
        // The inner scope drops the test's own reference, so afterwards just the device's delayed
        // release keeps the buffer alive.
        std::shared_ptr<MTLBuffer> buffer = m_MTLDevice.NewBuffer(16, 0);
        watched = buffer;
        device.ReleaseWhenGPUDone(buffer);
    }
    // This present goes from frame 1 to 2, so the loop variable then equals the current frame
    // index. The buffer must survive frames 2 to 9, and the loop's last present reaches 10, where
    // the release runs.
    device.PresentFrame();
    for (int frame = 2; frame < 10; ++frame)
    {
        EXPECT_FALSE(watched.expired()) << frame;
        device.PresentFrame();
    }
    EXPECT_EQ(MetalFrameIndex.load(), 10u);
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(device.GetDelayedReleaseCount(), 0u);
}

TEST_F(GfxDeviceMetalTest, NativePointersAreTheDevicesObjects)
{
    GfxDeviceMetal& device = Create();
    EXPECT_EQ(device.GetNativeGfxDevicePointer(), &m_MTLDevice);
    const TextureID id = device.CreateTextureIDAndRegister();
    std::shared_ptr<MTLTexture> texture = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 2, 2));
    std::shared_ptr<MTLTexture> resolved = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 2, 2));
    // The ID is registered but has no texture yet, which gives null and not an error.
    EXPECT_EQ(device.GetNativeTexturePointer(id), nullptr);
    TexturesMetal::RegisterTexture(id, texture);
    EXPECT_EQ(device.GetNativeTexturePointer(id), texture.get());
    TexturesMetal::SetResolvedTexture(id, resolved);
    EXPECT_EQ(device.GetNativeTexturePointer(id), resolved.get()) << "shaders read the resolve texture";
    TexturesMetal::DeleteTexture(id);

    GfxBufferDesc desc;
    desc.size = 16;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    device.InitializeBuffer(buffer, nullptr, 0);
    // Another frame begins so that a stamp left from the earlier frame would no longer match. The
    // equality below then shows that asking for the pointer stamped the buffer.
    BeginMetalFrame(&ShellColor(), &ShellDepth());
    void* native = device.GetNativeBufferPointer(buffer);
    EXPECT_EQ(native, static_cast<BufferMetal*>(buffer)->storage.buffer.get());
    EXPECT_EQ(static_cast<BufferMetal*>(buffer)->storage.frame, MetalFrameIndex.load()) << "stamped with its use";
    EXPECT_EQ(device.GetNativeBufferPointer(nullptr), nullptr);
    device.DeleteBuffer(buffer);
}

// What the plug-in saw at each event, and the pixels it hands back at the first.
std::vector<GfxTextureUpdateRecord> s_PluginUpdates;
uint8_t s_PluginPixels[2 * 2 * 4] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
bool s_PluginWrites = false;

void RecordTextureUpdate(int32_t eventId, void* data)
{
    GfxTextureUpdateRecord& record = *static_cast<GfxTextureUpdateRecord*>(data);
    // The record is copied before textureData is set, so the stored copy shows what the plug-in
    // was given. The event ID goes into the copy's reserved field and leaves the device's record
    // untouched.
    s_PluginUpdates.push_back(record);
    s_PluginUpdates.back().reserved = uint32_t(eventId);
    if (eventId == kGfxPluginTextureUpdateBegin && s_PluginWrites)
        record.textureData = s_PluginPixels;
}

// The plug-in learns the texture's format and size, then its pixels replace level 0; an unknown
// texture calls nothing.
TEST_F(GfxDeviceMetalTest, APluginTextureUpdateTellsTheSizeAndWritesThePixelsItHandsBack)
{
    GfxDeviceMetal& device = Create();
    const TextureID id = device.CreateTextureIDAndRegister();
    std::shared_ptr<MTLTexture> texture = m_MTLDevice.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2));
    TexturesMetal::RegisterTexture(id, texture);
    // The pass without writing comes first, while the texture still holds zeros. In the other
    // order it would find the pixels of the writing pass.
    for (bool writes : { false, true })
    {
        s_PluginUpdates.clear();
        s_PluginWrites = writes;
        GfxTextureUpdateRecord record = {};
        record.textureID = id.m_ID;
        // Starts non-null so that the null seen at the begin event proves that the device cleared
        // it.
        record.textureData = s_PluginPixels;
        device.UpdateTextureFromPluginCallback(RecordTextureUpdate, &record);
        ASSERT_EQ(s_PluginUpdates.size(), 2u);
        const GfxTextureUpdateRecord& begin = s_PluginUpdates[0];
        EXPECT_EQ(begin.reserved, uint32_t(kGfxPluginTextureUpdateBegin));
        EXPECT_EQ(begin.textureData, nullptr) << "the plug-in starts without data";
        EXPECT_EQ(begin.format, uint32_t(kTexFormatRGBA32));
        EXPECT_EQ(begin.width, 2u);
        EXPECT_EQ(begin.height, 2u);
        EXPECT_EQ(begin.rowBytes, 4u);
        EXPECT_EQ(s_PluginUpdates[1].reserved, uint32_t(kGfxPluginTextureUpdateEnd));
        uint8_t stored[16] = {};
        // A row is 2 pixels of 4 bytes, hence the stride of 8. Byte 5 is the second byte of the
        // second pixel, 6 in the source, and byte 15 is the last, 16.
        ASSERT_TRUE(texture->GetBytes(stored, 8, 0, MTLRegion::Make2D(0, 0, 2, 2), 0, 0));
        EXPECT_EQ(stored[5], writes ? 6 : 0);
        EXPECT_EQ(stored[15], writes ? 16 : 0);
    }
    s_PluginUpdates.clear();
    GfxTextureUpdateRecord unknown = {};
    // This ID is registered without a texture, so neither the begin nor the end event may arrive.
    unknown.textureID = device.CreateTextureIDAndRegister().m_ID;
    device.UpdateTextureFromPluginCallback(RecordTextureUpdate, &unknown);
    EXPECT_TRUE(s_PluginUpdates.empty());
    TexturesMetal::DeleteTexture(id);
}

TEST_F(GfxDeviceMetalTest, RunWithAutoreleasePoolReleasesWhatTheCallAutoreleased)
{
    struct Worker
    {
        MTLDevice* device;
        std::weak_ptr<MTLBuffer> made;
        int Step(int value)
        {
            std::shared_ptr<MTLBuffer> buffer = Autorelease(device->NewBuffer(4, 0));
            // A weak reference observes the buffer without extending its life; after Step returns,
            // the pool holds the last strong one.
            made = buffer;
            return value + 1;
        }
    };
    Worker worker {&m_MTLDevice, {}};
    // The outer pool makes the check conclusive: if the call opened no pool of its own, the buffer
    // would land here and still be alive when tested, since this pool is popped afterwards.
    const size_t outer = AutoreleasePoolPush();
    EXPECT_EQ(RunWithAutoreleasePool(worker, &Worker::Step, 41), 42);
    EXPECT_TRUE(worker.made.expired());
    AutoreleasePoolPop(outer);
}

// A bare base device: the operations the concrete device overrides answer with nothing, and the
// buffer operations refuse from graphics jobs.
TEST(GfxDeviceMetalBase, PlaceholdersAnswerNeutrallyAndBufferOperationsRefuse)
{
    GfxDeviceMetalBase base;
    LogRecorder log;
    uint8_t pixels[16] = {};
    EXPECT_FALSE(base.ReadScreenPixels(0, 0, 1, 1, pixels));
    EXPECT_EQ(base.CreateComputeProgram(nullptr, 0, "kernel"), nullptr);
    EXPECT_EQ(base.BeginBufferWrite(nullptr, 0, 4), nullptr);
    EXPECT_EQ(base.CreateDynamicVBO(), nullptr);
    EXPECT_EQ(base.ReservedMetalOperationA() + base.ReservedMetalOperationD(), 0);
    base.PresentFrame();
    base.FlushCommands();
    base.FinishRendering();
    GfxBufferDesc desc;
    desc.size = 16;
    // The description is valid, so the null result comes from the refusal and not from a bad size.
    EXPECT_EQ(base.CreateBuffer(desc), nullptr);
    base.InitializeBuffer(nullptr, nullptr, 0);
    base.DeleteBuffer(nullptr);
    const char* refusals[] = {"Can't allocate buffers from graphics jobs", "Can't initialize buffers from graphics jobs",
        "Can't delete buffers from graphics jobs"};
    for (const char* refusal : refusals)
        EXPECT_EQ(log.WithPrefix(refusal).size(), 1u) << refusal;
    EXPECT_EQ(base.GetRenderer(), kGfxRendererMetal);
    // Presenting, flushing and finishing on the base device must not have opened a command buffer.
    EXPECT_EQ(GetMetalEncoderState().CommandBuffer(), nullptr);
}
}
