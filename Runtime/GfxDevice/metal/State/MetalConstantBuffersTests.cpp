/*
 * Checks how constant buffers are packed into pools, copied on write, bound and flushed, against a
 * device fixture whose render encoder records its calls. The tests share one sequence: add buffers
 * by key, write through the index that adding gave them, bind the dirty pools into the buffer
 * bindings, flush, then compare buffer bytes, pool state or recorded calls. Later tests feed the
 * same pools from program parameters and from the stereo eye blocks. Expected offsets and bytes
 * are spelled out as numbers, so a change to alignment, conversion or copying shows up here first.
 */
#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalBufferBindings.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Gives each test an open render pass and short ways to the device's constant buffers, bindings
// and encoder. The device belongs to the base fixture, so the pointer kept here is valid only
// between SetUp and TearDown.
class MetalConstantBuffersTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
        // The pass has to be open before a test flushes, since Render() dereferences the current
        // render encoder and the flushed calls are recorded on it.
        m_Device->EnsureRenderPass();
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
        // The capabilities are global and one test switches this entry, so the value is kept here
        // and put back in TearDown; otherwise the switch would leak into later tests.
        m_SavedOffsetOnly = GetGraphicsCaps().metal[kMetalCapsOffsetOnlyRebinding];
    }
    void TearDown() override
    {
        GetGraphicsCaps().metal[kMetalCapsOffsetOnlyRebinding] = m_SavedOffsetOnly;
        m_Device->EndRenderPass(false);
        GfxDeviceMetalTest::TearDown();
    }

    MetalConstantBufferManager& Buffers() { return m_Device->GetConstantBuffers(); }
    MetalBufferBindings& Bindings() { return m_Device->GetBufferBindings(); }
    MTLRenderCommandEncoder& Render() { return *Encoder().RenderEncoder(); }
    size_t CallsNamed(const char* method)
    {
        size_t count = 0;
        for (const MTLEncodedCall& call : Render().Calls())
            count += call.method == method;
        return count;
    }

    GfxDeviceMetal* m_Device = nullptr;
    bool m_SavedOffsetOnly = false;
};

// Pool 0 receives 20, 100 and 64 bytes. The first buffer starts at 0; its end at 20 rounds up to
// 64 for the second; that one ends at 164, which rounds up to 192 for the third; 192 + 64 gives
// the pool size of 256.
TEST_F(MetalConstantBuffersTest, BuffersOfAPoolStartOn64ByteBoundaries)
{
    Buffers().AddConstantBuffer(1, 20, false, 1, 0);
    Buffers().AddConstantBuffer(2, 100, false, 1, 1);
    Buffers().AddConstantBuffer(3, 64, false, 2, 0);
    // A repeated key adds no buffer, it only records slot 3 for stage 2. That is why five calls
    // leave four buffers and bindIndex[2] of buffer 1 is 3.
    Buffers().AddConstantBuffer(2, 100, false, 2, 3);  // the same buffer read by a second stage
    // The third argument is true only here, and this buffer lands in pool 1, so its 16 bytes take
    // no part in the layout of pool 0.
    Buffers().AddConstantBuffer(4, 16, true, 1, 2);
    ASSERT_EQ(Buffers().GetBufferCount(), 4u);
    Buffers().LayoutPool(0);
    EXPECT_EQ(Buffers().GetBuffer(0).offset, 0);
    EXPECT_EQ(Buffers().GetBuffer(1).offset, 64);
    EXPECT_EQ(Buffers().GetBuffer(2).offset, 192);
    EXPECT_EQ(Buffers().GetPool(0).size, 256u);
    EXPECT_EQ(Buffers().GetBuffer(1).bindIndex[2], 3);
    EXPECT_EQ(Buffers().GetBuffer(3).pool, 1);
    EXPECT_EQ(Buffers().FindConstantBuffer(3), 2);
    // A key that was not added gives -1, not an index, so callers must test the result before
    // using it.
    EXPECT_EQ(Buffers().FindConstantBuffer(9), -1);
}

