/*
 * Checks the pipeline states made from a PipeKey by reading back the descriptor that each state
 * keeps. The fixture supplies a device, a vertex and a fragment program, a two-stream declaration
 * and a key that joins them; each test changes a few key fields and compares the result. Most
 * tests go through the vertex program's GetPipelineState, which keeps states per key, so they can
 * also count compiles. The blending test calls CreateMetalRenderPipelineState directly.
 */
#include "Runtime/GfxDevice/metal/State/MetalPipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLRenderPipeline.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Resources/MetalVertexDeclaration.h"
#include "Runtime/GfxDevice/metal/State/MetalStateObjectCaches.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// One source with several entry points, each with a different set of stage inputs: vs_main reads
// attributes 0 and 4, vs_only_position just 0, vs_procedural 2, vs_bare none, and vs_patch two
// control-point inputs and one per patch. The attribute numbers must agree with those set in
// Program() and expected in the tests.
const char* kPipelineVertex = R"(
struct In { float3 position [[attribute(0)]]; float2 uv [[attribute(4)]]; };
vertex float4 vs_main(In in [[stage_in]]) { return float4(in.position, 1); }
vertex float4 vs_position(float3 position [[attribute(0)]]) { return 0; }
struct Position { float3 position [[attribute(0)]]; };
vertex float4 vs_only_position(Position in [[stage_in]]) { return 0; }
struct Procedural { float4 constantColor [[attribute(2)]]; };
vertex float4 vs_procedural(Procedural in [[stage_in]], uint id [[vertex_id]]) { return in.constantColor; }
vertex float4 vs_bare(uint id [[vertex_id]]) { return 0; }
struct ControlPoint { float4 position [[attribute(0)]]; half2 uv [[attribute(1)]]; };
struct PatchIn { patch_control_point<ControlPoint> points; float factor [[attribute(2)]]; };
[[patch(triangle, 3)]] vertex float4 vs_patch(PatchIn in [[stage_in]]) { return 0; }
)";
const char* kPipelineFragment = "fragment half4 fs_main() { return 1; }\n";

struct MetalPipelineTest : testing::Test
{
    // The fixture's members are constructed before this runs, so the first vertex and fragment
    // programs are created before the fixture sets the device.
    void SetUp() override { SetMetalDevice(&device); }
    void TearDown() override { SetMetalDevice(nullptr); }

    // Builds a program from source and fills the channel tables by hand: all channels are allowed
    // by the mask, but just channel 0 (attribute 0) and channel 3 (attribute 4) have an index. The
    // others get -1, which the layout code skips.
    std::unique_ptr<GpuProgramMetal> Program(int32_t type, const char* source, const char* entry)
    {
        std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::Create(type, dynamic_array<uint8_t>(kMemTempAlloc)));
        program->CreateFromSource(type, entry, source, std::strlen(source));
        program->channelMask = -1;
        for (int32_t channel = 0; channel < kGpuProgramAttributeCount; ++channel)
            program->attributeIndices[channel] = channel == 0 ? 0 : channel == 3 ? 4 : -1;
        return program;
    }

    // Channel 0 a float3 position in stream 0, channel 3 a float2 in stream 1.
    VertexDeclarationMetal Declaration() const
    {
        VertexChannelsInfo channels;
        // Zeroed first, so that the channels not set below hold no stray values.
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = {0, 0, 0, 3};
        channels.channels[3] = {1, 0, 0, 2};
        return VertexDeclarationMetal(channels);
    }

    // A set with RGBA8 in the first colorCount slots and a 32-bit float depth format, without
    // stencil. The count must not exceed the 8 slots.
    MetalAttachmentFormatSet Formats(uint8_t colorCount = 1, uint8_t samples = 1) const
    {
        MetalAttachmentFormatSet formats;
        for (uint8_t i = 0; i < colorCount; ++i)
            formats.colorFormats[i] = MTLPixelFormatRGBA8Unorm;
        formats.colorCount = colorCount;
        formats.depthFormat = MTLPixelFormatDepth32Float;
        formats.sampleCount = samples;
        return formats;
    }

    // Declared before the programs, hence destroyed after them and the pipeline states they keep.
    MTLDevice device;
    MetalStateObjectCaches states;
    std::unique_ptr<GpuProgramMetal> vertex = Program(kGpuProgramMetalVertex, kPipelineVertex, "vs_main");
    std::unique_ptr<GpuProgramMetal> fragment = Program(kGpuProgramMetalFragment, kPipelineFragment, "fs_main");
    VertexDeclarationMetal declaration = Declaration();

    // Reads the current vertex and fragment pointers, so a test that replaces a program must do so
    // before asking for a key.
    metal::PipeKey Key()
    {
        // The members add up to exactly 56 bytes with the filler, so the defaults set every byte
        // and two such keys can be compared raw.
        metal::PipeKey key;
        key.vertexProgram = vertex.get();
        key.fragmentProgram = fragment.get();
        key.vertexDeclaration = &declaration;
        // The cache returns one pointer for equal descriptions, so repeated calls give equal keys.
        key.blendState = states.GetBlendState(BlendStateDesc());
        // The position takes 12 of these 20 bytes; the uv fills all 8 of stream 1. Streams 2 and 3
        // keep 255, not bound.
        key.streamStrides[0] = 20;
        key.streamStrides[1] = 8;
        return key;
    }
};

