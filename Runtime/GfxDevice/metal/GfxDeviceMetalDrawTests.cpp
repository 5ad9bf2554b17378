/*
 * Drives a Metal graphics device through draws, clears and pass changes, and checks the calls its
 * encoders recorded and the frame statistics rather than rendered pixels. The tests share one
 * fixture that makes the device, a vertex and a fragment program, 4 by 4 colour and depth
 * surfaces, and one vertex and one index buffer, then opens a pass with depth. A typical test
 * binds both programs, sets some state, draws, and searches the current render encoder's call list
 * by method name. Without both programs bound a draw encodes nothing, so binding comes first.
 * Changing the render targets starts a new call list, so counts taken afterwards cover the new
 * pass alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Platform/Metal/MTLRenderPipeline.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/Testing/Rendering/MetalTestPrograms.h"
#include "Runtime/GfxDevice/metal/Frame/MetalClearShaders.h"
#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// The world matrix sits at buffer 0 and takes 64 bytes, which must agree with the bind index and
// size of the constant buffer declared in SetUp. The vertex stream then gets the next index, 1.
const char* kDrawVertex = R"(
struct In { float3 position [[attribute(0)]]; };
vertex float4 vs_main(In in [[stage_in]], constant float4x4& world [[buffer(0)]]) { return world * float4(in.position, 1); }
)";
const char* kDrawFragment = "fragment half4 fs_main() { return half4(1, 0, 0, 1); }\n";

// Holds the resources every test here draws with. Its helpers keep the tests to a line per draw,
// and the call queries read only the render encoder that is current when they are called.
class GfxDeviceMetalDrawTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        m_Device = &Create();
        // Some tests switch capability flags in the global caps, so a copy is kept here for
        // TearDown to put back.
        m_Saved = GetGraphicsCaps();
        m_Vertex = MakeMetalTestProgram(kGpuProgramMetalVertex, "vs_main", kDrawVertex);
        m_Fragment = MakeMetalTestProgram(kGpuProgramMetalFragment, "fs_main", kDrawFragment);
        // An unsupported program would leave later draws without a pipeline, so setup stops here
        // with a clear failure instead.
        ASSERT_TRUE(m_Vertex->IsSupported() && m_Fragment->IsSupported());
        m_Color = m_Device->CreateRenderColorSurface(m_Device->CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 0, 0);
        m_Depth = m_Device->CreateRenderDepthSurface(m_Device->CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 2, 0);
        // Opens the first pass, so that tests can draw and read the render encoder at once.
        Target(true);

        // Describes by hand the one constant buffer of kDrawVertex: 64 bytes for a float4x4, bound
        // at index 0.
        ConstantBuffer globals;
        globals.nameId = 501;
        globals.size = 64;
        globals.bindIndex = 0;
        m_VertexParameters.constantBuffers.push_back(globals);
        m_VertexParameters.builtinMatrixSlots[kBuiltinSlotObjectToWorld].index = 0;
        // The key ties the object-to-world slot to the buffer above. With it, SetWorldMatrix
        // reaches byte 0 of that buffer, and tests find the buffer again by the same key.
        m_VertexParameters.builtinMatrixSlots[kBuiltinSlotObjectToWorld].cbKey = globals.GetKey();

        VertexChannelsInfo channels;
        // Zeroing leaves every channel but the first without components.
        std::memset(&channels, 0, sizeof(channels));
        // Channel 0 is read from stream 0 at offset 0 as three floats, 12 bytes, which is why the
        // stream stride below is 12.
        channels.channels[0] = {0, 0, 0, 3};
        m_Declaration = m_Device->GetVertexDeclaration(channels);
        GfxBufferDesc desc;
        // Room for 64 vertices of 12 bytes, 768 bytes in all. The patch test reads 8 vertices at a
        // stride of 16, 128 bytes, and still fits.
        desc.size = 12 * 64;
        desc.stride = 12;
        m_Vertices = m_Device->CreateBuffer(desc);
        // No initial data is given, since the tests look at encoded calls and not at what the
        // vertices would draw.
        m_Device->InitializeBuffer(m_Vertices, nullptr, 0);
        // The same descriptor is reused for 64 indices of 2 bytes; only size, stride and target
        // change.
        desc.size = 2 * 64;
        desc.stride = 2;
        desc.target = GfxBufferDesc::kTargetIndex;
        m_Indices = m_Device->CreateBuffer(desc);
        m_Device->InitializeBuffer(m_Indices, nullptr, 0);
    }
    void TearDown() override
    {
        // The pass is ended and the programs unbound before the buffers, surfaces and programs
        // they refer to are destroyed.
        m_Device->EndRenderPass(false);
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
        m_Device->DeleteBuffer(m_Vertices);
        m_Device->DeleteBuffer(m_Indices);
        m_Device->DestroyRenderSurface(m_Color);
        m_Device->DestroyRenderSurface(m_Depth);
        // Released by hand because members are destroyed only after TearDown has returned, and so
        // after the base class has cleaned up.
        m_Vertex.reset();
        m_Fragment.reset();
        GetGraphicsCaps() = m_Saved;
        GfxDeviceMetalTest::TearDown();
    }

    // Selects the colour surface with or without the depth surface and makes sure a pass is open.
    // Going from one setting to the other gives a new render encoder, whose call list starts empty
    // and which has none of the earlier state.
    void Target(bool withDepth)
    {
        GfxRenderTargetSetup setup;
        setup.color[0] = m_Color;
        setup.colorCount = 1;
        setup.depth = withDepth ? m_Depth : nullptr;
        m_Device->SetRenderTargetsImpl(setup);
        m_Device->EnsureRenderPass();
    }
    // Binds the vertex program and, unless told otherwise, the fragment program. Passing false
    // leaves the pair incomplete, which is how a test gets a draw without a pipeline.
    void Bind(bool withFragment = true)
    {
        m_Device->SetShadersThreadable(m_Vertex.get(), &m_VertexParameters, nullptr);
        if (withFragment)
            m_Device->SetShadersThreadable(m_Fragment.get(), &m_FragmentParameters, nullptr);
    }
    // Sends all ranges in a single DrawBuffers call, which counts as one batch however many ranges
    // it has. Unindexed draws take their count from vertexCount, indexed ones from indexCount.
    void Draw(std::vector<DrawBuffersRange> ranges, bool indexed = false)
    {
        const VertexStreamSource stream = {m_Vertices, 12, 0};
        m_Device->DrawBuffers(indexed ? m_Indices : nullptr, 2, &stream, 1, ranges.data(), int32_t(ranges.size()), m_Declaration);
    }
    static DrawBuffersRange Range(int32_t topology, int32_t indexCount, int32_t baseVertex, int32_t vertexCount)
    {
        DrawBuffersRange range;
        range.topology = topology;
        range.indexCount = indexCount;
        range.baseVertex = baseVertex;
        range.vertexCount = vertexCount;
        return range;
    }
    // Dereferences the current render encoder, so a pass must be open. Don't keep the reference
    // across a change of targets.
    MTLRenderCommandEncoder& Render() { return *Encoder().RenderEncoder(); }
    // Returns matches in the order they were encoded. The pointers lead into the encoder's own
    // record, so read them before encoding anything more.
    std::vector<const MTLEncodedCall*> CallsNamed(const std::string& method)
    {
        std::vector<const MTLEncodedCall*> found;
        for (const MTLEncodedCall& call : Render().Calls())
            if (call.method == method)
                found.push_back(&call);
        return found;
    }
    size_t DrawCount()
    {
        size_t count = 0;
        // A comparison adds 0 or 1, and the prefix test takes in plain, indexed, indirect and
        // patch draws alike, since all their method names begin with "draw".
        for (const MTLEncodedCall& call : Render().Calls())
            count += call.method.rfind("draw", 0) == 0;
        return count;
    }

    GfxDeviceMetal* m_Device = nullptr;
    GraphicsCaps m_Saved;
    RenderSurfaceBase* m_Color = nullptr;
    RenderSurfaceBase* m_Depth = nullptr;
    GfxBuffer* m_Vertices = nullptr;
    GfxBuffer* m_Indices = nullptr;
    // The same channels give the same pointer, even through another Metal device object; the test
    // of wide streams relies on that.
    VertexDeclaration* m_Declaration = nullptr;
    // The device is handed a pointer to these parameters, so they have to stay in place while the
    // programs are bound.
    GpuProgramParameters m_VertexParameters;
    GpuProgramParameters m_FragmentParameters;
    std::unique_ptr<GpuProgramMetal> m_Vertex;
    std::unique_ptr<GpuProgramMetal> m_Fragment;
};

TEST_F(GfxDeviceMetalDrawTest, DrawsWithoutAPipelineEncodeAndCountNothing)
{
    // Three incomplete setups are tried: no program at all, a vertex program alone, and a draw
    // without vertex streams. None may send a pipeline or move the statistics.
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    Bind(false);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    m_Device->DrawNullGeometry(kPrimitivePoints, 7, 0);
    EXPECT_EQ(DrawCount(), 0u);
    EXPECT_TRUE(CallsNamed("setRenderPipelineState:").empty());
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, 0u);
    EXPECT_EQ(m_Device->GetFrameStats().batches, 0u);
}

TEST_F(GfxDeviceMetalDrawTest, StatisticsAndPrimitiveTypesFollowTheTopology)
{
    Bind();
    struct Case
    {
        int32_t topology;
        int32_t count;
        bool indexed;
        uint64_t primitiveType;
        uint64_t primitives;
    };
    // The last column is worked out from the count. Ten quad indices hold 10 / 4 = 2 whole quads,
    // drawn as 4 triangles with the 2 spare indices dropped; a strip of 5 gives 5 - 2 = 3, 6 line
    // vertices give 3 lines, and a line strip of 6 gives 5.
    const Case cases[] = {
        {kPrimitiveQuads, 10, true, MTLPrimitiveTypeTriangle, 4},
        {kPrimitiveTriangleStrip, 5, false, MTLPrimitiveTypeTriangleStrip, 3},
        {kPrimitiveLines, 6, true, MTLPrimitiveTypeLine, 3},
        {kPrimitiveLineStrip, 6, false, MTLPrimitiveTypeLineStrip, 5},
        {kPrimitivePoints, 7, false, MTLPrimitiveTypePoint, 7},
    };
    for (const Case& item : cases)
    {
        // Taken by value, so that the draw can't change it; the statistics add up over the cases
        // and only the difference counts.
        const GfxDeviceStats before = m_Device->GetFrameStats();
        Draw({Range(item.topology, item.indexed ? item.count : 0, 0, item.count)}, item.indexed);
        const GfxDeviceStats& after = m_Device->GetFrameStats();
        EXPECT_EQ(after.primitives - before.primitives, item.primitives) << item.topology;
        // The triangle count follows the primitive count even for lines and points.
        EXPECT_EQ(after.triangles - before.triangles, item.primitives) << item.topology;
        EXPECT_EQ(after.vertices - before.vertices, uint64_t(item.count)) << item.topology;
        EXPECT_EQ(after.drawCalls - before.drawCalls, 1u) << item.topology;
        EXPECT_EQ(after.batches - before.batches, 1u) << item.topology;
        ASSERT_GE(Render().Calls().size(), 1u);
        EXPECT_EQ(Render().Calls().back().arguments[0], item.primitiveType) << item.topology;
    }
    const GfxDeviceStats before = m_Device->GetFrameStats();
    m_Device->DrawNullGeometry(kPrimitivePoints, 7, 0);
    EXPECT_EQ(Render().Calls().back().method, "drawPrimitives:vertexStart:vertexCount:instanceCount:");
    // The 0 passed as the last argument still comes out as one instance.
    EXPECT_EQ(Render().Calls().back().arguments, (std::vector<uint64_t> {MTLPrimitiveTypePoint, 0, 7, 1}));
    EXPECT_EQ(m_Device->GetFrameStats().primitives - before.primitives, 7u);
    m_Device->DrawNullGeometryIndexed(kPrimitiveTriangles, m_Indices, 6, 2, 3);
    // Six indices, two instances, starting at index 3: with 2-byte indices that is a byte offset
    // of 3 * 2 = 6.
    EXPECT_EQ(Render().Calls().back().arguments, (std::vector<uint64_t> {MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, 6, 2}));
    // Instances multiply the primitives: 6 indices are 2 triangles, times 2 instances is 4, on top
    // of the 7 points from before.
    EXPECT_EQ(m_Device->GetFrameStats().primitives - before.primitives, 7u + 4u);
}

TEST_F(GfxDeviceMetalDrawTest, StreamsAreReboundOnlyForANewBaseVertex)
{
    // With this capability a buffer that is already bound gets only a new offset, so the third
    // range should show the shorter call.
    GetGraphicsCaps().metal[kMetalCapsOffsetOnlyRebinding] = true;
    Bind();
    // The first two ranges share base vertex 0 and need one stream binding between them; the third
    // starts at vertex 2 and needs another.
    Draw({Range(kPrimitiveTriangles, 0, 0, 3), Range(kPrimitiveTriangles, 0, 0, 3), Range(kPrimitiveTriangles, 0, 2, 3)});
    std::vector<std::string> sequence;
    for (const MTLEncodedCall& call : Render().Calls())
        if (call.method.find("VertexBuffer") != std::string::npos || call.method.rfind("draw", 0) == 0)
            sequence.push_back(call.method);
    // The constant buffer goes before the draw state is applied, the stream in the range loop.
    const std::vector<std::string> expected = {"setVertexBuffer:offset:atIndex:", "setVertexBuffer:offset:atIndex:",
        "drawPrimitives:vertexStart:vertexCount:instanceCount:",
        "drawPrimitives:vertexStart:vertexCount:instanceCount:", "setVertexBufferOffset:atIndex:",
        "drawPrimitives:vertexStart:vertexCount:instanceCount:"};
    EXPECT_EQ(sequence, expected);
    // The program's constant buffer at 0 and the stream right after it; base vertex 2 of 12 bytes.
    const std::vector<const MTLEncodedCall*> bound = CallsNamed("setVertexBuffer:offset:atIndex:");
    ASSERT_EQ(bound.size(), 2u);
    EXPECT_EQ(bound[0]->arguments[1], 0u);
    EXPECT_EQ(bound[1]->arguments[1], 1u);
    // The recorded arguments are the offset and then the index. The first offset is read rather
    // than assumed to be 0, because only the difference of 2 * 12 = 24 bytes matters.
    const uint64_t streamOffset = bound[1]->arguments[0];
    EXPECT_EQ(CallsNamed("setVertexBufferOffset:atIndex:")[0]->arguments, (std::vector<uint64_t> {streamOffset + 24, 1}));
    // The three ranges went through one DrawBuffers call, so they make one batch but three draw
    // calls.
    EXPECT_EQ(m_Device->GetFrameStats().batches, 1u);
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, 3u);
}

TEST_F(GfxDeviceMetalDrawTest, EqualDrawsSendStateOnceAndUnchangedMatricesRebindNothing)
{
    Bind();
    m_Device->SetDepthState(m_Device->CreateDepthState(DepthStateDesc()));
    m_Device->SetRasterState(m_Device->CreateRasterState(RasterStateDesc()));
    Matrix4x4f world = Matrix4x4f::identity;
    m_Device->SetWorldMatrix(world);
    // Each pass through the loop is a separate DrawBuffers call, so it is the device's record of
    // what was already sent, not the range loop, that must hold back the repeats.
    for (int i = 0; i < 100; ++i)
        Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    EXPECT_EQ(CallsNamed("setRenderPipelineState:").size(), 1u);
    EXPECT_EQ(CallsNamed("setDepthStencilState:").size(), 1u);
    EXPECT_EQ(CallsNamed("setCullMode:").size(), 1u);
    EXPECT_EQ(CallsNamed("setVertexBuffer:offset:atIndex:").size(), 2u);  // the constant buffer and the stream
    EXPECT_TRUE(CallsNamed("setVertexBufferOffset:atIndex:").empty());
    EXPECT_EQ(DrawCount(), 100u);

    // A new world matrix: the constant buffer moves to a new copy, rebound alone.
    const size_t bindings = CallsNamed("setVertexBufferOffset:atIndex:").size() + CallsNamed("setVertexBuffer:offset:atIndex:").size();
    world.Get(0, 3) = 5.0f;
    m_Device->SetWorldMatrix(world);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    const size_t rebinds = CallsNamed("setVertexBufferOffset:atIndex:").size() + CallsNamed("setVertexBuffer:offset:atIndex:").size();
    EXPECT_EQ(rebinds, bindings + 1);
    const int32_t index = m_Device->GetConstantBuffers().FindConstantBuffer(m_VertexParameters.constantBuffers[0].GetKey());
    float written[16];
    std::memcpy(written, m_Device->GetConstantBuffers().ContentsOf(index), 64);
    // Matrices are stored by column: row 0, column 3 is element 3 * 4 + 0 = 12.
    EXPECT_EQ(written[12], 5.0f);
}

TEST_F(GfxDeviceMetalDrawTest, CullModesFollowBothWindingFlips)
{
    struct Case
    {
        int32_t cull;
        int32_t overrideMode;
        bool transformFlip, userFlip;
        uint64_t expected;
    };
    // Cull values 0, 1 and 2 stand for none, front and back. A single flip swaps front and back,
    // two flips cancel out, and none stays none. An override other than -1 replaces the raster
    // state's value, so 0 turns culling off and 2 turns it on.
    const Case cases[] = {
        {2, -1, false, false, MTLCullModeBack},
        {2, -1, true, false, MTLCullModeFront},
        {2, -1, true, true, MTLCullModeBack},
        {2, -1, false, true, MTLCullModeFront},
        {1, -1, false, false, MTLCullModeFront},
        {1, -1, true, false, MTLCullModeBack},
        {0, -1, true, false, MTLCullModeNone},
        {2, 0, false, false, MTLCullModeNone},
        {0, 2, false, false, MTLCullModeBack},
    };
    Bind();
    for (const Case& item : cases)
    {
        RasterStateDesc raster;
        raster.cullMode = item.cull;
        m_Device->SetRasterState(m_Device->CreateRasterState(raster));
        m_Device->SetCullModeOverride(item.overrideMode);
        m_Device->SetTransformWindingFlip(item.transformFlip);
        m_Device->SetUserWindingFlip(item.userFlip);
        Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
        // The last call is the one in force. A case whose mode equals the one before may send
        // nothing new, so the number of calls isn't checked.
        const std::vector<const MTLEncodedCall*> culls = CallsNamed("setCullMode:");
        ASSERT_FALSE(culls.empty());
        EXPECT_EQ(culls.back()->arguments[0], item.expected) << item.cull << " " << item.overrideMode << " " << item.transformFlip << item.userFlip;
    }
    m_Device->SetCullModeOverride(-1);
}

TEST_F(GfxDeviceMetalDrawTest, DepthStencilStatesGoOnlyToPassesWithDepth)
{
    Bind();
    m_Device->SetDepthState(m_Device->CreateDepthState(DepthStateDesc{1, 2}));
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    ASSERT_EQ(CallsNamed("setDepthStencilState:").size(), 1u);
    EXPECT_EQ(Render().State().depthStencil->Descriptor().depthCompareFunction, uint32_t(MTLCompareFunctionGreater));
    // The id stands for the set of attachment formats. It must change when depth goes away and
    // come back unchanged when depth returns, since pipelines are reused by it.
    const uint16_t withDepth = m_Device->GetFormatSetId();

    Target(false);
    EXPECT_NE(m_Device->GetFormatSetId(), withDepth);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    EXPECT_TRUE(CallsNamed("setDepthStencilState:").empty());
    EXPECT_EQ(CallsNamed("setRenderPipelineState:").size(), 1u);  // the new pass forgot the old one
    // The stencil reference is sent even in a pass without depth; only the depth-stencil state
    // object is held back.
    EXPECT_EQ(CallsNamed("setStencilReferenceValue:").size(), 1u);
    EXPECT_EQ(DrawCount(), 1u);

    Target(true);
    EXPECT_EQ(m_Device->GetFormatSetId(), withDepth);
    EXPECT_EQ(m_Device->GetFormatSets().GetCount(), 2u);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    EXPECT_EQ(CallsNamed("setDepthStencilState:").size(), 1u);
    // Three draws but two pipelines: the last pass has the same formats as the first and finds its
    // pipeline again.
    EXPECT_EQ(m_Vertex->GetPipelineStateCount(), 2u);
}

TEST_F(GfxDeviceMetalDrawTest, ArgumentsReadOnTheCPUMustLieInsideTheirBuffer)
{
    // With indirect draws off, the device has to read the arguments itself and encode an ordinary
    // draw, which is the path that needs a bounds check.
    GetGraphicsCaps().metal[kMetalCapsIndirectDraws] = false;
    GfxBufferDesc desc;
    desc.size = 16;
    desc.stride = 4;
    desc.flags = GfxBufferDesc::kFlagIndirectArguments | 0x04;
    // Indirect draws name their argument buffer by this id, not by pointer.
    desc.bufferID = 31;
    GfxBuffer* arguments = m_Device->CreateBuffer(desc);
    // The layout is vertex count, instance count, first vertex and base instance: 6 vertices, 2
    // instances, from vertex 3. The plain draw lists the start before the count, hence 3, 6, 2
    // below.
    const uint32_t words[4] = {6, 2, 3, 0};
    m_Device->InitializeBuffer(arguments, words, 0);
    Bind();

    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, 31, 0);
    ASSERT_EQ(DrawCount(), 1u);
    EXPECT_EQ(Render().Calls().back().arguments, (std::vector<uint64_t> {MTLPrimitiveTypeTriangle, 3, 6, 2}));
    {
        LogRecorder log;
        // Unindexed arguments take 16 bytes, so from offset 8 they would end at 24 in a 16-byte
        // buffer.
        m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, 31, 8);
        // Indexed arguments have five words, 20 bytes, and don't fit even from offset 0.
        m_Device->DrawNullGeometryIndexedIndirect(kPrimitiveTriangles, m_Indices, 31, 0);
        EXPECT_EQ(DrawCount(), 1u);
        ASSERT_EQ(log.entries.size(), 2u);
        EXPECT_NE(log.entries[0].message.find("lie outside their buffer"), std::string::npos) << log.entries[0].message;
    }
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, 99, 0);  // no such buffer
    EXPECT_EQ(DrawCount(), 1u);

    // Now the GPU reads the arguments, and the same request becomes an indirect draw that names
    // the buffer instead of the counts.
    GetGraphicsCaps().metal[kMetalCapsIndirectDraws] = true;
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangles, 31, 0);
    EXPECT_EQ(Render().Calls().back().method, "drawPrimitives:indirectBuffer:indirectBufferOffset:");
    m_Device->DeleteBuffer(arguments);
}
}

namespace
{
// The patch attribute makes this a patch function with 4 control points for each patch, the number
// the draw divides its vertex count by.
const char* kPatchVertex = R"(
struct ControlPoint { float4 position [[attribute(0)]]; };
struct PatchIn { patch_control_point<ControlPoint> points; };
[[patch(quad, 4)]] vertex float4 ds_main(PatchIn in [[stage_in]], float2 uv [[position_in_patch]]) { return in.points[0].position; }
)";
// Appended to the source for one case only; its presence is what gives the program a patch kernel.
const char* kPatchKernel = "kernel void patchKernel(uint i [[thread_position_in_grid]]) {}\n";

// Covers a patch program with and without a kernel. With one, a compute encoder must first bind
// its buffers and dispatch; without one, no compute calls appear, but the tessellation factor
// buffer is still set and the patches are drawn.
TEST_F(GfxDeviceMetalDrawTest, PatchDrawsRunTheirKernelThenDrawPatches)
{
    GetGraphicsCaps().metal[kMetalCapsFeatureSet7] = true;
    struct Case
    {
        bool kernel;
        std::vector<std::string> computeCalls;
    };
    const Case cases[] = {
        {true, {"setComputePipelineState:", "setBuffers:offsets:withRange:", "setStageInRegion:", "dispatchThreadgroups:threadsPerThreadgroup:"}},
        {false, {}},
    };
    for (const Case& item : cases)
    {
        const std::string source = std::string(kPatchVertex) + (item.kernel ? kPatchKernel : "");
        std::unique_ptr<GpuProgramMetal> patch = MakeMetalTestProgram(kGpuProgramMetalVertex, "ds_main", source.c_str());
        ASSERT_TRUE(patch->IsPatchFunction());
        EXPECT_EQ(patch->HasPatchKernel(), item.kernel);
        m_Device->SetShadersThreadable(patch.get(), &m_VertexParameters, nullptr);
        m_Device->SetShadersThreadable(m_Fragment.get(), &m_FragmentParameters, nullptr);
        const VertexStreamSource stream = {m_Vertices, 16, 0};
        // Eight vertices at 4 control points make 2 patches. The triangle topology has no say once
        // a patch program is bound.
        const DrawBuffersRange range = Range(kPrimitiveTriangles, 0, 0, 8);
        m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, m_Declaration);

        const std::vector<const MTLEncodedCall*> patches = CallsNamed("drawPatches:patchStart:patchCount:patchIndexBuffer:patchIndexBufferOffset:instanceCount:baseInstance:");
        ASSERT_EQ(patches.size(), 1u) << item.kernel;
        EXPECT_EQ(patches[0]->arguments, (std::vector<uint64_t> {4, 0, 2, 0, 1, 0})) << item.kernel;
        EXPECT_EQ(CallsNamed("setTessellationFactorBuffer:offset:instanceStride:").size(), 1u);
        // The stride of the bound stream, 16, is stored on the program by the draw.
        EXPECT_EQ(patch->controlPointStride, 16);
        std::vector<std::string> compute;
        // No compute encoder is a valid result here and leaves the list empty, as the case without
        // a kernel expects.
        if (Encoder().ComputeEncoder() != nullptr)
            for (const MTLEncodedCall& call : Encoder().ComputeEncoder()->Calls())
                compute.push_back(call.method);
        EXPECT_EQ(compute, item.computeCalls) << item.kernel;
        if (item.kernel)
        {
            // Eight patches of four points a group of 32 threads; two patches in one group.
            EXPECT_EQ(Encoder().ComputeEncoder()->Calls().back().arguments, (std::vector<uint64_t> {1, 1, 1, 32, 1, 1}));
            // The region starts at the origin and spans 8 threads, one for each vertex, although
            // the group has 32.
            EXPECT_EQ(Encoder().ComputeEncoder()->Calls()[2].arguments, (std::vector<uint64_t> {0, 0, 0, 8, 1, 1}));
            // The kernel fetches channel 0 (float3) from the stream bound after its outputs,
            // one vertex a thread.
            const MTLStageInputOutputDescriptor* input = Encoder().ComputeEncoder()->Pipeline()->StageInputDescriptor();
            ASSERT_NE(input, nullptr);
            const MTLStageInputOutputDescriptor::Attribute& attribute = input->attributes[0];
            EXPECT_EQ(attribute.format, uint32_t(MTLVertexFormatFloat3));
            EXPECT_EQ(attribute.offset, 0u);
            const MTLEncodedCall& streams = Encoder().ComputeEncoder()->Calls()[1];
            // The arguments give the first index and the number of buffers bound, so first + count
            // - 1 is the last one, the vertex stream.
            EXPECT_EQ(attribute.bufferIndex, streams.arguments[0] + streams.arguments[1] - 1);
            EXPECT_EQ(input->layouts[attribute.bufferIndex].stride, 16u);
            EXPECT_EQ(input->layouts[attribute.bufferIndex].stepFunction, 5u);
            const size_t pipelines = m_Device->GetComputePipelineCount();
            // The same draw again must find the compute pipeline already made.
            m_Device->DrawBuffers(nullptr, 2, &stream, 1, &range, 1, m_Declaration);
            EXPECT_EQ(m_Device->GetComputePipelineCount(), pipelines);
        }
        // The program dies at the end of this loop pass, so it is unbound first. The two target
        // changes then give the next case an empty render call list, and ending the compute
        // encoder keeps this case's compute calls out of it.
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
        Target(false);
        Target(true);
        Encoder().EndComputeEncoder();
    }
}
}

namespace
{
TEST_F(GfxDeviceMetalDrawTest, StreamsTooWideForAPipelineKeyAreRefused)
{
    Bind();
    LogRecorder log;
    // The stride is the only thing wrong with this draw, so the single log entry must be about it.
    const VertexStreamSource wide = {m_Vertices, 256, 0};
    const DrawBuffersRange range = Range(kPrimitiveTriangles, 0, 0, 3);
    m_Device->DrawBuffers(nullptr, 2, &wide, 1, &range, 1, m_Declaration);
    EXPECT_EQ(DrawCount(), 0u);
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].message.find("stride of 256 bytes"), std::string::npos);

    // Devices of graphics jobs hand out the Metal device's declarations.
    GfxDeviceMetalBase jobs;
    VertexChannelsInfo channels;
    std::memset(&channels, 0, sizeof(channels));
    // Must equal the channels used in SetUp, or the lookup would rightly give another declaration.
    channels.channels[0] = {0, 0, 0, 3};
    EXPECT_EQ(jobs.GetVertexDeclaration(channels), m_Declaration);
}
}

namespace
{
// The vertex program keeps the pipelines made with it. If they were told apart by the fragment
// program's address alone, a new program at a reused address would get the old one's pipeline, so
// the test tries to bring about exactly that reuse.
TEST_F(GfxDeviceMetalDrawTest, AFragmentProgramMadeWhereADestroyedOneLivedGetsAPipelineOfItsOwn)
{
    Bind();
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    ASSERT_EQ(m_Vertex->GetPipelineStateCount(), 1u);
    // Kept only to be compared, never followed, once the program is gone.
    const void* freedAddress = m_Fragment.get();
    m_Device->DestroyGpuProgram(m_Fragment.release());
    // The allocator hands the freed block out again soon, unless a sanitizer holds it back.
    const char* kOtherFragment = "fragment half4 fs_other() { return half4(0, 1, 0, 1); }\n";
    // Programs that land elsewhere are kept alive, so that the allocator can't offer their blocks
    // again and each attempt tries a new one.
    std::vector<std::unique_ptr<GpuProgramMetal>> elsewhere;
    for (int32_t attempt = 0; attempt < 16 && m_Fragment == nullptr; ++attempt)
    {
        std::unique_ptr<GpuProgramMetal> program = MakeMetalTestProgram(kGpuProgramMetalFragment, "fs_other", kOtherFragment);
        if (program.get() == freedAddress)
            m_Fragment = std::move(program);
        else
            elsewhere.push_back(std::move(program));
    }
    // Without a reused address there is nothing to test, so the test is skipped rather than
    // passed.
    if (m_Fragment == nullptr)
        GTEST_SKIP() << "no program was made at the destroyed one's address";
    Bind();
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    // The old pipeline is still counted, so a second one shows that a new pipeline was made for
    // the new program.
    EXPECT_EQ(m_Vertex->GetPipelineStateCount(), 2u);
    const std::shared_ptr<MTLRenderPipelineState>& bound = Render().State().pipeline;
    ASSERT_NE(bound, nullptr);
    ASSERT_NE(bound->Descriptor().fragmentFunction, nullptr);
    EXPECT_EQ(bound->Descriptor().fragmentFunction->Name(), "fs_other");
}

TEST_F(GfxDeviceMetalDrawTest, ANewPassSendsTheStoredStencilReferenceAgain)
{
    Bind();
    StencilStateDesc stencil;
    stencil.front = {3, 0, 0, 0};
    m_Device->SetStencilState(m_Device->CreateStencilState(stencil), 5);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    ASSERT_EQ(CallsNamed("setStencilReferenceValue:").size(), 1u);
    EXPECT_EQ(CallsNamed("setStencilReferenceValue:")[0]->arguments[0], 5u);
    // Going to a pass without depth and back gives an encoder that knows no stencil reference. The
    // value 5 isn't set again by the test, so it has to come from what the device stored.
    Target(false);
    Target(true);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    ASSERT_EQ(CallsNamed("setStencilReferenceValue:").size(), 1u);
    EXPECT_EQ(CallsNamed("setStencilReferenceValue:")[0]->arguments[0], 5u);
    EXPECT_EQ(CallsNamed("setDepthStencilState:").size(), 1u);
}
}

namespace
{
// The state set first differs on purpose from what a clear needs: front culling, wireframe and a
// stencil reference of 5. A leak in either direction then shows up in the checks.
TEST_F(GfxDeviceMetalDrawTest, AClearInThePassDrawsWithTheClearProgramsThenRestoresWhatWasBound)
{
    Bind();
    StencilStateDesc stencil;
    stencil.front = {3, 0, 0, 0};
    m_Device->SetStencilState(m_Device->CreateStencilState(stencil), 5);
    RasterStateDesc raster;
    raster.cullMode = 1;
    m_Device->SetRasterState(m_Device->CreateRasterState(raster));
    m_Device->SetWireframe(true);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    const std::shared_ptr<MTLRenderPipelineState> ownPipeline = Render().State().pipeline;
    ASSERT_NE(ownPipeline, nullptr);
    const uint64_t key = m_VertexParameters.constantBuffers[0].GetKey();
    float constants[16];
    // Values 100 to 115 fill the whole 64-byte buffer, so constants overwritten by the clear and
    // not restored would be noticed.
    for (int i = 0; i < 16; ++i)
        constants[i] = float(i + 100);
    m_Device->SetConstantBufferData(key, constants, sizeof(constants));

    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    ASSERT_NE(m_Device->GetClearShaders(), nullptr);
    EXPECT_EQ(m_Device->GetClearShaders()->vertexProgram->GetName(), "Hidden/InternalClearMetal");
    // One draw from the test and one from the clear, which is done by drawing inside the open
    // pass.
    EXPECT_EQ(DrawCount(), 2u);
    const std::vector<const MTLEncodedCall*> pipelines = CallsNamed("setRenderPipelineState:");
    ASSERT_EQ(pipelines.size(), 2u);
    EXPECT_EQ(Render().State().pipeline->Label(), "Hidden/InternalClearMetal");
    // The clear must cover its area whatever the caller had set, so it draws without culling and
    // filled, despite front culling and wireframe.
    EXPECT_EQ(Render().State().cullMode, uint32_t(MTLCullModeNone));
    EXPECT_EQ(Render().State().triangleFillMode, uint32_t(MTLTriangleFillModeFill));

    // The device's programs and their constants are back, and the next draw sends its own state.
    EXPECT_EQ(m_Device->GetBoundProgram(1), m_Vertex.get());
    EXPECT_EQ(m_Device->GetBoundProgram(2), m_Fragment.get());
    EXPECT_TRUE(m_Device->GetWireframe());
    EXPECT_EQ(m_Device->GetStencilRef(), 5);
    const int32_t index = m_Device->GetConstantBuffers().FindConstantBuffer(key);
    ASSERT_GE(index, 0);
    // Compared before the next draw, so this shows what the clear itself left behind.
    EXPECT_EQ(std::memcmp(m_Device->GetConstantBuffers().ContentsOf(index), constants, sizeof(constants)), 0);
    Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
    // Compares pointers: the draw has to get back the very same pipeline object, not an equal new
    // one.
    EXPECT_EQ(Render().State().pipeline, ownPipeline);
    EXPECT_EQ(Render().State().triangleFillMode, uint32_t(MTLTriangleFillModeLines));
    EXPECT_EQ(Render().State().cullMode, uint32_t(MTLCullModeFront));
    EXPECT_EQ(Render().State().frontStencilReference, 5u);
}
}

namespace
{
TEST_F(GfxDeviceMetalDrawTest, StereoModesDrawOncePerActiveEyeOrWithDoubledInstances)
{
    Bind();
    struct Case
    {
        int32_t mode;
        int32_t activeEyes;
        size_t draws;
        uint64_t instances;   // of every draw sent
    };
    // Active eyes are a bit mask, 3 being both. Mode 1 sends a draw for each active eye, so mask 3
    // gives 2 and mask 2 gives 1. Mode 2 sends one draw with 2 instances, except for mask 1, where
    // 1 is enough. Modes 0 and 3 draw once, and mode 4 sends nothing, so its instance count is
    // never compared.
    const Case cases[] = {
        {0, 3, 1, 1}, {1, 3, 2, 1}, {1, 2, 1, 1}, {2, 3, 1, 2}, {2, 1, 1, 1}, {2, 2, 1, 2}, {3, 3, 1, 1}, {4, 3, 0, 0},
    };
    for (const Case& c : cases)
    {
        m_Device->SetSinglePassStereo(c.mode);
        m_Device->SetStereoActiveEyes(c.activeEyes);
        // The cases share one pass, so only calls recorded after this point belong to the current
        // case.
        const size_t before = Render().Calls().size();
        Draw({Range(kPrimitiveTriangles, 0, 0, 3)});
        size_t draws = 0;
        for (size_t i = before; i < Render().Calls().size(); ++i)
        {
            const MTLEncodedCall& call = Render().Calls()[i];
            if (call.method.rfind("draw", 0) != 0)
                continue;
            ++draws;
            // The instance count is the last argument of the unindexed draw call.
            EXPECT_EQ(call.arguments.back(), c.instances) << c.mode << " " << c.activeEyes;
        }
        EXPECT_EQ(draws, c.draws) << c.mode << " " << c.activeEyes;
    }
}
}
