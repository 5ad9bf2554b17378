/*
 * Turns requests for draws, textures, buffers and constant buffers into calls on m_Api and the
 * helper objects beside it. A buffer is made in two steps, CreateBuffer and then InitializeBuffer,
 * which also makes random-write buffers findable by id for indirect draws. A draw starts from a
 * current program, runs BeforeDrawCall and then issues the GL call. Barriers for shader writes are
 * put off: SetTextures compares stamps and queues bits, and indirect draws choose a mask before
 * BeforeDrawCall. Skinning and stereo constants are checked here and passed on to their own
 * modules.
 */
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/Buffers/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/Buffers/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/GfxDevice/opengles/Programs/TransformFeedbackSkinningGLES.h"
#include "Runtime/Graphics/Mesh/MatrixArrayJobOutput.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Index into m_LastBarrierStamps, not the GL bit itself.
const int32_t kTextureFetchBarrierKind = 3;
// Every barrier a draw may need, plus the one for indirect arguments.
const GLbitfield kIndirectDrawBarrierMask = 0x3C6F;

// The static cast holds because CreateBuffer makes nothing but BufferGLES objects. A buffer from
// another kind of device must not be passed in.
BufferGLES* AsBufferGLES(GfxBuffer* buffer)
{
    return static_cast<BufferGLES*>(buffer);
}
}

// Matrices.

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetWorldMatrix(matrix);
    // Records that the program has yet to see the new matrix.
    m_WorldMatrixChanged = true;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    // Setting the view resets the world matrix to identity, which the program must see too.
    GfxThreadableDevice::SetViewMatrix(matrix);
    m_WorldMatrixChanged = true;
}

// Textures.

void GfxDeviceGLES::SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures)
{
    (void)shaderStage;
    for (int32_t index = 0; index < count; ++index)
    {
        const GfxTextureParam& param = textures[index];
        const GLTextureRecord* record = GetGLTextureRecord(param.textureID);
        if (record == nullptr)
        {
            // No GL texture exists for this id, so name 0 goes on the unit. It replaces the 2D
            // texture an earlier draw may have left there, which the program would otherwise
            // sample.
            m_TextureUnits.SetTexture(0, GL_TEXTURE_2D, param.textureIndex, kGLUnknown);
            continue;
        }
        // A shader wrote the texture after the last texture fetch barrier. With that barrier at
        // stamp 4, a write stamped 5 queues the bit and one stamped 4 does not. The bit is only
        // queued here, so several textures can share one barrier.
        if (record->lastWriteStamp > m_LastBarrierStamps[kTextureFetchBarrierKind])
            m_PendingBarriers |= GL_TEXTURE_FETCH_BARRIER_BIT;
        m_TextureUnits.SetTexture(record->name, record->target, param.textureIndex, kGLUnknown);
    }
}

// Can run before the texture has a GL name: the name is then generated here and kept in the record
// for later use.
void GfxDeviceGLES::SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params)
{
    if (params.dimension < 2 || params.dimension > 6)
        return;
    GLTextureRecord* record = GetOrCreateGLTextureRecord(texture);
    if (record == nullptr)
        return;
    // The target is set together with the name, since a GL texture keeps the target it is first
    // bound to. Later calls use the recorded target even if the dimension passed in differs.
    if (record->name == 0)
    {
        record->target = GetGLTextureTarget(params.dimension);
        record->name = m_Api.GenTexture();
    }
    // ApplySamplerSettings is given a target and no name, so the texture must be bound first. This
    // replaces whatever was on unit 0.
    m_TextureUnits.SetTexture(record->name, record->target, 0, kGLUnknown);
    m_Api.ApplySamplerSettings(record->target, params, params.colorSpace);
}

// Constant buffers.

void GfxDeviceGLES::SetConstantBufferData(uint64_t cbKey, const void* data, size_t size)
{
    m_ConstantBuffers->FindOrCreate(cbKey, data, uint32_t(size));
}

