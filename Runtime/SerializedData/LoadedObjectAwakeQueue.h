#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

class Object;
struct TypeRecord;

struct AwakeQueueItem
{
    Object* object;
    InstanceID instanceID;
    const TypeRecord* type;  // the registered class of the object's runtime type index
};

// Objects waiting for AwakeFromLoad, filed by class into queues that are awoken in a fixed order:
// managers, game objects, transforms, assets, other components, script components last.
// A value type without a lock: filled on any thread, registered and awoken on the main thread.
class LoadedObjectAwakeQueue
{
public:
    enum : uint32_t { kQueueCount = 18, kGameObjectQueue = 1, kScriptQueue = 17 };

    explicit LoadedObjectAwakeQueue(MemLabelId label);
    ~LoadedObjectAwakeQueue();

    LoadedObjectAwakeQueue(const LoadedObjectAwakeQueue&) = delete;
    LoadedObjectAwakeQueue& operator=(const LoadedObjectAwakeQueue&) = delete;

    // 0..17; the execution-order registry may place a class in a queue of its own choosing.
    static uint32_t GetQueueIndex(const TypeRecord* type);

    // Reserves count items in queues 1 to 17.
    void Reserve(uint32_t count);
    void Add(Object& object);
    // Enters every queued object, whose id is already set, into the id map and its type set.
    void RegisterObjects();
    // For objects read from files. Each queue sorted by instance id; every object's consistency
    // check, queue by queue, then AwakeFromLoad with mode 3 queue by queue. Checks and the awakes
    // of game objects run with callback restriction 4.
    void AwakeFromLoadSorted();
    // Queue by queue in insertion order, script components by execution order (ties: larger id
    // first). An object destroyed by an earlier awake is skipped.
    void AwakeFromLoad(int32_t mode);
    // Empties every queue and frees the memory it owns.
    void Clear();

    const dynamic_array<AwakeQueueItem>& GetQueue(uint32_t index) const { return m_Queues[index]; }

private:
    void AwakeQueue(uint32_t index, int32_t mode);
    // The queued object, or null when it no longer is what its id maps to (an earlier awake or
    // check destroyed it).
    Object* LiveObject(const AwakeQueueItem& item) const;

    // Constructed in place so that every queue carries the label given at construction.
    union
    {
        dynamic_array<AwakeQueueItem> m_Queues[kQueueCount];
    };
    // Set by RegisterObjects when every queued id mapped to its object, with the map's removal
    // count then: until that count moves, no queued object needs looking up to know it is live.
    bool m_AllRegistered = false;
    uint64_t m_RemovedCountAtRegistration = 0;
};

// Checks and awakes one object read from a file, as AwakeFromLoadSorted would.
void AwakeSingleLoadedObject(Object& object, int32_t mode);