// Asks for one key under two remaps and expects two states, each with its own fragment source, and
// no further compile when the second key is repeated.
TEST_F(MetalPipelineTest, KeysDifferingInTheRemapGetTheirOwnStatesAndFragmentFunctions)
{
    metal::PipeKey key = Key();
    const std::shared_ptr<MTLRenderPipelineState> identity = vertex->GetPipelineState(key, Formats());
    ASSERT_NE(identity, nullptr);
    // Differs from the identity in entries 0 and 1 of the low word: entry 0 goes from 7 to 0 and
    // entry 1 from 6 to 1. The high word is unchanged.
    key.remapKey = 0x0123456701234510ull;
    const std::shared_ptr<MTLRenderPipelineState> remapped = vertex->GetPipelineState(key, Formats());
    ASSERT_NE(remapped, nullptr);
    EXPECT_NE(remapped, identity);
    EXPECT_NE(remapped->Descriptor().fragmentFunction->LibrarySource(), identity->Descriptor().fragmentFunction->LibrarySource());
    EXPECT_EQ(fragment->GetFunctionCount(), 2u);
    // The repeated key must give back the same object, so both counts below stay at 2.
    EXPECT_EQ(vertex->GetPipelineState(key, Formats()), remapped);
    EXPECT_EQ(vertex->GetPipelineStateCount(), 2u);
    EXPECT_EQ(device.RenderPipelineCompileCount(), 2u);
}

