/*
 * Finds objects in serialized files, gives them instance ids and turns them into live objects. A
 * path becomes a file index, and the remapper ties a file index plus local id to an instance id;
 * files are opened on first need. A read creates the object in the awaiting table, fills it and
 * marks it ready. Integration later takes it out, registers it in the id map and awakes it. The
 * main mutex covers files, maps and reads, the integration mutex the awaiting table; when both are
 * held, the main one is taken first.
 */
#include "Runtime/SerializedData/PersistentManager.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/PreloadManager/IntegrationQueues.h"
#include "Runtime/SerializedData/ExternalData/ResourceImage.h"
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"
#include "Runtime/SerializedData/PathNamePersistentManager.h"
#include "Runtime/SerializedData/Remapping/Remapper.h"
#include "Runtime/SerializedData/SerializedFile.h"
#include "Runtime/SerializedData/Streams/ConverterTable.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
const uint64_t kCacheBlockSize = 7168;
const int32_t kReadModeLoadingThread = 1;
const TransferFlags kBuiltinResourceFileFlag = 0x1000000;

struct FileRecord
{
    SerializedFile* file;                // null until opened and after unloading
    dynamic_array<int64_t>* forgotten;   // local ids never to read again; created on first use
    int32_t loadError;                   // result of the last open
};

// How one file numbers the files it refers to.
struct FileIDMaps
{
    // The two maps hold the numbering in both directions: local 0 is the file itself, and local n
    // is entry n - 1 of its list of externals.
    std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemSerialization>> globalToLocal;
    std::map<int32_t, int32_t, std::less<int32_t>, stl_allocator<std::pair<const int32_t, int32_t>, kMemSerialization>> localToGlobal;
};

// An id of 0 marks a read to pass over. It stays in the list so that it still counts as a progress
// step.
struct PendingRead
{
    SerializedObjectIdentifier identifier;
    InstanceID id;
};

bool IsBuiltinResourcePath(const char* path)
{
    return StrICmp(path, "library/vorel default resources") == 0 || StrICmp(path, "library/vorel editor resources") == 0;
}

void SortPendingReads(dynamic_array<PendingRead>& reads)
{
    std::sort(reads.begin(), reads.end(), [](const PendingRead& a, const PendingRead& b) { return a.identifier < b.identifier; });
}

// A null list means that nothing in the file was forgotten.
bool Contains(const dynamic_array<int64_t>* list, int64_t value)
{
    return list != nullptr && std::find(list->begin(), list->end(), value) != list->end();
}

PersistentManager* s_PersistentManager = nullptr;
}

struct PersistentManager::Files
{
    Mutex mutex;          // main mutex: files, maps, remapper and every read
    Mutex keptOpenMutex;  // taken inside the main mutex only
    dynamic_array<FileRecord> records { kMemSerialization };
    std::vector<FileIDMaps, stl_allocator<FileIDMaps, kMemSerialization>> idMaps;
    std::map<core::string, core::string, PathLess, stl_allocator<std::pair<const core::string, core::string>, kMemSerialization>> pathRemaps;
    std::set<core::string, PathLess, stl_allocator<core::string, kMemSerialization>> keptOpen;
    // What was wrong with each file whose last open found it invalid, by file index.
    std::map<int32_t, core::string, std::less<int32_t>, stl_allocator<std::pair<const int32_t, core::string>, kMemSerialization>> openFailures;
};

struct PersistentManager::Awaiting
{
    Mutex mutex;  // integration mutex
    OpenHashMap<InstanceID, AwaitingIntegrationEntry> entries;

    explicit Awaiting(MemLabelId label) : entries(label) {}
    // The caller holds the integration mutex. The pointer leads into the table, so it must not be
    // kept across anything that can add entries.
    AwaitingIntegrationEntry* Find(InstanceID id)
    {
        auto found = entries.find(id);
        return found != entries.end() ? &found->value : nullptr;
    }
};

// Progress

void LoadProgress::Step()
{
    // With total 4 and scale 0.5, the first step makes done 1 and writes 1 * 0.5 / 4 = 0.125. A
    // total of 0 holds done at 0 and writes 1, which avoids the division by zero.
    done = std::min(done + 1.0f, total);
    if (output != nullptr)
        *output = total == 0.0f ? 1.0f : done * scale / total;
}

void LoadProgress::ObjectRead(Object* object)
{
    // The object is null when its read failed, so a callback has to accept null.
    for (const LoadProgressCallbackEntry& entry : callbacks)
        entry.callback(entry.userData, object);
}

// Life

void InitPersistentManager()
{
    if (s_PersistentManager != nullptr)
        return;
    s_PersistentManager = NewObjectWithLabel<PathNamePersistentManager>(kMemManager, MemLabelId(kMemManager));
    RegisterDefaultConverters();
}

void CleanupPersistentManager()
{
    if (s_PersistentManager == nullptr)
        return;
    // The global pointer is cleared after the deletion, so code that runs while the remaining
    // objects are destroyed can still reach the manager.
    DeleteObjectWithLabel(s_PersistentManager, kMemManager);
    s_PersistentManager = nullptr;
    ClearConverters();
}

PersistentManager& GetPersistentManager()
{
    // Requires InitPersistentManager to have run; GetPersistentManagerPtr is the variant that can
    // be asked at any time and may return null.
    return *s_PersistentManager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_PersistentManager;
}

// The index -1 means that no file is being read or written.
PersistentManager::PersistentManager(MemLabelId label)
    : m_Label(label)
    , m_Files(NewObjectWithLabel<Files>(kMemSerialization))
    , m_Remapper(NewObjectWithLabel<Remapper>(kMemSerialization))
    , m_Awaiting(NewObjectWithLabel<Awaiting>(kMemSerialization, label))
    , m_LoadingFileIndex(-1)
    , m_WriteFileIndex(-1)
    , m_LoadDependenciesNow(0)
    , m_Abort(0)
{
}