void GfxDeviceGLES::RemapConstantBuffers(const uint64_t* fromKeys, const uint64_t* toKeys, size_t count, int32_t instanceCount)
{
    for (size_t index = 0; index < count; ++index)
    {
        // Equal keys would move a binding onto itself.
        if (fromKeys[index] == toKeys[index])
            continue;
        const int32_t from = m_ConstantBuffers->IndexOf(fromKeys[index]);
        // The target block is made even when the source is unknown, with no data and size 0. The
        // move needs both, and IndexOf gives a negative index for a missing source.
        const int32_t to = m_ConstantBuffers->FindOrCreate(toKeys[index], nullptr, 0);
        if (from >= 0)
            m_ConstantBuffers->MoveBinding(from, to);
    }
    m_ConstantBufferCount = instanceCount;
}

// Buffers.

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    // Makes only the object. Its contents and registrations follow in InitializeBuffer, which must
    // run before the buffer can be found by id.
    return NewObjectWithLabel<BufferGLES>(kMemGfxDevice, desc);
}

void GfxDeviceGLES::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)flags;
    if (buffer == nullptr)
        return;
    BufferGLES* glBuffer = AsBufferGLES(buffer);
    RegisterBuffer(buffer);
    glBuffer->Initialize(data);
    // Id 0 stands for no buffer, so it is not stored. A later buffer with the same id takes over
    // the entry, which ForgetRandomWriteBuffer allows for.
    if (glBuffer->randomWrite != nullptr && glBuffer->desc.bufferID != 0)
        m_BuffersById[glBuffer->desc.bufferID] = glBuffer;
    // Null data is allowed, and then no upload is counted.
    if (data != nullptr)
        CountBufferUpload(*glBuffer, glBuffer->desc.size);
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)flags;
    if (buffer == nullptr || data == nullptr)
        return;
    BufferGLES* glBuffer = AsBufferGLES(buffer);
    // Replaces the whole contents, so data must hold desc.size bytes.
    glBuffer->EnsureDataBuffer(glBuffer->Primary(), glBuffer->desc.size, glBuffer->GetUsage())->Upload(0, glBuffer->desc.size, data);
    CountBufferUpload(*glBuffer, glBuffer->desc.size);
}

// Returns memory for size bytes at offset, or null when the range does not fit or cannot be
// mapped. Finish with EndBufferWrite before beginning another write to the same buffer, because
// the offset and the mapped flag are kept on the buffer and the next call overwrites them.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // Checked before the subtraction below, which is unsigned and would wrap for an offset past
    // the end.
    if (buffer == nullptr || offset > buffer->desc.size)
        return nullptr;
    BufferGLES* glBuffer = AsBufferGLES(buffer);
    // Size 0 means the rest of the buffer: offset 16 in a buffer of 64 bytes gives 48.
    if (size == 0)
        size = glBuffer->desc.size - offset;
    if (offset + size > glBuffer->desc.size)
        return nullptr;
    // EndBufferWrite takes the offset from here, and the flag tells it whether to unmap or to
    // upload from staging.
    glBuffer->writeOffset = offset;
    glBuffer->writeMapped = false;

    if (m_Api.GetFeatures().hasBufferRangeMapping)
    {
        // The buffer's mode decides: dynamic buffers map the range, stream buffers orphan their
        // storage when rewritten from the start.
        const uint32_t usage = glBuffer->GetUsage();
        DataBufferGLES* storage = nullptr;
        GLbitfield access = 0;
        if (glBuffer->desc.mode == 1)
        {
            storage = glBuffer->EnsureDataBuffer(glBuffer->Primary(), glBuffer->desc.size, usage);
            storage->EnsureStorage(offset + size);
            // Unsynchronized mapping does not wait for the GPU, so the caller must pick a range
            // that no pending draw still reads. Invalidation throws away the old bytes of this
            // range only.
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else if (glBuffer->desc.mode == 2)
        {
            // A write from the start lets the old storage go and takes another, so it need not
            // wait for draws that still read the old one. A write at a later offset goes on in the
            // current storage.
            if (offset == 0 && glBuffer->Primary() != nullptr)
            {
                glBuffer->Primary()->Release();
                glBuffer->Primary() = nullptr;
            }
            storage = glBuffer->EnsureDataBuffer(glBuffer->Primary(), glBuffer->desc.size, usage);
            storage->EnsureStorage(glBuffer->desc.size);
            access = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
        }
        else
            return nullptr;
        void* memory = storage->Map(offset, size, access);
        // After a failed map the flag stays false, so EndBufferWrite does not try to unmap.
        glBuffer->writeMapped = memory != nullptr;
        return memory;
    }

    // Staging covers the whole buffer, so an offset means the same in both. The bytes are
    // uninitialized: the caller must fill each one it later reports as written.
    glBuffer->staging.resize_uninitialized(glBuffer->desc.size);
    return glBuffer->staging.data() + offset;
}

