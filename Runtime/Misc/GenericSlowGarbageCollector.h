#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/Remapping/GenerateIDFunctor.h"

class Object;
class GenericSlowGarbageCollector;
struct ClassAttributes;
struct CollectorObjectTable;
struct TypeRecord;

// The class attribute key of classes whose objects the collector keeps when reachable but never
// visits: nothing they reference is kept through them.
extern const TypeRecord kNoVisitClassAttribute;
// An attribute list holding only that attribute, for class registrations.
extern const ClassAttributes kNoVisitClassAttributes;

// Invoked with the collector while it gathers roots, so that subsystems keeping objects alive
// outside the object graph mark them (GenericSlowGarbageCollector::MarkInstanceID).
typedef CallbackArray<GenericSlowGarbageCollector&> CollectRootsCallbacks;
CollectRootsCallbacks& GetCollectRootsCallbacks();

// Marks what the objects it visits reference: every reference an object reports, directly or
// through its reference-remapping transfer, comes back through GenerateInstanceID.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(CollectorObjectTable& table);
    virtual ~GenericSlowGarbageCollector() = default;

    // Marks the object of id; returns id unchanged.
    InstanceID GenerateInstanceID(InstanceID id, int32_t metaFlags) override;
    void MarkInstanceID(InstanceID id);
    // Visits marked entries until no new ones are found.
    void MarkReachable();

private:
    void Visit(uint32_t index);

    CollectorObjectTable& m_Table;
    dynamic_array<uint32_t> m_Stack;
};

// Destroys every loaded asset that no scene object, manager, script or root still references.
// keepRunTimeObjects also treats every non-persistent object as a root.
void UnloadUnusedAssets(bool traverseManaged, bool keepRunTimeObjects);
