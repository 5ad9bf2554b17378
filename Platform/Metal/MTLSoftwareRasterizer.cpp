/*
 * Draws triangles on the CPU into the memory of the pass's textures. Capture freezes encoder
 * state, pass and call into a queued draw, or gives null when there is nothing it can draw. A
 * rasterizer built from such a state works out pixel bounds and target addresses once; Draw then
 * runs the vertex stage and sends triangles through clipping, window mapping and coverage to
 * ShadePixel, which runs the fragment stage, the depth and stencil test and the colour writes in
 * that order. The depth bias changes per triangle, so RasterizeClipped sets it before shading any
 * pixel.
 */
#include "Platform/Metal/MTLSoftwareRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDepthStencil.h"
#include "Platform/Metal/MTLPixelCodec.h"
#include "Platform/Metal/MTLTexture.h"
#include "Platform/Metal/MTLVertexFormat.h"
#include "Platform/iOS/Foundation/Foundation.h"

// A vertex stage's result before the division by w. Only the first m_VaryingCount varyings are
// filled in; the rest are indeterminate and must not be read.
struct MTLSoftwareRasterizer::ClipVertex
{
    float position[4];
    float varyings[kMTLSoftwareMaxVaryings];
};

// A vertex in window space: x and y in 1/256 pixels, depth, 1/w and its varyings.
struct MTLSoftwareRasterizer::WindowVertex
{
    int64_t x, y;
    double z;
    double inverseW;
    // Points into the clip vertex it was made from, which has to outlive this record.
    const float* varyings;
};

