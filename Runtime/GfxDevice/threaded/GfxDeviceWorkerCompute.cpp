#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadbackData.h"

namespace
{
typedef GfxDeviceClient::ComputeProgramCell ProgramCell;
typedef GfxDeviceClient::ComputeConstantBufferCell BufferCell;

// The real program of a cell; the device may clear it through the reference.
ComputeProgramHandle& ProgramOf(GfxCommandReader& reader)
{
    return reader.ReadPointer<ProgramCell>()->program;
}

template<class T>
const T* ReadInts(GfxCommandReader& reader, uint32_t count)
{
    static_assert(sizeof(T) == 4);
    return static_cast<const T*>(reader.ReadArray(size_t(count) * 4, 4));
}

// A render-pass array item copied out of the ring.
template<class T>
void ReadArrayInto(GfxCommandReader& reader, dynamic_array<T>& out, uint64_t count, int32_t alignment)
{
    const size_t bytes = size_t(count) * sizeof(T);
    const void* source = reader.ReadArray(bytes, alignment);
    out.resize_uninitialized(size_t(count));
    if (bytes != 0)
        memcpy(static_cast<void*>(out.data()), source, bytes);
}
}

// The render thread's side of plug-in events, compute, readback, random-write targets and native render passes.
bool GfxDeviceWorker::RunComputeCommand(uint32_t id, GfxCommandReader& reader)
{
    GfxDevice& device = *m_Device;
    switch (id)
    {
        case kGfxCommandSendDeviceEventToPlugins:
            device.SendDeviceEventToPlugins(int32_t(reader.ReadU32()));
            reader.Publish();
            break;
        case kGfxCommandUpdateTextureFromPluginCallback:
            RunPluginTextureUpdate(reader, false);
            break;
        case kGfxCommandUpdateTextureFromPluginEvent:
            RunPluginTextureUpdate(reader, true);
            break;
        case kGfxCommandExecutePluginEventAndData:
            ExecutePluginEventAndData(reader);
            break;
        case kGfxCommandExecutePluginEvent:
        {
            GfxPluginEventCallback callback = reinterpret_cast<GfxPluginEventCallback>(uintptr_t(reader.ReadP64()));
            device.ExecutePluginEvent(callback, int32_t(reader.ReadU32()));
            reader.Publish();
            break;
        }
        case kGfxCommandSetComputeBufferData:
        {
            GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
            const uint64_t size = reader.ReadP64();
            const uint64_t offset = reader.ReadP64();
            const void* data = reader.ReadPayload(size, false, m_PayloadScratch);
            device.SetComputeBufferData(buffer, data, size, offset);
            reader.ReleasePayload(m_PayloadScratch);
            break;
        }
        case kGfxCommandGetComputeBufferData:
        {
            GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
            const uint64_t size = reader.ReadP64();
            const uint64_t offset = reader.ReadP64();
            device.GetComputeBufferData(buffer, reader.ReadPointer<void>(), size, offset);
            reader.Publish();
            commandDone.Signal();
            break;
        }
        case kGfxCommandSetComputeBufferCounterValue:
        {
            GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
            device.SetComputeBufferCounterValue(buffer, reader.ReadU32());
            break;
        }
        case kGfxCommandCopyComputeBufferCount:
        {
            GfxBuffer* source = reader.ReadPointer<GfxBuffer>();
            GfxBuffer* destination = reader.ReadPointer<GfxBuffer>();
            device.CopyComputeBufferCount(source, destination, reader.ReadU32());
            break;
        }
        case kGfxCommandCreateAsyncReadbackData:
        case kGfxCommandDeleteAsyncReadbackData:
        case kGfxCommandRequestAsyncReadback:
        case kGfxCommandUpdateAsyncReadbackData:
            RunReadbackCommand(id, reader);
            break;
        case kGfxCommandSetRandomWriteTargetTexture:
        {
            const int32_t index = int32_t(reader.ReadU32());
            device.SetRandomWriteTargetTexture(index, TextureID{ reader.ReadU32() });
            break;
        }
        case kGfxCommandSetRandomWriteTargetBuffer:
        {
            const int32_t index = int32_t(reader.ReadU32());
            device.SetRandomWriteTargetBuffer(index, reader.ReadU32());
            break;
        }
        case kGfxCommandClearRandomWriteTargets:
            device.ClearRandomWriteTargets();
            break;
        case kGfxCommandCreateComputeProgram:
            CreateComputeProgram(reader);
            break;
        case kGfxCommandDestroyComputeProgram:
        {
            ProgramCell* cell = reader.ReadPointer<ProgramCell>();
            device.DestroyComputeProgram(cell->program);
            DeleteObjectWithLabel(cell, kMemGfxThread);
            reader.Publish();
            break;
        }
        case kGfxCommandResolveComputeProgramResources:
            ResolveComputeProgramResources(reader);
            break;
        case kGfxCommandCreateComputeConstantBuffers:
            RunComputeConstantBufferCells(reader, true);
            break;
        case kGfxCommandDestroyComputeConstantBuffers:
            RunComputeConstantBufferCells(reader, false);
            break;
        case kGfxCommandUpdateComputeConstantBuffers:
            UpdateComputeConstantBuffers(reader);
            break;
        case kGfxCommandPrepareComputeDispatch:
            device.PrepareComputeDispatch(ProgramOf(reader));
            break;
        case kGfxCommandUpdateComputeResources:
            UpdateComputeResources(reader);
            break;
        case kGfxCommandDispatchComputeProgram:
        {
            ComputeProgramHandle& program = ProgramOf(reader);
            const uint32_t groupsX = reader.ReadU32();
            const uint32_t groupsY = reader.ReadU32();
            device.DispatchComputeProgram(program, groupsX, groupsY, reader.ReadU32());
            reader.Publish();
            break;
        }
        case kGfxCommandDispatchComputeProgramIndirect:
        {
            ComputeProgramHandle& program = ProgramOf(reader);
            const uint32_t argumentsBufferID = reader.ReadU32();
            device.DispatchComputeProgramIndirect(program, argumentsBufferID, reader.ReadU32());
            reader.Publish();
            break;
        }
        case kGfxCommandBeginRenderPassImpl:
            BeginRenderPass(reader);
            break;
        case kGfxCommandNextSubPassImpl:
            device.NextSubPass();
            reader.Publish();
            break;
        case kGfxCommandEndRenderPassImpl:
            device.EndRenderPass();
            reader.Publish();
            break;
        default:
            return false;
    }
    return true;
}

