/*
 * Exercises compute programs, dispatches and compute buffer data on a configurable Metal device
 * whose encoders record their calls. The fixture turns kernel source and a thread-group size into
 * a blob, makes programs and buffers, and binds a buffer by its id. A dispatch then follows one
 * order: prepare, constants, resources, dispatch. The tests judge the outcome by recorded calls,
 * bindings, console text, cache counts or the bytes read back. Capabilities and registered
 * software kernels are global state, so the fixture puts both back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLSoftwareStages.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// The data sits at buffer index 1, so tests that bind a buffer for this kernel to write use unit
// 1.
const char kDoublingSource[] = "kernel void computeMain(device uint* data [[buffer(1)]], uint id [[thread_position_in_grid]]) { data[id] *= 2; }\n";

// A compute blob: the source, then the thread-group size as three little-endian words.
std::vector<uint8_t> Blob(const std::string& source, uint32_t x, uint32_t y, uint32_t z)
{
    // No terminating zero is added, so the blob is exactly the source's length plus 12 bytes, the
    // split that CreateComputeProgram relies on.
    std::vector<uint8_t> blob(source.begin(), source.end());
    // Shifts of 0, 8, 16 and 24 put the low byte first, as ReadWord expects: 32 becomes 32, 0, 0,
    // 0.
    for (uint32_t size : {x, y, z})
        for (int byte = 0; byte < 4; ++byte)
            blob.push_back(uint8_t(size >> (8 * byte)));
    return blob;
}

class GfxDeviceMetalComputeTest : public GfxDeviceMetalTest
{
protected:
    // The capabilities are copied after the base set-up, so the copy holds the state in which a
    // test body starts.
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_SavedCaps = GetGraphicsCaps();
    }
    void TearDown() override
    {
        // Kernels are registered by name for the whole process. Removing the name here, even when
        // a test registered nothing, keeps a kernel from running in a later test.
        MTLSoftwareStages::Unregister("computeMain");
        GfxDeviceMetalTest::TearDown();
        // Restored last, after the base class has torn down, so changes a test made to the
        // capabilities still hold during that tear-down.
        GetGraphicsCaps() = m_SavedCaps;
    }

    // Builds the blob and creates a program from it, by default with groups of 4 x 1 x 1. The blob
    // is freed on return; the Metal program keeps the pipeline and the parsed sizes, not the
    // bytes.
    ComputeProgramHandle Program(GfxDevice& device, const std::string& source, uint32_t x = 4, uint32_t y = 1, uint32_t z = 1, const char* name = "Test")
    {
        const std::vector<uint8_t> blob = Blob(source, x, y, z);
        return device.CreateComputeProgram(blob.data(), blob.size(), name);
    }

    // Creates a buffer of 4-byte elements and fills it from the data, which may be null. The id is
    // what bindings and indirect dispatches later look it up by, so it has to be unique among the
    // buffers alive in a test. The caller deletes the buffer.
    static GfxBuffer* ComputeBuffer(GfxDevice& device, uint32_t id, uint32_t size, const void* data, uint32_t flags = GfxBufferDesc::kFlagRandomWriteMask & 0x0C)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.stride = 4;
        desc.flags = flags;
        desc.bufferID = id;
        GfxBuffer* buffer = device.CreateBuffer(desc);
        device.InitializeBuffer(buffer, data, 0);
        return buffer;
    }

    // Binds the compute buffer of the id for random write at the unit.
    static void BindWritten(GfxDevice& device, uint32_t id, uint32_t unit)
    {
        // The id itself is the handle's value, matching how the Metal device turns a handle back
        // into an id.
        ComputeBufferHandle handle = reinterpret_cast<ComputeBufferHandle>(uintptr_t(id));
        const int32_t noCounter = -1;
        // Zeroed so that the texture and read-buffer counts are 0 and only the one random write is
        // bound. The pointers set below lead to locals and are valid just for the call.
        ComputeResourceBindings bindings = {};
        bindings.randomWriteCount = 1;
        bindings.randomWriteBufferHandles = &handle;
        bindings.randomWriteUnits = &unit;
        bindings.randomWriteCounterUnits = &noCounter;
        device.UpdateComputeResources(bindings);
    }

    // Reduces the recorded calls to their names, in the order they were encoded, for checks and
    // failure messages.
    static std::vector<std::string> Methods(const MTLCommandEncoder& encoder)
    {
        std::vector<std::string> methods;
        for (const MTLEncodedCall& call : encoder.Calls())
            methods.push_back(call.method);
        return methods;
    }

    GraphicsCaps m_SavedCaps;
};

// Feeds blobs that fail at different stages of CreateComputeProgram and checks that each gives
// null along with the message of its stage.
TEST_F(GfxDeviceMetalComputeTest, BlobsThatGiveNoKernelGiveNoProgram)
{
    GfxDeviceMetal& device = Create();
    const std::string library = "Metal: Failed to create compute library\n";
    struct Case
    {
        const char* name;
        std::vector<uint8_t> blob;
        std::string message;
    };
    // The first three stop at the library: 11 bytes is one short of a trailer, and the third has
    // source that does not compile. The fourth compiles but lacks the entry point. The fifth
    // passes the lookup by name and fails only when the pipeline is built, because its function is
    // a vertex function.
    const std::vector<Case> cases = {
        {"empty", {}, library},
        {"shorter than its trailer", std::vector<uint8_t>(11, 'k'), library},
        {"a source that fails", Blob("#error broken\n", 1, 1, 1), library},
        {"no computeMain", Blob("kernel void other(device uint* d [[buffer(0)]]) {}\n", 1, 1, 1), "Metal: Failed to get shader entry point\n"},
        {"computeMain is no kernel", Blob("vertex float4 computeMain() { return 0; }\n", 1, 1, 1),
            "Metal: Error creating compute pipeline state: Compute pipeline state creation failed\nfunction computeMain is not a kernel function\n"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so a message printed by an earlier case cannot satisfy this
        // one.
        ConsoleCapture console;
        const uint64_t compiles = m_MTLDevice.LibraryCompileCount();
        EXPECT_EQ(device.CreateComputeProgram(c.blob.data(), c.blob.size(), "Broken"), nullptr) << c.name;
        EXPECT_TRUE(console.Contains(c.message.c_str())) << c.name << ": " << console.Text();
        // Blobs without a full trailer must be turned away before the compiler is called, so the
        // compile count must not move.
        if (c.blob.size() < 12)
        {
            EXPECT_EQ(m_MTLDevice.LibraryCompileCount(), compiles) << c.name;
        }
    }

    // Without compute support nothing is compiled and nothing is said.
    GetGraphicsCaps().shaderCapabilities &= ~uint32_t(kShaderCapabilityCompute);
    ConsoleCapture console;
    // The source and trailer are valid, so only the missing capability can make this null.
    EXPECT_EQ(Program(device, kDoublingSource), nullptr);
    EXPECT_EQ(console.Text(), "");
}

// A key whose pipeline cannot be built must be tried once; the second lookup has to return the
// stored null without a new attempt.
TEST_F(GfxDeviceMetalComputeTest, AFailedPipelineStaysCachedAsNull)
{
    GfxDeviceMetal& device = Create();
    // The function is made directly on the Metal device, so that both lookups use the very same
    // key, function address included.
    std::shared_ptr<MTLLibrary> library =
        m_MTLDevice.NewLibraryWithSource("vertex float4 computeMain() { return 0; }\n", MTLCompileOptions(), nullptr);
    ASSERT_NE(library, nullptr);
    ComputePipelineKey key;
    key.function = library->NewFunctionWithName("computeMain");
    ConsoleCapture console;
    EXPECT_EQ(device.GetComputePipeline(key), nullptr);
    EXPECT_TRUE(console.Contains("Metal: Error creating compute pipeline state"));
    // With the first error cleared, silence on the second call shows that no new pipeline was
    // attempted.
    console.Clear();
    EXPECT_EQ(device.GetComputePipeline(key), nullptr);
    EXPECT_EQ(console.Text(), "");
    // The null result takes up an entry of its own, so the count is 1 rather than 0.
    EXPECT_EQ(device.GetComputePipelineCount(), 1u);
}

TEST_F(GfxDeviceMetalComputeTest, TooManyThreadsAGroupWarnsAndStillGivesAProgram)
{
    MTLDeviceConfiguration configuration;
    // The group below has 32 x 32 x 2 = 2048 threads, twice this limit.
    configuration.maxThreadsPerThreadgroup = 1024;
    m_MTLDevice.Configure(configuration);
    GfxDeviceMetal& device = Create();
    ConsoleCapture console;
    ComputeProgramHandle program = Program(device, kDoublingSource, 32, 32, 2, "Big");
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(console.Contains(
        "Metal: Compute shader (Big) has 2048 threads in a threadgroup which is more than the supported max of 1024 in this device\n"))
        << console.Text();
    const ComputeProgramMetal& metal = *static_cast<ComputeProgramMetal*>(program);
    // The sizes must be kept as given, not cut down to the limit.
    EXPECT_EQ(std::vector<uint32_t>(metal.threadGroupSize, metal.threadGroupSize + 3), (std::vector<uint32_t> {32, 32, 2}));
    // The name travels from the function's label through the descriptor to the pipeline, but only
    // where function labels are supported.
    if (GetGraphicsCaps().metal[kMetalCapsFunctionLabels])
    {
        EXPECT_EQ(metal.pipeline->Label(), "Big");
    }
    EXPECT_EQ(device.GetComputePipelineCount(), 1u);

    // Destroying clears the handle and takes the pipeline out of the cache, so the count falls
    // back to 0.
    device.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
    EXPECT_EQ(device.GetComputePipelineCount(), 0u);
    // The handle is null by now, and a second destroy must simply return.
    device.DestroyComputeProgram(program);
}

// Covers the random-write slots from setting them through binding them in a draw to clearing them.
TEST_F(GfxDeviceMetalComputeTest, RandomWriteSlotsHoldATextureOrABuffer)
{
    GfxDeviceMetal& device = Create();
    // Indices on both sides of the valid range must be refused by both setters, leaving no target
    // behind.
    for (int32_t index : {8, -1, 1000})
    {
        ConsoleCapture console;
        device.SetRandomWriteTargetBuffer(index, 5);
        device.SetRandomWriteTargetTexture(index, TextureID{9});
        EXPECT_TRUE(console.Contains("Random write target index out of bounds")) << index;
    }
    EXPECT_FALSE(device.HasRandomWriteTargets());

    // Slot 3 gets a texture and then a buffer. The later call wins, so the texture must read back
    // as unset and the buffer as 5.
    device.SetRandomWriteTargetTexture(3, TextureID{9});
    device.SetRandomWriteTargetBuffer(3, 5);
    device.SetRandomWriteTargetTexture(1, TextureID{4});
    EXPECT_TRUE(device.HasRandomWriteTargets());
    // Slot 1 was set after slot 3, yet the highest index stays 3: it follows the largest slot in
    // use, not the latest.
    EXPECT_EQ(device.GetRandomWriteHighest(), 3);
    EXPECT_EQ(device.GetRandomWriteTexture(3), TextureID());
    EXPECT_EQ(device.GetRandomWriteBuffer(3), 5u);
    EXPECT_EQ(device.GetRandomWriteTexture(1), TextureID{4});

    // Draws bind the slots on the fragment stage; a buffer becomes written by the frame's buffer.
    GfxBuffer* buffer = ComputeBuffer(device, 5, 16, nullptr);
    const BufferMetal& metal = *static_cast<BufferMetal*>(buffer);
    // Slot 3 was given id 5 before any buffer with that id existed. This works because slots hold
    // ids, which are looked up only when a draw binds them.
    device.BeforeDrawCall();
    ASSERT_NE(Encoder().RenderEncoder(), nullptr);
    EXPECT_EQ(device.GetBufferBindings().BufferAt(2, 3), metal.storage.buffer.get());
    // The encoder's state is indexed by its own stage number and then by unit, so this is slot 1
    // on the fragment stage.
    EXPECT_NE(Encoder().RenderEncoder()->State().textures[1][1], nullptr);
    // Binding as a random-write target must note the open command buffer, so that later CPU access
    // can wait for it.
    EXPECT_EQ(metal.pendingDataCommandBuffer, Encoder().CommandBuffer());
    device.DeleteBuffer(buffer);

    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasRandomWriteTargets());
    EXPECT_EQ(device.GetRandomWriteBuffer(3), 0u);
    EXPECT_EQ(device.GetRandomWriteTexture(1), TextureID());
}

// Runs one full dispatch and checks what reached the encoder, then a second one without preparing
// again.
TEST_F(GfxDeviceMetalComputeTest, ADispatchSendsPipelineConstantsAndBuffersThenEndsItsEncoder)
{
    GfxDeviceMetal& device = Create();
    ComputeProgramHandle program = Program(device, kDoublingSource, 8, 4, 1);
    ASSERT_NE(program, nullptr);
    GfxBuffer* buffer = ComputeBuffer(device, 7, 64, nullptr);

    device.PrepareComputeDispatch(program);
    // Held by the test because the dispatch ends this encoder and the device then lets go of it,
    // while its recorded calls are still needed.
    const std::shared_ptr<MTLComputeCommandEncoder> compute = Encoder().ComputeEncoder();
    ASSERT_NE(compute, nullptr);
    EXPECT_EQ(Encoder().RenderEncoder(), nullptr);
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t sizes[2] = {16, 16};
    const uint32_t offsets[2] = {0, 16};
    // The first constant buffer has no bind point and must be skipped; the second goes to index 0
    // and starts 16 bytes into the data.
    const int32_t bindPoints[2] = {-1, 0};
    ComputeBufferHandle handles[2] = {};
    device.UpdateComputeConstantBuffers(2, handles, 3, constants, sizes, offsets, bindPoints);
    BindWritten(device, 7, 1);
    device.DispatchComputeProgram(program, 3, 2, 1);
    EXPECT_TRUE(compute->IsEnded());
    EXPECT_EQ(Encoder().ComputeEncoder(), nullptr);

    const std::vector<std::string> methods = Methods(*compute);
    ASSERT_FALSE(methods.empty());
    // The pipeline has to come first on a fresh encoder, ahead of the resources and the dispatch.
    EXPECT_EQ(methods.front(), "setComputePipelineState:");
    EXPECT_EQ(compute->Calls().back().method, "dispatchThreadgroups:threadsPerThreadgroup:");
    // The arguments are the group counts 3, 2, 1 followed by the blob's group size 8, 4, 1.
    EXPECT_EQ(compute->Calls().back().arguments, (std::vector<uint64_t> {3, 2, 1, 8, 4, 1}));
    // Slot 0 reads the second constant buffer's 16 bytes; slot 1 is the written buffer.
    const MTLBuffer* constantsBuffer = device.GetBufferBindings().BufferAt(0, 0);
    ASSERT_NE(constantsBuffer, nullptr);
    float bound[4];
    // Read at the bound offset, because the constants need not start at the beginning of the
    // buffer that holds them. The four floats are the second half of the data, 5 to 8.
    std::memcpy(bound, constantsBuffer->Contents() + device.GetBufferBindings().OffsetAt(0, 0), sizeof(bound));
    EXPECT_EQ(std::vector<float>(bound, bound + 4), (std::vector<float> {5, 6, 7, 8}));
    BufferMetal& metal = *static_cast<BufferMetal*>(buffer);
    EXPECT_EQ(device.GetBufferBindings().BufferAt(0, 1), metal.storage.buffer.get());
    EXPECT_EQ(metal.pendingDataCommandBuffer, Encoder().CommandBuffer());

    // Work after the dispatch goes to a new encoder, which is given the pipeline again; a read
    // texture and a written one (unit bit 31) are bound at their units.
    const TextureID textures[2] = {device.CreateTextureID(), device.CreateTextureID()};
    const int32_t textureUnits[1] = {2};
    const int32_t samplerUnits[1] = {0};
    // Bit 31 marks a texture, so this is a written texture at unit 3, right after the read texture
    // at unit 2.
    const uint32_t writeUnits[1] = {0x80000000u | 3};
    ComputeBufferHandle noBuffer = nullptr;
    const int32_t noCounter = -1;
    ComputeResourceBindings bindings = {};
    bindings.textureCount = 1;
    bindings.textureIDs = &textures[0];
    bindings.textureUnits = textureUnits;
    bindings.samplerUnits = samplerUnits;
    bindings.randomWriteCount = 1;
    bindings.randomWriteTextureIDs = &textures[1];
    bindings.randomWriteUnits = writeUnits;
    // The entry is a texture, so the Metal device does not look at this handle.
    bindings.randomWriteBufferHandles = &noBuffer;
    bindings.randomWriteCounterUnits = &noCounter;
    // PrepareComputeDispatch is not called again: the program is still current, and asking for an
    // encoder begins a new one.
    device.UpdateComputeResources(bindings);
    const std::shared_ptr<MTLComputeCommandEncoder> next = Encoder().ComputeEncoder();
    ASSERT_NE(next, nullptr);
    device.DispatchComputeProgram(program, 1, 1, 1);
    EXPECT_TRUE(m_MTLDevice.ValidationErrors().empty());
    ASSERT_FALSE(next->Calls().empty());
    // Although the program is unchanged, the new encoder must be given the pipeline, since
    // encoders do not inherit it.
    EXPECT_EQ(next->Calls().front().method, "setComputePipelineState:");
    // Units 2 and 3 in one ranged call (the other arguments are the textures).
    const auto textureCall = std::find_if(next->Calls().begin(), next->Calls().end(), [](const MTLEncodedCall& call) {
        return call.method == "setTextures:withRange:" && call.arguments.size() >= 2 && call.arguments[0] == 2 && call.arguments[1] == 2;
    });
    EXPECT_NE(textureCall, next->Calls().end()) << ::testing::PrintToString(Methods(*next));

    device.DeleteBuffer(buffer);
    device.DestroyComputeProgram(program);
}

// Runs indirect dispatches through both ways of reading the group counts, and through two that
// must dispatch nothing.
TEST_F(GfxDeviceMetalComputeTest, IndirectDispatchesReadTheirGroupsFromTheBuffer)
{
    GfxDeviceMetal& device = Create();
    ComputeProgramHandle program = Program(device, kDoublingSource, 2, 1, 1);
    // The leading 0 lets the tests use a nonzero offset: at byte 4 the counts are 5, 6 and 7.
    const uint32_t words[4] = {0, 5, 6, 7};
    GfxBuffer* arguments = ComputeBuffer(device, 9, 16, words, GfxBufferDesc::kFlagIndirectArguments);
    const BufferMetal& metal = *static_cast<BufferMetal*>(arguments);
    struct Case
    {
        const char* name;
        bool gpuReadsArguments;
        uint32_t bufferId;
        uint32_t offset;
        std::string method;  // empty: nothing dispatched
        std::vector<uint64_t> callArguments;
        const char* error;
    };
    // In the GPU case the expected offset adds 4 bytes for the counter word ahead of the data and
    // 4 for the argument offset. In the last case 12 bytes at offset 8 would end at 20, past the
    // 16 bytes of data, so the read is refused with a message and nothing is dispatched.
    const Case cases[] = {
        {"unknown buffer id", true, 12345, 0, "", {}, nullptr},
        {"read by the GPU", true, 9, 4, "dispatchThreadgroupsWithIndirectBuffer:indirectBufferOffset:threadsPerThreadgroup:",
            {metal.storage.offset + 4 + 4, 2, 1, 1}, nullptr},
        {"read on the CPU", false, 9, 4, "dispatchThreadgroups:threadsPerThreadgroup:", {5, 6, 7, 2, 1, 1}, nullptr},
        {"read on the CPU past the end", false, 9, 8, "", {}, "indirect arguments of 12 bytes at offset 8"},
    };
    for (const Case& c : cases)
    {
        // The capability picks the branch: arguments fetched by the GPU, or read on the CPU and
        // passed as a direct dispatch.
        GetGraphicsCaps().metal[kMetalCapsIndirectDraws] = c.gpuReadsArguments;
        ConsoleCapture console;
        // Each case prepares again because the previous dispatch ended its encoder.
        device.PrepareComputeDispatch(program);
        const std::shared_ptr<MTLComputeCommandEncoder> compute = Encoder().ComputeEncoder();
        ASSERT_NE(compute, nullptr) << c.name;
        // Besides binding the buffer, this sets the pipeline on the new encoder, so its call list
        // is not empty when the last call is read below.
        BindWritten(device, 9, 0);
        device.DispatchComputeProgramIndirect(program, c.bufferId, c.offset);
        EXPECT_TRUE(compute->IsEnded()) << c.name;
        const MTLEncodedCall& last = compute->Calls().back();
        if (c.method.empty())
        {
            // The encoder is ended even when nothing is dispatched, so the last recorded call is
            // one made while binding.
            EXPECT_EQ(last.method.find("dispatch"), std::string::npos) << c.name;
        }
        else
        {
            EXPECT_EQ(last.method, c.method) << c.name;
            EXPECT_EQ(last.arguments, c.callArguments) << c.name;
        }
        if (c.error != nullptr)
        {
            EXPECT_TRUE(console.Contains(c.error)) << c.name << ": " << console.Text();
        }
    }
    device.DeleteBuffer(arguments);
    device.DestroyComputeProgram(program);
}

// Covers CPU writes and reads at the edges of the data, then the counter, on one buffer without a
// counter and one with it.
TEST_F(GfxDeviceMetalComputeTest, ComputeDataCopiesStayInsideTheBufferAndCountersNeedACounter)
{
    GfxDeviceMetal& device = Create();
    std::vector<uint32_t> initial = {1, 2, 3, 4};
    GfxBuffer* plain = ComputeBuffer(device, 3, 16, initial.data());
    GfxBuffer* counted = ComputeBuffer(device, 4, 16, nullptr, GfxBufferDesc::kFlagCounter);

    // Offsets are in bytes, so these 8 bytes at offset 4 replace the second and third words and
    // leave 1, 20, 30, 4.
    const uint32_t written[2] = {20, 30};
    device.SetComputeBufferData(plain, written, sizeof(written), 4);
    // Writes that leave the data (past its end, or an offset wrapping round to the counter) are
    // refused and change nothing.
    for (size_t offset : {size_t(12), size_t(-4)})
    {
        // Offset 12 plus 8 bytes ends at 20, past the 16 bytes of data. The offset of size_t(-4)
        // would wrap to the counter word once the data's own offset is added. Both must report an
        // error.
        ConsoleCapture console;
        device.SetComputeBufferData(plain, written, sizeof(written), offset);
        EXPECT_TRUE(console.Contains("outside the buffer")) << offset << ": " << console.Text();
    }
    struct Case
    {
        size_t size;
        size_t offset;
        std::vector<uint32_t> expected;  // 0xEEEEEEEE: left as it was
    };
    const uint32_t kUntouched = 0xEEEEEEEEu;
    // At offset 8 only two words remain, so the last two of the result stay as filled. Offset 16
    // is exactly the end and copies nothing, as does the wrapping one.
    const Case cases[] = {
        {16, 0, {1, 20, 30, 4}},
        {16, 8, {30, 4, kUntouched, kUntouched}},
        {16, 16, {kUntouched, kUntouched, kUntouched, kUntouched}},
        {16, size_t(-4), {kUntouched, kUntouched, kUntouched, kUntouched}},
    };
    for (const Case& c : cases)
    {
        // Filled anew for each case, so a word that was not copied shows up as the marker value.
        std::vector<uint32_t> read(4, kUntouched);
        device.GetComputeBufferData(plain, read.data(), c.size, c.offset);
        EXPECT_EQ(read, c.expected) << "offset " << c.offset;
    }

    // A buffer without a counter keeps its hidden first word.
    BufferMetal& plainMetal = *static_cast<BufferMetal*>(plain);
    // The buffer was made without the counter flag, so this must be ignored.
    device.SetComputeBufferCounterValue(plain, 77);
    // Starts at 1 so that the 0 expected below can only come from the buffer.
    uint32_t hidden = 1;
    std::memcpy(&hidden, plainMetal.storage.contents + plainMetal.storage.offset, 4);
    EXPECT_EQ(hidden, 0u);

    // The counter copy runs on the GPU; reading the destination waits for it.
    device.SetComputeBufferCounterValue(counted, 41);
    // Offset 12 is the last word of the 16 data bytes, so the 4 copied bytes just fit.
    device.CopyComputeBufferCount(counted, plain, 12);
    uint32_t copied = 0;
    device.GetComputeBufferData(plain, &copied, 4, 12);
    EXPECT_EQ(copied, 41u);
    {
        ConsoleCapture console;
        // From offset 14 the 4 bytes would end at 18, so the copy is refused with an error.
        device.CopyComputeBufferCount(counted, plain, 14);
        EXPECT_TRUE(console.Contains("leaves its destination buffer")) << console.Text();
    }
    // A null source must return before anything is encoded.
    device.CopyComputeBufferCount(nullptr, plain, 0);

    device.DeleteBuffer(plain);
    device.DeleteBuffer(counted);
}

// A doubling kernel, run by the stand-in GPU, dispatched on the device directly and through the
// threaded client: reading the buffer back waits for the command buffer that wrote it.
TEST_F(GfxDeviceMetalComputeTest, AKernelDoublesABufferDirectlyAndThroughTheThreadedClient)
{
    // A compute buffer is bound from its hidden counter word; the data follows it.
    MTLSoftwareStages::RegisterKernel("computeMain", [](const MTLSoftwareKernelIn& in) {
        uint8_t* bound = in.resources->WritableBuffer(1);
        // The dispatch is one-dimensional, so the X position alone picks the element.
        const uint32_t index = in.threadPosition[0];
        // Element i takes up bytes 4 + 4i to 8 + 4i, and (i + 2) * 4 is its end. For i = 15 that
        // is 68, the counter word plus 16 values, so the last element still fits.
        if (bound == nullptr || uint64_t(index + 2) * 4 > in.resources->BufferLength(1))
            return;
        uint32_t value;
        std::memcpy(&value, bound + 4 + index * 4, 4);
        value *= 2;
        std::memcpy(bound + 4 + index * 4, &value, 4);
    });
    GfxDeviceMetal& metal = Create();
    std::vector<uint32_t> values(16);
    for (uint32_t i = 0; i < values.size(); ++i)
        values[i] = i + 1;
    std::vector<uint32_t> doubled(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        doubled[i] = values[i] * 2;

    // Both rounds use the same Metal device, directly at first and then behind a client with its
    // worker thread. The first round deletes its buffer, so id 21 is free for the second.
    for (bool threaded : {false, true})
    {
        std::unique_ptr<GfxDeviceClient> client;
        GfxDevice* device = &metal;
        if (threaded)
        {
            client.reset(new GfxDeviceClient(true));
            // The real device is attached before the worker starts, so the thread has a device
            // from its first command on.
            client->SetRealDevice(&metal);
            client->GetWorker()->StartThread();
            device = client.get();
        }
        ComputeProgramHandle program = Program(*device, kDoublingSource, 4, 1, 1);
        ASSERT_NE(program, nullptr);
        GfxBuffer* buffer = ComputeBuffer(*device, 21, uint32_t(values.size() * 4), values.data());
        device->PrepareComputeDispatch(program);
        BindWritten(*device, 21, 1);
        // Four groups of 4 threads give 16 threads, one for each value.
        device->DispatchComputeProgram(program, 4, 1, 1);
        std::vector<uint32_t> read(values.size());
        // No explicit wait comes before this call: the read itself has to wait for the dispatch,
        // and in the threaded round for the work queued ahead of it.
        device->GetComputeBufferData(buffer, read.data(), read.size() * 4, 0);
        EXPECT_EQ(read, doubled) << "threaded " << threaded;
        device->DeleteBuffer(buffer);
        device->DestroyComputeProgram(program);
        // Lets the worker get through the delete and destroy above before the client goes out of
        // scope at the end of the round.
        if (client != nullptr)
            client->WaitOnCPUFence(client->InsertCPUFence());
    }
}
}
