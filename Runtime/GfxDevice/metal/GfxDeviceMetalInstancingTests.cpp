/*
 * Checks that one instanced draw of three quads gives the same pixels as three plain draws that
 * take their offsets from property sheets. C++ versions of the two vertex functions are registered
 * under the names used in the Metal source, so the software rasteriser can run them. The fixture
 * makes the device and the quad buffers, Render wraps a callback of draws in a fresh target with
 * fixed state, and the test compares the two images it returns. The stages have to be registered
 * before a draw, and the buffers go while the device is still in use.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/InstancedQuadFixtures.h"
#include "Runtime/Testing/Rendering/MetalBuiltinShaderStages.h"
#include "Runtime/Testing/Rendering/MetalTestPrograms.h"

namespace
{
using namespace InstancedQuads;

// The instanced vertex function reads its instance's object-to-world matrix from the instancing
// buffer at slot 0; the plain one moves the quad by "_Offset" from its globals at slot 0.
const char kInstancingSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct QuadInput { float4 position [[attribute(0)]]; };
struct InstanceData { float4x4 vorel_ObjectToWorldArray; };
struct VGlobals_Type { float4 _Offset; };
vertex float4 fixtureInstancedVertex(QuadInput in [[stage_in]], constant InstanceData* vorel_Instances [[buffer(0)]], uint instance [[instance_id]])
{
    return vorel_Instances[instance].vorel_ObjectToWorldArray * float4(in.position.xy, 0.0, 1.0);
}
vertex float4 fixturePlainVertex(QuadInput in [[stage_in]], constant VGlobals_Type& VGlobals [[buffer(0)]])
{
    return float4(in.position.xy + VGlobals._Offset.xy, 0.5, 1.0);
}
)";

const int32_t kSize = 16;

void RegisterQuadStages()
{
    MTLSoftwareStages::RegisterVertex("fixtureInstancedVertex", 0, [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
        const uint8_t* instances = in.resources->Buffer(0);
        float m[16] = {};
        // Without a buffer the matrix stays zero and the corners collapse to one point instead of
        // being read through null. Matrices are 64 bytes apart, so instance 2 starts at byte 128.
        if (instances != nullptr)
            std::memcpy(m, instances + size_t(in.instanceId) * sizeof(m), sizeof(m));
        // The z column, elements 8 to 11, is left out of the sum below because the quad's z is 0;
        // w is 1, so elements 12 to 15 are added as they are.
        const float x = in.attributes[0][0], y = in.attributes[0][1];
        // Column-major: element (row, column) at column * 4 + row.
        for (int32_t row = 0; row < 4; ++row)
            out.position[row] = m[row] * x + m[4 + row] * y + m[12 + row];
        // Scaled by w so that depth is 0.5 after the perspective divide, the same depth the plain
        // stage gives.
        out.position[2] = 0.5f * out.position[3];
    });
    MTLSoftwareStages::RegisterVertex("fixturePlainVertex", 0, [](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
        float offset[4] = {};
        // With no globals bound the offset stays zero and the quad is drawn where its corners put
        // it.
        if (const uint8_t* globals = in.resources->Buffer(0))
            std::memcpy(offset, globals, sizeof(offset));
        const float placed[4] = {in.attributes[0][0] + offset[0], in.attributes[0][1] + offset[1], 0.5f, 1.0f};
        std::memcpy(out.position, placed, sizeof(placed));
    });
}

// The same three green quads as one instanced batch and as three plain draws, each into a 16 x 16
// target cleared to blue, rasterised by the stand-in's software draws.
class GfxDeviceMetalInstancingTest : public GfxDeviceMetalTest
{
protected:
    void SetUp() override
    {
        GfxDeviceMetalTest::SetUp();
        EnableMetalSoftwareDraws(m_MTLDevice);
        RegisterMetalFixtureStages();
        RegisterQuadStages();
        m_Device = &Create();
        // Comes last because the buffers are made on the device that Create returned.
        MakeBuffers(*m_Device);
    }

    void TearDown() override
    {
        // Goes through m_Device, so it has to run before the base fixture's TearDown.
        ReleaseBuffers(*m_Device);
        // Stages are registered by name and not on the device, so this test takes out its own two
        // and the shared fixture's four itself.
        for (const char* name : {"fixtureInstancedVertex", "fixturePlainVertex", "fixtureFlatVertex", "fixtureFlatFragment", "fixtureTexturedVertex",
                 "fixtureTexturedFragment"})
            MTLSoftwareStages::Unregister(name);
        GfxDeviceMetalTest::TearDown();
    }

    // Draws into a fresh target and returns its RGBA pixels, rows from the top.
    template<class Draw>
    std::vector<uint32_t> Render(Draw draw)
    {
        // Both surfaces are new for each call, so the second image cannot pick up pixels of the
        // first.
        RenderSurfaceMetal* color = static_cast<RenderSurfaceMetal*>(
            m_Device->CreateRenderColorSurface(m_Device->CreateTextureIDAndRegister(), kSize, kSize, 1, 1, 2, 0, 0));
        RenderSurfaceBase* depth = m_Device->CreateRenderDepthSurface(m_Device->CreateTextureIDAndRegister(), kSize, kSize, 1, 1, 2, 2, 0);
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        m_Device->SetRenderTargetsImpl(setup);
        m_Device->SetViewport(RectInt(0, 0, kSize, kSize));
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        // With culling off, the winding of the quads cannot decide whether they show.
        RasterStateDesc noCulling;
        noCulling.cullMode = 0;
        m_Device->SetRasterState(m_Device->CreateRasterState(noCulling));
        // The depth test passes for all pixels and writes nothing, so overlapping quads would
        // simply land in draw order in both images.
        DepthStateDesc always;
        always.depthFunc = 8;
        always.depthWrite = 0;
        m_Device->SetDepthState(m_Device->CreateDepthState(always));
        draw();
        // The pass must be ended and its command buffer completed before the texture's bytes are
        // read below.
        m_Device->EndRenderPass(true);
        Encoder().SubmitCommandBuffer(kMetalSubmitWaitCompleted);
        std::vector<uint32_t> pixels(size_t(kSize) * kSize);
        // Takes 16 * 16 * 4 = 1024 bytes in one copy, which relies on rows lying next to each
        // other with no padding.
        std::memcpy(pixels.data(), color->texture->ImageBytes(0, 0, 0), pixels.size() * 4);
        m_Device->SetShadersThreadable(nullptr, nullptr, nullptr);
        // Closes, without keeping it, a pass that unbinding the programs may have opened, before
        // its surfaces are destroyed.
        m_Device->EndRenderPass(false);
        RenderSurfaceBase* colorSurface = color;
        m_Device->DestroyRenderSurface(colorSurface);
        m_Device->DestroyRenderSurface(depth);
        return pixels;
    }

    // Binds the flat fragment program with green as its "_Color". The value block is local and is
    // gone when this returns, which is before the caller draws.
    void UseFlatFragment(MetalFixtureProgram& flat)
    {
        ShaderPropertySheet sheet;
        sheet.SetVector(NameId("_Color"), kGreen, 0);
        dynamic_array<uint8_t> values(kMemTempAlloc);
        flat.fragmentParameters.PrepareValues(sheet, values);
        m_Device->SetShadersThreadable(flat.fragment.get(), &flat.fragmentParameters, values.data());
    }

    GfxDeviceMetal* m_Device = nullptr;
};
}

TEST_F(GfxDeviceMetalInstancingTest, AnInstancedBatchOfThreeQuadsMatchesThreePlainDraws)
{
    MetalFixtureProgram flat(kMetalFlatColorSource, "fixtureFlatVertex", "fixtureFlatFragment", true, false);
    std::unique_ptr<GpuProgramMetal> instanced = MakeMetalTestProgram(kGpuProgramMetalVertex, "fixtureInstancedVertex", kInstancingSource);
    std::unique_ptr<GpuProgramMetal> plain = MakeMetalTestProgram(kGpuProgramMetalVertex, "fixturePlainVertex", kInstancingSource);
    ASSERT_TRUE(flat.fragment->IsSupported() && instanced->IsSupported() && plain->IsSupported());

    // What the instanced function's reflection gives: one struct array in an instancing buffer.
    GpuProgramParameters instancedParameters;
    ConstantBuffer instances;
    instances.nameId = NameId("VorelInstancingPerDraw");
    // Three instances of one 4 x 4 float matrix: 3 * 64 = 192 bytes.
    instances.size = 3 * 64;
    instances.bindIndex = 0;
    instances.kind = kConstantBufferInstancing;
    StructParameter array;
    array.nameId = NameId("vorel_Instances");
    array.stride = 64;
    // This is the count the layout's maxInstances is checked against below; it has to agree with
    // the buffer size above.
    array.arraySize = 3;
    array.members.push_back(StructMember{NameId("vorel_ObjectToWorldArray"), 0, kShaderParamFloat, 4, 4});
    instances.structs.push_back(array);
    instancedParameters.constantBuffers.push_back(instances);
    instancedParameters.MakeReady();
    GpuProgramParameters plainParameters;
    GpuProgramParameters::NameSet names(kMemTempAlloc);
    ConstantBuffer globals;
    globals.nameId = NameId("VGlobals");
    // One float4, the 16 bytes that the software stage copies into its offset.
    globals.size = 16;
    globals.bindIndex = 0;
    plainParameters.constantBuffers.push_back(globals);
    plainParameters.AddVectorParam("_Offset", 0, 0, kShaderParamFloat, 4, 0, -1, &names);
    plainParameters.MakeReady();

    Instancing::PropsLayout layout;
    Instancing::InitPropsLayout(layout);
    const GpuProgramParameters* stages[1] = {&instancedParameters};
    Instancing::BuildPropsLayout(layout, stages, 1, nullptr);
    ASSERT_EQ(layout.maxInstances, 3u);

    const std::vector<uint32_t> batched = Render([&] {
        // No value block is passed, since this program's only constant buffer is the instancing
        // one.
        m_Device->SetShadersThreadable(instanced.get(), &instancedParameters, nullptr);
        UseFlatFragment(flat);
        DrawBatch(*m_Device, layout);
    });
    const std::vector<uint32_t> separate = Render([&] {
        for (const float* offset : kOffsets)
        {
            ShaderPropertySheet sheet;
            const float offset4[4] = {offset[0], offset[1], 0, 0};
            sheet.SetVector(NameId("_Offset"), offset4, 0);
            // Prepared anew for each quad, because the offset is the one thing that differs
            // between the three draws.
            dynamic_array<uint8_t> values(kMemTempAlloc);
            plainParameters.PrepareValues(sheet, values);
            m_Device->SetShadersThreadable(plain.get(), &plainParameters, values.data());
            UseFlatFragment(flat);
            DrawQuad(*m_Device);
        }
    });

    // Every copy is green at its centre (rows from the top) and the images agree.
    for (const float* offset : kOffsets)
    {
        // Turns a clip-space offset into a pixel: an offset of (0.5, 0) would give x = 1.5 * 0.5 *
        // 16 = 12 and y = 8 - 1 = 7. The minus one picks the row just above the centre line.
        const int32_t x = int32_t((offset[0] + 1.0f) * 0.5f * kSize), y = int32_t((1.0f - offset[1]) * 0.5f * kSize) - 1;
        const uint32_t pixel = separate[size_t(y) * kSize + size_t(x)];
        // The mask drops alpha, the top byte. Red is the lowest byte of the word, so full green
        // alone reads as 0x0000FF00.
        EXPECT_EQ(pixel & 0x00FFFFFFu, 0x0000FF00u) << x << ", " << y << std::hex << " " << pixel;
        EXPECT_EQ(batched[size_t(y) * kSize + size_t(x)], pixel) << x << ", " << y;
    }
    // The centres alone would miss a quad of the wrong size or a stray extra one, so the whole
    // images are compared too.
    EXPECT_EQ(batched, separate);
}