void GfxDeviceWorker::RunPluginTextureUpdate(GfxCommandReader& reader, bool fromEvent)
{
    GfxPluginEventAndDataCallback callback = reinterpret_cast<GfxPluginEventAndDataCallback>(uintptr_t(reader.ReadP64()));
    // The plug-in writes into the record, so it gets a copy of its own.
    GfxTextureUpdateRecord record = reader.ReadRecord<GfxTextureUpdateRecord>();
    if (fromEvent)
        m_Device->UpdateTextureFromPluginEvent(callback, &record);
    else
        m_Device->UpdateTextureFromPluginCallback(callback, &record);
    reader.Publish();
}

void GfxDeviceWorker::ExecutePluginEventAndData(GfxCommandReader& reader)
{
    GfxPluginEventAndDataCallback callback = reinterpret_cast<GfxPluginEventAndDataCallback>(uintptr_t(reader.ReadP64()));
    const int32_t eventId = int32_t(reader.ReadU32());
    const uint64_t size = reader.ReadP64();
    // A size travels with a copy of the data, no size with the caller's pointer.
    void* data = size != 0 ? const_cast<void*>(reader.ReadBytes(size)) : reader.ReadPointer<void>();
    m_Device->ExecutePluginEventAndData(callback, eventId, data, size);
    reader.Publish();
}

