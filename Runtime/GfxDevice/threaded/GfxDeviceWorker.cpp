/*
 * Performs the client's queued graphics commands on the real device, on a thread of its own.
 * StartThread hands the device over, ThreadEntry takes it, and Run then has RunCommand read an id
 * and call the matching reader until a command ends the run. A reader must consume exactly the
 * items its command was written with, because the next id is read where it stops. Results go back
 * through pointers carried in the commands, and a waiting client is woken by a semaphore. Pointers
 * into the stream hold only until the consumed total is published, so readers publish after the
 * device call that uses them.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "Platform/Metal/AutoreleasePool.h"
#include "PlatformDependent/iPhonePlayer/Display/GpuProgramRequests.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The publish interval bounds how long the bytes of small commands stay counted as unread, since
// readers such as the matrix ones do not publish for themselves.
enum : int32_t
{
    kPublishEveryCommands = 64,
    kWorkerTempBlockSize = 256 * 1024,
};

typedef GfxDeviceClient::ClientSurfaceRecord ClientSurface;

// The device whose programs the render thread is making; creation functions take no context.
thread_local GfxDevice* t_ProgramDevice = nullptr;

// Callback for ServeGpuProgramRequests, valid only while RunCreateGpuProgram has t_ProgramDevice
// set. A non-zero argument is the address of the requester's parameters, which the device then
// works on directly, so they must outlive the request. With 0 a local set stands in and is dropped
// on return.
GpuProgram* CreateProgramOnWorkerDevice(int32_t kind, const dynamic_array<uint8_t>& bytes, uint64_t argument)
{
    GpuProgramCreationParams own;
    GpuProgramCreationParams& params = argument != 0 ? *reinterpret_cast<GpuProgramCreationParams*>(uintptr_t(argument)) : own;
    return t_ProgramDevice->CreateGpuProgram(kind, bytes, params);
}

// Each record pairs the description the client filled in with the device object made from it here.
// Commands carry the record's address, so a state can be queued for use before its real object
// exists.
typedef GfxDeviceClient::ClientStateRecord<BlendStateDesc, DeviceBlendState> BlendRecord;
typedef GfxDeviceClient::ClientStateRecord<DepthStateDesc, DeviceDepthState> DepthRecord;
typedef GfxDeviceClient::ClientStateRecord<StencilStateDesc, DeviceStencilState> StencilRecord;
typedef GfxDeviceClient::ClientStateRecord<RasterStateDesc, DeviceRasterState> RasterRecord;

// The listed ids, for the span of the dispatch table.
constexpr uint32_t kCommandIds[] = {
#define VOREL_GFX_COMMAND(name, id, family, writer, reader) id,
#include "Runtime/GfxDevice/threaded/GfxCommandList.inc"
#undef VOREL_GFX_COMMAND
};
// The dispatch table is indexed by id less this value. Were the listed ids 100, 101 and 105, the
// first would be 100 and the span 6, with the slots of 102 to 104 left null.
constexpr uint32_t kFirstCommand = *std::min_element(std::begin(kCommandIds), std::end(kCommandIds));
constexpr uint32_t kCommandSpan = *std::max_element(std::begin(kCommandIds), std::end(kCommandIds)) - kFirstCommand + 1;

// Sorting a copy brings equal ids side by side, where adjacent_find sees them. Without this check
// the later of two rows with one id would silently take over the earlier one's slot in the
// dispatch table.
constexpr bool CommandIdsAreDistinct()
{
    std::array<uint32_t, std::size(kCommandIds)> ids = std::to_array(kCommandIds);
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}
static_assert(CommandIdsAreDistinct(), "two rows of GfxCommandList.inc share an id");
}

// The device stays null until SetDevice, which has to come before StartThread. The request queue
// is made and destroyed under the same label, kMemThread.
GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* mainStream)
    : programRequests(CreateAtomicQueue(kMemThread))
    , m_PayloadScratch(kMemTempAlloc)
    , m_MainStream(mainStream)
{
    // What the client copies before the render thread has synchronised once: a fresh device's.
    statsCopy.InitMemoryStats();
}

// Run returns only on a quit or end-of-list command, so one must reach the thread for the join to
// finish. Only after the join does the calling thread take the device, since until then the render
// thread may be using it. Without a thread there is no ownership to take back, and just the
// request queue is freed.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->Join(true);
        DeleteObjectWithLabel(m_Thread, kMemThread);
        m_Thread = nullptr;
        SetRealGfxDeviceThreadOwner(GetCurrentThreadID());
        if (m_Device != nullptr)
        {
            m_Device->AcquireThreadOwnership();
            // The device must not keep the address of this worker's chunk record.
            m_Device->FinishGeometryJobs();
        }
    }
    DestroyAtomicQueue(programRequests, kMemThread);
}

// Needs m_Device set, as it is used unchecked. The caller lets go of the device before the thread
// starts, so that ThreadEntry can take it. The wait consumes the one commandDone signal that
// ThreadEntry gives.
void GfxDeviceWorker::StartThread()
{
    m_Thread = NewObjectWithLabel<Thread>(kMemThread);
    m_Thread->m_Name = "VorelGfxDeviceWorker";
    m_Thread->m_TempAllocatorBlockSize = kWorkerTempBlockSize;
    m_Device->ReleaseThreadOwnership();
    m_Thread->SetPriority(GetThreadPriority());
    m_Thread->Start(ThreadEntry, this, 0, GetThreadAffinity());
    // Until the render thread holds the device, the calling thread would still pass as its owner.
    commandDone.Wait();
}

// Takes the device and records this thread as its owner before signalling, so StartThread's caller
// resumes with the handover complete. The return value carries nothing.
void* GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(data);
    worker.m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner(GetCurrentThreadID());
    // The cast to GfxThreadableDevice is valid only for a device that answers true here.
    if (worker.m_Device->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker.m_Device)->AfterDeviceCreated(true);
    // Set before Run makes the first read, so even the reader's first sleep on an empty stream
    // goes through the hook.
    worker.m_MainStream->SetReaderSleepHook(GfxDeviceClient::RenderThreadWaitHook);
    worker.commandDone.Signal();
    worker.Run(worker.m_MainStream);
    return nullptr;
}

// Commands run strictly one after another, so a reader that blocks holds up everything queued
// behind it.
void GfxDeviceWorker::Run(ThreadedStreamBuffer* stream)
{
    GfxCommandReader reader(stream);
    // Asked once for the whole run. A worker driven by hand may have no device, and then runs
    // without pools.
    const bool autoreleasePools = m_Device != nullptr && m_Device->GetRenderer() == kGfxRendererMetal;
    int32_t sincePublish = 0;
    for (;;)
    {
        // A pool for each command frees the objects it autoreleased before the next one starts.
        // One pool around the loop would hold them until the thread ended.
        const size_t pool = autoreleasePools ? AutoreleasePoolPush() : 0;
        const bool done = RunCommand(reader);
        if (autoreleasePools)
            AutoreleasePoolPop(pool);
        // The pool is popped before this return, so push and pop stay paired on the last command
        // too. Nothing is left to publish, since the readers of both ending commands have done so.
        if (done)
            return;
        // In a run of 130 commands this publishes after the 64th and the 128th, whether or not the
        // readers published in between.
        if (++sincePublish == kPublishEveryCommands)
        {
            sincePublish = 0;
            reader.Publish();
        }
    }
}

// Works on the list's bytes in place, so the caller must hold the list until this returns. The
// recorded commands go through RunCommand like those of the ring, but with a reader of their own,
// so what they consume and publish does not move the ring's reader.
void GfxDeviceWorker::ReplayDisplayList(ThreadedDisplayList& list)
{
    const dynamic_array<uint8_t>& bytes = list.GetRecordedBytes();
    ThreadedStreamBuffer recorded(bytes.data(), int32_t(bytes.size()));
    // The loop below must run the command before it looks at m_LastCommand, which RunCommand sets.
    // Tested first, a list replayed while the value is still 0 would be skipped whole.
    GfxCommandReader reader(&recorded);
    // Past the bytes the read-only stream answers 0, an unknown id that ends the replay too.
    while (!RunCommand(reader) && m_LastCommand != 0)
    {
    }
}

// RunCommand notes an id only after its reader returns, so m_LastCommand is still the command
// before the unknown one. That helps to find a reader that took more or fewer items than were
// written.
void GfxDeviceWorker::ReportUnhandledCommand(int32_t id)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Gfx command not handled: %d (Last command: %d)", id, m_LastCommand);
}

// Runs on whichever thread calls it: the render thread through Run, or a test by hand. It is
// entered again from within itself when a display list is replayed.
bool GfxDeviceWorker::RunCommand(GfxCommandReader& reader)
{
    // Each command's reader at its id less the first; free ids stay null.
    static constexpr auto kReaders = [] {
        // Built at compile time from the command list, so a new row there is dispatched without a
        // change here, provided its reader is defined.
        std::array<void (GfxDeviceWorker::*)(GfxCommandReader&), kCommandSpan> readers{};
#define VOREL_GFX_COMMAND(name, id, family, writer, reader) readers[id - kFirstCommand] = &GfxDeviceWorker::reader;
#include "Runtime/GfxDevice/threaded/GfxCommandList.inc"
#undef VOREL_GFX_COMMAND
        return readers;
    }();
    const uint32_t id = reader.ReadU32();
    // With a first id of 100, id 99 gives 4294967295, which fails the span test. One comparison
    // thus refuses ids on both sides of the range.
    const uint32_t index = id - kFirstCommand;   // wraps past the span for ids below the first
    if (index < kCommandSpan && kReaders[index] != nullptr)
        (this->*kReaders[index])(reader);
    else
        ReportUnhandledCommand(int32_t(id));
    // Quit's reader has noted it already, before waking the client.
    if (id == kGfxCommandQuit)
        return true;
    // Written after the reader, so a report made meanwhile names the previous command. After a
    // replayed list it also replaces the list's last id with that of the calling command.
    m_LastCommand = int32_t(id);
    return id == kGfxCommandEndOfList;
}

// The render thread's side of the core commands: state objects, matrices, targets, textures,
// buffers, draws, frames, fences, display lists, thread ownership and GPU programs.

void GfxDeviceWorker::RunInvalidateState(GfxCommandReader&)
{
    m_Device->InvalidateState();
}

void GfxDeviceWorker::RunSetMaxBufferedFrames(GfxCommandReader& reader)
{
    m_Device->SetMaxBufferedFrames(int32_t(reader.ReadU32()));
}

// The record is used in place in the stream, so the space is given back only after the device has
// cleared.
void GfxDeviceWorker::RunClear(GfxCommandReader& reader)
{
    const GfxCmdClear& clear = reader.ReadRecord<GfxCmdClear>();
    const ColorRGBAf color(clear.color[0], clear.color[1], clear.color[2], clear.color[3]);
    m_Device->Clear(clear.clearFlags, color, clear.depth, clear.stencil);
    reader.Publish();
}

// The flag travels as a full 32-bit word, and any non-zero value counts as true.
void GfxDeviceWorker::RunSetUserWindingFlip(GfxCommandReader& reader)
{
    m_Device->SetUserWindingFlip(reader.ReadU32() != 0);
}

void GfxDeviceWorker::RunSetCullModeOverride(GfxCommandReader& reader)
{
    m_Device->SetCullModeOverride(int32_t(reader.ReadU32()));
}

void GfxDeviceWorker::RunSetInvertProjectionMatrix(GfxCommandReader& reader)
{
    m_Device->SetInvertProjectionMatrix(reader.ReadU32() != 0);
}

// The four state creators work alike: the device object is stored in the client's record before
// the command counts as consumed. Commands further on in the stream find it there, because they
// run after this one.
void GfxDeviceWorker::RunCreateBlendState(GfxCommandReader& reader)
{
    auto* record = reader.ReadPointer<BlendRecord>();
    record->realState = m_Device->CreateBlendState(record->desc);
    reader.Publish();
}

void GfxDeviceWorker::RunCreateDepthState(GfxCommandReader& reader)
{
    auto* record = reader.ReadPointer<DepthRecord>();
    record->realState = m_Device->CreateDepthState(record->desc);
    reader.Publish();
}

void GfxDeviceWorker::RunCreateStencilState(GfxCommandReader& reader)
{
    auto* record = reader.ReadPointer<StencilRecord>();
    record->realState = m_Device->CreateStencilState(record->desc);
    reader.Publish();
}

void GfxDeviceWorker::RunCreateRasterState(GfxCommandReader& reader)
{
    auto* record = reader.ReadPointer<RasterRecord>();
    record->realState = m_Device->CreateRasterState(record->desc);
    reader.Publish();
}

// The record is resolved to the device object here and not when the command is queued, because
// only by now has the creating command ahead of it in the stream run.
void GfxDeviceWorker::RunSetBlendState(GfxCommandReader& reader)
{
    m_Device->SetBlendState(GfxDeviceClient::RealStateOf<BlendRecord>(reader.ReadPointer<void>()));
}

void GfxDeviceWorker::RunSetDepthState(GfxCommandReader& reader)
{
    m_Device->SetDepthState(GfxDeviceClient::RealStateOf<DepthRecord>(reader.ReadPointer<void>()));
}

void GfxDeviceWorker::RunSetStencilState(GfxCommandReader& reader)
{
    // Pointer and reference value are read in separate statements because C++ leaves the
    // evaluation order of function arguments open. Two reads inside one call could come in either
    // order.
    const void* record = reader.ReadPointer<void>();
    const int32_t stencilRef = int32_t(reader.ReadU32());
    m_Device->SetStencilState(GfxDeviceClient::RealStateOf<StencilRecord>(record), stencilRef);
}

void GfxDeviceWorker::RunSetRasterState(GfxCommandReader& reader)
{
    m_Device->SetRasterState(GfxDeviceClient::RealStateOf<RasterRecord>(reader.ReadPointer<void>()));
}

void GfxDeviceWorker::RunSetSRGBWrite(GfxCommandReader& reader)
{
    m_Device->SetSRGBWrite(reader.ReadU32() != 0);
}

// Like the other matrix setters it passes the matrix straight from the stream and leaves
// publishing to the count in Run.
void GfxDeviceWorker::RunSetWorldMatrix(GfxCommandReader& reader)
{
    m_Device->SetWorldMatrix(reader.ReadRecord<Matrix4x4f>());
}

void GfxDeviceWorker::RunSetViewMatrix(GfxCommandReader& reader)
{
    m_Device->SetViewMatrix(reader.ReadRecord<Matrix4x4f>());
}

void GfxDeviceWorker::RunSetProjectionMatrix(GfxCommandReader& reader)
{
    m_Device->SetProjectionMatrix(reader.ReadRecord<Matrix4x4f>());
}

void GfxDeviceWorker::RunUpdateViewProjectionMatrix(GfxCommandReader&)
{
    m_Device->UpdateViewProjectionMatrix();
}

void GfxDeviceWorker::RunSetTransformWindingFlip(GfxCommandReader& reader)
{
    // A single byte, where the user's winding flip takes four. The width must match what the
    // writer puts down, or each item after it is read from the wrong place.
    m_Device->SetTransformWindingFlip(reader.ReadU8() != 0);
}

void GfxDeviceWorker::RunSetViewport(GfxCommandReader& reader)
{
    m_Device->SetViewport(reader.ReadRecord<RectInt>());
}

void GfxDeviceWorker::RunSetScissorRect(GfxCommandReader& reader)
{
    m_Device->SetScissorRect(reader.ReadRecord<RectInt>());
}

void GfxDeviceWorker::RunDisableScissor(GfxCommandReader&)
{
    m_Device->DisableScissor();
}

// The array follows the header and is handed over without a copy, so the device has to take what
// it needs during the call.
void GfxDeviceWorker::RunSetTextures(GfxCommandReader& reader)
{
    const GfxCmdTextures header = reader.ReadRecord<GfxCmdTextures>();
    const void* textures = reader.ReadArray(size_t(header.count) * sizeof(GfxTextureParam), 4);
    m_Device->SetTextures(int32_t(header.stage), header.count, static_cast<const GfxTextureParam*>(textures));
}

void GfxDeviceWorker::RunSetTextureParams(GfxCommandReader& reader)
{
    const GfxCmdTextureParams& record = reader.ReadRecord<GfxCmdTextureParams>();
    m_Device->SetTextureParams(record.texture, record.params);
    reader.Publish();
}

// The blob's size comes first and its bytes are consumed before they are parsed. A malformed sheet
// is therefore only logged, the device keeps its properties, and the next command is still read
// from the right place.
void GfxDeviceWorker::RunSetShaderPropertiesCopied(GfxCommandReader& reader)
{
    const uint64_t size = reader.ReadP64();
    const uint8_t* blob = static_cast<const uint8_t*>(reader.ReadBytes(size));
    ShaderPropertySheet sheet(kMemTempAlloc);
    if (sheet.ReadBlobView(blob, size))
        m_Device->SetShaderPropertiesCopied(sheet);
    else
        LogFormatted(kLogModeError, 0, __LINE__, "SetShaderPropertiesCopied: malformed property sheet of %llu bytes", (unsigned long long)size);
}

// A size of 0 means that no payload item follows, and the device gets null. The data may lie in
// m_PayloadScratch, so ReleasePayload comes after the device call.
void GfxDeviceWorker::RunSetConstantBufferData(GfxCommandReader& reader)
{
    const GfxCmdConstantBufferData header = reader.ReadRecord<GfxCmdConstantBufferData>();
    const void* data = header.size != 0 ? reader.ReadPayload(header.size, false, m_PayloadScratch) : nullptr;
    m_Device->SetConstantBufferData(header.cbKey, data, header.size);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunCreateColorRenderSurfacePlatform(GfxCommandReader& reader)
{
    CreateRenderSurfacePlatform(reader, true);
}

void GfxDeviceWorker::RunCreateDepthRenderSurfacePlatform(GfxCommandReader& reader)
{
    CreateRenderSurfacePlatform(reader, false);
}

// Ends only the platform side of the surface. The client's record and the device's own stay until
// RunDeallocRenderSurface.
void GfxDeviceWorker::RunDestroyRenderSurfacePlatform(GfxCommandReader& reader)
{
    m_Device->DestroyRenderSurfacePlatform(GfxDeviceClient::GetRealSurface(reader.ReadPointer<RenderSurfaceBase>()));
    reader.Publish();
}

void GfxDeviceWorker::RunUploadTexture2D(GfxCommandReader& reader)
{
    const GfxCmdUploadTexture2D upload = reader.ReadRecord<GfxCmdUploadTexture2D>();
    // Bit 0 of the flags goes to ReadPayload, while the device gets the whole word: flags of 5
    // pass true here and 5 below.
    const void* data = reader.ReadPayload(upload.size, (upload.uploadFlags & 1) != 0, m_PayloadScratch);
    m_Device->UploadTexture2D(upload.texture, int32_t(upload.dimension), static_cast<const uint8_t*>(data), upload.size, int32_t(upload.width),
        int32_t(upload.height), int32_t(upload.format), int32_t(upload.mipCount), upload.uploadFlags, int32_t(upload.storeValue));
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunDeleteTexture(GfxCommandReader& reader)
{
    m_Device->DeleteTexture(TextureID{ reader.ReadU32() });
    reader.Publish();
}

void GfxDeviceWorker::RunBeginFrame(GfxCommandReader&)
{
    m_Device->BeginFrame();
}

void GfxDeviceWorker::RunEndFrame(GfxCommandReader&)
{
    m_Device->EndFrame();
}

// An eye of -1 asks for the ordinary present, while other values go on to the device as the eye to
// present.
void GfxDeviceWorker::RunPresentFrameForEye(GfxCommandReader& reader)
{
    const GfxCmdPresent present = reader.ReadRecord<GfxCmdPresent>();
    if (present.eye == -1)
        m_Device->PresentFrame();
    else
        m_Device->PresentFrameForEye(present.eye);
    // Signalled only when bit 0 is set, and after the present itself. A signal that nobody waits
    // for would stay counted and let a later wait through too soon.
    if ((present.noPresentPending & 1) != 0)
        presentDone.Signal();
    reader.Publish();
}

void GfxDeviceWorker::RunFlushCommands(GfxCommandReader& reader)
{
    m_Device->FlushCommands();
    reader.Publish();
}

// The device finishes first, then the total is published, then the client is woken. A woken client
// thus finds the rendering done and this command's space returned.
void GfxDeviceWorker::RunFinishRendering(GfxCommandReader& reader)
{
    m_Device->FinishRendering();
    reader.Publish();
    commandDone.Signal();
}

// The count goes up by one for each fence, and 4294967295 is followed by 1, so that 0 is left to
// mean that no fence has passed. The release store makes the work of earlier commands visible to a
// thread that reads the count through GetFenceCounter. Signalling last means that a woken waiter
// finds the new value.
void GfxDeviceWorker::RunInsertCPUFence(GfxCommandReader& reader)
{
    // Only this thread writes the counter.
    uint32_t next = m_FenceCounter.load(std::memory_order_relaxed) + 1;
    if (next == 0)
        next = 1;
    m_FenceCounter.store(next, std::memory_order_release);
    reader.Publish();
    fenceReached.Signal();
}

void GfxDeviceWorker::RunSetWireframe(GfxCommandReader& reader)
{
    m_Device->SetWireframe(reader.ReadU32() != 0);
}

// The last command noted before the client is woken: it may destroy the worker then.
void GfxDeviceWorker::RunQuit(GfxCommandReader& reader)
{
    // Published before the signal, because the stream must not be needed any more once the client
    // goes on.
    reader.Publish();
    m_LastCommand = int32_t(kGfxCommandQuit);
    commandDone.Signal();
}

// The payload's length is not in the command but taken from the buffer's description, so the
// writer must have sent exactly desc.size bytes. Without data no payload item follows and the
// device gets null.
void GfxDeviceWorker::RunInitializeBuffer(GfxCommandReader& reader)
{
    GfxBuffer* buffer = reader.ReadPointer<GfxBuffer>();
    const bool hasData = reader.ReadU8() != 0;
    const uint32_t flags = reader.ReadU32();
    const void* data = hasData ? reader.ReadPayload(buffer->desc.size, (flags & 1) != 0, m_PayloadScratch) : nullptr;
    m_Device->InitializeBuffer(buffer, data, flags);
    reader.ReleasePayload(m_PayloadScratch);
}

// Same payload rule as in RunInitializeBuffer, except that the pointer, the data flag and the
// other flags arrive together in one header.
void GfxDeviceWorker::RunUpdateBuffer(GfxCommandReader& reader)
{
    const GfxCmdUpdateBuffer header = reader.ReadRecord<GfxCmdUpdateBuffer>();
    GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(uintptr_t(header.buffer));
    const void* data = header.hasData != 0 ? reader.ReadPayload(buffer->desc.size, (header.flags & 1) != 0, m_PayloadScratch) : nullptr;
    m_Device->UpdateBuffer(buffer, data, header.flags);
    reader.ReleasePayload(m_PayloadScratch);
}

void GfxDeviceWorker::RunDeleteBuffer(GfxCommandReader& reader)
{
    m_Device->DeleteBuffer(reader.ReadPointer<GfxBuffer>());
    reader.Publish();
}

// The two arrays follow the header in this order, with alignments of 8 and 4 that must match the
// writer's padding. The device reads both in place, hence the publish after the draw.
void GfxDeviceWorker::RunDrawBuffers(GfxCommandReader& reader)
{
    const GfxCmdDrawBuffers header = reader.ReadRecord<GfxCmdDrawBuffers>();
    const void* streams = reader.ReadArray(size_t(header.streamCount) * sizeof(VertexStreamSource), 8);
    const void* ranges = reader.ReadArray(size_t(header.rangeCount) * sizeof(DrawBuffersRange), 4);
    m_Device->DrawBuffers(reinterpret_cast<GfxBuffer*>(uintptr_t(header.indexBuffer)), int32_t(header.indexSize),
        static_cast<const VertexStreamSource*>(streams), int32_t(header.streamCount), static_cast<const DrawBuffersRange*>(ranges),
        int32_t(header.rangeCount), reinterpret_cast<VertexDeclaration*>(uintptr_t(header.declaration)));
    reader.Publish();
}

void GfxDeviceWorker::RunBeginDynamicVBOFrame(GfxCommandReader& reader)
{
    m_Device->BeginDynamicVBOFrame(reader.ReadU32());
    reader.Publish();
}

// The patch values stand in the ring right behind the list's address, so they are read with the
// calling reader before the replay. Release comes after it, since the replay reads the list's own
// bytes.
void GfxDeviceWorker::RunCallDisplayList(GfxCommandReader& reader)
{
    ThreadedDisplayList* list = reader.ReadPointer<ThreadedDisplayList>();
    list->ReadPatchValues(reader);
    ReplayDisplayList(*list);
    list->Release();
    reader.Publish();
}

// Has nothing to perform: RunCommand ends the run by the id alone.
void GfxDeviceWorker::RunEndOfList(GfxCommandReader& reader)
{
    reader.Publish();
}

// The device's surface is stored in the client's record, where later commands that name the record
// find it.
void GfxDeviceWorker::RunAllocRenderSurface(GfxCommandReader& reader)
{
    ClientSurface* record = reader.ReadPointer<ClientSurface>();
    const bool color = reader.ReadU8() != 0;
    record->realSurface = m_Device->AllocRenderSurface(color);
    reader.Publish();
}

// The client's record is deleted here and not by the client, because commands queued earlier may
// still point to it. By now they have all run.
void GfxDeviceWorker::RunDeallocRenderSurface(GfxCommandReader& reader)
{
    ClientSurface* record = reader.ReadPointer<ClientSurface>();
    m_Device->DeallocRenderSurface(record->realSurface);
    DeleteObjectWithLabel(record, kMemGfxThread);
    reader.Publish();
}

// The name is told from the client's side: the client lets go, so this thread takes the device. It
// does so before the signal, and a client waiting on commandDone goes on with the handover
// complete.
void GfxDeviceWorker::RunReleaseThreadOwnership(GfxCommandReader& reader)
{
    m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner(GetCurrentThreadID());
    reader.Publish();
    commandDone.Signal();
}

// The reverse handover: the device is let go before the signal, so the woken client can take it.
// The owner's id is not set here, since in this class the side that takes the device records
// itself.
void GfxDeviceWorker::RunAcquireThreadOwnership(GfxCommandReader& reader)
{
    m_Device->ReleaseThreadOwnership();
    reader.Publish();
    commandDone.Signal();
}

// The command carries no items, as what to make stands in programRequests. The callback has no
// context parameter, so the device reaches it through t_ProgramDevice, which is cleared again once
// the requests are served.
void GfxDeviceWorker::RunCreateGpuProgram(GfxCommandReader& reader)
{
    t_ProgramDevice = m_Device;
    ServeGpuProgramRequests(programRequests, CreateProgramOnWorkerDevice);
    t_ProgramDevice = nullptr;
    reader.Publish();
}

void GfxDeviceWorker::RunDestroyGpuProgram(GfxCommandReader& reader)
{
    m_Device->DestroyGpuProgram(reader.ReadPointer<GpuProgram>());
    reader.Publish();
}

void GfxDeviceWorker::RunDrawNullGeometry(GfxCommandReader& reader)
{
    const GfxCmdDrawNullGeometry draw = reader.ReadRecord<GfxCmdDrawNullGeometry>();
    m_Device->DrawNullGeometry(draw.topology, draw.vertexCount, draw.instanceCount);
    reader.Publish();
}

// Performs a whole buffer write at once, from the client's bytes: begin, copy and end on the real
// device.
void GfxDeviceWorker::RunEndBufferWrite(GfxCommandReader& reader)
{
    const GfxCmdEndBufferWrite header = reader.ReadRecord<GfxCmdEndBufferWrite>();
    GfxBuffer* buffer = reinterpret_cast<GfxBuffer*>(uintptr_t(header.buffer));
    // Read before the range is checked, so that a refused write still leaves the reader at the
    // next command.
    const void* data = reader.ReadPayload(header.bytesWritten, false, m_PayloadScratch);
    const uint64_t bufferSize = buffer->desc.size;
    // For a buffer of 256 bytes, offset 200 with 56 bytes just fits, while 100 bytes would end at
    // 300 and are refused. The tests of offset and size alone are for values so large that their
    // sum wraps to a small number.
    if (bufferSize < header.offset + header.bytesWritten || bufferSize < header.offset || bufferSize < header.bytesWritten)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Illegal offset/size in BeginBufferWrite()");
    }
    else if (void* destination = m_Device->BeginBufferWrite(buffer, header.offset, header.bytesWritten))
    {
        // Reached only with a non-null destination, so EndBufferWrite is never called for a write
        // that did not begin.
        memcpy(destination, data, header.bytesWritten);
        m_Device->EndBufferWrite(buffer, header.bytesWritten);
    }
    reader.ReleasePayload(m_PayloadScratch);
}

// Taken as a copy because TranslateTargets changes the setup, putting the real device's targets in
// place of the client's before the device sees it.
void GfxDeviceWorker::RunSetRenderTargetsImpl(GfxCommandReader& reader)
{
    GfxRenderTargetSetup setup = reader.ReadRecord<GfxRenderTargetSetup>();
    GfxDeviceClient::TranslateTargets(*m_Device, setup);
    m_Device->SetRenderTargets(setup);
    reader.Publish();
}

// The command carries the surface's description by value as well as the client record's address,
// so creation goes by the state at queuing time even if the client has changed its record since.
// Both items are consumed even when no real surface comes back and nothing is created.
void GfxDeviceWorker::CreateRenderSurfacePlatform(GfxCommandReader& reader, bool color)
{
    const GfxCmdRenderSurfacePlatform record = reader.ReadRecord<GfxCmdRenderSurfacePlatform>();
    const RenderSurfaceBase queued = reader.ReadRecord<RenderSurfaceBase>();
    ClientSurface* client = reinterpret_cast<ClientSurface*>(uintptr_t(record.surface));
    if (RenderSurfaceBase* real = GfxDeviceClient::PrepareQueuedRealSurface(*client, queued))
    {
        const bool created = color ? m_Device->CreateColorRenderSurfacePlatform(real, int32_t(record.format))
                                   : m_Device->CreateDepthRenderSurfacePlatform(real, int32_t(record.format));
        // Only the real record is marked: the client's flags are the client's (the dynamic-scale
        // registry follows them), and its call answered already.
        if (!created)
            real->flags |= kSurfaceCreateFailed;
    }
    reader.Publish();
}

// Applies the programs of all stages in one command. The parameter values stay in the stream and
// are passed by address, so the publish waits until the last stage is set.
void GfxDeviceWorker::RunSetShadersMainThread(GfxCommandReader& reader)
{
    struct Programs
    {
        uint64_t programs[kShaderStageCount];
        uint64_t parameters[kShaderStageCount];
    };
    // Two arrays of 8-byte addresses make 16 bytes per stage, so 96 bytes means six stages. A
    // change of the stage count changes the record's layout and stops here.
    static_assert(sizeof(Programs) == 96);
    const Programs record = reader.ReadRecord<Programs>();
    const uint8_t* values[kShaderStageCount] = {};
    // Size and bytes follow only for stages that have a program. With programs in stages 0 and 4,
    // two pairs are read, and the other entries of values stay null.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (record.programs[stage] == 0)
            continue;
        const uint32_t size = reader.ReadU32();
        values[stage] = static_cast<const uint8_t*>(reader.ReadBytes(size));
    }
    // Tested only after all the values are read, so a device that is not threadable skips the
    // programs without leaving their bytes in the stream.
    if (m_Device->IsThreadable())
    {
        GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(*m_Device);
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            if (record.programs[stage] != 0)
                threadable.SetShadersThreadable(reinterpret_cast<GpuProgram*>(uintptr_t(record.programs[stage])),
                    reinterpret_cast<GpuProgramParameters*>(uintptr_t(record.parameters[stage])), values[stage]);
        }
    }
    m_Device->ClearTransformChanged();
    reader.Publish();
}

namespace
{
// Compares only the two identifying words. The buffer addresses in a handle take no part, so a
// match does not depend on them.
bool SameChunk(const DynamicVBOChunkHandle& a, const DynamicVBOChunkHandle& b)
{
    return a.chunkId == b.chunkId && a.frameWord == b.frameWord;
}
}

// Gets a chunk from the real dynamic buffer and lets the stream write the client's vertices and
// indices straight into it. The client's handle is then paired with the real one, for
// RunDrawDynamicChunk to find.
void GfxDeviceWorker::RunReleaseDynamicChunk(GfxCommandReader& reader)
{
    const GfxCmdReleaseDynamicChunk record = reader.ReadRecord<GfxCmdReleaseDynamicChunk>();
    ThreadedStreamBuffer& stream = *reader.GetStream();
    DynamicVBO* vbo = m_Device->IsValidState() ? m_Device->GetDynamicVBO() : nullptr;
    // Starts as the client's handle and is filled in by GetChunk. Its addresses are used only when
    // stored is true.
    DynamicVBOChunkHandle chunk = record.chunk;
    const bool stored = vbo != nullptr
        && vbo->GetChunk(record.vertexStride, record.vertexCount, record.indexSize, record.indexCount, int32_t(record.topology), &chunk);
    // Without a chunk the bytes are still read, to give their ring space back.
    stream.ReadChunked(stored ? chunk.vbPtr : nullptr, int32_t(record.vertexCount * record.vertexStride), false, 4, kGfxStreamChunkSize);
    // The index bytes are read only when there are indices, and after the vertices, as they stand
    // in the stream.
    if (record.indexCount != 0)
        stream.ReadChunked(stored ? chunk.ibPtr : nullptr, int32_t(record.indexCount * record.indexSize), false, 4, kGfxStreamChunkSize);
    if (stored)
    {
        vbo->ReleaseChunk(chunk, record.vertexCount, record.indexCount);
        // The pairs form a ring of 16: with the counter at 18 the pair goes to slot 2, over the
        // one stored 16 chunks before. A draw therefore has to come before 16 further chunks are
        // stored. The counter may wrap freely, as 16 divides 2 to the 32nd.
        m_ChunkPairs[m_NextChunkPair++ % kChunkPairCount] = ChunkPair{ record.chunk, chunk };
    }
    reader.Publish();
}

// Translates the client's chunk handle into the real one and draws from it. The ranges are read
// before the device's state is tested, so a skipped draw still consumes its whole command.
void GfxDeviceWorker::RunDrawDynamicChunk(GfxCommandReader& reader)
{
    const GfxCmdDrawDynamicChunk record = reader.ReadRecord<GfxCmdDrawDynamicChunk>();
    const DrawBuffersRange* ranges = static_cast<const DrawBuffersRange*>(reader.ReadArray(size_t(record.rangeCount) * sizeof(DrawBuffersRange), 4));
    if (m_Device->IsValidState())
    {
        // Stays the client's own handle when none of the 16 pairs matches.
        DynamicVBOChunkHandle chunk = record.chunk;
        // The newest pair first: a client handle may be used again within its frame.
        for (uint32_t age = 1; age <= kChunkPairCount; ++age)
        {
            // With the counter at 19 the search visits slots 2, 1, 0, 15 and so on down to 3. The
            // subtraction is unsigned, so at a counter of 0 it wraps and still gives slot 15.
            const ChunkPair& pair = m_ChunkPairs[(m_NextChunkPair - age) % kChunkPairCount];
            if (SameChunk(pair.client, record.chunk))
            {
                chunk = pair.real;
                break;
            }
        }
        if (DynamicVBO* vbo = m_Device->GetDynamicVBO())
            vbo->DrawChunk(chunk, reinterpret_cast<VertexDeclaration*>(uintptr_t(record.declaration)), record.rangeCount != 0 ? ranges : nullptr,
                int32_t(record.rangeCount), record.vertexStride);
    }
    reader.Publish();
}
