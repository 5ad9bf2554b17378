/*
 * Splits the destruction of many objects between the calling thread and a deletion thread.
 * Creating a batch reserves a chunk directly in the stream's memory, the caller fills its slots,
 * and committing removes the objects from the maps before submitting the chunk. The deletion
 * thread then reads the same layout and deletes the objects. While no service exists, one static
 * slot array takes the stream's place and the commit deletes the objects itself. A zero count
 * tells the thread to end.
 */
#include "Runtime/SerializedData/BatchDelete.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
enum : int32_t
{
    kStreamBytes = 0x100000,
    kCountBytes = 4,
    kSlotBytes = 8,
};

struct alignas(16) BatchDeleteService
{
    Thread thread;
    ThreadedStreamBuffer* stream = nullptr;
};

BatchDeleteService* s_Service = nullptr;
// Slots of a batch created while no deletion thread runs (single writer).
Object* s_DirectSlots[BatchDelete::kMaxBatchObjects];

// Both sides decide the padding from the count's address, which they share, so they stay in
// step; the ring's size is a multiple of 8, so the slots never wrap onto a misaligned start.
bool NeedsPadding(const void* count)
{
    // A count at an address ending in 0 ends at 4 and needs 4 bytes of padding; one at an address
    // ending in 4 ends at 8 and needs none.
    return (reinterpret_cast<uintptr_t>(count) + kCountBytes) % kSlotBytes != 0;
}

void* BatchDeleteThreadLoop(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const void* countBytes = stream.GetReadPointer(kCountBytes);
        uint32_t count = 0;
        memcpy(&count, countBytes, sizeof(count));
        // CreateBatchDelete raises its count to at least 1, so a chunk can't be mistaken for the
        // stop marker.
        if (count == 0)
        {
            stream.ReleaseRead();
            return nullptr;
        }
        if (NeedsPadding(countBytes))
            stream.GetReadPointer(kCountBytes);
        // The count is the chunk's capacity, not its filled size, so some of these slots may be
        // null.
        Object* const* slots = static_cast<Object* const*>(stream.GetReadPointer(static_cast<int32_t>(count) * kSlotBytes));
        for (uint32_t i = 0; i < count; ++i)
            Object::DeleteRemovedObject(slots[i]);
        // The slots are read in place from the stream, so their space is given back only after the
        // last one is used.
        stream.ReleaseRead();
    }
}

// Everything but the destructor and the free, under the object-creation lock.
void RemoveForDeletion(Object* object)
{
    // The event goes out before the object leaves the maps, and the cleanup runs after that.
    object->InvokeEvent(kObjectEventWillDestroy);
    Object::RemoveFromMaps(object);
    object->CleanupBeforeDestroy();
    if (object->GetManagedHandle().handle != -1)
        object->SetCachedManagedWrapper(nullptr);
}

void StartService(void*)
{
    InitializeBatchDelete();
}

void StopService(void*)
{
    CleanupBatchDelete();
}

// After the object registry, so that it stops before the registry goes.
StaticInitRegistration s_ServiceRegistration(StartService, StopService, 1);
}

void InitializeBatchDelete()
{
    if (s_Service != nullptr)
        return;
    s_Service = NewObjectWithLabel<BatchDeleteService>(kMemGarbageCollector);
    s_Service->stream = NewObjectWithLabel<ThreadedStreamBuffer>(kMemGarbageCollector, ThreadedStreamBuffer::kModeThreaded, int32_t(kStreamBytes), MemLabelId(kMemGarbageCollector));
    s_Service->thread.m_Name = "BatchDeleteObjects";
    s_Service->thread.SetPriority(kBelowNormalPriority);
    s_Service->thread.Start(BatchDeleteThreadLoop, s_Service->stream, 0, -1);
}

void CleanupBatchDelete()
{
    if (s_Service == nullptr)
        return;
    const uint32_t stopMarker = 0;
    // The marker lies behind all chunks submitted earlier, so the thread deletes their objects
    // before it sees the end.
    s_Service->stream->Write(stopMarker);
    s_Service->stream->SubmitWrite();
    // The thread reads from the stream until it returns, so the stream may be freed only after the
    // join.
    s_Service->thread.Join(true);
    DeleteObjectWithLabel(s_Service->stream, kMemGarbageCollector);
    DeleteObjectWithLabel(s_Service, kMemGarbageCollector);
    s_Service = nullptr;
}

void CreateBatchDelete(BatchDelete& batch, uint32_t count)
{
    const uint32_t capacity = std::clamp<uint32_t>(count, 1, BatchDelete::kMaxBatchObjects);
    batch.capacity = capacity;
    batch.size = 0;
    if (s_Service == nullptr)
    {
        batch.objects = s_DirectSlots;
        return;
    }
    ThreadedStreamBuffer& stream = *s_Service->stream;
    void* countBytes = stream.GetWritePointer(kCountBytes);
    // The count is fixed before the caller fills anything, so the reader will take capacity slots
    // even if fewer are used.
    memcpy(countBytes, &capacity, sizeof(capacity));
    if (NeedsPadding(countBytes))
        stream.GetWritePointer(kCountBytes);
    batch.objects = static_cast<Object**>(stream.GetWritePointer(static_cast<int32_t>(capacity) * kSlotBytes));
}

void CommitBatchDelete(BatchDelete& batch)
{
    if (batch.objects == nullptr)
        return;
    // A size beyond the capacity is cut back, so the loops stay inside the chunk.
    const uint64_t size = std::min(batch.size, batch.capacity);
    Object::LockObjectCreation();
    for (uint64_t i = 0; i < size; ++i)
    {
        if (batch.objects[i] != nullptr)
            RemoveForDeletion(batch.objects[i]);
    }
    // The deletion thread goes through all capacity slots, so the ones the caller didn't fill must
    // not keep leftover pointers.
    for (uint64_t i = size; i < batch.capacity; ++i)
        batch.objects[i] = nullptr;
    Object::UnlockObjectCreation();

    if (batch.objects == s_DirectSlots || s_Service == nullptr)
    {
        for (uint64_t i = 0; i < size; ++i)
            Object::DeleteRemovedObject(batch.objects[i]);
    }
    else
    {
        // Submits the count, the padding and the slots together, now that no slot will change any
        // more.
        s_Service->stream->SubmitWrite();
    }
    // The cleared batch has no slots, so committing it a second time returns at once.
    batch = BatchDelete();
}

void DestroyObjectsBatchedByInstanceID(const InstanceID* ids, uint32_t count)
{
    BatchDelete batch;
    while (count > 0)
    {
        CreateBatchDelete(batch, count);
        // Copied because the commit resets the batch, while ids and count must still advance by
        // it: 600 ids go in chunks of 256, 256 and 88.
        const uint32_t capacity = static_cast<uint32_t>(batch.capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            batch.objects[i] = Object::IDToPointerThreadSafe(ids[i], kIDToPointerNoLoad);
        batch.size = capacity;
        CommitBatchDelete(batch);
        ids += capacity;
        count -= capacity;
    }
}
