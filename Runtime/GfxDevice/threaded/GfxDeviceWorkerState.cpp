/*
 * Replays state commands on the real device from the render thread: stereo, samplers, shader
 * properties, constant buffers, immediate mode, statistics and GPU events. Each method decodes its
 * fields in stream order and forwards them to m_Device, and some also finish work for the client,
 * such as dropping a reference or freeing a block it handed over. Frame statistics depend on call
 * order: the stream wait counter is reset at the start of a frame and subtracted at its end, and a
 * synchronize command then copies the result to statsCopy under statsMutex for other threads.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Wraps an index that is already known, so no name string has to be looked up on the render
// thread. The id must come from the same property table that the device's names use.
FastPropertyName PropertyName(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name;
}
}

// The render thread's side of stereo, samplers, constant-buffer maps, immediate mode, statistics and GPU events.

void GfxDeviceWorker::RunPlatformHook(GfxCommandReader&)
{
    m_Device->PlatformHook();
}

// Eye and kind are read into locals before the matrix, since the order in which C++ evaluates call
// arguments is open and the stream's is not.
void GfxDeviceWorker::RunSetStereoMatrix(GfxCommandReader& reader)
{
    const int32_t eye = int32_t(reader.ReadU32());
    const int32_t kind = int32_t(reader.ReadU32());
    m_Device->SetStereoMatrix(eye, kind, reader.ReadRecord<Matrix4x4f>());
}

void GfxDeviceWorker::RunUpdateStereoViewProjection(GfxCommandReader& reader)
{
    m_Device->UpdateStereoViewProjection(int32_t(reader.ReadU32()));
}

void GfxDeviceWorker::RunSetStereoActiveEyes(GfxCommandReader& reader)
{
    m_Device->SetStereoActiveEyes(int32_t(reader.ReadU32()));
}

void GfxDeviceWorker::RunSaveStereoConstants(GfxCommandReader&)
{
    m_Device->SaveStereoConstants();
}

void GfxDeviceWorker::RunRestoreStereoConstants(GfxCommandReader&)
{
    m_Device->RestoreStereoConstants();
}

void GfxDeviceWorker::RunSetStereoViewport(GfxCommandReader& reader)
{
    const int32_t eye = int32_t(reader.ReadU32());
    m_Device->SetStereoViewport(eye, reader.ReadRecord<RectInt>());
}

void GfxDeviceWorker::RunSetStereoScissorRects(GfxCommandReader& reader)
{
    m_Device->SetStereoScissorRects(reader.ReadRecord<GfxCmdStereoScissorRects>().rects);
}

void GfxDeviceWorker::RunSetSamplers(GfxCommandReader& reader)
{
    // The header gives the number of 64-bit bindings that follow it. For a count of 3, the array
    // read next is 3 * 8 = 24 bytes.
    const GfxCmdSamplers header = reader.ReadRecord<GfxCmdSamplers>();
    const void* bindings = reader.ReadArray(size_t(header.count) * sizeof(uint64_t), 4);
    m_Device->SetSamplers(int32_t(header.stage), header.count, static_cast<const uint64_t*>(bindings));
}

// The device call comes before the release, because that release may destroy the sheet. A null
// sheet is still passed on to the device, and just the release is skipped.
void GfxDeviceWorker::RunSetShaderPropertiesShared(GfxCommandReader& reader)
{
    ShaderPropertySheet* properties = reader.ReadPointer<ShaderPropertySheet>();
    m_Device->SetShaderPropertiesShared(properties);
    // The writer's reference; the last one destroys the sheet.
    if (properties != nullptr)
        properties->Release();
}

void GfxDeviceWorker::RunDestroySubProgram(GfxCommandReader& reader)
{
    m_Device->DestroySubProgram(reader.ReadPointer<Tintrix::SubProgram>());
    reader.Publish();
}

void GfxDeviceWorker::RunRemapConstantBuffers(GfxCommandReader& reader)
{
    // The count is stored as 64 bits and the two key arrays follow it, one after the other;
    // fromKeys[i] pairs with toKeys[i]. A count of 2 means 16 bytes for each array, then the
    // 32-bit instance count.
    const size_t count = size_t(reader.ReadP64());
    const void* fromKeys = reader.ReadArray(count * sizeof(uint64_t), 8);
    const void* toKeys = reader.ReadArray(count * sizeof(uint64_t), 8);
    const int32_t instanceCount = int32_t(reader.ReadU32());
    // With no keys the device gets null for both arrays rather than whatever the reader returned
    // for zero bytes. The two array reads above still take place, which keeps the stream order the
    // same for every count.
    m_Device->RemapConstantBuffers(count != 0 ? static_cast<const uint64_t*>(fromKeys) : nullptr,
        count != 0 ? static_cast<const uint64_t*>(toKeys) : nullptr, count, instanceCount);
}

// The names travel as integer ids, which PropertyName turns back into the type the device takes.
void GfxDeviceWorker::RunRegisterStereoConstantBuffer(GfxCommandReader& reader)
{
    const GfxCmdStereoConstantBuffer& record = reader.ReadRecord<GfxCmdStereoConstantBuffer>();
    m_Device->RegisterStereoConstantBuffer(PropertyName(record.left), PropertyName(record.right), PropertyName(record.shared), size_t(record.size));
}

void GfxDeviceWorker::RunSetDynamicResolutionHint(GfxCommandReader& reader)
{
    m_Device->SetDynamicResolutionHint(reader.ReadPointer<const GfxDynamicResolutionHint>());
}

// Sends one vertex at a time between RunImmediateBegin and RunImmediateEnd. These three publish
// after their device call, while the normal, color and texture coordinate commands do not.
void GfxDeviceWorker::RunImmediateVertex(GfxCommandReader& reader)
{
    const GfxCmdImmediateVector& vertex = reader.ReadRecord<GfxCmdImmediateVector>();
    m_Device->ImmediateVertex(vertex.x, vertex.y, vertex.z);
    reader.Publish();
}

void GfxDeviceWorker::RunImmediateNormal(GfxCommandReader& reader)
{
    const GfxCmdImmediateVector& normal = reader.ReadRecord<GfxCmdImmediateVector>();
    m_Device->ImmediateNormal(normal.x, normal.y, normal.z);
}

void GfxDeviceWorker::RunImmediateColor(GfxCommandReader& reader)
{
    const GfxCmdImmediateColor& color = reader.ReadRecord<GfxCmdImmediateColor>();
    m_Device->ImmediateColor(color.r, color.g, color.b, color.a);
}

void GfxDeviceWorker::RunImmediateTexCoordAll(GfxCommandReader& reader)
{
    const GfxCmdImmediateVector& coordinates = reader.ReadRecord<GfxCmdImmediateVector>();
    m_Device->ImmediateTexCoordAll(coordinates.x, coordinates.y, coordinates.z);
}

// Sets one texture unit, where RunImmediateTexCoordAll takes the same three coordinates without a
// unit.
void GfxDeviceWorker::RunImmediateTexCoord(GfxCommandReader& reader)
{
    const GfxCmdImmediateTexCoord& coordinates = reader.ReadRecord<GfxCmdImmediateTexCoord>();
    m_Device->ImmediateTexCoord(coordinates.unit, coordinates.x, coordinates.y, coordinates.z);
}

void GfxDeviceWorker::RunImmediateBegin(GfxCommandReader& reader)
{
    const GfxCmdImmediateBegin& begin = reader.ReadRecord<GfxCmdImmediateBegin>();
    m_Device->ImmediateBegin(begin.primitive, begin.channels);
    reader.Publish();
}

void GfxDeviceWorker::RunImmediateEnd(GfxCommandReader& reader)
{
    m_Device->ImmediateEnd();
    reader.Publish();
}

void GfxDeviceWorker::RunResetFrameStats(GfxCommandReader&)
{
    m_Device->ResetFrameStats();
}

void GfxDeviceWorker::RunBeginFrameStats(GfxCommandReader&)
{
    m_Device->BeginFrameStats();
    // Starts the wait count for this frame at zero; RunEndFrameStats subtracts what has gathered
    // since. Without the reset, waiting from before the frame would be taken off its time as well.
    GfxDeviceClient::ResetStreamWaitTicks(true);
}

// The device first closes its own timing, then the time spent waiting on the stream is taken off.
// The factor -1e-9 turns nanoseconds into negative seconds, so += subtracts: a wait of 4,000,000
// ns gives -0.004, and a frameTime of 0.016 becomes 0.012. The product is worked out in double and
// narrowed to float at the end.
void GfxDeviceWorker::RunEndFrameStats(GfxCommandReader&)
{
    m_Device->EndFrameStats();
    // Only the time the render thread worked counts.
    m_Device->GetFrameStats().frameTime += float(double(TicksToNanoseconds(GfxDeviceClient::GetStreamWaitTicks(true))) * -1e-9);
}

void GfxDeviceWorker::RunSaveDrawStats(GfxCommandReader&)
{
    m_Device->SaveDrawStats();
}

void GfxDeviceWorker::RunRestoreDrawStats(GfxCommandReader&)
{
    m_Device->RestoreDrawStats();
}

void GfxDeviceWorker::RunSynchronizeStats(GfxCommandReader&)
{
    m_Device->SynchronizeStats();
    // The lock covers just the copy. The device's own statistics are brought up to date before it
    // is taken, so a thread reading statsCopy under the same mutex waits for no more than the
    // assignment.
    ScopedMutexLock lock(statsMutex);
    statsCopy = m_Device->GetFrameStats();
}

void GfxDeviceWorker::RunSetGlobalDepthBias(GfxCommandReader& reader)
{
    const float bias = reader.ReadF32();
    const float slopeBias = reader.ReadF32();
    m_Device->SetGlobalDepthBias(bias, slopeBias);
}

void GfxDeviceWorker::RunSetActiveBackBufferEye(GfxCommandReader& reader)
{
    m_Device->SetActiveBackBufferEye(int32_t(reader.ReadU32()));
}

void GfxDeviceWorker::RunResetBackBufferBinding(GfxCommandReader& reader)
{
    m_Device->ResetBackBufferBinding(int32_t(reader.ReadU32()));
}

void GfxDeviceWorker::RunSetSinglePassStereo(GfxCommandReader& reader)
{
    m_Device->SetSinglePassStereo(int32_t(reader.ReadU32()));
}

void GfxDeviceWorker::RunSetStereoEyeForVR(GfxCommandReader& reader)
{
    const GfxCmdStereoEyeForVR& eyes = reader.ReadRecord<GfxCmdStereoEyeForVR>();
    m_Device->SetStereoEyeForVR(eyes.first, eyes.second);
    reader.Publish();
}

void GfxDeviceWorker::RunSetGPUEventInfo(GfxCommandReader& reader)
{
    m_Device->SetGPUEventInfo(int32_t(reader.ReadU32()));
}

// Begin and end share RunGPUEvent, since both commands have the same layout and both give up a
// reference. The writer therefore needs one reference for each command, not one for the pair.
void GfxDeviceWorker::RunBeginGPUEvent(GfxCommandReader& reader)
{
    RunGPUEvent(reader, true);
}

void GfxDeviceWorker::RunEndGPUEvent(GfxCommandReader& reader)
{
    RunGPUEvent(reader, false);
}

void GfxDeviceWorker::RunGPUEvent(GfxCommandReader& reader, bool begin)
{
    // The record pointer stays in use through the device call, so the reference is dropped after
    // it and not as soon as the pointer is read.
    GfxGPUFenceRecord* record = reader.ReadPointer<GfxGPUFenceRecord>();
    const int32_t value = int32_t(reader.ReadU32());
    if (begin)
        m_Device->BeginGPUEvent(record, value);
    else
        m_Device->EndGPUEvent(record, value);
    // The writer's reference on the fence pool's node. When it is the last, the node's
    // read-back record is the client's and is deleted here, as its delete command does:
    // the client belongs to the calling thread.
    DeleteClientReadbackData(AsyncGPUReadbackRequest::ReleaseKeepingData(reinterpret_cast<AsyncGPUReadbackRequest*>(record)));
    reader.Publish();
}

// Applies a batch of constant-buffer updates whose data blocks may still be being filled by jobs.
// The blocks belong to this method once the command is read: each is handed to the device and then
// freed.
void GfxDeviceWorker::RunScheduleConstantBufferUpdates(GfxCommandReader& reader)
{
    GfxCmdConstantBufferUpdates header = reader.ReadRecord<GfxCmdConstantBufferUpdates>();
    const size_t count = size_t(header.count);
    // Three parallel arrays follow the header, in the order data pointers, keys, sizes. Entry i of
    // each describes the same update, and all three are read before waiting, as the reads touch
    // the arrays and not the blocks they point to.
    void* const* data = static_cast<void* const*>(reader.ReadArray(count * sizeof(void*), 8));
    const uint64_t* keys = static_cast<const uint64_t*>(reader.ReadArray(count * sizeof(uint64_t), 8));
    const size_t* sizes = static_cast<const size_t*>(reader.ReadArray(count * sizeof(size_t), 8));
    // Jobs may still be producing the data.
    if (header.fence.group != nullptr)
        CompleteJobFence(header.fence);
    // A block is freed right after its own update, so the device may not hold on to data[i] past
    // the call. The label has to match the one used for the allocation. With a count of 0 nothing
    // is uploaded or freed, though the fence above has still been waited for.
    for (size_t i = 0; i < count; ++i)
    {
        m_Device->SetConstantBufferData(keys[i], data[i], sizes[i]);
        FreeWithLabel(data[i], kMemTempJobAlloc);
    }
}
