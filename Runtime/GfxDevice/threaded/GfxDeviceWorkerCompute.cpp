/*
 * Performs the client's compute, plug-in, readback and render-pass commands on the real device, as
 * further readers of the same worker. Programs, constant buffers and readbacks are named by
 * client-side records, which a creating command fills with the real handle and later commands look
 * into. Stream order is what makes this work, so such a record is deleted here, by its own
 * command. Commands that write into the client's memory signal commandDone, and the client must
 * keep that memory alive until then. As in the other readers, data used in place in the stream is
 * published only after the device call.
 */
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
// A cell holds the real device's handle. The client can pass the cell's address on before the
// handle exists, since only this thread looks inside when it runs a command.
typedef GfxDeviceClient::ComputeProgramCell ProgramCell;
typedef GfxDeviceClient::ComputeConstantBufferCell BufferCell;

// The real program of a cell; the device may clear it through the reference.
ComputeProgramHandle& ProgramOf(GfxCommandReader& reader)
{
    // The command holds the cell's address, and the handle is fetched only now, when the creating
    // command ahead of it has run.
    return reader.ReadPointer<ProgramCell>()->program;
}

// Returns a view of the stream, not a copy, so it holds only until the publish. The element must
// be 4 bytes, because the length is worked out as count times 4: three elements take 12 bytes.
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
    // The read is made for an empty array too, which keeps the reader in step with the writer.
    // Only the copy is skipped, since with no bytes either address may be null.
    const size_t bytes = size_t(count) * sizeof(T);
    const void* source = reader.ReadArray(bytes, alignment);
    out.resize_uninitialized(size_t(count));
    if (bytes != 0)
        memcpy(static_cast<void*>(out.data()), source, bytes);
}
}

// The render thread's side of plug-in events, compute, readback, random-write targets and native render passes.

void GfxDeviceWorker::RunSendDeviceEventToPlugins(GfxCommandReader& reader)
{
    m_Device->SendDeviceEventToPlugins(int32_t(reader.ReadU32()));
    reader.Publish();
}

void GfxDeviceWorker::RunUpdateTextureFromPluginCallback(GfxCommandReader& reader)
{
    RunPluginTextureUpdate(reader, false);
}

void GfxDeviceWorker::RunUpdateTextureFromPluginEvent(GfxCommandReader& reader)
{
    RunPluginTextureUpdate(reader, true);
}

void GfxDeviceWorker::RunExecutePluginEvent(GfxCommandReader& reader)
{
    GfxPluginEventCallback callback = reinterpret_cast<GfxPluginEventCallback>(uintptr_t(reader.ReadP64()));
    m_Device->ExecutePluginEvent(callback, int32_t(reader.ReadU32()));
    reader.Publish();
}

// Size and offset stand before the payload in the stream, so the length is known when the payload
// is read. The data may lie in m_PayloadScratch and is released after the device call.
void GfxDeviceWorker::RunSetComputeBufferData(GfxCommandReader& reader)
{
    GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
    const uint64_t size = reader.ReadP64();
    const uint64_t offset = reader.ReadP64();
    const void* data = reader.ReadPayload(size, false, m_PayloadScratch);
    m_Device->SetComputeBufferData(buffer, data, size, offset);
    reader.ReleasePayload(m_PayloadScratch);
}

// The device writes straight to the address the client sent, so that memory must stay valid until
// commandDone is signalled, which happens after the data has been fetched.
void GfxDeviceWorker::RunGetComputeBufferData(GfxCommandReader& reader)
{
    GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
    const uint64_t size = reader.ReadP64();
    const uint64_t offset = reader.ReadP64();
    m_Device->GetComputeBufferData(buffer, reader.ReadPointer<void>(), size, offset);
    reader.Publish();
    commandDone.Signal();
}

void GfxDeviceWorker::RunSetComputeBufferCounterValue(GfxCommandReader& reader)
{
    GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
    m_Device->SetComputeBufferCounterValue(buffer, reader.ReadU32());
}

void GfxDeviceWorker::RunCopyComputeBufferCount(GfxCommandReader& reader)
{
    GfxBuffer* source = reader.ReadPointer<GfxBuffer>();
    GfxBuffer* destination = reader.ReadPointer<GfxBuffer>();
    m_Device->CopyComputeBufferCount(source, destination, reader.ReadU32());
}

