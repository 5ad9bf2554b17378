// Compute kernels on Metal: programs, their pipeline cache, dispatches and compute buffer data.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"
#include "Runtime/GfxDevice/metal/Resources/MetalVertexDeclaration.h"
#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/GfxDevice/metal/State/MetalTextureBindings.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// The blob ends with the thread-group size: three little-endian 32-bit words.
const size_t kThreadGroupTrailerSize = 12;

// Builds the word from single bytes, so the trailer may start at any address and the host's byte
// order does not matter. The bytes 0, 8, 0, 0 give 2048.
uint32_t ReadWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The handle is never dereferenced: its pointer value is the buffer id itself, cut to 32 bits. A
// null handle therefore gives id 0.
uint32_t BufferIdOf(ComputeBufferHandle handle)
{
    return uint32_t(reinterpret_cast<uintptr_t>(handle));
}

ComputeProgramMetal* AsComputeProgram(ComputeProgramHandle program)
{
    return static_cast<ComputeProgramMetal*>(program);
}

// A CPU write into compute storage is done: stamp it for the frame and close the write.
void FinishComputeWrite(BufferMetal& buffer)
{
    buffer.storage.frame = MetalFrameIndex.load(std::memory_order_relaxed);
    buffer.writeOffset = -1;
    buffer.writeSize = -1;
    buffer.reallocated = false;
}
}

// Orders keys field by field for the pipeline map, which treats two keys as one when neither is
// less than the other. A field that changes the pipeline must appear on both sides here, or keys
// that differ only in it would share an entry. The function and the vertex program are compared by
// address, not by content.
bool ComputePipelineKey::operator<(const ComputePipelineKey& other) const
{
    return std::tie(function, vertexProgram, declaration, indexKind, firstStageInputBuffer, streamStrides[0], streamStrides[1], streamStrides[2],
               streamStrides[3]) < std::tie(other.function, other.vertexProgram, other.declaration, other.indexKind, other.firstStageInputBuffer,
               other.streamStrides[0], other.streamStrides[1], other.streamStrides[2], other.streamStrides[3]);
}