// Takes no integration mutex and ends by deleting both mutexes, so no other thread may still be
// using the manager.
PersistentManager::~PersistentManager()
{
    // Objects read but never integrated belong to nobody else.
    for (auto& bucket : m_Awaiting->entries)
    {
        bucket.value.object->SetIsPersistent(false);
        Object::DestroySingleObject(bucket.value.object);
    }
    m_Awaiting->entries.clear();

    Lock(kPersistentLockMain);
    for (size_t index = 0; index < m_Files->records.size(); ++index)
        CloseFile(static_cast<int32_t>(index), true);
    // CloseFile returns early for a record without an open file, so a list that outlived its file,
    // as after UnloadStream without freeForgotten, is freed here.
    for (FileRecord& record : m_Files->records)
        DeleteObjectWithLabel(record.forgotten, kMemSerialization);
    DeleteObjectWithLabel(m_Remapper, kMemSerialization);
    // Released before the deletions below because the mutex is a member of Files.
    Unlock(kPersistentLockMain);
    DeleteObjectWithLabel(m_Awaiting, kMemSerialization);
    DeleteObjectWithLabel(m_Files, kMemSerialization);
}

void PersistentManager::Lock(int32_t lockFlags)
{
    // The main mutex comes first wherever both are taken. A thread taking them the other way round
    // could deadlock with one that follows this order.
    if (lockFlags & kPersistentLockMain)
        m_Files->mutex.Lock();
    if (lockFlags & kPersistentLockIntegration)
        m_Awaiting->mutex.Lock();
}

void PersistentManager::Unlock(int32_t lockFlags)
{
    if (lockFlags & kPersistentLockIntegration)
        m_Awaiting->mutex.Unlock();
    if (lockFlags & kPersistentLockMain)
        m_Files->mutex.Unlock();
}

namespace
{
// Takes the wanted mutexes the caller does not hold and releases exactly those.
class ScopedPersistentLock
{
public:
    // If both mutexes are wanted and the caller holds the main one, this takes and later releases
    // the integration mutex alone, while Held reports both. Callees are given Held as their
    // lockFlags.
    ScopedPersistentLock(PersistentManager& manager, int32_t wanted, int32_t held)
        : m_Manager(manager), m_Taken(wanted & ~held), m_Held(held | wanted)
    {
        m_Manager.Lock(m_Taken);
    }
    ~ScopedPersistentLock() { m_Manager.Unlock(m_Taken); }
    int32_t Held() const { return m_Held; }

private:
    PersistentManager& m_Manager;
    int32_t m_Taken;
    int32_t m_Held;
};
}

// Files

int32_t PersistentManager::FileIdentifierToFileIndex(const FileIdentifier& identifier, bool create)
{
    return PathToFileIndex(identifier.pathName.c_str(), create);
}

void PersistentManager::SetPathRemap(const char* path, const char* target)
{
    if (path == nullptr)
        return;
    ScopedMutexLock lock(m_Files->mutex);
    // A null or empty target removes the remap. A file that is already open is not affected, since
    // OpenFile is where remaps are looked up.
    if (target == nullptr || *target == 0)
        m_Files->pathRemaps.erase(core::string(path));
    else
        m_Files->pathRemaps[core::string(path)] = core::string(target);
}

SerializedFile* PersistentManager::GetSerializedFile(int32_t fileIndex, int32_t lockFlags)
{
    if (fileIndex < 0)
        return nullptr;
    ScopedPersistentLock lock(*this, kPersistentLockMain, lockFlags);
    // A failed open leaves the file pointer null, so the next request tries to open it again. The
    // returned file can be released by UnloadStream, so callers keep the main mutex while they use
    // it.
    if (static_cast<size_t>(fileIndex) < m_Files->records.size() && m_Files->records[fileIndex].file != nullptr)
        return m_Files->records[fileIndex].file;
    return OpenFile(fileIndex);
}

SerializedFile* PersistentManager::OpenFile(int32_t fileIndex)
{
    const core::string path = FileIndexToPath(fileIndex);
    if (path.empty())
        return nullptr;
    // The record has to exist before the open, since the result is stored in it even on failure.
    EnsureFileRecord(fileIndex);

    auto remap = m_Files->pathRemaps.find(path);
    // A remap target is used as it stands, without going through ToAbsolutePath.
    const core::string absolutePath = remap != m_Files->pathRemaps.end() ? remap->second : ToAbsolutePath(path);
    // Returns without touching loadError: a file that does not exist is not recorded as a failed
    // open.
    if (!IsFileCreated(absolutePath))
        return nullptr;

    // Decided from the path the file is known by, not from a remap target.
    const TransferFlags flags = IsBuiltinResourcePath(path.c_str()) ? kBuiltinResourceFileFlag : 0;
    // Streamed data (".resS") is read through the asynchronous reads, never loaded whole here.
    ResourceImageGroup images;
    const char* const kWholeCompanions[] = { "resG", "res" };
    const ResourceImageKind kKinds[] = { kResourceImageGPU, kResourceImageDefault };
    for (size_t i = 0; i < 2; ++i)
    {
        // For "level0" this looks for "level0.resG" as the GPU image and "level0.res" as the
        // default one; the two arrays are paired by index. A companion that does not exist leaves
        // its slot untouched.
        const core::string companion = FormatString("%s.%s", absolutePath.c_str(), kWholeCompanions[i]);
        if (IsFileCreated(companion))
            images.images[kKinds[i]] = NewObjectWithLabel<ResourceImage>(kMemResource, companion.c_str());
    }

    SerializedFile* file = NewObjectWithLabel<SerializedFile>(kMemSerialization, MemLabelId(kMemSerialization));
    const int32_t result = file->Open(absolutePath.c_str(), images, kCacheBlockSize, flags);
    m_Files->records[fileIndex].loadError = result;
    // Any result other than invalid erases the old reason, so GetDamagedFileMessage does not
    // report a fault from an earlier open.
    if (result == kSerializedFileInvalid)
        m_Files->openFailures[fileIndex] = file->GetOpenFailure();
    else
        m_Files->openFailures.erase(fileIndex);
    if (result != kSerializedFileOpened)
    {
        file->Release();
        return nullptr;
    }
    m_Files->records[fileIndex].file = file;
    FillFileIDMaps(fileIndex, *file);
    return file;
}

void PersistentManager::EnsureFileRecord(int32_t fileIndex)
{
    // With two records and fileIndex 4, this adds records 2, 3 and 4. The id maps are then brought
    // to the same length, so one index serves both.
    while (m_Files->records.size() <= static_cast<size_t>(fileIndex))
        m_Files->records.push_back(FileRecord { nullptr, nullptr, 0 });
    m_Files->idMaps.resize(m_Files->records.size());
}

