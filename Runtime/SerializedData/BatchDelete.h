#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"

class Object;

// One chunk of objects destroyed together under the object-creation lock. Callers fill objects
// up to capacity and set size; slots past size are ignored.
struct BatchDelete
{
    enum : uint32_t { kMaxBatchObjects = 256 };

    uint32_t capacity = 0;
    uint32_t size = 0;
    Object* objects[kMaxBatchObjects];
};

// Prepares a batch for min(count, 256) objects.
void CreateBatchDelete(BatchDelete& batch, uint32_t count);
// Takes every non-null object of the batch out of the engine's maps and destroys it, on the
// calling thread, then empties the batch.
void CommitBatchDelete(BatchDelete& batch);
// Destroys the objects of the ids in batches; ids no longer alive are skipped.
void DestroyObjectsBatchedByInstanceID(const InstanceID* ids, uint32_t count);