// Splits the blob into source and trailer, compiles the source, looks up computeMain and takes the
// pipeline from GetComputePipeline. Any step that fails gives null before the program object is
// allocated, so nothing has to be undone. A device without compute support returns null silently.
ComputeProgramHandle GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    if ((GetGraphicsCaps().shaderCapabilities & kShaderCapabilityCompute) == 0)
        return nullptr;
    // A blob too short for its trailer has no source either.
    std::shared_ptr<MTLLibrary> library;
    // The size is tested first because the subtraction is unsigned: 11 - 12 would wrap to a huge
    // length. A blob of 100 bytes passes 88 to the compiler.
    if (code != nullptr && size >= kThreadGroupTrailerSize)
        library = GpuProgramMetal::CompileLibrary(reinterpret_cast<const char*>(code), size - kThreadGroupTrailerSize, kMetalIdentityRemapKey);
    if (library == nullptr)
    {
        PrintToConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    std::shared_ptr<MTLFunction> function = library->NewFunctionWithName("computeMain");
    if (function == nullptr)
    {
        PrintToConsole("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    // The label has to be set before the pipeline is requested, since GetComputePipeline copies it
    // from the function into the descriptor.
    if (name != nullptr && name[0] != '\0' && GetGraphicsCaps().metal[kMetalCapsFunctionLabels])
        function->SetLabel(name);
    // Only the function is filled in. With no vertex program in the key, the pipeline is built
    // without a stage-input descriptor.
    ComputePipelineKey key;
    key.function = function;
    std::shared_ptr<MTLComputePipelineState> pipeline = GetComputePipeline(key);
    if (pipeline == nullptr)
        return nullptr;

    ComputeProgramMetal* program = NewObjectWithLabel<ComputeProgramMetal>(kMemGfxDevice);
    program->pipeline = std::move(pipeline);
    // A library exists only if the code is non-null and holds at least 12 bytes, so this pointer
    // stays inside the blob.
    const uint8_t* trailer = code + size - kThreadGroupTrailerSize;
    for (int axis = 0; axis < 3; ++axis)
        program->threadGroupSize[axis] = ReadWord(trailer + axis * 4);
    // Widened before multiplying: a group of 65536 x 65536 x 1 would come out as 0 in 32 bits and
    // pass the check below.
    const uint64_t threads = uint64_t(program->threadGroupSize[0]) * program->threadGroupSize[1] * program->threadGroupSize[2];
    const uint64_t maximum = program->pipeline->MaxTotalThreadsPerThreadgroup();
    // Too large a group only prints a warning. The program is still returned, with its sizes as
    // the blob gave them.
    if (threads > maximum)
        PrintToConsole("Metal: Compute shader (%s) has %d threads in a threadgroup which is more than the supported max of %d in this device\n",
            name != nullptr ? name : "", int32_t(threads), int32_t(maximum));
    return program;
}

namespace
{
// The patch kernel's stage inputs: each channel of the declaration at the vertex program's
// attribute for it, from the streams' buffers after the first stage-input index, fetched per
// thread (through the index buffer just before them when indexed).
std::shared_ptr<const MTLStageInputOutputDescriptor> MakeStageInputDescriptor(const ComputePipelineKey& key)
{
    auto descriptor = std::make_shared<MTLStageInputOutputDescriptor>();
    const bool indexed = key.indexKind != 0;
    // Notes which streams some attribute really reads, so that the loop further down writes
    // layouts for those alone.
    bool streamUsed[4] = {};
    if (const VertexDeclarationMetal* declaration = static_cast<const VertexDeclarationMetal*>(key.declaration))
    {
        for (int32_t i = 0; i < kGpuProgramAttributeCount; ++i)
        {
            const ChannelInfo& channel = declaration->GetChannels().channels[i];
            const int32_t attribute = key.vertexProgram->attributeIndices[i];
            // Skips channels the mesh lacks, channels the vertex program does not read (a negative
            // attribute) and attributes beyond the descriptor's table. Streams from 4 up are
            // skipped because streamUsed and the key's strides have four entries.
            if (!channel.IsValid() || attribute < 0 || attribute >= MTLStageInputOutputDescriptor::kMaxAttributes || channel.stream >= 4)
                continue;
            // Streams take consecutive buffer indices: with a first index of 10, a channel in
            // stream 2 is read from buffer 12.
            descriptor->attributes[attribute] = {GetMetalVertexFormat(channel), channel.offset, uint64_t(key.firstStageInputBuffer) + channel.stream};
            streamUsed[channel.stream] = true;
        }
    }
    for (int32_t stream = 0; stream < 4; ++stream)
    {
        const uint64_t layout = uint64_t(key.firstStageInputBuffer) + stream;
        // A stride of 255 marks a stream that gets no layout, as do an unread stream and an index
        // past the descriptor's table.
        if (key.streamStrides[stream] == 255 || !streamUsed[stream] || layout >= MTLStageInputOutputDescriptor::kMaxLayouts)
            continue;
        // A stride of 0 means that all threads read the same element: the layout gets stride 16
        // with step function and rate 0. Other strides are kept, with rate 1 and step function 5,
        // or 7 when indexed, so an unindexed stride of 24 gives {24, 5, 1}.
        const bool constant = key.streamStrides[stream] == 0;
        descriptor->layouts[layout] = {constant ? 16u : key.streamStrides[stream], constant ? 0u : (indexed ? 7u : 5u), constant ? 0u : 1u};
    }
    if (indexed)
    {
        // Kind 4 selects Metal's 32-bit index type, and the other nonzero kinds the 16-bit one.
        descriptor->indexType = key.indexKind == 4 ? 1 : 0;
        // An indexed key needs a first stage-input index of at least 1, since 0 would wrap round
        // here.
        descriptor->indexBufferIndex = uint64_t(key.firstStageInputBuffer) - 1;
    }
    return descriptor;
}
}

// Returns the cached pipeline for the key or builds one on a miss. Programs and patch kernels
// share this map, and the caller gets a shared reference, so a pipeline in use outlives the
// removal of its entry.
std::shared_ptr<MTLComputePipelineState> GfxDeviceMetal::GetComputePipeline(const ComputePipelineKey& key)
{
    auto found = m_ComputePipelines.find(key);
    if (found != m_ComputePipelines.end())
        return found->second;
    std::shared_ptr<MTLComputePipelineState> pipeline;
    if (MTLDevice* device = GetMetalDevice())
    {
        MTLComputePipelineDescriptor descriptor;
        descriptor.computeFunction = key.function;
        if (key.function != nullptr && GetGraphicsCaps().metal[kMetalCapsFunctionLabels])
            descriptor.label = key.function->Label();
        // A vertex program in the key marks a kernel that fetches vertices itself and so needs
        // stage inputs described.
        if (key.vertexProgram != nullptr)
            descriptor.stageInputDescriptor = MakeStageInputDescriptor(key);
        std::shared_ptr<MTLCompileError> error;
        pipeline = device->NewComputePipelineState(descriptor, &error);
        if (error != nullptr)
            PrintToConsole("Metal: Error creating compute pipeline state: %s\n%s\n", error->localizedDescription.c_str(),
                error->localizedFailureReason.c_str());
    }
    // The result is stored even when it is null, so a key that fails is reported once and not
    // compiled again at each request.
    m_ComputePipelines.emplace(key, pipeline);
    return pipeline;
}

// Has to run before the vertex program goes away: the keys hold its bare address, and a later
// program at the same address would otherwise find pipelines built for this one. A null argument
// removes nothing.
void GfxDeviceMetal::ForgetComputePipelinesOf(const GpuProgram* vertexProgram)
{
    // erase returns the following entry, so the loop steps either by erasing or by std::next,
    // never both.
    for (auto entry = m_ComputePipelines.begin(); entry != m_ComputePipelines.end();)
        entry = entry->first.vertexProgram != nullptr && entry->first.vertexProgram == vertexProgram ? m_ComputePipelines.erase(entry) : std::next(entry);
}

// Removes each reference the device holds to the program, frees it and clears the caller's handle.
// Calling again with the cleared handle does nothing.
void GfxDeviceMetal::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramMetal* metal = AsComputeProgram(program);
    if (metal == nullptr)
        return;
    // The program does not keep its key, so its cache entries are found by comparing pipelines.
    for (auto entry = m_ComputePipelines.begin(); entry != m_ComputePipelines.end();)
        entry = entry->second == metal->pipeline ? m_ComputePipelines.erase(entry) : std::next(entry);
    // Without this UpdateComputeResources would go on using the freed program; with null it
    // returns early.
    if (m_CurrentComputeProgram == metal)
        m_CurrentComputeProgram = nullptr;
    // Compared before the delete below, because the pipeline is read from the program.
    if (m_LastComputePipeline == metal->pipeline)
        m_LastComputePipeline.reset();
    DeleteObjectWithLabel(metal, kMemGfxDevice);
    program = nullptr;
}

// Copies each constant buffer with a bind point from its offset in the shared data block. Entries
// with a negative bind point are skipped. Call it before UpdateComputeResources, whose flush at
// the end covers the bindings made here.
void GfxDeviceMetal::UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data,
    const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints)
{
    (void)buffers;
    (void)dirtyMask;
    bool started = false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (bindPoints[i] < 0)
            continue;
        if (!started)
        {
            // Reset waits for the first entry that is really bound, so a call in which every bind
            // point is negative leaves the earlier constant buffers in place.
            m_ConstantBuffers->Reset();
            started = true;
        }
        // The size fills the upper 32 bits and the position the lower, so two buffers of equal
        // size in one call stay apart: 16 bytes at position 1 gives 0x0000001000000001.
        const uint64_t key = uint64_t(sizes[i]) << 32 | uint32_t(i);
        m_ConstantBuffers->AddConstantBuffer(key, sizes[i], false, 0, bindPoints[i]);
        const int32_t index = m_ConstantBuffers->FindConstantBuffer(key);
        // With null data the buffer is still added and bound, but nothing is written to it.
        if (data != nullptr && index >= 0)
            m_ConstantBuffers->WriteConstantBuffer(index, 0, static_cast<const uint8_t*>(data) + offsets[i], sizes[i]);
    }
    m_ConstantBuffers->BindDirtyConstantBuffers(m_BufferBindings);
}