void GfxDeviceWorker::RunSetRandomWriteTargetTexture(GfxCommandReader& reader)
{
    // Read into a local first, because two reads among a call's arguments could be made in either
    // order.
    const int32_t index = int32_t(reader.ReadU32());
    m_Device->SetRandomWriteTargetTexture(index, TextureID{ reader.ReadU32() });
}

void GfxDeviceWorker::RunSetRandomWriteTargetBuffer(GfxCommandReader& reader)
{
    const int32_t index = int32_t(reader.ReadU32());
    m_Device->SetRandomWriteTargetBuffer(index, reader.ReadU32());
}

void GfxDeviceWorker::RunClearRandomWriteTargets(GfxCommandReader&)
{
    m_Device->ClearRandomWriteTargets();
}

// The device's program goes first, then the cell that holds its handle. Commands queued before
// this one may have used the cell, and they have all run by now.
void GfxDeviceWorker::RunDestroyComputeProgram(GfxCommandReader& reader)
{
    ProgramCell* cell = reader.ReadPointer<ProgramCell>();
    m_Device->DestroyComputeProgram(cell->program);
    DeleteObjectWithLabel(cell, kMemGfxThread);
    reader.Publish();
}

void GfxDeviceWorker::RunCreateComputeConstantBuffers(GfxCommandReader& reader)
{
    RunComputeConstantBufferCells(reader, true);
}

void GfxDeviceWorker::RunDestroyComputeConstantBuffers(GfxCommandReader& reader)
{
    RunComputeConstantBufferCells(reader, false);
}

void GfxDeviceWorker::RunPrepareComputeDispatch(GfxCommandReader& reader)
{
    m_Device->PrepareComputeDispatch(ProgramOf(reader));
}

void GfxDeviceWorker::RunDispatchComputeProgram(GfxCommandReader& reader)
{
    // A reference to the handle inside the cell, so a change made by the device stays in the cell
    // for later commands.
    ComputeProgramHandle& program = ProgramOf(reader);
    const uint32_t groupsX = reader.ReadU32();
    const uint32_t groupsY = reader.ReadU32();
    m_Device->DispatchComputeProgram(program, groupsX, groupsY, reader.ReadU32());
    reader.Publish();
}

void GfxDeviceWorker::RunDispatchComputeProgramIndirect(GfxCommandReader& reader)
{
    ComputeProgramHandle& program = ProgramOf(reader);
    const uint32_t argumentsBufferID = reader.ReadU32();
    m_Device->DispatchComputeProgramIndirect(program, argumentsBufferID, reader.ReadU32());
    reader.Publish();
}

void GfxDeviceWorker::RunNextSubPassImpl(GfxCommandReader& reader)
{
    m_Device->NextSubPass();
    reader.Publish();
}

void GfxDeviceWorker::RunEndRenderPassImpl(GfxCommandReader& reader)
{
    m_Device->EndRenderPass();
    reader.Publish();
}

// Both plug-in texture commands have the same items and differ only in the device call. The copied
// record lasts just for that call, so its address must not be kept.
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

// With a size, the data stands in the stream and holds until the publish, which therefore follows
// the callback. Without one, the caller's own memory is used, and as no signal tells when the
// callback has run, the caller must keep that memory valid by other means.
void GfxDeviceWorker::RunExecutePluginEventAndData(GfxCommandReader& reader)
{
    GfxPluginEventAndDataCallback callback = reinterpret_cast<GfxPluginEventAndDataCallback>(uintptr_t(reader.ReadP64()));
    const int32_t eventId = int32_t(reader.ReadU32());
    const uint64_t size = reader.ReadP64();
    // A size travels with a copy of the data, no size with the caller's pointer.
    void* data = size != 0 ? const_cast<void*>(reader.ReadBytes(size)) : reader.ReadPointer<void>();
    m_Device->ExecutePluginEventAndData(callback, eventId, data, size);
    reader.Publish();
}