// Follows one pool through bind, equal write, uncompared write, changed write and rejected write.
// The two buffers take 64 and 128 bytes, so one copy of the pool is 192 bytes, the distance the
// write offset moves when a new copy is made.
TEST_F(MetalConstantBuffersTest, BoundCopiesAreNeverOverwritten)
{
    Buffers().AddConstantBuffer(1, 64, false, 1, 0);
    Buffers().AddConstantBuffer(2, 128, false, 2, 1);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    const uint8_t other[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_TRUE(Buffers().WriteConstantBuffer(0, 0, matrix, 64));
    // Fills exactly the last 8 of 128 bytes (120 + 8 = 128), the highest range that still fits.
    // These bytes later show that a new copy carries the whole buffer over.
    EXPECT_TRUE(Buffers().WriteConstantBuffer(1, 120, other, 8));
    Buffers().BindDirtyConstantBuffers(Bindings());
    Bindings().Flush(1, 2);
    // Both baselines are taken after the flush: from here on an extra encoder call or a moved
    // write offset means that something was rebound or copied.
    const uint32_t boundOffset = Buffers().GetPool(0).writeOffset;
    const size_t bindings = Render().Calls().size();

    // Unchanged data of up to 64 bytes: one comparison, nothing rebound.
    EXPECT_FALSE(Buffers().WriteConstantBuffer(0, 0, matrix, 64));
    Buffers().BindDirtyConstantBuffers(Bindings());
    Bindings().Flush(1, 2);
    EXPECT_EQ(Render().Calls().size(), bindings);
    EXPECT_EQ(Buffers().GetPool(0).writeOffset, boundOffset);

    // 65 equal bytes are not compared: the pool is copied, the old copy kept.
    uint8_t sixtyFive[65];
    // The bytes are read back from the buffer itself, so the next write changes no value and only
    // its length of 65 can cause the copy.
    std::memcpy(sixtyFive, Buffers().ContentsOf(1), 65);
    // Fetched before the write, because ContentsOf points into the current copy and gives another
    // address once the pool has moved on.
    const uint8_t* oldCopy = Buffers().ContentsOf(0);
    EXPECT_TRUE(Buffers().WriteConstantBuffer(1, 0, sixtyFive, 65));
    EXPECT_EQ(Buffers().GetPool(0).writeOffset, boundOffset + 192);
    // Buffer 0 was not written this time, yet its matrix must be in the new copy: a pool moves as
    // a whole, and a later bind points all of its buffers at the new place.
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(0), matrix, 64), 0);
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(1) + 120, other, 8), 0);

    // A changed value goes to the new copy only.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // Binding again makes the second copy the one in use, so the write below meets a bound pool
    // once more and not one that is still open for writing.
    Buffers().BindDirtyConstantBuffers(Bindings());
    EXPECT_TRUE(Buffers().WriteConstantBuffer(0, 0, moved, 64));
    EXPECT_EQ(std::memcmp(oldCopy, matrix, 64), 0);
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(0), moved, 64), 0);

    // Past the buffer's end: nothing written, the next buffer keeps its bytes.
    const uint8_t sixteen[16] = {};
    // 56 + 16 = 72 passes the end at 64. The write is refused whole rather than cut to the 8 bytes
    // that would fit.
    EXPECT_FALSE(Buffers().WriteConstantBuffer(0, 56, sixteen, 16));
    // Float 12 is byte 48, so this compares the buffer's last 16 bytes. A write cut to fit would
    // have zeroed bytes 56 to 63, which hold 7 and 1.
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(0) + 48, moved + 12, 16), 0);
    EXPECT_EQ(Buffers().ContentsOf(1)[0], sixtyFive[0]);
}