// Starts a compute pass: the render pass and any open compute encoder end first, since a Metal
// command buffer takes one active encoder at a time. A null program returns before anything
// changes, leaving the previous program current.
void GfxDeviceMetal::PrepareComputeDispatch(ComputeProgramHandle& program)
{
    ComputeProgramMetal* metal = AsComputeProgram(program);
    if (metal == nullptr)
        return;
    MetalEncoderState& encoder = GetMetalEncoderState();
    EndRenderPass(true);
    encoder.EndComputeEncoder();
    encoder.OpenCommandBuffer();
    encoder.BeginComputeEncoder();
    InvalidateState();
    m_CurrentComputeProgram = metal;
    // Forgetting the last pipeline makes UpdateComputeResources set it on the encoder begun above.
    m_LastComputePipeline.reset();
}

// Sets the pipeline if needed, then the textures, then the buffers, all for the current program.
// PrepareComputeDispatch must have made a program current, otherwise nothing is bound.
void GfxDeviceMetal::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (m_CurrentComputeProgram == nullptr)
        return;
    MetalEncoderState& encoderState = GetMetalEncoderState();
    if (encoderState.CommandBuffer() == nullptr)
        encoderState.OpenCommandBuffer();
    std::shared_ptr<MTLComputeCommandEncoder> encoder = encoderState.GetComputeEncoder();
    if (encoder == nullptr)
        return;
    // A new encoder (after a dispatch ended the last one) starts without a pipeline.
    if (m_LastComputePipeline != m_CurrentComputeProgram->pipeline || m_LastComputeEncoder.lock() != encoder)
    {
        encoder->SetComputePipelineState(m_CurrentComputeProgram->pipeline);
        m_LastComputePipeline = m_CurrentComputeProgram->pipeline;
        // Held weakly, so an ended encoder is not kept alive; once it is gone, lock gives null,
        // which differs from any live encoder.
        m_LastComputeEncoder = encoder;
    }

    m_TextureBindings->ResetStages(0, 0);
    for (int32_t i = 0; i < bindings.textureCount; ++i)
        m_TextureBindings->SetTexture(0, bindings.textureUnits[i], bindings.samplerUnits[i], bindings.textureIDs[i]);
    // Bit 31 of a random-write unit tells textures from buffers: 0x80000003 is a texture at unit
    // 3, plain 3 a buffer at index 3. The texture entries are taken here, without a sampler (-1),
    // and the buffers in a second pass below.
    for (int32_t i = 0; i < bindings.randomWriteCount; ++i)
        if ((bindings.randomWriteUnits[i] & 0x80000000u) != 0)
            m_TextureBindings->SetTexture(0, int32_t(bindings.randomWriteUnits[i] & 0x7FFFFFFFu), -1, bindings.randomWriteTextureIDs[i]);
    m_TextureBindings->FlushStage(0, MetalTextureBindings::kEncoderCompute, encoder.get(), false);

    for (int32_t i = 0; i < bindings.bufferCount; ++i)
        BindComputeBuffer(BufferIdOf(bindings.bufferHandles[i]), bindings.bufferUnits[i], false);
    for (int32_t i = 0; i < bindings.randomWriteCount; ++i)
        if ((bindings.randomWriteUnits[i] & 0x80000000u) == 0)
            BindComputeBuffer(BufferIdOf(bindings.randomWriteBufferHandles[i]), int32_t(bindings.randomWriteUnits[i]), true);
    // Comes last so that it covers the constant buffers as well as the buffers bound above.
    m_BufferBindings.Flush(0, 0);
}

