#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/DynamicArray.h"

struct TypeRecord;

// Per native class, by runtime type index: the loaded-object awake queue its objects join and
// its execution order in ordered engine work (awake after loading, behaviour lists, shutdown).
// Script components take their order from their script instead. Lower orders come first.
class ScriptExecutionOrderRegistry
{
public:
    enum : int32_t
    {
        kDefaultQueueIndex = 18,  // no queue of its own: the awake queue's class rules decide
        kDefaultExecutionOrder = 0,
    };

    struct Entry
    {
        int32_t queueIndex = kDefaultQueueIndex;
        int32_t executionOrder = kDefaultExecutionOrder;
    };

    // One default entry per runtime type index below classCount.
    explicit ScriptExecutionOrderRegistry(uint32_t classCount);

    int32_t GetQueueIndex(const TypeRecord* type) const;
    void SetQueueIndexAndOrder(const TypeRecord* type, int32_t queueIndex, int32_t order);
    // The order of the object of id (which may be read from its file); 0 when it resolves to
    // nothing.
    int32_t GetExecutionOrder(InstanceID id) const;
    // As above, but a native object answers type's order rather than its own class's.
    int32_t GetExecutionOrder(InstanceID id, const TypeRecord* type) const;

private:
    const Entry& GetEntry(const TypeRecord* type) const;

    dynamic_array<Entry> m_Entries;
};

// Made on first use, sized to the classes registered by then; classes numbered later answer
// the defaults until set.
ScriptExecutionOrderRegistry& GetScriptExecutionOrderRegistry();

// True when a's execution order is strictly lower than b's.
bool CompareScriptExecutionOrder(InstanceID a, InstanceID b);
