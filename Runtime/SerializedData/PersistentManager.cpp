#include "Runtime/SerializedData/PersistentManager.h"

#include "Runtime/SerializedData/ConverterTable.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/CoreString.h"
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
    // Files named by path, as file indices far above those callers number themselves.
    dynamic_array<core::string> paths { kMemSerialization };
};

namespace
{
const int32_t kFirstPathFileIndex = 1 << 20;

// -1 for a path never named. Caller holds the tables' mutex.
int32_t FindPathFileIndex(const dynamic_array<core::string>& paths, const char* path)
{
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i] == path)
            return kFirstPathFileIndex + static_cast<int32_t>(i);
    }
    return -1;
}
}

namespace
{
PersistentManager* s_PersistentManager = nullptr;

void CreatePersistentManager(void*)
{
    s_PersistentManager = NewObjectWithLabel<PersistentManager>(kMemSerialization);
    RegisterDefaultConverters();
}

void DestroyPersistentManager(void*)
{
    DeleteObjectWithLabel(s_PersistentManager, kMemSerialization);
    s_PersistentManager = nullptr;
    ClearConverters();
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

InstanceID PersistentManager::GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID)
{
    if (path == nullptr)
        return 0;
    int32_t fileIndex = -1;
    {
        ScopedMutexLock lock(m_Tables->mutex);
        dynamic_array<core::string>& paths = m_Tables->paths;
        fileIndex = FindPathFileIndex(paths, path);
        if (fileIndex < 0)
        {
            fileIndex = kFirstPathFileIndex + static_cast<int32_t>(paths.size());
            paths.push_back(core::string(path));
        }
    }
    return LocalToInstanceID(LocalObjectReference { fileIndex, localID });
}

void PersistentManager::LoadObjectsThreaded(const InstanceID* ids, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (Object::IDToPointerThreadSafe(ids[i], kIDToPointerNoLoad) == nullptr)
            ReadObject(ids[i], 0);
    }
}

int32_t PersistentManager::LoadFileCompletely(const char* path)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    {
        ScopedMutexLock lock(m_Tables->mutex);
        const int32_t fileIndex = path != nullptr ? FindPathFileIndex(m_Tables->paths, path) : -1;
        for (const auto& entry : m_Tables->referenceByID)
        {
            if (entry.value.localFileID == fileIndex && m_Tables->stored.contains(entry.key))
                ids.push_back(entry.key);
        }
    }
    int32_t loaded = 0;
    for (InstanceID id : ids)
    {
        if (Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) != nullptr || ReadObject(id, 0) != nullptr)
            ++loaded;
    }
    return loaded > 0 ? 0 : 1;
}
