/*
 * Tests of pipeline creation and of the render encoder's checks. The fixture compiles a small
 * shader library and offers one descriptor that the device accepts; the tests change single fields
 * of it and look at the error that comes back. A refused descriptor gives a null state and a
 * reason, while a refused encoder call adds a line to the device's validation errors, leaves the
 * encoder's state as it was and is not recorded. The expected lists therefore depend on the order
 * of the calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"

namespace
{
// vs_main takes its inputs from the vertex descriptor, so it needs attributes 0 and 1; vs_bare
// uses the vertex id alone and needs no vertex layout.
const char* kPipelineProgram = R"(
struct Inputs { float3 position [[attribute(0)]]; float2 uv [[attribute(1)]]; };
vertex float4 vs_main(Inputs in [[stage_in]]) { return float4(in.position, 1); }
vertex float4 vs_bare(uint id [[vertex_id]]) { return 0; }
fragment half4 fs_main() { return 1; }
)";

struct MTLRenderPipeline : ::testing::Test
{
    MTLDevice device;
    // Declared after device because members are initialised in the order of their declaration and
    // this one calls it.
    std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(kPipelineProgram, MTLCompileOptions(), nullptr);

    // A descriptor that the device accepts: RGBA8 colour, float depth, both inputs from buffer 0.
    MTLRenderPipelineDescriptor Valid() const
    {
        MTLRenderPipelineDescriptor descriptor;
        descriptor.vertexFunction = library->NewFunctionWithName("vs_main");
        descriptor.fragmentFunction = library->NewFunctionWithName("fs_main");
        descriptor.vertexDescriptor.attributes[0] = {MTLVertexFormatFloat3, 0, 0};
        // The three floats of attribute 0 take 12 bytes, so uv starts at 12.
        descriptor.vertexDescriptor.attributes[1] = {MTLVertexFormatFloat2, 12, 0};
        // 12 bytes of position and 8 of uv make 20.
        descriptor.vertexDescriptor.layouts[0].stride = 20;
        descriptor.colorAttachments[0].pixelFormat = MTLPixelFormatRGBA8Unorm;
        descriptor.depthAttachmentPixelFormat = MTLPixelFormatDepth32Float;
        return descriptor;
    }

    // A 4 x 4 render target; more than one sample also needs the multisample texture type.
    std::shared_ptr<MTLTexture> Texture(uint32_t format, uint64_t samples = 1)
    {
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = format;
        descriptor.width = 4;
        descriptor.height = 4;
        descriptor.sampleCount = samples;
        descriptor.textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        descriptor.usage = MTLTextureUsageRenderTarget;
        return device.NewTexture(descriptor);
    }
};

TEST_F(MTLRenderPipeline, DeviceRefusesDescriptorsThePlatformWould)
{
    // One change to the valid descriptor and a part of the reason the device should give for
    // refusing it.
    struct Case
    {
        const char* name;
        // A std::function because some of the changes capture the fixture to look up another
        // function in the library.
        std::function<void(MTLRenderPipelineDescriptor&)> change;
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        {"valid", [](MTLRenderPipelineDescriptor&) {}, ""},
        {"no fragment function", [](MTLRenderPipelineDescriptor& d) { d.fragmentFunction = nullptr; }, ""},
        {"no vertex function", [](MTLRenderPipelineDescriptor& d) { d.vertexFunction = nullptr; }, "No vertex function"},
        {"fragment as vertex", [&](MTLRenderPipelineDescriptor& d) { d.vertexFunction = library->NewFunctionWithName("fs_main"); }, "not a vertex function"},
        {"vertex as fragment", [&](MTLRenderPipelineDescriptor& d) { d.fragmentFunction = library->NewFunctionWithName("vs_bare"); }, "not a fragment function"},
        {"input left out", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor.attributes[1].format = 0; }, "uv(1) is missing"},
        {"no layout", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor.layouts[0].stride = 0; }, "stride 0"},
        {"odd stride", [](MTLRenderPipelineDescriptor& d) { d.vertexDescriptor.layouts[0].stride = 18; }, "stride 18"},
        {"function without inputs needs no layout", [&](MTLRenderPipelineDescriptor& d) {
             // With both attributes and layouts cleared, this passes only because vs_bare has no
             // stage inputs to be matched.
             d.vertexFunction = library->NewFunctionWithName("vs_bare");
             d.vertexDescriptor = MTLVertexDescriptor();
         }, ""},
        {"compressed colour", [](MTLRenderPipelineDescriptor& d) { d.colorAttachments[1].pixelFormat = MTLPixelFormatPVRTC_RGBA_4BPP; }, "not renderable"},
        {"integer blending", [](MTLRenderPipelineDescriptor& d) {
             // Both lines are needed: the refusal is about blending, which an integer format does
             // not support.
             d.colorAttachments[0].pixelFormat = MTLPixelFormatR32Uint;
             d.colorAttachments[0].blendingEnabled = true;
         }, "cannot blend"},
        {"colour as depth", [](MTLRenderPipelineDescriptor& d) { d.depthAttachmentPixelFormat = MTLPixelFormatRGBA8Unorm; }, "not a depth format"},
        {"depth as stencil", [](MTLRenderPipelineDescriptor& d) { d.stencilAttachmentPixelFormat = MTLPixelFormatDepth32Float; }, "not a stencil format"},
        {"sample count 3", [](MTLRenderPipelineDescriptor& d) { d.sampleCount = 3; }, "Sample count 3"},
    };
    for (const Case& item : cases)
    {
        // Each case starts from a fresh valid descriptor, so the changes do not add up.
        MTLRenderPipelineDescriptor descriptor = Valid();
        item.change(descriptor);
        std::shared_ptr<MTLCompileError> error;
        std::shared_ptr<MTLRenderPipelineState> state = device.NewRenderPipelineState(descriptor, &error);
        // An empty reason marks a case that must succeed: a state is returned, no error is set,
        // and the state holds the descriptor's format.
        if (*item.reason == '\0')
        {
            ASSERT_NE(state, nullptr) << item.name;
            EXPECT_EQ(error, nullptr) << item.name;
            EXPECT_EQ(state->Descriptor().colorAttachments[0].pixelFormat, descriptor.colorAttachments[0].pixelFormat);
            continue;
        }
        EXPECT_EQ(state, nullptr) << item.name;
        // An assertion that stops the test, since the next line reads through the pointer.
        ASSERT_NE(error, nullptr) << item.name;
        // Looks for the reason as a substring, so the rest of the message may change freely.
        EXPECT_NE(error->localizedFailureReason.find(item.reason), std::string::npos) << item.name << ": " << error->localizedFailureReason;
    }
}

// Sends a pass one mismatch after another, then matching state, and compares the collected errors
// and the recorded calls with what each step should leave behind.
TEST_F(MTLRenderPipeline, EncoderChecksPipelinesAndDepthStatesAgainstItsPass)
{
    MTLRenderPassDescriptor pass;
    pass.colorAttachments[0].texture = Texture(MTLPixelFormatRGBA8Unorm);
    pass.depthAttachment.texture = Texture(MTLPixelFormatDepth32Float);
    // Four descriptors that are valid by themselves and differ from the pass in one respect each:
    // colour format, depth format, an additional colour attachment and sample count.
    MTLRenderPipelineDescriptor other = Valid();
    other.colorAttachments[0].pixelFormat = MTLPixelFormatBGRA8Unorm;
    MTLRenderPipelineDescriptor noDepth = Valid();
    noDepth.depthAttachmentPixelFormat = 0;
    MTLRenderPipelineDescriptor extra = Valid();
    extra.colorAttachments[1].pixelFormat = MTLPixelFormatRGBA8Unorm;
    MTLRenderPipelineDescriptor multisampled = Valid();
    multisampled.sampleCount = 4;
    MTLDepthStencilDescriptor writes;
    writes.depthWriteEnabled = true;
    MTLDepthStencilDescriptor stencil;
    // Giving the front face a stencil descriptor is enough to make this a state with stencil,
    // which the pass has no attachment for.
    stencil.frontFaceStencil = MTLStencilDescriptor();
    stencil.label = "DepthState";

    std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> render = buffer->RenderCommandEncoder(pass);
    render->SetRenderPipelineState(device.NewRenderPipelineState(other, nullptr));
    render->SetRenderPipelineState(device.NewRenderPipelineState(noDepth, nullptr));
    render->SetRenderPipelineState(device.NewRenderPipelineState(extra, nullptr));
    render->SetRenderPipelineState(device.NewRenderPipelineState(multisampled, nullptr));
    // Reported as a draw without a pipeline, which shows that none of the four refused pipelines
    // was kept.
    render->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3, 1);
    std::shared_ptr<MTLRenderPipelineState> good = device.NewRenderPipelineState(Valid(), nullptr);
    render->SetRenderPipelineState(good);
    // This state is accepted; the next one is refused and must not replace it.
    render->SetDepthStencilState(device.NewDepthStencilState(writes));
    render->SetDepthStencilState(device.NewDepthStencilState(stencil));
    render->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, 3, 2);
    // 12 bytes hold exactly six 16-bit indices, so the first indexed draw fits and the same draw
    // at offset 2 would end at byte 14.
    std::shared_ptr<MTLBuffer> indices = device.NewBuffer(12, MTLResourceStorageModeShared);
    render->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indices, 0, 1);
    render->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, indices, 2, 1);
    // Three 32-bit indices at offset 2 also run past the end, but the error expected is the one
    // about alignment alone.
    render->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 3, MTLIndexTypeUInt32, indices, 2, 1);
    // The indirect arguments take 16 bytes, more than the 12 of this buffer.
    render->DrawPrimitivesIndirect(MTLPrimitiveTypeTriangle, indices, 0);
    render->DrawPatches(4, 0, 1, nullptr, 0, 1, 0);
    // Changing an offset needs a buffer in the slot already, and slot 3 was never given one.
    render->SetVertexBufferOffset(16, 3);
    render->EndEncoding();

    EXPECT_EQ(render->State().pipeline, good);
    ASSERT_NE(render->State().depthStencil, nullptr);
    // Depth writes are on in the first depth state and not set in the stencil one, so this tells
    // which of them is bound.
    EXPECT_TRUE(render->State().depthStencil->Descriptor().depthWriteEnabled);
    // One line per refused call, in the order of the calls above.
    const std::vector<std::string> expected = {
        "render encoder: setRenderPipelineState: colour attachment 0 pixel format 80 of the pipeline differs from the pass's 70",
        "render encoder: setRenderPipelineState: depth pixel format 0 of the pipeline differs from the pass's 252",
        "render encoder: setRenderPipelineState: colour attachment 1 pixel format 70 of the pipeline differs from the pass's 0",
        "render encoder: setRenderPipelineState: sample count 4 of the pipeline differs from the pass's 1",
        "render encoder: draw without a render pipeline state",
        "render encoder: setDepthStencilState: a state with stencil in a pass without a stencil attachment",
        "render encoder: drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount: reads 12 bytes at 2 of a buffer of 12",
        "render encoder: drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount: offset 2 is not a multiple of 4",
        "render encoder: drawPrimitives:indirectBuffer:indirectBufferOffset: reads 16 bytes at 0 of a buffer of 12",
        "render encoder: drawPatches with a pipeline whose vertex function has no patch type",
        "render encoder: setVertexBufferOffset:atIndex: slot 3 has no buffer",
    };
    EXPECT_EQ(device.ValidationErrors(), expected);
    std::vector<std::string> methods;
    for (const MTLEncodedCall& call : render->Calls())
        methods.push_back(call.method);
    // Four of the calls above were accepted, and just those are recorded.
    const std::vector<std::string> recorded = {"setRenderPipelineState:", "setDepthStencilState:", "drawPrimitives:vertexStart:vertexCount:instanceCount:",
        "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:"};
    EXPECT_EQ(methods, recorded);
}

// Binds ranges of buffers at the top of the slot table and checks the resulting state, including
// that a range which does not fit changes nothing.
TEST_F(MTLRenderPipeline, BufferRangesAndOffsetsUpdateTheEncoderState)
{
    std::shared_ptr<MTLBuffer> a = device.NewBuffer(256, MTLResourceStorageModeShared);
    std::shared_ptr<MTLBuffer> b = device.NewBuffer(256, MTLResourceStorageModeShared);
    std::shared_ptr<MTLCommandBuffer> buffer = device.NewCommandQueue()->CommandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> render = buffer->RenderCommandEncoder();
    // The null in the middle leaves its slot empty without ending the range.
    const std::shared_ptr<MTLBuffer> buffers[3] = {a, nullptr, b};
    const uint64_t offsets[3] = {64, 0, 128};
    render->SetVertexBuffers(buffers, offsets, 28, 3);  // slots 28 to 30
    render->SetFragmentBuffers(buffers, offsets, 29, 3);  // 31 is past the last slot
    // Replaces the offset 128 that slot 30 got from the range and keeps its buffer.
    render->SetVertexBufferOffset(192, 30);
    render->SetCullMode(MTLCullModeFront);
    render->SetFrontFacingWinding(MTLWindingCounterClockwise);
    // The arguments are bias, slope scale and clamp, so the -2 is the slope scale checked below.
    render->SetDepthBias(-1.0f, -2.0f, 0.0f);
    render->SetStencilReferenceValue(7);
    render->EndEncoding();
    const MTLRenderEncoderState& state = render->State();
    EXPECT_EQ(state.vertexBuffers[28], a);
    EXPECT_EQ(state.vertexBuffers[29], nullptr);
    EXPECT_EQ(state.vertexBuffers[30], b);
    EXPECT_EQ(state.vertexBufferOffsets[28], 64u);
    EXPECT_EQ(state.vertexBufferOffsets[30], 192u);
    // Slot 29 would hold the first buffer if the refused range had been applied as far as it fits.
    EXPECT_EQ(state.fragmentBuffers[29], nullptr);
    EXPECT_EQ(state.cullMode, uint32_t(MTLCullModeFront));
    EXPECT_EQ(state.frontFacingWinding, uint32_t(MTLWindingCounterClockwise));
    EXPECT_EQ(state.depthSlopeScale, -2.0f);
    EXPECT_EQ(state.frontStencilReference, 7u);
    EXPECT_EQ(device.ValidationErrors(), (std::vector<std::string> {"render encoder: setFragmentBuffers:offsets:withRange: buffer range 29+3 is above 30"}));
    ASSERT_GE(render->Calls().size(), 2u);
    // A range is recorded as its first slot, its count and then the offset of each entry.
    EXPECT_EQ(render->Calls()[0].arguments, (std::vector<uint64_t> {28, 3, 64, 0, 128}));
    // The second recorded call is the offset change, so the refused fragment range left no record.
    EXPECT_EQ(render->Calls()[1].method, "setVertexBufferOffset:atIndex:");
}
}
