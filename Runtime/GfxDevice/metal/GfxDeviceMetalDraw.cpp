// The Metal device's programs, constant buffers, draw state and draw calls.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDepthStencil.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/GfxDevice/metal/State/MetalTextureBindings.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Indexed by topology, so the order of the entries matters. Topologies 0 and 2 both give a
// triangle list, 1 a strip, 3 lines, 4 a line strip and 5 points.
const uint32_t kPrimitiveTypes[] = {MTLPrimitiveTypeTriangle, MTLPrimitiveTypeTriangleStrip, MTLPrimitiveTypeTriangle, MTLPrimitiveTypeLine,
    MTLPrimitiveTypeLineStrip, MTLPrimitiveTypePoint};

// A topology outside 0 to 5 falls back to a triangle list instead of reading past the table.
uint32_t PrimitiveTypeOf(int32_t topology)
{
    return topology >= 0 && topology < 6 ? kPrimitiveTypes[topology] : uint32_t(MTLPrimitiveTypeTriangle);
}

// The kind is tested before the cast, so a null program and a program of another kind both come
// back as null. Callers need only the one test.
GpuProgramMetal* AsMetalProgram(GpuProgram* program)
{
    return program != nullptr && program->kind == kGpuProgramKindMetal ? static_cast<GpuProgramMetal*>(program) : nullptr;
}

// The cast itself checks nothing: the buffer must be a Metal one. Null stays null, and callers
// test for it where a buffer is optional.
BufferMetal* AsMetalBuffer(GfxBuffer* buffer)
{
    return static_cast<BufferMetal*>(buffer);
}

// The buffer's own stride decides the index width: 4 means 32-bit, any other value 16-bit. The
// index size passed to DrawBuffers plays no part.
uint32_t IndexTypeOf(const GfxBuffer& buffer)
{
    return buffer.desc.stride == 4 ? uint32_t(MTLIndexTypeUInt32) : uint32_t(MTLIndexTypeUInt16);
}

// Marks the storage with the current frame number whenever a draw or dispatch is about to use it.
// Relaxed order is enough here because only the number itself is read, and no other data is
// published through it.
void StampFrame(BufferMetal& buffer)
{
    buffer.storage.frame = MetalFrameIndex.load(std::memory_order_relaxed);
}

// The pointer is borrowed and can be null. PrepareDrawState tests it, and the draw methods call
// this only after that has succeeded.
MTLRenderCommandEncoder* RenderEncoder()
{
    return GetMetalEncoderState().RenderEncoder().get();
}
}

// An out-of-range stage gives null, just like a stage with nothing bound, so loops and draws need
// no separate range check.
GpuProgramMetal* GfxDeviceMetal::GetBoundProgram(int32_t stage) const
{
    return stage >= 0 && stage < kShaderStageCount ? AsMetalProgram(m_Programs[stage]) : nullptr;
}

// Drops everything that belongs to the bound set of programs. The matrix records hold indices into
// the constant buffers, so they must be cleared together with them, or a later draw would write
// matrices through stale indices.
void GfxDeviceMetal::BeginProgramSet()
{
    m_ConstantBuffers->Reset();
    std::fill(std::begin(m_Programs), std::end(m_Programs), nullptr);
    std::fill(std::begin(m_Parameters), std::end(m_Parameters), nullptr);
    for (BuiltinMatrixRecord& record : m_BuiltinMatrices)
        record = BuiltinMatrixRecord();
    m_BoundStages = 0;
    m_FirstVertexBufferIndex = 0;
}