namespace
{
// Positions are snapped to 1/256 pixel so that edge functions are exact integers; two triangles
// sharing an edge then agree on which side a pixel centre lies.
const int64_t kSubpixelBits = 8;
const int64_t kSubpixel = int64_t(1) << kSubpixelBits;
// In units of w: x/w up to 16 either way. With a viewport 1000 pixels wide, x/w = 16 lands at (16
// + 1) x 0.5 x 1000 = 8500.
const double kGuardBand = 16.0;

enum ComponentType { kUInt8, kSInt8, kUInt16, kSInt16, kHalf, kFloat, kSInt32, kUInt32 };

struct AttributeLayout
{
    uint32_t components;  // 0 for a format not read
    ComponentType type;
    bool normalized;
};

// Splits a vertex format into component count, component type and normalization. It relies on
// related formats having consecutive enumeration values; a format it does not know gives 0
// components, and RunVertex then keeps the attribute's default.
AttributeLayout AttributeLayoutOf(uint32_t format)
{
    if (format >= MTLVertexFormatUChar2 && format <= MTLVertexFormatShort4Normalized)
    {
        // Twelve families of three (2, 3 and 4 components) in the enumeration's order.
        static const ComponentType kTypes[8] = {kUInt8, kSInt8, kUInt8, kSInt8, kUInt16, kSInt16, kUInt16, kSInt16};
        // For example, a format 7 above UChar2 is in family 7 / 3 = 2 and has 2 + 7 % 3 = 3
        // components: normalized unsigned bytes. Families 2, 3, 6 and 7 are the normalized ones.
        const uint32_t family = (format - MTLVertexFormatUChar2) / 3;
        return {2 + (format - MTLVertexFormatUChar2) % 3, kTypes[family], family == 2 || family == 3 || family == 6 || family == 7};
    }
    if (format >= MTLVertexFormatHalf2 && format <= MTLVertexFormatHalf4)
        return {format - MTLVertexFormatHalf2 + 2, kHalf, false};
    if (format >= MTLVertexFormatFloat && format <= MTLVertexFormatFloat4)
        return {format - MTLVertexFormatFloat + 1, kFloat, false};
    if (format >= MTLVertexFormatInt && format <= MTLVertexFormatInt4)
        return {format - MTLVertexFormatInt + 1, kSInt32, false};
    if (format >= MTLVertexFormatUInt && format <= MTLVertexFormatUInt4)
        return {format - MTLVertexFormatUInt + 1, kUInt32, false};
    switch (format)
    {
        case MTLVertexFormatUChar: return {1, kUInt8, false};
        case MTLVertexFormatChar: return {1, kSInt8, false};
        case MTLVertexFormatUCharNormalized: return {1, kUInt8, true};
        case MTLVertexFormatCharNormalized: return {1, kSInt8, true};
        case MTLVertexFormatUShort: return {1, kUInt16, false};
        case MTLVertexFormatShort: return {1, kSInt16, false};
        case MTLVertexFormatUShortNormalized: return {1, kUInt16, true};
        case MTLVertexFormatShortNormalized: return {1, kSInt16, true};
        case MTLVertexFormatHalf: return {1, kHalf, false};
        default: return {0, kFloat, false};
    }
}

uint32_t ComponentBytes(ComponentType type)
{
    switch (type)
    {
        case kUInt8: case kSInt8: return 1;
        case kUInt16: case kSInt16: case kHalf: return 2;
        default: return 4;
    }
}

// Converts one component to float, whatever its stored type. The wider types go through memcpy
// because an attribute may start at an address that is not aligned for them.
float ReadComponent(const uint8_t* bytes, ComponentType type, bool normalized)
{
    switch (type)
    {
        case kUInt8: return normalized ? float(bytes[0]) / 255.0f : float(bytes[0]);
        case kSInt8:
        {
            const float value = float(int8_t(bytes[0]));
            // -128 / 127 is slightly below -1, so the lowest value is clamped; -128 and -127 both
            // give -1.
            return normalized ? std::max(value / 127.0f, -1.0f) : value;
        }
        case kUInt16:
        {
            uint16_t value;
            std::memcpy(&value, bytes, 2);
            return normalized ? float(value) / 65535.0f : float(value);
        }
        case kSInt16:
        {
            int16_t value;
            std::memcpy(&value, bytes, 2);
            return normalized ? std::max(float(value) / 32767.0f, -1.0f) : float(value);
        }
        case kHalf:
        {
            uint16_t value;
            std::memcpy(&value, bytes, 2);
            return MTLHalfToFloat(value);
        }
        case kFloat:
        {
            float value;
            std::memcpy(&value, bytes, 4);
            return value;
        }
        case kSInt32:
        {
            int32_t value;
            std::memcpy(&value, bytes, 4);
            // Integers reach the stage as floats, so magnitudes above 2^24 are rounded: 16777217
            // becomes 16777216.
            return float(value);
        }
        case kUInt32:
        {
            uint32_t value;
            std::memcpy(&value, bytes, 4);
            return float(value);
        }
    }
    return 0.0f;
}

// Shared by the depth and stencil tests, with the new value or reference on the left and the
// stored one on the right. Values from 7 up pass always.
bool Compare(uint32_t function, double value, double stored)
{
    switch (function)
    {
        case 0: return false;
        case 1: return value < stored;
        case 2: return value == stored;
        case 3: return value <= stored;
        case 4: return value > stored;
        case 5: return value != stored;
        case 6: return value >= stored;
        default: return true;
    }
}

// Works on 8-bit stencil values. Operations 3 and 4 stop at 255 and 0, while 6 and 7 wrap: 255 + 1
// gives 0, and 0 - 1 gives 255. Anything not listed keeps the stored value.
uint32_t ApplyStencilOperation(uint32_t operation, uint32_t stored, uint32_t reference)
{
    switch (operation)
    {
        case 1: return 0;
        case 2: return reference;
        case 3: return std::min<uint32_t>(stored + 1, 255);
        case 4: return stored > 0 ? stored - 1 : 0;
        case 5: return ~stored & 0xFF;
        case 6: return (stored + 1) & 0xFF;
        case 7: return (stored - 1) & 0xFF;
        default: return stored;
    }
}

// The factor for one channel; callers ask for the colour and alpha factors separately. Values 11
// to 14 use the encoder's blend colour, and an unknown factor counts as zero.
double BlendFactor(uint32_t factor, const double source[4], const double destination[4], const float constant[4], int channel)
{
    switch (factor)
    {
        case 0: return 0.0;
        case 1: return 1.0;
        case 2: return source[channel];
        case 3: return 1.0 - source[channel];
        case 4: return source[3];
        case 5: return 1.0 - source[3];
        case 6: return destination[channel];
        case 7: return 1.0 - destination[channel];
        case 8: return destination[3];
        case 9: return 1.0 - destination[3];
        // With source alpha 0.75 and destination alpha 0.5, the colour factor is min(0.75, 0.5) =
        // 0.5.
        case 10: return channel == 3 ? 1.0 : std::min(source[3], 1.0 - destination[3]);
        case 11: return constant[channel];
        case 12: return 1.0 - constant[channel];
        case 13: return constant[3];
        case 14: return 1.0 - constant[3];
        default: return 0.0;
    }
}

double BlendOperation(uint32_t operation, double source, double sourceFactor, double destination, double destinationFactor)
{
    switch (operation)
    {
        case 1: return source * sourceFactor - destination * destinationFactor;
        case 2: return destination * destinationFactor - source * sourceFactor;
        // Minimum and maximum take the plain values and leave both factors out.
        case 3: return std::min(source, destination);
        case 4: return std::max(source, destination);
        default: return source * sourceFactor + destination * destinationFactor;
    }
}

// The bytes of pixel (x, y) of a target, first sample; null outside it.
void WriteSamples(uint8_t* pixel, uint64_t pixelBytes, uint64_t samples, const uint8_t* value, uint64_t offset, uint64_t size)
{
    // The samples of a pixel lie next to each other, pixelBytes apart. Offset and size pick a part
    // of each sample, such as the stencil byte of a combined format, without touching the rest.
    for (uint64_t sample = 0; sample < samples; ++sample)
        std::memcpy(pixel + sample * pixelBytes + offset, value, size);
}

// Rounds towards minus infinity, where C++ division rounds towards zero. -128 / 256 must give
// pixel -1: -((128 + 255) / 256) = -1. The divisor has to be positive.
int64_t FloorDivide(int64_t value, int64_t divisor)
{
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Edges of a clockwise triangle (window y down) that own their pixel centres: a horizontal top
// edge runs right, a left edge runs up.
bool IsTopLeft(int64_t dx, int64_t dy)
{
    return (dy == 0 && dx > 0) || dy < 0;
}
}

namespace
{
// A face without a descriptor keeps the defaults of the software record. Masks are cut to 8 bits,
// the width of a stored stencil value.
MTLSoftwareStencilFace StencilFaceOf(const std::optional<MTLStencilDescriptor>& descriptor)
{
    MTLSoftwareStencilFace face;
    if (!descriptor.has_value())
        return face;
    face.compare = descriptor->stencilCompareFunction;
    face.stencilFail = descriptor->stencilFailureOperation;
    face.depthFail = descriptor->depthFailureOperation;
    face.depthStencilPass = descriptor->depthStencilPassOperation;
    face.readMask = descriptor->readMask & 0xFF;
    face.writeMask = descriptor->writeMask & 0xFF;
    return face;
}

MTLSoftwareTarget TargetOf(const MTLRenderPassAttachmentDescriptor& attachment)
{
    return {attachment.texture, attachment.level, attachment.slice, attachment.depthPlane};
}

// Copies fixed numbers of entries, so each source array must be at least that long. The shared
// pointers keep the objects alive until the queued draw is gone, but their contents are not
// copied: the stages read what a buffer holds when the draw runs.
void CaptureResources(MTLSoftwareStageResources& resources, const std::shared_ptr<MTLBuffer>* buffers, const uint64_t* offsets,
    const std::shared_ptr<MTLTexture>* textures, const std::shared_ptr<MTLSamplerState>* samplers)
{
    std::copy(buffers, buffers + kMTLSoftwareMaxBuffers, resources.buffers);
    std::copy(offsets, offsets + kMTLSoftwareMaxBuffers, resources.bufferOffsets);
    std::copy(textures, textures + kMTLSoftwareMaxTextures, resources.textures);
    std::copy(samplers, samplers + kMTLSoftwareMaxSamplers, resources.samplers);
}
}

namespace
{
// Draws of a function without a stage are only recorded; each such name is told once per process.
std::shared_ptr<const MTLSoftwareQueuedDraw> ReportMissingStage(const std::string& name)
{
    static std::mutex s_Lock;
    static std::set<std::string> s_Reported;
    std::lock_guard<std::mutex> hold(s_Lock);
    // insert reports whether the name is new; the lock covers the set because captures may come
    // from several threads.
    if (s_Reported.insert(name).second)
        NSLog("Metal: the software GPU has no stage for the function '%s'; its draws are skipped", name.c_str());
    // Null lets Capture return this call's result directly.
    return nullptr;
}
}

// Takes everything a draw needs out of the encoder, so that later encoder calls do not change a
// draw already queued. Null means the draw is to be skipped: no pipeline, one made without a
// descriptor, no vertex function, or a function without a software stage.
std::shared_ptr<const MTLSoftwareQueuedDraw> MTLSoftwareRasterizer::Capture(const MTLRenderEncoderState& encoder, const MTLRenderPassDescriptor& pass,
    const MTLSoftwareDrawCall& call)
{
    if (encoder.pipeline == nullptr || !encoder.pipeline->HasDescriptor())
        return nullptr;
    const MTLRenderPipelineDescriptor& pipeline = encoder.pipeline->Descriptor();
    auto draw = std::make_shared<MTLSoftwareQueuedDraw>();
    MTLSoftwareDrawState& state = draw->state;
    if (pipeline.vertexFunction == nullptr)
        return nullptr;
    // Shader functions are matched to their CPU stages by name.
    state.vertexFunction = MTLSoftwareStages::FindVertex(pipeline.vertexFunction->Name());
    if (state.vertexFunction == nullptr)
        return ReportMissingStage(pipeline.vertexFunction->Name());
    // A pipeline without a fragment function is valid and keeps a null stage; a named function
    // whose stage cannot be found skips the whole draw instead.
    if (pipeline.fragmentFunction != nullptr)
    {
        state.fragmentFunction = MTLSoftwareStages::FindFragment(pipeline.fragmentFunction->Name());
        if (state.fragmentFunction == nullptr)
            return ReportMissingStage(pipeline.fragmentFunction->Name());
        state.fragmentResources.defines = pipeline.fragmentFunction->Defines();
    }
    for (uint32_t index = 0; index < kMTLSoftwareMaxAttributes; ++index)
    {
        const MTLVertexAttributeDescriptor& attribute = pipeline.vertexDescriptor.attributes[index];
        // Offsets, strides and buffer indices are narrowed to 32 bits here.
        state.attributes[index] = {attribute.format, uint32_t(attribute.offset), uint32_t(attribute.bufferIndex)};
        const MTLVertexBufferLayoutDescriptor& layout = pipeline.vertexDescriptor.layouts[index];
        state.layouts[index] = {uint32_t(layout.stride), layout.stepFunction, uint32_t(layout.stepRate)};
    }
    for (uint32_t index = 0; index < kMTLSoftwareMaxColorTargets; ++index)
    {
        const MTLRenderPipelineColorAttachmentDescriptor& color = pipeline.colorAttachments[index];
        state.blend[index] = {color.blendingEnabled, color.rgbBlendOperation, color.alphaBlendOperation, color.sourceRGBBlendFactor,
            color.destinationRGBBlendFactor, color.sourceAlphaBlendFactor, color.destinationAlphaBlendFactor, color.writeMask};
        state.colors[index] = TargetOf(pass.colorAttachments[index]);
    }
    std::copy(encoder.blendColor, encoder.blendColor + 4, state.blendColor);
    // Without a depth-stencil state the software record keeps its own defaults.
    if (encoder.depthStencil != nullptr)
    {
        const MTLDepthStencilDescriptor& depthStencil = encoder.depthStencil->Descriptor();
        state.depthStencil.depthCompare = depthStencil.depthCompareFunction;
        state.depthStencil.depthWrite = depthStencil.depthWriteEnabled;
        state.depthStencil.front = StencilFaceOf(depthStencil.frontFaceStencil);
        state.depthStencil.back = StencilFaceOf(depthStencil.backFaceStencil);
    }
    state.stencilReference = encoder.frontStencilReference;
    state.backStencilReference = encoder.backStencilReference;
    state.depthClamp = encoder.depthClipMode == MTLDepthClipModeClamp;
    state.depthBias = encoder.depthBias;
    state.depthSlopeScale = encoder.depthSlopeScale;
    state.depthBiasClamp = encoder.depthBiasClamp;
    std::copy(encoder.viewport, encoder.viewport + 6, state.viewport);
    std::copy(encoder.scissor, encoder.scissor + 4, state.scissor);
    state.cullMode = encoder.cullMode;
    state.frontFacingWinding = encoder.frontFacingWinding;
    state.depth = TargetOf(pass.depthAttachment);
    state.stencil = TargetOf(pass.stencilAttachment);
    state.vertexResources.defines = pipeline.vertexFunction->Defines();
    // The first index of the encoder's texture and sampler tables is the stage: 0 for vertex, 1
    // for fragment.
    CaptureResources(state.vertexResources, encoder.vertexBuffers, encoder.vertexBufferOffsets, encoder.textures[0], encoder.samplers[0]);
    CaptureResources(state.fragmentResources, encoder.fragmentBuffers, encoder.fragmentBufferOffsets, encoder.textures[1], encoder.samplers[1]);
    draw->call = call;
    return draw;
}

// Prepares what stays the same for the whole draw: the viewport, the rectangle of pixels that may
// be touched, and the address and layout of each target. Without a vertex function the varying
// count is 0, and Draw returns at once.
MTLSoftwareRasterizer::MTLSoftwareRasterizer(const MTLSoftwareDrawState& state)
    : m_State(state)
    , m_VaryingCount(state.vertexFunction != nullptr ? state.vertexFunction->varyingCount : 0)
{
    uint64_t width = 0, height = 0;
    // The size of the first attachment that has a texture stands for the whole pass; colours are
    // asked first, then depth, then stencil.
    const auto measure = [&](const MTLSoftwareTarget& target) {
        if (target.texture != nullptr && width == 0)
        {
            width = target.texture->LevelWidth(target.level);
            height = target.texture->LevelHeight(target.level);
        }
    };
    for (const MTLSoftwareTarget& color : state.colors)
        measure(color);
    measure(state.depth);
    measure(state.stencil);

    const double* viewport = state.viewport;
    // A viewport without a positive width and height means the whole target. Its depth range is
    // still taken from the given viewport.
    const bool fullViewport = viewport[2] <= 0.0 || viewport[3] <= 0.0;
    const double defaults[6] = {0.0, 0.0, double(width), double(height), viewport[4], viewport[5]};
    std::copy(fullViewport ? defaults : viewport, (fullViewport ? defaults : viewport) + 6, m_Viewport);

    // Pixels whose centres lie in the target, the viewport and the scissor rectangle.
    m_Bounds[0] = std::max<int64_t>(0, int64_t(std::ceil(m_Viewport[0] - 0.5)));
    m_Bounds[1] = std::max<int64_t>(0, int64_t(std::ceil(m_Viewport[1] - 0.5)));
    // The upper bounds are exclusive. A centre lies at x + 0.5, so a viewport from 0 to 10.5 ends
    // at ceil(10.0) = 10 and pixel 10, centred on that edge, is left out.
    m_Bounds[2] = std::min<int64_t>(int64_t(width), int64_t(std::ceil(m_Viewport[0] + m_Viewport[2] - 0.5)));
    m_Bounds[3] = std::min<int64_t>(int64_t(height), int64_t(std::ceil(m_Viewport[1] + m_Viewport[3] - 0.5)));
    const auto image = [](const MTLSoftwareTarget& target, TargetImage& out) {
        MTLTexture* texture = target.texture.get();
        // A missing attachment leaves its image untouched; the pixel steps check for null pixels
        // before they use it.
        if (texture == nullptr)
            return;
        // The depth plane has a meaning for 3D textures alone, so other types use plane 0.
        const uint64_t depthPlane = texture->TextureType() == MTLTextureType3D ? target.depthPlane : 0;
        out.pixels = texture->ImageBytes(target.level, target.slice, depthPlane);
        out.format = texture->PixelFormat();
        out.pixelBytes = MTLPixelFormatBytesPerPixel(out.format);
        out.samples = texture->SampleCount();
        // A row holds all samples of its pixels: 100 pixels of 4 bytes with 4 samples take 1600
        // bytes.
        out.rowBytes = texture->LevelWidth(target.level) * out.pixelBytes * out.samples;
    };
    for (uint32_t index = 0; index < kMTLSoftwareMaxColorTargets; ++index)
        image(state.colors[index], m_Images[index]);
    image(state.depth, m_Images[kDepthImage]);
    image(state.stencil, m_Images[kStencilImage]);

    const uint64_t* scissor = state.scissor;
    // A scissor with zero width or height counts as not set, and does not hide everything.
    if (scissor[2] != 0 && scissor[3] != 0)
    {
        m_Bounds[0] = std::max(m_Bounds[0], int64_t(scissor[0]));
        m_Bounds[1] = std::max(m_Bounds[1], int64_t(scissor[1]));
        m_Bounds[2] = std::min(m_Bounds[2], int64_t(scissor[0] + scissor[2]));
        m_Bounds[3] = std::min(m_Bounds[3], int64_t(scissor[1] + scissor[3]));
    }
}

// Finds the vertex id for a position in the draw. Without an index buffer the ids simply count up
// from vertexStart; baseVertex applies to indexed draws. False means the index lies past the end
// of its buffer, and nothing is written to vertexId.
bool MTLSoftwareRasterizer::FetchIndex(const MTLSoftwareDrawCall& call, uint64_t position, uint32_t* vertexId) const
{
    if (call.indexBuffer == nullptr)
    {
        *vertexId = uint32_t(call.vertexStart + position);
        return true;
    }
    const uint64_t size = call.indexType == 1 ? 4 : 2;
    // With 16-bit indices and an indexOffset of 4, position 3 reads the two bytes at 4 + 3 x 2 =
    // 10.
    const uint64_t offset = call.indexOffset + position * size;
    if (offset + size > call.indexBuffer->Length())
        return false;
    uint32_t index = 0;
    if (size == 4)
    {
        std::memcpy(&index, call.indexBuffer->Contents() + offset, 4);
    }
    else
    {
        uint16_t shortIndex;
        std::memcpy(&shortIndex, call.indexBuffer->Contents() + offset, 2);
        index = shortIndex;
    }
    *vertexId = uint32_t(int64_t(index) + call.baseVertex);
    return true;
}

// Gathers the attributes of one vertex, runs the vertex stage and keeps its position and the
// varyings in use.
void MTLSoftwareRasterizer::RunVertex(uint32_t vertexId, uint32_t instanceId, ClipVertex& out) const
{
    MTLSoftwareVertexIn in;
    in.vertexId = vertexId;
    in.instanceId = instanceId;
    in.resources = &m_State.vertexResources;
    for (uint32_t index = 0; index < kMTLSoftwareMaxAttributes; ++index)
    {
        float* value = in.attributes[index];
        // An attribute starts as (0, 0, 0, 1), and formats with fewer components overwrite just
        // the leading ones: a three-float position gets w = 1. Attributes that are unset, unbound
        // or out of range keep these values.
        value[0] = value[1] = value[2] = 0.0f;
        value[3] = 1.0f;
        const MTLSoftwareVertexAttribute& attribute = m_State.attributes[index];
        const AttributeLayout layout = AttributeLayoutOf(attribute.format);
        if (layout.components == 0 || attribute.bufferIndex >= kMTLSoftwareMaxBuffers)
            continue;
        const MTLBuffer* buffer = m_State.vertexResources.buffers[attribute.bufferIndex].get();
        const MTLSoftwareVertexLayout& stream = m_State.layouts[attribute.bufferIndex];
        if (buffer == nullptr)
            continue;
        // Constant stepping reads element 0, per-instance stepping divides the instance id by the
        // rate, and the rest use the vertex id. The maximum with 1 prevents a division by zero
        // when no rate is set.
        const uint64_t element = stream.stepFunction == 0 ? 0 : stream.stepFunction == 2 ? instanceId / std::max(stream.stepRate, 1u) : vertexId;
        // With a binding offset of 64, stride 20, element 3 and attribute offset 12, the read
        // starts at 64 + 60 + 12 = 136.
        const uint64_t offset = m_State.vertexResources.bufferOffsets[attribute.bufferIndex] + element * stream.stride + attribute.offset;
        const uint32_t componentBytes = ComponentBytes(layout.type);
        // Reads past the buffer's end give zero, as robust buffer access does.
        if (offset + layout.components * componentBytes > buffer->Length())
            continue;
        for (uint32_t component = 0; component < layout.components; ++component)
            value[component] = ReadComponent(buffer->Contents() + offset + component * componentBytes, layout.type, layout.normalized);
    }
    MTLSoftwareVertexOut vertexOut = {};
    m_State.vertexFunction->stage(in, vertexOut);
    std::memcpy(out.position, vertexOut.position, sizeof(out.position));
    std::memcpy(out.varyings, vertexOut.varyings, sizeof(float) * m_VaryingCount);
}

// Runs the vertex stage for every position of an instance first and assembles triangles
// afterwards. There is no vertex cache, so an index used twice runs the stage twice. Primitive
// types other than 3 (triangles) and 4 (strips), and counts below 3, draw nothing.
void MTLSoftwareRasterizer::Draw(const MTLSoftwareDrawCall& call)
{
    const bool strip = call.primitiveType == 4;
    if (m_State.vertexFunction == nullptr || (call.primitiveType != 3 && !strip) || call.count < 3)
        return;
    // Sized once and overwritten by each instance.
    std::vector<ClipVertex> vertices(call.count);
    // The id passed to the stage includes baseInstance: base 10 and count 2 give 10 and 11.
    for (uint64_t instance = call.baseInstance; instance < call.baseInstance + call.instanceCount; ++instance)
    {
        for (uint64_t position = 0; position < call.count; ++position)
        {
            uint32_t vertexId = 0;
            // An index outside its buffer ends the whole draw; instances finished before it stay
            // drawn.
            if (!FetchIndex(call, position, &vertexId))
                return;
            RunVertex(vertexId, uint32_t(instance), vertices[position]);
        }
        if (strip)
        {
            // Every other triangle of a strip is wound the other way round; swapping its first
            // two vertices keeps the strip's facing.
            for (uint64_t first = 0; first + 2 < call.count; ++first)
            {
                // Triangle 1 of a strip becomes vertices 2, 1, 3. The last vertex keeps its place,
                // which matters because DrawTriangle takes flat varyings from it.
                if (first & 1)
                    DrawTriangle(vertices[first + 1], vertices[first], vertices[first + 2]);
                else
                    DrawTriangle(vertices[first], vertices[first + 1], vertices[first + 2]);
            }
        }
        else
        {
            // Left-over vertices are dropped: a count of 7 gives two triangles, starting at 0 and
            // 3.
            for (uint64_t first = 0; first + 2 < call.count; first += 3)
                DrawTriangle(vertices[first], vertices[first + 1], vertices[first + 2]);
        }
    }
}

// Clips one triangle in clip space, one plane after another, and rasterizes what remains as a fan.
void MTLSoftwareRasterizer::DrawTriangle(const ClipVertex& first, const ClipVertex& second, const ClipVertex& c)
{
    // Flat varyings take the last vertex's value over the whole triangle.
    ClipVertex a = first, b = second;
    // Bit k marks varying k as flat. Copying the value to the other two vertices before clipping
    // means that interpolation, here and per pixel, gives back the same value.
    const uint32_t flat = m_State.vertexFunction->flatVaryings;
    for (uint32_t k = 0; flat != 0 && k < m_VaryingCount; ++k)
    {
        if ((flat & (1u << k)) != 0)
            a.varyings[k] = b.varyings[k] = c.varyings[k];
    }
    // Clip to 0 <= z <= w (not with depth clamped), to w > 0 and to a guard band of 16 viewports
    // each way, which keeps window positions small enough for exact edge functions; inside the
    // band pixels are bounded instead of clipped.
    const auto distances = [](const ClipVertex& v, int plane) {
        const double x = v.position[0], y = v.position[1], z = v.position[2], w = v.position[3];
        const double band = kGuardBand * w;
        switch (plane)
        {
            case 0: return z;
            case 1: return w - z;
            // Keeps w at or above a small positive value, so that the later division by w stays
            // finite.
            case 2: return w - 1e-6;
            case 3: return band - x;
            case 4: return band + x;
            case 5: return band - y;
            default: return band + y;
        }
    };
    // A convex polygon gains at most one corner per plane, so a triangle cut by 7 planes has at
    // most 3 + 7 = 10. Another plane needs larger buffers. The two are used in turn as input and
    // output.
    ClipVertex buffers[2][10];
    int count = 3;
    buffers[0][0] = a;
    buffers[0][1] = b;
    buffers[0][2] = c;
    int from = 0;
    // With depth clamped the loop skips planes 0 and 1, the near and far ones.
    for (int plane = m_State.depthClamp ? 2 : 0; plane < 7; ++plane)
    {
        const ClipVertex* in = buffers[from];
        ClipVertex* out = buffers[1 - from];
        int outCount = 0;
        for (int i = 0; i < count; ++i)
        {
            const ClipVertex& current = in[i];
            const ClipVertex& next = in[(i + 1) % count];
            const double dc = distances(current, plane), dn = distances(next, plane);
            if (dc >= 0.0)
                out[outCount++] = current;
            // The edge crosses the plane, so a new corner is added where the distance is zero. As
            // the distances lie on opposite sides, their difference cannot be zero.
            if ((dc >= 0.0) != (dn >= 0.0))
            {
                // Distances 3 and -1 give t = 3 / 4, three quarters of the way to the next corner.
                // Varyings are cut with the same t, which is exact before the division by w.
                const float t = float(dc / (dc - dn));
                ClipVertex& cut = out[outCount++];
                for (int k = 0; k < 4; ++k)
                    cut.position[k] = current.position[k] + t * (next.position[k] - current.position[k]);
                for (uint32_t k = 0; k < m_VaryingCount; ++k)
                    cut.varyings[k] = current.varyings[k] + t * (next.varyings[k] - current.varyings[k]);
            }
        }
        count = outCount;
        from = 1 - from;
        // Fewer than three corners means the triangle lies outside this plane.
        if (count < 3)
            return;
    }
    const ClipVertex* polygon = buffers[from];
    // The clipped polygon is convex, so a fan from corner 0 covers it: 5 corners give 3 triangles.
    for (int i = 1; i + 1 < count; ++i)
    {
        const ClipVertex triangle[3] = {polygon[0], polygon[i], polygon[i + 1]};
        RasterizeClipped(triangle);
    }
}

// Maps a clipped triangle to the window, culls it by its facing and shades the pixels whose
// centres it covers. It requires w > 0 at each vertex, which the clipping ensures.
void MTLSoftwareRasterizer::RasterizeClipped(const ClipVertex* vertices)
{
    WindowVertex window[3];
    const double* viewport = m_Viewport;
    for (int i = 0; i < 3; ++i)
    {
        const float* p = vertices[i].position;
        const double inverseW = 1.0 / double(p[3]);
        const double x = viewport[0] + (double(p[0]) * inverseW + 1.0) * 0.5 * viewport[2];
        // Clip space y runs up and window y runs down, so y/w = 1 maps to the top of the viewport.
        // x needs no flip: x/w = 0.5 in a viewport 200 wide at 0 gives 150, stored as 38400.
        const double y = viewport[1] + (1.0 - double(p[1]) * inverseW) * 0.5 * viewport[3];
        window[i] = {std::llround(x * kSubpixel), std::llround(y * kSubpixel), viewport[4] + double(p[2]) * inverseW * (viewport[5] - viewport[4]),
            inverseW, vertices[i].varyings};
    }
    // Twice the signed area of the triangle formed by the edge and the point, in squared
    // subpixels.
    const auto edge = [](const WindowVertex& from, const WindowVertex& to, int64_t x, int64_t y) {
        return (to.x - from.x) * (y - from.y) - (to.y - from.y) * (x - from.x);
    };
    int64_t area = edge(window[0], window[1], window[2].x, window[2].y);
    // A triangle without area covers nothing and would make the divisions by area below
    // meaningless.
    if (area == 0)
        return;
    // Positive area: clockwise as seen in window coordinates, whose y runs down.
    const bool clockwise = area > 0;
    const bool frontFacing = m_State.frontFacingWinding == 0 ? clockwise : !clockwise;
    // Culling has to come before the swap below, which makes every remaining triangle clockwise
    // and hides its original facing.
    if ((m_State.cullMode == 1 && frontFacing) || (m_State.cullMode == 2 && !frontFacing))
        return;
    // The inside test expects positive edge values and IsTopLeft expects clockwise order, so
    // counter-clockwise triangles are turned round.
    if (area < 0)
    {
        std::swap(window[1], window[2]);
        area = -area;
    }
    // Calculated once per triangle, from its final vertex order, and added to each pixel's depth
    // in ShadePixel.
    m_DepthBias = DepthBiasOf(window);

    int64_t minX = std::min({window[0].x, window[1].x, window[2].x}), maxX = std::max({window[0].x, window[1].x, window[2].x});
    int64_t minY = std::min({window[0].y, window[1].y, window[2].y}), maxY = std::max({window[0].y, window[1].y, window[2].y});
    const int64_t half = kSubpixel / 2;
    // The bounding box in pixels, one pixel wider than needed in places; the edge test decides on
    // coverage, so extra pixels cost time but draw nothing. With minX = 0 this starts at
    // floor(-128 / 256) = -1, which m_Bounds raises to 0 or more.
    const int64_t x0 = std::max(m_Bounds[0], FloorDivide(minX - half, kSubpixel));
    const int64_t x1 = std::min(m_Bounds[2] - 1, FloorDivide(maxX - half, kSubpixel) + 1);
    const int64_t y0 = std::max(m_Bounds[1], FloorDivide(minY - half, kSubpixel));
    const int64_t y1 = std::min(m_Bounds[3] - 1, FloorDivide(maxY - half, kSubpixel) + 1);
    bool topLeft[3];
    for (int i = 0; i < 3; ++i)
    {
        // Edge i runs between the two vertices other than i, so its value at a point, divided by
        // the area, is the weight of vertex i.
        const WindowVertex& from = window[(i + 1) % 3];
        const WindowVertex& to = window[(i + 2) % 3];
        topLeft[i] = IsTopLeft(to.x - from.x, to.y - from.y);
    }
    for (int64_t y = y0; y <= y1; ++y)
    {
        for (int64_t x = x0; x <= x1; ++x)
        {
            // Pixel 3 has its centre at 3 x 256 + 128 = 896 subpixels.
            const int64_t centreX = x * kSubpixel + half, centreY = y * kSubpixel + half;
            int64_t edges[3];
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i)
            {
                edges[i] = edge(window[(i + 1) % 3], window[(i + 2) % 3], centreX, centreY);
                // A centre exactly on an edge belongs to the triangle for which it is a top or
                // left edge. Triangles that share the edge thus draw the pixel once, with no gap
                // and no double blending.
                inside = edges[i] > 0 || (edges[i] == 0 && topLeft[i]);
            }
            if (!inside)
                continue;
            // The three edge values add up to the area, so the weights add up to 1.
            const double weights[3] = {double(edges[0]) / double(area), double(edges[1]) / double(area), double(edges[2]) / double(area)};
            ShadePixel(x, y, window, weights, frontFacing);
        }
    }
}

