#include "Runtime/SerializedData/PersistentManager.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
struct LocalReferenceHasher
{
    uint32_t operator()(const LocalObjectReference& key) const
    {
        const uint64_t path = static_cast<uint64_t>(key.localPathID);
        return openhash::HashInteger(static_cast<uint32_t>(key.localFileID) * 0x9E3779B1u ^ static_cast<uint32_t>(path) ^ static_cast<uint32_t>(path >> 32));
    }
    bool Equal(const LocalObjectReference& a, const LocalObjectReference& b) const
    {
        return a.localFileID == b.localFileID && a.localPathID == b.localPathID;
    }
};
}

struct PersistentManager::Tables
{
    Mutex mutex;
    OpenHashMap<int32_t, const TypeRecord*> stored { kMemHashMap };
    // Instance id <-> (file, local id) of objects that belong to a file.
    OpenHashMap<LocalObjectReference, InstanceID, LocalReferenceHasher> idByReference { kMemSerialization };
    OpenHashMap<InstanceID, LocalObjectReference> referenceByID { kMemSerialization };
    InstanceID highestID = 0;  // file object ids step by 2 from here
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
        LocalObjectReference local = m_Tables->referenceByID.Get(id, LocalObjectReference {});
        if (m_Tables->referenceByID.erase(id))
            m_Tables->idByReference.erase(local);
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

InstanceID PersistentManager::LocalToInstanceID(const LocalObjectReference& local)
{
    if (local.localPathID == 0)
        return 0;
    ScopedMutexLock lock(m_Tables->mutex);
    if (InstanceID known = m_Tables->idByReference.Get(local, 0))
        return known;
    const InstanceID id = m_Tables->highestID + 2;
    InstanceID* slot = m_Tables->idByReference.FindOrAdd(local);
    LocalObjectReference* reverse = m_Tables->referenceByID.FindOrAdd(id);
    if (slot == nullptr || reverse == nullptr)
    {
        m_Tables->idByReference.erase(local);
        m_Tables->referenceByID.erase(id);
        return 0;
    }
    *slot = id;
    *reverse = local;
    m_Tables->highestID = id;
    return id;
}

LocalObjectReference PersistentManager::InstanceIDToLocal(InstanceID id)
{
    if (id == 0)
        return LocalObjectReference {};
    ScopedMutexLock lock(m_Tables->mutex);
    return m_Tables->referenceByID.Get(id, LocalObjectReference {});
}