void GfxDeviceMetal::BindComputeBuffer(uint32_t bufferId, int32_t index, bool asWritten)
{
    BindRegisteredBuffer(0, bufferId, index, asWritten);
}

// Binds the random-write slots for draws, on stage 2. Empty slots are skipped, and a slot's
// texture goes before its buffer. Buffers are always marked as written, so later CPU access waits
// for the draw.
void GfxDeviceMetal::BindRandomWriteTargets()
{
    for (int32_t index = 0; index <= m_RandomWriteHighest; ++index)
    {
        if (m_RandomWriteTextures[index].IsValid())
        {
            GfxTextureParam texture;
            texture.textureIndex = index;
            texture.textureID = m_RandomWriteTextures[index];
            SetTextures(2, 1, &texture);
        }
        else if (m_RandomWriteBuffers[index] != 0)
        {
            BindRegisteredBuffer(2, m_RandomWriteBuffers[index], index, true);
        }
    }
}

// Binds a buffer found by id and records which command buffer may write it. An unknown id leaves
// the slot as it was. The command buffer should already be open, because it is what later reads
// wait for.
void GfxDeviceMetal::BindRegisteredBuffer(int32_t stage, uint32_t bufferId, int32_t index, bool asWritten)
{
    BufferMetal* buffer = FindComputeBuffer(bufferId);
    if (buffer == nullptr)
        return;
    buffer->storage.frame = MetalFrameIndex.load(std::memory_order_relaxed);
    // The binding starts at the storage's beginning, not at dataOffset, so the shader sees the
    // counter word ahead of the data.
    m_BufferBindings.SetBuffer(stage, index, buffer->storage.buffer, buffer->storage.offset, false);
    const std::shared_ptr<MTLCommandBuffer>& current = GetMetalEncoderState().CommandBuffer();
    if (asWritten)
    {
        buffer->pendingDataCommandBuffer = current;
        buffer->gpuWritten = true;
    }
    // The counter word is part of the binding, so a buffer with a counter counts as GPU-written
    // even when it is bound for reading.
    if (buffer->hasCounter)
    {
        buffer->pendingCounterCommandBuffer = current;
        buffer->gpuWritten = true;
    }
}