// The offset added to a triangle's depth: its steepest slope times the slope scale, plus the
// constant bias in units of depth precision.
double MTLSoftwareRasterizer::DepthBiasOf(const WindowVertex* window) const
{
    if (m_State.depthBias == 0.0f && m_State.depthSlopeScale == 0.0f)
        return 0.0;
    // The depth's gradient across the window, in depth per pixel.
    const double ax = double(window[1].x - window[0].x) / kSubpixel, ay = double(window[1].y - window[0].y) / kSubpixel;
    const double bx = double(window[2].x - window[0].x) / kSubpixel, by = double(window[2].y - window[0].y) / kSubpixel;
    const double az = window[1].z - window[0].z, bz = window[2].z - window[0].z;
    // This is the triangle's doubled area in pixels, not zero because RasterizeClipped has already
    // dropped triangles without area.
    const double determinant = ax * by - bx * ay;
    const double slopeX = (az * by - bz * ay) / determinant, slopeY = (ax * bz - bx * az) / determinant;
    // One unit is the spacing of 32-bit floats (24 significant bits) at the largest depth.
    int exponent = 0;
    // For a largest depth of 0.75, frexp gives exponent 0 and the unit is 2^-24; from 1.0 it gives
    // exponent 1 and the unit is 2^-23.
    std::frexp(std::max({std::fabs(window[0].z), std::fabs(window[1].z), std::fabs(window[2].z)}), &exponent);
    const double bias = double(m_State.depthSlopeScale) * std::max(std::fabs(slopeX), std::fabs(slopeY)) + double(m_State.depthBias) * std::ldexp(1.0, exponent - 24);
    const double limit = m_State.depthBiasClamp;
    // A positive clamp is an upper limit, a negative one a lower limit, and zero means no limit.
    if (limit > 0.0)
        return std::min(bias, limit);
    return limit < 0.0 ? std::max(bias, limit) : bias;
}