// Programs arrive one stage at a time, with the vertex program first, because binding stage 1
// starts a new set and clears the other stages. A null program clears the set and binds nothing.
// The steps after that register the stage's constant buffers, find the first free vertex buffer
// slot, apply prepared values and record where the built-in matrices go.
void GfxDeviceMetal::SetShadersThreadable(GpuProgram* program, GpuProgramParameters* parameters, const uint8_t* preparedValues)
{
    EnsureRenderPass();
    if (program == nullptr)
    {
        BeginProgramSet();
        return;
    }
    // A vertex program without a blob binds as the vertex stage with nothing to draw with.
    const int32_t stage = program->stage >= 1 && program->stage < kShaderStageCount ? program->stage : 1;
    // Binding a stage that already has its bit set also starts a new set. For example, vertex then
    // fragment leaves bits 2 and 4 set, mask 6; a second fragment program finds bit 4 and clears
    // the vertex program too, so the vertex program has to be bound again first.
    if (stage == 1 || (m_BoundStages & (1u << stage)) != 0)
        BeginProgramSet();
    // The bit is set even when the program turns out to be unusable below, so the next bind to
    // this stage still starts a new set.
    m_BoundStages |= 1u << stage;
    GpuProgramMetal* metal = AsMetalProgram(program);
    // An unsupported program is stored as null, which makes the stage look unbound. For the vertex
    // stage, PrepareDrawState then refuses the draws.
    if (metal != nullptr && !metal->IsSupported())
        metal = nullptr;
    m_Programs[stage] = metal;
    m_Parameters[stage] = parameters;
    if (metal == nullptr || parameters == nullptr)
        return;

    // Starts at -1 so that a program without any buffers yields slot 0 for the first vertex
    // stream. With constant buffers at 0 and 1 and a buffer parameter at 3, the highest is 3 and
    // the streams start at 4.
    int32_t highestBinding = -1;
    for (const ConstantBuffer& buffer : parameters->constantBuffers)
    {
        // A negative size is raised to 0 before the conversion, as it would otherwise become a
        // huge unsigned size.
        m_ConstantBuffers->AddConstantBuffer(buffer.GetKey(), uint32_t(std::max(buffer.size, 0)), buffer.kind == kConstantBufferInstancing, stage,
            buffer.bindIndex);
        highestBinding = std::max(highestBinding, buffer.bindIndex);
    }
    for (const BufferParameter& buffer : parameters->buffers)
        highestBinding = std::max(highestBinding, buffer.index);
    // Only the vertex stage counts here, since vertex streams share its buffer slots with the
    // constant buffers and must be placed above them.
    if (stage == 1)
        m_FirstVertexBufferIndex = uint16_t(highestBinding + 1);
    // This has to follow the registration loop above, because the values are written through
    // m_ConstantBuffers, which must already know this stage's buffers.
    if (preparedValues != nullptr)
        metal->ApplyParameters(*parameters, preparedValues, *m_ConstantBuffers, *this);

    // Notes for each built-in matrix which constant buffer and byte offset this stage reads it
    // from. An index of -1 means the stage does not use the matrix. The stage bit is set only when
    // the buffer was also found, so WriteBuiltinMatrices can trust the recorded index wherever the
    // bit is set.
    for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
    {
        const BuiltinMatrixSlot& entry = parameters->builtinMatrixSlots[slot];
        BuiltinMatrixRecord& record = m_BuiltinMatrices[slot];
        record.offset[stage] = entry.index;
        record.buffer[stage] = entry.index != -1 ? m_ConstantBuffers->FindConstantBuffer(entry.cbKey) : -1;
        if (entry.index != -1 && record.buffer[stage] >= 0)
            record.stageMask |= uint8_t(1u << stage);
        else
            record.stageMask &= uint8_t(~(1u << stage));
    }
}

// Resolves the sheet against each bound stage's parameters and writes the result into the constant
// buffers. It works on the programs bound at the time of the call, so the programs must be set
// first.
void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    EnsureRenderPass();
    for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
    {
        GpuProgramMetal* program = GetBoundProgram(stage);
        if (program == nullptr || m_Parameters[stage] == nullptr)
            continue;
        // The staging array is a member shared by all stages, so it is emptied first. Otherwise
        // values prepared for the previous stage would be applied again to this one.
        m_PropertyStaging.resize_uninitialized(0);
        m_Parameters[stage]->PrepareValues(properties, m_PropertyStaging);
        if (!m_PropertyStaging.empty())
            program->ApplyParameters(*m_Parameters[stage], m_PropertyStaging.data(), *m_ConstantBuffers, *this);
    }
}

// A stage whose program was rejected as unsupported counts as inactive, because
// SetShadersThreadable stores null for it.
bool GfxDeviceMetal::IsShaderActive(int32_t shaderStage)
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_Programs[shaderStage] != nullptr;
}

// All references to the program are dropped before the base class destroys it. The compute
// pipeline keys hold the program's address too, so those pipelines have to be forgotten while the
// address still belongs to this program.
void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    if (program == nullptr)
        return;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
    }
    ForgetComputePipelinesOf(program);
    GfxDevice::DestroyGpuProgram(program);
}

// Writes from the start of the buffer, so data shorter than the buffer touches only its first
// bytes. An unknown key or null data is ignored without a message.
void GfxDeviceMetal::SetConstantBufferData(uint64_t cbKey, const void* data, size_t size)
{
    const int32_t index = m_ConstantBuffers->FindConstantBuffer(cbKey);
    if (index < 0 || data == nullptr)
        return;
    // Data that is too large is refused as a whole rather than cut off. The test is made on the
    // full size_t, before the size is narrowed to 32 bits for the write.
    if (size > m_ConstantBuffers->GetBuffer(index).size)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: %zu bytes of data for a constant buffer of %u bytes are not written", size,
            m_ConstantBuffers->GetBuffer(index).size);
        return;
    }
    m_ConstantBuffers->WriteConstantBuffer(index, 0, data, uint32_t(size));
}

// Pairs are handled in order, and each lookup sees the effect of the pairs before it. Pairs with
// equal keys are skipped.
void GfxDeviceMetal::RemapConstantBuffers(const uint64_t* fromKeys, const uint64_t* toKeys, size_t count, int32_t)
{
    for (size_t i = 0; i < count; ++i)
        if (fromKeys[i] != toKeys[i])
            m_ConstantBuffers->RemapConstantBuffer(m_ConstantBuffers->FindConstantBuffer(fromKeys[i]), toKeys[i]);
}

// Forgets what was last set on the encoder, so that the next draw sets it all again. Any new state
// cached to avoid repeated encoder calls has to be reset here as well. The constant buffers may
// not exist yet when this is called.
void GfxDeviceMetal::InvalidateState()
{
    m_RasterDirty = m_DepthStencilDirty = true;
    m_BufferBindings.Reset();
    if (m_ConstantBuffers != nullptr)
        m_ConstantBuffers->MarkBoundPoolsForRebinding();
    // With no last pipeline, the comparison in PrepareDrawState fails and the pipeline is set
    // again.
    m_LastPipeline.reset();
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDecl(channels);
}

