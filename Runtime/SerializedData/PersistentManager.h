#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializedObjectIdentifier.h"

class IntegrationQueues;
class LoadedObjectAwakeQueue;
class Object;
class Remapper;
class SerializedFile;
struct FileIdentifier;
struct TypeRecord;

// An object reference as a file stores it: the file it lies in, as that file numbers its files
// (0 the file itself, n its n-th external reference), and the object's local id in that file.
// Local id 0 is no object.
struct LocalObjectReference
{
    int32_t localFileID;
    int64_t localPathID;
};

// Which persistent-manager mutexes a caller already holds. An operation takes only the ones
// whose bits are clear, releases exactly those, and passes the combined bits on.
enum PersistentLockFlags : int32_t
{
    kPersistentLockNone = 0,
    kPersistentLockMain = 1,
    kPersistentLockIntegration = 2,
};

// An object created for a file entry and not yet handed to the main thread.
struct AwaitingIntegrationEntry
{
    InstanceID instanceID;
    Object* object;     // not in the id map yet
    uint8_t ready;      // its data has been read
    uint8_t requested;  // created by a reader that reads it (clear: only a reference target)
};

typedef void (*LoadProgressCallback)(void* userData, Object* object);

struct LoadProgressCallbackEntry
{
    LoadProgressCallback callback;
    void* userData;
};

// Progress of a bulk load, given by its caller.
struct LoadProgress
{
    float* output = nullptr;  // may be null
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
    dynamic_array<LoadProgressCallbackEntry> callbacks { kMemTempAlloc };

    void Step();
    void ObjectRead(Object* object);
};

// Owns every open serialized file, binds each stored object to an instance id (positive, even,
// never reused), creates and reads such objects on demand and hands them to the main thread.
// Files are named by a dense global index; the subclass maps paths to indices.
// Lock order: main mutex, integration mutex, then the object-creation lock.
class PersistentManager
{
public:
    explicit PersistentManager(MemLabelId label);
    virtual ~PersistentManager();

    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // Path to index: -1 for an unknown path when create is false.
    int32_t FileIdentifierToFileIndex(const FileIdentifier& identifier, bool create);
    virtual int32_t PathToFileIndex(const char* path, bool create) = 0;
    // "" for an index that names no file.
    virtual core::string FileIndexToPath(int32_t fileIndex) = 0;

    // A non-empty target redirects path before it is opened; an empty one removes the redirect.
    void SetPathRemap(const char* path, const char* target);