// bytesWritten counts from the offset given to BeginBufferWrite and may be smaller than the size
// asked for there.
void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    BufferGLES* glBuffer = AsBufferGLES(buffer);
    DataBufferGLES* storage = glBuffer->Primary();
    if (glBuffer->writeMapped)
    {
        // The flush offset counts from the start of the mapped range, so 0 stands for writeOffset.
        // The range was mapped for explicit flushing, and bytes left unflushed would be undefined
        // in the buffer.
        storage->FlushMapped(0, bytesWritten);
        storage->Unmap();
        glBuffer->writeMapped = false;
    }
    else
    {
        // Nothing was staged, as after a BeginBufferWrite that could not map its range.
        if (glBuffer->staging.empty())
            return;
        storage = glBuffer->EnsureDataBuffer(glBuffer->Primary(), glBuffer->desc.size, glBuffer->GetUsage());
        // A write of 32 bytes at offset 16 needs storage that reaches byte 48.
        storage->EnsureStorage(glBuffer->writeOffset + bytesWritten);
        storage->Upload(glBuffer->writeOffset, bytesWritten, glBuffer->staging.data() + glBuffer->writeOffset);
        // Mode 0 gives the staging memory back after each write; the other modes keep it for the
        // next one.
        if (glBuffer->desc.mode == 0)
            glBuffer->staging.clear_dealloc();
    }
    CountBufferUpload(*glBuffer, bytesWritten);
}

// The registry, the id map, the random-write slots and the skinning jobs let go of the buffer
// before it is freed. If one of these steps came after the delete, it would work on freed memory.
void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    BufferGLES* glBuffer = AsBufferGLES(buffer);
    UnregisterBuffer(buffer);
    ForgetRandomWriteBuffer(*glBuffer);
    DropTFSkinJobsWriting(*glBuffer);
    DeleteObjectWithLabel(glBuffer, kMemGfxDevice);
}

void GfxDeviceGLES::ForgetRandomWriteBuffer(BufferGLES& buffer)
{
    if (buffer.randomWrite == nullptr)
        return;
    // Gives up the append counter's slot, so the slot has no owner afterwards.
    ReleaseBufferCounterAndView(buffer);
    BufferIdMap::iterator entry = m_BuffersById.find(buffer.desc.bufferID);
    // A newer buffer may have taken over the id, and its entry has to stay.
    if (entry != m_BuffersById.end() && entry->second == &buffer)
        m_BuffersById.erase(entry);
    // One buffer can sit in several slots, so the loop does not stop at the first match. The
    // reference lets it clear the slot itself.
    for (BufferGLES*& target : m_RandomWriteBuffers)
    {
        if (target == &buffer)
            target = nullptr;
    }
}

void GfxDeviceGLES::CountBufferUpload(const BufferGLES& buffer, uint64_t bytes)
{
    // Bit 0 vertex data, bit 1 index data.
    const int32_t kind = buffer.desc.target == GfxBufferDesc::kTargetIndex ? 1 : 0;
    // Whatever is not an index buffer is counted in entry 0, storage buffers included.
    m_BufferUploads[kind].count += 1;
    m_BufferUploads[kind].bytes += bytes;
}