// Copies the built-in matrices into the constant buffers that the bound stages read them from. The
// object matrices are written at every call, while view and projection matrices are written only
// when flagged as changed. With a change mask of 2, for example, the projection and the
// view-projection are written, but the view and its inverse are not.
void GfxDeviceMetal::WriteBuiltinMatrices()
{
    const uint32_t changed = GetTransformChanged();
    const bool viewChanged = (changed & 1) != 0, projectionChanged = (changed & 2) != 0;
    Matrix4x4f worldToObject;
    bool haveWorldToObject = false;
    for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
    {
        const BuiltinMatrixRecord& record = m_BuiltinMatrices[slot];
        if (record.stageMask == 0)
            continue;
        const Matrix4x4f* matrix = nullptr;
        switch (slot)
        {
            case kBuiltinSlotObjectToWorld: matrix = &m_WorldMatrix; break;
            case kBuiltinSlotWorldToObject:
                // The inverse is computed only when some stage reads it. A world matrix that
                // cannot be inverted gives all zeros, so the shader never receives uninitialised
                // memory.
                if (!haveWorldToObject && !m_WorldMatrix.InvertAffine(&worldToObject))
                    std::memset(static_cast<void*>(&worldToObject), 0, sizeof(worldToObject));
                haveWorldToObject = true;
                matrix = &worldToObject;
                break;
            case kBuiltinSlotMatrixV: matrix = viewChanged ? &m_BuiltinParams.matrices[kBuiltinMatrixView] : nullptr; break;
            case kBuiltinSlotMatrixInvV: matrix = viewChanged ? &m_BuiltinParams.matrices[kBuiltinMatrixInverseView] : nullptr; break;
            case kBuiltinSlotProjection: matrix = projectionChanged ? &m_BuiltinParams.matrices[kBuiltinMatrixProjection] : nullptr; break;
            // The view-projection depends on both matrices, so a change to either one is enough.
            default: matrix = viewChanged || projectionChanged ? &m_BuiltinParams.matrices[kBuiltinMatrixViewProjection] : nullptr; break;
        }
        // Null here means that the matrix has not changed, so the constant buffer keeps its
        // present contents.
        if (matrix == nullptr)
            continue;
        for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
            if ((record.stageMask & (1u << stage)) != 0)
                m_ConstantBuffers->WriteConstantBuffer(record.buffer[stage], uint32_t(record.offset[stage]), matrix, sizeof(Matrix4x4f));
    }
    // Cleared only after every slot has been visited, as several slots depend on the same bits.
    ClearTransformChanged();
}

// The order matters: matrices go into the constant buffers first, then the buffers this made dirty
// are bound, and the flush comes last to send the recorded bindings for the vertex and fragment
// stages.
void GfxDeviceMetal::BeforeDrawCall()
{
    EnsureRenderPass();
    WriteBuiltinMatrices();
    m_ConstantBuffers->BindDirtyConstantBuffers(m_BufferBindings);
    BindRandomWriteTargets();
    m_Stereo.BeforeDrawCall();
    m_BufferBindings.Flush(1, 2);
}

void GfxDeviceMetal::AfterDrawCall()
{
    m_Stereo.AfterDrawCall();
}

