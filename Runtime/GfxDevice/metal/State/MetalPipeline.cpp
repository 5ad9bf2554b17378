/*
 * Turns a PipeKey and the formats of a pass into a Metal pipeline descriptor and asks the device
 * for a state built from it. CreateMetalRenderPipelineState runs the steps in order: formats and
 * blending, the two shader functions, the vertex layout, then the tessellation fields. The layout
 * step needs the vertex function already made, because without a vertex declaration, or with
 * tessellation, it reads the function's attributes. Nothing is cached here, so each call that gets
 * past the null check asks the device again. A tessellated layout also writes its two strides back
 * into the key's vertex program.
 */
#include "Runtime/GfxDevice/metal/State/MetalPipeline.h"

#include <algorithm>
#include <string>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLRenderPipeline.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"
#include "Runtime/GfxDevice/metal/Resources/MetalVertexDeclaration.h"
#include "Runtime/Logging/LogSystem.h"

// The factor is an index into the table, so the table's order must match the engine's numbering: 1
// gives One, 5 SourceAlpha, 10 OneMinusSourceAlpha. Values from 11 up lie past the end and give
// Zero.
uint32_t MetalBlendFactor(uint8_t engineFactor)
{
    static const uint32_t kTable[] = {MTLBlendFactorZero, MTLBlendFactorOne, MTLBlendFactorDestinationColor, MTLBlendFactorSourceColor,
        MTLBlendFactorOneMinusDestinationColor, MTLBlendFactorSourceAlpha, MTLBlendFactorOneMinusSourceColor, MTLBlendFactorDestinationAlpha,
        MTLBlendFactorOneMinusDestinationAlpha, MTLBlendFactorSourceAlphaSaturated, MTLBlendFactorOneMinusSourceAlpha};
    return engineFactor < sizeof(kTable) / sizeof(kTable[0]) ? kTable[engineFactor] : uint32_t(MTLBlendFactorZero);
}

// Engine and Metal share the numbers up to Max, so the value passes through unchanged. A larger
// one, such as 35, has no Metal counterpart here and becomes Add.
uint32_t MetalBlendOperation(uint8_t engineOperation)
{
    return engineOperation <= MTLBlendOperationMax ? engineOperation : uint32_t(MTLBlendOperationAdd);
}