void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    // The pointer carries the GL name as a number. It is not an address, so a caller has to cast
    // it back to an integer.
    return reinterpret_cast<void*>(uintptr_t(AsBufferGLES(buffer)->GetGLName()));
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDecl(channels);
}

// Draws. Without a usable program (none set, or one that failed to build) nothing is drawn.

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
    const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr || rangeCount <= 0 || m_CurrentProgram == nullptr)
        return;
    const VertexChannelsInfo& channels = static_cast<VertexDeclarationGLES*>(declaration)->GetChannels();
    const bool baseVertexDraws = m_Api.GetFeatures().hasBaseVertex;
    if (baseVertexDraws)
    {
        // With base vertex support, one attribute setup serves all ranges: it starts at vertex 0
        // and is given the largest vertex count, and each draw adds its own base. Without that
        // support DrawBuffersImpl binds the attributes itself.
        int32_t largestVertexCount = 0;
        for (int32_t index = 0; index < rangeCount; ++index)
            largestVertexCount = std::max(largestVertexCount, ranges[index].vertexCount);
        BindAttributesForDraw(channels, streams, streamCount, 0, largestVertexCount);
    }
    BeforeDrawCall();
    DrawBuffersImpl(indexBuffer, indexSize, ranges, rangeCount, streams, streamCount, &channels, false);
    MarkDrawBuffersUsed(indexBuffer, streams, streamCount);
    AfterDrawCall();
}

// Runs after the draw is issued and marks the buffers it used. A null index buffer and streams
// without a buffer are skipped.
void GfxDeviceGLES::MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount)
{
    if (indexBuffer != nullptr)
        AsBufferGLES(indexBuffer)->MarkUsed();
    m_ConstantBuffers->MarkAllUsed();
    for (int32_t index = 0; index < streamCount; ++index)
    {
        if (streams[index].buffer != nullptr)
            AsBufferGLES(streams[index].buffer)->MarkUsed();
    }
}

// Issues one GL draw per range and updates the statistics. With base vertex support the attributes
// must be bound beforehand; without it they are bound here, which needs channels to be set.
// BeforeDrawCall and AfterDrawCall are left to the caller.
void GfxDeviceGLES::DrawBuffersImpl(GfxBuffer* indexBuffer, int32_t indexSize, const DrawBuffersRange* ranges, int32_t rangeCount,
    const VertexStreamSource* streams, int32_t streamCount, const VertexChannelsInfo* channels, bool doubleInstances)
{
    const bool baseVertexDraws = m_Api.GetFeatures().hasBaseVertex;
    int32_t previousBaseVertex = -1;
    GfxDeviceStats& stats = GetFrameStats();
    for (int32_t index = 0; index < rangeCount; ++index)
    {
        const DrawBuffersRange& range = ranges[index];
        // Each range carries its own instance count (instanced batches set it; 0 is one instance).
        const int32_t instanceCount = range.instanceCount;
        // When doubled, a count of 0 is treated as one instance and becomes 2, and 3 becomes 6.
        // Undoubled counts go out unchanged.
        const int32_t instancesSent = doubleInstances ? std::max(instanceCount * 2, 2) : instanceCount;
        int32_t baseVertex = range.baseVertex;
        if (!baseVertexDraws)
        {
            // Here the base goes into the attribute setup, so a new base means a new bind and the
            // draw itself gets 0. Bases 0, 0, 100 cause two binds. Testing the index makes the
            // first range bind even if its base equals the starting value -1.
            if (channels != nullptr && (index == 0 || range.baseVertex != previousBaseVertex))
                BindAttributesForDraw(*channels, streams, streamCount, range.baseVertex, range.vertexCount);
            previousBaseVertex = range.baseVertex;
            baseVertex = 0;
        }
        CheckGeometryTopology(range.topology);

        // A range without indices is drawn as plain vertices even when an index buffer is given.
        const bool indexed = indexBuffer != nullptr && range.indexCount > 0;
        if (indexed)
        {
            m_Api.BindBuffer(0, AsBufferGLES(indexBuffer)->GetGLName());
            // firstIndexByte is passed on unscaled because it is a byte offset, not an index
            // number.
            m_Api.DrawElements(range.topology, uint64_t(range.firstIndexByte), range.indexCount, baseVertex, instancesSent, indexSize);
        }
        else
            m_Api.DrawArrays(range.topology, range.firstVertex, range.vertexCount, instancesSent);

        const int32_t count = indexed ? range.indexCount : range.vertexCount;
        // Statistics use the undoubled count, with 0 as one instance. A range of 4 primitives with
        // 3 instances adds 12 to both triangles and primitives.
        const uint64_t instances = uint64_t(std::max(instanceCount, 1));
        const uint64_t primitives = uint64_t(GetPrimitiveCount(range.topology, count));
        stats.drawCalls += 1;
        stats.triangles += primitives * instances;
        stats.primitives += primitives * instances;
        stats.vertices += uint64_t(range.vertexCount) * instances;
        // A call is one batch however many ranges it has, while each range is a draw call of its
        // own.
        if (index == 0)
            stats.batches += 1;
    }
}