// Builds the pipeline key and brings the encoder's pipeline, depth-stencil and raster state up to
// date. On false the caller must not draw, and the key may be only partly filled. On true the
// callers still use the key for the first vertex buffer slot and the tessellation flag.
bool GfxDeviceMetal::PrepareDrawState(VertexDeclaration* declaration, const VertexStreamSource* streams, int32_t streamCount, bool callBeforeDraw,
    metal::PipeKey& key)
{
    EnsureRenderPass();
    MTLRenderCommandEncoder* encoder = RenderEncoder();
    const MetalAttachmentFormatSet* formats = m_FormatSets.Find(m_FormatSetId);
    GpuProgramMetal* vertex = GetBoundProgram(1);
    if (encoder == nullptr || formats == nullptr || vertex == nullptr)
        return false;
    // Clears the padding as well as the fields, which matters wherever a key is compared or hashed
    // as raw bytes.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.vertexProgram = vertex;
    key.fragmentProgram = GetBoundProgram(2);
    // An address alone cannot tell a new program from a destroyed one whose memory was reused, so
    // the serial goes into the key beside it. The vertex program is itself asked for the pipeline
    // further down.
    key.fragmentProgramSerial = key.fragmentProgram != nullptr ? key.fragmentProgram->GetSerial() : 0;
    key.vertexDeclaration = static_cast<const VertexDeclarationMetal*>(declaration);
    key.blendState = m_BlendState;
    // Packs the two 32-bit remap values into one, with the first in the low half.
    key.remapKey = uint64_t(m_FramebufferFetchRemap[0]) | (uint64_t(m_FramebufferFetchRemap[1]) << 32);
    key.formatSetId = m_FormatSetId;
    key.firstVertexBufferIndex = m_FirstVertexBufferIndex;
    key.tessellated = vertex->IsPatchFunction() ? 1 : 0;
    for (int32_t s = 0; s < 4; ++s)
    {
        // Strides are stored in one byte, and 255 stands for a stream that is not bound, which
        // leaves 254 as the largest real stride. A stride of 300 would wrap to 44 and describe the
        // wrong layout, so such a draw is refused. Without a streams array all four entries become
        // 255.
        const bool bound = streams != nullptr && s < streamCount && streams[s].buffer != nullptr;
        if (bound && streams[s].stride > 254)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Metal: vertex stream %d has a stride of %u bytes, above the 254 a pipeline takes; the draw is skipped", s,
                streams[s].stride);
            return false;
        }
        key.streamStrides[s] = bound ? uint8_t(streams[s].stride) : uint8_t(255);
    }
    const std::shared_ptr<MTLRenderPipelineState>& pipeline = vertex->GetPipelineState(key, *formats);
    if (pipeline == nullptr)
        return false;
    // Runs only once a pipeline is known to exist. A draw refused above therefore leaves the
    // transform change bits standing for the next draw.
    if (callBeforeDraw)
        BeforeDrawCall();
    if (pipeline != m_LastPipeline)
    {
        encoder->SetRenderPipelineState(pipeline);
        m_LastPipeline = pipeline;
    }

    const MTLRenderPassDescriptor& pass = m_PassDescriptor;
    // The key draws on the winding flips, the projection flip and the pass attachments as well as
    // the depth and stencil states. Whatever changes one of these, or the stencil reference, has
    // to raise the dirty flag, or the encoder keeps the old state.
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKey depthKey;
        // With no depth state set, one made from a default description stands in.
        depthKey.depthState = m_DepthState != nullptr ? m_DepthState : CreateDepthState(DepthStateDesc());
        depthKey.stencilState = m_StencilState;
        depthKey.frontFaceWinding = m_InvertProjection ? 1 : 0;
        depthKey.faceSwap = (m_UserWindingFlip != m_TransformWindingFlip) ? 1 : 0;
        depthKey.hasDepth = pass.depthAttachment.texture != nullptr ? 1 : 0;
        depthKey.hasStencil = pass.stencilAttachment.texture != nullptr ? 1 : 0;
        const std::shared_ptr<MTLDepthStencilState>& state = GetMetalDepthStencilState(depthKey);
        if (depthKey.hasDepth != 0)
            encoder->SetDepthStencilState(state);
        encoder->SetStencilReferenceValue(uint32_t(m_StencilRef));
    }
    // Without a raster state the flag stays raised, so the settings are sent by the first draw
    // that has one.
    if (m_RasterDirty && m_RasterState != nullptr)
    {
        m_RasterDirty = false;
        const RasterStateDesc& raster = m_RasterState->sourceState;
        // An override of -1 means none, and the raster state's own mode applies.
        const int32_t cull = m_CullModeOverride != -1 ? m_CullModeOverride : raster.cullMode;
        // Two flips cancel each other out, so only a difference between them swaps the faces. Mode
        // 2 culls back faces when the flips agree and front faces when they differ; mode 1 does
        // the opposite, and any other mode culls nothing.
        const bool sameFacing = m_TransformWindingFlip == m_UserWindingFlip;
        uint32_t cullMode = MTLCullModeNone;
        if (cull == 2)
            cullMode = sameFacing ? MTLCullModeBack : MTLCullModeFront;
        else if (cull == 1)
            cullMode = sameFacing ? MTLCullModeFront : MTLCullModeBack;
        encoder->SetCullMode(cullMode);
        encoder->SetFrontFacingWinding(m_InvertProjection ? MTLWindingCounterClockwise : MTLWindingClockwise);
        // The raster state's bias and the global one are added before the sign is turned: 1 and 2
        // give -3. A clamp of 0 leaves the bias unclamped.
        encoder->SetDepthBias(-(float(raster.depthBias) + m_GlobalDepthBias), -(raster.slopeScaledDepthBias + m_GlobalSlopeDepthBias), 0.0f);
        if (GetMetalDevice() != nullptr && GetMetalDevice()->RespondsToSelector("setDepthClipMode:"))
            encoder->SetDepthClipMode(raster.depthClip != 0 ? MTLDepthClipModeClip : MTLDepthClipModeClamp);
        encoder->SetTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    return true;
}

// The base vertex is applied by moving the buffer offset, not through the draw call. With a
// storage offset of 256, a stride of 32 and base vertex 10, the binding starts at 576. The product
// is signed, so base vertex -2 gives 192. A stream without a buffer leaves its slot untouched.
void GfxDeviceMetal::BindStream(int32_t index, const VertexStreamSource& stream, int32_t baseVertex)
{
    BufferMetal* buffer = AsMetalBuffer(stream.buffer);
    if (buffer == nullptr || buffer->storage.buffer == nullptr)
        return;
    StampFrame(*buffer);
    m_BufferBindings.SetBuffer(1, index, buffer->storage.buffer, buffer->storage.offset + uint64_t(int64_t(baseVertex) * stream.stride), false);
}

// Passes the range's first instance and instance count to the constant buffers, which may record
// new bindings, so it must come before the flush. The count is returned as given and can be 0;
// callers raise it to 1 for the draw itself.
uint32_t GfxDeviceMetal::BeginSubDraw(const DrawBuffersRange& range)
{
    const uint32_t instanceCount = uint32_t(range.instanceCount);
    m_ConstantBuffers->SetDrawCallInfo(uint32_t(range.firstInstance), instanceCount, m_BufferBindings);
    return instanceCount;
}

