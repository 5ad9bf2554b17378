/*
 * Clears the attachments of a running render pass by drawing a coloured quad into it. Create
 * compiles the shader pair for a device and must succeed before Draw can do anything. Draw derives
 * a key from the pass's attachments, gets the matching pipeline and depth-stencil states from
 * caches that PipelineFor and DepthStencilFor fill on demand, and writes matrices and vertices
 * into scratch memory. The caches belong to one device and are dropped when Create meets another.
 */
#include "Runtime/GfxDevice/metal/MetalClearShaders.h"

#include <cstring>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLRenderPass.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
// Both entry points in one source; the two matrices are stored as four float4 columns each.
const char* const kClearSource = R"(#include <metal_stdlib>
using namespace metal;

struct VGlobals_Type
{
    float4 hlslcc_mtx4x4vorel_ObjectToWorld[4];
    float4 hlslcc_mtx4x4vorel_MatrixVP[4];
};

struct ClearVertexInput
{
    float4 POSITION0 [[attribute(0)]];
    half4 COLOR0 [[attribute(3)]];
};

struct ClearVertexOutput
{
    float4 mtl_Position [[position]];
    half4 COLOR0 [[user(COLOR0)]];
};

vertex ClearVertexOutput mtlClearVertexShader(constant VGlobals_Type& VGlobals [[buffer(0)]], ClearVertexInput input [[stage_in]])
{
    ClearVertexOutput output;
    float4 world = input.POSITION0.yyyy * VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[1];
    world = VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[0] * input.POSITION0.xxxx + world;
    world = VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[2] * input.POSITION0.zzzz + world;
    world = world + VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[3];
    float4 clip = world.yyyy * VGlobals.hlslcc_mtx4x4vorel_MatrixVP[1];
    clip = VGlobals.hlslcc_mtx4x4vorel_MatrixVP[0] * world.xxxx + clip;
    clip = VGlobals.hlslcc_mtx4x4vorel_MatrixVP[2] * world.zzzz + clip;
    output.mtl_Position = VGlobals.hlslcc_mtx4x4vorel_MatrixVP[3] * world.wwww + clip;
    output.COLOR0 = input.COLOR0;
    return output;
}

struct ClearFragmentInput
{
    half4 COLOR0 [[user(COLOR0)]];
};

struct ClearFragmentOutput
{
    half4 SV_Target0 [[color(0)]];
};

fragment ClearFragmentOutput mtlClearFragmentShader(ClearFragmentInput input [[stage_in]])
{
    ClearFragmentOutput output;
    output.SV_Target0 = input.COLOR0;
    return output;
}
)";

// One corner of the clear quad: position, then the colour as halves.
struct ClearVertex
{
    // The layout is read by the GPU: position at byte 0, colour at 16, and 8 bytes of padding to
    // reach the 32-byte stride. Changes here must be matched in the vertex descriptor that Create
    // fills.
    float position[4];
    uint16_t color[4];
    uint32_t padding[2];
};
static_assert(sizeof(ClearVertex) == 32);

// Two 4x4 float matrices of 64 bytes each, matching VGlobals_Type in the shader.
const uint32_t kGlobalsBytes = 128;
const uint32_t kQuadBytes = 4 * sizeof(ClearVertex);
}

MetalClearShaders& MetalClearShaders::Get()
{
    static MetalClearShaders s_Shaders;
    return s_Shaders;
}

// memcmp covers just the format array; the other fields are compared one by one, so padding bytes
// in the key cannot make equal keys differ.
bool MetalClearShaders::PipelineKey::operator==(const PipelineKey& other) const
{
    return std::memcmp(colorFormats, other.colorFormats, sizeof(colorFormats)) == 0 && depthFormat == other.depthFormat &&
        stencilFormat == other.stencilFormat && sampleCount == other.sampleCount && writesColor == other.writesColor;
}

void MetalClearShaders::Reset()
{
    *this = MetalClearShaders();
}

