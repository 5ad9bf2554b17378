#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Metal/MTLBundle.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/Testing/Rendering/MetalTestPrograms.h"

// The Metal device as the shell makes it on a stand-in device, with the main surface's queue and
// two 4 by 4 surfaces, its first frame begun. One at a time.
struct MetalBenchmarkWorld
{
    MTLDevice device;
    std::shared_ptr<MTLCommandQueue> queue = device.NewCommandQueue();
    GfxDeviceMetal* gfx = nullptr;

    explicit MetalBenchmarkWorld(const MTLDeviceConfiguration& configuration = MTLDeviceConfiguration())
        : device(configuration)
    {
        Device() = &device;
        Color().colorSurface = true;
        Color().width = Color().height = Depth().width = Depth().height = 4;
        MetalShellCalls calls;
        calls.getMetalBundle = [] { return &MTLBundle::MetalFramework(); };
        calls.getMetalDevice = [] { return Device(); };
        calls.getMainSurfaceColorBuffer = []() -> RenderSurfaceBase* { return &Color(); };
        calls.getMainSurfaceDepthBuffer = []() -> RenderSurfaceBase* { return &Depth(); };
        SetMetalShellCalls(calls);
        SetMetalFrameQueue(queue);
        gfx = CreateGfxDeviceMetal();
        InitializeGfxDevice(gfx);
        BeginMetalFrame(&Color(), &Depth());
    }

    ~MetalBenchmarkWorld()
    {
        DestroyGfxDevice();
        SetMetalFrameQueue(nullptr);
        SetMetalShellCalls(MetalShellCalls());
        Device() = nullptr;
    }

    MetalBenchmarkWorld(const MetalBenchmarkWorld&) = delete;
    MetalBenchmarkWorld& operator=(const MetalBenchmarkWorld&) = delete;

    static MTLDevice*& Device()
    {
        static MTLDevice* s_Device = nullptr;
        return s_Device;
    }
    static RenderSurfaceMetal& Color()
    {
        static RenderSurfaceMetal s_Color;
        return s_Color;
    }
    static RenderSurfaceMetal& Depth()
    {
        static RenderSurfaceMetal s_Depth;
        return s_Depth;
    }
};

// A stand-in device whose encoders count their calls instead of recording them.
inline MTLDeviceConfiguration MetalCountingDevice()
{
    MTLDeviceConfiguration configuration;
    configuration.countEncodedCallsOnly = true;
    return configuration;
}

// What a benchmark frame of triangles draws with: a vertex program reading 128 bytes of constants
// and a flat fragment program, a 4 by 4 colour and depth target, a triangle's vertex buffer and
// blend states to choose from, made on `target` (the Metal device or a client in front of it).
struct MetalBenchmarkDrawSet
{
    static constexpr int kConstantBytes = 128;

    std::unique_ptr<GpuProgramMetal> vertex;
    std::unique_ptr<GpuProgramMetal> fragment;
    GpuProgramParameters vertexParameters;
    GpuProgramParameters fragmentParameters;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    GfxBuffer* vertices = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::vector<const DeviceBlendState*> blends;
    uint64_t constantsKey = 0;

    void Create(GfxDevice& target, int blendStates)
    {
        static const char* kVertexSource = R"(
struct In { float3 position [[attribute(0)]]; };
vertex float4 vs_main(In in [[stage_in]], constant float4* globals [[buffer(0)]]) { return globals[0] + float4(in.position, 1); }
)";
        vertex = MakeMetalTestProgram(kGpuProgramMetalVertex, "vs_main", kVertexSource);
        fragment = MakeMetalTestProgram(kGpuProgramMetalFragment, "fs_main", "fragment half4 fs_main() { return 1; }\n");
        ConstantBuffer globals;
        globals.nameId = 901;
        globals.size = kConstantBytes;
        globals.bindIndex = 0;
        constantsKey = globals.GetKey();
        vertexParameters.constantBuffers.push_back(globals);
        color = target.CreateRenderColorSurface(target.CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 0, 0);
        depth = target.CreateRenderDepthSurface(target.CreateTextureIDAndRegister(), 4, 4, 1, 1, 2, 2, 0);
        VertexChannelsInfo channels;
        std::memset(&channels, 0, sizeof(channels));
        channels.channels[0] = {0, 0, 0, 3};
        declaration = target.GetVertexDeclaration(channels);
        GfxBufferDesc desc;
        desc.size = 36;
        desc.stride = 12;
        vertices = target.CreateBuffer(desc);
        target.InitializeBuffer(vertices, nullptr, 0);
        for (int index = 0; index < blendStates; ++index)
        {
            BlendStateDesc blend;
            blend.targets[0] = {15, uint8_t(index % 11), uint8_t(index / 11), 1, 0, 0, 0, 0};
            blends.push_back(target.CreateBlendState(blend));
        }
    }

    // The buffer and targets go through `target`; the programs are released last.
    void DestroyResources(GfxDevice& target)
    {
        target.DeleteBuffer(vertices);
        target.DestroyRenderSurface(color);
        target.DestroyRenderSurface(depth);
    }

    void ReleasePrograms(GfxDeviceMetal& device)
    {
        device.EndRenderPass(false);
        device.SetShadersThreadable(nullptr, nullptr, nullptr);
        vertex.reset();
        fragment.reset();
    }

    // 16 blocks of constants for the draws to cycle through.
    static std::vector<float> Constants()
    {
        std::vector<float> constants(16 * kConstantBytes / 4);
        for (size_t index = 0; index < constants.size(); ++index)
            constants[index] = float(index);
        return constants;
    }
};