// Counts one encoded draw. Instances multiply both primitives and vertices: 36 indices as
// triangles with 4 instances add 48 primitives. A call with several ranges adds one draw call for
// each but a batch only for the first. Negative counts add nothing.
void GfxDeviceMetal::CountDraw(int32_t topology, int32_t count, int32_t vertices, uint32_t instances, bool firstOfCall)
{
    GfxDeviceStats& stats = m_FrameStats;
    ++stats.drawCalls;
    const uint64_t primitives = uint64_t(instances) * uint64_t(std::max(GetPrimitiveCount(topology, count), 0));
    stats.triangles += primitives;
    stats.primitives += primitives;
    stats.vertices += uint64_t(instances) * uint64_t(std::max(vertices, 0));
    if (firstOfCall)
        ++stats.batches;
}

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
    const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    (void)indexSize;
    if (declaration == nullptr)
        return;
    int32_t largest = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
        largest = std::max(largest, ranges[i].vertexCount);
    // The stereo object decides how the ranges are issued. AfterDrawCall follows here, once for
    // the whole call, because DrawBuffersImpl does not make it.
    m_Stereo.DrawBuffersStereo(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, largest);
    AfterDrawCall();
}

// State is prepared once and shared by all ranges, so they can differ only in topology, offsets,
// counts and instances. Tessellated programs take their own path, since their draws are issued as
// patches.
void GfxDeviceMetal::DrawBuffersImpl(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
    int32_t rangeCount, VertexDeclaration* declaration, int32_t, bool doubleInstances)
{
    if (declaration == nullptr || rangeCount <= 0)
        return;
    metal::PipeKey key;
    if (!PrepareDrawState(declaration, streams, streamCount, true, key))
        return;
    if (key.tessellated != 0)
    {
        DrawBuffersTessellated(indexBuffer, streams, streamCount, ranges, rangeCount, key, doubleInstances);
        return;
    }
    MTLRenderCommandEncoder* encoder = RenderEncoder();
    BufferMetal* indices = AsMetalBuffer(indexBuffer);
    // An index buffer that has no storage ends the call. Going on would treat the geometry as
    // non-indexed and draw the wrong vertices.
    if (indices != nullptr && indices->storage.buffer == nullptr)
        return;
    const int32_t shift = doubleInstances ? 1 : 0;
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        const uint32_t instanceCount = BeginSubDraw(range);
        // Streams are bound again only when the base vertex differs from the previous range's.
        // With base vertices 0, 0 and 100, they are bound for the first and third ranges.
        if (r == 0 || range.baseVertex != ranges[r - 1].baseVertex)
            for (int32_t j = 0; j < streamCount && j < 4; ++j)
                BindStream(key.firstVertexBufferIndex + j, streams[j], range.baseVertex);
        // BeforeDrawCall has already flushed, but the instance information and streams were
        // recorded after that, so they need a flush of their own.
        m_BufferBindings.Flush(1, 2);
        // A count of 0 means a plain draw and becomes 1. Doubling comes after that, so 0 gives 2
        // and 3 gives 6 when instances are doubled.
        const uint32_t instances = std::max(instanceCount, 1u) << shift;
        if (indices != nullptr)
        {
            StampFrame(*indices);
            // The range gives its start in bytes, so it is added to the offset without scaling by
            // the index size.
            encoder->DrawIndexedPrimitives(PrimitiveTypeOf(range.topology), uint64_t(std::max(range.indexCount, 0)), IndexTypeOf(*indices),
                indices->storage.buffer, indices->storage.offset + uint64_t(std::max(range.firstIndexByte, 0)), instances);
            CountDraw(range.topology, range.indexCount, range.vertexCount, instances, r == 0);
        }
        else
        {
            encoder->DrawPrimitives(PrimitiveTypeOf(range.topology), uint64_t(std::max(range.firstVertex, 0)), uint64_t(std::max(range.vertexCount, 0)),
                instances);
            CountDraw(range.topology, range.vertexCount, range.vertexCount, instances, r == 0);
        }
    }
}

namespace
{
// Rounds up to a multiple of 64: 1 gives 64, 64 stays, 65 gives 128 and 0 stays 0. The mask works
// because 64 is a power of two.
uint64_t RoundUp64(uint64_t size)
{
    return (size + 63) & ~uint64_t(63);
}
}

