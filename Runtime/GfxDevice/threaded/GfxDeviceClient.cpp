/*
 * Offers the device interface to the engine and either calls the real device at once or writes the
 * call as a command for the render thread. m_Serialize makes that choice: it is on in threaded
 * use, off while this thread owns the real device, and on during a recording, when m_Writer and
 * m_Context point at the recording's stream and state. Surfaces and pipeline states are handed out
 * as client records whose real object may be filled in later, so direct calls unwrap them and
 * commands carry the record's address. Calls that need an answer publish and then wait for the
 * worker. SetRealDevice has to supply a device before rendering calls are made.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "PlatformDependent/iPhonePlayer/Display/GpuProgramRequests.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
enum { kCombinedProgramStage = 6 };

bool IsBackBuffer(const RenderSurfaceBase* surface)
{
    return surface != nullptr && surface->backBuffer;
}
}

// m_Threaded tells whether a render thread is used at all, while m_Serialize starts equal to it
// and then follows recording and thread ownership. Code that must not be captured by a recording
// tests the first, ordinary commands test the second.
GfxDeviceClient::GfxDeviceClient(bool threaded, int32_t streamSize)
    : GfxDevice(kMemGfxDevice)
    , m_Threaded(threaded)
    , m_Serialize(threaded)
{
    m_ThreadedClient = true;
    if (threaded)
    {
        m_Stream = NewObjectWithLabel<ThreadedStreamBuffer>(kMemGfxThread, ThreadedStreamBuffer::kModeThreaded, streamSize, kMemGfxDevice);
        m_Writer.SetStream(m_Stream);
        m_Stream->SetWriterSleepHook(MainThreadWaitHook);
    }
    // Made in both modes, because a display list can be recorded without a render thread:
    // BeginRecording turns serialization on and the finished list is replayed on the calling
    // thread.
    m_RecordingStream = NewObjectWithLabel<ThreadedStreamBuffer>(kMemGfxThread, ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxDevice);
    m_Contexts[0].stream = m_Stream;
    m_Contexts[1].stream = m_RecordingStream;
    ResetMatrices();
    m_ActiveCubeFace = -1;
    m_ActiveMipLevel = 0;
    m_ActiveDepthSlice = 0;
    m_StateChanged = true;
    // The worker takes the ring, so it comes after it. It is made without threading too, since
    // ReplayDisplayList is called on it directly.
    m_Worker = new GfxDeviceWorker(m_Stream);
    // These records have no real surface until SetRealDevice attaches the device's own back
    // buffers.
    m_BackBufferColor = MakeSurfaceRecord(true, kMemGfxDevice);
    m_BackBufferDepth = MakeSurfaceRecord(false, kMemGfxDevice);
    m_BackBufferColor->backBuffer = m_BackBufferDepth->backBuffer = true;
}

// Tears down in dependency order: device values, render thread, worker, real device, then the
// streams and records that the earlier steps may still use.
GfxDeviceClient::~GfxDeviceClient()
{
    if (m_RealDevice != nullptr)
        DestroyBuiltinParamValues();
    // Waiting for the quit command ensures that the render thread has handled what was queued
    // before it, so the worker and the stream can then be deleted.
    if (m_Worker->HasThread() && m_RealDevice != nullptr)
        SendAndWait(kGfxCommandQuit);
    delete m_Worker;
    // The device is destroyed through the global function, so this first checks that the global
    // device is still the one given to SetRealDevice.
    if (m_DestroyRealDevice && IsRealGfxDevice() && &GetRealGfxDevice() == m_RealDevice)
        DestroyRealGfxDevice();
    DeleteObjectWithLabel(m_Stream, kMemGfxThread);
    DeleteObjectWithLabel(m_RecordingStream, kMemGfxThread);
    // The records were allocated as ClientSurfaceRecord, so they are deleted as that type and with
    // the same label, although the members have the base type.
    DeleteObjectWithLabel(static_cast<ClientSurfaceRecord*>(m_BackBufferColor), kMemGfxDevice);
    DeleteObjectWithLabel(static_cast<ClientSurfaceRecord*>(m_BackBufferDepth), kMemGfxDevice);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
}

// Copies the renderer, frame count and sync flag into the client. A null device gives the null
// renderer, one buffered frame and no frame sync, and leaves before anything is read from the
// device.
void GfxDeviceClient::SetRealDevice(GfxDevice* device, bool destroyWithClient)
{
    m_RealDevice = device;
    m_DestroyRealDevice = destroyWithClient;
    m_Worker->SetDevice(device);
    if (device == nullptr)
    {
        m_Renderer = kGfxRendererNull;
        m_MaxBufferedFrames = 1;
        m_NeedsFrameSync = false;
        return;
    }
    m_Renderer = device->GetRenderer();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    m_NeedsFrameSync = device->NeedsFrameSync();
    // From here on, translating a back-buffer record gives the device's own surface.
    static_cast<ClientSurfaceRecord*>(m_BackBufferColor)->realSurface = device->GetBackBufferColorSurface();
    static_cast<ClientSurfaceRecord*>(m_BackBufferDepth)->realSurface = device->GetBackBufferDepthSurface();
}

// Sizes change only for surfaces with the dynamic-scale flag, and fractions round up: 1001 at a
// scale of 0.5 is 500.5 and becomes 501. A positive size and scale therefore never give 0.
int32_t GfxDeviceClient::ScaleTargetSize(const RenderSurfaceBase& surface, int32_t size, float scale)
{
    if ((surface.flags & kSurfaceDynamicScale) == 0)
        return size;
    return int32_t(std::ceil(float(size) * scale));
}

namespace
{
// Overwrites the real surface with a description taken from a client record, then repairs the two
// fields that mean something else on the real side. Returns null while the record has no real
// surface.
RenderSurfaceBase* CopyIntoRealSurface(GfxDeviceClient::ClientSurfaceRecord& record, const RenderSurfaceBase& description)
{
    RenderSurfaceBase* real = record.realSurface;
    if (real == nullptr)
        return nullptr;
    *real = description;
    // The copy brought the client flag along. Left set, GetRealSurface would cast this plain
    // surface to a ClientSurfaceRecord and read past its end.
    real->isClientRecord = false;
    // The description names the client's resolve surface, which the real device must not be given.
    real->resolveSurface = GfxDeviceClient::GetRealSurface(description.resolveSurface);
    return real;
}
}

// Describes the real surface from the record as it is now, which suits a direct call on the
// calling thread.
RenderSurfaceBase* GfxDeviceClient::PrepareRealSurface(ClientSurfaceRecord& record)
{
    return CopyIntoRealSurface(record, record);
}

// Takes the description that travelled with the command, because the client may have changed its
// record since the command was written.
RenderSurfaceBase* GfxDeviceClient::PrepareQueuedRealSurface(ClientSurfaceRecord& record, const RenderSurfaceBase& queued)
{
    return CopyIntoRealSurface(record, queued);
}

namespace
{
// Picks the surface the real device should bind for one entry; an entry that is null or has no
// real surface yet gives the back buffer.
RenderSurfaceBase* RealTarget(RenderSurfaceBase* entry, RenderSurfaceBase* backBuffer)
{
    RenderSurfaceBase* real = GfxDeviceClient::GetRealSurface(entry);
    if (real == nullptr)
        return backBuffer;
    // The client may have set another resolve surface since the real one was described, so it is
    // translated again here. An entry that is already real needs no change.
    if (real != entry)
        real->resolveSurface = GfxDeviceClient::GetRealSurface(entry->resolveSurface);
    return real;
}
}

// Rewrites the setup in place, so a caller that still needs the client's surfaces must pass a
// copy. Colour entries at or past colorCount stay as they are.
void GfxDeviceClient::TranslateTargets(GfxDevice& realDevice, GfxRenderTargetSetup& setup)
{
    for (int32_t i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        setup.color[i] = RealTarget(setup.color[i], realDevice.GetBackBufferColorSurface());
    setup.depth = RealTarget(setup.depth, realDevice.GetBackBufferDepthSurface());
}

// Null and surfaces without the client flag come back unchanged, so translating twice does no
// harm. The result for a client record can be null while its real surface has not been made.
RenderSurfaceBase* GfxDeviceClient::GetRealSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr || !surface->isClientRecord)
        return surface;
    return static_cast<ClientSurfaceRecord*>(surface)->realSurface;
}

// The label passed here must be used again when the record is deleted: back buffers use
// kMemGfxDevice, allocated surfaces kMemGfxThread. The client flag is what makes GetRealSurface's
// cast valid.
GfxDeviceClient::ClientSurfaceRecord* GfxDeviceClient::MakeSurfaceRecord(bool color, MemLabelId label)
{
    ClientSurfaceRecord* record = NewObjectWithLabel<ClientSurfaceRecord>(label);
    record->width = record->height = 0;
    record->depth = 0;
    record->samples = 1;
    record->dimension = 2;
    record->colorSurface = color;
    record->isClientRecord = true;
    return record;
}

void GfxDeviceClient::ResetMatrices()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    m_BuiltinParams.matrices[kBuiltinMatrixProjection].SetIdentity();
    m_BuiltinParams.matrices[kBuiltinMatrixView].SetIdentity();
    m_BuiltinParams.matrices[kBuiltinMatrixViewProjection].SetIdentity();
    m_BuiltinParams.changed = 1;
    // World and view are both identity now, so their product is too and needs no update.
    m_WorldViewDirty = false;
}

// For commands without items. It goes through m_Writer, so during a recording the command lands in
// the list.
void GfxDeviceClient::WriteCommandAndPublish(GfxCommand command)
{
    m_Writer.WriteCommand(command);
    m_Writer.Publish();
}

// Writes to the ring with its own writer, even during a recording: a command put into the list
// would not run yet, and the wait would not end. It needs a ring, so callers use it in threaded
// operation.
void GfxDeviceClient::SendAndWait(GfxCommand command)
{
    GfxCommandWriter mainStream(m_Stream);
    mainStream.WriteCommand(command);
    mainStream.Publish();
    m_Worker->commandDone.Wait();
}

// Redirects the writer and the tracked state to the recording context. One list can be recorded at
// a time; a second call logs an error and changes nothing.
bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth != 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "BeginRecording: a display list is being recorded already");
        return false;
    }
    RecordContext& recording = m_Contexts[1];
    // The recording starts with the stages active now, so IsShaderActive gives the same answer as
    // before. This must precede the switch of m_Context below.
    std::copy(m_Context->stageActive, m_Context->stageActive + kShaderStageCount, recording.stageActive);
    recording.shadersSet = false;
    recording.stencilRef = 0;
    recording.notRecordable = false;
    m_RecordingDepth = 1;
    m_IsRecording = true;
    m_Context = &recording;
    m_Writer.SetStream(recording.stream);
    // Turned on even without a render thread, or calls would reach the real device instead of the
    // list.
    m_Serialize = true;
    return true;
}

// Packs the recorded bytes, patch lists and state into a list, puts the client back on its normal
// stream and performs the list once. On failure *out stays null.
bool GfxDeviceClient::EndRecording(ThreadedDisplayList** out)
{
    *out = nullptr;
    if (m_RecordingDepth == 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "EndRecording: no display list is being recorded");
        return false;
    }
    RecordContext& recording = *m_Context;
    // The stream holds no total length, so this command marks where a replay has to stop.
    m_Writer.WriteCommand(kGfxCommandEndOfList);
    ThreadedDisplayList* list = NewObjectWithLabel<ThreadedDisplayList>(kMemGfxDevice);
    // Must come before ResetReadWrite below, which empties the stream for the next recording.
    list->Init(recording.stream->GetBuffer(), size_t(recording.stream->GetDataSize()), recording.patchLists);
    list->shadersSet = recording.shadersSet;
    std::copy(recording.stageActive, recording.stageActive + kShaderStageCount, list->stageActive);
    list->stencilRef = recording.stencilRef;
    // Read before the flag is cleared for the next recording.
    const bool recordable = !recording.notRecordable;
    recording.stream->ResetReadWrite();
    // Patches and totals describe positions in the stream that was just emptied, so both are reset
    // together.
    for (int32_t kind = 0; kind < kValuePatchKindCount; ++kind)
    {
        recording.patchLists.patches[kind].clear();
        recording.patchLists.totals[kind] = 0;
    }
    recording.notRecordable = recording.shadersSet = false;
    std::fill(recording.stageActive, recording.stageActive + kShaderStageCount, false);
    recording.stencilRef = 0;
    m_RecordingDepth = 0;
    m_IsRecording = false;
    m_Context = &m_Contexts[0];
    m_Writer.SetStream(m_Stream);
    // Returns to the mode from before the recording: a threaded client with an ownership count of
    // 1 goes back to direct calls, with a count of 0 to commands.
    m_Serialize = m_Threaded && m_ThreadOwnershipCount == 0;
    // What was recorded has not been performed yet; its values are the current ones already.
    PerformRecorded(*list);
    // The commands have taken effect either way; an unrecordable list is just not handed out for
    // reuse. The queued call holds its own reference, so releasing here does not take the list
    // from the render thread.
    if (!recordable)
    {
        list->Release();
        return false;
    }
    *out = list;
    return true;
}

// Runs a freshly recorded list once with the values it was recorded with, where CallDisplayList
// computes new ones from a property sheet.
void GfxDeviceClient::PerformRecorded(ThreadedDisplayList& list)
{
    if (m_Serialize)
    {
        // This reference belongs to the queued command, because the caller may release the list
        // before the render thread reaches it.
        list.Retain();
        m_Writer.WriteCommand(kGfxCommandCallDisplayList);
        m_Writer.WritePointer(&list);
        list.WriteRecordedValues(m_Writer);
        m_Writer.Publish();
    }
    else
    {
        m_Worker->ReplayDisplayList(list);
    }
    TakeListState(list);
}

// Runs a list again with current values. The patch values are worked out now, on the calling
// thread, because the properties and built-in parameters may change before the render thread
// replays it.
void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties)
{
    if (m_Serialize)
    {
        // A recorded call would drop the list's reference at every replay of the outer list.
        MarkNotRecordable();
        list.Retain();
        m_Writer.WriteCommand(kGfxCommandCallDisplayList);
        m_Writer.WritePointer(&list);
        list.WritePatchValues(m_Writer, properties, m_BuiltinParams);
        m_Writer.Publish();
    }
    else
    {
        // No other thread is replaying the list in this mode, so the values go straight into its
        // commands.
        list.PatchInPlace(properties, m_BuiltinParams);
        m_Worker->ReplayDisplayList(list);
    }
    TakeListState(list);
}

// Brings the client's state in line with what the list leaves behind. A list that set no shaders
// leaves the active stages alone. During an outer recording the changes land in that recording's
// context.
void GfxDeviceClient::TakeListState(const ThreadedDisplayList& list)
{
    if (list.shadersSet)
        std::copy(list.stageActive, list.stageActive + kShaderStageCount, m_Context->stageActive);
    SetStencilRef(list.stencilRef);
}

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    ResetMatrices();
    if (!m_Serialize)
        return m_RealDevice->InvalidateState();
    // Not published here, like many state commands: the next command that publishes, such as a
    // draw, makes it visible, which saves waking the reader for each state change.
    m_Writer.WriteCommand(kGfxCommandInvalidateState);
}

void GfxDeviceClient::RestoreState(const GfxDeviceState& state)
{
    // The real device holds its own copy of the common state the client sends it: what the record
    // changes goes there through the setters first, then the record replaces the client's copy.
    SetSinglePassStereo(state.singlePassStereoMode);
    SetStereoActiveEyes(state.activeStereoEyes);
    SetInvertProjectionMatrix(state.invertProjection);
    // Unlike SetInvertProjectionMatrix, these setters send without comparing, so the test here
    // avoids needless commands. It needs the client's old values, hence the base call comes last.
    if (state.userWindingFlip != m_UserWindingFlip)
        SetUserWindingFlip(state.userWindingFlip);
    if (state.cullModeOverride != m_CullModeOverride)
        SetCullModeOverride(state.cullModeOverride);
    if (state.globalDepthBias != m_GlobalDepthBias || state.globalSlopeDepthBias != m_GlobalSlopeDepthBias)
        SetGlobalDepthBias(state.globalDepthBias, state.globalSlopeDepthBias);
    GfxDevice::RestoreState(state);
}

void GfxDeviceClient::CopyStateFrom(GfxDevice& other)
{
    // Copying from itself would change no state but would still forget the bound targets below.
    if (&other == this)
        return;
    GfxDevice::CopyStateFrom(other);
    // The targets bound now are not the other device's.
    std::fill(m_ActiveColorSurfaces, m_ActiveColorSurfaces + kMaxColorRenderTargets, nullptr);
    m_ActiveDepthSurface = nullptr;
    m_ActiveColorCount = 0;
    // Goes through the setter so that the real device gets the value as well as the client's copy.
    SetSRGBWrite(other.GetSRGBWrite());
}

int32_t GfxDeviceClient::GetDeviceLevel()
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDeviceLevel() : 0;
}

void GfxDeviceClient::SetMaxBufferedFrames(int32_t frames)
{
    m_MaxBufferedFrames = frames;
    if (!m_Serialize)
        return m_RealDevice->SetMaxBufferedFrames(frames);
    m_Writer.WriteCommand(kGfxCommandSetMaxBufferedFrames);
    m_Writer.WriteU32(uint32_t(frames));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // While frame statistics run, usageMark follows each target: 1 after a clear, 2 after a draw,
    // 3 once a used target is replaced, 0 again for the back buffers at present. A clear of depth
    // alone leaves the colour marks as they were.
    if (m_FrameStats.active)
    {
        for (int32_t i = 0; i < kMaxColorRenderTargets && (clearFlags & kGfxClearColor) != 0; ++i)
            if (m_ActiveColorSurfaces[i] != nullptr)
                m_ActiveColorSurfaces[i]->usageMark = 1;
        if (m_ActiveDepthSurface != nullptr && (clearFlags & (kGfxClearDepth | kGfxClearStencil)) != 0)
            m_ActiveDepthSurface->usageMark = 1;
    }
    if (!m_Serialize)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    m_Writer.WriteCommand(kGfxCommandClear);
    m_Writer.WriteRecord(GfxCmdClear{ clearFlags, { color.r, color.g, color.b, color.a }, depth, stencil });
    m_Writer.Publish();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // An unchanged value is dropped on the strength of the client's copy, so that copy and the
    // real device's must be changed together.
    if (enable == m_InvertProjection)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(enable);
    m_Writer.WriteCommand(kGfxCommandSetInvertProjectionMatrix);
    m_Writer.WriteU32(enable);
}

// Returns the address of a client record, cast to the real state's type, as an opaque handle; the
// setters unwrap it with RealStateOf. Handles and queued commands point into the map, so its
// records must keep their addresses while more states are added.
template<class Desc, class Real>
const Real* GfxDeviceClient::CreateState(StateMap<Desc, Real>& map, const Desc& desc, GfxCommand command, const Real* (GfxDevice::*create)(const Desc&))
{
    // Equal descriptions share one record, so asking again gives the same handle and sends no
    // command.
    auto found = map.find(desc);
    if (found != map.end())
        return reinterpret_cast<const Real*>(&found->second);
    // The record goes into the map with a null real state first, because the command needs its
    // final address.
    ClientStateRecord<Desc, Real>& record = map.emplace(desc, ClientStateRecord<Desc, Real>{ desc, nullptr }).first->second;
    if (m_Serialize)
    {
        m_Writer.WriteCommand(command);
        // The render thread gets the record itself. The handle returned below is usable at once in
        // later commands, as those are read after this one.
        m_Writer.WritePointer(&record);
        m_Writer.Publish();
    }
    else
    {
        record.realState = (m_RealDevice->*create)(desc);
    }
    return reinterpret_cast<const Real*>(&record);
}

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const BlendStateDesc& desc)
{
    return CreateState(m_BlendStates, desc, kGfxCommandCreateBlendState, &GfxDevice::CreateBlendState);
}

const DeviceDepthState* GfxDeviceClient::CreateDepthState(const DepthStateDesc& desc)
{
    return CreateState(m_DepthStates, desc, kGfxCommandCreateDepthState, &GfxDevice::CreateDepthState);
}

const DeviceStencilState* GfxDeviceClient::CreateStencilState(const StencilStateDesc& desc)
{
    return CreateState(m_StencilStates, desc, kGfxCommandCreateStencilState, &GfxDevice::CreateStencilState);
}

const DeviceRasterState* GfxDeviceClient::CreateRasterState(const RasterStateDesc& desc)
{
    return CreateState(m_RasterStates, desc, kGfxCommandCreateRasterState, &GfxDevice::CreateRasterState);
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    // A direct call needs the real state out of the record. The serialized path sends the handle
    // as it is, because the real state may not exist yet when this thread writes the command.
    if (!m_Serialize)
        return m_RealDevice->SetBlendState(RealStateOf<ClientStateRecord<BlendStateDesc, DeviceBlendState>>(state));
    m_Writer.WriteCommand(kGfxCommandSetBlendState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serialize)
        return m_RealDevice->SetRasterState(RealStateOf<ClientStateRecord<RasterStateDesc, DeviceRasterState>>(state));
    m_Writer.WriteCommand(kGfxCommandSetRasterState);
    m_Writer.WritePointer(state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serialize)
        return m_RealDevice->SetDepthState(RealStateOf<ClientStateRecord<DepthStateDesc, DeviceDepthState>>(state));
    m_Writer.WriteCommand(kGfxCommandSetDepthState);
    m_Writer.WritePointer(state);
}

// Sends nothing: it updates the client's value and the current context, from which EndRecording
// stores the value in the list.
void GfxDeviceClient::SetStencilRef(int32_t stencilRef)
{
    m_StencilRef = stencilRef;
    m_Context->stencilRef = stencilRef;
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    if (!m_Serialize)
        return m_RealDevice->SetStencilState(RealStateOf<ClientStateRecord<StencilStateDesc, DeviceStencilState>>(state), stencilRef);
    m_Writer.WriteCommand(kGfxCommandSetStencilState);
    m_Writer.WritePointer(state);
    m_Writer.WriteU32(uint32_t(stencilRef));
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    m_Writer.WriteCommand(kGfxCommandSetSRGBWrite);
    m_Writer.WriteU32(enable);
}

void GfxDeviceClient::SetUserWindingFlip(bool flip)
{
    m_UserWindingFlip = flip;
    m_StateChanged = true;
    if (!m_Serialize)
        return m_RealDevice->SetUserWindingFlip(flip);
    m_Writer.WriteCommand(kGfxCommandSetUserWindingFlip);
    m_Writer.WriteU32(flip);
}

void GfxDeviceClient::SetCullModeOverride(int32_t cullMode)
{
    m_CullModeOverride = cullMode;
    m_StateChanged = true;
    if (!m_Serialize)
        return m_RealDevice->SetCullModeOverride(cullMode);
    m_Writer.WriteCommand(kGfxCommandSetCullModeOverride);
    m_Writer.WriteU32(uint32_t(cullMode));
}

void GfxDeviceClient::SetWireframe(bool enable)
{
    m_Wireframe = enable;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(enable);
    m_Writer.WriteCommand(kGfxCommandSetWireframe);
    m_Writer.WriteU32(enable);
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    if (!m_Serialize)
        return m_RealDevice->SetWorldMatrix(matrix);
    m_Writer.WriteCommand(kGfxCommandSetWorldMatrix);
    // The matrix is copied into the stream, so the caller may change its own as soon as this
    // returns.
    m_Writer.WriteRecord(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(matrix);
    m_Writer.WriteCommand(kGfxCommandSetViewMatrix);
    m_Writer.WriteRecord(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(matrix);
    m_Writer.WriteCommand(kGfxCommandSetProjectionMatrix);
    m_Writer.WriteRecord(matrix);
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (!m_Serialize)
        return m_RealDevice->UpdateViewProjectionMatrix();
    m_Writer.WriteCommand(kGfxCommandUpdateViewProjectionMatrix);
}

void GfxDeviceClient::SetTransformWindingFlip(bool flip)
{
    if (!m_Serialize)
        return m_RealDevice->SetTransformWindingFlip(flip);
    m_Writer.WriteCommand(kGfxCommandSetTransformWindingFlip);
    // The flag still takes a whole 4-byte item, so the position stays a multiple of 4.
    m_Writer.WriteU8(flip);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(rect);
    m_Writer.WriteCommand(kGfxCommandSetViewport);
    m_Writer.WriteRecord(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    m_ScissorState = 1;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(rect);
    m_Writer.WriteCommand(kGfxCommandSetScissorRect);
    m_Writer.WriteRecord(rect);
}

void GfxDeviceClient::DisableScissor()
{
    // The state alone is cleared; the last rectangle stays stored.
    m_ScissorState = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    m_Writer.WriteCommand(kGfxCommandDisableScissor);
}

void GfxDeviceClient::SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextures(shaderStage, count, textures);
    m_Writer.WriteCommand(kGfxCommandSetTextures);
    // The count goes first because the reader computes the array's length from it. The array is
    // copied, so the caller's memory is free again on return.
    m_Writer.WriteRecord(GfxCmdTextures{ uint32_t(shaderStage), count });
    m_Writer.WriteArray(textures, size_t(count) * sizeof(GfxTextureParam), 4);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureParams(texture, params);
    m_Writer.WriteCommand(kGfxCommandSetTextureParams);
    m_Writer.WriteRecord(GfxCmdTextureParams{ texture, params });
    m_Writer.Publish();
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (!m_Serialize)
        return m_RealDevice->SetShaderPropertiesCopied(properties);
    // The sheet travels in its flat form, written straight into the stream.
    const size_t size = properties.GetBlobSize();
    m_Writer.WriteCommand(kGfxCommandSetShaderPropertiesCopied);
    m_Writer.WriteP64(size);
    // The place is reserved in multiples of 4, so a blob of 10 bytes takes 12, while the size item
    // before it holds the exact 10. Writing the blob here saves a temporary copy.
    if (void* destination = m_Writer.Reserve((size + 3) & ~size_t(3), 4))
        properties.WriteBlob(static_cast<uint8_t*>(destination));
}

// Behaves like an ordinary call although the render thread does the work: it queues a request,
// sends a command and waits for the result.
GpuProgram* GfxDeviceClient::CreateGpuProgram(int32_t type, const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params)
{
    // Tests m_Threaded rather than m_Serialize, so an active recording does not divert the
    // creation. A thread that owns the real device must do the work itself.
    if (!m_Threaded || IsRealGfxDeviceThreadOwner())
        return m_RealDevice->CreateGpuProgram(type, source, params);
    // Made on the render thread, which serves the request when the command reaches it.
    GpuProgram* program = nullptr;
    // The request gets the addresses of the caller's parameters and of the local program, so this
    // function must not return before the request is done.
    GpuProgramRequest* request = QueueGpuProgramRequest(m_Worker->programRequests, type, source.data(), source.size(),
        reinterpret_cast<uintptr_t>(&params), &program);
    if (request == nullptr)
        return nullptr;
    // A separate writer on the ring keeps the command out of a recording, where nobody would serve
    // it and the wait below would hang.
    GfxCommandWriter mainStream(m_Stream);
    mainStream.WriteCommand(kGfxCommandCreateGpuProgram);
    mainStream.Publish();
    request->done.Wait();
    // After the wait the render thread has finished with the request and program holds the result,
    // which may be null.
    DeleteGpuProgramRequest(request);
    return program;
}

void GfxDeviceClient::MarkStagesSet(GpuProgram* const programs[kShaderStageCount])
{
    // A stage counts as active only with a program of its own kind; a combined program of
    // stage type 6 runs both the vertex and the fragment stage.
    bool* active = m_Context->stageActive;
    std::fill(active, active + kShaderStageCount, false);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        const GpuProgram* program = programs[stage];
        if (program == nullptr)
            continue;
        // A stage 6 program in slot 1 marks stages 1 and 2. A stage 2 program in slot 1 matches
        // neither test and marks nothing.
        if (program->stage == kCombinedProgramStage)
            active[1] = active[2] = true;
        else if (program->stage == stage)
            active[stage] = true;
    }
    m_Context->shadersSet = true;
}

// Sends the pointers of every stage in one record, nulls included. The reader needs the nulls:
// sizes and values follow just for stages with a program, in stage order.
void GfxDeviceClient::WriteShaderPrograms(GpuProgram* const programs[kShaderStageCount], GpuProgramParameters* const parameters[kShaderStageCount])
{
    struct Programs
    {
        uint64_t programs[kShaderStageCount];
        uint64_t parameters[kShaderStageCount];
    } record;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        record.programs[stage] = reinterpret_cast<uintptr_t>(programs[stage]);
        record.parameters[stage] = reinterpret_cast<uintptr_t>(parameters[stage]);
    }
    m_Writer.WriteCommand(kGfxCommandSetShadersMainThread);
    m_Writer.WriteRecord(record);
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const programs[kShaderStageCount], const ShaderPropertySheet* properties, const ShaderPropertySheet* globals)
{
    MarkStagesSet(programs);
    // The sheets are passed on as pointers rather than written out as values, so the call goes
    // through WithRealDevice instead of becoming a command.
    WithRealDevice([&](GfxDevice& device) { device.SetShadersMainThread(programs, properties, globals); });
}

// Has three routes: a real device that is not threadable gets the sheets themselves, a threadable
// one called directly gets prepared values, and in serialized mode each stage's values follow the
// command.
void GfxDeviceClient::SetShadersFromSheets(GpuProgram* const programs[kShaderStageCount], GpuProgramParameters* const parameters[kShaderStageCount],
    const ShaderPropertySheet* properties, const ShaderPropertySheet* globals)
{
    if (!m_Serialize && !m_RealDevice->IsThreadable())
    {
        MarkStagesSet(programs);
        m_RealDevice->SetShadersMainThread(programs, properties, globals);
        return m_RealDevice->ClearTransformChanged();
    }
    if (!m_Serialize)
    {
        // Every stage's values go into one blob before any offset becomes a pointer.
        dynamic_array<uint8_t> values(kMemTempAlloc);
        size_t offsets[kShaderStageCount] = {};
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            // Offsets are kept instead of pointers because values may move as it grows. If stage 1
            // has 32 bytes and stage 2 has 16, their offsets are 0 and 32 and the total is 48.
            offsets[stage] = values.size();
            if (programs[stage] != nullptr && parameters[stage] != nullptr)
                parameters[stage]->PrepareValuesForStage(properties, globals, values, 0, nullptr, nullptr);
        }
        // SetShadersPrepared marks the active stages itself, so this route does not.
        return SetShadersPrepared(programs, parameters, values.data(), offsets, values.size());
    }
    MarkStagesSet(programs);
    WriteShaderPrograms(programs, parameters);
    const bool recording = m_RecordingDepth != 0;
    dynamic_array<uint8_t> values(kMemTempAlloc);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        // Here each stage is sent on its own, so the buffer is emptied and reused instead of
        // collecting all stages.
        values.clear();
        bool missingTexture = false;
        // The values follow their 4-byte size item in the recording; patches address them there.
        const uint64_t base = recording ? uint64_t(m_Writer.GetStream()->GetDataSize()) + 4 : 0;
        // Patch lists are filled just while recording, since a list can be replayed with new
        // values. With 200 bytes recorded so far, the size item lies at 200 and patch positions
        // start from 204.
        if (parameters[stage] != nullptr)
            parameters[stage]->PrepareValuesForStage(properties, globals, values, base, recording ? &m_Context->patchLists : nullptr, &missingTexture);
        // A recording with a missing texture is still performed once, but EndRecording will not
        // hand it out for reuse.
        if (recording && missingTexture)
            m_Context->notRecordable = true;
        // The size is written even when it is 0, as for a program without parameters; the reader
        // expects one for each stage that has a program.
        m_Writer.WriteU32(uint32_t(values.size()));
        m_Writer.WriteBytes(values.data(), values.size());
    }
    m_Writer.Publish();
    ClearTransformChanged();
}

// Sends values prepared earlier, with one offset per stage into a shared blob. In serialized mode
// the command has the same layout as the one from SetShadersFromSheets, so one reader serves both.
void GfxDeviceClient::SetShadersPrepared(GpuProgram* const programs[kShaderStageCount], GpuProgramParameters* const parameters[kShaderStageCount],
    const uint8_t* values, const size_t offsets[kShaderStageCount], size_t totalSize)
{
    MarkStagesSet(programs);
    if (!m_Serialize)
    {
        if (m_RealDevice->IsThreadable())
        {
            GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(*m_RealDevice);
            for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
                if (programs[stage] != nullptr)
                    threadable.SetShadersThreadable(programs[stage], parameters[stage], values + offsets[stage]);
        }
        m_RealDevice->ClearTransformChanged();
        return;
    }
    WriteShaderPrograms(programs, parameters);
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        // A stage's values run to the next used stage's offset, or to the blob's end.
        size_t end = totalSize;
        // With stages 1 and 2 in use, offsets of 0 and 32 and a total of 48, stage 1 gets 32 bytes
        // and stage 2 gets 16. Offsets of used stages must not fall as the stage number rises, or
        // the subtraction below wraps to a huge size.
        for (int32_t next = stage + 1; next < kShaderStageCount; ++next)
        {
            if (programs[next] != nullptr)
            {
                end = offsets[next];
                break;
            }
        }
        const size_t size = end - offsets[stage];
        m_Writer.WriteU32(uint32_t(size));
        m_Writer.WriteBytes(values + offsets[stage], size);
    }
    m_Writer.Publish();
    ClearTransformChanged();
}

// Answers from the current context, so during a recording it reports the stages set in that
// recording. A stage number out of range gives false.
bool GfxDeviceClient::IsShaderActive(int32_t shaderStage)
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_Context->stageActive[shaderStage];
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    // Replaying a list that holds this command would destroy the same program again.
    MarkNotRecordable();
    if (!m_Threaded || IsRealGfxDeviceThreadOwner())
        return m_RealDevice->DestroyGpuProgram(program);
    m_Writer.WriteCommand(kGfxCommandDestroyGpuProgram);
    m_Writer.WritePointer(program);
    m_Writer.Publish();
}

void GfxDeviceClient::SetConstantBufferData(uint64_t cbKey, const void* data, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->SetConstantBufferData(cbKey, data, size);
    // Null data is sent as size 0, and then no payload follows; the reader decides from this
    // number whether to expect one.
    const uint64_t sent = data != nullptr ? size : 0;
    m_Writer.WriteCommand(kGfxCommandSetConstantBufferData);
    m_Writer.WriteRecord(GfxCmdConstantBufferData{ cbKey, sent });
    if (sent != 0)
        m_Writer.WritePayload(data, sent, false);
    m_Writer.Publish();
}

GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc)
{
    // Buffers are made by the real device on the calling thread; only their contents travel.
    GfxBuffer* buffer = m_RealDevice->CreateBuffer(desc);
    // The record holds a write opened by BeginBufferWrite until EndBufferWrite sends it;
    // DeleteBuffer frees it.
    if (buffer != nullptr)
        buffer->clientData = NewObjectWithLabel<BufferWriteRecord>(kMemGfxThread);
    return buffer;
}

void GfxDeviceClient::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->InitializeBuffer(buffer, data, flags);
    m_Writer.WriteCommand(kGfxCommandInitializeBuffer);
    m_Writer.WritePointer(buffer);
    m_Writer.WriteU8(data != nullptr);
    m_Writer.WriteU32(flags);
    // Bit 0 of the flags sends the address instead of the bytes, and then the data must stay valid
    // until the render thread has used it. Otherwise it is copied and the caller may reuse it on
    // return.
    if (data != nullptr)
        m_Writer.WritePayload(data, buffer->desc.size, (flags & 1) != 0);
    m_Writer.Publish();
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateBuffer(buffer, data, flags);
    m_Writer.WriteCommand(kGfxCommandUpdateBuffer);
    m_Writer.WriteRecord(GfxCmdUpdateBuffer{ reinterpret_cast<uintptr_t>(buffer), flags, data != nullptr });
    // The size comes from the buffer's description, so data must hold the whole buffer and not
    // just the part that changed. Bit 0 of the flags again means by address.
    if (data != nullptr)
        m_Writer.WritePayload(data, buffer->desc.size, (flags & 1) != 0);
    m_Writer.Publish();
}

// In serialized mode the caller writes into temporary memory instead of the buffer, and
// EndBufferWrite sends it on. The record has room for one write, so a write must be ended before
// the next begins, and m_Serialize must not change in between.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!m_Serialize)
        return m_RealDevice->BeginBufferWrite(buffer, offset, size);
    BufferWriteRecord* record = static_cast<BufferWriteRecord*>(buffer->clientData);
    if (record == nullptr)
        return nullptr;
    // Offset 0 with size 0 asks for the whole buffer. Size 0 at another offset stays 0.
    if (offset == 0 && size == 0)
        size = buffer->desc.size;
    // At least one byte is allocated, so that an empty write still gets memory and EndBufferWrite
    // can tell it from no open write.
    record->memory = AllocateWithLabel(size != 0 ? size : 1, 32, kMemGfxThread, 0, __FILE__, __LINE__);
    record->offset = offset;
    record->size = size;
    return record->memory;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (!m_Serialize)
        return m_RealDevice->EndBufferWrite(buffer, bytesWritten);
    BufferWriteRecord* record = static_cast<BufferWriteRecord*>(buffer->clientData);
    // Without an open write there is nothing to send or free.
    if (record == nullptr || record->memory == nullptr)
        return;
    // An empty write sends no command, but its memory is still freed below.
    if (bytesWritten != 0)
    {
        m_Writer.WriteCommand(kGfxCommandEndBufferWrite);
        m_Writer.WriteRecord(GfxCmdEndBufferWrite{ reinterpret_cast<uintptr_t>(buffer), record->offset, bytesWritten });
        // Sent by value rather than by address, because the memory is freed right after this
        // block, before the render thread may have read the command.
        m_Writer.WritePayload(record->memory, bytesWritten, false);
        m_Writer.Publish();
    }
    FreeWithLabel(record->memory, kMemGfxThread);
    *record = BufferWriteRecord();
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The write record belongs to the client side, so it is freed here and not on the render
    // thread, together with the memory of a write that was never ended.
    if (BufferWriteRecord* record = static_cast<BufferWriteRecord*>(buffer->clientData))
    {
        if (record->memory != nullptr)
            FreeWithLabel(record->memory, kMemGfxThread);
        DeleteObjectWithLabel(record, kMemGfxThread);
        buffer->clientData = nullptr;
    }
    if (!m_Serialize)
        return m_RealDevice->DeleteBuffer(buffer);
    m_Writer.WriteCommand(kGfxCommandDeleteBuffer);
    m_Writer.WritePointer(buffer);
    m_Writer.Publish();
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    // The declaration caches take their own lock, so any thread may ask.
    return m_RealDevice->GetVertexDeclaration(channels);
}

GfxBuffer* GfxDeviceClient::GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount)
{
    return WithRealDevice([&](GfxDevice& device) { return device.GetDefaultVertexBuffer(kind, vertexCount); });
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
    const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    // Runs in both modes, before the paths part, so the targets' usage marks do not depend on
    // threading.
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
    m_Writer.WriteCommand(kGfxCommandDrawBuffers);
    m_Writer.WriteRecord(GfxCmdDrawBuffers{ reinterpret_cast<uintptr_t>(indexBuffer), uint32_t(indexSize), uint32_t(streamCount),
        uint32_t(rangeCount), 0, reinterpret_cast<uintptr_t>(declaration) });
    // The streams are aligned to 8, the ranges after them to 4. With the command id at 0, the
    // record lies at 8, two 16-byte streams start at 40 and the ranges at 72; the reader must
    // repeat these steps in the same order.
    m_Writer.WriteArray(streams, size_t(streamCount) * sizeof(VertexStreamSource), 8);
    m_Writer.WriteArray(ranges, size_t(rangeCount) * sizeof(DrawBuffersRange), 4);
    m_Writer.Publish();
}

void GfxDeviceClient::DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    m_Writer.WriteCommand(kGfxCommandDrawNullGeometry);
    m_Writer.WriteRecord(GfxCmdDrawNullGeometry{ topology, vertexCount, instanceCount });
    m_Writer.Publish();
}

// Null means that no subpass is active, which the target getters take as the sign to use the
// cached targets.
const RenderPassSetup::SubPass* GfxDeviceClient::GetActiveSubPass() const
{
    const int32_t current = GetCurrentSubPass();
    const RenderPassSetup& pass = GetRenderPass();
    if (current < 0 || current >= int32_t(pass.subPasses.size()))
        return nullptr;
    return &pass.subPasses[size_t(current)];
}

// An index out of range, such as -1 for a pass without depth, gives null.
RenderSurfaceBase* GfxDeviceClient::GetPassAttachmentSurface(int32_t attachment) const
{
    const RenderPassSetup& pass = GetRenderPass();
    if (attachment < 0 || attachment >= int32_t(pass.attachments.size()))
        return nullptr;
    return pass.attachments[size_t(attachment)].surface;
}

// Inside a render pass the pass state answers, outside it the cache of the bound targets.
RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int32_t index)
{
    // Inside a subpass an index past its colours gives null; it does not fall back to the cached
    // targets, which may belong to an earlier setup.
    if (const RenderPassSetup::SubPass* subPass = GetActiveSubPass())
        return index >= 0 && index < int32_t(subPass->colors.size()) ? GetPassAttachmentSurface(subPass->colors[size_t(index)]) : nullptr;
    if (index < 0 || index >= kMaxColorRenderTargets)
        return nullptr;
    return m_ActiveColorSurfaces[index];
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderDepthSurface()
{
    // Depth comes from the pass as a whole, while the colours are listed by each subpass.
    if (GetActiveSubPass() != nullptr)
        return GetPassAttachmentSurface(GetRenderPass().depthAttachment);
    return m_ActiveDepthSurface;
}

int32_t GfxDeviceClient::GetActiveRenderTargetCount()
{
    if (const RenderPassSetup::SubPass* subPass = GetActiveSubPass())
        return int32_t(subPass->colors.size());
    return m_ActiveColorCount;
}

namespace
{
// A size of the first colour target as drawn: the client record's, else its real record's,
// scaled when the surface follows the dynamic resolution.
int32_t ActiveTargetSize(const RenderSurfaceBase* color, int32_t RenderSurfaceBase::*size, float scale)
{
    // Without a colour target the size is 0, even if a depth target is bound.
    if (color == nullptr)
        return 0;
    int32_t value = color->*size;
    // The real record only when the client's has no size: the render thread may still be filling
    // a record it is making.
    if (value == 0)
    {
        const RenderSurfaceBase* real = GfxDeviceClient::GetRealSurface(const_cast<RenderSurfaceBase*>(color));
        if (real != nullptr)
            value = real->*size;
    }
    return GfxDeviceClient::ScaleTargetSize(*color, value, scale);
}
}

int32_t GfxDeviceClient::GetActiveRenderTargetWidth()
{
    return ActiveTargetSize(GetActiveRenderColorSurface(0), &RenderSurfaceBase::width, GetDynamicScaleSurfaceRegistry().GetWidthScale());
}

int32_t GfxDeviceClient::GetActiveRenderTargetHeight()
{
    return ActiveTargetSize(GetActiveRenderColorSurface(0), &RenderSurfaceBase::height, GetDynamicScaleSurfaceRegistry().GetHeightScale());
}

bool GfxDeviceClient::IsActiveRenderTargetBackBuffer()
{
    return IsBackBuffer(GetActiveRenderColorSurface(0));
}

// In serialized mode the record is returned before its real surface exists. Later commands can
// name it at once, because the render thread reads them after this one.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ClientSurfaceRecord* record = MakeSurfaceRecord(color, kMemGfxThread);
    if (!m_Serialize)
    {
        record->realSurface = m_RealDevice->AllocRenderSurface(color);
        return record;
    }
    m_Writer.WriteCommand(kGfxCommandAllocRenderSurface);
    m_Writer.WritePointer(record);
    m_Writer.WriteU8(color);
    m_Writer.Publish();
    return record;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr || !surface->isClientRecord)
        return;
    ClientSurfaceRecord* record = static_cast<ClientSurfaceRecord*>(surface);
    // The cached targets are written to by draws, clears and target changes, so a freed record
    // must not stay among them.
    for (ClientSurfaceRecord*& active : m_ActiveColorSurfaces)
        if (active == record)
            active = nullptr;
    if (m_ActiveDepthSurface == record)
        m_ActiveDepthSurface = nullptr;
    if (!m_Serialize)
    {
        // A direct call has no earlier commands to wait for, so the real surface and the record
        // can go at once.
        m_RealDevice->DeallocRenderSurface(record->realSurface);
        DeleteObjectWithLabel(record, kMemGfxThread);
        return;
    }
    // The render thread frees the record once no earlier command can still read it.
    m_Writer.WriteCommand(kGfxCommandDeallocRenderSurface);
    m_Writer.WritePointer(record);
    m_Writer.Publish();
}

// Serves colour and depth surfaces alike; the command and the flag passed in must agree, as the
// first is used when serializing and the second for direct calls.
bool GfxDeviceClient::CreateRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format, GfxCommand command, bool color)
{
    ClientSurfaceRecord* record = static_cast<ClientSurfaceRecord*>(surface);
    // Runs before the description is copied into the stream, so that the copy includes what this
    // call may change on the surface.
    m_RealDevice->EnsureResolveTextureID(surface);
    if (m_Serialize)
    {
        m_Writer.WriteCommand(command);
        m_Writer.WriteRecord(GfxCmdRenderSurfacePlatform{ uint32_t(format), 0, reinterpret_cast<uintptr_t>(record) });
        // The description is copied at this point, so later changes to the client record do not
        // affect this creation. The record's address goes ahead of it so that the real surface can
        // be found.
        m_Writer.WriteRecord(static_cast<const RenderSurfaceBase&>(*record));
        m_Writer.Publish();
        // Here true just means that the command was queued; the outcome is not known on this
        // thread.
        return true;
    }
    RenderSurfaceBase* real = PrepareRealSurface(*record);
    if (real == nullptr)
        return false;
    const bool created = color ? m_RealDevice->CreateColorRenderSurfacePlatform(real, format) : m_RealDevice->CreateDepthRenderSurfacePlatform(real, format);
    // The failure is noted on the client's record, since that is what the caller holds. The real
    // surface has its own copy of the flags.
    if (!created)
        record->flags |= kSurfaceCreateFailed;
    return created;
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    return CreateRenderSurfacePlatform(surface, format, kGfxCommandCreateColorRenderSurfacePlatform, true);
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    return CreateRenderSurfacePlatform(surface, depthFormat, kGfxCommandCreateDepthRenderSurfacePlatform, false);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (!m_Serialize)
        return m_RealDevice->DestroyRenderSurfacePlatform(GetRealSurface(surface));
    m_Writer.WriteCommand(kGfxCommandDestroyRenderSurfacePlatform);
    m_Writer.WritePointer(surface);
    m_Writer.Publish();
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int32_t width, int32_t height)
{
    return m_RealDevice->IsRenderTargetSizeSupported(width, height);
}

// Marks targets that were cleared or drawn to and are now being replaced. If two colours were
// bound and the new setup has one, slot 1 counts as replaced. Unused targets, with mark 0, stay at
// 0.
void GfxDeviceClient::MarkReplacedTargets(const GfxRenderTargetSetup& setup)
{
    for (int32_t i = 0; i < kMaxColorRenderTargets; ++i)
    {
        ClientSurfaceRecord* cached = m_ActiveColorSurfaces[i];
        const bool replaced = i >= setup.colorCount || cached != setup.color[i];
        if (cached != nullptr && replaced && cached->usageMark != 0)
            cached->usageMark = 3;
    }
    if (m_ActiveDepthSurface != nullptr && m_ActiveDepthSurface != setup.depth && m_ActiveDepthSurface->usageMark != 0)
        m_ActiveDepthSurface->usageMark = 3;
}

void GfxDeviceClient::CheckTargetDimensions(const GfxRenderTargetSetup& setup)
{
    const RenderSurfaceBase* color = setup.colorCount > 0 ? setup.color[0] : nullptr;
    const RenderSurfaceBase* depth = setup.depth;
    // Back buffers are exempt from the comparison, and without both a colour and a depth target
    // there is nothing to compare. A mismatch is logged and the targets are bound all the same.
    if (color == nullptr || color->backBuffer || depth == nullptr)
        return;
    if (color->width != depth->width || color->height != depth->height)
        LogFormatted(kLogModeError, 0, __LINE__, "Dimensions of color surface does not match dimensions of depth surface");
}

void GfxDeviceClient::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // Has to run before the cache is overwritten below, because it compares the old targets with
    // the new ones.
    if (m_FrameStats.active)
        MarkReplacedTargets(setup);
    // Slots past colorCount are set to null, so draws and clears do not mark targets from an
    // earlier setup. The cast requires the setup to hold client records.
    for (int32_t i = 0; i < kMaxColorRenderTargets; ++i)
        m_ActiveColorSurfaces[i] = i < setup.colorCount ? static_cast<ClientSurfaceRecord*>(setup.color[i]) : nullptr;
    m_ActiveDepthSurface = static_cast<ClientSurfaceRecord*>(setup.depth);
    m_ActiveColorCount = setup.colorCount;
    CheckTargetDimensions(setup);
    if (m_Serialize)
    {
        m_Writer.WriteCommand(kGfxCommandSetRenderTargetsImpl);
        // The setup travels with the client's surfaces, as their real ones may not exist yet when
        // the command is written.
        m_Writer.WriteRecord(setup);
        m_Writer.Publish();
        return;
    }
    // TranslateTargets rewrites its argument, and the caller's setup is const, so it works on a
    // copy.
    GfxRenderTargetSetup real = setup;
    TranslateTargets(*m_RealDevice, real);
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height,
    int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t storeValue)
{
    MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags, storeValue);
    m_Writer.WriteCommand(kGfxCommandUploadTexture2D);
    // The size goes ahead of the payload because the reader chooses between inline and chunked
    // form by it; bit 0 of uploadFlags selects the address form on both sides.
    m_Writer.WriteRecord(GfxCmdUploadTexture2D{ texture, uint32_t(dimension), uint32_t(size), uint32_t(width), uint32_t(height), uint32_t(format),
        uint32_t(mipCount), uploadFlags, uint32_t(storeValue) });
    m_Writer.WritePayload(data, size, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    m_Writer.WriteCommand(kGfxCommandDeleteTexture);
    m_Writer.WriteU32(texture.m_ID);
    m_Writer.Publish();
}

bool GfxDeviceClient::IsReadyForFrame()
{
    // With a render thread the answer is true without asking the device; BeginFrame does the
    // waiting there.
    return m_Threaded || m_RealDevice->IsReadyForFrame();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    m_StateChanged = true;
    if (m_Serialize)
    {
        // Holds the client until the render thread has signalled the pending present, so the
        // client cannot run further and further ahead.
        if (m_PresentPending)
        {
            m_Worker->presentDone.Wait();
            m_PresentPending = false;
        }
        m_Writer.WriteCommand(kGfxCommandBeginFrame);
    }
    else
    {
        m_RealDevice->BeginFrame();
    }
    // Read again each frame, since the value cached by SetRealDevice may have changed.
    m_NeedsFrameSync = m_RealDevice->NeedsFrameSync();
}

void GfxDeviceClient::EndFrame()
{
    // An EndFrame without a matching BeginFrame is ignored and sends nothing.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    m_StateChanged = true;
    if (!m_Serialize)
        return m_RealDevice->EndFrame();
    m_Writer.WriteCommand(kGfxCommandEndFrame);
}

// In serialized mode it leaves a present pending, which WaitForPresent or the next BeginFrame then
// waits for. An eye of -1 presents the whole frame.
void GfxDeviceClient::PresentFrameForEye(int32_t eye)
{
    static_cast<ClientSurfaceRecord*>(m_BackBufferColor)->usageMark = 0;
    static_cast<ClientSurfaceRecord*>(m_BackBufferDepth)->usageMark = 0;
    if (!m_Serialize)
        return eye == -1 ? m_RealDevice->PresentFrame() : m_RealDevice->PresentFrameForEye(eye);
    // Asks for one signal however many presents a frame has: with two eyes, the first command
    // carries 1 and the second 0. BeginFrame waits once, so a second signal would let a later wait
    // pass too early.
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    m_Writer.WriteCommand(kGfxCommandPresentFrameForEye);
    m_Writer.WriteRecord(GfxCmdPresent{ uint8_t(!wasPending), {}, eye, m_PresentCount });
    m_Writer.Publish();
}

bool GfxDeviceClient::WaitForPresent(uint32_t milliseconds)
{
    if (!m_Threaded || !m_PresentPending)
        return true;
    // On a timeout the present stays pending, so this or BeginFrame can wait again. On success the
    // flag is cleared, because the signal has been used up and another wait would not find it.
    if (!m_Worker->presentDone.WaitFor(milliseconds))
        return false;
    m_PresentPending = false;
    return true;
}

void GfxDeviceClient::BeginDynamicVBOFrame(uint32_t frame)
{
    if (!m_Threaded)
        return m_RealDevice->BeginDynamicVBOFrame(frame);
    m_Writer.WriteCommand(kGfxCommandBeginDynamicVBOFrame);
    m_Writer.WriteU32(frame);
    m_Writer.Publish();
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

void GfxDeviceClient::FlushCommands()
{
    if (!m_Serialize)
        return m_RealDevice->FlushCommands();
    WriteCommandAndPublish(kGfxCommandFlushCommands);
}

void GfxDeviceClient::FinishRendering()
{
    // A recording cannot hold a wait for the render thread, so the list is marked unusable for
    // replay and the call does nothing more.
    if (m_RecordingDepth != 0)
        return MarkNotRecordable();
    if (!m_Serialize)
        return m_RealDevice->FinishRendering();
    SendAndWait(kGfxCommandFinishRendering);
}

// Returns the fence's number without waiting, by counting along with the render thread. This
// relies on one increment for each command on both sides, with 0 skipped in the same way.
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    WriteCommandAndPublish(kGfxCommandInsertCPUFence);
    // 0 is what an unthreaded client returns, so after 0xFFFFFFFF the count goes on with 1.
    if (++m_LastCPUFence == 0)
        m_LastCPUFence = 1;
    return m_LastCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    if (!m_Threaded)
        return 0;
    // Predicts the number that the next InsertCPUFence will return, including the step over 0,
    // without sending a command.
    return m_LastCPUFence == 0xFFFFFFFFu ? 1 : m_LastCPUFence + 1;
}

// Waits in a loop because a wake-up may belong to an earlier fence; the counter is checked again
// after each one.
void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right when the numbers wrap. With 1 as the last fence,
    // 0xFFFFFFFF gives -2 and counts as older; with 10 as the last, 12 gives 2 and is refused,
    // because waiting for a fence not yet inserted would not end.
    if (int32_t(fence - m_LastCPUFence) > 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "CPU fence is invalid or very old!");
        return;
    }
    // The counter may be read before the render thread's signal; it is atomic for that.
    while (int32_t(fence - m_Worker->GetFenceCounter()) > 0)
        m_Worker->fenceReached.Wait();
}

// Lets this thread call the real device directly. Calls nest: the first takes the device, further
// ones just raise the count.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (m_ThreadOwnershipCount++ >= 1)
        return;
    // The render thread has to work through its queue and let go of the device before this thread
    // takes it, so the wait comes before the acquire.
    SendAndWait(kGfxCommandAcquireThreadOwnership);
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner(GetCurrentThreadID());
    // Calls go direct from now on, unless a recording is open, which still has to capture them.
    m_Serialize = m_RecordingDepth != 0;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded)
        return;
    // After two acquires the first release lowers the count from 2 to 1 and returns; the second
    // lowers it to 0 and hands the device back.
    if (m_ThreadOwnershipCount-- > 1)
        return;
    // This thread lets go of the device first, and then the render thread is told to take it; the
    // other way round, both would hold it.
    m_RealDevice->ReleaseThreadOwnership();
    m_Serialize = true;
    SendAndWait(kGfxCommandReleaseThreadOwnership);
}

// Marks the bound targets as drawn to, which replaces the mark 1 of an earlier clear. Without
// frame statistics the marks are not kept up.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!m_FrameStats.active)
        return;
    for (ClientSurfaceRecord* color : m_ActiveColorSurfaces)
        if (color != nullptr)
            color->usageMark = 2;
    if (m_ActiveDepthSurface != nullptr)
        m_ActiveDepthSurface->usageMark = 2;
}

bool GfxDeviceClient::IsPresentSupported()
{
    return m_RealDevice->IsPresentSupported();
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    // Takes a reference to the real device, so SetRealDevice must have supplied one before this is
    // called.
    return NewObjectWithLabel<ThreadedDynamicVBO>(m_MemLabel, *this, *m_RealDevice);
}
