#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"

class MTLCommandBuffer;

// A vertex, index or compute buffer on Metal: one allocation from a scratch ring of its own. A
// static buffer keeps its allocation and is written in place; a dynamic or compute buffer moves
// to a fresh allocation (copying its contents) whenever the CPU writes while the GPU may still
// read, so writes never wait for the GPU. A compute buffer's storage starts with a 4-byte hidden
// counter; its data follows at dataOffset.
struct BufferMetal : GfxBuffer
{
    BufferMetal() : name(kMemString) {}
    ~BufferMetal() { Release(); }

    BufferMetal(const BufferMetal&) = delete;
    BufferMetal& operator=(const BufferMetal&) = delete;

    // Sets up storage for the description; a size of 0 is made 1 byte long (and reported).
    void InitializeStorage();
    // The writable range; size 0 runs to the end of the storage. Null (logged) for a range
    // outside the storage or a buffer without storage.
    uint8_t* BeginWrite(uint64_t offset, uint64_t size);
    void EndWrite();
    // Copies size bytes (0: the description's size) over the data, from dataOffset on, and
    // stamps the storage with the frame.
    void Upload(const void* data, uint64_t size);
    void ApplyLabel();
    void Release();
    // Before the CPU reads what GPU work wrote: submits that work when it is still being
    // recorded and waits for it.
    void WaitForPendingData();
    void WaitForPendingCounter();

    bool HasComputeUsage() const { return (desc.flags & GfxBufferDesc::kFlagRandomWriteMask) != 0; }
    uint64_t StorageSize() const { return storageSize; }

    ScratchAllocation storage;
    MetalScratchBuffer* scratch = nullptr;   // owned
    int64_t writeOffset = -1;                // the open write's range; -1 when none
    int64_t writeSize = -1;
    bool reallocated = false;                // the open write moved the buffer
    core::string name;
    bool isDynamic = false;
    bool hasStorage = false;
    uint64_t dataOffset = 0;                 // 4 for compute buffers: the counter comes first
    uint64_t storageSize = 0;
    std::shared_ptr<MTLCommandBuffer> pendingDataCommandBuffer;
    std::shared_ptr<MTLCommandBuffer> pendingCounterCommandBuffer;
    bool gpuWritten = false;
    bool hasCounter = false;

private:
    bool Reallocate();
    void WaitForPending(std::shared_ptr<MTLCommandBuffer>& pending);
};