// Numbers the files this one refers to. Two externals get local numbers 1 and 2, in the order of
// the list, and each path is given a file index without being opened. The caller holds the main
// mutex.
void PersistentManager::FillFileIDMaps(int32_t fileIndex, SerializedFile& file)
{
    for (size_t n = 0; n < file.GetExternalCount(); ++n)
    {
        const int32_t global = FileIdentifierToFileIndex(file.GetExternal(n), true);
        const int32_t local = static_cast<int32_t>(n + 1);
        // Registering a new path may grow the index tables.
        m_Files->idMaps.resize(std::max(m_Files->idMaps.size(), m_Files->records.size()));
        m_Files->idMaps[fileIndex].globalToLocal[global] = local;
        m_Files->idMaps[fileIndex].localToGlobal[local] = global;
    }
    // Written after the loop, so a file that lists itself among its externals still translates to
    // 0.
    m_Files->idMaps[fileIndex].globalToLocal[fileIndex] = 0;
    m_Files->idMaps[fileIndex].localToGlobal[0] = fileIndex;
}

SerializedFile* PersistentManager::GetSerializedFileByPath(const char* path, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockMain, lockFlags);
    // An unknown path is given an index here even if no such file exists; the result is then null.
    return GetSerializedFile(PathToFileIndex(path, true), lock.Held());
}

SerializedFile* PersistentManager::GetSerializedFileForObject(int32_t fileIndex, int64_t localID, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockMain, lockFlags);
    SerializedFile* file = GetSerializedFile(fileIndex, lock.Held());
    // Besides opening the file, this confirms that the object is stored in it and was not
    // forgotten, so a caller that gets a file back can go on to read the object.
    if (file == nullptr || !file->HasObject(localID))
        return nullptr;
    return Contains(m_Files->records[fileIndex].forgotten, localID) ? nullptr : file;
}

int32_t PersistentManager::GetLoadError(const char* path)
{
    ScopedMutexLock lock(m_Files->mutex);
    // Does not open the file: it reports the result of the last open, or 0 when the path has no
    // record yet.
    const int32_t fileIndex = PathToFileIndex(path, true);
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Files->records.size() ? m_Files->records[fileIndex].loadError : 0;
}

core::string PersistentManager::GetDamagedFileMessage(const char* path)
{
    ScopedMutexLock lock(m_Files->mutex);
    const int32_t fileIndex = PathToFileIndex(path, true);
    // An empty message means that the last open did not find the file invalid, or that there was
    // none. An invalid file without a stated reason still gets a message.
    auto failure = m_Files->openFailures.find(fileIndex);
    if (failure == m_Files->openFailures.end())
        return core::string();
    return FormatString("file '%s' is damaged: %s", path, failure->second.empty() ? "it cannot be read" : failure->second.c_str());
}

core::string PersistentManager::GetLoadErrorMessage(const char* path)
{
    const int32_t error = GetLoadError(path);
    if (error == kSerializedFileNewerVersion)
        return FormatString("Failed to load '%s' because its serialized file version is higher than what this version of Vorel supports.", path);
    // Results other than these two, including a successful open, give an empty string.
    if (error == kSerializedFileInvalid)
        return FormatString("Unknown error occurred while loading '%s'.", path);
    return core::string();
}

void PersistentManager::ListObjectsInFile(const char* path, dynamic_array<int64_t>& localIDs)
{
    ScopedMutexLock lock(m_Files->mutex);
    const int32_t fileIndex = PathToFileIndex(path, true);
    SerializedFile* file = GetSerializedFile(fileIndex, kPersistentLockMain);
    if (file == nullptr)
        return;
    // Ids already in the caller's array are kept, and the filter below starts after them. With 2
    // ids present and 3 added, one of them forgotten, the array ends with 4.
    const size_t first = localIDs.size();
    file->CollectObjectIDs(localIDs);
    const dynamic_array<int64_t>* forgotten = m_Files->records[fileIndex].forgotten;
    if (forgotten == nullptr)
        return;
    int64_t* kept = std::remove_if(localIDs.begin() + first, localIDs.end(), [forgotten](int64_t id) { return Contains(forgotten, id); });
    localIDs.resize_uninitialized(static_cast<size_t>(kept - localIDs.begin()));
}

void PersistentManager::ListObjectsAndTypesInFile(const char* path, dynamic_array<int64_t>& localIDs, dynamic_array<const TypeRecord*>& types)
{
    ScopedMutexLock lock(m_Files->mutex);
    const size_t first = localIDs.size();
    ListObjectsInFile(path, localIDs);
    SerializedFile* file = GetSerializedFileByPath(path, kPersistentLockMain);
    // Adds one type per newly listed id, so the two arrays line up if they had equal lengths on
    // entry.
    for (size_t i = first; file != nullptr && i < localIDs.size(); ++i)
        types.push_back(file->GetObjectType(localIDs[i]));
}

// The caller holds the main mutex. Without freeForgotten the list outlives the file, so the same
// ids stay hidden once it is opened again. If no file is open, nothing happens and the list stays,
// whatever freeForgotten says.
void PersistentManager::CloseFile(int32_t fileIndex, bool freeForgotten)
{
    FileRecord& record = m_Files->records[fileIndex];
    if (record.file == nullptr)
        return;
    if (freeForgotten)
    {
        DeleteObjectWithLabel(record.forgotten, kMemSerialization);
        record.forgotten = nullptr;
    }
    record.file->Release();
    record.file = nullptr;
    // The numbering is rebuilt by FillFileIDMaps at the next open. Until then, references from
    // this file into other files do not resolve.
    if (static_cast<size_t>(fileIndex) < m_Files->idMaps.size())
    {
        m_Files->idMaps[fileIndex].globalToLocal.clear();
        m_Files->idMaps[fileIndex].localToGlobal.clear();
    }
}

void PersistentManager::ForgetKeptOpen(const core::string& path)
{
    ScopedMutexLock keptOpenLock(m_Files->keptOpenMutex);
    m_Files->keptOpen.erase(path);
}

void PersistentManager::UnloadStream(const char* path, bool freeForgotten)
{
    ScopedMutexLock lock(m_Files->mutex);
    // An unknown path is not given an index just to be unloaded.
    const int32_t fileIndex = PathToFileIndex(path, false);
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Files->records.size() || m_Files->records[fileIndex].file == nullptr)
        return;
    CloseFile(fileIndex, freeForgotten);
    // Uses the spelling stored for the index, which can differ in letter case from the path passed
    // in.
    ForgetKeptOpen(FileIndexToPath(fileIndex));
}

