#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class ComputeBuffer;
class Texture;
struct AsyncReadbackNode;

// The request value that scripts hold: the node and the version it had when handed out. A
// version that no longer matches the node's marks a stale request; a null node a refused one.
struct AsyncReadbackRequestHandle
{
    AsyncReadbackNode* node = nullptr;
    int32_t version = 0;
};

// One readback: the device's record, what was asked, and the memory the copy lands in (the
// inline storage up to 64 bytes, else a heap block).
struct AsyncReadbackRequest
{
    enum : uint32_t { kInlineCapacity = 64 };

    GfxAsyncReadbackData* data = nullptr;
    GfxAsyncReadbackRequestDesc desc;
    void* destination = nullptr;
    MemLabelId destinationLabel;
    uint32_t layerDataSize = 0;
    uint32_t capacity = 0;
    alignas(16) uint8_t inlineStorage[kInlineCapacity];

    // Releases what the request held, then takes destination memory of size bytes and a fresh
    // record from the current device.
    void Initialize(uint32_t size);
    // Both answer the record's status: failed on every refusal.
    int32_t IssueBuffer(ComputeBuffer* buffer, uint32_t size, uint32_t offset);
    int32_t IssueTexture(Texture* texture, uint32_t mipIndex, uint32_t x, uint32_t width, uint32_t y, uint32_t height, uint32_t z,
        uint32_t depth, TextureFormat destinationFormat);
    // Waits for a copy in flight, then gives the record and the memory back.
    void Release();

    int32_t GetStatus() const { return data != nullptr ? data->status : int32_t(GfxAsyncReadbackData::kStatusFailed); }
    bool UsesInlineStorage() const { return destination == inlineStorage; }
};

// Links of a circular list; a lone link is its own neighbour.
struct AsyncReadbackLinks
{
    AsyncReadbackLinks() = default;
    AsyncReadbackLinks(const AsyncReadbackLinks&) = delete;
    AsyncReadbackLinks& operator=(const AsyncReadbackLinks&) = delete;

    AsyncReadbackLinks* previous = this;
    AsyncReadbackLinks* next = this;
};

// A pooled request with its script callback, listed in one of the manager's lists.
struct AsyncReadbackNode : AsyncReadbackLinks
{
    AsyncReadbackRequest request;
    ScriptingGCHandle callback;
    int32_t version = 0;   // moves on each time the node is recycled

    // Keeps the delegate while the copy is in flight; otherwise calls it at once.
    void SetCallback(ScriptingObjectPtr delegate);
};

// Owns the readbacks that scripts asked for: issues them, updates them once a frame, tells
// their callbacks and recycles them a frame later, so that the data stay readable from the
// callback until the next update. Main thread only.
class AsyncReadbackManager
{
public:
    static void Create();
    static void Destroy();
    // Null outside Create and Destroy.
    static AsyncReadbackManager* Get();

    AsyncReadbackManager();
    ~AsyncReadbackManager();
    AsyncReadbackManager(const AsyncReadbackManager&) = delete;
    AsyncReadbackManager& operator=(const AsyncReadbackManager&) = delete;

    // A null node when the checks refuse the request; otherwise the node, whatever its status.
    AsyncReadbackRequestHandle RequestBuffer(ComputeBuffer* buffer, uint32_t size, uint32_t offset);
    AsyncReadbackRequestHandle RequestTexture(Texture* texture, uint32_t mipIndex, uint32_t x, uint32_t width, uint32_t y, uint32_t height,
        uint32_t z, uint32_t depth, TextureFormat destinationFormat);

    // The byte count of a request, 0 with an error when it is refused.
    static uint32_t ValidateBufferRequest(ComputeBuffer* buffer, uint32_t size, uint32_t offset);
    static uint32_t ValidateTextureRequest(Texture* texture, uint32_t mipIndex, uint32_t x, uint32_t width, uint32_t y, uint32_t height,
        uint32_t z, uint32_t depth, TextureFormat destinationFormat);
    // Calls the delegate's Invoke with the request; an exception is logged.
    static void InvokeCallback(AsyncReadbackRequestHandle request, ScriptingObjectPtr delegate);

    // Once a frame: recycles what finished last time, then tells the requests that finished now.
    static void Update();
    // Recycles every request without calling back, waiting for copies in flight.
    static void ReleaseAll();

    void UpdateRequests();
    void ReleaseRequests();

    // Node and destination blocks this manager has allocated, for measuring its own cost.
    uint64_t GetAllocationCount() const { return m_Allocations; }

private:
    friend struct AsyncReadbackRequest;

    AsyncReadbackNode* TakeNode();
    void Recycle(AsyncReadbackNode* node);

    AsyncReadbackLinks m_Active;     // list heads: issued, not finished
    AsyncReadbackLinks m_Finished;   // finished in the last update, data still readable
    AsyncReadbackLinks m_Pool;       // free nodes
    uint64_t m_Allocations = 0;
};
