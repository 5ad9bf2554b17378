#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"

class Object;
struct TypeRecord;

// An object reference as a file stores it: the file it lies in, as that file numbers its files,
// and the object's local id in that file. Local id 0 is no object.
struct LocalObjectReference
{
    int32_t localFileID;
    int64_t localPathID;
};

// Knows which objects can be read by instance id and reads them on demand. This form keeps its
// objects' sources in memory: an id is readable once AddStoredObject has named its class.
class PersistentManager
{
public:
    PersistentManager();
    ~PersistentManager();

    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Makes the object of id (above 0) readable as an instance of type.
    void AddStoredObject(InstanceID id, const TypeRecord* type);

    // Main-thread read: a new object of the stored class with that id, marked persistent and
    // registered. Null for unknown ids.
    Object* ReadObject(InstanceID id, int32_t lockFlags);
    // Clears the object's persistent bit; mode 1 also forgets its stored source.
    void MakeObjectUnpersistent(InstanceID id, int32_t mode);
    // True when id names a stored object of a known class.
    bool IsObjectAvailable(InstanceID id);
    // An object a loading thread has read and the main thread not yet integrated, or null.
    Object* FindAwaitingIntegration(InstanceID id);

    // The instance id of a stored reference; a new pair gets a new id (positive, even, never
    // reused). In this form a file is known by its index alone, so local file ids are file
    // indices. Local id 0 gives 0.
    InstanceID LocalToInstanceID(const LocalObjectReference& local);
    // The inverse: the reference a file would store. {0, 0} for id 0 and ids of no file.
    LocalObjectReference InstanceIDToLocal(InstanceID id);

    // The instance id of the object at localID in the file at path (allocated when new). A path
    // gets a file index of its own the first time it is named.
    InstanceID GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID);
    // Reads the stored objects among ids that are not loaded yet.
    void LoadObjectsThreaded(const InstanceID* ids, int32_t count);
    // Reads every stored object of the file at path: 0 on success, non-zero when the file has
    // no stored object or none of them could be read.
    int32_t LoadFileCompletely(const char* path);

private:
    struct Tables;
    Tables* m_Tables;
};

// Null before the engine starts and after it stops.
PersistentManager* GetPersistentManagerPtr();
