#pragma once

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/SerializedData/Remapping/GenerateIDFunctor.h"

class Object;

typedef OpenHashSet<InstanceID> InstanceIDSet;

// Follows strong references (meta flag 0x40): each object reached for the first time is added to
// the set and its own references are visited in turn. Ids come back unchanged.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& ids) : m_IDs(&ids) {}
    virtual ~IDCollectorFunctor() = default;

    InstanceID GenerateInstanceID(InstanceID id, int32_t metaFlags) override;

private:
    InstanceIDSet* m_IDs;
};

// Adds the object and every object reachable from it through strong references to ids.
void CollectReferencedObjects(Object* object, InstanceIDSet& ids);