bool PersistentManager::IsKeptOpen(const char* path)
{
    // Takes the kept-open mutex alone, so the question does not have to wait for a read that holds
    // the main one.
    ScopedMutexLock lock(m_Files->keptOpenMutex);
    return path != nullptr && m_Files->keptOpen.count(core::string(path)) == 1;
}

void PersistentManager::UnloadUnusedStreams()
{
    ScopedMutexLock lock(m_Files->mutex);
    int32_t closed = 0;
    int32_t kept = 0;
    for (size_t index = 0; index < m_Files->records.size(); ++index)
    {
        FileRecord& record = m_Files->records[index];
        if (record.file == nullptr)
            continue;
        // Closing here also frees the list of forgotten ids, after which those objects could be
        // read again, so a file with such ids stays open.
        if (record.forgotten != nullptr && !record.forgotten->empty())
        {
            ++kept;
            continue;
        }
        CloseFile(static_cast<int32_t>(index), true);
        ForgetKeptOpen(FileIndexToPath(static_cast<int32_t>(index)));
        ++closed;
    }
    PrintToConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

// Identities

InstanceID PersistentManager::GetInstanceIDFromPathAndLocalID(const char* path, int64_t localID)
{
    // Opens and reads nothing, so an id other than 0 does not prove that the object exists;
    // IsObjectAvailable checks that.
    ScopedMutexLock lock(m_Files->mutex);
    const int32_t fileIndex = PathToFileIndex(path, true);
    if (fileIndex < 0)
        return 0;
    return m_Remapper->SerializedObjectIdentifierToInstanceID({ fileIndex, localID });
}

InstanceID PersistentManager::LocalToInstanceID(const LocalObjectReference& local, int32_t lockFlags)
{
    // The -1 stands for the file being read at the moment, whose own numbering the reference uses.
    return LocalToInstanceIDInFile(-1, local, lockFlags);
}

// Turns a reference as stored in a file into an instance id. If the file's externals are a and b,
// file number 2 with path id 5 means object 5 of b. A path id of 0 is the null reference and gives
// 0, as does a file number the file does not list.
InstanceID PersistentManager::LocalToInstanceIDInFile(int32_t fileIndex, const LocalObjectReference& local, int32_t lockFlags)
{
    if (local.localPathID == 0)
        return 0;
    InstanceID id = 0;
    const int32_t taken = kPersistentLockMain & ~lockFlags;
    Lock(taken);
    // Read after locking, because the main mutex guards it. If no file is being read it is -1 as
    // well, and the result is 0.
    if (fileIndex == -1)
        fileIndex = m_LoadingFileIndex;
    int32_t globalIndex = -1;
    if (local.localFileID == 0)
        globalIndex = fileIndex;
    else if (fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Files->idMaps.size())
    {
        const auto& localToGlobal = m_Files->idMaps[fileIndex].localToGlobal;
        auto found = localToGlobal.find(local.localFileID);
        globalIndex = found != localToGlobal.end() ? found->second : -1;
    }
    if (globalIndex != -1)
        id = m_Remapper->SerializedObjectIdentifierToInstanceID({ globalIndex, local.localPathID });
    const bool createNow = id != 0 && m_LoadDependenciesNow != 0;
    // Only the mutex taken here is released. ReadObjectThreaded then receives the caller's own
    // lockFlags, so it takes again what it needs.
    Unlock(taken);
    if (createNow)
        ReadObjectThreaded(id, lockFlags);
    return id;
}

// The reverse of LocalToInstanceID, numbered for the file opened by BeginWriteFile. The null
// reference, an id the remapper does not know and the absence of a write file all give 0, 0.
LocalObjectReference PersistentManager::InstanceIDToLocal(InstanceID id)
{
    if (id == 0)
        return LocalObjectReference { 0, 0 };
    ScopedMutexLock lock(m_Files->mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier))
        return LocalObjectReference { 0, 0 };
    SerializedFile* writeFile = GetSerializedFile(m_WriteFileIndex, kPersistentLockMain);
    if (writeFile == nullptr)
        return LocalObjectReference { 0, 0 };

    FileIDMaps& maps = m_Files->idMaps[m_WriteFileIndex];
    auto found = maps.globalToLocal.find(identifier.fileIndex);
    if (found != maps.globalToLocal.end())
        return LocalObjectReference { found->second, identifier.localIdentifierInFile };

    FileIdentifier external;
    external.pathName = FileIndexToPath(identifier.fileIndex);
    // The new external goes to the end of the list, so its number equals the new count: after two
    // externals the third gets 3. Both maps are updated so that the next reference to the same
    // file finds it.
    writeFile->AddExternalReference(external);
    const int32_t localFileID = static_cast<int32_t>(writeFile->GetExternalCount());
    maps.globalToLocal[identifier.fileIndex] = localFileID;
    maps.localToGlobal[localFileID] = identifier.fileIndex;
    return LocalObjectReference { localFileID, identifier.localIdentifierInFile };
}

// On success this returns with the main mutex still locked, and EndWriteFile must release it on
// the same thread. A null return holds no lock.
SerializedFile* PersistentManager::BeginWriteFile(const char* path, const FileIdentifier* externals, size_t externalCount)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    m_Files->mutex.Lock();
    // A thread gets here during a write only if it started that write itself; others wait for the
    // mutex until EndWriteFile.
    if (m_WriteFileIndex != -1)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Cannot write '%s' while another serialized file is being written.", path);
        m_Files->mutex.Unlock();
        return nullptr;
    }
    const int32_t fileIndex = PathToFileIndex(path, true);
    if (fileIndex < 0)
    {
        m_Files->mutex.Unlock();
        return nullptr;
    }
    EnsureFileRecord(fileIndex);
    // What was stored under the path is being replaced, forgotten ids included.
    CloseFile(fileIndex, true);
    FileRecord& record = m_Files->records[fileIndex];
    // CloseFile does not free the list when no file was open, so it is dropped here in either
    // case.
    DeleteObjectWithLabel(record.forgotten, kMemSerialization);
    record.forgotten = nullptr;
    SerializedFile* file = NewObjectWithLabel<SerializedFile>(kMemSerialization, MemLabelId(kMemSerialization));
    // The given externals go in before the id maps are filled, so they receive numbers 1 to
    // externalCount in their order.
    for (size_t i = 0; i < externalCount; ++i)
        file->AddExternalReference(externals[i]);
    record.file = file;
    FillFileIDMaps(fileIndex, *file);
    m_WriteFileIndex = fileIndex;
    return file;
}