// For each range, a compute kernel, if the program has one, writes control points, per-patch data
// and tessellation factors into scratch memory, and the render encoder then draws patches from
// them. The caller has already prepared the render state and passes its key.
void GfxDeviceMetal::DrawBuffersTessellated(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
    int32_t rangeCount, const metal::PipeKey& key, bool doubleInstances)
{
    GpuProgramMetal& program = *key.vertexProgram;
    const std::shared_ptr<MTLFunction> function = program.GetFunction(kMetalIdentityRemapKey);
    const int64_t controlPoints = function != nullptr ? function->PatchControlPointCount() : 0;
    // The count is a divisor below, so a missing function or a count of 0 must end the call here.
    if (controlPoints <= 0)
        return;
    const MetalProgramHeader& header = program.GetHeader();
    // From header version 2 on, the program states its own first buffer slot for the kernel. Older
    // ones use the same slot as the vertex streams.
    const uint32_t firstBuffer = header.version >= 2 ? header.stageInputBufferIndex : key.firstVertexBufferIndex;
    BufferMetal* indices = AsMetalBuffer(indexBuffer);
    const bool indexed = indices != nullptr && indices->storage.buffer != nullptr;
    const bool kernel = program.HasPatchKernel();
    const uint64_t controlPointStride = uint64_t(std::max(program.controlPointStride, 0));
    const uint64_t perPatchStride = uint64_t(std::max(program.perPatchStride, 0));
    // The vertex streams follow the kernel's outputs, its parameter block and the index buffer.
    const int32_t firstStageInput = int32_t(firstBuffer) + 4 - (indexed ? 0 : 1) - (controlPointStride != 0 ? 0 : 1) + (perPatchStride != 0 ? 1 : 0);
    std::shared_ptr<MTLComputeCommandEncoder> compute;
    if (kernel)
    {
        ComputePipelineKey pipelineKey;
        pipelineKey.function = program.GetPatchKernel();
        pipelineKey.vertexProgram = &program;
        pipelineKey.declaration = key.vertexDeclaration;
        // 0 stands for no index buffer; otherwise the value is the size of one index in bytes.
        pipelineKey.indexKind = indexed ? (IndexTypeOf(*indices) == MTLIndexTypeUInt32 ? 4u : 2u) : 0u;
        // The stream slots are part of the pipeline key, so this must be the same number that the
        // streams are bound with below.
        pipelineKey.firstStageInputBuffer = uint16_t(firstStageInput);
        std::copy(key.streamStrides, key.streamStrides + 4, pipelineKey.streamStrides);
        const std::shared_ptr<MTLComputePipelineState> pipeline = GetComputePipeline(pipelineKey);
        compute = GetMetalEncoderState().GetComputeEncoder();
        if (pipeline == nullptr || compute == nullptr)
            return;
        compute->SetComputePipelineState(pipeline);
    }
    MTLRenderCommandEncoder* encoder = RenderEncoder();
    const int32_t shift = doubleInstances ? 1 : 0;
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawBuffersRange& range = ranges[r];
        const uint32_t instanceCount = BeginSubDraw(range);
        const uint32_t firstInstance = uint32_t(range.firstInstance);
        const int64_t count = indexed ? range.indexCount : range.vertexCount - range.firstVertex;
        // Whole patches only: 10 indices with 3 control points make 3 patches, and the last index
        // is dropped.
        const uint64_t patches = count > 0 ? uint64_t(count / controlPoints) : 0;
        const uint64_t instances = uint64_t(std::max(instanceCount, 1u)) << shift;
        if (patches == 0)
            continue;

        ScratchAllocation controlPointOutput, perPatchOutput, factors;
        // Room is needed for each instance's own copy of the patches. For 3 patches, 2 instances,
        // 3 control points and a stride of 36, that is 648 bytes, rounded up to 704.
        if (controlPointStride != 0)
            m_TessellationScratch->Allocate(RoundUp64(patches * instances * controlPoints * controlPointStride), 64, &controlPointOutput);
        if (perPatchStride != 0)
            m_TessellationScratch->Allocate(RoundUp64(patches * instances * perPatchStride), 64, &perPatchOutput);
        if (kernel)
        {
            m_TessellationScratch->Allocate(RoundUp64(patches * instances * 8), 64, &factors);
        }
        else if (uint8_t* ones = m_FrameScratch->Allocate(64, 64, &factors))
        {
            const uint16_t one = 0x3C00;  // 1.0 as a half
            // A quad patch takes four edge and two inside factors, a triangle patch three and one.
            // A factor of 1 everywhere leaves the patch undivided.
            for (int i = 0; i < (range.topology == kPrimitiveQuads ? 6 : 4); ++i)
                std::memcpy(ones + i * 2, &one, 2);
        }
        // Patches cannot be drawn without factors, so only this range is given up and the loop
        // goes on.
        if (factors.buffer == nullptr)
            continue;

        if (kernel)
        {
            // The kernel does the vertex stage's work, so it needs that stage's constant buffers
            // on the compute encoder.
            m_ConstantBuffers->BindStageBuffersOnCompute(m_BufferBindings, 1);
            // The order of slots from here must agree with firstStageInput. Starting at 5 with an
            // index buffer, control points and no per-patch data, the control points take 5, the
            // factors 6, the parameter block 7 and the indices 8, and the streams begin at 9.
            int32_t index = int32_t(firstBuffer);
            for (const ScratchAllocation* output : {&controlPointOutput, &perPatchOutput, &factors})
                if (output->buffer != nullptr)
                    m_BufferBindings.SetBuffer(0, index++, output->buffer, output->offset, false);
            ScratchAllocation parameters;
            // A new block is taken for each range, because the GPU reads it only after the CPU has
            // moved on; reusing one would overwrite values still waiting to be read. It holds the
            // patch count in bytes 0 to 3 and the control points per patch in bytes 4 and 5.
            if (uint8_t* block = m_FrameScratch->Allocate(64, 64, &parameters))
            {
                const uint32_t patchCount = uint32_t(patches);
                const uint16_t points = uint16_t(controlPoints);
                std::memcpy(block, &patchCount, 4);
                std::memcpy(block + 4, &points, 2);
                m_BufferBindings.SetBuffer(0, index++, parameters.buffer, parameters.offset, false);
            }
            if (indexed)
            {
                StampFrame(*indices);
                m_BufferBindings.SetBuffer(0, index, indices->storage.buffer, indices->storage.offset + uint64_t(std::max(range.firstIndexByte, 0)), false);
            }
            for (int32_t j = 0; j < streamCount && j < 4; ++j)
            {
                BufferMetal* stream = AsMetalBuffer(streams[j].buffer);
                if (stream == nullptr || stream->storage.buffer == nullptr)
                    continue;
                StampFrame(*stream);
                // Applies the base vertex through the offset as BindStream does, but records the
                // stream for the compute encoder.
                m_BufferBindings.SetBuffer(0, firstStageInput + j, stream->storage.buffer,
                    stream->storage.offset + uint64_t(int64_t(range.baseVertex) * streams[j].stride), false);
            }
            m_TextureBindings->ApplyAllToComputeEncoder(compute.get(), 1);
            m_BufferBindings.Flush(0, 0);
            // Raised to at least 1, as it divides the patch count below.
            const uint64_t group = std::max<uint64_t>(header.tessPatchesPerGroup, 1);
            // The grid has control points along x and instances along y, so the first instance is
            // the region's y origin.
            compute->SetStageInRegion(0, firstInstance, 0, patches * uint64_t(controlPoints), instances, 1);
            // Groups are rounded up so that the last patches are covered: 10 patches at 4 per
            // group take 3 groups, each 12 threads wide with 3 control points. The last group
            // reaches past the end, while the parameter block carries the exact patch count.
            compute->DispatchThreadgroups((patches + group - 1) / group, instances, 1, group * uint64_t(controlPoints), 1, 1);
        }

        // The kernel's results take the place of the vertex streams in the render stage, with the
        // per-patch data one slot above the control points.
        if (controlPointOutput.buffer != nullptr)
            m_BufferBindings.SetBuffer(1, key.firstVertexBufferIndex, controlPointOutput.buffer, controlPointOutput.offset, false);
        if (perPatchOutput.buffer != nullptr)
            m_BufferBindings.SetBuffer(1, key.firstVertexBufferIndex + 1, perPatchOutput.buffer, perPatchOutput.offset, false);
        encoder->SetTessellationFactorBuffer(factors.buffer, factors.offset, 0);
        m_BufferBindings.Flush(1, 2);
        encoder->SetTessellationFactorScale(1.0f);
        // Instances have been unrolled into the patch count, so this is a single instance: 3
        // patches with 2 instances are drawn as 6 patches.
        encoder->DrawPatches(uint64_t(controlPoints), 0, patches * instances, nullptr, 0, 1, 0);
        CountDraw(range.topology, indexed ? range.indexCount : range.vertexCount, range.vertexCount, uint32_t(instances), r == 0);
    }
}

