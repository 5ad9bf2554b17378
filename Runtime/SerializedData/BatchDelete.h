#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"

class Object;

// Destroys many objects at once in two halves: the committing thread takes each object out of
// the engine's maps and cleans it up under one object-creation lock per chunk, and the thread
// "BatchDeleteObjects" runs the destructors and frees the memory. Chunks travel through a
// stream of the form {u32 count (1..256, 0 ends the stream), padding to 8, count pointers}.
// One writer at a time: a batch is committed before the next is created.
struct BatchDelete
{
    enum : uint32_t { kMaxBatchObjects = 256 };

    uint64_t capacity = 0;       // slots in the chunk, at most 256
    uint64_t size = 0;           // slots the caller filled; later slots are ignored
    Object** objects = nullptr;  // the chunk's slots; null slots are skipped
};

// Starts and stops the deletion thread; both run with the engine's start and stop.
void InitializeBatchDelete();
// Every chunk committed before is destroyed before the thread ends.
void CleanupBatchDelete();

// Reserves a chunk of min(count, 256) slots (count at least 1), waiting for the deletion
// thread when the stream is full. Without the thread the batch is destroyed on commit.
void CreateBatchDelete(BatchDelete& batch, uint32_t count);
// Takes the first size objects out of the maps and hands the chunk to the deletion thread.
// The objects must not be reachable by any other path afterwards.
void CommitBatchDelete(BatchDelete& batch);
// Destroys the objects of the ids in chunks; ids of no loaded object are skipped.
void DestroyObjectsBatchedByInstanceID(const InstanceID* ids, uint32_t count);
