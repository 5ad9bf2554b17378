#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class AtomicQueue;
struct GfxAsyncReadbackData;
class GfxDevice;
class GfxCommandReader;
class Thread;
class ThreadedDisplayList;
class ThreadedStreamBuffer;

// The render thread "VorelGfxDeviceWorker": reads the threaded client's command stream and
// performs each command, in order, on the real device, storing the real objects into the
// client's records and signalling the semaphores the client waits on. Without a thread it
// exists only to be driven by hand (tests).
class GfxDeviceWorker
{
public:
    explicit GfxDeviceWorker(ThreadedStreamBuffer* mainStream);
    // Joins the thread when there is one and gives the real device back to the calling thread.
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Reads and performs commands until one ends the run, publishing the consumed total after
    // every 64th command. Under Metal each command runs in its own autorelease pool.
    virtual void Run(ThreadedStreamBuffer* stream);
    virtual void ReportUnhandledCommand(int32_t id);
    virtual int32_t GetThreadAffinity() const { return -1; }
    virtual int32_t GetThreadPriority() const { return 5; }
    // One command, through the reader its id has in the command list; an id without one is
    // reported. True when the command ends the run.
    bool RunCommand(GfxCommandReader& reader);
    // Performs a list's recorded commands up to its end marker, here and now.
    void ReplayDisplayList(ThreadedDisplayList& list);

    // Gives the real device to a new render thread (256 KB temporary block, priority 5) and
    // returns once the thread holds it. The device is set before.
    void StartThread();
    void SetDevice(GfxDevice* device) { m_Device = device; }
    GfxDevice* GetDevice() const { return m_Device; }
    bool HasThread() const { return m_Thread != nullptr; }
    const Thread* GetThread() const { return m_Thread; }
    int32_t GetLastCommand() const { return m_LastCommand; }
    // Read by the client's fence wait while this thread passes fences: the store releases what
    // the commands before the fence did.
    uint32_t GetFenceCounter() const { return m_FenceCounter.load(std::memory_order_acquire); }
    // Tests: start the fence count elsewhere.
    void SetFenceCounter(uint32_t value) { m_FenceCounter.store(value, std::memory_order_release); }

    Semaphore presentDone;    // after a present whose record asks for it
    Semaphore fenceReached;   // once per CPU fence
    Semaphore commandDone;    // once per command whose writer waits
    AtomicQueue* programRequests;   // GPU programs other threads want made here
    // The real device's statistics as of the last SynchronizeStats, for the client to copy.
    Mutex statsMutex;
    GfxDeviceStats statsCopy;

private:
    // A client's chunk record and the real chunk made for it.
    struct ChunkPair
    {
        DynamicVBOChunkHandle client;
        DynamicVBOChunkHandle real;
    };
    enum { kChunkPairCount = 16 };

    static void* ThreadEntry(void* worker);
    // The readers of GfxCommandList.inc, each in the file of its family: one reads its command's
    // items and performs the command on the real device.
#define VOREL_GFX_COMMAND(name, id, family, writer, reader) void reader(GfxCommandReader&);
#include "Runtime/GfxDevice/threaded/GfxCommandList.inc"
#undef VOREL_GFX_COMMAND
    // Bodies that two readers share, told apart by the flag.
    void CreateRenderSurfacePlatform(GfxCommandReader& reader, bool color);
    void RunPluginTextureUpdate(GfxCommandReader& reader, bool fromEvent);
    void RunComputeConstantBufferCells(GfxCommandReader& reader, bool create);
    void RunGPUEvent(GfxCommandReader& reader, bool begin);
    // Deletes a client readback record (a ThreadedAsyncReadbackData) and the real device's record
    // behind it; nothing for null.
    void DeleteClientReadbackData(GfxAsyncReadbackData* data);

    ChunkPair m_ChunkPairs[kChunkPairCount];   // the client's latest chunk records, for their draws
    uint32_t m_NextChunkPair = 0;
    // The chunk of the real device's outstanding dynamic-geometry job: the device keeps its
    // address until the job is finished, so it cannot stay in the ring.
    DynamicVBOChunkHandle m_GeometryJobChunk;
    dynamic_array<void*> m_ComputeHandles{ kMemGfxThread };   // 8-aligned copies of the handle arrays of a resource update; kept for reuse
    dynamic_array<uint8_t> m_PayloadScratch;   // a chunked payload; freed after its command
    int32_t m_LastCommand = 0;
    GfxDevice* m_Device = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_MainStream;
    std::atomic<uint32_t> m_FenceCounter { 0 };  // the last fence passed; skips 0 when it wraps
};