// A remap swaps a buffer's key and size in place. Indices stay the same, but offsets may move, so
// the bytes have to be carried from the old layout to the new one.
TEST_F(MetalConstantBuffersTest, RemappedBuffersTakeTheirNewSizeAndKeepTheirBytes)
{
    // The upper 32 bits of these keys hold the size and the lower ones the name. The remap is
    // given keys alone, and buffer 0 still ends up with 96 bytes, the upper half of the new key.
    const uint64_t small = (uint64_t(32) << 32) | 5, large = (uint64_t(96) << 32) | 5;
    Buffers().AddConstantBuffer(small, 32, false, 1, 0);
    Buffers().AddConstantBuffer(7, 16, false, 1, 1);
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Buffers().WriteConstantBuffer(0, 16, bytes, 16);
    Buffers().WriteConstantBuffer(1, 0, bytes, 16);
    // No buffer has key 99, so the second pair must pass without effect.
    const uint64_t from[2] = {small, 99}, to[2] = {large, 100};
    m_Device->RemapConstantBuffers(from, to, 2, 4);
    EXPECT_EQ(Buffers().FindConstantBuffer(small), -1);
    ASSERT_EQ(Buffers().FindConstantBuffer(large), 0);
    EXPECT_EQ(Buffers().GetBuffer(0).size, 96u);
    // The remap only marks the layout as stale. The next write performs it, which is why the
    // offset of buffer 1 is checked after that write.
    EXPECT_EQ(Buffers().GetPool(0).state, uint32_t(ConstantBufferPool::kLayoutNeeded));
    EXPECT_TRUE(Buffers().WriteConstantBuffer(0, 80, bytes, 16));  // past the old end, inside the new one
    // Buffer 0 now ends at 96, which rounds up to 128. With its old 32 bytes the neighbour began
    // at 64.
    EXPECT_EQ(Buffers().GetBuffer(1).offset, 128);
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(0) + 16, bytes, 16), 0);
    // Buffer 1 kept its size but moved from 64 to 128; its bytes must have moved along with it.
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(1), bytes, 16), 0);
}

// Saved contents are raw pool bytes without keys. They can go back only into a pool of equal size,
// and they make sense only if the same buffers were added in the same order.
TEST_F(MetalConstantBuffersTest, SavedContentsComeBackAfterOtherProgramsDrew)
{
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Buffers().AddConstantBuffer(1, 16, false, 1, 0);
    Buffers().AddConstantBuffer(2, 48, false, 2, 0);
    Buffers().WriteConstantBuffer(1, 32, bytes, 16);
    // The saved bytes must not depend on the manager's current buffers, since Reset drops those
    // and the result is used twice afterwards.
    const MetalConstantBufferManager::SavedContents saved = Buffers().SaveContents();

    // Other programs (a clear quad) with a pool of another size; then the first programs again.
    Buffers().Reset();
    Buffers().AddConstantBuffer(3, 16, false, 1, 0);
    Buffers().WriteConstantBuffer(0, 0, bytes, 16);
    Buffers().RestoreContents(saved);
    EXPECT_EQ(Buffers().ContentsOf(0)[0], 1);  // sizes differ: left alone
    Buffers().Reset();
    Buffers().AddConstantBuffer(1, 16, false, 1, 0);
    Buffers().AddConstantBuffer(2, 48, false, 2, 0);
    Buffers().RestoreContents(saved);
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(1) + 32, bytes, 16), 0);
    // Restoring counts as writing: the pool is left in the written state, not in the bound one.
    EXPECT_EQ(Buffers().GetPool(0).state, uint32_t(ConstantBufferPool::kWritten));
}

// The draw information is four 32-bit words in a pool of its own, number 4. Asking for 5 and 0
// stores {5, 1, 0, 0}: the instance count of 0 is raised to 1 and the rest stays zero.
TEST_F(MetalConstantBuffersTest, DrawCallInformationCountsAtLeastOneInstance)
{
    Buffers().AddConstantBuffer(MetalDrawCallInfoKey(), 16, false, 1, 4);
    ASSERT_EQ(Buffers().GetDrawCallInfoIndex(), 0);
    EXPECT_EQ(Buffers().GetBuffer(0).pool, 4);
    Buffers().SetDrawCallInfo(5, 0, Bindings());
    uint32_t info[4];
    std::memcpy(info, Buffers().ContentsOf(0), 16);
    EXPECT_EQ(std::vector<uint32_t>(info, info + 4), (std::vector<uint32_t> {5, 1, 0, 0}));
    // No BindDirtyConstantBuffers call is needed here. SetDrawCallInfo takes the bindings and
    // binds its pool at once, at stage 1 and slot 4 as given when the buffer was added.
    EXPECT_EQ(Buffers().GetPool(4).state, uint32_t(ConstantBufferPool::kBound));
    EXPECT_NE(Bindings().BufferAt(1, 4), nullptr);
}