// Reads name and code, then stores the new program in the client's cell, where the dispatch
// commands behind it find the handle.
void GfxDeviceWorker::RunCreateComputeProgram(GfxCommandReader& reader)
{
    const GfxCmdCreateComputeProgram header = reader.ReadRecord<GfxCmdCreateComputeProgram>();
    // The name is copied so that it does not depend on the stream while the code is read. Its
    // length counts one closing byte, which is left out here: a length of 5 gives the four letters
    // of "Blur". A length of 0 means no name, and the device gets null, not an empty string.
    std::string name;
    if (header.nameLength != 0)
        name.assign(static_cast<const char*>(reader.ReadBytes(header.nameLength)), header.nameLength - 1);
    const void* code = reader.ReadPayload(header.codeSize, false, m_PayloadScratch);
    ProgramCell* cell = reinterpret_cast<ProgramCell*>(uintptr_t(header.cell));
    cell->program = m_Device->CreateComputeProgram(static_cast<const uint8_t*>(code), header.codeSize, header.nameLength != 0 ? name.c_str() : nullptr);
    reader.ReleasePayload(m_PayloadScratch);
}

// The device works directly on the client's kernel parameters, buffer table and value list,
// through addresses in the record. The client may touch them again only after commandDone, which
// is signalled once the call has returned.
void GfxDeviceWorker::RunResolveComputeProgramResources(GfxCommandReader& reader)
{
    const GfxCmdResolveComputeProgramResources record = reader.ReadRecord<GfxCmdResolveComputeProgramResources>();
    ProgramCell* cell = reinterpret_cast<ProgramCell*>(uintptr_t(record.cell));
    m_Device->ResolveComputeProgramResources(cell->program, *reinterpret_cast<ComputeKernelParameters*>(uintptr_t(record.kernel)),
        *reinterpret_cast<ComputeConstantBufferTable*>(uintptr_t(record.constantBuffers)),
        *reinterpret_cast<dynamic_array<ComputeParameterDesc>*>(uintptr_t(record.values)), record.update != 0);
    reader.Publish();
    commandDone.Signal();
}

// Reads the cells batch by batch and acts on each batch before reading the next, so one fixed
// array serves for any count. Were the limit 16, 40 cells would go as 16, 16 and 8. A count of 0
// makes no device call.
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

// Unlike creation, the update is a single device call with one mask and one block of data, so it
// is not split into batches.
void GfxDeviceWorker::RunUpdateComputeConstantBuffers(GfxCommandReader& reader)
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
        // Entries past the fixed arrays are read and dropped. Leaving the loop early would make
        // the next entry's bytes pass for the data size.
        if (i >= kMaxBuffers)
            continue;
        // A null cell passes on a null buffer, which keeps the other entries at their places in
        // the arrays.
        buffers[i] = cell != nullptr ? cell->buffer : nullptr;
        sizes[i] = size;
        offsets[i] = offset;
        bindPoints[i] = bindPoint;
    }
    const uint64_t dataSize = reader.ReadP64();
    // The payload is read even for a size of 0, unlike in RunSetConstantBufferData, and the device
    // then gets null.
    const void* data = reader.ReadPayload(dataSize, false, m_PayloadScratch);
    m_Device->UpdateComputeConstantBuffers(int32_t(std::min<uint32_t>(count, kMaxBuffers)), buffers, dirtyMask, dataSize != 0 ? data : nullptr,
        sizes, offsets, bindPoints);
    reader.ReleasePayload(m_PayloadScratch);
}

// Rebuilds the bindings mostly as views into the stream. Each count stands ahead of the arrays it
// governs, so the order of the reads is the command's layout. Nothing is published here, which
// keeps the views valid through the device call.
void GfxDeviceWorker::RunUpdateComputeResources(GfxCommandReader& reader)
{
    ComputeResourceBindings bindings = {};
    bindings.textureCount = int32_t(reader.ReadU32());
    // Four parallel arrays share the texture count: with 3 textures, each of them takes 12 bytes.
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
    // An empty array is still read, to stay in step with the writer, but not copied, as the
    // vector's address may then be null.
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
    // Marks where the random-write handles begin. With 3 buffers and 2 random-write targets, the
    // first three elements are buffer handles and the last two belong to the targets.
    const size_t bufferHandleCount = m_ComputeHandles.size();
    m_ComputeHandles.resize_uninitialized(bufferHandleCount + size_t(uint32_t(bindings.randomWriteCount)));
    if (randomWriteBytes != 0)
        memcpy(m_ComputeHandles.data() + bufferHandleCount, reader.ReadArray(randomWriteBytes, 4), randomWriteBytes);
    else
        reader.ReadArray(0, 4);
    // Both addresses are taken only now, because the second resize may have moved the storage.
    bindings.bufferHandles = m_ComputeHandles.data();
    bindings.randomWriteBufferHandles = m_ComputeHandles.data() + bufferHandleCount;
    m_Device->UpdateComputeResources(bindings);
}