// Interpolates depth and varyings for one covered pixel, runs the fragment stage, then tests and
// writes. The stage runs before the depth test because it may discard the pixel or replace its
// depth.
void MTLSoftwareRasterizer::ShadePixel(int64_t x, int64_t y, const WindowVertex* window, const double* weights, bool frontFacing)
{
    // The viewport's depth range may be reversed, and std::clamp needs its lower bound first.
    const double nearest = std::min(m_Viewport[4], m_Viewport[5]), farthest = std::max(m_Viewport[4], m_Viewport[5]);
    // Depth after the division by w is linear across the window, so it takes the plain weights.
    const double depth = std::clamp(weights[0] * window[0].z + weights[1] * window[1].z + weights[2] * window[2].z + m_DepthBias, nearest, farthest);
    double perspective[3];
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        // Varyings are linear in clip space, not in the window, so each weight is scaled by 1/w
        // and the sum divided out. Halfway between vertices with w = 1 and w = 3 the scaled
        // weights are 0.5 and 0.167, so the nearer vertex counts for 0.75.
        perspective[i] = weights[i] * window[i].inverseW;
        sum += perspective[i];
    }
    float varyings[kMTLSoftwareMaxVaryings];
    for (uint32_t k = 0; k < m_VaryingCount; ++k)
    {
        const double value = perspective[0] * window[0].varyings[k] + perspective[1] * window[1].varyings[k] + perspective[2] * window[2].varyings[k];
        varyings[k] = float(value / sum);
    }
    MTLSoftwareFragmentIn in;
    in.varyings = varyings;
    // Stages get the position of the pixel's centre: pixel 3 is 3.5.
    in.position[0] = float(x) + 0.5f;
    in.position[1] = float(y) + 0.5f;
    in.position[2] = float(depth);
    in.frontFacing = frontFacing;
    in.resources = &m_State.fragmentResources;
    MTLSoftwareFragmentOut out = {};
    // Without a fragment stage no colour is marked as written, but the depth and stencil test
    // below still runs and stores its results.
    if (m_State.fragmentFunction == nullptr)
        out.writtenColors = 0;
    else if (!(*m_State.fragmentFunction)(in, out))
        return;
    if (!DepthStencilTest(x, y, out.writesDepth ? std::clamp(double(out.depth), nearest, farthest) : depth, frontFacing))
        return;
    WriteColors(x, y, out);
}

