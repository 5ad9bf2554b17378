/*
 * Checks how the worker decodes a command stream and what it calls on the device, with a logging
 * device standing in for a real one. The tests queue commands by hand or through a client, close
 * the list with the end-of-list command, publish it, and only then call Run on the same thread,
 * because nothing more could be written while Run is busy. Results are read from the device's log,
 * the recorded log messages, the stream's byte totals and the records the commands point at.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/Metal/AutoreleasePool.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"

namespace
{
// A worker driven by hand over a stream that one thread first writes, then reads.
struct WorkerFixture
{
    WorkerFixture() : stream(ThreadedStreamBuffer::kModeThreaded, 64 * 1024, kMemGfxDevice), writer(&stream), reader(&stream), worker(&stream)
    {
        worker.SetDevice(&device);
    }
    // Declared first, so it is destroyed last and outlives the worker that was given its address.
    // The stream likewise has to precede the writer, reader and worker, which take its address
    // while they are constructed.
    CallLogDevice device;
    ThreadedStreamBuffer stream;
    GfxCommandWriter writer;
    GfxCommandReader reader;
    GfxDeviceWorker worker;
};

// Notes how much of the stream the worker had given back at each wireframe command.
class ConsumedAtEachCommandDevice : public CallLogDevice
{
public:
    // This runs inside the command, so the noted total does not yet include anything the worker
    // gives back after that command.
    void SetWireframe(bool) override { consumed.push_back(stream->GetConsumedTotal()); }
    ThreadedStreamBuffer* stream = nullptr;
    std::vector<int32_t> consumed;
};
}

TEST(GfxDeviceWorker, UnknownIdsAreReportedWithTheCommandBeforeThem)
{
    WorkerFixture fixture;
    // A bare id with no payload. The worker has to go on at the very next word, or the scissor
    // command behind it would be lost.
    fixture.writer.WriteU32(10300);
    fixture.writer.WriteCommand(kGfxCommandDisableScissor);
    fixture.writer.WriteU32(10044);
    fixture.writer.WriteCommand(kGfxCommandEndOfList);
    LogRecorder logs;
    fixture.writer.Publish();
    fixture.worker.Run(&fixture.stream);
    const auto reported = logs.WithPrefix("Gfx command not handled");
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].message, "Gfx command not handled: 10300 (Last command: 0)");
    // 10031 is the id of the scissor command, the last one handled before 10044. The first report
    // shows 0 because no command had been handled yet.
    EXPECT_EQ(reported[1].message, "Gfx command not handled: 10044 (Last command: 10031)");
    EXPECT_EQ(fixture.device.log, std::vector<std::string>{ "DisableScissor" });
}

TEST(GfxDeviceWorker, TheSixtyFourthCommandPublishesTheConsumedTotalTheSixtyThirdDoesNot)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64 * 1024, kMemGfxDevice);
    GfxCommandWriter writer(&stream);
    ConsumedAtEachCommandDevice device;
    device.stream = &stream;
    GfxDeviceWorker worker(&stream);
    worker.SetDevice(&device);
    // Each pass writes a 4-byte id and a 4-byte argument, 8 bytes in all. With 66 passes, two
    // commands still run after the 64th, so the device can see the published total of 512.
    for (int32_t i = 0; i < 66; ++i)
    {
        writer.WriteCommand(kGfxCommandSetWireframe);
        writer.WriteU32(1);
    }
    writer.WriteCommand(kGfxCommandEndOfList);
    writer.Publish();
    worker.Run(&stream);
    ASSERT_EQ(device.consumed.size(), 66u);
    EXPECT_EQ(device.consumed[63], 0);        // the 64th command runs before the publication
    EXPECT_EQ(device.consumed[64], 64 * 8);   // after it, 64 commands of 8 bytes are given back
    // The last two wireframe commands and the end-of-list command do not fill another batch of 64,
    // so the totals match only if the end of the list gives back the remainder as well.
    EXPECT_EQ(stream.GetConsumedTotal(), stream.GetWrittenTotal());
}

TEST(GfxDeviceWorker, OnlyAPresentThatAsksForItSignalsTheWaitingClient)
{
    WorkerFixture fixture;
    for (uint8_t asks : { uint8_t(0), uint8_t(1) })
    {
        fixture.writer.WriteCommand(kGfxCommandPresentFrameForEye);
        fixture.writer.WriteRecord(GfxCmdPresent{ asks, {}, -1, 1 });
    }
    fixture.writer.WriteCommand(kGfxCommandEndOfList);
    fixture.writer.Publish();
    fixture.worker.Run(&fixture.stream);
    EXPECT_EQ(fixture.device.log, (std::vector<std::string>{ "PresentFrame", "PresentFrame" }));
    // Run has already returned on this thread, so the wait can end only if the signal was left
    // during the run; without one the test would hang here.
    fixture.worker.presentDone.Wait();   // the second present's signal
}

TEST(GfxDeviceWorker, BufferWritesPastTheBufferEndAreRefusedAndStillConsumed)
{
    // The buffer holds 32 bytes. 24 + 8 = 32 just fits and 25 + 8 = 33 is one byte too far. Offset
    // 40 is refused even with size 0, and size 33 is refused even from offset 0.
    const struct { uint64_t offset, size; bool written; } cases[] = {
        { 24, 8, true }, { 25, 8, false }, { 40, 0, false }, { 0, 33, false },
    };
    for (const auto& c : cases)
    {
        WorkerFixture fixture;
        GfxBufferDesc desc;
        desc.size = 32;
        GfxBuffer* buffer = fixture.device.CreateBuffer(desc);
        std::vector<uint8_t> bytes(c.size, 9);
        fixture.writer.WriteCommand(kGfxCommandEndBufferWrite);
        fixture.writer.WriteRecord(GfxCmdEndBufferWrite{ reinterpret_cast<uintptr_t>(buffer), c.offset, c.size });
        fixture.writer.WritePayload(bytes.data(), bytes.size(), false);
        // A marker behind the payload. If a refused write left its bytes in the stream, the worker
        // would take them for command ids and this call would not be the last in the log.
        fixture.writer.WriteCommand(kGfxCommandDisableScissor);
        fixture.writer.WriteCommand(kGfxCommandEndOfList);
        fixture.writer.Publish();
        LogRecorder logs;
        fixture.worker.Run(&fixture.stream);
        EXPECT_EQ(logs.WithPrefix("Illegal offset/size in BeginBufferWrite()").size(), c.written ? 0u : 1u) << c.offset;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that ignores the arguments logged after the name.
        const bool logged = !fixture.device.log.empty() && fixture.device.log.front().rfind("EndBufferWrite", 0) == 0;
        EXPECT_EQ(logged, c.written) << c.offset << " " << c.size;
        EXPECT_EQ(fixture.device.log.back(), "DisableScissor");
        fixture.device.DeleteBuffer(buffer);
    }
}

TEST(GfxDeviceWorker, AFailedSurfaceCreationMarksTheRealRecordAndLeavesTheClientsToTheClient)
{
    WorkerFixture fixture;
    fixture.device.failSurfaces = true;
    GfxDeviceClient::ClientSurfaceRecord record;
    record.isClientRecord = true;
    record.colorSurface = true;
    record.width = record.height = 16;
    // The real record belongs to the device and is allocated before the command is queued; the
    // render thread only fills it in, and the test frees it at the end.
    record.realSurface = fixture.device.AllocRenderSurface(true);
    // The command carries the description as the client queued it; the render thread copies that.
    fixture.writer.WriteCommand(kGfxCommandCreateColorRenderSurfacePlatform);
    fixture.writer.WriteRecord(GfxCmdRenderSurfacePlatform{ 8, 0, reinterpret_cast<uintptr_t>(&record) });
    // The base part of the record is copied into the stream at this point. The width set to 32
    // afterwards therefore must not reach the real record, which is expected to keep 16.
    fixture.writer.WriteRecord(static_cast<const RenderSurfaceBase&>(record));
    record.width = 32;
    fixture.writer.WriteCommand(kGfxCommandEndOfList);
    fixture.writer.Publish();
    fixture.worker.Run(&fixture.stream);
    EXPECT_EQ(record.flags & kSurfaceCreateFailed, 0u);
    EXPECT_NE(record.realSurface->flags & kSurfaceCreateFailed, 0u);
    // The copied description came from a client record and has this mark set, so the worker must
    // not carry it over to the real record.
    EXPECT_FALSE(record.realSurface->isClientRecord);
    EXPECT_EQ(record.realSurface->width, 16);
    fixture.device.DeallocRenderSurface(record.realSurface);
}

TEST(GfxDeviceWorker, ATargetWithoutARealRecordBindsTheBackBuffer)
{
    WorkerFixture fixture;
    GfxDeviceClient::ClientSurfaceRecord color;
    color.isClientRecord = color.colorSurface = true;
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    // The colour target is a client record whose realSurface was not set, so there is no device
    // surface to translate it to.
    setup.color[0] = &color;
    fixture.writer.WriteCommand(kGfxCommandSetRenderTargetsImpl);
    fixture.writer.WriteRecord(setup);
    fixture.writer.WriteCommand(kGfxCommandEndOfList);
    fixture.writer.Publish();
    fixture.worker.Run(&fixture.stream);
    EXPECT_EQ(fixture.device.log.back(), "SetRenderTargets 1 backColor depth backDepth");
}

TEST(GfxDeviceWorker, NullConstantBufferDataTravelsAsSizeZeroWithoutPayload)
{
    {
        GfxDeviceClient client(true);
        CallLogDevice device;
        client.SetRealDevice(&device);
        ThreadedStreamBuffer& stream = *client.GetThreadedStream();
        client.SetConstantBufferData(77, nullptr, 64);
        // The requested 64 bytes must not be written: a null pointer leaves nothing to copy, and a
        // reader told 64 would look for a payload that is not there.
        EXPECT_EQ(stream.GetWrittenTotal(), 8 + 16);   // the id, 4 skipped bytes, the 16-byte record
        GfxCommandWriter(&stream).WriteCommand(kGfxCommandEndOfList);
        GfxCommandWriter(&stream).Publish();
        client.GetWorker()->Run(&stream);
        // The log prints the buffer id in hexadecimal, so 77 appears as 4d.
        EXPECT_EQ(device.log, std::vector<std::string>{ "SetConstantBufferData 4d null 0 -" });
    }
}

namespace
{
// Autoreleases one reference per wireframe command and notes how many the thread's pools hold.
class AutoreleasingDevice : public CallLogDevice
{
public:
    explicit AutoreleasingDevice(int32_t renderer) { m_Renderer = renderer; }
    void SetWireframe(bool) override
    {
        AutoreleaseReference(std::make_shared<int>(1));
        held.push_back(AutoreleasedObjectCount());
    }
    std::vector<size_t> held;
};
}

TEST(GfxDeviceWorker, UnderMetalEveryCommandRunsInAnAutoreleasePoolOfItsOwn)
{
    // Three commands must each see one held reference under Metal. A single pool around the whole
    // run would give 1, 2, 3 instead.
    const struct { int32_t renderer; size_t held; } cases[] = { { kGfxRendererMetal, 1 }, { kGfxRendererOpenGLES3x, 0 } };
    for (const auto& c : cases)
    {
        ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 4096, kMemGfxDevice);
        GfxCommandWriter writer(&stream);
        AutoreleasingDevice device(c.renderer);
        GfxDeviceWorker worker(&stream);
        worker.SetDevice(&device);
        for (int32_t i = 0; i < 3; ++i)
        {
            writer.WriteCommand(kGfxCommandSetWireframe);
            writer.WriteU32(1);
        }
        writer.WriteCommand(kGfxCommandEndOfList);
        writer.Publish();
        worker.Run(&stream);
        // Each pool was emptied when its command ended; without pools nothing is held at all.
        EXPECT_EQ(device.held, std::vector<size_t>(3, c.held)) << c.renderer;
        EXPECT_EQ(AutoreleasedObjectCount(), 0u);
    }
}