void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, VertexDeclaration* declaration,
    int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    // The id map holds only random-write buffers, so the arguments must come from one of those.
    BufferGLES* arguments = FindBufferById(argumentsBufferID);
    if (declaration == nullptr || arguments == nullptr || m_CurrentProgram == nullptr)
        return;
    // Set ahead of BeforeDrawCall so that it applies to this draw. 0x3C6F includes 0x40, GL's
    // command barrier bit, needed when a shader wrote the arguments. The buffer update bit, 0x200,
    // lies outside it.
    m_NextOperationBarrierMask = kIndirectDrawBarrierMask;
    // The vertex count is in the argument buffer and not known here, so 0 is passed.
    BindAttributesForDraw(static_cast<VertexDeclarationGLES*>(declaration)->GetChannels(), streams, streamCount, 0, 0);
    BeforeDrawCall();
    CheckGeometryTopology(topology);
    if (indexBuffer != nullptr)
    {
        m_Api.BindBuffer(0, AsBufferGLES(indexBuffer)->GetGLName());
        m_Api.DrawElementsIndirect(topology, arguments->GetGLName(), argumentsOffset, int32_t(indexBuffer->desc.stride));
    }
    else
        m_Api.DrawArraysIndirect(topology, arguments->GetGLName(), argumentsOffset);
    MarkDrawBuffersUsed(nullptr, streams, streamCount);
    AfterDrawCall();
}

// Binds no vertex streams, so the program has to produce its vertices itself, for example from the
// vertex index or a storage buffer.
void GfxDeviceGLES::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    if (m_CurrentProgram == nullptr)
        return;
    BeforeDrawCall();
    m_Api.DrawArrays(topology, 0, vertexCount, instanceCount);
}

void GfxDeviceGLES::DrawNullGeometryIndirect(int32_t topology, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BufferGLES* arguments = FindBufferById(argumentsBufferID);
    if (arguments == nullptr || m_CurrentProgram == nullptr)
        return;
    // As in DrawBuffersIndirect, the mask has to be in place before BeforeDrawCall.
    m_NextOperationBarrierMask = kIndirectDrawBarrierMask;
    BeforeDrawCall();
    m_Api.DrawArraysIndirect(topology, arguments->GetGLName(), argumentsOffset);
}