void PersistentManager::EndWriteFile()
{
    ScopedMutexLock lock(m_Files->mutex);
    // Without an open write there is no extra hold to give back, so the unlock at the end must not
    // be reached.
    if (m_WriteFileIndex == -1)
        return;
    // Releases the file, so whatever is to be stored must have been taken from it before this
    // call.
    CloseFile(m_WriteFileIndex, true);
    m_WriteFileIndex = -1;
    // The hold taken by BeginWriteFile.
    m_Files->mutex.Unlock();
}

// Cuts the tie between an object and its stored form. With mode 1 the local id also goes on the
// file's forgotten list, so GetSerializedFileForObject no longer finds it; otherwise the stored
// object can be read again under a new id.
void PersistentManager::MakeObjectUnpersistent(InstanceID id, int32_t mode)
{
    ScopedMutexLock lock(m_Files->mutex);
    Object* live = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad);
    if (live != nullptr && !live->IsPersistent())
        return;
    SerializedObjectIdentifier identifier;
    const bool known = m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier);
    // This may open the file: the forgotten list is kept beside an open one.
    if (known && mode == 1 && GetSerializedFile(identifier.fileIndex, kPersistentLockMain) != nullptr)
    {
        FileRecord& record = m_Files->records[identifier.fileIndex];
        if (record.forgotten == nullptr)
            record.forgotten = NewObjectWithLabel<dynamic_array<int64_t>>(kMemSerialization, MemLabelId(kMemSerialization));
        record.forgotten->push_back(identifier.localIdentifierInFile);
    }
    // Comes after the lookup above, which still needs the mapping to find the file and local id.
    m_Remapper->Remove(id);
    if (live != nullptr)
        live->SetIsPersistent(false);
}

bool PersistentManager::IsObjectAvailable(InstanceID id)
{
    ScopedMutexLock lock(m_Files->mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier))
        return false;
    // Opens the file if needed but creates no object. A class that is unknown or abstract counts
    // as not available, since it could not be produced.
    SerializedFile* file = GetSerializedFileForObject(identifier.fileIndex, identifier.localIdentifierInFile, kPersistentLockMain);
    if (file == nullptr)
        return false;
    const TypeRecord* type = file->GetObjectType(identifier.localIdentifierInFile);
    return type != nullptr && type->isAbstract == 0;
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(InstanceID id, SerializedObjectIdentifier& identifier)
{
    ScopedMutexLock lock(m_Files->mutex);
    return m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier);
}

// Creating and reading objects

Object* PersistentManager::ProduceObject(SerializedFile& file, const SerializedObjectIdentifier& identifier, InstanceID id, int32_t lockFlags)
{
    // Creates the object without its data. The integration mutex must be held, because BindScript
    // searches the awaiting table without locking it.
    const TypeRecord* type = nullptr;
    ScriptTypeReference script { -1, 0 };
    MemLabelId label = kMemBaseObject;
    if (!file.GetProduceInfo(identifier.localIdentifierInFile, type, script, label))
        return nullptr;

    // Produced in the mode that does not enter the object into the id map; until integration it is
    // reachable through the awaiting table.
    Object* object = Object::Produce(type, type, id, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        if (type == nullptr)
            LogFormatted(kLogModeError, 0, __LINE__, "Could not produce class with NULL type.");
        else
            LogFormatted(kLogModeError, 0, __LINE__, "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.", type->persistentTypeID);
        return nullptr;
    }
    if (script.localPathID != 0 && object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        BindScript(*object, identifier.fileIndex, LocalObjectReference { script.localFileIndex, script.localPathID }, lockFlags);
    return object;
}

void PersistentManager::BindScript(Object& behaviour, int32_t fileIndex, const LocalObjectReference& script, int32_t lockFlags)
{
    // May itself create the script object when dependencies are loaded at once, so the table is
    // searched after this call and not before.
    const InstanceID scriptID = LocalToInstanceIDInFile(fileIndex, script, lockFlags);
    Object* scriptObject = nullptr;
    if (scriptID != 0)
    {
        AwaitingIntegrationEntry* entry = m_Awaiting->Find(scriptID);
        // An awaiting script is used even if its data has not been read yet.
        scriptObject = entry != nullptr ? entry->object : Object::IDToPointerThreadSafe(scriptID, kIDToPointerNoLoad);
    }
    MonoScript* monoScript = scriptObject != nullptr && scriptObject->IsDerivedFrom(&MonoScript::s_TypeRecord) ? static_cast<MonoScript*>(scriptObject) : nullptr;
    MonoBehaviour& monoBehaviour = static_cast<MonoBehaviour&>(behaviour);
    // The id is kept even when no script object was found, so the reference itself is not lost.
    monoBehaviour.m_Script = PPtr<MonoScript>(scriptID);
    // The managed class comes with the scripting bridge; until then the behaviour is bound to
    // its script alone.
    monoBehaviour.CreateScriptInstance(nullptr, nullptr, monoScript);
}

// Finds or creates the table entry for an id. With requested true the caller reads the data
// itself, and the mark keeps ReadPendingObjects from reading it a second time; with false the
// entry is left for ReadPendingObjects to pick up.
AwaitingIntegrationEntry* PersistentManager::ProduceAwaitingObject(SerializedFile& file, const SerializedObjectIdentifier& identifier, InstanceID id, bool requested, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockIntegration, lockFlags);
    if (AwaitingIntegrationEntry* entry = m_Awaiting->Find(id))
    {
        if (requested)
            entry->requested = 1;
        return entry;
    }
    // Producing a script component can add its script to the same table, so the new entry is
    // inserted after this returns.
    Object* object = ProduceObject(file, identifier, id, lock.Held());
    if (object == nullptr)
        return nullptr;
    auto inserted = m_Awaiting->entries.insert(id, AwaitingIntegrationEntry { id, object, 0, static_cast<uint8_t>(requested ? 1 : 0) });
    if (inserted.first == m_Awaiting->entries.end())
    {
        // The object did not get into the table, so nothing else would own it.
        Object::DestroySingleObject(object);
        return nullptr;
    }
    return &inserted.first->value;
}