// Lets the CPU read indirect arguments when the device cannot draw indirectly. It sees what the
// memory holds while the draw is being encoded. The result points into the buffer's own memory,
// and null tells the caller to skip the draw.
const uint32_t* GfxDeviceMetal::ReadIndirectArguments(BufferMetal& arguments, uint32_t offset, uint32_t words)
{
    const uint64_t begin = arguments.dataOffset + offset;
    // The end is tested as well as the start. In a storage of 64 bytes with data offset 0, five
    // words fit at offset 44 but not at 48, where they would end at 68.
    if (arguments.storage.contents == nullptr || offset % 4 != 0 || begin + uint64_t(words) * 4 > arguments.StorageSize())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: indirect arguments of %u bytes at offset %u lie outside their buffer of %u bytes; nothing is drawn or dispatched",
            words * 4, offset, arguments.desc.size);
        return nullptr;
    }
    return reinterpret_cast<const uint32_t*>(arguments.storage.contents + arguments.storage.offset + begin);
}

// The draw's counts come from a buffer instead of the caller. Nothing is drawn for a tessellated
// program, since this path issues no patches.
void GfxDeviceMetal::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration,
    int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BufferMetal* arguments = FindComputeBuffer(argumentsBufferID);
    if (arguments == nullptr || arguments->storage.buffer == nullptr)
        return;
    metal::PipeKey key;
    if (!PrepareDrawState(declaration, streams, streamCount, true, key) || key.tessellated != 0)
        return;
    // Streams are bound from their first vertex, as the caller supplies no base vertex here.
    for (int32_t j = 0; j < streamCount && j < 4; ++j)
        BindStream(key.firstVertexBufferIndex + j, streams[j], 0);
    // The real instance values are in the arguments buffer, so zeros are passed. This and the
    // streams were recorded after BeforeDrawCall flushed, hence the second flush.
    m_ConstantBuffers->SetDrawCallInfo(0, 0, m_BufferBindings);
    m_BufferBindings.Flush(1, 2);
    MTLRenderCommandEncoder* encoder = RenderEncoder();
    BufferMetal* indices = AsMetalBuffer(indexBuffer);
    const bool indirect = GetGraphicsCaps().metal[kMetalCapsIndirectDraws];
    StampFrame(*arguments);
    // Adds the place of the storage, the start of the data in it and the caller's offset: 1024, 16
    // and 20 give 1060. ReadIndirectArguments adds the first two itself, so it must be given only
    // argumentsOffset.
    const uint64_t argumentOffset = arguments->storage.offset + arguments->dataOffset + argumentsOffset;
    // An index buffer without storage matches neither branch, so nothing is drawn; only a null one
    // selects the non-indexed draw.
    if (indices != nullptr && indices->storage.buffer != nullptr)
    {
        StampFrame(*indices);
        if (indirect)
            encoder->DrawIndexedPrimitivesIndirect(PrimitiveTypeOf(topology), IndexTypeOf(*indices), indices->storage.buffer, indices->storage.offset,
                arguments->storage.buffer, argumentOffset);
        else if (const uint32_t* words = ReadIndirectArguments(*arguments, argumentsOffset, 5))
            encoder->DrawIndexedPrimitives(PrimitiveTypeOf(topology), words[0], IndexTypeOf(*indices), indices->storage.buffer, indices->storage.offset, words[1]);
    }
    else if (indices == nullptr)
    {
        // In the CPU path, word 0 is the vertex count, word 1 the instance count and word 2 the
        // first vertex. The words 3, 10 and 6 draw 3 vertices from vertex 6, in 10 instances.
        if (indirect)
            encoder->DrawPrimitivesIndirect(PrimitiveTypeOf(topology), arguments->storage.buffer, argumentOffset);
        else if (const uint32_t* words = ReadIndirectArguments(*arguments, argumentsOffset, 4))
            encoder->DrawPrimitives(PrimitiveTypeOf(topology), words[2], words[0], words[1]);
    }
    AfterDrawCall();
}

