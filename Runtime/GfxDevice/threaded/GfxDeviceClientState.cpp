/*
 * Forwards device state to the real device in one of two ways, chosen by m_Serialize: a direct
 * call on the calling thread, or a command id and its arguments written to m_Writer for the render
 * thread to perform later. The reader must take the arguments in exactly the order and types
 * written here. Where the client needs the state itself, as for stereo matrices and frame
 * statistics, it updates its own copy before choosing the path. Commands that hand over references
 * or memory also mark the current recording as not recordable. Separate counters measure how long
 * either thread was blocked on the stream.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Graphics/AsyncGPUReadbackManager.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// Stereo, samplers, constant-buffer maps, immediate mode, statistics and GPU events on the
// threaded client. State commands are not published; they travel with the next command that is.

namespace
{
// Time one thread spent blocked on the stream. The start is -2 while no wait is in progress.
struct StreamWaitAccumulator
{
    std::atomic<uint64_t> ticks { 0 };
    std::atomic<int64_t> start { -2 };

    // Called with true when a wait begins and false when it ends. A wait from tick 1000 to tick
    // 1250 adds 250. Relaxed ordering is enough because the counters carry no other data between
    // threads.
    void Hook(bool waiting)
    {
        const int64_t now = int64_t(GetHighResolutionTicks());
        if (waiting)
        {
            start.store(now, std::memory_order_relaxed);
            return;
        }
        // The exchange reads the start and clears it in one step, so a second end without a new
        // start adds nothing. The comparison with now keeps a negative difference from turning
        // into a huge unsigned value.
        const int64_t began = start.exchange(-2, std::memory_order_relaxed);
        if (began != -2 && now > began)
            ticks.fetch_add(uint64_t(now - began), std::memory_order_relaxed);
    }
};

StreamWaitAccumulator s_MainThreadWait;
StreamWaitAccumulator s_RenderThreadWait;

StreamWaitAccumulator& WaitAccumulator(bool renderThread)
{
    return renderThread ? s_RenderThreadWait : s_MainThreadWait;
}

// GPU event records are the fence pool's reference-counted nodes.
void RetainEventRecord(GfxGPUFenceRecord* record)
{
    // The cast holds only for records that really are AsyncGPUReadbackRequest nodes. The caller
    // must already own a reference, so the increment needs no ordering; a null record is left
    // alone.
    if (record != nullptr)
        reinterpret_cast<AsyncGPUReadbackRequest*>(record)->refCount.fetch_add(1, std::memory_order_relaxed);
}
}

void GfxDeviceClient::MainThreadWaitHook(bool waiting)
{
    s_MainThreadWait.Hook(waiting);
}

void GfxDeviceClient::RenderThreadWaitHook(bool waiting)
{
    s_RenderThreadWait.Hook(waiting);
}

// The result is in high-resolution ticks, summed since the last reset, and must be converted
// before it is combined with seconds. A wait still in progress is not included.
uint64_t GfxDeviceClient::GetStreamWaitTicks(bool renderThread)
{
    return WaitAccumulator(renderThread).ticks.load(std::memory_order_relaxed);
}

void GfxDeviceClient::ResetStreamWaitTicks(bool renderThread)
{
    WaitAccumulator(renderThread).ticks.store(0, std::memory_order_relaxed);
}

void GfxDeviceClient::PlatformHook()
{
    if (!m_Serialize)
        return m_RealDevice->PlatformHook();
    m_Writer.WriteCommand(kGfxCommandPlatformHook);
}

void GfxDeviceClient::SetStereoMatrix(int32_t eye, int32_t matrixKind, const Matrix4x4f& matrix)
{
    // The client's own copy answers the stereo matrix queries on the calling thread; only the
    // real device uploads.
    m_Stereo.StoreStereoMatrix(eye, matrixKind, matrix);
    if (!m_Serialize)
        return m_RealDevice->SetStereoMatrix(eye, matrixKind, matrix);
    m_Writer.WriteCommand(kGfxCommandSetStereoMatrix);
    // Signed values travel as their 32-bit pattern, so -1 is sent as 0xFFFFFFFF and has to be cast
    // back when read.
    m_Writer.WriteU32(uint32_t(eye));
    m_Writer.WriteU32(uint32_t(matrixKind));
    m_Writer.WriteRecord(matrix);
}

void GfxDeviceClient::UpdateStereoViewProjection(int32_t eye)
{
    // The client's stereo state is updated in both modes, so the calling thread does not depend on
    // when the render thread performs the command.
    m_Stereo.UpdateStereoViewProjection(eye, true);
    if (!m_Serialize)
        return m_RealDevice->UpdateStereoViewProjection(eye);
    m_Writer.WriteCommand(kGfxCommandUpdateStereoViewProjection);
    m_Writer.WriteU32(uint32_t(eye));
}

void GfxDeviceClient::SetStereoActiveEyes(int32_t eyeMask)
{
    // An unchanged mask costs neither a command nor a device call. The check relies on the base
    // class call below to record the new mask.
    if (eyeMask == m_ActiveStereoEyes)
        return;
    GfxDevice::SetStereoActiveEyes(eyeMask);
    if (!m_Serialize)
        return m_RealDevice->SetStereoActiveEyes(eyeMask);
    m_Writer.WriteCommand(kGfxCommandSetStereoActiveEyes);
    m_Writer.WriteU32(uint32_t(eyeMask));
}

void GfxDeviceClient::SaveStereoConstants()
{
    if (!m_Serialize)
        return m_RealDevice->SaveStereoConstants();
    m_Writer.WriteCommand(kGfxCommandSaveStereoConstants);
}

void GfxDeviceClient::RestoreStereoConstants()
{
    if (!m_Serialize)
        return m_RealDevice->RestoreStereoConstants();
    m_Writer.WriteCommand(kGfxCommandRestoreStereoConstants);
}

void GfxDeviceClient::SetStereoViewport(int32_t eye, const RectInt& rect)
{
    m_Stereo.SetStereoViewport(eye, rect, true);
    if (!m_Serialize)
        return m_RealDevice->SetStereoViewport(eye, rect);
    m_Writer.WriteCommand(kGfxCommandSetStereoViewport);
    m_Writer.WriteU32(uint32_t(eye));
    m_Writer.WriteRecord(rect);
}

void GfxDeviceClient::SetStereoScissorRects(const RectInt rects[2])
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoScissorRects(rects);
    m_Writer.WriteCommand(kGfxCommandSetStereoScissorRects);
    // Both rectangles are copied into the record, so the caller's array, which must have two
    // elements, is free again on return.
    m_Writer.WriteRecord(GfxCmdStereoScissorRects{ { rects[0], rects[1] } });
}

void GfxDeviceClient::RegisterStereoConstantBuffer(FastPropertyName left, FastPropertyName right, FastPropertyName shared, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->RegisterStereoConstantBuffer(left, right, shared, size);
    m_Writer.WriteCommand(kGfxCommandRegisterStereoConstantBuffer);
    // Property names cross the stream as their integer indices.
    m_Writer.WriteRecord(GfxCmdStereoConstantBuffer{ left.index, right.index, shared.index, 0, size });
}

void GfxDeviceClient::SetSamplers(int32_t shaderStage, int32_t count, const uint64_t* bindings)
{
    if (!m_Serialize)
        return m_RealDevice->SetSamplers(shaderStage, count, bindings);
    // A negative count or missing bindings send none, rather than a length the reader would trust.
    const int32_t sent = bindings != nullptr && count > 0 ? count : 0;
    m_Writer.WriteCommand(kGfxCommandSetSamplers);
    // The count in the record and the array length both come from sent, so they agree: three
    // bindings give 24 bytes, while a null pointer with a count of 3 gives a count of 0 and no
    // bytes.
    m_Writer.WriteRecord(GfxCmdSamplers{ uint32_t(shaderStage), sent });
    m_Writer.WriteArray(bindings, size_t(sent) * sizeof(uint64_t), 4);
}

void GfxDeviceClient::SetShaderPropertiesShared(ShaderPropertySheet* properties)
{
    if (!m_Serialize)
        return m_RealDevice->SetShaderPropertiesShared(properties);
    // The render thread drops the reference once per performance, so a list could be performed
    // only once.
    MarkNotRecordable();
    // The queued command owns a reference of its own, taken before the pointer is written, so the
    // caller may release its own without waiting for the render thread. The direct path takes none
    // here.
    if (properties != nullptr)
        properties->Retain();
    m_Writer.WriteCommand(kGfxCommandSetShaderPropertiesShared);
    m_Writer.WritePointer(properties);
}

void GfxDeviceClient::DestroySubProgram(Tintrix::SubProgram* subProgram)
{
    // Marked before the mode is chosen, so it applies to direct calls too: a destruction can't be
    // repeated by playing a list again.
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->DestroySubProgram(subProgram);
    m_Writer.WriteCommand(kGfxCommandDestroySubProgram);
    m_Writer.WritePointer(subProgram);
    m_Writer.Publish();
}

void GfxDeviceClient::RemapConstantBuffers(const uint64_t* fromKeys, const uint64_t* toKeys, size_t count, int32_t instanceCount)
{
    if (!m_Serialize)
        return m_RealDevice->RemapConstantBuffers(fromKeys, toKeys, count, instanceCount);
    // If either key array is missing the count becomes 0 and both arrays are sent empty. Otherwise
    // the count goes first, since the reader needs it to size the two arrays that follow; five
    // pairs take 40 bytes in each.
    const size_t sent = fromKeys != nullptr && toKeys != nullptr ? count : 0;
    m_Writer.WriteCommand(kGfxCommandRemapConstantBuffers);
    m_Writer.WriteP64(sent);
    m_Writer.WriteArray(fromKeys, sent * sizeof(uint64_t), 8);
    m_Writer.WriteArray(toKeys, sent * sizeof(uint64_t), 8);
    m_Writer.WriteU32(uint32_t(instanceCount));
}

// Writes no command when serializing; it only fills out with one block per update. The blocks are
// meant to be passed to ScheduleConstantBufferUpdates, which queues them for the render thread.
void GfxDeviceClient::AllocateConstantBufferUpdates(void** out, const uint64_t* keys, const size_t* sizes, size_t count)
{
    if (!m_Serialize)
        return m_RealDevice->AllocateConstantBufferUpdates(out, keys, sizes, count);
    // Jobs fill these; the render thread frees them once it has set the data.
    for (size_t i = 0; i < count; ++i)
        out[i] = AllocateWithLabel(sizes[i] > 0 ? sizes[i] : 1, 16, kMemTempJobAlloc, 0, __FILE__, __LINE__);
}

void GfxDeviceClient::ScheduleConstantBufferUpdates(JobFence& fence, void** data, const uint64_t* keys, const size_t* sizes, size_t count)
{
    if (!m_Serialize)
        return m_RealDevice->ScheduleConstantBufferUpdates(fence, data, keys, sizes, count);
    // Performing the command frees the data, so a list holding it could be performed only once.
    MarkNotRecordable();
    // The sizes array is copied into the stream as it stands, with 8-byte elements, which is only
    // right where size_t is 64 bits wide.
    static_assert(sizeof(size_t) == sizeof(uint64_t));
    m_Writer.WriteCommand(kGfxCommandScheduleConstantBufferUpdates);
    m_Writer.WriteRecord(GfxCmdConstantBufferUpdates{ fence, count });
    // Only the block addresses are written, not their contents, because jobs may still be filling
    // the blocks. The fence in the record lets the render thread wait for them first.
    m_Writer.WriteArray(data, count * sizeof(void*), 8);
    m_Writer.WriteArray(keys, count * sizeof(uint64_t), 8);
    m_Writer.WriteArray(sizes, count * sizeof(size_t), 8);
    // The render thread waits for the jobs now.
    fence = JobFence();
}

void GfxDeviceClient::SetDynamicResolutionHint(const GfxDynamicResolutionHint* hint)
{
    if (!m_Serialize)
        return m_RealDevice->SetDynamicResolutionHint(hint);
    m_Writer.WriteCommand(kGfxCommandSetDynamicResolutionHint);
    // Only the address is written, so the hint must stay alive until the render thread has
    // performed the command.
    m_Writer.WritePointer(hint);
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    m_Writer.WriteCommand(kGfxCommandImmediateVertex);
    m_Writer.WriteRecord(GfxCmdImmediateVector{ x, y, z });
    // A vertex publishes, which also carries along the normal, colour and texture coordinates
    // written before it. Those calls don't publish on their own, so they must precede the vertex
    // they belong to.
    m_Writer.Publish();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    m_Writer.WriteCommand(kGfxCommandImmediateNormal);
    m_Writer.WriteRecord(GfxCmdImmediateVector{ x, y, z });
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    m_Writer.WriteCommand(kGfxCommandImmediateColor);
    m_Writer.WriteRecord(GfxCmdImmediateColor{ r, g, b, a });
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    m_Writer.WriteCommand(kGfxCommandImmediateTexCoordAll);
    m_Writer.WriteRecord(GfxCmdImmediateVector{ x, y, z });
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    m_Writer.WriteCommand(kGfxCommandImmediateTexCoord);
    m_Writer.WriteRecord(GfxCmdImmediateTexCoord{ unit, x, y, z });
}

void GfxDeviceClient::ImmediateBegin(int32_t primitive, uint32_t channels)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(primitive, channels);
    m_Writer.WriteCommand(kGfxCommandImmediateBegin);
    m_Writer.WriteRecord(GfxCmdImmediateBegin{ primitive, channels });
    m_Writer.Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
    // The end draws: the bound targets count as drawn to.
    GfxDeviceClient::BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    WriteCommandAndPublish(kGfxCommandImmediateEnd);
}

void GfxDeviceClient::ResetFrameStats()
{
    // The client and the real device keep separate statistics, so both are reset; the save and
    // restore pairs below work on both sides for the same reason.
    GfxDevice::ResetFrameStats();
    if (!m_Serialize)
        return m_RealDevice->ResetFrameStats();
    m_Writer.WriteCommand(kGfxCommandResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    // The marks on both back buffers start each frame at zero, whichever mode is in use. The casts
    // require these surfaces to be the client's own records.
    static_cast<ClientSurfaceRecord*>(m_BackBufferColor)->usageMark = 0;
    static_cast<ClientSurfaceRecord*>(m_BackBufferDepth)->usageMark = 0;
    GfxDevice::BeginFrameStats();
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    // Clearing the calling thread's wait time here lets EndFrameStats subtract only the waits that
    // fall within this frame.
    ResetStreamWaitTicks(false);
    m_Writer.WriteCommand(kGfxCommandBeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    // Time blocked on a full stream is not frame time.
    m_FrameStats.frameTime -= float(double(TicksToNanoseconds(GetStreamWaitTicks(false))) * 1e-9);
    m_Writer.WriteCommand(kGfxCommandEndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    GfxDevice::SaveDrawStats();
    if (!m_Serialize)
        return m_RealDevice->SaveDrawStats();
    m_Writer.WriteCommand(kGfxCommandSaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    GfxDevice::RestoreDrawStats();
    if (!m_Serialize)
        return m_RealDevice->RestoreDrawStats();
    m_Writer.WriteCommand(kGfxCommandRestoreDrawStats);
}

// Without a render thread the figures come from the real device at once. With one, the caller gets
// the copy left by an earlier synchronisation, so the numbers lag, but the calling thread never
// has to wait for queued work.
void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        m_RealDevice->SynchronizeStats();
        m_FrameStats = m_RealDevice->GetFrameStats();
        return;
    }
    // What the render thread copied at the previous synchronisation; this one refreshes it.
    {
        // The lock covers only the copy and is released before the command is written. Writing can
        // block on a full stream, and the render thread needs this mutex to refresh the copy, so
        // holding it longer could stall both.
        ScopedMutexLock lock(m_Worker->statsMutex);
        m_FrameStats = m_Worker->statsCopy;
    }
    m_Writer.WriteCommand(kGfxCommandSynchronizeStats);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (!m_Serialize)
        return m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
    m_Writer.WriteCommand(kGfxCommandSetGlobalDepthBias);
    m_Writer.WriteF32(bias);
    m_Writer.WriteF32(slopeBias);
}

void GfxDeviceClient::SetActiveBackBufferEye(int32_t eye)
{
    if (!m_Serialize)
        return m_RealDevice->SetActiveBackBufferEye(eye);
    m_Writer.WriteCommand(kGfxCommandSetActiveBackBufferEye);
    m_Writer.WriteU32(uint32_t(eye));
}

void GfxDeviceClient::ResetBackBufferBinding(int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->ResetBackBufferBinding(value);
    m_Writer.WriteCommand(kGfxCommandResetBackBufferBinding);
    m_Writer.WriteU32(uint32_t(value));
}

void GfxDeviceClient::SetSinglePassStereo(int32_t mode)
{
    // Repeating the current mode does nothing. A real change also raises m_StateChanged, in both
    // modes, before it is passed on.
    if (mode == m_SinglePassStereoMode)
        return;
    m_SinglePassStereoMode = mode;
    m_StateChanged = true;
    if (!m_Serialize)
        return m_RealDevice->SetSinglePassStereo(mode);
    m_Writer.WriteCommand(kGfxCommandSetSinglePassStereo);
    m_Writer.WriteU32(uint32_t(mode));
}

void GfxDeviceClient::SetStereoEyeForVR(int32_t first, int32_t second)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoEyeForVR(first, second);
    m_Writer.WriteCommand(kGfxCommandSetStereoEyeForVR);
    m_Writer.WriteRecord(GfxCmdStereoEyeForVR{ first, second });
    // Published at once, unlike the other stereo commands here, so the render thread can act on it
    // without waiting for a later command.
    m_Writer.Publish();
}

void GfxDeviceClient::SetGPUEventInfo(int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->SetGPUEventInfo(value);
    m_Writer.WriteCommand(kGfxCommandSetGPUEventInfo);
    m_Writer.WriteU32(uint32_t(value));
}

void GfxDeviceClient::BeginGPUEvent(GfxGPUFenceRecord* record, int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->BeginGPUEvent(record, value);
    // The render thread drops the reference once per performance.
    MarkNotRecordable();
    m_Writer.WriteCommand(kGfxCommandBeginGPUEvent);
    m_Writer.WritePointer(record);
    m_Writer.WriteU32(uint32_t(value));
    // The reference is taken before Publish, because from then on the render thread may perform
    // the command and drop it. In the opposite order the count could reach zero while the record
    // is still in use.
    RetainEventRecord(record);
    m_Writer.Publish();
}

void GfxDeviceClient::EndGPUEvent(GfxGPUFenceRecord* record, int32_t value)
{
    if (!m_Serialize)
        return m_RealDevice->EndGPUEvent(record, value);
    MarkNotRecordable();
    m_Writer.WriteCommand(kGfxCommandEndGPUEvent);
    m_Writer.WritePointer(record);
    m_Writer.WriteU32(uint32_t(value));
    // Retained as in BeginGPUEvent, but the command is not published here; it reaches the render
    // thread with a later one that is.
    RetainEventRecord(record);
}