    // Files, opened on first demand; a file that cannot be opened gives null and is tried again
    // on the next demand.
    SerializedFile* GetSerializedFile(int32_t fileIndex, int32_t lockFlags);
    SerializedFile* GetSerializedFileByPath(const char* path, int32_t lockFlags);
    // The file only when it holds the object and the object was not forgotten.
    SerializedFile* GetSerializedFileForObject(int32_t fileIndex, int64_t localID, int32_t lockFlags);
    // Empty unless the last open of the file failed as invalid or too new.
    core::string GetLoadErrorMessage(const char* path);
    // The SerializedFileOpenResult of the file's last open; 0 before its first open.
    int32_t GetLoadError(const char* path);
    // "file '<path>' is damaged: <what was wrong>" when the last open of the file found it
    // invalid; empty otherwise.
    core::string GetDamagedFileMessage(const char* path);
    // Local ids of the file's creatable, not forgotten objects in table order; empty when the
    // file cannot be opened.
    void ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs);
    void ListObjectsAndTypesInFile(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<const TypeRecord*>& types);

    // Closes the file; loaded objects stay and keep their ids, so it reopens on demand.
    void UnloadStream(const char* path, bool freeForgotten);
    bool IsKeptOpen(const char* path);
    // Closes every open file with no forgotten ids and prints how many closed and stayed.
    void UnloadUnusedStreams();

    // Ids.
    InstanceID GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID);
    // Relative to the file being read (loading file index).
    InstanceID LocalToInstanceID(const LocalObjectReference& local, int32_t lockFlags = kPersistentLockNone);
    // fileIndex -1 means the file being read. Local path id 0 gives 0 without taking a lock.
    InstanceID LocalToInstanceIDInFile(int32_t fileIndex, const LocalObjectReference& local, int32_t lockFlags);
    // Relative to the write file, whose externals learn files it did not refer to yet. {0, 0}
    // for id 0, ids of no file, and while no write file is set.
    LocalObjectReference InstanceIDToLocal(InstanceID id);
    // Makes the file of path the write file, the one InstanceIDToLocal answers for, starting
    // from the given externals: a fresh file that only collects externals, in place of any open
    // file of that path. Holds the main mutex until EndWriteFile, so nothing reads the path
    // meanwhile. Null (logged) while another write is under way.
    SerializedFile* BeginWriteFile(const char* path, const FileIdentifier* externals, size_t externalCount);
    // Releases the write file; the next demand for its path opens what was written.
    void EndWriteFile();
    // Unbinds the id; mode 1 also makes its file never read that local id again while open.
    void MakeObjectUnpersistent(InstanceID id, int32_t mode);
    // The id names a stored object of a creatable class.
    bool IsObjectAvailable(InstanceID id);
    bool InstanceIDToSerializedObjectIdentifier(InstanceID id, SerializedObjectIdentifier& identifier);

    // Reading. ReadObject is the main thread's: the object read, registered and awoken.
    Object* ReadObject(InstanceID id);
    // Read but not integrated.
    Object* LoadObject(InstanceID id, int32_t lockFlags);
    // Created, not necessarily read: the loading thread's form of a dereference.
    Object* ReadObjectThreaded(InstanceID id, int32_t lockFlags);
    // The object of a ready awaiting entry, or null.
    Object* FindAwaitingIntegration(InstanceID id);
    Object* FindAwaitingIntegrationLocked(InstanceID id, int32_t lockFlags);
    // A ready entry's object, removed from the map and registered. Caller holds the
    // integration mutex.
    Object* TakeAwaitingIntegration(InstanceID id);
    // As above, then releases the integration mutex and awakes the object.
    Object* TakeAndAwakeAwaiting(InstanceID id);
    bool TryLockIntegration();
    void UnlockIntegration();
    // Reads the object's data again from its file and awakes it.
    bool ReloadFromDisk(Object* object);

    // Bulk loads (loading thread). Objects stay out of the id map until integrated.
    // sortFlags bit 0 reads in (file, local id) order.
    void LoadObjectsThreaded(const InstanceID* ids, int32_t count, LoadProgress* progress = nullptr, int32_t sortFlags = 0);
    enum : int32_t
    {
        kLoadReserveRange = 1,           // ids from a reserved range; objects read non-persistent
        kLoadDependenciesNow = 2,        // references met while reading create their targets
    };
    // localIDs null (count -1) loads every object of the file. 0 on success, 1 when the file
    // cannot be opened. instanceIDs (may be null) receives the id of each object.
    int32_t LoadFileCompletelyThreaded(const char* path, const int64_t* localIDs, InstanceID* instanceIDs, int32_t count, int32_t flags, LoadProgress* progress, int32_t lockFlags);
    // Main thread: every object of the file read, registered and awoken in ascending id order.
    int32_t LoadFileCompletely(const char* path);
    void ReadPendingObjects(int32_t lockFlags);
    void IntegrateAllThreadedObjects();
    void IntegrateLoadedObjects(int32_t lockFlags);
    // Moves the awaiting objects of ids into queue (unregistered) and forgets their entries.
    void MoveAwaitingToAwakeQueue(const InstanceID* ids, int32_t count, LoadedObjectAwakeQueue& queue, int32_t lockFlags);
    // Appends the id of every awaiting object to the queues' id queue, in awake-queue order;
    // the entries stay awaiting until the main thread takes them.
    void QueueAwaitingForIntegration(IntegrationQueues& queues, int32_t lockFlags);

    void Lock(int32_t lockFlags);
    void Unlock(int32_t lockFlags);

private:
    struct Files;
    struct Awaiting;

    // Closes the file without consulting the path tables, so the destructor can use it.
    void CloseFile(int32_t fileIndex, bool freeForgotten);
    void ForgetKeptOpen(const core::string& path);
    SerializedFile* OpenFile(int32_t fileIndex);
    void EnsureFileRecord(int32_t fileIndex);
    void FillFileIDMaps(int32_t fileIndex, SerializedFile& file);
    AwaitingIntegrationEntry* ProduceAwaitingObject(SerializedFile& file, const SerializedObjectIdentifier& identifier, InstanceID id, bool requested, int32_t lockFlags);
    Object* ProduceObject(SerializedFile& file, const SerializedObjectIdentifier& identifier, InstanceID id, int32_t lockFlags);
    void BindScript(Object& behaviour, int32_t fileIndex, const LocalObjectReference& script, int32_t lockFlags);
    Object* ReadObjectFromFile(InstanceID id, const SerializedObjectIdentifier& identifier, SerializedFile* file, bool persistent, int32_t lockFlags);
    // Zeroes ids whose object is live or awaiting; ids above newestKnownID are new and kept.
    void SkipLoadedIDs(InstanceID* ids, size_t count, InstanceID newestKnownID);

    MemLabelId m_Label;
    Files* m_Files;         // guarded by the main mutex
    Remapper* m_Remapper;   // guarded by the main mutex
    Awaiting* m_Awaiting;   // guarded by the integration mutex
    int32_t m_LoadingFileIndex;  // the file whose object is being read; -1 when none
    int32_t m_WriteFileIndex;    // the file InstanceIDToLocal answers for; -1 when none
    uint8_t m_LoadDependenciesNow;
    int32_t m_Abort;             // non-zero stops every read loop between two objects
};

// Created at engine start-up and destroyed at shutdown.
void InitPersistentManager();
void CleanupPersistentManager();
// Only between the two.
PersistentManager& GetPersistentManager();
// Null before start-up and after shutdown.
PersistentManager* GetPersistentManagerPtr();