// Draws without any vertex streams, so the vertex program has to make its vertices from their
// index. Nothing is recorded after BeforeDrawCall, whose flush is therefore enough.
void GfxDeviceMetal::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    metal::PipeKey key;
    if (!PrepareDrawState(nullptr, nullptr, 0, true, key))
        return;
    const uint32_t instances = uint32_t(std::max(instanceCount, 1));
    RenderEncoder()->DrawPrimitives(PrimitiveTypeOf(topology), 0, uint64_t(std::max(vertexCount, 0)), instances);
    CountDraw(topology, vertexCount, vertexCount, instances, true);
    AfterDrawCall();
}

void GfxDeviceMetal::DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t startIndex)
{
    BufferMetal* indices = AsMetalBuffer(indexBuffer);
    // Tested before PrepareDrawState, so that a draw which cannot happen does not use up the
    // pending matrix and state changes.
    if (indices == nullptr || indices->storage.buffer == nullptr)
        return;
    metal::PipeKey key;
    if (!PrepareDrawState(nullptr, nullptr, 0, true, key))
        return;
    const uint32_t instances = uint32_t(std::max(instanceCount, 1));
    // The start is given in indices here, not bytes. A start of 6 becomes 12 bytes with 16-bit
    // indices and 24 with 32-bit ones.
    const uint64_t elementSize = IndexTypeOf(*indices) == MTLIndexTypeUInt32 ? 4 : 2;
    StampFrame(*indices);
    RenderEncoder()->DrawIndexedPrimitives(PrimitiveTypeOf(topology), uint64_t(std::max(indexCount, 0)), IndexTypeOf(*indices), indices->storage.buffer,
        indices->storage.offset + elementSize * uint64_t(std::max(startIndex, 0)), instances);
    CountDraw(topology, indexCount, indexCount, instances, true);
    AfterDrawCall();
}

// The arguments buffer supplies the vertex and instance counts, and no streams are bound. Where
// indirect draws are unavailable, the arguments are read by the CPU and issued as a direct draw,
// or skipped if they lie outside the buffer.
void GfxDeviceMetal::DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BufferMetal* arguments = FindComputeBuffer(argumentsBufferID);
    if (arguments == nullptr || arguments->storage.buffer == nullptr)
        return;
    metal::PipeKey key;
    if (!PrepareDrawState(nullptr, nullptr, 0, true, key))
        return;
    StampFrame(*arguments);
    if (GetGraphicsCaps().metal[kMetalCapsIndirectDraws])
        RenderEncoder()->DrawPrimitivesIndirect(PrimitiveTypeOf(topology), arguments->storage.buffer,
            arguments->storage.offset + arguments->dataOffset + argumentsOffset);
    else if (const uint32_t* words = ReadIndirectArguments(*arguments, argumentsOffset, 4))
        RenderEncoder()->DrawPrimitives(PrimitiveTypeOf(topology), words[2], words[0], words[1]);
    AfterDrawCall();
}

// Both buffers must have storage before any state is touched. The direct path asks for five words,
// the length of an indexed argument record, where the non-indexed one asks for four.
void GfxDeviceMetal::DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BufferMetal* indices = AsMetalBuffer(indexBuffer);
    BufferMetal* arguments = FindComputeBuffer(argumentsBufferID);
    if (indices == nullptr || indices->storage.buffer == nullptr || arguments == nullptr || arguments->storage.buffer == nullptr)
        return;
    metal::PipeKey key;
    if (!PrepareDrawState(nullptr, nullptr, 0, true, key))
        return;
    StampFrame(*arguments);
    StampFrame(*indices);
    if (GetGraphicsCaps().metal[kMetalCapsIndirectDraws])
        RenderEncoder()->DrawIndexedPrimitivesIndirect(PrimitiveTypeOf(topology), IndexTypeOf(*indices), indices->storage.buffer, indices->storage.offset,
            arguments->storage.buffer, arguments->storage.offset + arguments->dataOffset + argumentsOffset);
    else if (const uint32_t* words = ReadIndirectArguments(*arguments, argumentsOffset, 5))
        RenderEncoder()->DrawIndexedPrimitives(PrimitiveTypeOf(topology), words[0], IndexTypeOf(*indices), indices->storage.buffer, indices->storage.offset,
            words[1]);
    AfterDrawCall();
}
