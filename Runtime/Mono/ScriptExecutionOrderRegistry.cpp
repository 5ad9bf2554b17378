/*
 * Keeps a queue index and an execution order per native class in an array indexed by runtime type
 * index, and answers lookups by type or by object. The shared registry is built on first request
 * and deleted by a callback registered for static cleanup. Reads outside the array fall back to
 * one constant default entry, so looking a class up does not grow the array; setting an entry
 * does. Objects derived from MonoBehaviour bypass the array and report their own order.
 */
#include "Runtime/Mono/ScriptExecutionOrderRegistry.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
ScriptExecutionOrderRegistry* s_Registry = nullptr;
const ScriptExecutionOrderRegistry::Entry kDefaultEntry {};

uint32_t RegisteredClassCount()
{
    const TypeRegistry* types = GetTypeRegistry();
    return types != nullptr ? types->GetRuntimeTypeCount() : 0;
}

// Clearing the pointer makes a later GetScriptExecutionOrderRegistry build a new registry instead
// of returning the deleted one.
void DestroyRegistry(void*)
{
    DeleteObjectWithLabel(s_Registry, kMemBaseObject);
    s_Registry = nullptr;
}

StaticInitRegistration s_RegistryRegistration(nullptr, DestroyRegistry, 0);

int32_t BehaviourExecutionOrder(const Object& object)
{
    return static_cast<const MonoBehaviour&>(object).GetScriptExecutionOrder();
}
}

ScriptExecutionOrderRegistry::ScriptExecutionOrderRegistry(uint32_t classCount)
    : m_Entries(kMemBaseObject)
{
    m_Entries.resize_initialized(classCount);
}

const ScriptExecutionOrderRegistry::Entry& ScriptExecutionOrderRegistry::GetEntry(const TypeRecord* type) const
{
    // With 10 entries, indices 0 to 9 are stored and index 10 already answers the defaults.
    if (type == nullptr || type->runtimeTypeIndex >= m_Entries.size())
        return kDefaultEntry;
    return m_Entries[type->runtimeTypeIndex];
}

int32_t ScriptExecutionOrderRegistry::GetQueueIndex(const TypeRecord* type) const
{
    return GetEntry(type).queueIndex;
}

void ScriptExecutionOrderRegistry::SetQueueIndexAndOrder(const TypeRecord* type, int32_t queueIndex, int32_t order)
{
    // The index decides the array's new size below, so this limit also bounds how far one call can
    // grow it.
    if (type == nullptr || type->runtimeTypeIndex >= kMaxRuntimeTypeCount)
        return;
    // Classes numbered after the registry was made get their entry here.
    if (type->runtimeTypeIndex >= m_Entries.size())
        m_Entries.resize_initialized(type->runtimeTypeIndex + 1);
    if (type->runtimeTypeIndex >= m_Entries.size())
        return;
    m_Entries[type->runtimeTypeIndex] = { queueIndex, order };
}

int32_t ScriptExecutionOrderRegistry::GetExecutionOrder(InstanceID id) const
{
    const Object* object = Object::IDToPointer(id);
    if (object == nullptr)
        return kDefaultExecutionOrder;
    if (object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        return BehaviourExecutionOrder(*object);
    return GetEntry(object->GetTypeRecord()).executionOrder;
}

int32_t ScriptExecutionOrderRegistry::GetExecutionOrder(InstanceID id, const TypeRecord* type) const
{
    const Object* object = Object::IDToPointer(id);
    if (object != nullptr && object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        return BehaviourExecutionOrder(*object);
    // Also reached when id resolves to nothing: a missing object answers type's order here, where
    // the one-argument overload answers 0.
    return GetEntry(type).executionOrder;
}

ScriptExecutionOrderRegistry& GetScriptExecutionOrderRegistry()
{
    if (s_Registry == nullptr)
        s_Registry = NewObjectWithLabel<ScriptExecutionOrderRegistry>(kMemBaseObject, RegisteredClassCount());
    return *s_Registry;
}

bool CompareScriptExecutionOrder(InstanceID a, InstanceID b)
{
    const ScriptExecutionOrderRegistry& registry = GetScriptExecutionOrderRegistry();
    // Equal orders give false both ways, as a sort predicate requires.
    return registry.GetExecutionOrder(a) < registry.GetExecutionOrder(b);
}