void GfxDeviceGLES::DrawNullGeometryIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t firstIndex)
{
    if (indexBuffer == nullptr || m_CurrentProgram == nullptr)
        return;
    BeforeDrawCall();
    // Any stride other than 4 is treated as 16-bit indices.
    const int32_t indexSize = indexBuffer->desc.stride == 4 ? 4 : 2;
    m_Api.BindBuffer(0, AsBufferGLES(indexBuffer)->GetGLName());
    // GL takes a byte offset: first index 6 with 2-byte indices gives 12. Widening before the
    // multiplication keeps large indices from overflowing 32 bits.
    m_Api.DrawElements(topology, uint64_t(firstIndex) * uint64_t(indexSize), indexCount, 0, instanceCount, indexSize);
}

void GfxDeviceGLES::DrawNullGeometryIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    BufferGLES* arguments = FindBufferById(argumentsBufferID);
    if (arguments == nullptr || indexBuffer == nullptr || m_CurrentProgram == nullptr)
        return;
    m_NextOperationBarrierMask = kIndirectDrawBarrierMask;
    BeforeDrawCall();
    m_Api.BindBuffer(0, AsBufferGLES(indexBuffer)->GetGLName());
    // The first index and the counts come from the arguments, so only the index size is passed.
    m_Api.DrawElementsIndirect(topology, arguments->GetGLName(), argumentsOffset, indexBuffer->desc.stride == 4 ? 4 : 2);
}

BufferGLES* GfxDeviceGLES::FindBufferById(uint32_t bufferID) const
{
    // InitializeBuffer does not store id 0, so there is nothing to look up.
    if (bufferID == 0)
        return nullptr;
    BufferIdMap::const_iterator entry = m_BuffersById.find(bufferID);
    return entry != m_BuffersById.end() ? entry->second : nullptr;
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    return NewObjectWithLabel<GenericDynamicVBO>(kMemGfxDevice, *this, 1, 0u, 0u);
}

// GPU skinning.

GPUSkinPoseBuffer* GfxDeviceGLES::AllocGPUSkinPoseBuffer()
{
    // Without this capability the result is null. It can still be passed on: UpdateSkinPoseBuffer
    // then just releases the pose, and SkinOnGPU returns at once.
    if (!GetGraphicsCaps().gles.Has(kGLESTransformFeedbackSkinning))
        return nullptr;
    return NewObjectWithLabel<TransformFeedbackSkinPoseBuffer>(kMemGfxDevice);
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    DeleteObjectWithLabel(buffer, kMemGfxDevice);
}

// Uses up one reference to the pose, even when there is no buffer to fill. A caller that wants to
// go on reading the pose must hold a reference of its own.
void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, MatrixArrayJobOutput* pose)
{
    if (pose == nullptr)
        return;
    // The fence must be complete before the matrices are read, or the upload could take a
    // half-written pose.
    CompleteJobFence(pose->GetFence());
    if (buffer != nullptr)
        CreateTFSkinPose(m_Api, *static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), pose->GetMatrices(), int32_t(pose->GetCount()));
    pose->Release();
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource* streams, int32_t streamCount, GPUSkinPoseBuffer* poseBuffer, GfxBuffer* destination,
    int32_t vertexCount, int32_t bonesPerVertex, VertexDeclaration* skinLayout, uint32_t channelFlags, bool lastThisFrame)
{
    // glStreams has a fixed length, so a larger stream count is refused outright rather than cut.
    if (poseBuffer == nullptr || destination == nullptr || skinLayout == nullptr || streamCount < 0 || streamCount > kMaxVertexStreamsGLES)
        return;
    GLVertexStream glStreams[kMaxVertexStreamsGLES] = {};
    for (int32_t index = 0; index < streamCount; ++index)
    {
        const BufferGLES* buffer = AsBufferGLES(streams[index].buffer);
        // A stream without a buffer keeps its place with name 0, so the numbering of the streams
        // after it does not shift.
        glStreams[index] = {buffer != nullptr ? buffer->GetGLName() : 0, streams[index].stride};
    }
    const VertexChannelsInfo& channels = static_cast<VertexDeclarationGLES*>(skinLayout)->GetChannels();
    // Only the position, normal and tangent flags are passed on; other bits are dropped.
    SkinOnGPUTransformFeedback(m_Api, glStreams, streamCount, *static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer), *AsBufferGLES(destination),
        vertexCount, bonesPerVertex, channels.channels, channelFlags & (kTFSkinPositions | kTFSkinNormals | kTFSkinTangents), lastThisFrame);
}

