#include "Runtime/SerializedData/BatchDelete.h"

#include <algorithm>

#include "Runtime/BaseClasses/Object.h"

void CreateBatchDelete(BatchDelete& batch, uint32_t count)
{
    batch.capacity = std::min<uint32_t>(count, BatchDelete::kMaxBatchObjects);
    batch.size = 0;
}

void CommitBatchDelete(BatchDelete& batch)
{
    const uint32_t size = std::min(batch.size, batch.capacity);
    Object::LockObjectCreation();
    for (uint32_t i = 0; i < size; ++i)
    {
        if (batch.objects[i] != nullptr)
            Object::DestroyObjectNoLock(batch.objects[i]);
        batch.objects[i] = nullptr;
    }
    Object::UnlockObjectCreation();
    batch.size = 0;
    batch.capacity = 0;
}

void DestroyObjectsBatchedByInstanceID(const InstanceID* ids, uint32_t count)
{
    BatchDelete batch;
    while (count > 0)
    {
        CreateBatchDelete(batch, count);
        for (uint32_t i = 0; i < batch.capacity; ++i)
            batch.objects[i] = Object::IDToPointerThreadSafe(ids[i], kIDToPointerNoLoad);
        batch.size = batch.capacity;
        const uint32_t done = batch.capacity;
        CommitBatchDelete(batch);
        ids += done;
        count -= done;
    }
}