// The real record is deleted before the client's, which holds the only address of it used here.
void GfxDeviceWorker::DeleteClientReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    if (record->realData != nullptr)
        m_Device->DeleteAsyncReadbackData(record->realData);
    DeleteObjectWithLabel(record, kMemGfxThread);
}

// Stores the device's record in the client's. The readback commands check realData for null and
// leave the device out when it is.
void GfxDeviceWorker::RunCreateAsyncReadbackData(GfxCommandReader& reader)
{
    ThreadedAsyncReadbackData* record = reader.ReadPointer<ThreadedAsyncReadbackData>();
    record->realData = m_Device->CreateAsyncReadbackData();
    reader.Publish();
}

void GfxDeviceWorker::RunDeleteAsyncReadbackData(GfxCommandReader& reader)
{
    DeleteClientReadbackData(reader.ReadPointer<ThreadedAsyncReadbackData>());
    reader.Publish();
}

// The description is used in place, so the publish comes last. The request number behind it is
// read and reported whether or not there is a real record, which keeps the stream in step.
void GfxDeviceWorker::RunRequestAsyncReadback(GfxCommandReader& reader)
{
    ThreadedAsyncReadbackData* record = reader.ReadPointer<ThreadedAsyncReadbackData>();
    const GfxAsyncReadbackRequestDesc& request = reader.ReadRecord<GfxAsyncReadbackRequestDesc>();
    if (record->realData != nullptr)
        m_Device->RequestAsyncReadback(record->realData, &request);
    record->Report(int32_t(reader.ReadU32()));
    reader.Publish();
}

// Lets the device bring the readback up to date, then reports on the client's record under the
// request number sent along.
void GfxDeviceWorker::RunUpdateAsyncReadbackData(GfxCommandReader& reader)
{
    ThreadedAsyncReadbackData* record = reader.ReadPointer<ThreadedAsyncReadbackData>();
    const bool wait = reader.ReadU8() != 0;
    const int32_t requestNumber = int32_t(reader.ReadU32());
    if (record->realData != nullptr)
        m_Device->UpdateAsyncReadbackData(record->realData, wait);
    record->Report(requestNumber);
    // Only a waiting client is signalled. An extra signal would stay counted in commandDone and
    // let some later command's wait through before that command had run.
    if (wait)
    {
        reader.Publish();
        commandDone.Signal();
    }
}

// Rebuilds the nested setup from the stream: the number of subpasses, then for each its inputs,
// its colours and a depth byte, and after them the attachments and the depth attachment's index.
// The arrays are copied, so the setup can be changed before the device gets it.
void GfxDeviceWorker::RunBeginRenderPassImpl(GfxCommandReader& reader)
{
    RenderPassSetup setup;
    // The elements must be initialised, because each subpass holds arrays of its own that are
    // resized below.
    setup.subPasses.resize_initialized(size_t(reader.ReadP64()));
    for (RenderPassSetup::SubPass& subPass : setup.subPasses)
    {
        // The count stands in front of its array. Reading it as an argument keeps that order,
        // since arguments are evaluated before the function's body reads the array.
        ReadArrayInto(reader, subPass.inputs, reader.ReadP64(), 4);
        ReadArrayInto(reader, subPass.colors, reader.ReadP64(), 4);
        subPass.readOnlyDepth = reader.ReadU8() != 0;
    }
    ReadArrayInto(reader, setup.attachments, reader.ReadP64(), 8);
    setup.depthAttachment = int32_t(reader.ReadU32());
    // Has to come before the device call, since the queued attachments are the client's and the
    // device needs its own.
    GfxDeviceClient::TranslateRenderPass(*m_Device, setup);
    m_Device->BeginRenderPass(setup);
    reader.Publish();
}