// Tests a pixel against the first stored sample and updates all samples alike. Stencil is tested
// first; a missing attachment counts as passed. The return value tells ShadePixel whether to write
// colours.
bool MTLSoftwareRasterizer::DepthStencilTest(int64_t x, int64_t y, double depth, bool frontFacing)
{
    const MTLSoftwareDepthStencil& state = m_State.depthStencil;
    const MTLSoftwareStencilFace& face = frontFacing ? state.front : state.back;
    const TargetImage& depthImage = m_Images[kDepthImage];
    const TargetImage& stencilImage = m_Images[kStencilImage];
    uint8_t* depthPixel = depthImage.pixels != nullptr ? depthImage.At(x, y) : nullptr;
    uint8_t* stencilPixel = stencilImage.pixels != nullptr ? stencilImage.At(x, y) : nullptr;
    // A combined depth-stencil format keeps the stencil byte after the 32-bit depth.
    const uint64_t stencilOffset = stencilPixel != nullptr && stencilImage.format == MTLPixelFormatDepth32Float_Stencil8 ? 4 : 0;

    bool stencilPass = true;
    const uint32_t reference = (frontFacing ? m_State.stencilReference : m_State.backStencilReference) & 0xFF;
    uint32_t storedStencil = 0;
    if (stencilPixel != nullptr)
    {
        storedStencil = stencilPixel[stencilOffset];
        // The read mask applies to both sides: reference 0x13 and stored 0x23 are equal under mask
        // 0x0F.
        stencilPass = Compare(face.compare, double(reference & face.readMask), double(storedStencil & face.readMask));
    }
    bool depthPass = true;
    // The depth comparison is skipped after a stencil failure, and depthPass stays true; the
    // choice of operation below therefore looks at the stencil result first.
    if (depthPixel != nullptr && stencilPass)
    {
        float storedDepth;
        std::memcpy(&storedDepth, depthPixel, 4);
        // The new depth is rounded to float like the stored one; otherwise drawing the same
        // surface again could fail an equal comparison.
        depthPass = Compare(state.depthCompare, double(float(depth)), double(storedDepth));
    }
    // The stencil is updated even when a test failed, so this has to come before the early return.
    if (stencilPixel != nullptr)
    {
        const uint32_t operation = !stencilPass ? face.stencilFail : !depthPass ? face.depthFail : face.depthStencilPass;
        const uint32_t changed = ApplyStencilOperation(operation, storedStencil, reference);
        // Bits outside the write mask keep their stored value: stored 0xAB, new 0x05 and mask 0x0F
        // give 0xA5.
        const uint8_t value = uint8_t((storedStencil & ~face.writeMask) | (changed & face.writeMask));
        WriteSamples(stencilPixel, stencilImage.pixelBytes, stencilImage.samples, &value, stencilOffset, 1);
    }
    if (!stencilPass || !depthPass)
        return false;
    // Depth is stored only after both tests have passed, and only if the state asks for it.
    if (depthPixel != nullptr && state.depthWrite)
    {
        const float value = float(depth);
        WriteSamples(depthPixel, depthImage.pixelBytes, depthImage.samples, reinterpret_cast<const uint8_t*>(&value), 0, 4);
    }
    return true;
}

