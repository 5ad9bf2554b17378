/*
 * Routes plugin events, compute work, async readbacks and native render passes to the real device,
 * either by calling it at once or, while m_Serialize is set, by writing commands for the render
 * thread to replay. Programs, constant buffers and readbacks are represented by client-side
 * records that exist as soon as the create call returns, while the real object inside may be
 * filled in later. Serialized commands therefore carry the record's address rather than the real
 * handle, and the record must outlive every command that names it. Calls that need an answer write
 * to the main stream, publish and block on commandDone. Arguments must be read back in the order
 * and width they are written here.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedAsyncReadbackData.h"
#include "Runtime/Logging/LogSystem.h"

// The texture update commands copy this record whole into the stream, so a change in its size
// stops the build here instead of silently changing the command layout.
static_assert(sizeof(GfxTextureUpdateRecord) == 32);

namespace
{
// The handle given to callers is the address of a client cell, not the real device's program. Null
// stays null, which is why callers test the result before using it.
GfxDeviceClient::ComputeProgramCell* ProgramCellOf(ComputeProgramHandle handle)
{
    return static_cast<GfxDeviceClient::ComputeProgramCell*>(handle);
}

// Views the handle array in place as cell pointers, without copying. This holds because
// CreateComputeConstantBuffers stores a cell address in each handle it gives out.
GfxDeviceClient::ComputeConstantBufferCell* const* BufferCellsOf(const ComputeBufferHandle* handles)
{
    return reinterpret_cast<GfxDeviceClient::ComputeConstantBufferCell* const*>(handles);
}

// The bytes an update reads from its data: up to the end of the furthest dirty buffer.
size_t ConstantBufferDataSize(int32_t count, uint32_t dirtyMask, const void* data, const uint32_t* sizes, const uint32_t* offsets)
{
    // With count 2, mask 0b10, offsets {0, 256} and sizes {64, 128}, buffer 0 is skipped and the
    // result is 256 + 128 = 384. Null data or an empty mask gives 0.
    size_t end = 0;
    // The bound of 32 keeps the shift below inside the 32-bit mask; shifting by 32 or more would
    // be undefined.
    for (int32_t i = 0; data != nullptr && i < count && i < 32; ++i)
        if ((dirtyMask & (1u << i)) != 0)
            end = std::max(end, size_t(offsets[i]) + sizes[i]);
    return end;
}

// An array item of count 32-bit values; a missing array travels as zeros.
void WriteInts(GfxCommandWriter& writer, const void* values, int32_t count)
{
    // The length depends on count alone, so a reader that knows the count can step over the array
    // whether or not the caller supplied one. A count of 3 takes 12 bytes.
    const size_t bytes = size_t(count) * 4;
    void* destination = writer.Reserve(bytes, 4);
    // Reserve may yield no memory, and an empty array has nothing to copy, so both cases stop
    // before memcpy or memset.
    if (destination == nullptr || bytes == 0)
        return;
    if (values != nullptr)
        memcpy(destination, values, bytes);
    else
        memset(destination, 0, bytes);
}

// Same scheme as WriteInts, but with pointer-sized elements: a missing array travels as null
// handles. The handles are copied as they stand, with no lookup of what they refer to.
void WriteHandles(GfxCommandWriter& writer, const ComputeBufferHandle* handles, int32_t count)
{
    const size_t bytes = size_t(count) * sizeof(ComputeBufferHandle);
    void* destination = writer.Reserve(bytes, 4);
    if (destination == nullptr || bytes == 0)
        return;
    if (handles != nullptr)
        memcpy(destination, handles, bytes);
    else
        memset(destination, 0, bytes);
}
}

// Works through the cells in batches because one device call takes at most
// kMaxComputeConstantBuffersPerCall buffers; one cell more than that limit means a full call
// followed by a call for 1. The sizes come from the cells, so they must be set beforehand.
void GfxDeviceClient::CreateRealConstantBuffers(GfxDevice& realDevice, int32_t count, ComputeConstantBufferCell* const* cells)
{
    for (int32_t first = 0; first < count; first += kMaxComputeConstantBuffersPerCall)
    {
        const int32_t batch = std::min<int32_t>(count - first, kMaxComputeConstantBuffersPerCall);
        uint32_t sizes[kMaxComputeConstantBuffersPerCall];
        // Cleared first, so that an entry the device leaves untouched ends up as a null buffer in
        // its cell and not as stack garbage.
        ComputeBufferHandle real[kMaxComputeConstantBuffersPerCall] = {};
        // A null cell keeps its place with size 0, so sizes, real and cells can share one index
        // within the batch.
        for (int32_t i = 0; i < batch; ++i)
            sizes[i] = cells[first + i] != nullptr ? uint32_t(cells[first + i]->size) : 0;
        realDevice.CreateComputeConstantBuffers(batch, sizes, real);
        for (int32_t i = 0; i < batch; ++i)
            if (cells[first + i] != nullptr)
                cells[first + i]->buffer = real[i];
    }
}

// Frees both the real buffers and the cells, so no handle to these cells may be used afterwards.
// It batches in the same way as CreateRealConstantBuffers.
void GfxDeviceClient::DestroyRealConstantBuffers(GfxDevice& realDevice, int32_t count, ComputeConstantBufferCell* const* cells)
{
    for (int32_t first = 0; first < count; first += kMaxComputeConstantBuffersPerCall)
    {
        const int32_t batch = std::min<int32_t>(count - first, kMaxComputeConstantBuffersPerCall);
        ComputeBufferHandle real[kMaxComputeConstantBuffersPerCall] = {};
        for (int32_t i = 0; i < batch; ++i)
        {
            ComputeConstantBufferCell* cell = cells[first + i];
            if (cell == nullptr)
                continue;
            // The real handle has to be saved before the cell is deleted, since the device call
            // comes only after the whole batch of cells is gone. Null cells leave a null entry in
            // the batch.
            real[i] = cell->buffer;
            DeleteObjectWithLabel(cell, kMemGfxThread);
        }
        realDevice.DestroyComputeConstantBuffers(batch, real);
    }
}

// Swaps client surfaces for real ones directly in setup, so the caller must pass a copy if it
// still needs the client version.
void GfxDeviceClient::TranslateRenderPass(GfxDevice& realDevice, RenderPassSetup& setup)
{
    for (size_t index = 0; index < setup.attachments.size(); ++index)
    {
        RenderPassSetup::Attachment& attachment = setup.attachments[index];
        RenderSurfaceBase* client = attachment.surface;
        RenderSurfaceBase* real = GetRealSurface(client);
        // A surface without a real counterpart stands for the back buffer, and the attachment's
        // position decides which half. With depthAttachment 1, such a surface at index 0 becomes
        // the color surface and at index 1 the depth surface. A depthAttachment of -1 matches no
        // index, so color is used throughout.
        if (real == nullptr)
            real = int32_t(index) == setup.depthAttachment ? realDevice.GetBackBufferDepthSurface() : realDevice.GetBackBufferColorSurface();
        else if (real != client)
            real->resolveSurface = GetRealSurface(client->resolveSurface);
        attachment.surface = real;
    }
}

// Decides whether a call that needs an answer must go through the render thread. It is true only
// when commands are serialized, a render thread exists and the ownership count is zero; on false,
// callers use the real device from their own thread. Asking has a side effect: MarkNotRecordable
// runs whatever the answer, so call this only when a blocking call is really about to happen.
bool GfxDeviceClient::WaitsOnRenderThread()
{
    MarkNotRecordable();
    return m_Serialize && m_Threaded && m_ThreadOwnershipCount == 0;
}

// Leaves the command unpublished so that callers can append further arguments; they publish once
// the command is complete.
void GfxDeviceClient::WriteComputeCell(GfxCommand command, const void* cell)
{
    m_Writer.WriteCommand(command);
    m_Writer.WritePointer(cell);
}

void GfxDeviceClient::ExecutePluginEventAndData(GfxPluginEventAndDataCallback callback, int32_t eventId, void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->ExecutePluginEventAndData(callback, eventId, data, size);
    // Null data counts as zero bytes whatever size says, so the copy below never reads from a null
    // pointer.
    const size_t copied = data != nullptr ? size : 0;
    // The data is written inline, so it must fit the stream's inline limit. The test comes before
    // WriteCommand, so a rejected event leaves no half-written command behind.
    if (copied > size_t(m_Writer.GetStream()->GetMaxInlineSize()))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "ExecutePluginEventAndData: %zu bytes of event data do not fit the command stream", size);
        return;
    }
    m_Writer.WriteCommand(kGfxCommandExecutePluginEventAndData);
    m_Writer.WritePointer(reinterpret_cast<const void*>(callback));
    m_Writer.WriteU32(uint32_t(eventId));
    // This length also tells the reader which form follows. With 16 bytes of data it is 16 and the
    // bytes come next; with size 0 it is 0 and the raw pointer comes next. In the second case
    // nothing is copied, so whatever the pointer refers to must stay valid until the callback has
    // run.
    m_Writer.WriteP64(copied);
    if (copied != 0)
        m_Writer.WriteBytes(data, copied);
    else
        m_Writer.WritePointer(data);
    m_Writer.Publish();
}

// Takes the record by reference but stores a copy in the stream, so the caller may reuse or drop
// its own once this returns. On the direct path the real device receives the caller's pointer
// instead.
void GfxDeviceClient::WritePluginTextureUpdate(GfxCommand command, GfxPluginEventAndDataCallback callback, const GfxTextureUpdateRecord& record)
{
    m_Writer.WriteCommand(command);
    m_Writer.WritePointer(reinterpret_cast<const void*>(callback));
    m_Writer.WriteRecord(record);
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateTextureFromPluginEvent(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record)
{
    if (record == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->UpdateTextureFromPluginEvent(callback, record);
    WritePluginTextureUpdate(kGfxCommandUpdateTextureFromPluginEvent, callback, *record);
}

void GfxDeviceClient::UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record)
{
    if (record == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->UpdateTextureFromPluginCallback(callback, record);
    WritePluginTextureUpdate(kGfxCommandUpdateTextureFromPluginCallback, callback, *record);
}

// Published at once, so the event does not sit in the stream until some later command is
// published.
void GfxDeviceClient::SendDeviceEventToPlugins(int32_t eventType)
{
    if (!m_Serialize)
        return m_RealDevice->SendDeviceEventToPlugins(eventType);
    m_Writer.WriteCommand(kGfxCommandSendDeviceEventToPlugins);
    m_Writer.WriteU32(uint32_t(eventType));
    m_Writer.Publish();
}

void GfxDeviceClient::ExecutePluginEvent(GfxPluginEventCallback callback, int32_t eventId)
{
    if (!m_Serialize)
        return m_RealDevice->ExecutePluginEvent(callback, eventId);
    m_Writer.WriteCommand(kGfxCommandExecutePluginEvent);
    m_Writer.WritePointer(reinterpret_cast<const void*>(callback));
    m_Writer.WriteU32(uint32_t(eventId));
    m_Writer.Publish();
}

void GfxDeviceClient::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    // Null data is accepted only for an empty update. A rejected call returns before
    // MarkNotRecordable, so it does not affect a recording.
    if (data == nullptr && size != 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "SetComputeBufferData: no data for %zu bytes", size);
        return;
    }
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(buffer, data, size, offset);
    m_Writer.WriteCommand(kGfxCommandSetComputeBufferData);
    m_Writer.WritePointer(buffer);
    m_Writer.WriteP64(size);
    m_Writer.WriteP64(offset);
    m_Writer.WritePayload(data, size, false);
}

// Blocks until the bytes have arrived. The command carries the raw destination address, which
// stays valid because this thread does not return before commandDone is signalled.
void GfxDeviceClient::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    if (!WaitsOnRenderThread())
        return m_RealDevice->GetComputeBufferData(buffer, destination, size, offset);
    // A separate writer on m_Stream is used instead of m_Writer, because the render thread must
    // run this command now for the wait to end.
    GfxCommandWriter mainStream(m_Stream);
    mainStream.WriteCommand(kGfxCommandGetComputeBufferData);
    mainStream.WritePointer(buffer);
    mainStream.WriteP64(size);
    mainStream.WriteP64(offset);
    mainStream.WritePointer(destination);
    // Must come before the wait: an unpublished command would not be seen by the render thread,
    // and this thread would block forever.
    mainStream.Publish();
    m_Worker->commandDone.Wait();
}

// Not published here, unlike the plugin events; the command stays in the stream until a later
// publish, such as the one in DispatchComputeProgram.
void GfxDeviceClient::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferCounterValue(buffer, value);
    m_Writer.WriteCommand(kGfxCommandSetComputeBufferCounterValue);
    m_Writer.WritePointer(buffer);
    m_Writer.WriteU32(value);
}

void GfxDeviceClient::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyComputeBufferCount(source, destination, destinationOffset);
    m_Writer.WriteCommand(kGfxCommandCopyComputeBufferCount);
    m_Writer.WritePointer(source);
    m_Writer.WritePointer(destination);
    m_Writer.WriteU32(destinationOffset);
}

// In serialized mode the record is returned before its realData has been created. Later commands
// may still name it, since they sit behind the create command in the stream.
GfxAsyncReadbackData* GfxDeviceClient::CreateAsyncReadbackData()
{
    ThreadedAsyncReadbackData* record = NewObjectWithLabel<ThreadedAsyncReadbackData>(kMemGfxThread);
    if (!m_Serialize)
    {
        record->realData = m_RealDevice->CreateAsyncReadbackData();
        return record;
    }
    WriteComputeCell(kGfxCommandCreateAsyncReadbackData, record);
    m_Writer.Publish();
    return record;
}

void GfxDeviceClient::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData* record = static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        // The real data is reachable only through the record, so it has to be deleted first.
        if (record->realData != nullptr)
            m_RealDevice->DeleteAsyncReadbackData(record->realData);
        DeleteObjectWithLabel(record, kMemGfxThread);
        return;
    }
    // The render thread frees the record once no earlier command can still read it.
    WriteComputeCell(kGfxCommandDeleteAsyncReadbackData, record);
    m_Writer.Publish();
}

void GfxDeviceClient::RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequestDesc* request)
{
    if (data == nullptr || request == nullptr)
        return;
    ThreadedAsyncReadbackData& record = *static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        if (record.realData != nullptr)
            m_RealDevice->RequestAsyncReadback(record.realData, request);
        record.status = record.RealStatus();
        return;
    }
    // Raised before it is written, so the command and the record carry the same number: a record
    // at 4 moves to 5 and the command says 5. That lets an answer to an earlier request be told
    // apart from the current one.
    ++record.requestNumber;
    WriteComputeCell(kGfxCommandRequestAsyncReadback, &record);
    m_Writer.WriteRecord(*request);
    m_Writer.WriteU32(uint32_t(record.requestNumber));
    m_Writer.Publish();
    // The client sets its own status without waiting for the render thread.
    // UpdateAsyncReadbackData relies on it, as it does nothing further for a record that is not in
    // flight.
    record.status = GfxAsyncReadbackData::kStatusInFlight;
}

// Brings the client's status up to date, either by polling or by blocking. In serialized mode a
// poll only asks the render thread to look; its outcome is picked up by the Refresh of a later
// call, so a caller has to poll repeatedly or pass wait.
void GfxDeviceClient::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    if (data == nullptr)
        return;
    ThreadedAsyncReadbackData& record = *static_cast<ThreadedAsyncReadbackData*>(data);
    if (!m_Serialize)
    {
        if (record.realData != nullptr)
            m_RealDevice->UpdateAsyncReadbackData(record.realData, wait);
        record.status = record.RealStatus();
        return;
    }
    // Collects what the render thread has already reported. If that settles the request, no
    // command is needed, even when wait is set.
    record.Refresh();
    if (record.status != GfxAsyncReadbackData::kStatusInFlight)
        return;
    if (!wait)
    {
        WriteComputeCell(kGfxCommandUpdateAsyncReadbackData, &record);
        m_Writer.WriteU8(0);
        m_Writer.WriteU32(uint32_t(record.requestNumber));
        return;
    }
    // Tested only after the polling case has returned, because WaitsOnRenderThread marks the
    // recording as not recordable and a mere poll should not do that.
    if (!WaitsOnRenderThread())
    {
        // Inside a recording without a render thread that holds the device: the real record answers.
        if (record.realData != nullptr)
        {
            m_RealDevice->UpdateAsyncReadbackData(record.realData, true);
            record.status = record.realData->status;
        }
        return;
    }
    GfxCommandWriter mainStream(m_Stream);
    mainStream.WriteCommand(kGfxCommandUpdateAsyncReadbackData);
    mainStream.WritePointer(&record);
    mainStream.WriteU8(1);
    mainStream.WriteU32(uint32_t(record.requestNumber));
    mainStream.Publish();
    m_Worker->commandDone.Wait();
    // The first Refresh ran before the render thread finished, so a second one is needed to pick
    // up the result of the wait.
    record.Refresh();
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // Kept on the client in both modes, so HasRandomWriteTargets can answer without waiting for
    // the render thread.
    m_RandomWriteTargetsSet = true;
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetTexture(index, texture);
    m_Writer.WriteCommand(kGfxCommandSetRandomWriteTargetTexture);
    m_Writer.WriteU32(uint32_t(index));
    m_Writer.WriteU32(texture.m_ID);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, uint32_t computeBufferID)
{
    m_RandomWriteTargetsSet = true;
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, computeBufferID);
    m_Writer.WriteCommand(kGfxCommandSetRandomWriteTargetBuffer);
    m_Writer.WriteU32(uint32_t(index));
    m_Writer.WriteU32(computeBufferID);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargetsSet = false;
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    m_Writer.WriteCommand(kGfxCommandClearRandomWriteTargets);
}

// Reports that a target was set since the last ClearRandomWriteTargets, not that one is bound
// right now: passing an empty texture to the setter still leaves the flag up. On a device with
// maxRandomWriteTargets 0 the answer is false regardless.
bool GfxDeviceClient::HasRandomWriteTargets()
{
    return GetGraphicsCaps().maxRandomWriteTargets > 0 && m_RandomWriteTargetsSet;
}

// Returns a cell at once. In serialized mode cell->program is not known yet, so a non-null handle
// does not prove that the real program was created. Missing code is rejected before the cell is
// allocated, so nothing has to be released.
ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    if (code == nullptr && size != 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CreateComputeProgram: no code for %zu bytes", size);
        return nullptr;
    }
    ComputeProgramCell* cell = NewObjectWithLabel<ComputeProgramCell>(kMemGfxThread);
    if (!m_Serialize)
    {
        cell->program = m_RealDevice->CreateComputeProgram(code, size, name);
        return cell;
    }
    MarkNotRecordable();
    // Counts the terminator, so "Blur" gives 5 and an empty name gives 1. Zero is left to mean
    // that no name was passed and no name bytes follow.
    const size_t nameLength = name != nullptr ? strlen(name) + 1 : 0;
    m_Writer.WriteCommand(kGfxCommandCreateComputeProgram);
    // The record comes first because it holds both lengths, which are needed to find the end of
    // the name and of the code behind it.
    m_Writer.WriteRecord(GfxCmdCreateComputeProgram{ reinterpret_cast<uintptr_t>(cell), nameLength, size });
    if (nameLength != 0)
        m_Writer.WriteBytes(name, nameLength);
    m_Writer.WritePayload(code, size, false);
    return cell;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ComputeProgramCell* cell = ProgramCellOf(program);
    if (cell == nullptr)
        return;
    // The handle is a reference to the caller's variable, so clearing it here keeps the caller
    // from using the cell again. The local cell pointer was taken beforehand.
    program = nullptr;
    if (!m_Serialize)
    {
        m_RealDevice->DestroyComputeProgram(cell->program);
        DeleteObjectWithLabel(cell, kMemGfxThread);
        return;
    }
    // The cell is not deleted here, since earlier commands in the stream may still name it.
    WriteComputeCell(kGfxCommandDestroyComputeProgram, cell);
    m_Writer.Publish();
}

// Fills the caller's kernel, constantBuffers and values. In the threaded case the command holds
// their addresses and the render thread works on them directly; this is sound only because the
// caller is blocked until commandDone, so none of them can go out of scope or be touched
// meanwhile.
void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgramHandle& program, ComputeKernelParameters& kernel, ComputeConstantBufferTable& constantBuffers,
    dynamic_array<ComputeParameterDesc>& values, bool update)
{
    ComputeProgramCell* cell = ProgramCellOf(program);
    if (cell == nullptr)
        return;
    if (!WaitsOnRenderThread())
        return m_RealDevice->ResolveComputeProgramResources(cell->program, kernel, constantBuffers, values, update);
    GfxCommandWriter mainStream(m_Stream);
    mainStream.WriteCommand(kGfxCommandResolveComputeProgramResources);
    mainStream.WriteRecord(GfxCmdResolveComputeProgramResources{ reinterpret_cast<uintptr_t>(cell), reinterpret_cast<uintptr_t>(&kernel),
        reinterpret_cast<uintptr_t>(&constantBuffers), reinterpret_cast<uintptr_t>(&values), uint8_t(update), {} });
    mainStream.Publish();
    m_Worker->commandDone.Wait();
}

void GfxDeviceClient::CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferHandle* out)
{
    if (out == nullptr || count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        ComputeConstantBufferCell* cell = NewObjectWithLabel<ComputeConstantBufferCell>(kMemGfxThread);
        // The size is kept in the cell, where CreateRealConstantBuffers looks for it, so the
        // command needs only the cell addresses. Without a sizes array each buffer gets size 0.
        cell->size = sizes != nullptr ? int32_t(sizes[i]) : 0;
        out[i] = cell;
    }
    if (!m_Serialize)
        return CreateRealConstantBuffers(*m_RealDevice, count, BufferCellsOf(out));
    m_Writer.WriteCommand(kGfxCommandCreateComputeConstantBuffers);
    m_Writer.WriteU32(uint32_t(count));
    for (int32_t i = 0; i < count; ++i)
        m_Writer.WritePointer(out[i]);
    m_Writer.Publish();
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers)
{
    if (buffers == nullptr || count <= 0)
        return;
    if (!m_Serialize)
    {
        DestroyRealConstantBuffers(*m_RealDevice, count, BufferCellsOf(buffers));
    }
    else
    {
        // The render thread frees the cells once no earlier command can still read them.
        m_Writer.WriteCommand(kGfxCommandDestroyComputeConstantBuffers);
        m_Writer.WriteU32(uint32_t(count));
        for (int32_t i = 0; i < count; ++i)
            m_Writer.WritePointer(buffers[i]);
        m_Writer.Publish();
    }
    // Done last, because both branches above still read the handles from this array.
    std::fill(buffers, buffers + count, nullptr);
}

// Bit i of dirtyMask selects buffer i, and offsets and sizes locate its bytes within data. The
// per-buffer arrays are all required, but data may be null, in which case no bytes are sent.
void GfxDeviceClient::UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data,
    const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints)
{
    if (count <= 0 || buffers == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    if (count > kMaxComputeConstantBuffersPerCall)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "UpdateComputeConstantBuffers: %d buffers, at most %d are updated", count, int32_t(kMaxComputeConstantBuffersPerCall));
        // The call goes on with the first buffers rather than failing. The clamp also guarantees
        // that the fixed-size array of real handles below is large enough.
        count = kMaxComputeConstantBuffersPerCall;
    }
    ComputeConstantBufferCell* const* cells = BufferCellsOf(buffers);
    if (!m_Serialize)
    {
        ComputeBufferHandle real[kMaxComputeConstantBuffersPerCall];
        for (int32_t i = 0; i < count; ++i)
            real[i] = cells[i] != nullptr ? cells[i]->buffer : nullptr;
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, data, sizes, offsets, bindPoints);
    }
    // Only the part of data that dirty buffers reach is sent, so the caller's full size is never
    // needed.
    const size_t dataSize = ConstantBufferDataSize(count, dirtyMask, data, sizes, offsets);
    m_Writer.WriteCommand(kGfxCommandUpdateComputeConstantBuffers);
    m_Writer.WriteU32(uint32_t(count));
    m_Writer.WriteU32(dirtyMask);
    for (int32_t i = 0; i < count; ++i)
    {
        // The cell is written, not cell->buffer, because the real buffer may not exist until the
        // render thread has run the create command.
        m_Writer.WritePointer(cells[i]);
        m_Writer.WriteU32(sizes[i]);
        m_Writer.WriteU32(offsets[i]);
        m_Writer.WriteU32(uint32_t(bindPoints[i]));
    }
    m_Writer.WriteP64(dataSize);
    m_Writer.WritePayload(data, dataSize, false);
}

// Each group is written as a count followed by its arrays, and every array in a group has that
// many elements. With textureCount 2 the count is followed by four arrays of 8 bytes each. Arrays
// the caller left out are still written, as zeros, so the layout depends on the counts alone.
// Adding an array here changes the layout for the reader too.
void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(bindings);
    m_Writer.WriteCommand(kGfxCommandUpdateComputeResources);
    m_Writer.WriteU32(uint32_t(bindings.textureCount));
    WriteInts(m_Writer, bindings.textureIDs, bindings.textureCount);
    WriteInts(m_Writer, bindings.textureDimensions, bindings.textureCount);
    WriteInts(m_Writer, bindings.textureUnits, bindings.textureCount);
    WriteInts(m_Writer, bindings.samplerUnits, bindings.textureCount);
    m_Writer.WriteU32(uint32_t(bindings.inlineSamplerCount));
    WriteInts(m_Writer, bindings.inlineSamplerValues, bindings.inlineSamplerCount);
    WriteInts(m_Writer, bindings.inlineSamplerUnits, bindings.inlineSamplerCount);
    m_Writer.WriteU32(uint32_t(bindings.bufferCount));
    WriteInts(m_Writer, bindings.bufferUnits, bindings.bufferCount);
    WriteInts(m_Writer, bindings.bufferCounterUnits, bindings.bufferCount);
    WriteHandles(m_Writer, bindings.bufferHandles, bindings.bufferCount);
    m_Writer.WriteU32(uint32_t(bindings.randomWriteCount));
    WriteInts(m_Writer, bindings.randomWriteTextureIDs, bindings.randomWriteCount);
    WriteInts(m_Writer, bindings.randomWriteTextureDimensions, bindings.randomWriteCount);
    WriteInts(m_Writer, bindings.randomWriteUnits, bindings.randomWriteCount);
    WriteInts(m_Writer, bindings.randomWriteCounterUnits, bindings.randomWriteCount);
    WriteHandles(m_Writer, bindings.randomWriteBufferHandles, bindings.randomWriteCount);
}

// Left unpublished in serialized mode; the dispatch that follows publishes both commands together.
void GfxDeviceClient::PrepareComputeDispatch(ComputeProgramHandle& program)
{
    ComputeProgramCell* cell = ProgramCellOf(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->PrepareComputeDispatch(cell->program);
    WriteComputeCell(kGfxCommandPrepareComputeDispatch, cell);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    ComputeProgramCell* cell = ProgramCellOf(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgram(cell->program, groupsX, groupsY, groupsZ);
    WriteComputeCell(kGfxCommandDispatchComputeProgram, cell);
    m_Writer.WriteU32(groupsX);
    m_Writer.WriteU32(groupsY);
    m_Writer.WriteU32(groupsZ);
    m_Writer.Publish();
}

// The group counts stay in the arguments buffer, which is named by ID, so nothing has to be read
// back on this thread.
void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t argumentsBufferID, uint32_t argumentsOffset)
{
    ComputeProgramCell* cell = ProgramCellOf(program);
    if (cell == nullptr)
        return;
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgramIndirect(cell->program, argumentsBufferID, argumentsOffset);
    WriteComputeCell(kGfxCommandDispatchComputeProgramIndirect, cell);
    m_Writer.WriteU32(argumentsBufferID);
    m_Writer.WriteU32(argumentsOffset);
    m_Writer.Publish();
}

void GfxDeviceClient::WriteRenderPass(const RenderPassSetup& setup)
{
    m_Writer.WriteCommand(kGfxCommandBeginRenderPassImpl);
    m_Writer.WriteP64(setup.subPasses.size());
    for (const RenderPassSetup::SubPass& subPass : setup.subPasses)
    {
        m_Writer.WriteP64(subPass.inputs.size());
        // The byte count assumes 4-byte elements, for inputs as for colors below, so both must
        // remain arrays of 32-bit values.
        m_Writer.WriteArray(subPass.inputs.data(), subPass.inputs.size() * 4, 4);
        m_Writer.WriteP64(subPass.colors.size());
        m_Writer.WriteArray(subPass.colors.data(), subPass.colors.size() * 4, 4);
        m_Writer.WriteU8(subPass.readOnlyDepth);
    }
    m_Writer.WriteP64(setup.attachments.size());
    // The attachments are copied with their client surfaces still in them. They have to go through
    // TranslateRenderPass before the real device can use them, as the direct path in
    // BeginRenderPassImpl shows.
    m_Writer.WriteArray(setup.attachments.data(), setup.attachments.size() * sizeof(RenderPassSetup::Attachment), 8);
    m_Writer.WriteU32(uint32_t(setup.depthAttachment));
    m_Writer.Publish();
}

void GfxDeviceClient::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    // Without native render passes the base class handles the pass. NextSubPassImpl and
    // EndRenderPassImpl make the same test, so one pass stays on one path from begin to end.
    if (!GetGraphicsCaps().hasNativeRenderPasses)
        return GfxDevice::BeginRenderPassImpl(setup);
    if (m_Serialize)
        return WriteRenderPass(setup);
    // Copied because TranslateRenderPass overwrites the surfaces in place, while setup is const
    // and belongs to the caller.
    RenderPassSetup real = setup;
    TranslateRenderPass(*m_RealDevice, real);
    m_RealDevice->BeginRenderPass(real);
}

void GfxDeviceClient::NextSubPassImpl()
{
    if (!GetGraphicsCaps().hasNativeRenderPasses)
        return GfxDevice::NextSubPassImpl();
    if (!m_Serialize)
        return m_RealDevice->NextSubPass();
    // The command has no arguments: the subpass layout already travelled with the begin command,
    // so the reader only has to advance.
    WriteCommandAndPublish(kGfxCommandNextSubPassImpl);
}

void GfxDeviceClient::EndRenderPassImpl()
{
    if (!GetGraphicsCaps().hasNativeRenderPasses)
        return GfxDevice::EndRenderPassImpl();
    if (!m_Serialize)
        return m_RealDevice->EndRenderPass();
    WriteCommandAndPublish(kGfxCommandEndRenderPassImpl);
}
