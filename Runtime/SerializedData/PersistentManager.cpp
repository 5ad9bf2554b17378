#include "Runtime/SerializedData/PersistentManager.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/StaticInitRegistry.h"

struct PersistentManager::Tables
{
    Mutex mutex;
    OpenHashMap<int32_t, const TypeRecord*> stored { kMemHashMap };
};

namespace
{
PersistentManager* s_PersistentManager = nullptr;

void CreatePersistentManager(void*)
{
    s_PersistentManager = NewObjectWithLabel<PersistentManager>(kMemSerialization);
}

void DestroyPersistentManager(void*)
{
    DeleteObjectWithLabel(s_PersistentManager, kMemSerialization);
    s_PersistentManager = nullptr;
}

StaticInitRegistration s_PersistentManagerRegistration(CreatePersistentManager, DestroyPersistentManager, 0);
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

PersistentManager::PersistentManager() : m_Tables(NewObjectWithLabel<Tables>(kMemSerialization)) {}

PersistentManager::~PersistentManager()
{
    DeleteObjectWithLabel(m_Tables, kMemSerialization);
}

void PersistentManager::AddStoredObject(InstanceID id, const TypeRecord* type)
{
    if (id <= 0 || type == nullptr)
        return;
    ScopedMutexLock lock(m_Tables->mutex);
    if (const TypeRecord** slot = m_Tables->stored.FindOrAdd(id))
        *slot = type;
}

Object* PersistentManager::ReadObject(InstanceID id, int32_t)
{
    const TypeRecord* type = nullptr;
    {
        ScopedMutexLock lock(m_Tables->mutex);
        type = m_Tables->stored.Get(id, nullptr);
    }
    if (type == nullptr)
        return nullptr;
    Object* object = Object::Produce(type, type, id, kMemBaseObject, kCreateObjectDefault);
    if (object != nullptr)
        object->SetIsPersistent(true);
    return object;
}

void PersistentManager::MakeObjectUnpersistent(InstanceID id, int32_t mode)
{
    {
        ScopedMutexLock lock(m_Tables->mutex);
        if (mode == 1)
            m_Tables->stored.erase(id);
    }
    if (Object* object = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
        object->SetIsPersistent(false);
}

bool PersistentManager::IsObjectAvailable(InstanceID id)
{
    ScopedMutexLock lock(m_Tables->mutex);
    return m_Tables->stored.contains(id);
}

Object* PersistentManager::FindAwaitingIntegration(InstanceID)
{
    // Objects are read on the main thread only, so none waits for integration.
    return nullptr;
}