// Changed slots are sent as one range from the lowest to the highest, with unchanged slots between
// them included. A single changed slot takes a shorter call, and which one depends on the
// offset-only capability.
TEST_F(MetalConstantBuffersTest, BindingsFlushInOneCallPerStage)
{
    struct Case
    {
        const char* name;
        bool offsetOnly;
        std::vector<std::pair<int32_t, uint64_t>> second;  // (slot, offset) set after a first flush of slots 2 and 5
        const char* method;
        std::vector<uint64_t> arguments;
    };
    // In the first case slots 3 and 6 change, so the range starts at 3 and has length 4: offset 0
    // for slot 3, 0 for the unset slot 4, 0 for slot 5 from the first flush, 64 for slot 6. The
    // others move slot 5 to offset 128 in the same buffer.
    const Case cases[] = {
        {"several slots", true, {{3, 0}, {6, 64}}, "setVertexBuffers:offsets:withRange:", {3, 4, 0, 0, 0, 64}},
        {"new offset, probed", true, {{5, 128}}, "setVertexBufferOffset:atIndex:", {128, 5}},
        {"new offset, not probed", false, {{5, 128}}, "setVertexBuffer:offset:atIndex:", {128, 5}},
    };
    std::shared_ptr<MTLBuffer> buffer = m_MTLDevice.NewBuffer(1024, MTLResourceStorageModeShared);
    for (const Case& item : cases)
    {
        GetGraphicsCaps().metal[kMetalCapsOffsetOnlyRebinding] = item.offsetOnly;
        // Each case starts from empty bindings; otherwise slots left by the previous case would
        // change the range of the first flush.
        Bindings().Reset();
        Bindings().SetBuffer(1, 2, buffer, 0, false);
        Bindings().SetBuffer(1, 5, buffer, 0, false);
        Bindings().Flush(1, 2);
        ASSERT_EQ(Render().Calls().back().method, "setVertexBuffers:offsets:withRange:") << item.name;
        // Slots 2 and 5 give start 2 and length 4, followed by four zero offsets. Slots 3 and 4
        // are covered though nothing was set there.
        EXPECT_EQ(Render().Calls().back().arguments, (std::vector<uint64_t> {2, 4, 0, 0, 0, 0})) << item.name;
        const size_t before = Render().Calls().size();
        for (const auto& [slot, offset] : item.second)
            Bindings().SetBuffer(1, slot, buffer, offset, false);
        Bindings().Flush(1, 2);
        ASSERT_EQ(Render().Calls().size(), before + 1) << item.name;
        EXPECT_EQ(Render().Calls().back().method, item.method) << item.name;
        EXPECT_EQ(Render().Calls().back().arguments, item.arguments) << item.name;
        // A flush must clear the change set, or the next one would send the same slots again.
        EXPECT_TRUE(Bindings().BindingChanges(1).IsEmpty()) << item.name;
    }
}

