/*
 * Draws one texture level over another as a textured quad, in a render pass of its own on the
 * frame's command buffer. Prepare has to come first: it compiles the program when the device is
 * not the one the program was made on, keeps the destination, and builds a pipeline when the pixel
 * format changes. Blit works from that kept state, ending the open render encoder before it
 * encodes its own pass, so it leaves no pass open behind it.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalBlitter.h"

#include <cstring>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalBufferBindings.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const char* const kBlitSource = R"(#include <metal_stdlib>
using namespace metal;

struct BlitVertex
{
    float4 positionAndUV [[attribute(0)]];
};

struct BlitVaryings
{
    float4 position [[position]];
    float2 uv;
};

vertex BlitVaryings vprog(BlitVertex in [[stage_in]])
{
    BlitVaryings out;
    out.position = float4(in.positionAndUV.xy, 0.0, 1.0);
    out.uv = in.positionAndUV.zw;
    return out;
}

fragment half4 fshader(BlitVaryings in [[stage_in]], texture2d<half> source [[texture(0)]])
{
    constexpr sampler linearClamp(address::clamp_to_edge, filter::linear);
    return source.sample(linearClamp, in.uv);
}
)";

// Corners (x, y, u, v): top left, bottom left, bottom right, top right; texture v runs down.
const float kQuadVertices[16] = {-1, 1, 0, 0, -1, -1, 0, 1, 1, -1, 1, 1, 1, 1, 1, 0};
// Two triangles share the diagonal from top left to bottom right: 0-1-2 is the lower left half,
// 2-3-0 the upper right.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

std::shared_ptr<MTLBuffer> NewBufferOn(MTLDevice* device, const void* bytes, uint64_t length, bool forceEmpty)
{
    // Shared storage lets the CPU write through Contents() without a staging copy. A null device
    // gives a null buffer.
    std::shared_ptr<MTLBuffer> buffer = device != nullptr ? device->NewBuffer(length, MTLResourceStorageModeShared) : nullptr;
    if (buffer != nullptr && bytes != nullptr && !forceEmpty)
        std::memcpy(buffer->Contents(), bytes, length);
    return buffer;
}

// The engine's device, or before there is one (the shell presenting alone) the frame's.
MTLDevice* BlitDevice()
{
    if (MTLDevice* device = GetMetalDevice())
        return device;
    std::shared_ptr<MTLCommandBuffer> commandBuffer = OpenMetalCommandBuffer();
    return commandBuffer != nullptr ? commandBuffer->Device() : nullptr;
}
}

MetalBlitter& MetalBlitter::Get()
{
    static MetalBlitter s_Blitter;
    return s_Blitter;
}

std::shared_ptr<MTLBuffer> NewMetalBuffer(const void* bytes, uint64_t length, bool forceEmpty)
{
    // Uses the engine's device alone, without the blitter's fallback to the frame's, so the result
    // is null until that device exists.
    return NewBufferOn(GetMetalDevice(), bytes, length, forceEmpty);
}

void MetalBlitter::Reset()
{
    *this = MetalBlitter();
}

bool MetalBlitter::CreateProgram(MTLDevice& device)
{
    // Drops the destination and pipeline along with the old program, so that Prepare finds no
    // earlier format to match and builds a pipeline on the new device.
    Reset();
    // Recorded before compiling, so a source that fails on this device is not compiled again at
    // each Prepare; the missing vertex function makes those calls return false.
    m_ProgramDevice = device.Census();
    std::shared_ptr<MTLLibrary> library = GpuProgramMetal::CompileLibrary(kBlitSource, std::strlen(kBlitSource), kMetalIdentityRemapKey, &device);
    if (library == nullptr)
        return false;
    m_VertexFunction = GpuProgramMetal::GetEntryPointFunction(*library, "vprog");
    m_FragmentFunction = GpuProgramMetal::GetEntryPointFunction(*library, "fshader");
    m_QuadVertices = NewBufferOn(&device, kQuadVertices, sizeof(kQuadVertices), false);
    m_QuadIndices = NewBufferOn(&device, kQuadIndices, sizeof(kQuadIndices), false);
    // One float4 at offset 0 of buffer slot 0; the stride of 16 is its four 4-byte floats.
    m_VertexDescriptor.attributes[0] = {MTLVertexFormatFloat4, 0, 0};
    m_VertexDescriptor.layouts[0] = {16, MTLVertexStepFunctionPerVertex, 1};
    return m_VertexFunction != nullptr;
}

bool MetalBlitter::Prepare(std::shared_ptr<MTLTexture> destination)
{
    MTLDevice* device = BlitDevice();
    if (device == nullptr || destination == nullptr)
        return false;
    // Holding the census keeps its address from being reused, so a new device never compares equal
    // to a destroyed one.
    if (m_ProgramDevice != device->Census() && !CreateProgram(*device))
        return false;
    // Has to be worked out before the destination is replaced. The pipeline depends on the pixel
    // format, not on the size.
    const bool samePixelFormat = m_Destination != nullptr && m_Destination->PixelFormat() == destination->PixelFormat();
    m_Destination = std::move(destination);
    // An unchanged format keeps the earlier result even when that was a null pipeline, so a failed
    // build is not repeated until the format changes or Reset runs.
    if (samePixelFormat || m_VertexFunction == nullptr)
        return m_VertexFunction != nullptr;

    MTLRenderPipelineDescriptor descriptor;
    descriptor.label = "Final Blit";
    descriptor.vertexFunction = m_VertexFunction;
    descriptor.fragmentFunction = m_FragmentFunction;
    descriptor.vertexDescriptor = m_VertexDescriptor;
    descriptor.colorAttachments[0].pixelFormat = m_Destination->PixelFormat();
    descriptor.sampleCount = 1;
    std::shared_ptr<MTLCompileError> error;
    m_Pipeline = device->NewRenderPipelineState(descriptor, &error);
    if (m_Pipeline == nullptr)
    {
        PrintToConsole("Metal: Error creating pipeline state: %s\n%s\n", error != nullptr ? error->localizedDescription.c_str() : "",
            error != nullptr ? error->localizedFailureReason.c_str() : "");
    }
    // True without a pipeline too: the result speaks for the program, and Blit handles the null
    // pipeline itself.
    return true;
}

void MetalBlitter::Blit(GfxDevice* device, std::shared_ptr<MTLTexture> source, uint32_t sourceSlice, uint32_t sourceLevel, uint32_t destinationSlice,
    uint32_t destinationLevel, bool keepAspect)
{
    if (source == nullptr || m_Destination == nullptr)
        return;
    if (sourceSlice != 0 || sourceLevel != 0 || source->TextureType() != MTLTextureType2D)
    {
        if (!GetGraphicsCaps().metal[kMetalCapsTextureViews])
        {
            PrintToConsole("Metal: device doesn't support creating texture view with specific slice and level, skipping blit\n");
            return;
        }
        // The shader declares a plain texture2d and samples it without naming a level or slice, so
        // the view holds just the one level and slice asked for.
        source = source->NewTextureView(source->PixelFormat(), MTLTextureType2D, sourceLevel, 1, sourceSlice, 1);
        if (source == nullptr)
            return;
    }
    MetalEncoderState& state = GetMetalEncoderState();
    // Metal allows one open encoder at a time on a command buffer, so the current one has to end
    // before the blit's pass begins.
    state.EndRenderEncoder();

    const int32_t width = int32_t(m_Destination->LevelWidth(destinationLevel));
    const int32_t height = int32_t(m_Destination->LevelHeight(destinationLevel));
    RectInt fitted(0, 0, width, height);
    // A 100 x 50 source in a 100 x 100 level gives the rectangle (0, 25, 100, 50).
    if (keepAspect)
        fitted = FitRectPreservingAspect(int32_t(source->Width()), int32_t(source->Height()), width, height);
    const bool useViewport = fitted.width != width || fitted.height != height;

    MTLRenderPassDescriptor pass;
    MTLRenderPassColorAttachmentDescriptor& color = pass.colorAttachments[0];
    color.texture = m_Destination;
    color.slice = destinationSlice;
    color.level = destinationLevel;
    // A fitted quad leaves bars that would keep old contents, so they are cleared; a full quad
    // covers every pixel, and loading the old ones would be wasted.
    color.loadAction = useViewport ? MTLLoadActionClear : MTLLoadActionDontCare;
    color.storeAction = MTLStoreActionStore;
    state.OpenCommandBuffer();
    std::shared_ptr<MTLRenderCommandEncoder> encoder = state.CommandBuffer() != nullptr ? state.CommandBuffer()->RenderCommandEncoder(pass) : nullptr;
    if (encoder == nullptr)
        return;
    state.SetRenderEncoder(encoder);
    // A new encoder starts without the state set on the last one, so a device that still believed
    // in that state would skip calls its next draws need.
    if (device != nullptr)
        device->InvalidateState();
    if (useViewport)
        encoder->SetViewport(fitted.x, fitted.y, fitted.width, fitted.height, 0.0, 1.0);
    if (m_Pipeline == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: no blit pipeline for pixel format %u, the blit draws nothing", m_Destination->PixelFormat());
    }
    else
    {
        encoder->SetRenderPipelineState(m_Pipeline);
        encoder->SetCullMode(MTLCullModeNone);
        // Through the device's bindings, so that its next draws know what slot 0 holds; the shell
        // presenting without a device binds through bindings of its own.
        GfxDeviceMetal* metal = GetGfxDeviceMetal();
        MetalBufferBindings shellBindings;
        MetalBufferBindings& bindings = metal != nullptr ? metal->GetBufferBindings() : shellBindings;
        // Stage 1 is the vertex stage; slot 0 is where the vertex descriptor's layout reads the
        // quad.
        bindings.SetBuffer(1, 0, m_QuadVertices, 0, true);
        encoder->SetFragmentTexture(source, 0);
        encoder->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, 6, MTLIndexTypeUInt16, m_QuadIndices, 0, 1);
    }
    state.EndRenderEncoder();
}

void MetalBlitter::BlitTextureId(GfxDevice* device, TextureID id, bool keepAspect)
{
    const MetalTextureEntry* entry = TexturesMetal::GetEntry(id);
    if (entry == nullptr)
        return;
    // Level 0 and slice 0 at both ends. The destination is the one last given to Prepare.
    Blit(device, entry->resolvedTexture != nullptr ? entry->resolvedTexture : entry->texture, 0, 0, 0, 0, keepAspect);
}