// Blends the fragment's outputs into the colour targets. A target is skipped if it has no texture,
// if the stage did not write its output, or if its write mask is empty.
void MTLSoftwareRasterizer::WriteColors(int64_t x, int64_t y, const MTLSoftwareFragmentOut& out)
{
    for (uint32_t index = 0; index < kMTLSoftwareMaxColorTargets; ++index)
    {
        const TargetImage& target = m_Images[index];
        const MTLSoftwareBlend& blend = m_State.blend[index];
        if (target.pixels == nullptr || (out.writtenColors & (1u << index)) == 0 || (blend.writeMask & 15) == 0)
            continue;
        const uint32_t format = target.format;
        uint8_t* pixel = target.At(x, y);
        // The old colour comes from the pixel's first sample. It is needed even without blending,
        // as masked channels keep it.
        double destination[4];
        if (!MTLDecodePixel(format, pixel, destination))
            continue;
        double source[4];
        // Formats that are not float clamp the source to 0..1 before blending, so an output of 1.5
        // blends as 1; float formats keep the full range.
        for (int c = 0; c < 4; ++c)
            source[c] = IsMTLFloatPixelFormat(format) ? double(out.colors[index][c]) : std::clamp(double(out.colors[index][c]), 0.0, 1.0);
        double result[4];
        for (int c = 0; c < 4; ++c)
        {
            // Alpha has its own factors and operation, separate from the three colour channels.
            const bool alpha = c == 3;
            if (!blend.enabled)
            {
                result[c] = source[c];
            }
            else
            {
                const double sourceFactor = BlendFactor(alpha ? blend.sourceAlpha : blend.sourceRGB, source, destination, m_State.blendColor, c);
                const double destinationFactor = BlendFactor(alpha ? blend.destinationAlpha : blend.destinationRGB, source, destination, m_State.blendColor, c);
                // Usual alpha blending of red 1 with alpha 0.25 over red 0.5 gives 1 x 0.25 + 0.5
                // x 0.75 = 0.625.
                result[c] = BlendOperation(alpha ? blend.alphaOperation : blend.rgbOperation, source[c], sourceFactor, destination[c], destinationFactor);
            }
            // Write mask bits run red 8, green 4, blue 2, alpha 1.
            if ((blend.writeMask & (8u >> c)) == 0)
                result[c] = destination[c];
        }
        // Large enough for four 32-bit channels; target.pixelBytes of it are copied to each
        // sample.
        uint8_t encoded[16];
        // If the format cannot be encoded, the target keeps its old pixel.
        if (MTLEncodePixel(format, result, encoded))
            WriteSamples(pixel, target.pixelBytes, target.samples, encoded, 0, target.pixelBytes);
    }
}
