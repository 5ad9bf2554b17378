/*
 * Runs a graphics device client against a logging real device and checks that what reaches that
 * device, and what the client answers, stay the same whether calls are passed straight on or
 * replayed by a render thread. Tests share fixtures that pair one real device with one client and
 * can leave the render thread unstarted, so that recorded commands stay in the stream to be
 * measured or read by hand. In threaded tests the log belongs to the render thread until the
 * client is destroyed, so it is read only after that. Two further devices hold presents back or
 * note the calling thread, for checks on timing and on where work runs.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/CallLogDevice.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
// One scripted frame loop: states, matrices, buffers, a render texture, shader values, draws,
// clears, a texture upload, a read-back through the hand-over, and three presented frames.
void RunScriptedFrames(GfxDevice& device)
{
    // State objects are made once, ahead of the loop, and bound again in each frame, so the run
    // covers creation separately from repeated use.
    BlendStateDesc blend;
    blend.alphaToMask = 1;
    const DeviceBlendState* blendState = device.CreateBlendState(blend);
    DepthStateDesc depth;
    depth.depthFunc = 4;
    const DeviceDepthState* depthState = device.CreateDepthState(depth);
    const DeviceStencilState* stencilState = device.CreateStencilState(StencilStateDesc());
    RasterStateDesc raster;
    raster.cullMode = 0;
    const DeviceRasterState* rasterState = device.CreateRasterState(raster);

    GfxBufferDesc vertexDesc;
    vertexDesc.size = 96;
    vertexDesc.stride = 12;
    GfxBuffer* vertices = device.CreateBuffer(vertexDesc);
    // The bytes follow i * 3 cut to 8 bits: index 85 gives 255, index 86 gives 258 and so wraps to
    // 2, and the last, index 95, gives 29.
    std::vector<uint8_t> vertexBytes(96);
    for (size_t i = 0; i < vertexBytes.size(); ++i)
        vertexBytes[i] = uint8_t(i * 3);
    device.InitializeBuffer(vertices, vertexBytes.data(), 0);
    GfxBufferDesc indexDesc;
    indexDesc.size = 12;
    indexDesc.stride = 2;
    indexDesc.target = GfxBufferDesc::kTargetIndex;
    GfxBuffer* indices = device.CreateBuffer(indexDesc);
    // Null data sets the buffer up without contents; the six 2-byte indices, 12 bytes in all,
    // arrive through the mapped write that follows.
    device.InitializeBuffer(indices, nullptr, 0);
    const uint16_t indexData[6] = { 0, 1, 2, 2, 1, 3 };
    // Offset 0 and size 0 ask for the whole buffer, so all 12 bytes may be written before the
    // matching EndBufferWrite.
    void* mapped = device.BeginBufferWrite(indices, 0, 0);
    // A failed ASSERT leaves only this function, not the test that called it, and it needs a void
    // return type. A caller that goes on then compares a shortened log.
    ASSERT_NE(mapped, nullptr);
    memcpy(mapped, indexData, sizeof(indexData));
    device.EndBufferWrite(indices, sizeof(indexData));

    RenderSurfaceBase* color = device.CreateRenderColorSurface(TextureID{ 900 }, 64, 32, 1, 1, 2, 8, 0);
    RenderSurfaceBase* depthSurface = device.CreateRenderDepthSurface(TextureID{ 901 }, 64, 32, 1, 1, 2, 2, 0);
    const std::vector<uint8_t> texels = std::vector<uint8_t>(16 * 16 * 4, 200);
    device.UploadTexture2D(TextureID{ 902 }, 2, texels.data(), texels.size(), 16, 16, 4, 1, 0, 0);

    // The frame number goes into the clear colour, stencil call, matrices, constants, shader
    // values and vertex data, so the three frames do not simply pass the same arguments over
    // again.
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        device.BeginFrame();
        GfxRenderTargetSetup setup;
        setup.colorCount = 1;
        setup.color[0] = color;
        setup.depth = depthSurface;
        device.SetRenderTargets(setup);
        device.Clear(kGfxClearAll, ColorRGBAf(0.25f, 0.5f, float(frame), 1.0f), 1.0f, 0);
        device.SetViewport(RectInt(0, 0, 64, 32));
        device.SetScissorRect(RectInt(1, 2, 30, 20));
        device.SetBlendState(blendState);
        device.SetDepthState(depthState);
        device.SetStencilState(stencilState, frame);
        device.SetRasterState(rasterState);
        device.SetWireframe(frame == 1);
        Matrix4x4f world;
        world.SetIdentity();
        world.Get(0, 3) = float(frame);
        device.SetWorldMatrix(world);
        device.SetViewMatrix(world);
        device.SetProjectionMatrix(world);
        device.UpdateViewProjectionMatrix();
        GfxTextureParam texture;
        texture.textureIndex = 0;
        texture.textureID = TextureID{ 902 };
        device.SetTextures(1, 1, &texture);
        GfxTextureSamplingParams sampling;
        sampling.filter = frame;
        device.SetTextureParams(TextureID{ 902 }, sampling);
        const float values[8] = { 1, 2, 3, float(frame), 5, 6, 7, 8 };
        // The upper 32 bits of the id hold 32, the same as sizeof(values) for eight 4-byte floats,
        // and the lower bits hold 77. Changing the array's length means changing the id with it.
        device.SetConstantBufferData((uint64_t(32) << 32) | 77, values, sizeof(values));
        // The sheet and the local arrays die at the end of this pass through the loop, while a
        // render thread may run the commands later, so the calls given them must not leave that
        // thread reading from here.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetFloat(601, float(frame), 0);
        sheet.SetVector(602, Vector4f(1, 2, 3, float(frame)), 0);
        device.SetShaderPropertiesCopied(sheet);
        VertexStreamSource stream;
        stream.buffer = vertices;
        stream.stride = 12;
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 8;
        device.DrawBuffers(indices, 2, &stream, 1, &range, 1, nullptr);
        device.UpdateBuffer(vertices, vertexBytes.data(), frame);
        device.DisableScissor();
        device.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
        DynamicVBO* geometry = device.GetDynamicVBO();
        ASSERT_NE(geometry, nullptr);
        DynamicVBOChunkHandle chunk;
        // Four vertices of 12 bytes make 48 bytes, which the loop below fills as 12 floats, and
        // six 2-byte indices take exactly sizeof(indexData). Asking for more data than this would
        // need larger counts here and in ReleaseChunk.
        ASSERT_TRUE(geometry->GetChunk(12, 4, 2, 6, kPrimitiveTriangles, &chunk));
        for (int32_t i = 0; i < 12; ++i)
            static_cast<float*>(chunk.vbPtr)[i] = float(i + frame);
        memcpy(chunk.ibPtr, indexData, sizeof(indexData));
        // The chunk's memory is filled before it is released and drawn only afterwards; the counts
        // given back are those actually written.
        geometry->ReleaseChunk(chunk, 4, 6);
        geometry->DrawChunk(chunk, nullptr, nullptr, 0);
        // This second chunk asks for no indices, which covers the unindexed path: three vertices
        // of 12 bytes are the 36 bytes set below. It also reuses the handle, so the first chunk
        // must be drawn by now.
        ASSERT_TRUE(geometry->GetChunk(12, 3, 2, 0, kPrimitiveTriangles, &chunk));
        memset(chunk.vbPtr, frame, 36);
        geometry->ReleaseChunk(chunk, 3, 0);
        DrawBuffersRange chunkRange;
        chunkRange.vertexCount = 3;
        geometry->DrawChunk(chunk, nullptr, &chunkRange, 1);
        GfxRenderTargetSetup back;
        back.colorCount = 1;
        back.color[0] = device.GetBackBufferColorSurface();
        back.depth = device.GetBackBufferDepthSurface();
        device.SetRenderTargets(back);
        device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        device.EndFrame();
        device.PresentFrame();
    }
    uint8_t pixel[4] = {};
    // The pixel is checked straight after the call, so a threaded client has to wait here until
    // the render thread has filled the caller's memory.
    EXPECT_TRUE(device.ReadScreenPixels(0, 0, 1, 1, pixel));
    EXPECT_EQ(pixel[0], 77);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depthSurface);
    device.DeleteTexture(TextureID{ 902 });
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
    // Deletions may still be queued at this point; finishing makes the render thread work through
    // them before the script returns.
    device.FinishRendering();
}

// A client in front of its own real device; threaded ones start their render thread.
struct ClientFixture
{
    // With startThread false a threaded client records commands that nobody consumes, which lets a
    // test count or read the stream. The real device is set before the thread starts, since that
    // thread calls it.
    explicit ClientFixture(bool threaded, bool startThread = true) : client(std::make_unique<GfxDeviceClient>(threaded))
    {
        client->SetRealDevice(&real);
        if (threaded && startThread)
            client->GetWorker()->StartThread();
    }
    // Joins the render thread, after which the log is the main thread's to read.
    void End() { client.reset(); }

    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the render thread may call this device until the client has joined it.
    CallLogDevice real;
    std::unique_ptr<GfxDeviceClient> client;
};
}

// The script run on a bare logging device gives the reference log; the client must produce the
// same lines in the same order in both of its modes.
TEST(GfxDeviceClient, ScriptedFramesMakeTheSameDeviceCallsDirectPassedThroughAndThreaded)
{
    CallLogDevice direct;
    RunScriptedFrames(direct);
    // Guards against an empty comparison: if the script stopped early, two short logs could still
    // match each other.
    ASSERT_GT(direct.log.size(), 60u);
    // The dynamic geometry reached the device: two draws of lent buffers a frame.
    EXPECT_EQ(std::count_if(direct.log.begin(), direct.log.end(), [](const std::string& line) { return line.rfind("DrawBuffers null 2 unknown", 0) == 0 || line.rfind("DrawBuffers unknown", 0) == 0; }), 6);

    for (bool threaded : { false, true })
    {
        ClientFixture fixture(threaded);
        RunScriptedFrames(*fixture.client);
        // Joining first matters in the threaded run, where the render thread could otherwise still
        // be adding lines while the logs are compared.
        fixture.End();
        EXPECT_EQ(fixture.real.log, direct.log) << "threaded " << threaded;
    }
}

TEST(GfxDeviceClient, OneStateDescriptionMakesOneRecordAndOneCommand)
{
    // No render thread is started, so the written total changes only through the calls made here.
    ClientFixture fixture(true, false);
    ThreadedStreamBuffer& stream = *fixture.client->GetThreadedStream();
    BlendStateDesc desc;
    const DeviceBlendState* first = fixture.client->CreateBlendState(desc);
    const int32_t afterFirst = stream.GetWrittenTotal();
    EXPECT_EQ(fixture.client->CreateBlendState(desc), first);
    // An equal description returns the earlier record and the total stays at 16, so the second
    // call recorded no command.
    EXPECT_EQ(stream.GetWrittenTotal(), afterFirst);
    EXPECT_EQ(afterFirst, 16);   // the id, 4 skipped bytes, the record's address
    desc.alphaToMask = 1;
    EXPECT_NE(fixture.client->CreateBlendState(desc), first);
}

TEST(GfxDeviceClient, BufferWritesCoverTheBufferWhenUnsizedAndSendNothingWhenEmpty)
{
    // The thread stays off until the end, so the write record and the stream can be inspected
    // between begin and end.
    ClientFixture fixture(true, false);
    GfxDeviceClient& client = *fixture.client;
    ThreadedStreamBuffer& stream = *client.GetThreadedStream();
    GfxBufferDesc desc;
    desc.size = 40;
    GfxBuffer* buffer = client.CreateBuffer(desc);
    // The client keeps its write record behind the buffer's clientData. The pointer is good only
    // until DeleteBuffer, which frees the record.
    const auto* record = static_cast<const GfxDeviceClient::BufferWriteRecord*>(buffer->clientData);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(client.BeginBufferWrite(buffer, 0, 0), nullptr);
    // A requested size of 0 is resolved to the buffer's full 40 bytes when the write begins, not
    // when it ends.
    EXPECT_EQ(record->size, 40u);
    EXPECT_EQ(record->offset, 0u);
    const int32_t before = stream.GetWrittenTotal();
    // Ending with 0 bytes written drops the write: the stream total does not move, and the
    // record's memory and size are cleared, ready for another begin.
    client.EndBufferWrite(buffer, 0);
    EXPECT_EQ(stream.GetWrittenTotal(), before);
    EXPECT_EQ(record->memory, nullptr);
    EXPECT_EQ(record->size, 0u);
    // Through the client, which frees its write record; the render thread deletes the buffer.
    client.GetWorker()->StartThread();
    client.DeleteBuffer(buffer);
    fixture.End();
    EXPECT_EQ(fixture.real.log.back(), "DeleteBuffer buffer#0");
}

TEST(GfxDeviceClient, TargetsOfDifferentSizesLogOnceAndAreBoundAsGiven)
{
    // Without a render thread the calls reach the real device during the call itself, so its log
    // can be read while the client still exists.
    ClientFixture fixture(false);
    GfxDeviceClient& client = *fixture.client;
    RenderSurfaceBase* color = client.CreateRenderColorSurface(TextureID{ 50 }, 256, 256, 1, 1, 2, 8, 0);
    RenderSurfaceBase* depth = client.CreateRenderDepthSurface(TextureID{ 51 }, 128, 128, 1, 1, 2, 2, 0);
    LogRecorder logs;
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = color;
    setup.depth = depth;
    client.SetRenderTargets(setup);
    EXPECT_EQ(logs.WithPrefix("Dimensions of color surface does not match dimensions of depth surface").size(), 1u);
    // The mismatch is only reported: both surfaces are still passed on, 256 wide colour with 128
    // wide depth.
    EXPECT_EQ(fixture.real.log.back(), "SetRenderTargets 1 surface#0 depth surface#1");
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), depth);
    // The width comes from the colour surface, so 256 is expected and not the depth surface's 128.
    // Index 1 lies past the single bound colour and gives null.
    EXPECT_EQ(client.GetActiveRenderTargetWidth(), 256);
    EXPECT_EQ(client.GetActiveRenderColorSurface(1), nullptr);
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
}

TEST(GfxDeviceClient, ActiveTargetWidthIsZeroWithoutColourAndScaledUpForDynamicSurfaces)
{
    ClientFixture fixture(false);
    GfxRenderTargetSetup setup;
    setup.colorCount = 0;
    fixture.client->SetRenderTargets(setup);
    EXPECT_EQ(fixture.client->GetActiveRenderTargetWidth(), 0);

    RenderSurfaceBase scaled;
    // Only the surface with this flag is scaled: 100 at 0.755 is about 75.5 and must give 76, so
    // the fraction is not cut off, while the unflagged surface stays at 100 even with a factor of
    // 0.5.
    scaled.flags = kSurfaceDynamicScale;
    RenderSurfaceBase fixed;
    const struct { const RenderSurfaceBase* surface; float scale; int32_t expected; } cases[] = {
        { &scaled, 0.75f, 75 }, { &scaled, 0.755f, 76 }, { &scaled, 1.0f, 100 }, { &fixed, 0.5f, 100 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GfxDeviceClient::ScaleTargetSize(*c.surface, 100, c.scale), c.expected) << c.scale;
}

TEST(GfxDeviceClient, InsideARenderPassTheActiveTargetsAreTheCurrentSubpasses)
{
    for (bool threaded : { false, true })
    {
        ClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        RenderSurfaceBase* first = client.CreateRenderColorSurface(TextureID{ 60 }, 100, 50, 1, 1, 2, 8, kSurfaceDynamicScale);
        RenderSurfaceBase* second = client.CreateRenderColorSurface(TextureID{ 61 }, 100, 50, 1, 1, 2, 8, 0);
        RenderSurfaceBase* third = client.CreateRenderColorSurface(TextureID{ 62 }, 100, 50, 1, 1, 2, 8, 0);
        // Subpass colours are indices into the attachments: the first subpass uses 0 and 1, the
        // second uses 2. The depth index of -1 means no depth, hence the null depth surface below.
        RenderPassSetup pass;
        for (RenderSurfaceBase* surface : { first, second, third })
        {
            RenderPassSetup::Attachment attachment;
            attachment.surface = surface;
            pass.attachments.push_back(attachment);
        }
        pass.subPasses.resize_initialized(2);
        pass.subPasses[0].colors.push_back(0);
        pass.subPasses[0].colors.push_back(1);
        pass.subPasses[1].colors.push_back(2);
        pass.depthAttachment = -1;

        client.BeginRenderPass(pass);
        // Nothing waits for the render thread between beginning the pass and these queries, so in
        // the threaded run too the answers must be right as soon as the call returns.
        ASSERT_EQ(client.GetCurrentSubPass(), 0);
        EXPECT_EQ(client.GetActiveRenderTargetCount(), 2);
        EXPECT_EQ(client.GetActiveRenderColorSurface(0), first);
        EXPECT_EQ(client.GetActiveRenderColorSurface(1), second);
        // Indices past the subpass's last colour, and negative ones, give null rather than
        // reaching into the attachments.
        EXPECT_EQ(client.GetActiveRenderColorSurface(2), nullptr);
        EXPECT_EQ(client.GetActiveRenderColorSurface(-1), nullptr);
        EXPECT_EQ(client.GetActiveRenderDepthSurface(), nullptr);
        // The scaled surface goes through the registry's factors (1.0 here).
        EXPECT_EQ(client.GetActiveRenderTargetWidth(), GfxDeviceClient::ScaleTargetSize(*first, 100, GetDynamicScaleSurfaceRegistry().GetWidthScale()));
        EXPECT_EQ(client.GetActiveRenderTargetHeight(), GfxDeviceClient::ScaleTargetSize(*first, 50, GetDynamicScaleSurfaceRegistry().GetHeightScale()));
        EXPECT_FALSE(client.IsActiveRenderTargetBackBuffer());

        client.NextSubPass();
        EXPECT_EQ(client.GetActiveRenderTargetCount(), 1);
        EXPECT_EQ(client.GetActiveRenderColorSurface(0), third);
        EXPECT_EQ(client.GetActiveRenderColorSurface(1), nullptr);
        // The third surface lacks the dynamic scale flag, so its height is the 50 it was made
        // with, whatever the registry's factor.
        EXPECT_EQ(client.GetActiveRenderTargetHeight(), 50);
        client.EndRenderPass();

        // Outside the pass the targets bound last answer.
        GfxRenderTargetSetup setup;
        setup.colorCount = 1;
        setup.color[0] = second;
        client.SetRenderTargets(setup);
        EXPECT_EQ(client.GetActiveRenderTargetCount(), 1);
        EXPECT_EQ(client.GetActiveRenderColorSurface(0), second);
        EXPECT_EQ(client.GetActiveRenderTargetWidth(), 100);
        for (RenderSurfaceBase* surface : { first, second, third })
            client.DestroyRenderSurface(surface);
        client.FinishRendering();
    }
}

TEST(GfxDeviceClient, AStageIsActiveOnlyWithAProgramOfItsOwnStage)
{
    ClientFixture fixture(false);
    const struct { int32_t slot; int32_t programStage; bool vertex; bool fragment; } cases[] = {
        { 1, 1, true, false },    // a vertex program in the vertex slot
        { 2, 2, false, true },
        { 1, 2, false, false },   // a fragment program in the vertex slot
        { 1, 6, true, true },     // a combined program runs both
        { 1, -1, false, false },  // a program the back end never finished
    };
    for (const auto& c : cases)
    {
        // The program lives for one pass through the loop, so both questions are asked before it
        // goes out of scope.
        GpuProgram program;
        program.stage = c.programStage;
        GpuProgram* programs[kShaderStageCount] = {};
        programs[c.slot] = &program;
        GpuProgramParameters* parameters[kShaderStageCount] = {};
        const size_t offsets[kShaderStageCount] = {};
        fixture.client->SetShadersPrepared(programs, parameters, nullptr, offsets, 0);
        // Stages 1 and 2 are asked about separately, so a program in the wrong slot must leave
        // both inactive: slot 1 with a stage 2 program gives false twice.
        EXPECT_EQ(fixture.client->IsShaderActive(1), c.vertex) << c.slot << " " << c.programStage;
        EXPECT_EQ(fixture.client->IsShaderActive(2), c.fragment) << c.slot << " " << c.programStage;
    }
}

TEST(GfxDeviceClient, FencesSkipZeroAndRefuseOnesNeverHandedOut)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    const uint32_t fence = client.InsertCPUFence();
    EXPECT_EQ(fence, 1u);
    // Returns once the render thread has reached the fence, after which the worker's counter
    // equals the fence value.
    client.WaitOnCPUFence(fence);
    EXPECT_EQ(fixture.client->GetWorker()->GetFenceCounter(), 1u);
    {
        LogRecorder logs;
        // Fence 2 has not been handed out yet, so nothing would ever signal it; the call must log
        // and return instead of waiting.
        client.WaitOnCPUFence(fence + 1);
        EXPECT_EQ(logs.WithPrefix("CPU fence is invalid or very old!").size(), 1u);
    }
    // Asking for the next fence only looks ahead: it names 2 without handing it out.
    EXPECT_EQ(client.GetNextCPUFence(), 2u);
    fixture.End();

    ClientFixture wrapping(true);
    // The worker's counter and the client's last fence are moved together, so both sides agree.
    // From 0xFFFFFFFE the next fence is 0xFFFFFFFF, and the one after skips 0 and becomes 1.
    wrapping.client->GetWorker()->SetFenceCounter(0xFFFFFFFEu);
    wrapping.client->SetLastCPUFenceForTest(0xFFFFFFFEu);
    EXPECT_EQ(wrapping.client->InsertCPUFence(), 0xFFFFFFFFu);
    EXPECT_EQ(wrapping.client->GetNextCPUFence(), 1u);
    EXPECT_EQ(wrapping.client->InsertCPUFence(), 1u);
    // Fence 1 is newer than 0xFFFFFFFF although smaller as a number, so a plain greater-than test
    // would misjudge it across the wrap.
    wrapping.client->WaitOnCPUFence(1);
    EXPECT_EQ(wrapping.client->GetWorker()->GetFenceCounter(), 1u);
}

TEST(GfxDeviceClient, WithoutRenderThreadFencesAreZeroAndOwnershipIsNoOp)
{
    ClientFixture fixture(false);
    // Zero is never a real fence, which leaves it free to mean that there is nothing to wait for.
    // Even a wait on 5, never handed out, must return at once here.
    EXPECT_EQ(fixture.client->InsertCPUFence(), 0u);
    EXPECT_EQ(fixture.client->GetNextCPUFence(), 0u);
    fixture.client->WaitOnCPUFence(5);
    fixture.client->AcquireThreadOwnership();
    fixture.client->ReleaseThreadOwnership();
    EXPECT_EQ(fixture.real.acquired.load(), 0);
}

TEST(GfxDeviceClient, NestedOwnershipReachesTheRenderThreadOnlyAtTheOutermostPair)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    // The later count is compared with this starting value, so acquisitions made during setup do
    // not matter.
    const int acquiredAtStart = fixture.real.acquired.load();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsSerializing());
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    client.AcquireThreadOwnership();
    client.ReleaseThreadOwnership();
    // The inner release only undoes the inner acquire: the client still calls the device directly,
    // and recording resumes after the second release.
    EXPECT_FALSE(client.IsSerializing());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsSerializing());
    EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
    // Main thread took it once and gave it back once; the render thread took it back once.
    EXPECT_EQ(fixture.real.acquired.load(), acquiredAtStart + 2);
    fixture.End();
    // Once the render thread has been joined, the main thread owns the real device again.
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
}

TEST(GfxDeviceClient, ASecondPresentWithoutBeginFrameDoesNotAskForASecondSignal)
{
    ClientFixture fixture(true, false);
    GfxDeviceClient& client = *fixture.client;
    ThreadedStreamBuffer& stream = *client.GetThreadedStream();
    client.PresentFrame();
    client.PresentFrame();
    // The test reads the stream in the render thread's place, in the order it was written: a
    // 4-byte command id, then that command's record.
    GfxCommandReader reader(&stream);
    uint8_t bytes[2] = {};
    uint32_t counts[2] = {};
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(reader.ReadU32(), uint32_t(kGfxCommandPresentFrameForEye));
        const GfxCmdPresent present = reader.ReadRecord<GfxCmdPresent>();
        bytes[i] = present.noPresentPending;
        counts[i] = present.presentCount;
        EXPECT_EQ(present.eye, -1);
    }
    // The first present finds none pending and sends 1. No BeginFrame has taken up that signal by
    // the second, so it sends 0, while the present count still rises to 2.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(counts[1], 2u);
    reader.Publish();
}

TEST(GfxDeviceClient, FramesAreNeverMoreThanOnePresentAhead)
{
    ClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    for (int32_t frame = 0; frame < 20; ++frame)
    {
        client.BeginFrame();
        // The render thread has presented every frame before this one.
        client.FinishRendering();
        client.EndFrame();
        client.PresentFrame();
    }
    // The log may be counted only after the join. Each line equal to PresentFrame adds one, so 20
    // frames must give exactly 20.
    fixture.End();
    int32_t presents = 0;
    for (const std::string& line : fixture.real.log)
        presents += line == "PresentFrame";
    EXPECT_EQ(presents, 20);
}

namespace
{
// A real device whose presents each wait for the test to let them through, as a slow render
// thread's would.
class HeldPresentDevice : public CallLogDevice
{
public:
    // Runs on the render thread: it tells the test that a present has begun, then blocks. Each
    // present uses up one letThrough signal, so a test must give one per present or the thread
    // never gets out. The count goes up only after the base class has logged the call.
    void PresentFrame() override
    {
        entered.Signal();
        letThrough.Wait();
        CallLogDevice::PresentFrame();
        presented.fetch_add(1);
    }

    Semaphore entered;
    Semaphore letThrough;
    // Atomic because the render thread raises it while the test thread reads it.
    std::atomic<int> presented { 0 };
};

// Same pairing as the other fixture, but threaded throughout and with the device that holds its
// presents; the device is again declared first so that it outlives the client.
struct HeldPresentFixture
{
    HeldPresentFixture() : client(std::make_unique<GfxDeviceClient>(true))
    {
        client->SetRealDevice(&real);
        client->GetWorker()->StartThread();
    }
    // Makes one empty frame. BeginFrame waits for a pending present, so calling this while one is
    // held and not let through would block the test for good.
    void Present()
    {
        client->BeginFrame();
        client->EndFrame();
        client->PresentFrame();
    }

    HeldPresentDevice real;
    std::unique_ptr<GfxDeviceClient> client;
};
}

// A screenshot's wait for a slow render thread's present gives up once its time is out and
// leaves the present pending: the next frame still begins only after it. A wait that sees the
// present done takes its signal, so the frame after does not wait again.
TEST(GfxDeviceClient, WaitingForAPresentEndsAtItsBoundAndKeepsThePresentPending)
{
    HeldPresentFixture fixture;
    GfxDeviceClient& client = *fixture.client;
    EXPECT_TRUE(client.WaitForPresent(0)) << "nothing presented yet";

    fixture.Present();
    // Waits until the render thread is inside the present, so the short wait below runs out
    // against a present that is truly under way.
    ASSERT_TRUE(fixture.real.entered.WaitFor(10000));
    EXPECT_FALSE(client.WaitForPresent(20));
    EXPECT_EQ(fixture.real.presented.load(), 0);
    // The signal must come before the next Present, whose BeginFrame waits for the held one.
    fixture.real.letThrough.Signal();
    fixture.Present();
    // Exactly 1 can be expected: the first present had to finish before the second frame began,
    // and the second is still held for lack of a signal.
    EXPECT_EQ(fixture.real.presented.load(), 1) << "the frame began after the held present";

    ASSERT_TRUE(fixture.real.entered.WaitFor(10000));
    fixture.real.letThrough.Signal();
    EXPECT_TRUE(client.WaitForPresent(10000));
    EXPECT_EQ(fixture.real.presented.load(), 2);
    // The successful wait above used up the present's signal, so even a bound of 0 returns true.
    EXPECT_TRUE(client.WaitForPresent(0)) << "no present pending any more";

    // Signalled ahead of time, so the third present passes without being held and FinishRendering
    // can return.
    fixture.real.letThrough.Signal();
    fixture.Present();
    client.FinishRendering();
    EXPECT_EQ(fixture.real.presented.load(), 3);
    fixture.client.reset();
    EXPECT_EQ(std::count(fixture.real.log.begin(), fixture.real.log.end(), "PresentFrame"), 3);
}

TEST(GfxDeviceClient, EndFrameOutsideAFrameAndAnUnchangedInvertRecordNothing)
{
    ClientFixture fixture(true, false);
    ThreadedStreamBuffer& stream = *fixture.client->GetThreadedStream();
    fixture.client->EndFrame();
    fixture.client->SetInvertProjectionMatrix(false);
    fixture.client->FlushCommands();
    // The 4 bytes are the single command id that FlushCommands writes; ending a frame that was not
    // begun, and setting the invert flag to the value it already has, add none.
    EXPECT_EQ(stream.GetWrittenTotal(), 4);
}

namespace
{
// Notes which thread makes and destroys programs.
class ProgramThreadDevice : public CallLogDevice
{
public:
    // The program made here is handed to the caller and must come back through DestroyGpuProgram,
    // which deletes it.
    GpuProgram* CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params) override
    {
        (void)params;
        creator = GetCurrentThreadID();
        lastType = type;
        lastSourceSize = source.size();
        return new GpuProgram();
    }
    void DestroyGpuProgram(GpuProgram* program) override
    {
        destroyer = GetCurrentThreadID();
        delete program;
    }
    // Plain fields without a lock: the render thread writes them, and the test reads them only
    // after a call that has waited for that thread.
    ThreadId creator = {};
    ThreadId destroyer = {};
    int32_t lastType = 0;
    size_t lastSourceSize = 0;
};
}

TEST(GfxDeviceClient, ProgramsAskedForOnTheMainThreadAreMadeOnTheRenderThread)
{
    ProgramThreadDevice real;
    GfxDeviceClient client(true);
    client.SetRealDevice(&real);
    client.GetWorker()->StartThread();
    dynamic_array<uint8_t> source(kMemTempAlloc);
    source.resize_initialized(40, 7);
    GpuProgramCreationParams params;
    // The caller needs the pointer at once, so this call has to wait for the render thread, which
    // makes the noted type, size and thread readable right after it.
    GpuProgram* program = client.CreateGpuProgram(9, source, params);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(real.lastType, 9);
    EXPECT_EQ(real.lastSourceSize, 40u);
    EXPECT_FALSE(pthread_equal(real.creator, GetCurrentThreadID()));
    client.DestroyGpuProgram(program);
    // Destroying returns no result and may still be queued, so the test finishes rendering before
    // it reads which thread did it.
    client.FinishRendering();
    EXPECT_TRUE(pthread_equal(real.destroyer, real.creator));
}