Object* PersistentManager::ReadObjectFromFile(InstanceID id, const SerializedObjectIdentifier& identifier, SerializedFile* file, bool persistent, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockMain, lockFlags);
    // A caller that passes the file skips the checks for a missing or forgotten object and must
    // have made them itself.
    if (file == nullptr)
        file = GetSerializedFileForObject(identifier.fileIndex, identifier.localIdentifierInFile, lock.Held());
    if (file == nullptr)
        return nullptr;
    AwaitingIntegrationEntry* entry = ProduceAwaitingObject(*file, identifier, id, true, lock.Held());
    if (entry == nullptr)
        return nullptr;
    // The pointer is copied out because the entry may move when the read adds others; the object
    // itself stays where it is.
    Object* object = entry->object;

    // Saved and put back so that a nested read does not leave the outer one resolving its
    // references against the wrong file.
    const int32_t previousLoadingFile = m_LoadingFileIndex;
    m_LoadingFileIndex = identifier.fileIndex;
    file->ReadObject(identifier.localIdentifierInFile, kReadModeLoadingThread, persistent, nullptr, nullptr, *object);
    m_LoadingFileIndex = previousLoadingFile;

    // The read may have added entries, so the entry is looked up again.
    ScopedPersistentLock integration(*this, kPersistentLockIntegration, lock.Held());
    object->AwakeFromLoadThreaded();
    // Marked ready after the data is read and the threaded awake is done, so
    // FindAwaitingIntegration and TakeAwaitingIntegration do not hand out a half-read object.
    if (AwaitingIntegrationEntry* readEntry = m_Awaiting->Find(id))
        readEntry->ready = 1;
    return object;
}

// Makes sure that an object exists for the id without reading its data. A live object comes first,
// then an awaiting one, and only then is a new one created from its file. The new entry is not
// marked requested, so a later ReadPendingObjects must fill it.
Object* PersistentManager::ReadObjectThreaded(InstanceID id, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockMain | kPersistentLockIntegration, lockFlags);
    if (Object* live = Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad))
        return live;
    if (AwaitingIntegrationEntry* entry = m_Awaiting->Find(id))
        return entry->object;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier))
        return nullptr;
    SerializedFile* file = GetSerializedFileForObject(identifier.fileIndex, identifier.localIdentifierInFile, lock.Held());
    if (file == nullptr)
        return nullptr;
    AwaitingIntegrationEntry* entry = ProduceAwaitingObject(*file, identifier, id, false, lock.Held());
    return entry != nullptr ? entry->object : nullptr;
}

Object* PersistentManager::LoadObject(InstanceID id, int32_t lockFlags)
{
    {
        // Confined to its own block so that the integration mutex is released before the main one
        // is requested, which keeps the lock order.
        ScopedPersistentLock integration(*this, kPersistentLockIntegration, lockFlags);
        AwaitingIntegrationEntry* entry = m_Awaiting->Find(id);
        // A requested entry is returned even if its read is still under way. One that was merely
        // created falls through and is read now.
        if (entry != nullptr && entry->requested)
            return entry->object;
    }
    ScopedPersistentLock lock(*this, kPersistentLockMain, lockFlags);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier))
        return nullptr;
    return ReadObjectFromFile(id, identifier, nullptr, true, lock.Held());
}

Object* PersistentManager::FindAwaitingIntegration(InstanceID id)
{
    ScopedMutexLock lock(m_Awaiting->mutex);
    AwaitingIntegrationEntry* entry = m_Awaiting->Find(id);
    // An entry that is still being read counts as absent; FindAwaitingIntegrationLocked returns it
    // in that state too.
    return entry != nullptr && entry->ready ? entry->object : nullptr;
}

Object* PersistentManager::FindAwaitingIntegrationLocked(InstanceID id, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockIntegration, lockFlags);
    AwaitingIntegrationEntry* entry = m_Awaiting->Find(id);
    return entry != nullptr ? entry->object : nullptr;
}

// The caller holds the integration mutex. The object leaves the table and enters the id map under
// that one lock, so a thread holding the mutex finds it in one place or the other.
Object* PersistentManager::TakeAwaitingIntegration(InstanceID id)
{
    AwaitingIntegrationEntry* entry = m_Awaiting->Find(id);
    if (entry == nullptr || !entry->ready)
        return nullptr;
    Object* object = entry->object;
    m_Awaiting->entries.erase(id);
    Object::RegisterWithExistingID(object);
    return object;
}

Object* PersistentManager::TakeAndAwakeAwaiting(InstanceID id)
{
    Object* object = TakeAwaitingIntegration(id);
    // Entered with the integration mutex locked and left with it released. The awake runs outside
    // the lock, so it can load further objects and take the mutexes in the usual order.
    m_Awaiting->mutex.Unlock();
    if (object != nullptr)
        AwakeSingleLoadedObject(*object, kDidLoadFromDisk);
    return object;
}

bool PersistentManager::TryLockIntegration()
{
    // On true the caller owns the mutex and must give it back through UnlockIntegration or
    // TakeAndAwakeAwaiting.
    return m_Awaiting->mutex.TryLock();
}

void PersistentManager::UnlockIntegration()
{
    m_Awaiting->mutex.Unlock();
}