// Encodes the dispatch and ends the encoder, so the next UpdateComputeResources gets a new one and
// sets the pipeline again. The group size comes from the program passed in but the pipeline from
// the current one, so both must be the same program. Three groups of 8 threads run 24 threads
// along X.
void GfxDeviceMetal::DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    ComputeProgramMetal* metal = AsComputeProgram(program);
    if (metal == nullptr)
        return;
    MetalEncoderState& encoderState = GetMetalEncoderState();
    if (std::shared_ptr<MTLComputeCommandEncoder> encoder = encoderState.GetComputeEncoder())
        encoder->DispatchThreadgroups(groupsX, groupsY, groupsZ, metal->threadGroupSize[0], metal->threadGroupSize[1], metal->threadGroupSize[2]);
    GetMetalEncoderState().EndComputeEncoder();
}

// Like DispatchComputeProgram, but takes the group counts from a buffer. If that buffer is unknown
// or has no storage, nothing is dispatched, yet the encoder is still ended.
void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    ComputeProgramMetal* metal = AsComputeProgram(program);
    if (metal == nullptr)
        return;
    MetalEncoderState& encoderState = GetMetalEncoderState();
    BufferMetal* arguments = FindComputeBuffer(argumentsBufferID);
    std::shared_ptr<MTLComputeCommandEncoder> encoder;
    if (arguments != nullptr && arguments->storage.buffer != nullptr)
        encoder = encoderState.GetComputeEncoder();
    if (encoder != nullptr)
    {
        const uint32_t* threads = metal->threadGroupSize;
        if (GetGraphicsCaps().metal[kMetalCapsIndirectDraws])
        {
            // Argument offsets count from the data, so the storage's own offset and dataOffset are
            // added. With data 4 bytes in, an argument offset of 4 lies 8 bytes into the storage.
            encoder->DispatchThreadgroupsWithIndirectBuffer(arguments->storage.buffer, arguments->storage.offset + arguments->dataOffset + argumentsOffset,
                threads[0], threads[1], threads[2]);
        }
        else if (const uint32_t* groups = ReadIndirectArguments(*arguments, argumentsOffset, 3))
        {
            // Where the GPU cannot fetch the arguments, the three counts are read on the CPU. A
            // null result skips the dispatch.
            encoder->DispatchThreadgroups(groups[0], groups[1], groups[2], threads[0], threads[1], threads[2]);
        }
    }
    GetMetalEncoderState().EndComputeEncoder();
}