namespace
{
// Compared field by field, so a target's filler byte has no say: targets that differ from the
// defaults just there still count as default.
bool IsDefaultBlend(const BlendTargetDesc& target)
{
    const BlendTargetDesc defaults;
    return target.writeMask == defaults.writeMask && target.srcBlend == defaults.srcBlend && target.dstBlend == defaults.dstBlend &&
        target.srcBlendAlpha == defaults.srcBlendAlpha && target.dstBlendAlpha == defaults.dstBlendAlpha && target.blendOp == defaults.blendOp &&
        target.blendOpAlpha == defaults.blendOpAlpha;
}

void SetColorAttachments(MTLRenderPipelineDescriptor& descriptor, const metal::PipeKey& key, const MetalAttachmentFormatSet& formats)
{
    for (int i = 0; i < formats.colorCount && i < MTLRenderPipelineDescriptor::kMaxColorAttachments; ++i)
    {
        MTLRenderPipelineColorAttachmentDescriptor& color = descriptor.colorAttachments[i];
        // Reset before the checks below, since each of them may leave this attachment early and it
        // must then hold the default blending.
        color = MTLRenderPipelineColorAttachmentDescriptor();
        color.pixelFormat = formats.colorFormats[i];
        if (color.pixelFormat == 0 || key.blendState == nullptr)
            continue;
        const BlendStateDesc& blend = key.blendState->sourceState;
        // Without separateTargets, target 0 drives every attachment and the other records are
        // ignored.
        const BlendTargetDesc& target = blend.targets[blend.separateTargets != 0 ? i : 0];
        if (IsDefaultBlend(target))
            continue;
        // Tested after the default check, so an unblendable format with default blending passes
        // without a message.
        if (!IsBlendableColorFormat(color.pixelFormat))
        {
            PrintToConsole("Metal: Blending not supported for format %d\n", int(color.pixelFormat));
            continue;
        }
        // Also reached when nothing but the write mask differs, for example mask 7; blending is
        // then on with the default factors and operations.
        color.blendingEnabled = true;
        color.rgbBlendOperation = MetalBlendOperation(target.blendOp);
        color.alphaBlendOperation = MetalBlendOperation(target.blendOpAlpha);
        color.sourceRGBBlendFactor = MetalBlendFactor(target.srcBlend);
        color.sourceAlphaBlendFactor = MetalBlendFactor(target.srcBlendAlpha);
        color.destinationRGBBlendFactor = MetalBlendFactor(target.dstBlend);
        color.destinationAlphaBlendFactor = MetalBlendFactor(target.dstBlendAlpha);
        color.writeMask = target.writeMask;
    }
}

// Integer division drops the remainder: 20 to a multiple of 16 is 35 / 16 = 2, times 16 = 32. A
// multiple of 0 returns the value as it is, which avoids a division by zero for an empty layout.
uint64_t RoundUp(uint64_t value, uint64_t multiple)
{
    return multiple != 0 ? (value + multiple - 1) / multiple * multiple : value;
}

// Tessellation stage input: control-point data in one buffer, per-patch data in the next, each
// laid out in the function's order with every value aligned to its size. The stride.
uint64_t LayOutPatchInputs(MTLVertexDescriptor& vertex, const MTLFunction& function, bool controlPoints, uint64_t bufferIndex)
{
    uint64_t offset = 0, largest = 0;
    for (const MTLAttribute& attribute : function.StageInputAttributes())
    {
        // The function lists control-point and per-patch inputs together; each call keeps one
        // kind, so two calls split them between two buffers.
        if ((controlPoints ? attribute.isPatchControlPointData : attribute.isPatchData) == false || attribute.attributeIndex >= MTLVertexDescriptor::kMaxAttributes)
            continue;
        uint32_t format = 0;
        const uint64_t size = GetMetalAttributeFormatForDataType(attribute.attributeType, &format);
        MTLVertexAttributeDescriptor& slot = vertex.attributes[attribute.attributeIndex];
        slot.format = format;
        // After a 16-byte value, a 4-byte one starts at 16 and ends at 20; another 16-byte value
        // would then move from 20 up to 32.
        slot.offset = RoundUp(offset, size);
        slot.bufferIndex = bufferIndex;
        offset = slot.offset + size;
        largest = std::max(largest, size);
    }
    // Padding to the largest value keeps the next element aligned as well: an end of 20 with a
    // largest size of 16 gives 32. If no attribute matched, both are 0 and no layout is set.
    const uint64_t stride = RoundUp(offset, largest);
    if (stride != 0 && bufferIndex < MTLVertexDescriptor::kMaxLayouts)
        vertex.layouts[bufferIndex] = {stride, controlPoints ? uint32_t(MTLVertexStepFunctionPerPatchControlPoint) : uint32_t(MTLVertexStepFunctionPerPatch), 1};
    return stride;
}

// Takes one of three routes: declaration channels for plain draws, the function's patch inputs for
// tessellated ones, or a constant layout when there is no declaration. The first needs no
// function; the other two leave the descriptor untouched if it is null.
void SetVertexLayout(MTLVertexDescriptor& vertex, const metal::PipeKey& key, const std::shared_ptr<MTLFunction>& function)
{
    GpuProgramMetal& program = *key.vertexProgram;
    if (key.vertexDeclaration != nullptr && key.tessellated == 0)
    {
        const VertexChannelsInfo& channels = key.vertexDeclaration->GetChannels();
        bool streamUsed[4] = {};
        for (int i = 0; i < kGpuProgramAttributeCount; ++i)
        {
            const ChannelInfo& channel = channels.channels[i];
            const int32_t index = program.attributeIndices[i];
            // A channel needs its bit in the program's mask, valid data in the declaration and an
            // attribute index within Metal's range. Otherwise the attribute stays unset.
            if ((program.channelMask & (1 << i)) == 0 || !channel.IsValid() || index < 0 || index >= MTLVertexDescriptor::kMaxAttributes)
                continue;
            vertex.attributes[index] = {GetMetalVertexFormat(channel), channel.offset, uint64_t(key.firstVertexBufferIndex) + channel.stream};
            if (channel.stream < 4)
                streamUsed[channel.stream] = true;
        }
        for (int s = 0; s < 4; ++s)
        {
            const uint64_t layout = uint64_t(key.firstVertexBufferIndex) + s;
            // A layout is made just for streams that are bound and that some attribute reads.
            if (key.streamStrides[s] == 255 || !streamUsed[s] || layout >= MTLVertexDescriptor::kMaxLayouts)
                continue;
            // Stride 0 means one element for all vertices: the layout becomes 16 bytes with a
            // constant step and rate 0.
            const bool constant = key.streamStrides[s] == 0;
            vertex.layouts[layout] = {constant ? 16u : key.streamStrides[s],
                constant ? uint32_t(MTLVertexStepFunctionConstant) : uint32_t(MTLVertexStepFunctionPerVertex), constant ? 0u : 1u};
        }
        return;
    }
    if (function == nullptr)
        return;
    if (key.vertexDeclaration != nullptr)
    {
        // Control points go to the first vertex buffer index and per-patch data to the next one.
        // Both strides are kept on the program, where they can be read after the state is made.
        program.controlPointStride = int32_t(LayOutPatchInputs(vertex, *function, true, key.firstVertexBufferIndex));
        program.perPatchStride = int32_t(LayOutPatchInputs(vertex, *function, false, key.firstVertexBufferIndex + 1u));
        return;
    }
    // With no declaration, each attribute reads offset 0 of buffer 0, so all of them see the same
    // 16 constant bytes for every vertex.
    for (const MTLAttribute& attribute : function->VertexAttributes())
        if (attribute.attributeIndex < MTLVertexDescriptor::kMaxAttributes)
            vertex.attributes[attribute.attributeIndex] = {GetMetalVertexFormatForDataType(attribute.attributeType), 0, 0};
    if (!function->VertexAttributes().empty())
        vertex.layouts[0] = {16, MTLVertexStepFunctionConstant, 0};
}
}