// Single-pass stereo.

namespace
{
const uint32_t kStereoBlockSize = 1088;

// Also serves as the bounds check for m_StereoBlockBuffers, which is indexed by block.
bool IsStereoBlock(int32_t block)
{
    return block == 0 || block == 1;
}
}

void GfxDeviceGLES::RegisterStereoConstantBuffer(FastPropertyName left, FastPropertyName right, FastPropertyName shared, size_t size)
{
    m_ConstantBuffers->LinkEyeVariants(uint32_t(left.index), uint32_t(right.index), uint32_t(shared.index), uint32_t(size));
}

void GfxDeviceGLES::ActivateEyeConstants(int32_t eye, bool eyeIndexOnly)
{
    m_ConstantBuffers->UploadAndBind(eye, eyeIndexOnly);
}

void GfxDeviceGLES::CreateStereoConstantBuffer(int32_t block, FastPropertyName name, uint32_t size, const void* data)
{
    if (!IsStereoBlock(block))
        return;
    // The size fills the upper 32 bits and the name id the lower: size 1088 (0x440) and id 7 give
    // 0x44000000007. The cast to unsigned keeps a negative id from spreading its sign into the
    // size.
    const uint64_t key = uint64_t(size) << 32 | uint32_t(name.index);
    // The update methods below write through this stored index, so a block has to be created
    // before it is updated.
    m_StereoBlockBuffers[block] = m_ConstantBuffers->FindOrCreate(key, data, size);
}

void GfxDeviceGLES::UpdateStereoConstantBuffer(int32_t block, const void* data)
{
    // Copies 1088 bytes whatever size the block was created with, so data must hold at least that
    // many.
    if (IsStereoBlock(block) && data != nullptr)
        m_ConstantBuffers->UpdateBytes(m_StereoBlockBuffers[block], 0, data, kStereoBlockSize);
}

void GfxDeviceGLES::UpdateStereoConstantMatrix(int32_t block, uint32_t offset, const Matrix4x4f* matrix)
{
    // The offset is in bytes, and the matrix's 16 floats take 64 bytes from there.
    if (IsStereoBlock(block) && matrix != nullptr)
        m_ConstantBuffers->UpdateBytes(m_StereoBlockBuffers[block], offset, matrix->m_Data, sizeof(matrix->m_Data));
}

void GfxDeviceGLES::UpdateStereoConstantVector(int32_t block, uint32_t offset, const Vector4f* vector)
{
    if (IsStereoBlock(block) && vector != nullptr)
        m_ConstantBuffers->UpdateBytes(m_StereoBlockBuffers[block], offset, vector, sizeof(Vector4f));
}

// Takes the channels from the declaration and the index size from the buffer, then hands over to
// the loop above. The conditions of that loop hold here too: with base vertex support the caller
// must already have bound the attributes.
void GfxDeviceGLES::DrawBuffersImpl(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
    int32_t rangeCount, VertexDeclaration* declaration, int32_t largestVertexCount, bool doubleInstances)
{
    (void)largestVertexCount;
    if (declaration == nullptr)
        return;
    const VertexChannelsInfo& channels = static_cast<VertexDeclarationGLES*>(declaration)->GetChannels();
    // Without an index buffer this gives 2, which has no effect because the ranges are then drawn
    // as plain vertices.
    const int32_t indexSize = indexBuffer != nullptr && indexBuffer->desc.stride == 4 ? 4 : 2;
    DrawBuffersImpl(indexBuffer, indexSize, ranges, rangeCount, streams, streamCount, &channels, doubleInstances);
}