// A fragment program with one constant buffer of 32 bytes: a float4 at 0, a bool at 16, a half2 at
// 20, a 16-bit integer at 24, and a float4 at 28 that passes the end.
struct ParameterFixture
{
    // Builds the value descriptions and the matching byte stream, which must agree: the low half
    // of each record's first word is the position of the value in `values`, so reordering one side
    // means reordering the other.
    ParameterFixture()
    {
        ConstantBuffer buffer;
        buffer.nameId = 77;
        buffer.size = 32;
        buffer.bindIndex = 1;
        buffer.values.push_back({10, 0, 0, kShaderParamFloat, 1, 4, 0});
        buffer.values.push_back({11, 16, 0, kShaderParamBool, 1, 1, 0});
        buffer.values.push_back({12, 20, 0, kShaderParamHalf, 1, 2, 0});
        buffer.values.push_back({13, 24, 0, 4, 1, 1, 0});
        // 28 + 16 = 44 passes the buffer's 32 bytes, which makes this the value to be skipped.
        buffer.values.push_back({14, 28, 0, kShaderParamFloat, 1, 4, 0});
        parameters.constantBuffers.push_back(buffer);
        // Appends the lowest byte first, so the stream reads back as native 32-bit words on a
        // little-endian machine.
        const auto word = [this](uint32_t value) {
            for (int i = 0; i < 4; ++i)
                blob.push_back(uint8_t(value >> (8 * i)));
        };
        const auto floats = [&](std::vector<float> values) {
            for (float value : values)
            {
                uint32_t bits;
                // Copies the bit pattern; a cast would convert 1.5 to 1 and lose the value.
                std::memcpy(&bits, &value, 4);
                word(bits);
            }
        };
        word(0xFFFF);  // no global values
        word((1u << 16) | 0);
        floats({1, 2, 3, 4});
        word((1u << 16) | 1);
        floats({7});
        word((1u << 16) | 2);
        // Only the first two floats belong to the half2. The reader still has to step over all
        // four, or it would take 99 for the next record's header.
        floats({1, -2, 99, 99});
        word((1u << 16) | 3);
        floats({-3.5f});
        word((1u << 16) | 4);
        floats({5, 6, 7, 8});
        // Closes the list of this buffer's values, as the same word at the start closed the empty
        // global list.
        word(0xFFFF);
        word(0);           // textures
        word(0xFFFFFFFF);  // buffers
        word(0);           // samplers
    }

    GpuProgramParameters parameters;
    dynamic_array<uint8_t> blob{kMemTempAlloc};
};

// Applies the fixture's values to a real program object and checks the converted bytes, the
// skipped value and the number of log messages.
TEST_F(MetalConstantBuffersTest, ProgramValuesConvertAndOverflowingValuesAreSkippedOnce)
{
    ParameterFixture fixture;
    const char* source = "fragment half4 fs_main() { return 1; }\n";
    std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::Create(kGpuProgramMetalFragment, dynamic_array<uint8_t>(kMemTempAlloc)));
    program->CreateFromSource(kGpuProgramMetalFragment, "fs_main", source, std::strlen(source));
    ASSERT_TRUE(program->IsSupported());
    // The warning quotes the program's name, so it has to be set before the parameters are
    // applied.
    program->SetName("Values");

    // The next buffer of the pool sits right after this one: the overflow would land in it.
    Buffers().AddConstantBuffer(fixture.parameters.constantBuffers[0].GetKey(), 32, false, 2, 1);
    Buffers().AddConstantBuffer(999, 64, false, 2, 2);
    const uint8_t marker[16] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    Buffers().WriteConstantBuffer(1, 0, marker, 16);
    LogRecorder log;
    program->ApplyParameters(fixture.parameters, fixture.blob.data(), Buffers(), *m_Device);
    // The second pass meets the same overflowing value again; the single log entry expected below
    // shows that it is reported once, not on each apply.
    program->ApplyParameters(fixture.parameters, fixture.blob.data(), Buffers(), *m_Device);

    const uint8_t* bytes = Buffers().ContentsOf(0);
    float vector[4];
    std::memcpy(vector, bytes, 16);
    EXPECT_EQ(std::vector<float>(vector, vector + 4), (std::vector<float> {1, 2, 3, 4}));
    // The source value is 7: any nonzero float becomes exactly 1 in a bool.
    EXPECT_EQ(bytes[16], 1);
    EXPECT_EQ(bytes[17], 0);  // one byte only
    // As halves, 1 is 0x3C00 and -2 is 0xC000, each stored with its low byte first.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 20, bytes + 24), (std::vector<uint8_t> {0x00, 0x3C, 0x00, 0xC0}));
    // -3.5 becomes -3, cut toward zero, which is 0xFFFD in 16 bits. Rounding down would give -4,
    // or 0xFFFC.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 24, bytes + 26), (std::vector<uint8_t> {0xFD, 0xFF}));
    EXPECT_EQ(std::memcmp(Buffers().ContentsOf(1), marker, 16), 0);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].message.find("passes the end of its 32-byte constant buffer in program 'Values'"), std::string::npos) << log.entries[0].message;
}

