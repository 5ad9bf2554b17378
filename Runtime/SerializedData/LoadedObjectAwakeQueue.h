#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

class Object;
struct TypeRecord;

struct AwakeQueueItem
{
    Object* object;
    InstanceID instanceID;
    const TypeRecord* type;
};

// Objects waiting for AwakeFromLoad, filed by class into queues that are awoken in a fixed order:
// managers, game objects, transforms, assets, other components, script components last.
class LoadedObjectAwakeQueue
{
public:
    enum : uint32_t { kQueueCount = 18, kScriptQueue = 17 };

    explicit LoadedObjectAwakeQueue(MemLabelId label);
    ~LoadedObjectAwakeQueue();

    LoadedObjectAwakeQueue(const LoadedObjectAwakeQueue&) = delete;
    LoadedObjectAwakeQueue& operator=(const LoadedObjectAwakeQueue&) = delete;

    static uint32_t GetQueueIndex(const TypeRecord* type);

    void Reserve(uint32_t count);
    void Add(Object& object);
    // Queue by queue; an object destroyed by an earlier awake is skipped.
    void AwakeFromLoad(int32_t mode);
    // Empties every queue and frees its memory.
    void Clear();

    const dynamic_array<AwakeQueueItem>& GetQueue(uint32_t index) const { return *m_Queues[index]; }

private:
    dynamic_array<AwakeQueueItem>* m_Queues[kQueueCount];
    MemLabelId m_Label;
};