std::shared_ptr<MTLRenderPipelineState> CreateMetalRenderPipelineState(MTLDevice& device, const metal::PipeKey& key, const MetalAttachmentFormatSet& formats)
{
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr)
        return nullptr;
    MTLRenderPipelineDescriptor descriptor;
    descriptor.depthAttachmentPixelFormat = formats.depthFormat;
    descriptor.stencilAttachmentPixelFormat = formats.stencilFormat;
    descriptor.sampleCount = formats.sampleCount;
    // Coverage from alpha needs at least two samples, so the blend state's flag is ignored in a
    // single-sampled pass.
    descriptor.alphaToCoverageEnabled = formats.sampleCount >= 2 && key.blendState != nullptr && key.blendState->sourceState.alphaToMask != 0;
    SetColorAttachments(descriptor, key, formats);

    GpuProgramMetal& vertexProgram = *key.vertexProgram;
    // The remap applies to the fragment program alone; the vertex function is always taken with
    // the identity key.
    descriptor.vertexFunction = vertexProgram.GetFunction(kMetalIdentityRemapKey);
    descriptor.fragmentFunction = key.fragmentProgram->GetFunction(key.remapKey);
    if (!key.fragmentProgram->GetName().empty())
        descriptor.label = key.fragmentProgram->GetName().c_str();
    SetVertexLayout(descriptor.vertexDescriptor, key, descriptor.vertexFunction);

    if (key.tessellated != 0)
    {
        const MetalProgramHeader& header = vertexProgram.GetHeader();
        descriptor.tessellationPartitionMode = header.tessPartitionMode;
        // The header may ask for more, such as 64; the pipeline gets at most 16.
        descriptor.maxTessellationFactor = std::min<uint32_t>(header.tessMaxFactor, 16);
        descriptor.tessellationFactorScaleEnabled = false;
        descriptor.tessellationFactorFormat = 0;
        descriptor.tessellationControlPointIndexType = 0;
        // With a patch kernel the factors step per patch (1); without one they are constant (0).
        descriptor.tessellationFactorStepFunction = vertexProgram.HasPatchKernel() ? 1 : 0;
        descriptor.tessellationOutputWindingOrder = header.tessOutputWindingOrder;
    }

    std::shared_ptr<MTLCompileError> error;
    std::shared_ptr<MTLRenderPipelineState> state = device.NewRenderPipelineState(descriptor, &error);
    if (error != nullptr)
    {
        const std::string message = "Metal: Error creating pipeline state (" + std::string(vertexProgram.GetName().c_str()) + "): " +
            error->localizedDescription + "\n" + error->localizedFailureReason;
        // Passed as an argument rather than as the format, so a percent sign in the device's text
        // is printed literally.
        PrintToConsole("%s", message.c_str());
    }
    return state;
}