// Loads one object on demand and awakes it. An object that another thread has finished reading is
// taken from the table without waiting for the main mutex; otherwise it is read here and
// integrated with whatever else is awaiting.
Object* PersistentManager::ReadObject(InstanceID id)
{
    m_Awaiting->mutex.Lock();
    if (AwaitingIntegrationEntry* entry = m_Awaiting->Find(id); entry != nullptr && entry->ready)
        return TakeAndAwakeAwaiting(id);
    // Released before the main mutex is taken, since the main one must come first when both are
    // held.
    m_Awaiting->mutex.Unlock();

    ScopedMutexLock lock(m_Files->mutex);
    // Another thread's read would still hold the main mutex, so an index other than -1 means that
    // this thread is inside a read and is asking for a second object.
    if (m_LoadingFileIndex != -1)
    {
        LogFormatted(kLogModeError, id, __LINE__, "Recursive Serialization is not supported. You can't dereference a PPtr while loading. (Constructors of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = LoadObject(id, kPersistentLockMain);
    if (object != nullptr)
        IntegrateLoadedObjects(kPersistentLockMain);
    return object;
}

// Reads the stored data over an existing object, so pointers to it stay valid. The object does not
// pass through the awaiting table.
bool PersistentManager::ReloadFromDisk(Object* object)
{
    if (object == nullptr)
        return false;
    ScopedMutexLock lock(m_Files->mutex);
    const InstanceID id = object->GetInstanceID();
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(id, identifier))
    {
        LogFormatted(kLogModeError, id, __LINE__, "Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = GetSerializedFileForObject(identifier.fileIndex, identifier.localIdentifierInFile, kPersistentLockMain);
    if (file == nullptr)
    {
        LogFormatted(kLogModeError, id, __LINE__, "Trying to reload asset but can't find object on disk");
        return false;
    }
    const int32_t previousLoadingFile = m_LoadingFileIndex;
    m_LoadingFileIndex = identifier.fileIndex;
    file->ReadObject(identifier.localIdentifierInFile, kReadModeLoadingThread, true, nullptr, nullptr, *object);
    object->AwakeFromLoadThreaded();
    m_LoadingFileIndex = previousLoadingFile;
    // Integration handles what is in the awaiting table, so this object is awoken here. Objects
    // its read brought in follow with the next call.
    AwakeSingleLoadedObject(*object, kDidLoadFromDisk);
    IntegrateLoadedObjects(kPersistentLockMain);
    return true;
}

// Bulk loads and integration

void PersistentManager::ReadPendingObjects(int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockMain, lockFlags);
    dynamic_array<PendingRead> reads(kMemTempAlloc);
    reads.reserve(100);
    // Reading one object can create others, so collecting repeats until a pass finds nothing new.
    // If reading B creates C, the first pass reads B, the second C, and the third is empty and
    // ends the loop.
    while (m_Abort == 0)
    {
        reads.clear();
        {
            // Each entry is tried once: one whose file has gone stays unread rather than
            // being collected again forever.
            ScopedPersistentLock integration(*this, kPersistentLockIntegration, lock.Held());
            for (auto& bucket : m_Awaiting->entries)
            {
                if (bucket.value.requested)
                    continue;
                bucket.value.requested = 1;
                reads.push_back(PendingRead { { -1, 0 }, bucket.key });
            }
        }
        if (reads.empty())
            break;
        for (PendingRead& read : reads)
        {
            // Done after the integration mutex is released; the remapper is guarded by the main
            // one. An id without a stored place becomes 0 and is passed over below.
            if (!m_Remapper->InstanceIDToSerializedObjectIdentifier(read.id, read.identifier))
                read.id = 0;
        }
        // The hash table yields ids in no useful order; sorting by stored identifier makes the
        // sequence of reads follow the files.
        SortPendingReads(reads);
        for (const PendingRead& read : reads)
        {
            // Entries already marked requested but not read stay in the table without being ready.
            if (m_Abort != 0)
                break;
            if (read.id != 0)
                ReadObjectFromFile(read.id, read.identifier, nullptr, true, lock.Held());
        }
    }
}

void PersistentManager::IntegrateAllThreadedObjects()
{
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    {
        ScopedMutexLock lock(m_Awaiting->mutex);
        // Takes entries whether or not they are ready, so ReadPendingObjects has to finish first.
        for (auto& bucket : m_Awaiting->entries)
            queue.Add(*bucket.value.object);
        m_Awaiting->entries.clear();
    }
    // All objects are registered before any awakes, so one awake can find another object of the
    // same batch by id. The integration mutex is free by now.
    queue.RegisterObjects();
    queue.AwakeFromLoadSorted();
}

void PersistentManager::IntegrateLoadedObjects(int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockMain | kPersistentLockIntegration, lockFlags);
    // An awake may load further objects, which land in the table again, so this repeats until it
    // is empty. The calls inside lock mutexes this thread already holds.
    while (!m_Awaiting->entries.empty())
    {
        ReadPendingObjects(lock.Held());
        IntegrateAllThreadedObjects();
    }
}

// Sets to 0 the ids that need no read because their object is live or awaiting. With newestKnownID
// 100, an id of 104 is kept without a lookup, while 90 is looked up in both places.
void PersistentManager::SkipLoadedIDs(InstanceID* ids, size_t count, InstanceID newestKnownID)
{
    ScopedMutexLock integration(m_Awaiting->mutex);
    for (size_t i = 0; i < count; ++i)
    {
        // An id handed out after newestKnownID has no object yet.
        if (ids[i] != 0 && ids[i] <= newestKnownID && (m_Awaiting->Find(ids[i]) != nullptr || Object::IDToPointerThreadSafe(ids[i], kIDToPointerNoLoad) != nullptr))
            ids[i] = 0;
    }
}

void PersistentManager::LoadObjectsThreaded(const InstanceID* ids, int32_t count, LoadProgress* progress, int32_t sortFlags)
{
    if (ids == nullptr || count <= 0)
        return;
    ScopedMutexLock lock(m_Files->mutex);
    dynamic_array<InstanceID> wanted(kMemTempAlloc);
    wanted.resize_uninitialized(static_cast<size_t>(count));
    // The caller's array is const, and SkipLoadedIDs overwrites entries with 0, so it works on a
    // copy.
    std::copy(ids, ids + count, wanted.begin());
    SkipLoadedIDs(wanted.data(), wanted.size(), m_Remapper->GetHighestID());

    dynamic_array<PendingRead> reads(kMemTempAlloc);
    reads.reserve(wanted.size());
    for (InstanceID id : wanted)
    {
        PendingRead read { { -1, 0 }, id };
        // An id without a stored place is treated like one already loaded: the entry stays in the
        // list with id 0.
        if (id != 0 && !m_Remapper->InstanceIDToSerializedObjectIdentifier(id, read.identifier))
            read.id = 0;
        reads.push_back(read);
    }
    // Without this bit the objects are read in the order given by the caller.
    if (sortFlags & 1)
        SortPendingReads(reads);

    for (const PendingRead& read : reads)
    {
        if (m_Abort != 0)
            break;
        // Counted before the test for 0, so skipped ids advance the progress too and it can reach
        // its total.
        if (progress != nullptr)
            progress->Step();
        if (read.id == 0)
            continue;
        Object* object = ReadObjectFromFile(read.id, read.identifier, nullptr, true, kPersistentLockMain);
        if (progress != nullptr)
            progress->ObjectRead(object);
    }
    // Fills objects that the reads above created as dependencies. Nothing is awoken here; that is
    // left to integration.
    ReadPendingObjects(kPersistentLockMain);
}

// Reads the listed objects of one file, or all that are not forgotten if localIDs is null or count
// negative. Returns 1 if the file cannot be opened and 0 otherwise, even when single objects fail
// or the load is aborted. The objects are left awaiting integration.
int32_t PersistentManager::LoadFileCompletelyThreaded(const char* path, const int64_t* localIDs, InstanceID* instanceIDs, int32_t count, int32_t flags, LoadProgress* progress, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockMain, lockFlags);
    // Put back on both ways out, so a nested load does not change the setting of the one around
    // it.
    const uint8_t savedLoadDependencies = m_LoadDependenciesNow;
    if (flags & kLoadDependenciesNow)
        m_LoadDependenciesNow = 1;

    const int32_t fileIndex = PathToFileIndex(path, true);
    SerializedFile* file = GetSerializedFile(fileIndex, lock.Held());
    if (file == nullptr)
    {
        m_LoadDependenciesNow = savedLoadDependencies;
        return 1;
    }

    dynamic_array<int64_t> allLocalIDs(kMemTempAlloc);
    if (localIDs == nullptr || count < 0)
    {
        ListObjectsInFile(path, allLocalIDs);
        localIDs = allLocalIDs.data();
        count = static_cast<int32_t>(allLocalIDs.size());
        // The caller could not know the number beforehand, so it is added to the total here; for a
        // given list the total is left alone.
        if (progress != nullptr)
            progress->total += static_cast<float>(count);
    }

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.resize_initialized(static_cast<size_t>(count), 0);
    const int64_t highest = count > 0 ? *std::max_element(localIDs, localIDs + count) : 0;
    // Local ids too large for a range of ids get ids of their own and stay with the file.
    const bool reserveRange = (flags & kLoadReserveRange) != 0 && m_Remapper->CanReserveRange(highest);
    if (reserveRange)
    {
        const InstanceID base = m_Remapper->ReserveRange(fileIndex, highest);
        // Ids in a range follow from the local id alone: with base 1000, local id 3 gets 1006. A
        // negative local id lies outside the range and gets 0, so it is not read.
        for (int32_t i = 0; i < count; ++i)
            ids[i] = localIDs[i] >= 0 ? base + static_cast<InstanceID>(2 * localIDs[i]) : 0;
    }
    else
    {
        // Taken before the loop hands out ids, so SkipLoadedIDs can tell fresh ids from known ones
        // and save the lookups for the fresh ones.
        const InstanceID newestKnownID = m_Remapper->GetHighestID();
        for (int32_t i = 0; i < count; ++i)
            ids[i] = m_Remapper->SerializedObjectIdentifierToInstanceID({ fileIndex, localIDs[i] });
        SkipLoadedIDs(ids.data(), ids.size(), newestKnownID);
    }

    // Copied before any read and after the skipping, so a 0 tells the caller that this load does
    // not read the object at that position.
    if (instanceIDs != nullptr)
        std::copy(ids.begin(), ids.end(), instanceIDs);
    for (int32_t i = 0; i < count && m_Abort == 0; ++i)
    {
        if (progress != nullptr)
            progress->Step();
        if (ids[i] == 0)
            continue;
        // Objects with range ids are read as not persistent. Passing the open file saves looking
        // it up again for each object.
        Object* object = ReadObjectFromFile(ids[i], { fileIndex, localIDs[i] }, file, !reserveRange, lock.Held());
        if (progress != nullptr)
            progress->ObjectRead(object);
    }

    // Comes before the range is cleared, because pending reads still turn their ids into file
    // positions through the remapper.
    ReadPendingObjects(lock.Held());
    if (reserveRange)
        m_Remapper->ClearRange();
    m_LoadDependenciesNow = savedLoadDependencies;
    return 0;
}

