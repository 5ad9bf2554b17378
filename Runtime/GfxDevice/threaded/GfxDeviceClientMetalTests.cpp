/*
 * Checks that a small frame drawn straight on the Metal device and the same frame drawn through
 * GfxDeviceClient reach the render encoder as identical call lists. DrawFrame issues the frame on
 * whichever device it is given and returns the encoded calls as text. The test takes the direct
 * run as its reference, then repeats the frame with a client wrapping the same device, first
 * without and then with a render thread. Programs and parameters live in the fixture, so the runs
 * bind the same objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/Rendering/MetalTestPrograms.h"

namespace
{
// The shader reads only globals[0], one float4, which is why the test declares a 16-byte constant
// buffer at bind index 0.
const char* kVertexSource = R"(
struct In { float3 position [[attribute(0)]]; };
vertex float4 vs_main(In in [[stage_in]], constant float4* globals [[buffer(0)]]) { return globals[0] + float4(in.position, 1); }
)";
const char* kFragmentSource = "fragment half4 fs_main() { return 1; }\n";

void FillGeometryRecord(void* data, uint32_t index)
{
    // A call touches only the record at its index. Three vertices of stride 12 clear 36 bytes; the
    // cast widens the count before the multiplication.
    DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(data)[index];
    if (record.vertexData != nullptr)
        std::memset(record.vertexData, 0, size_t(record.vertexCount) * record.vertexStride);
}
}

// The Metal device on the stand-in, driven by the same frame directly and through the threaded
// client: its render encoder records the same calls with the same arguments, the draw of a
// chunk that geometry jobs filled included.
class GfxDeviceClientMetalTest : public GfxDeviceMetalTest
{
protected:
    // A null client means target is the Metal device itself, which the downcast in the draw loop
    // relies on. Otherwise client and target are the same object.
    std::vector<std::string> DrawFrame(GfxDevice& target, GfxDeviceClient* client)
    {
        RenderSurfaceBase* color = target.CreateRenderColorSurface(target.CreateTextureID(), 4, 4, 1, 1, 2, 0, 0);
        RenderSurfaceBase* depth = target.CreateRenderDepthSurface(target.CreateTextureID(), 4, 4, 1, 1, 2, 2, 0);
        GfxBufferDesc desc;
        desc.size = 36;
        desc.stride = 12;
        GfxBuffer* vertices = target.CreateBuffer(desc);
        target.InitializeBuffer(vertices, nullptr, 0);
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = {0, 0, 0, 3};
        VertexDeclaration* declaration = target.GetVertexDeclaration(channels);

        target.BeginFrame();
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        target.SetRenderTargets(setup);
        target.Clear(kGfxClearAll, ColorRGBAf(0.5f, 0, 0, 1), 1.0f, 0);
        GpuProgram* programs[kShaderStageCount] = { nullptr, m_Vertex.get(), m_Fragment.get() };
        GpuProgramParameters* parameters[kShaderStageCount] = { nullptr, &m_VertexParameters, &m_FragmentParameters };
        const size_t offsets[kShaderStageCount] = {};
        const uint8_t noValues[4] = {};
        // Blend state, viewport, constants and vertex count change with each pass, so the draws
        // stay distinguishable in the call list: the last one has a viewport 2 wide, a first
        // constant of 2 and 5 vertices.
        for (int32_t draw = 0; draw < 3; ++draw)
        {
            BlendStateDesc blend;
            blend.targets[0] = {15, uint8_t(draw), 0, 1, 0, 0, 0, 0};
            target.SetBlendState(target.CreateBlendState(blend));
            target.SetViewport(RectInt(0, 0, 4 - draw, 4));
            // The client takes the stages in one call, the device one at a time. Stage 0 has no
            // program, so the direct loop covers 1 and 2.
            if (client != nullptr)
                client->SetShadersPrepared(programs, parameters, noValues, offsets, 0);
            else
                for (int32_t stage = 1; stage <= 2; ++stage)
                    static_cast<GfxThreadableDevice&>(target).SetShadersThreadable(programs[stage], parameters[stage], nullptr);
            const float constants[4] = { float(draw), 1, 2, 3 };
            target.SetConstantBufferData(m_ConstantsKey, constants, sizeof(constants));
            const VertexStreamSource stream = {vertices, 12, 0};
            DrawBuffersRange range;
            range.vertexCount = 3 + draw;
            target.DrawBuffers(nullptr, 2, &stream, 1, &range, 1, declaration);
        }
        // Geometry the frame's jobs write into one dynamic chunk, drawn as particles are.
        DynamicVBOGeometryJobRecord records[2];
        for (DynamicVBOGeometryJobRecord& record : records)
        {
            record.vertexCount = 3;
            record.vertexStride = 12;
        }
        DynamicVBOChunkHandle chunk;
        target.ScheduleDynamicVBOGeometryJobs(FillGeometryRecord, nullptr, nullptr, records, 2, kPrimitiveTriangles, &chunk);
        DrawBuffersRange particles;
        // Two records of three vertices each make up these six.
        particles.vertexCount = 6;
        target.GetDynamicVBO()->DrawChunk(chunk, declaration, &particles, 1);
        // Everything queued has been performed once the render thread passed the fence.
        if (client != nullptr && client->IsThreaded())
            client->WaitOnCPUFence(client->InsertCPUFence());
        std::vector<std::string> calls;
        // The calls are copied before EndFrame, so anything encoded by ending or presenting the
        // frame stays out of the comparison.
        if (Encoder().RenderEncoder() != nullptr)
            for (const MTLEncodedCall& call : Encoder().RenderEncoder()->Calls())
            {
                // Buffer offsets point into the frame's constant-buffer ring, which moves on
                // with every frame; the other arguments must match.
                const bool bufferOffset = call.method.rfind("setVertexBuffer", 0) == 0 || call.method.rfind("setFragmentBuffer", 0) == 0;
                // For a buffer call with arguments 256 and 1, the loop starts at index 1 and
                // appends only the 1 to the method name.
                std::string line = call.method;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
                for (size_t i = bufferOffset ? 1 : 0; i < call.arguments.size(); ++i)
                    line += " " + std::to_string(call.arguments[i]);
#pragma GCC diagnostic pop
                calls.push_back(line);
            }
        target.EndFrame();
        target.PresentFrame();
        target.DeleteBuffer(vertices);
        target.DestroyRenderSurface(color);
        target.DestroyRenderSurface(depth);
        target.FinishRendering();
        return calls;
    }

    std::unique_ptr<GpuProgramMetal> m_Vertex;
    std::unique_ptr<GpuProgramMetal> m_Fragment;
    GpuProgramParameters m_VertexParameters;
    GpuProgramParameters m_FragmentParameters;
    uint64_t m_ConstantsKey = 0;
};

TEST_F(GfxDeviceClientMetalTest, AFrameThroughTheThreadedClientEncodesTheSameCallsAsDirect)
{
    GfxDeviceMetal& metal = Create();
    m_Vertex = MakeMetalTestProgram(kGpuProgramMetalVertex, "vs_main", kVertexSource);
    m_Fragment = MakeMetalTestProgram(kGpuProgramMetalFragment, "fs_main", kFragmentSource);
    ConstantBuffer globals;
    globals.nameId = 901;
    globals.size = 16;
    globals.bindIndex = 0;
    // DrawFrame uploads under this key, so it must come from the same description the vertex
    // parameters hold.
    m_ConstantsKey = globals.GetKey();
    m_VertexParameters.constantBuffers.push_back(globals);

    const std::vector<std::string> direct = DrawFrame(metal, nullptr);
    // Two empty lists would compare equal, so the reference must first be shown to contain calls.
    ASSERT_GE(direct.size(), 3u);
    for (bool threaded : { false, true })
    {
        GfxDeviceClient client(threaded);
        // The real device is set before the worker starts, so it is in place when the render
        // thread begins.
        client.SetRealDevice(&metal);
        if (threaded)
            client.GetWorker()->StartThread();
        EXPECT_EQ(DrawFrame(client, &client), direct) << "threaded " << threaded;
    }
    // The pass is ended and the shaders are unbound before the programs they refer to are
    // destroyed.
    metal.EndRenderPass(false);
    metal.SetShadersThreadable(nullptr, nullptr, nullptr);
    m_Vertex.reset();
    m_Fragment.reset();
}