// The eye index and stereo globals the bound programs read.
int32_t StereoEyeIndexIn(MetalConstantBufferManager& buffers)
{
    int32_t index = -1;
    std::memcpy(&index, buffers.ContentsOf(buffers.GetStereoEyeIndexIndex()), sizeof(index));
    return index;
}

// Compares the program's stereo globals with one of the device's blocks over the full block size.
// The globals buffer must have been added first, since its index is used unchecked.
bool StereoGlobalsHold(GfxDeviceMetal& device, int32_t block)
{
    const uint8_t* globals = device.GetConstantBuffers().ContentsOf(device.GetConstantBuffers().GetStereoGlobalsIndex());
    return std::memcmp(globals, device.GetStereoDeviceState().GetConstantBlock(block), StereoDeviceState::kBlockSize) == 0;
}

TEST_F(MetalConstantBuffersTest, StereoEyeActivationCopiesTheEyesBlockAndIndexIntoTheProgramsBuffers)
{
    // The device bound itself as the stereo back end and left stereo off.
    EXPECT_EQ(m_Device->GetStereoDeviceState().impl, static_cast<ISinglePassStereoImpl*>(m_Device));
    // Eye 2 is the value for stereo off; 0 and 1 are the two eyes.
    EXPECT_EQ(m_Device->GetStereoDeviceState().GetCurrentEye(), 2);

    // Activation copies into buffers the programs declared, so both are added before any eye is
    // activated, and the checks below make sure they were recognised by key.
    Buffers().AddConstantBuffer(MetalStereoGlobalsKey(), StereoDeviceState::kBlockSize, false, 1, 3);
    Buffers().AddConstantBuffer(MetalStereoEyeIndexKey(), 16, false, 1, 4);
    ASSERT_GE(Buffers().GetStereoGlobalsIndex(), 0);
    ASSERT_GE(Buffers().GetStereoEyeIndexIndex(), 0);
    Matrix4x4f view, cameraToWorld;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    cameraToWorld.SetTranslate(Vector3f(-1.0f, -2.0f, -3.0f));
    m_Device->SetStereoMatrix(1, kBuiltinMatrixView, view);
    m_Device->SetStereoMatrix(1, 5, cameraToWorld);
    m_Device->SetStereoMatrix(2, kBuiltinMatrixView, cameraToWorld);
    // The mono setters keep the shared block's view and view-projection.
    m_Device->SetViewMatrix(view);
    const uint8_t* shared = m_Device->GetStereoDeviceState().GetConstantBlock(0);
    // The setter is compared with the device's own matrices, read back after the call. In the
    // block the view starts at byte 128 and the view-projection at byte 384.
    EXPECT_EQ(std::memcmp(shared + 128, m_Device->GetViewMatrix().m_Data, 64), 0);
    EXPECT_EQ(std::memcmp(shared + 384, m_Device->GetBuiltinParamValues().matrices[kBuiltinMatrixViewProjection].m_Data, 64), 0);

    struct Case
    {
        int32_t eye;
        int32_t block;
        int32_t index;
    };
    // Eyes 0 and 1 share block 1 and differ only in the index; eye 2 uses block 0 with index 0.
    // The order makes the block change at every step after the first, so a skipped copy cannot
    // pass unnoticed.
    const Case cases[] = {{1, 1, 1}, {2, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases)
    {
        m_Device->ActivateEyeConstants(c.eye, false);
        EXPECT_EQ(StereoEyeIndexIn(Buffers()), c.index) << c.eye;
        EXPECT_TRUE(StereoGlobalsHold(*m_Device, c.block)) << c.eye;
    }
    // The index alone leaves the globals as they were.
    m_Device->ActivateEyeConstants(1, true);
    EXPECT_EQ(StereoEyeIndexIn(Buffers()), 1);
    EXPECT_TRUE(StereoGlobalsHold(*m_Device, 1));
    // The telling case: a full activation of eye 2 would bring in block 0, so finding block 1
    // afterwards proves that only the index was written.
    m_Device->ActivateEyeConstants(2, true);
    EXPECT_EQ(StereoEyeIndexIn(Buffers()), 0);
    EXPECT_TRUE(StereoGlobalsHold(*m_Device, 1));
}

}