// Reuses the existing objects only if both the device address and its Census value are unchanged;
// otherwise everything is rebuilt. The device is remembered before compiling, so after a failed
// compile further calls with the same device return false without trying again.
bool MetalClearShaders::Create(MTLDevice& device)
{
    if (m_Device == &device && m_DeviceCensus == device.Census())
        return m_VertexFunction != nullptr;
    Reset();
    m_Device = &device;
    m_DeviceCensus = device.Census();
    std::shared_ptr<MTLCompileError> error;
    std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(kClearSource, MTLCompileOptions(), &error);
    if (library == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: the clear program did not compile: %s", error != nullptr ? error->localizedDescription.c_str() : "");
        return false;
    }
    m_VertexFunction = library->NewFunctionWithName("mtlClearVertexShader");
    m_FragmentFunction = library->NewFunctionWithName("mtlClearFragmentShader");
    for (const std::shared_ptr<MTLFunction>& function : {m_VertexFunction, m_FragmentFunction})
        if (function != nullptr)
            function->SetLabel("Hidden/InternalClearMetal");
    // Attribute indices 0 and 3 are those declared in ClearVertexInput. The vertices come from
    // buffer 1 because buffer 0 holds the matrices.
    m_VertexDescriptor.attributes[0] = {MTLVertexFormatFloat4, 0, 1};
    m_VertexDescriptor.attributes[3] = {MTLVertexFormatHalf4, 16, 1};
    m_VertexDescriptor.layouts[1] = {sizeof(ClearVertex), MTLVertexStepFunctionPerVertex, 1};
    return m_VertexFunction != nullptr;
}

// A state that could not be created is stored as null as well, so a failing key is built and
// reported once and later calls return null from the cache.
std::shared_ptr<MTLRenderPipelineState> MetalClearShaders::PipelineFor(const PipelineKey& key)
{
    for (const PipelineEntry& entry : m_Pipelines)
        if (entry.key == key)
            return entry.state;
    MTLRenderPipelineDescriptor descriptor;
    descriptor.label = "Hidden/InternalClearMetal";
    descriptor.vertexFunction = m_VertexFunction;
    descriptor.fragmentFunction = m_FragmentFunction;
    descriptor.vertexDescriptor = m_VertexDescriptor;
    for (int index = 0; index < 8; ++index)
    {
        descriptor.colorAttachments[index].pixelFormat = key.colorFormats[index];
        // The formats of all eight attachments have to match the pass, but the fragment shader
        // outputs only color(0), so the others are masked off. Without writesColor the quad leaves
        // every colour attachment untouched.
        descriptor.colorAttachments[index].writeMask = index == 0 && key.writesColor ? MTLColorWriteMaskAll : MTLColorWriteMaskNone;
    }
    descriptor.depthAttachmentPixelFormat = key.depthFormat;
    descriptor.stencilAttachmentPixelFormat = key.stencilFormat;
    descriptor.sampleCount = key.sampleCount;
    std::shared_ptr<MTLCompileError> error;
    std::shared_ptr<MTLRenderPipelineState> state = m_Device->NewRenderPipelineState(descriptor, &error);
    if (state == nullptr)
    {
        PrintToConsole("Metal: Error creating pipeline state: %s\n%s\n", error != nullptr ? error->localizedDescription.c_str() : "",
            error != nullptr ? error->localizedFailureReason.c_str() : "");
    }
    m_Pipelines.push_back({key, state});
    return state;
}

// The three flags form an index from 0 to 7: writing depth with a stencil attachment that is to be
// kept gives 1 + 4 = 5. zeroStencil has no effect unless hasStencil is set. A null result leaves
// its slot empty, so the next call tries again.
std::shared_ptr<MTLDepthStencilState> MetalClearShaders::DepthStencilFor(bool writeDepth, bool zeroStencil, bool hasStencil)
{
    std::shared_ptr<MTLDepthStencilState>& state = m_DepthStencilStates[(writeDepth ? 1 : 0) | (zeroStencil ? 2 : 0) | (hasStencil ? 4 : 0)];
    if (state != nullptr)
        return state;
    MTLDepthStencilDescriptor descriptor;
    // The quad must replace whatever depth is already there, so no pixel may fail the depth test.
    descriptor.depthCompareFunction = MTLCompareFunctionAlways;
    descriptor.depthWriteEnabled = writeDepth;
    if (hasStencil)
    {
        MTLStencilDescriptor face;
        face.readMask = face.writeMask = 0xFF;
        face.depthStencilPassOperation = zeroStencil ? MTLStencilOperationZero : MTLStencilOperationKeep;
        descriptor.frontFaceStencil = face;
        descriptor.backFaceStencil = face;
    }
    descriptor.label = "DepthState";
    state = m_Device->NewDepthStencilState(descriptor);
    return state;
}