void GfxDeviceMetal::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || data == nullptr || size == 0)
        return;
    // An offset that would wrap round past the counter is outside the buffer, as a range past
    // its end is (BeginWrite refuses that).
    if (uint64_t(offset) > metal->StorageSize())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: compute data of %zu bytes at %zu is outside the buffer's %u bytes", size, offset, metal->desc.size);
        return;
    }
    // Pending GPU writes must land before the copy, or they could overwrite the new bytes
    // afterwards.
    metal->WaitForPendingData();
    metal->WaitForPendingCounter();
    // BeginWrite counts from the start of the storage, where the counter lies, so dataOffset is
    // added. The check above keeps this sum from wrapping: with data at 4, an offset of size_t(-4)
    // would land on 0, the counter. A null result leaves the buffer unchanged.
    if (uint8_t* memory = metal->BeginWrite(metal->dataOffset + offset, size))
    {
        std::memcpy(memory, data, size);
        FinishComputeWrite(*metal);
    }
}

void GfxDeviceMetal::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || destination == nullptr)
        return;
    // The wait comes before any byte is read, so the copy holds what earlier dispatches wrote.
    metal->WaitForPendingData();
    // Only the bytes past the offset that the data has; none for an offset at or past its end.
    const uint64_t dataSize = metal->StorageSize() - std::min(metal->dataOffset, metal->StorageSize());
    if (metal->storage.contents == nullptr || uint64_t(offset) >= dataSize)
        return;
    // Shortens the copy to what is there: with 16 data bytes, 16 requested at offset 8 copy 8, and
    // the rest of the destination is left alone.
    const uint64_t length = std::min<uint64_t>(size, dataSize - offset);
    std::memcpy(destination, metal->storage.contents + metal->storage.offset + metal->dataOffset + offset, size_t(length));
}

// Writes the counter word at the very start of the storage, ahead of the data. Buffers without a
// counter are left unchanged.
void GfxDeviceMetal::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || !metal->hasCounter)
        return;
    metal->WaitForPendingCounter();
    if (uint8_t* memory = metal->BeginWrite(0, 4))
    {
        std::memcpy(memory, &value, 4);
        FinishComputeWrite(*metal);
    }
}

// Copies the source's first storage word, its counter, into the destination's data on the GPU,
// without a CPU wait.
void GfxDeviceMetal::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset)
{
    BufferMetal* from = static_cast<BufferMetal*>(source);
    BufferMetal* to = static_cast<BufferMetal*>(destination);
    if (from == nullptr || to == nullptr || from->storage.buffer == nullptr || to->storage.buffer == nullptr)
        return;
    // Summed in 64 bits so that a large offset cannot wrap. With data at 4 in a storage of 20
    // bytes, offset 12 just fits (4 + 12 + 4 = 20), and 14 is refused.
    if (to->dataOffset + uint64_t(destinationOffset) + 4 > to->StorageSize())
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: the count copied at offset %u leaves its destination buffer of %u bytes", destinationOffset,
            to->desc.size);
        return;
    }
    // Both the render and the compute encoder must be closed before a blit encoder can begin on
    // the command buffer.
    EndRenderPass(true);
    MetalEncoderState& encoderState = GetMetalEncoderState();
    encoderState.EndComputeEncoder();
    std::shared_ptr<MTLBlitCommandEncoder> blit = BeginBlit();
    if (blit == nullptr)
        return;
    blit->CopyFromBuffer(from->storage.buffer, from->storage.offset, to->storage.buffer, to->storage.offset + to->dataOffset + destinationOffset, 4);
    blit->EndEncoding();
    // Lets GetComputeBufferData on the destination wait until the copy has run.
    to->pendingDataCommandBuffer = encoderState.CommandBuffer();
    to->gpuWritten = true;
}