void GfxDeviceWorker::CreateComputeProgram(GfxCommandReader& reader)
{
    const GfxCmdCreateComputeProgram header = reader.ReadRecord<GfxCmdCreateComputeProgram>();
    std::string name;
    if (header.nameLength != 0)
        name.assign(static_cast<const char*>(reader.ReadBytes(header.nameLength)), header.nameLength - 1);
    const void* code = reader.ReadPayload(header.codeSize, false, m_PayloadScratch);
    ProgramCell* cell = reinterpret_cast<ProgramCell*>(uintptr_t(header.cell));
    cell->program = m_Device->CreateComputeProgram(static_cast<const uint8_t*>(code), header.codeSize, header.nameLength != 0 ? name.c_str() : nullptr);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::ResolveComputeProgramResources(GfxCommandReader& reader)
{
    const GfxCmdResolveComputeProgramResources record = reader.ReadRecord<GfxCmdResolveComputeProgramResources>();
    ProgramCell* cell = reinterpret_cast<ProgramCell*>(uintptr_t(record.cell));
    m_Device->ResolveComputeProgramResources(cell->program, *reinterpret_cast<ComputeKernelParameters*>(uintptr_t(record.kernel)),
        *reinterpret_cast<ComputeConstantBufferTable*>(uintptr_t(record.constantBuffers)),
        *reinterpret_cast<dynamic_array<ComputeParameterDesc>*>(uintptr_t(record.values)), record.update != 0);
    reader.Publish();
    commandDone.Signal();
}

void GfxDeviceWorker::RunComputeConstantBufferCells(GfxCommandReader& reader, bool create)
{
    const uint32_t count = reader.ReadU32();
    BufferCell* cells[GfxDeviceClient::kMaxComputeConstantBuffersPerCall];
    // Batches of the real calls' size, so that any count passes without a heap array.
    for (uint32_t first = 0; first < count; first += GfxDeviceClient::kMaxComputeConstantBuffersPerCall)
    {
        const uint32_t batch = std::min<uint32_t>(count - first, GfxDeviceClient::kMaxComputeConstantBuffersPerCall);
        for (uint32_t i = 0; i < batch; ++i)
            cells[i] = reader.ReadPointer<BufferCell>();
        if (create)
            GfxDeviceClient::CreateRealConstantBuffers(*m_Device, int32_t(batch), cells);
        else
            GfxDeviceClient::DestroyRealConstantBuffers(*m_Device, int32_t(batch), cells);
    }
    reader.Publish();
}

void GfxDeviceWorker::UpdateComputeConstantBuffers(GfxCommandReader& reader)
{
    enum { kMaxBuffers = GfxDeviceClient::kMaxComputeConstantBuffersPerCall };
    const uint32_t count = reader.ReadU32();
    const uint32_t dirtyMask = reader.ReadU32();
    ComputeBufferHandle buffers[kMaxBuffers];
    uint32_t sizes[kMaxBuffers];
    uint32_t offsets[kMaxBuffers];
    int32_t bindPoints[kMaxBuffers];
    for (uint32_t i = 0; i < count; ++i)
    {
        const BufferCell* cell = reader.ReadPointer<BufferCell>();
        const uint32_t size = reader.ReadU32();
        const uint32_t offset = reader.ReadU32();
        const int32_t bindPoint = int32_t(reader.ReadU32());
        if (i >= kMaxBuffers)
            continue;
        buffers[i] = cell != nullptr ? cell->buffer : nullptr;
        sizes[i] = size;
        offsets[i] = offset;
        bindPoints[i] = bindPoint;
    }
    const uint64_t dataSize = reader.ReadP64();
    const void* data = reader.ReadPayload(dataSize, false, m_PayloadScratch);
    m_Device->UpdateComputeConstantBuffers(int32_t(std::min<uint32_t>(count, kMaxBuffers)), buffers, dirtyMask, dataSize != 0 ? data : nullptr,
        sizes, offsets, bindPoints);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::UpdateComputeResources(GfxCommandReader& reader)
{
    ComputeResourceBindings bindings = {};
    bindings.textureCount = int32_t(reader.ReadU32());
    bindings.textureIDs = ReadInts<TextureID>(reader, uint32_t(bindings.textureCount));
    bindings.textureDimensions = ReadInts<int32_t>(reader, uint32_t(bindings.textureCount));
    bindings.textureUnits = ReadInts<int32_t>(reader, uint32_t(bindings.textureCount));
    bindings.samplerUnits = ReadInts<int32_t>(reader, uint32_t(bindings.textureCount));
    bindings.inlineSamplerCount = int32_t(reader.ReadU32());
    bindings.inlineSamplerValues = ReadInts<uint32_t>(reader, uint32_t(bindings.inlineSamplerCount));
    bindings.inlineSamplerUnits = ReadInts<int32_t>(reader, uint32_t(bindings.inlineSamplerCount));
    bindings.bufferCount = int32_t(reader.ReadU32());
    bindings.bufferUnits = ReadInts<int32_t>(reader, uint32_t(bindings.bufferCount));
    bindings.bufferCounterUnits = ReadInts<int32_t>(reader, uint32_t(bindings.bufferCount));
    const size_t bufferBytes = size_t(uint32_t(bindings.bufferCount)) * sizeof(ComputeBufferHandle);
    // Handles stand only 4-aligned in the ring: the device reads 8-aligned copies.
    m_ComputeHandles.resize_uninitialized(size_t(uint32_t(bindings.bufferCount)));
    if (bufferBytes != 0)
        memcpy(m_ComputeHandles.data(), reader.ReadArray(bufferBytes, 4), bufferBytes);
    else
        reader.ReadArray(0, 4);
    bindings.randomWriteCount = int32_t(reader.ReadU32());
    bindings.randomWriteTextureIDs = ReadInts<TextureID>(reader, uint32_t(bindings.randomWriteCount));
    bindings.randomWriteTextureDimensions = ReadInts<int32_t>(reader, uint32_t(bindings.randomWriteCount));
    bindings.randomWriteUnits = ReadInts<uint32_t>(reader, uint32_t(bindings.randomWriteCount));
    bindings.randomWriteCounterUnits = ReadInts<int32_t>(reader, uint32_t(bindings.randomWriteCount));
    const size_t randomWriteBytes = size_t(uint32_t(bindings.randomWriteCount)) * sizeof(ComputeBufferHandle);
    const size_t bufferHandleCount = m_ComputeHandles.size();
    m_ComputeHandles.resize_uninitialized(bufferHandleCount + size_t(uint32_t(bindings.randomWriteCount)));
    if (randomWriteBytes != 0)
        memcpy(m_ComputeHandles.data() + bufferHandleCount, reader.ReadArray(randomWriteBytes, 4), randomWriteBytes);
    else
        reader.ReadArray(0, 4);
    bindings.bufferHandles = m_ComputeHandles.data();
    bindings.randomWriteBufferHandles = m_ComputeHandles.data() + bufferHandleCount;
    m_Device->UpdateComputeResources(bindings);
}

void GfxDeviceWorker::DeleteClientReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    if (record->realData != nullptr)
        m_Device->DeleteAsyncReadbackData(record->realData);
    DeleteObjectWithLabel(record, kMemGfxThread);
}

void GfxDeviceWorker::RunReadbackCommand(uint32_t id, GfxCommandReader& reader)
{
    ThreadedAsyncReadbackData* record = reader.ReadPointer<ThreadedAsyncReadbackData>();
    switch (id)
    {
        case kGfxCommandCreateAsyncReadbackData:
            record->realData = m_Device->CreateAsyncReadbackData();
            reader.Publish();
            break;
        case kGfxCommandDeleteAsyncReadbackData:
            DeleteClientReadbackData(record);
            reader.Publish();
            break;
        case kGfxCommandRequestAsyncReadback:
        {
            const GfxAsyncReadbackRequestDesc& request = reader.ReadRecord<GfxAsyncReadbackRequestDesc>();
            if (record->realData != nullptr)
                m_Device->RequestAsyncReadback(record->realData, &request);
            record->Report(int32_t(reader.ReadU32()));
            reader.Publish();
            break;
        }
        default:
        {
            const bool wait = reader.ReadU8() != 0;
            const int32_t requestNumber = int32_t(reader.ReadU32());
            if (record->realData != nullptr)
                m_Device->UpdateAsyncReadbackData(record->realData, wait);
            record->Report(requestNumber);
            if (wait)
            {
                reader.Publish();
                commandDone.Signal();
            }
            break;
        }
    }
}

void GfxDeviceWorker::BeginRenderPass(GfxCommandReader& reader)
{
    RenderPassSetup setup;
    setup.subPasses.resize_initialized(size_t(reader.ReadP64()));
    for (RenderPassSetup::SubPass& subPass : setup.subPasses)
    {
        ReadArrayInto(reader, subPass.inputs, reader.ReadP64(), 4);
        ReadArrayInto(reader, subPass.colors, reader.ReadP64(), 4);
        subPass.readOnlyDepth = reader.ReadU8() != 0;
    }
    ReadArrayInto(reader, setup.attachments, reader.ReadP64(), 8);
    setup.depthAttachment = int32_t(reader.ReadU32());
    GfxDeviceClient::TranslateRenderPass(*m_Device, setup);
    m_Device->BeginRenderPass(setup);
    reader.Publish();
}