// In clearFlags, 1 stands for colour, 2 for depth and 4 for stencil. False means nothing was drawn
// and the encoder was not touched, since all that can fail comes before the first encoder call.
// After true, the encoder keeps the states and the vertex buffers 0 and 1 set here, so the caller
// must set its own again before drawing.
bool MetalClearShaders::Draw(MTLRenderCommandEncoder& encoder, const MTLRenderPassDescriptor& pass, uint32_t clearFlags, const ColorRGBAf& color,
    const Matrix4x4f& viewProjection, MetalScratchBuffer& scratch)
{
    if (m_VertexFunction == nullptr)
        return false;
    PipelineKey key = {};
    for (int index = 0; index < 8; ++index)
    {
        const MTLTexture* texture = pass.colorAttachments[index].texture.get();
        key.colorFormats[index] = texture != nullptr ? texture->PixelFormat() : 0;
        // The first colour texture decides the sample count. A count of 0 means none was found
        // yet, and depth, then stencil, then 1 serve as fallbacks below.
        if (texture != nullptr && key.sampleCount == 0)
            key.sampleCount = texture->SampleCount();
    }
    const MTLTexture* depth = pass.depthAttachment.texture.get();
    const MTLTexture* stencil = pass.stencilAttachment.texture.get();
    key.depthFormat = depth != nullptr ? depth->PixelFormat() : 0;
    key.stencilFormat = stencil != nullptr ? stencil->PixelFormat() : 0;
    if (key.sampleCount == 0)
        key.sampleCount = depth != nullptr ? depth->SampleCount() : stencil != nullptr ? stencil->SampleCount() : 1;
    key.writesColor = (clearFlags & 1) != 0;
    std::shared_ptr<MTLRenderPipelineState> pipeline = PipelineFor(key);
    // Depth is written only if a depth texture is attached; the stencil flag needs no such test
    // because DepthStencilFor ignores it without a stencil.
    std::shared_ptr<MTLDepthStencilState> depthStencil = DepthStencilFor((clearFlags & 2) != 0 && depth != nullptr, (clearFlags & 4) != 0, stencil != nullptr);
    ScratchAllocation memory;
    // One block of 128 + 128 = 256 bytes holds the matrices, then the quad. It is requested only
    // once both states exist, so a failed clear uses up no scratch memory.
    uint8_t* bytes = pipeline != nullptr && depthStencil != nullptr ? scratch.Allocate(kGlobalsBytes + kQuadBytes, 64, &memory) : nullptr;
    if (bytes == nullptr)
        return false;

    Matrix4x4f identity;
    identity.SetIdentity();
    std::memcpy(bytes, identity.m_Data, 64);
    std::memcpy(bytes + 64, viewProjection.m_Data, 64);
    // The unit square at the far plane, as a strip.
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // Zeroed so that the padding copied to the buffer has defined contents.
    ClearVertex quad[4] = {};
    for (int corner = 0; corner < 4; ++corner)
    {
        ClearVertex& vertex = quad[corner];
        vertex.position[0] = corners[corner][0];
        vertex.position[1] = corners[corner][1];
        // There is no parameter for the clear depth: the depth written is what viewProjection
        // makes of z = -100. The same matrix must map x and y from 0 to 1 onto the whole area to
        // be cleared.
        vertex.position[2] = -100.0f;
        vertex.position[3] = 1.0f;
        const float channels[4] = {color.r, color.g, color.b, color.a};
        for (int channel = 0; channel < 4; ++channel)
            vertex.color[channel] = FloatToHalf(channels[channel]);
    }
    std::memcpy(bytes + kGlobalsBytes, quad, sizeof(quad));

    encoder.SetRenderPipelineState(pipeline);
    encoder.SetDepthStencilState(depthStencil);
    encoder.SetStencilReferenceValue(0);
    // Encoder state persists between draws, so an earlier cull or wireframe mode could otherwise
    // drop or hollow out the quad.
    encoder.SetCullMode(MTLCullModeNone);
    encoder.SetTriangleFillMode(MTLTriangleFillModeFill);
    // One scratch buffer is bound twice: the matrices at index 0, and the vertices 128 bytes
    // further on at index 1.
    encoder.SetVertexBuffer(memory.buffer, memory.offset, 0);
    encoder.SetVertexBuffer(memory.buffer, memory.offset + kGlobalsBytes, 1);
    encoder.DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, 4, 1);
    return true;
}