int32_t PersistentManager::LoadFileCompletely(const char* path)
{
    const int32_t result = LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone);
    // Runs whatever the result, so objects that were already awaiting are integrated even if this
    // file could not be opened. Belongs on the main thread, where objects are registered and
    // awoken.
    IntegrateAllThreadedObjects();
    return result;
}

void PersistentManager::QueueAwaitingForIntegration(IntegrationQueues& queues, int32_t lockFlags)
{
    // Used just to group the objects by class: nothing is registered or awoken, and the entries
    // stay in the table. The ids are pushed queue by queue, so a consumer that works through them
    // in order meets game objects before transforms and scripts last.
    LoadedObjectAwakeQueue sorted(kMemTempAlloc);
    {
        ScopedPersistentLock lock(*this, kPersistentLockIntegration, lockFlags);
        for (auto& bucket : m_Awaiting->entries)
        {
            if (bucket.value.object != nullptr)
                sorted.Add(*bucket.value.object);
        }
    }
    for (uint32_t index = 0; index < LoadedObjectAwakeQueue::kQueueCount; ++index)
    {
        for (const AwakeQueueItem& item : sorted.GetQueue(index))
            queues.ids.Push(item.instanceID);
    }
}

// Hands the listed objects over to an awake queue and drops them from the table; the caller then
// has to register and awake them. An id that is not awaiting is skipped, and so is the second
// occurrence of a duplicate, because the first has erased the entry.
void PersistentManager::MoveAwaitingToAwakeQueue(const InstanceID* ids, int32_t count, LoadedObjectAwakeQueue& queue, int32_t lockFlags)
{
    ScopedPersistentLock lock(*this, kPersistentLockIntegration, lockFlags);
    // A negative count would turn into a huge unsigned number, so it is raised to 0.
    queue.Reserve(static_cast<uint32_t>(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i)
    {
        AwaitingIntegrationEntry* entry = m_Awaiting->Find(ids[i]);
        if (entry == nullptr)
            continue;
        if (entry->object != nullptr)
            queue.Add(*entry->object);
        m_Awaiting->entries.erase(ids[i]);
    }
}
