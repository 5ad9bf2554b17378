#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"

class AtomicStack;
struct GfxAsyncReadbackData;
struct GfxGPUFenceRecord;

// One pending piece of GPU work (a readback or a fence) that the pool watches until the device
// reports it done. The node lives in the pool between uses; its version grows by one each time
// the work completes, so a holder that kept the version it was given can tell.
struct AsyncGPUReadbackRequest
{
    AtomicNode link;                          // first: listed on the pool's stacks through it
    GfxAsyncReadbackData* data = nullptr;     // the device's record; null until attached
    std::atomic<int32_t> refCount { 0 };
    std::atomic<uint32_t> version { 1 };

    // Drops one reference; the last one deletes the device's record through the current device
    // and returns the node to the pool. Any thread.
    static void Release(AsyncGPUReadbackRequest* node);
    // The same, except that the last reference hands the device's record (null when there is
    // none) to the caller to delete, for a thread that must not call the current device.
    static GfxAsyncReadbackData* ReleaseKeepingData(AsyncGPUReadbackRequest* node);
};

// The pool of request nodes and the two stacks of requests that wait for the device. New
// requests come from the main thread; nodes are released from any thread. Lock free.
class AsyncGPUReadbackManager
{
public:
    enum { kInitialNodeCount = 32 };

    AsyncGPUReadbackManager();
    // Frees every pooled node and every node still pending, with its device record.
    ~AsyncGPUReadbackManager();
    AsyncGPUReadbackManager(const AsyncGPUReadbackManager&) = delete;
    AsyncGPUReadbackManager& operator=(const AsyncGPUReadbackManager&) = delete;

    // A node with one reference held for the pool's watch, pending until Update sees it done.
    // The caller attaches the device's record.
    AsyncGPUReadbackRequest* CreateRequest();
    // Completes the pending requests whose device record is no longer in flight (a node without
    // a record counts as done): their version grows by one and the watch's reference goes. The
    // others wait for the next update.
    void Update();
    // Returns a node whose last reference went.
    void Recycle(AsyncGPUReadbackRequest* node);
    // Nodes in the pool, not in use; for tests.
    int32_t CountPooledNodes();

private:
    AsyncGPUReadbackRequest* NewNode();

    AtomicStack* m_Pool;
    AtomicStack* m_Pending[2];
    std::atomic<int32_t> m_Collecting { 0 };   // index of the stack that takes new requests
};

// Devices receive the pool's node as their opaque fence record.
inline GfxGPUFenceRecord* AsDeviceFenceRecord(AsyncGPUReadbackRequest* node)
{
    return reinterpret_cast<GfxGPUFenceRecord*>(node);
}

// Made by the device start when the capabilities have GPU fences and destroyed with the device;
// null otherwise.
void CreateAsyncGPUReadbackManager();
void DestroyAsyncGPUReadbackManager();
AsyncGPUReadbackManager* GetAsyncGPUReadbackManager();