// Runs a table of entry points, strides and first buffer indices through the layout code and
// compares the layouts of streams 0 and 1, plus the attributes where there is a declaration.
TEST_F(MetalPipelineTest, VertexLayoutsFollowTheDeclarationAndStreamStrides)
{
    struct Case
    {
        const char* entry;
        bool declaration;
        uint8_t strides[2];
        uint16_t firstBuffer;
        // Expected layouts at firstBuffer and firstBuffer + 1: stride (0 none), step function, step rate.
        uint64_t layout[2][3];
    };
    // In the second row the first buffer is 2, so stream 1 lands in buffer 3, and its stride 0
    // turns into a constant 16-byte layout. The two rows without a declaration take their layout
    // from the function: vs_procedural has one attribute and gets the constant buffer, vs_bare has
    // none and gets nothing.
    const Case cases[] = {
        {"vs_main", true, {20, 8}, 0, {{20, MTLVertexStepFunctionPerVertex, 1}, {8, MTLVertexStepFunctionPerVertex, 1}}},
        {"vs_main", true, {20, 0}, 2, {{20, MTLVertexStepFunctionPerVertex, 1}, {16, MTLVertexStepFunctionConstant, 0}}},
        // A stream that is not bound gets no layout, though an attribute points at it.
        {"vs_only_position", true, {12, 255}, 1, {{12, MTLVertexStepFunctionPerVertex, 1}, {0, 0, 0}}},
        {"vs_procedural", false, {255, 255}, 0, {{16, MTLVertexStepFunctionConstant, 0}, {0, 0, 0}}},
        {"vs_bare", false, {255, 255}, 0, {{0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& item : cases)
    {
        // Replaced before Key() is called, as the key takes the pointer of the current program.
        vertex = Program(kGpuProgramMetalVertex, kPipelineVertex, item.entry);
        metal::PipeKey key = Key();
        key.vertexDeclaration = item.declaration ? &declaration : nullptr;
        key.streamStrides[0] = item.strides[0];
        key.streamStrides[1] = item.strides[1];
        key.firstVertexBufferIndex = item.firstBuffer;
        const std::shared_ptr<MTLRenderPipelineState> state = vertex->GetPipelineState(key, Formats());
        ASSERT_NE(state, nullptr) << item.entry << " " << device.LastError();
        const MTLVertexDescriptor& layout = state->Descriptor().vertexDescriptor;
        for (int s = 0; s < 2; ++s)
        {
            const MTLVertexBufferLayoutDescriptor& made = layout.layouts[item.firstBuffer + s];
            EXPECT_EQ(made.stride, item.layout[s][0]) << item.entry << " stream " << s;
            // Stride 0 stands for no layout, so there is no step function or rate to compare.
            if (item.layout[s][0] == 0)
                continue;
            EXPECT_EQ(made.stepFunction, item.layout[s][1]) << item.entry << " stream " << s;
            EXPECT_EQ(made.stepRate, item.layout[s][2]) << item.entry << " stream " << s;
        }
        if (item.declaration)
        {
            // The attributes come from the declaration and the index table, so attribute 4 is
            // expected even for vs_only_position, which does not read it.
            EXPECT_EQ(layout.attributes[0].format, uint32_t(MTLVertexFormatFloat3)) << item.entry;
            EXPECT_EQ(layout.attributes[4].format, uint32_t(MTLVertexFormatFloat2)) << item.entry;
            EXPECT_EQ(layout.attributes[4].bufferIndex, item.firstBuffer + 1u) << item.entry;
        }
    }
    // The constant layout for vs_procedural relies on the function reporting its input; here that
    // input is a float4, which fills the 16 bytes.
    EXPECT_EQ(Program(kGpuProgramMetalVertex, kPipelineVertex, "vs_procedural")
                  ->GetFunction(kMetalIdentityRemapKey)->VertexAttributes()[0].attributeType, uint32_t(MTLDataTypeFloat4));
}

// Runs blend descriptions against attachment formats and sample counts. The states are created
// directly because the formats change while the key's formatSetId stays 0, so a lookup by key
// could not tell the cases apart.
TEST_F(MetalPipelineTest, BlendRecordsBecomeAttachmentBlending)
{
    BlendStateDesc premultiplied;
    // Fields run write mask, source and destination factor, the same pair for alpha, the two
    // operations, filler. Target 0 is One and OneMinusSourceAlpha with Add.
    premultiplied.targets[0] = {15, 1, 10, 1, 10, 0, 0, 0};
    // SourceAlpha and Zero, with operation 4 (Max) for colour and 3 (Min) for alpha. It has an
    // effect just where separateTargets is set.
    premultiplied.targets[1] = {15, 5, 0, 5, 0, 4, 3, 0};
    BlendStateDesc separate = premultiplied;
    separate.separateTargets = 1;
    BlendStateDesc colorOnly;
    colorOnly.targets[0].writeMask = 7;
    BlendStateDesc toMask = premultiplied;
    toMask.alphaToMask = 1;
    struct Case
    {
        const char* name;
        const BlendStateDesc* blend;
        MetalAttachmentFormatSet formats;
        bool enabled[4];
        uint32_t sourceRGB[4];
        uint32_t writeMask;
        bool alphaToCoverage;
        const char* message;
    };
    MetalAttachmentFormatSet four = Formats(4);
    MetalAttachmentFormatSet integer = Formats();
    integer.colorFormats[0] = MTLPixelFormatR32Uint;
    // The same two records give different results for four attachments: shared, all four blend
    // like target 0; separate, attachment 1 takes SourceAlpha, while 2 and 3 find default targets
    // and stay without blending. Alpha to mask shows up with four samples but not with one.
    const Case cases[] = {
        {"defaults", nullptr, Formats(), {false}, {MTLBlendFactorOne}, 15, false, nullptr},
        {"four like target 0", &premultiplied, four, {true, true, true, true},
            {MTLBlendFactorOne, MTLBlendFactorOne, MTLBlendFactorOne, MTLBlendFactorOne}, 15, false, nullptr},
        {"separate targets", &separate, four, {true, true, false, false},
            {MTLBlendFactorOne, MTLBlendFactorSourceAlpha, MTLBlendFactorOne, MTLBlendFactorOne}, 15, false, nullptr},
        {"write mask 7", &colorOnly, Formats(), {true}, {MTLBlendFactorOne}, 7, false, nullptr},
        {"integer format", &premultiplied, integer, {false}, {MTLBlendFactorOne}, 15, false, "Metal: Blending not supported for format 53\n"},
        {"alpha to mask, one sample", &toMask, Formats(1, 1), {true}, {MTLBlendFactorOne}, 15, false, nullptr},
        {"alpha to mask, four samples", &toMask, Formats(1, 4), {true}, {MTLBlendFactorOne}, 15, true, nullptr},
    };
    for (const Case& item : cases)
    {
        // Made anew for each case, so the expected message has to come from that case's own
        // creation.
        ConsoleCapture console;
        metal::PipeKey key = Key();
        key.blendState = item.blend != nullptr ? states.GetBlendState(*item.blend) : states.GetBlendState(BlendStateDesc());
        const std::shared_ptr<MTLRenderPipelineState> state = CreateMetalRenderPipelineState(device, key, item.formats);
        ASSERT_NE(state, nullptr) << item.name << " " << device.LastError();
        const MTLRenderPipelineDescriptor& made = state->Descriptor();
        // Runs to the case's colour count, so the unset entries of the expected arrays are not
        // read for the smaller sets.
        for (int i = 0; i < item.formats.colorCount; ++i)
        {
            EXPECT_EQ(made.colorAttachments[i].blendingEnabled, item.enabled[i]) << item.name << " " << i;
            EXPECT_EQ(made.colorAttachments[i].sourceRGBBlendFactor, item.sourceRGB[i]) << item.name << " " << i;
        }
        EXPECT_EQ(made.colorAttachments[0].writeMask, item.writeMask) << item.name;
        EXPECT_EQ(made.alphaToCoverageEnabled, item.alphaToCoverage) << item.name;
        EXPECT_EQ(made.sampleCount, item.formats.sampleCount) << item.name;
        if (item.message != nullptr)
        {
            EXPECT_TRUE(console.Contains(item.message)) << item.name << ": " << console.Text();
        }
    }
    metal::PipeKey key = Key();
    key.blendState = states.GetBlendState(premultiplied);
    // Copied by value, since the state is a temporary that may be gone at the end of this
    // statement.
    const MTLRenderPipelineColorAttachmentDescriptor made = CreateMetalRenderPipelineState(device, key, Formats())->Descriptor().colorAttachments[0];
    EXPECT_EQ(made.destinationRGBBlendFactor, uint32_t(MTLBlendFactorOneMinusSourceAlpha));
    EXPECT_EQ(made.rgbBlendOperation, uint32_t(MTLBlendOperationAdd));
    key.blendState = states.GetBlendState(separate);
    // Two colour attachments are needed here, as target 1 is used by attachment 1 alone.
    const MTLRenderPipelineColorAttachmentDescriptor second = CreateMetalRenderPipelineState(device, key, Formats(2))->Descriptor().colorAttachments[1];
    EXPECT_EQ(second.rgbBlendOperation, uint32_t(MTLBlendOperationMax));
    EXPECT_EQ(second.alphaBlendOperation, uint32_t(MTLBlendOperationMin));
    // 35 lies above Max, the largest operation, and so falls back to Add.
    EXPECT_EQ(MetalBlendOperation(35), uint32_t(MTLBlendOperationAdd));
}

// Two ways to get null: the device refuses the descriptor, or a program is missing. The first is
// remembered, so a second request does not compile again.
TEST_F(MetalPipelineTest, FailuresAreCachedAsNullWithTheirMessage)
{
    ConsoleCapture console;
    // The name appears in the printed message, which is matched below.
    vertex->SetName("Hidden/Broken");
    metal::PipeKey key = Key();
    key.streamStrides[1] = 255;  // vs_main reads the uv stream, which has no layout then
    EXPECT_EQ(vertex->GetPipelineState(key, Formats()), nullptr);
    EXPECT_EQ(vertex->GetPipelineState(key, Formats()), nullptr);
    // One compile for two requests shows that the null result was kept.
    EXPECT_EQ(device.RenderPipelineCompileCount(), 1u);
    // The text joins the program's name, the error's description and, on a new line, its reason.
    // Buffer 1 is the first buffer index 0 plus stream 1.
    EXPECT_TRUE(console.Contains("Metal: Error creating pipeline state (Hidden/Broken): Render pipeline state creation failed\nVertex buffer 1"))
        << console.Text();

    // A fresh key brings back stride 8, so the missing fragment program is the one thing wrong
    // with it.
    key = Key();
    key.fragmentProgram = nullptr;
    EXPECT_EQ(vertex->GetPipelineState(key, Formats()), nullptr);
    // The null check comes before the device is asked, so the count does not move.
    EXPECT_EQ(device.RenderPipelineCompileCount(), 1u);
}

// With a tessellated key the layout comes from the function's patch inputs instead of the
// declaration's channels, and the strides of 20 and 8 from Key() play no part. The declaration
// must still be set, or the constant layout would be used.
TEST_F(MetalPipelineTest, TessellatedKeysLayOutPatchInputsAndCapTheFactor)
{
    // The capabilities are shared by the whole process, so the old value is saved to be put back.
    const bool saved = GetGraphicsCaps().metal[kMetalCapsFeatureSet7];
    GetGraphicsCaps().metal[kMetalCapsFeatureSet7] = true;
    vertex = Program(kGpuProgramMetalVertex, kPipelineVertex, "vs_patch");
    metal::PipeKey key = Key();
    key.tessellated = 1;
    // Control points are then expected in buffer 3 and per-patch data in buffer 4.
    key.firstVertexBufferIndex = 3;
    const std::shared_ptr<MTLRenderPipelineState> state = vertex->GetPipelineState(key, Formats());
    // Restored before the assertion, because a failing ASSERT leaves the test at once and would
    // skip it.
    GetGraphicsCaps().metal[kMetalCapsFeatureSet7] = saved;
    ASSERT_NE(state, nullptr) << device.LastError();
    const MTLRenderPipelineDescriptor& made = state->Descriptor();
    EXPECT_EQ(vertex->GetHeader().tessMaxFactor, 64u);
    // The header's 64 is cut to 16 by the smaller-of-the-two rule.
    EXPECT_EQ(made.maxTessellationFactor, 16u);
    // float4 at 0, half2 at 16: stride 32 (a multiple of 16); the float per patch: stride 4.
    EXPECT_EQ(made.vertexDescriptor.attributes[1].offset, 16u);
    EXPECT_EQ(made.vertexDescriptor.layouts[3].stride, 32u);
    EXPECT_EQ(made.vertexDescriptor.layouts[3].stepFunction, uint32_t(MTLVertexStepFunctionPerPatchControlPoint));
    EXPECT_EQ(made.vertexDescriptor.attributes[2].bufferIndex, 4u);
    EXPECT_EQ(made.vertexDescriptor.layouts[4].stride, 4u);
    EXPECT_EQ(made.vertexDescriptor.layouts[4].stepFunction, uint32_t(MTLVertexStepFunctionPerPatch));
    // Layout creation also wrote the strides into the program, so they are readable here without
    // the descriptor.
    EXPECT_EQ(vertex->controlPointStride, 32);
    EXPECT_EQ(vertex->perPatchStride, 4);
}
}
