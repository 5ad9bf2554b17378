/*
 * Drives a software Metal device through encoding, commit and completion, then checks the bytes,
 * statuses, recorded calls and errors it leaves. The usual path is device, queue, command buffer,
 * encoder, EndEncoding, Commit and a read of the results; encoding only records, and the work
 * happens from Commit on. Misuse doesn't throw: it adds to the device's ValidationErrors, and a
 * refused encoder comes back null. Each test makes its own device, but registered kernels,
 * autorelease pools and the Metal bundle live outside it, so tests that change those put them back
 * before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLBundle.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLSoftwareStages.h"
#include "Platform/Metal/MTLTexture.h"

namespace
{
// Holding the GPU opens a window in which both buffers are committed but neither has finished. The
// test checks statuses and the absence of handler calls inside that window, then lets go and
// checks the order in which everything completed.
TEST(MTLCommandBuffer, HeldGPUCompletesBuffersInCommitOrderWithTheirHandlersOnItsThread)
{
    MTLDevice device;
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    device.GPU().SetHeld(true);
    // A plain vector without a lock, filled by handlers on the GPU's thread. The test may read it
    // only while the GPU is held or after WaitUntilIdle; a read at another moment would race with
    // a handler.
    std::vector<std::string> order;
    std::atomic<bool> onOtherThread = true;
    const std::thread::id committer = std::this_thread::get_id();
    std::shared_ptr<MTLCommandBuffer> first = queue->CommandBuffer();
    std::shared_ptr<MTLCommandBuffer> second = queue->CommandBuffer();
    EXPECT_EQ(first->Status(), MTLCommandBufferStatusNotEnqueued);
    first->AddCompletedHandler([&](MTLCommandBuffer& buffer) { order.push_back("first a " + std::to_string(buffer.Status())); });
    first->AddCompletedHandler([&](MTLCommandBuffer&) {
        order.push_back("first b");
        onOtherThread = onOtherThread && std::this_thread::get_id() != committer;
    });
    // The injected error changes the final status from Completed to Error, but the buffer's
    // completed handler must still run.
    second->InjectError();
    second->AddCompletedHandler([&](MTLCommandBuffer& buffer) { order.push_back("second " + std::to_string(buffer.Status())); });
    // Only the second buffer is enqueued before its commit. It still completes last, because the
    // first one is committed before it.
    second->Enqueue();
    EXPECT_EQ(second->Status(), MTLCommandBufferStatusEnqueued);
    first->Commit();
    second->Commit();
    // Holding the GPU stops buffers from completing, not from being scheduled. If it stopped
    // scheduling as well, this wait would never return, as the hold is lifted only further down.
    first->WaitUntilScheduled();
    EXPECT_EQ(first->Status(), MTLCommandBufferStatusScheduled);
    EXPECT_TRUE(order.empty());

    device.GPU().SetHeld(false);
    second->WaitUntilCompleted();
    EXPECT_EQ(first->Status(), MTLCommandBufferStatusCompleted);
    EXPECT_EQ(second->Status(), MTLCommandBufferStatusError);
    // The completed status alone doesn't show that the handlers are done, so the test waits for
    // the GPU to go idle before it reads what they wrote.
    device.GPU().WaitUntilIdle();
    EXPECT_EQ(device.GPU().PendingCount(), 0u);
    // The digits are the statuses the handlers saw: 4 is Completed and 5 is Error. Handlers of one
    // buffer run in the order they were added, and before those of the next buffer.
    EXPECT_EQ(order, (std::vector<std::string> {"first a 4", "first b", "second 5"}));
    EXPECT_TRUE(onOtherThread.load());
}

// Covers both copy directions with offsets that aren't zero, so that a mixed-up source and
// destination offset, or a row pitch taken as the region's width, would show in the bytes.
TEST(MTLCommandBuffer, BlitsRunAtCommitAndBuffersHoldBytes)
{
    MTLDevice device;
    std::shared_ptr<MTLBuffer> source = device.NewBuffer(16, MTLResourceStorageModeShared);
    std::shared_ptr<MTLBuffer> destination = device.NewBuffer(16, MTLResourceStorageModeShared);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(source->Contents()) % 16, 0u);
    for (int i = 0; i < 16; ++i)
        source->Contents()[i] = uint8_t(i);
    std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLBlitCommandEncoder> blit = buffer->BlitCommandEncoder();
    blit->FillBuffer(destination, 0, 16, 0xAA);
    // Overlaps the fill on purpose: source bytes 4 to 7 land on destination bytes 8 to 11, which
    // hold 0xAA only if the two blits ran in the wrong order.
    blit->CopyFromBuffer(source, 4, destination, 8, 4);
    blit->EndEncoding();
    // Still zero although the fill covers this byte, because encoding has only recorded the blits.
    EXPECT_EQ(destination->Contents()[8], 0);
    buffer->Commit();
    const std::vector<uint8_t> expected = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 4, 5, 6, 7, 0xAA, 0xAA, 0xAA, 0xAA};
    // Read straight after Commit without a wait, so the blits must be done by the time Commit
    // returns on a GPU that isn't held.
    EXPECT_EQ(std::vector<uint8_t>(destination->Contents(), destination->Contents() + 16), expected);
    // The fill and the copy; EndEncoding isn't recorded as a call.
    EXPECT_EQ(blit->Calls().size(), 2u);

    // A texture region into a buffer, rows 12 bytes apart.
    std::shared_ptr<MTLTexture> texture = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 4, 4));
    const std::vector<uint8_t> texels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    texture->ReplaceRegion(MTLRegion::Make2D(0, 0, 4, 4), 0, 0, texels.data(), 4, 16);
    std::shared_ptr<MTLBuffer> rows = device.NewBuffer(16, MTLResourceStorageModeShared);
    std::memset(rows->Contents(), 0xEE, 16);
    std::shared_ptr<MTLCommandBuffer> readback = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLBlitCommandEncoder> copy = readback->BlitCommandEncoder();
    // The region starts at column 1 of row 2, so its first texel is 2 * 4 + 1 = 9. Its rows 9, 10
    // and 13, 14 go to byte 2 and byte 2 + 12 = 14. The last row ends at byte 16, exactly the
    // buffer's end, and this is accepted although the image pitch of 24 would reach further: only
    // bytes really written count against the length.
    copy->CopyFromTexture(texture, 0, 0, MTLRegion::Make2D(1, 2, 2, 2), rows, 2, 12, 24);
    copy->EndEncoding();
    readback->Commit();
    // The 0xEE bytes before the first row and between the rows show that the copy leaves the gaps
    // alone.
    const std::vector<uint8_t> region = {0xEE, 0xEE, 9, 10, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 13, 14};
    EXPECT_EQ(std::vector<uint8_t>(rows->Contents(), rows->Contents() + 16), region);
    EXPECT_TRUE(device.ValidationErrors().empty());
}

// Each case commits one misuse on a fresh device and must leave exactly one error with the
// expected text. A correct sequence then follows, with values at the edge of what is allowed, and
// must leave none.
TEST(MTLCommandEncoder, ValidationRefusesMisuseAndRecordsTheRest)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas can't capture anything; whatever they need
        // comes in through the two arguments.
        void (*misuse)(MTLDevice& device, MTLCommandBuffer& buffer);
        const char* message;
    };
    const Case cases[] = {
        {"a second open encoder", [](MTLDevice&, MTLCommandBuffer& buffer) {
             // The returned pointer is dropped at once, yet the encoder stays open: only
             // EndEncoding closes it, not the release of the caller's reference.
             buffer.ComputeCommandEncoder();
             EXPECT_EQ(buffer.BlitCommandEncoder(), nullptr);
         }, "another encoder (compute) is open"},
        {"a draw without pipeline", [](MTLDevice&, MTLCommandBuffer& buffer) { buffer.RenderCommandEncoder()->DrawPrimitives(3, 0, 3); },
            "draw without a render pipeline state"},
        {"a dispatch without pipeline", [](MTLDevice&, MTLCommandBuffer& buffer) { buffer.ComputeCommandEncoder()->DispatchThreadgroups(1, 1, 1, 1, 1, 1); },
            "dispatch without a compute pipeline state"},
        {"too many threads", [](MTLDevice& device, MTLCommandBuffer& buffer) {
             std::shared_ptr<MTLComputeCommandEncoder> compute = buffer.ComputeCommandEncoder();
             compute->SetComputePipelineState(device.NewComputePipelineState("kernel"));
             // 32 * 32 * 1 = 1024 threads in a group, twice the default device's limit of 512. The
             // pipeline is set first so that the missing pipeline isn't the error reported.
             compute->DispatchThreadgroups(1, 1, 1, 32, 32, 1);
         }, "threads per threadgroup above 512"},
        {"indirect counts past the end", [](MTLDevice& device, MTLCommandBuffer& buffer) {
             std::shared_ptr<MTLComputeCommandEncoder> compute = buffer.ComputeCommandEncoder();
             compute->SetComputePipelineState(device.NewComputePipelineState("kernel"));
             // The group counts are three 32-bit values, 12 bytes. Read from offset 8 they would
             // end at byte 20 of a 16-byte buffer.
             compute->DispatchThreadgroupsWithIndirectBuffer(device.NewBuffer(16, 0), 8, 1, 1, 1);
         }, "dispatch arguments outside their buffer"},
        {"buffer index 31", [](MTLDevice& device, MTLCommandBuffer& buffer) { buffer.RenderCommandEncoder()->SetVertexBuffer(device.NewBuffer(4, 0), 0, 31); },
            "index 31 is above 30"},
        {"offset past the end", [](MTLDevice& device, MTLCommandBuffer& buffer) { buffer.ComputeCommandEncoder()->SetBuffer(device.NewBuffer(4, 0), 4, 0); },
            "offset 4 is beyond the buffer's 4 bytes"},
        {"a copy past the end", [](MTLDevice& device, MTLCommandBuffer& buffer) {
             // Only the source range is too long: 2 + 4 = 6 bytes of 4. The destination range, 0
             // to 4, fits exactly.
             buffer.BlitCommandEncoder()->CopyFromBuffer(device.NewBuffer(4, 0), 2, device.NewBuffer(4, 0), 0, 4);
         }, "copy range outside its buffers"},
        {"a texture region past the buffer's end", [](MTLDevice& device, MTLCommandBuffer& buffer) {
             std::shared_ptr<MTLTexture> texture = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2));
             // Two rows of 8 bytes need 16, one more than the buffer has.
             buffer.BlitCommandEncoder()->CopyFromTexture(texture, 0, 0, MTLRegion::Make2D(0, 0, 2, 2), device.NewBuffer(15, 0), 0, 8, 16);
         }, "texture to buffer copy range outside its buffer"},
        {"a call after endEncoding", [](MTLDevice&, MTLCommandBuffer& buffer) {
             std::shared_ptr<MTLRenderCommandEncoder> render = buffer.RenderCommandEncoder();
             render->EndEncoding();
             // The null pipeline state plays no part in the error; the closed encoder is reported
             // before the argument matters.
             render->SetRenderPipelineState(nullptr);
         }, "setRenderPipelineState: after endEncoding"},
        {"an encoder after commit", [](MTLDevice&, MTLCommandBuffer& buffer) {
             buffer.Commit();
             EXPECT_EQ(buffer.ComputeCommandEncoder(), nullptr);
         }, "encoding after commit"},
        {"commit with an open encoder", [](MTLDevice&, MTLCommandBuffer& buffer) {
             buffer.RenderCommandEncoder();
             buffer.Commit();
         }, "commit with an open render encoder"},
    };
    for (const Case& c : cases)
    {
        MTLDevice device;
        std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
        c.misuse(device, *buffer);
        const std::vector<std::string> errors = device.ValidationErrors();
        // An exact count, so a misuse that sets off a second, follow-on error fails as well.
        // ASSERT stops the test here, because the next line reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.name;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << c.name << ": " << errors[0];
    }

    MTLDevice device;
    std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> render = buffer->RenderCommandEncoder();
    render->SetRenderPipelineState(device.NewRenderPipelineState("vertex"));
    // Index 30 is the highest slot, the neighbour of the refused 31 above.
    render->SetVertexBuffer(device.NewBuffer(64, 0), 16, 30);
    render->DrawPrimitives(3, 0, 6);
    render->EndEncoding();
    // The pipeline, the buffer and the draw, in call order; EndEncoding adds no entry.
    ASSERT_EQ(render->Calls().size(), 3u);
    EXPECT_EQ(render->Calls()[1].method, "setVertexBuffer:offset:atIndex:");
    // Only the numbers are kept, offset then index; the buffer object isn't among the arguments.
    EXPECT_EQ(render->Calls()[1].arguments, (std::vector<uint64_t> {16, 30}));
    // With the render encoder ended, the same command buffer opens another one, the counterpart of
    // the first misuse case.
    EXPECT_NE(buffer->ComputeCommandEncoder(), nullptr);
    EXPECT_TRUE(device.ValidationErrors().empty());
}

// A refused request returns null and leaves its reason in LastError. The length limit is
// inclusive: with a maximum of 1024, 1025 is refused and 1024 is granted.
TEST(MTLDevice, RefusedRequestsGiveNullAndAnError)
{
    MTLDeviceConfiguration configuration;
    configuration.maxBufferLength = 1024;
    MTLDevice device(configuration);
    EXPECT_EQ(device.NewBuffer(0, 0), nullptr);
    EXPECT_EQ(device.LastError(), "MTLDevice: buffer length 0 is not supported");
    EXPECT_EQ(device.NewBuffer(1025, 0), nullptr);
    EXPECT_NE(device.NewBuffer(1024, 0), nullptr);
    EXPECT_EQ(device.NewComputePipelineState(""), nullptr);
    EXPECT_EQ(device.LastError(), "MTLDevice: compute pipeline without a function");
}

// The library holds one kernel and one vertex function, so the first lookup succeeds and the
// refusal comes from the function's kind, not from a missing function.
TEST(MTLDevice, ComputePipelinesNeedAKernelFunctionAndKeepItsName)
{
    MTLDevice device;
    std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(
        "kernel void scale(device float* data [[buffer(0)]]) {}\nvertex float4 notKernel() { return 0; }\n", MTLCompileOptions(), nullptr);
    ASSERT_NE(library, nullptr);
    MTLComputePipelineDescriptor descriptor;
    descriptor.computeFunction = library->NewFunctionWithName("notKernel");
    std::shared_ptr<MTLCompileError> error;
    EXPECT_EQ(device.NewComputePipelineState(descriptor, &error), nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedFailureReason, "function notKernel is not a kernel function");

    descriptor.computeFunction = library->NewFunctionWithName("scale");
    descriptor.label = "Scale";
    // error still points to the failure from the first attempt, so finding it null afterwards
    // shows that a successful call clears it.
    std::shared_ptr<MTLComputePipelineState> state = device.NewComputePipelineState(descriptor, &error);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(state->FunctionName(), "scale");
    EXPECT_EQ(state->Label(), "Scale");
}

// A registered kernel runs when the command buffer runs, once per thread, over the buffers bound
// when it was dispatched; indirect group counts are read then too.
TEST(MTLCommandBuffer, SoftwareKernelsRunAtCommitOverTheirGrid)
{
    // The registry isn't tied to a device, so the kernel stays registered until the Unregister at
    // the end of the test. It captures nothing and reaches its data only through the bound
    // resources.
    MTLSoftwareStages::RegisterKernel("testAddOne", [](const MTLSoftwareKernelIn& in) {
        uint32_t* data = reinterpret_cast<uint32_t*>(in.resources->WritableBuffer(1));
        // Treats the buffer as rows of four words: thread (3, 1) gets index 3 + 1 * 4 = 7.
        const uint32_t index = in.threadPosition[0] + in.threadPosition[1] * 4;
        // Keeps a missing or too short binding from causing a write outside the buffer; the
        // expected words would then simply stay unchanged.
        if (data != nullptr && (index + 1) * 4 <= in.resources->BufferLength(1))
            data[index] += 1 + in.threadgroupPosition[1] * 100;
    });
    MTLDevice device;
    std::shared_ptr<MTLBuffer> data = device.NewBuffer(16 + 32, 0);
    std::shared_ptr<MTLBuffer> counts = device.NewBuffer(16, 0);
    const uint32_t groups[3] = {2, 1, 1};
    // The counts start at byte 4 rather than 0, so the indirect dispatch gives the right grid only
    // if it honours its offset.
    std::memcpy(counts->Contents() + 4, groups, sizeof(groups));
    std::shared_ptr<MTLComputePipelineState> state = device.NewComputePipelineState("testAddOne");
    std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLComputeCommandEncoder> compute = buffer->ComputeCommandEncoder();
    compute->SetComputePipelineState(state);
    compute->SetBuffer(data, 0, 1);
    // Moves the start of slot 1 without binding again. The kernel's index 0 is then word 4 of the
    // buffer, which is why the first four words must stay zero.
    compute->SetBufferOffset(16, 1);
    // Two groups of 2 x 1 threads on row 0, then an indirect grid of two groups on row 0 again.
    compute->DispatchThreadgroups(2, 2, 1, 2, 1, 1);
    compute->DispatchThreadgroupsWithIndirectBuffer(counts, 4, 2, 1, 1);
    compute->EndEncoding();
    // Neither dispatch has touched the buffer yet, as the kernels wait for the commit.
    EXPECT_EQ(std::vector<uint8_t>(data->Contents(), data->Contents() + 48), std::vector<uint8_t>(48, 0));
    buffer->Commit();
    buffer->WaitUntilCompleted();
    uint32_t words[12];
    std::memcpy(words, data->Contents(), sizeof(words));
    // The first dispatch covers 4 by 2 threads: row 0 gains 1, and row 1, in threadgroup row 1,
    // gains 1 + 100 = 101. The indirect one covers the four threads of row 0 and adds 1 again,
    // giving 2.
    EXPECT_EQ(std::vector<uint32_t>(words, words + 12), (std::vector<uint32_t> {0, 0, 0, 0, 2, 2, 2, 2, 101, 101, 101, 101}));
    ASSERT_EQ(compute->Calls().size(), 5u);
    // The indirect offset and the threads per group. The group counts aren't recorded, since they
    // are read from the buffer only when it runs.
    EXPECT_EQ(compute->Calls()[4].arguments, (std::vector<uint64_t> {4, 2, 1, 1}));
    EXPECT_TRUE(device.ValidationErrors().empty());
    MTLSoftwareStages::Unregister("testAddOne");
}

TEST(MTLDevice, ConfigurationAnswersTheProbes)
{
    MTLDeviceConfiguration configuration;
    configuration.name = "Test GPU";
    // One bit per feature set, here numbers 1 and 5.
    configuration.featureSets = (1u << 1) | (1u << 5);
    configuration.missingSelectors = {"newFence"};
    // One string names both parts: the protocol, a space, then the method.
    configuration.missingProtocolMethods = {"MTLTexture newTextureViewWithPixelFormat:textureType:levels:slices:"};
    MTLDevice device(configuration);
    EXPECT_STREQ(device.Name(), "Test GPU");
    EXPECT_TRUE(device.SupportsFeatureSet(1));
    EXPECT_FALSE(device.SupportsFeatureSet(4));
    // 200 is far past the mask's bits, so it needs a range check; shifting by that much would be
    // undefined.
    EXPECT_FALSE(device.SupportsFeatureSet(200));
    EXPECT_FALSE(device.RespondsToSelector("newFence"));
    // The configuration lists what is missing, so a selector that isn't listed counts as present.
    // The same goes for protocol methods below.
    EXPECT_TRUE(device.RespondsToSelector("newBufferWithLength:options:"));
    EXPECT_FALSE(MTLProtocolHasRequiredInstanceMethod(device, "MTLTexture", "newTextureViewWithPixelFormat:textureType:levels:slices:"));
    EXPECT_TRUE(MTLProtocolHasRequiredInstanceMethod(device, "MTLFunction", "setLabel:"));
}

TEST(MTLDevice, CensusCountsWhatTheDeviceMadeUntilReleased)
{
    MTLDevice device;
    {
        std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
        std::shared_ptr<MTLCommandBuffer> buffer = queue->CommandBuffer();
        std::shared_ptr<MTLBuffer> bytes = device.NewBuffer(8, 0);
        std::shared_ptr<MTLTexture> texture = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 2, 2));
        buffer->ComputeCommandEncoder()->EndEncoding();
        buffer->Commit();
        // The queue, the command buffer, the buffer, the texture and the compute encoder. The
        // encoder still counts although the test kept no pointer to it and its buffer was
        // committed.
        EXPECT_EQ(device.LiveObjectCount(), 5);
    }
    // Leaving the scope dropped the last references, so nothing the device made outlives them, the
    // encoder included. The device doesn't count itself.
    EXPECT_EQ(device.LiveObjectCount(), 0);
}

// The test holds only weak pointers, so the pools are the sole owners and expired() shows exactly
// when a pop released something.
TEST(AutoreleasePool, PopReleasesWhatWasAutoreleasedSinceThePush)
{
    MTLDevice device;
    std::weak_ptr<MTLBuffer> outer;
    std::weak_ptr<MTLBuffer> inner;
    const size_t outerPool = AutoreleasePoolPush();
    outer = Autorelease(device.NewBuffer(4, 0));
    const size_t innerPool = AutoreleasePoolPush();
    inner = Autorelease(device.NewBuffer(4, 0));
    // The count runs over both open pools, not just the innermost one.
    EXPECT_EQ(AutoreleasedObjectCount(), 2u);
    // Pools nest, so the inner one is popped first, and this must leave the object from before its
    // push alive.
    AutoreleasePoolPop(innerPool);
    EXPECT_TRUE(inner.expired());
    EXPECT_FALSE(outer.expired());
    AutoreleasePoolPop(outerPool);
    EXPECT_TRUE(outer.expired());
    EXPECT_EQ(device.LiveObjectCount(), 0);
}

TEST(MTLBundle, FindsTheDescriptorClassesByName)
{
    MTLBundle& bundle = MTLBundle::MetalFramework();
    const MTLClass* descriptorClass = bundle.ClassNamed("MTLSamplerDescriptor");
    ASSERT_NE(descriptorClass, nullptr);
    EXPECT_EQ(descriptorClass->New()->Label(), "MTLSamplerDescriptor");
    EXPECT_EQ(bundle.ClassNamed("MTLNoSuchDescriptor"), nullptr);
    bundle.SetMissingClass("MTLSamplerDescriptor");
    EXPECT_EQ(bundle.ClassNamed("MTLSamplerDescriptor"), nullptr);
    // The bundle is one object for the whole process; a class left missing here would also be
    // missing for tests that run later.
    bundle.SetMissingClass("");
    EXPECT_NE(bundle.ClassNamed("MTLSamplerDescriptor"), nullptr);
}
}

namespace
{
// Runs the same calls on a recording and on a counting device; the count and the validation must
// match, and only the list of calls may differ.
TEST(MTLCommandEncoder, CountingDevicesCountCallsWithoutRecordingThem)
{
    for (bool countOnly : {false, true})
    {
        MTLDeviceConfiguration configuration;
        configuration.countEncodedCallsOnly = countOnly;
        MTLDevice device(configuration);
        std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
        std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->CommandBuffer();
        std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder();
        std::shared_ptr<MTLTexture> textures[2] = {device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatR8Unorm, 1, 1)), nullptr};
        // Binds slots 3 and 4, the second to null, which is accepted. It counts as one call
        // however many slots it covers.
        encoder->SetFragmentTextures(textures, 3, 2);
        encoder->SetVertexTexture(textures[0], 0);
        encoder->SetFragmentTexture(textures[0], 96);  // refused either way
        // The two accepted bindings; the refused one isn't counted but does leave the single error
        // checked below.
        EXPECT_EQ(encoder->CallCount(), 2u) << countOnly;
        EXPECT_EQ(encoder->Calls().size(), countOnly ? 0u : 2u);
        encoder->EndEncoding();
        EXPECT_EQ(device.ValidationErrors().size(), 1u);
    }
}
}

namespace
{
// Copies mip level 0 with all its samples, relying on them lying one after another from ImageBytes
// on. A 2 by 2 RGBA8 texture with 4 samples gives 16 * 4 = 64 bytes.
std::vector<uint8_t> Pixels(const MTLTexture& texture)
{
    std::vector<uint8_t> bytes(texture.ImageSize(0) * texture.SampleCount());
    std::memcpy(bytes.data(), texture.ImageBytes(0, 0, 0), bytes.size());
    return bytes;
}

// Nothing is drawn, so every byte read at the end comes from a load or store action. One pass
// resolves a multisampled target; the other keeps its colour and discards its depth.
TEST(MTLRenderCommandEncoder, PassesApplyLoadAndStoreActionsAtCommit)
{
    MTLDevice device;
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    MTLTextureDescriptor multisampled = MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2);
    multisampled.textureType = MTLTextureType2DMultisample;
    multisampled.sampleCount = 4;
    std::shared_ptr<MTLTexture> samples = device.NewTexture(multisampled);
    std::shared_ptr<MTLTexture> resolved = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2));
    std::shared_ptr<MTLTexture> plain = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatBGRA8Unorm, 2, 2));
    std::shared_ptr<MTLTexture> depth = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatDepth32Float, 2, 2));

    // A cleared and resolved multisampled target, a cleared target kept, depth cleared and dropped.
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = samples;
    pass.colorAttachments[0].resolveTexture = resolved;
    pass.colorAttachments[0].loadAction = MTLLoadActionClear;
    pass.colorAttachments[0].storeAction = MTLStoreActionMultisampleResolve;
    const double clear[4] = {0.25, 0.5, 0.75, 1.0};
    std::copy(clear, clear + 4, pass.colorAttachments[0].clearColor);
    // Copies the clear action and colour as well, so only the texture, the resolve target and the
    // store action need replacing.
    pass.colorAttachments[1] = pass.colorAttachments[0];
    pass.colorAttachments[1].texture = plain;
    pass.colorAttachments[1].resolveTexture = nullptr;
    pass.colorAttachments[1].storeAction = MTLStoreActionUnknown;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.loadAction = MTLLoadActionClear;
    pass.depthAttachment.clearDepth = 0.75;
    pass.depthAttachment.storeAction = MTLStoreActionStore;
    // The multisampled attachment disagrees with the single-sample ones in sample count.
    std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->CommandBuffer();
    // Refused for mixing 4 samples with 1. No encoder is left open, so the same command buffer can
    // go on to the corrected pass.
    EXPECT_EQ(commandBuffer->RenderCommandEncoder(pass), nullptr);
    EXPECT_EQ(device.ValidationErrors().size(), 1u);
    // Drops the expected error, so that the check after the commit sees only new ones.
    device.ClearValidationErrors();
    pass.colorAttachments[1] = MTLRenderPassColorAttachmentDescriptor();
    pass.depthAttachment = MTLRenderPassDepthAttachmentDescriptor();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder(pass);
    ASSERT_NE(encoder, nullptr);
    encoder->EndEncoding();

    MTLRenderPassDescriptor second;
    second.colorAttachments[0].texture = plain;
    second.colorAttachments[0].loadAction = MTLLoadActionClear;
    std::copy(clear, clear + 4, second.colorAttachments[0].clearColor);
    // Unknown puts the decision off until the encoder exists; SetColorStoreAction must settle it
    // before EndEncoding.
    second.colorAttachments[0].storeAction = MTLStoreActionUnknown;
    second.depthAttachment.texture = depth;
    second.depthAttachment.loadAction = MTLLoadActionClear;
    second.depthAttachment.clearDepth = 0.75;
    second.depthAttachment.storeAction = MTLStoreActionDontCare;
    encoder = commandBuffer->RenderCommandEncoder(second);
    ASSERT_NE(encoder, nullptr);
    encoder->SetColorStoreAction(MTLStoreActionStore, 0);
    encoder->EndEncoding();
    commandBuffer->Commit();
    commandBuffer->WaitUntilCompleted();
    EXPECT_TRUE(device.ValidationErrors().empty());

    // The clear colour as bytes, rounded to nearest: 0.25 * 255 = 63.75 gives 64, 0.5 gives 128
    // and 0.75 gives 191. The BGRA target holds the same colour with red and blue swapped. The
    // resolved pixels equal the clear colour because all four samples do.
    const std::vector<uint8_t> rgba = {64, 128, 191, 255};
    const std::vector<uint8_t> bgra = {191, 128, 64, 255};
    std::vector<uint8_t> expectedResolved, expectedPlain;
    for (int pixel = 0; pixel < 4; ++pixel)
    {
        expectedResolved.insert(expectedResolved.end(), rgba.begin(), rgba.end());
        expectedPlain.insert(expectedPlain.end(), bgra.begin(), bgra.end());
    }
    EXPECT_EQ(Pixels(*resolved), expectedResolved);
    EXPECT_EQ(Pixels(*plain), expectedPlain);
    // What was not stored reads as poison.
    EXPECT_EQ(Pixels(*samples), std::vector<uint8_t>(16 * 4, kMTLPoisonByte));
    // DontCare discards the cleared depth: 4 texels of 4 bytes, all poison instead of 0.75.
    EXPECT_EQ(Pixels(*depth), std::vector<uint8_t>(16, kMTLPoisonByte));
}

// The counterpart of the deferred store action above: nobody settles it, and EndEncoding reports
// this without waiting for a commit.
TEST(MTLRenderCommandEncoder, AStoreActionLeftUnknownIsAnError)
{
    MTLDevice device;
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    std::shared_ptr<MTLCommandBuffer> commandBuffer = queue->CommandBuffer();
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 1, 1));
    pass.colorAttachments[0].storeAction = MTLStoreActionUnknown;
    std::shared_ptr<MTLRenderCommandEncoder> encoder = commandBuffer->RenderCommandEncoder(pass);
    ASSERT_NE(encoder, nullptr);
    encoder->EndEncoding();
    ASSERT_EQ(device.ValidationErrors().size(), 1u);
    EXPECT_NE(device.ValidationErrors()[0].find("unknown store action"), std::string::npos);
}
}

// The shared entry points take the stage from the method's name, so the test checks that each name
// reaches the right stage and slots and leaves the other stage alone.
TEST(MTLRenderCommandEncoder, BindingsByMethodNameReachTheSlotsDrawsRead)
{
    MTLDevice device;
    std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = buffer->RenderCommandEncoder();
    const std::shared_ptr<MTLTexture> textures[2] = {device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2)),
        device.NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 2, 2))};
    const std::shared_ptr<MTLSamplerState> sampler = device.NewSamplerState(MTLSamplerDescriptor());
    // A binding table calls the shared entry with the method's name; the typed setters do too.
    struct Case
    {
        const char* method;
        // Index into the state's tables: 0 is vertex, 1 is fragment.
        int stage;
        uint64_t first;
        uint64_t count;
    };
    // All cases share one encoder, so their slots are picked not to meet: when a case looks at the
    // other stage's slot, no earlier case has filled it.
    const Case cases[] = {{"setFragmentTextures:withRange:", 1, 3, 2}, {"setVertexTexture:atIndex:", 0, 5, 1}, {"setFragmentTexture:atIndex:", 1, 0, 1}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(encoder->BindTextures(c.method, textures, c.first, c.count)) << c.method;
        for (uint64_t slot = 0; slot < c.count; ++slot)
            EXPECT_EQ(encoder->State().textures[c.stage][c.first + slot], textures[slot]) << c.method;
        EXPECT_EQ(encoder->State().textures[1 - c.stage][c.first], nullptr) << c.method << ": the other stage keeps its slot";
    }
    // A single sampler is passed as an array of one, with first slot 2 and count 1.
    ASSERT_TRUE(encoder->BindSamplerStates("setFragmentSamplerState:atIndex:", &sampler, 2, 1));
    EXPECT_EQ(encoder->State().samplers[1][2], sampler);
    encoder->SetVertexSamplerState(sampler, 4);
    EXPECT_EQ(encoder->State().samplers[0][4], sampler);
    encoder->EndEncoding();
    EXPECT_TRUE(device.ValidationErrors().empty());
}
