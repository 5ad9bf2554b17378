/*
 * Manages the CPU side of a Metal buffer: sizing its storage, opening and closing writes, and
 * waiting for GPU results. InitializeStorage must run first, since it creates the scratch ring
 * that later allocations come from. A write then goes through BeginWrite and EndWrite, and the
 * frame stamped by EndWrite is what the next BeginWrite uses to decide whether a dynamic buffer
 * must move. Reads of GPU output go through WaitForPending, which may submit the frame's command
 * buffer and open a new one.
 */
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"

#include <algorithm>
#include <cstring>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const uint32_t kCounterFlags = GfxBufferDesc::kFlagAppend | GfxBufferDesc::kFlagCounter;
}

void BufferMetal::InitializeStorage()
{
    // Drops the old ring and resets dataOffset to 0, which a buffer without compute usage relies
    // on below.
    Release();
    hasStorage = true;
    storageSize = desc.size;
    if (storageSize == 0)
    {
        PrintToConsole("Metal: buffer with 0 size was requested\n");
        storageSize = 1;
    }
    hasCounter = (desc.flags & kCounterFlags) != 0;
    isDynamic = desc.mode != 0 || HasComputeUsage();
    if (HasComputeUsage())
    {
        // A compute buffer described as 64 bytes gets 68: the counter in bytes 0 to 3 and the data
        // from byte 4.
        dataOffset = 4;
        storageSize += 4;
    }
    const uint32_t kind = HasComputeUsage() ? 4 : 1;
    scratch = NewObjectWithLabel<MetalScratchBuffer>(kMemGfxDevice, kind, uint32_t(storageSize), isDynamic ? 16u : 1u, isDynamic ? 4u : 1u);
}

bool BufferMetal::Reallocate()
{
    // The old allocation is kept for two reasons: it is the source of the copy, and it is put back
    // if the ring cannot supply a new one.
    ScratchAllocation previous = storage;
    scratch->NewFrame();
    if (scratch->Allocate(storageSize, 1, &storage) == nullptr)
    {
        storage = previous;
        return false;
    }
    // The first allocation has nothing to copy. Later ones carry the contents over, so a partial
    // write leaves the remaining bytes intact.
    if (previous.contents != nullptr)
        std::memcpy(storage.contents + storage.offset, previous.contents + previous.offset, std::min(storage.size, previous.size));
    reallocated = true;
    // The new allocation may sit in a different Metal buffer, so the name is applied again.
    ApplyLabel();
    return true;
}

uint8_t* BufferMetal::BeginWrite(uint64_t offset, uint64_t size)
{
    if (scratch == nullptr)
        return nullptr;
    if (size == 0 && offset < storageSize)
        size = storageSize - offset;
    // Subtracting instead of adding offset and size avoids overflow. With 16 bytes of storage,
    // offset 8 and size 9 is refused because 9 exceeds 16 - 8.
    if (offset >= storageSize || size > storageSize - offset)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: buffer write of %llu bytes at %llu is outside the buffer's %llu bytes",
            static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset), static_cast<unsigned long long>(storageSize));
        return nullptr;
    }
    // A stamp equal to the completed index still counts as in use: storage stamped 5 is free to
    // overwrite only once the index reaches 6.
    const bool gpuMayRead = storage.buffer == nullptr || storage.frame >= MetalCompletedFrameIndex.load(std::memory_order_relaxed);
    if (isDynamic && gpuMayRead && !Reallocate())
        return nullptr;
    if (storage.contents == nullptr)
        return nullptr;
    writeOffset = int64_t(offset);
    writeSize = int64_t(size);
    return storage.contents + storage.offset + offset;
}

void BufferMetal::EndWrite()
{
    // Stamping at the end of the write marks the storage as used by this frame, so another write
    // to a dynamic buffer in the same frame moves it.
    storage.frame = MetalFrameIndex.load(std::memory_order_relaxed);
    writeOffset = writeSize = -1;
    reallocated = false;
}

void BufferMetal::Upload(const void* data, uint64_t size)
{
    if (data == nullptr || scratch == nullptr)
        return;
    // The caller's data holds the description's size; a compute buffer's counter stays apart.
    if (size == 0)
        size = desc.size;
    // Must stop here, because BeginWrite would take 0 to mean the rest of the storage.
    if (size == 0)
        return;
    uint8_t* destination = BeginWrite(dataOffset, size);
    if (destination == nullptr)
        return;
    std::memcpy(destination, data, size);
    EndWrite();
}

void BufferMetal::ApplyLabel()
{
    if (storage.buffer != nullptr && !name.empty())
        storage.buffer->SetLabel(name.c_str());
}

void BufferMetal::Release()
{
    storage = ScratchAllocation();
    writeOffset = writeSize = -1;
    reallocated = false;
    pendingDataCommandBuffer.reset();
    pendingCounterCommandBuffer.reset();
    dataOffset = 0;
    DeleteObjectWithLabel(scratch, kMemGfxDevice);
    scratch = nullptr;
}

void BufferMetal::WaitForPendingData()
{
    WaitForPending(pendingDataCommandBuffer);
}

void BufferMetal::WaitForPendingCounter()
{
    WaitForPending(pendingCounterCommandBuffer);
}

void BufferMetal::WaitForPending(std::shared_ptr<MTLCommandBuffer>& pending)
{
    if (pending == nullptr)
        return;
    MetalEncoderState& encoder = GetMetalEncoderState();
    if (pending->Status() < MTLCommandBufferStatusCommitted)
    {
        // Still being recorded: it is the frame's own buffer.
        encoder.EndRenderEncoder();
        // This submission covers the current frame's GPU writes, so clearing the flag keeps the
        // block below from submitting a second time.
        gpuWritten = false;
        encoder.SubmitCommandBuffer(kMetalSubmitNoWait);
        encoder.OpenCommandBuffer();
    }
    // The submission above does not wait, so the wait happens here; a buffer that is already past
    // the scheduled state is not waited for.
    if (pending->Status() <= MTLCommandBufferStatusScheduled)
        pending->WaitUntilCompleted();
    // Reached with the flag set when the pending buffer had been committed earlier: writes may
    // still sit in the buffer being recorded, so that one is submitted and waited for too.
    if (gpuWritten)
    {
        encoder.EndRenderEncoder();
        encoder.SubmitCommandBuffer(kMetalSubmitWaitCompleted);
        encoder.OpenCommandBuffer();
        gpuWritten = false;
    }
    pending.reset();
}
