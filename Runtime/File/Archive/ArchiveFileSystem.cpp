/*
 * Serves the contents of mounted archives through the file handler interface. MountArchive loads
 * an archive's directory and enters each node in one sorted map; lookups turn a path into a key
 * with MemberKey and search that map, and Enumerate walks it in order. Open creates an
 * ArchiveReadFile and keeps it in the entry's handle, where the read, seek and position calls find
 * it until Close deletes it. Where both are needed, a reader's lock is taken before the handler's
 * mutex, so the mutex is not held while a reader opens its archive file. Calls that would change a
 * file return false.
 */
#include "Runtime/File/Archive/ArchiveFileSystem.h"

#include <cstring>

#include "Runtime/File/Archive/ArchiveReadFile.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/Paths/PathNameUtility.h"

namespace
{
// An empty prefix matches nothing here. The mount point is compared with plain strncmp instead, so
// an empty mount point matches every path.
bool StartsWith(const char* path, const core::string& prefix)
{
    return prefix.size() != 0 && strncmp(path, prefix.c_str(), prefix.size()) == 0;
}

ArchiveReadFile* OpenFileOf(FileEntry& entry)
{
    return static_cast<ArchiveReadFile*>(entry.handle);
}

// The path of a listing entry, cut to fit.
void CopyListedPath(EnumeratedEntry& listed, const core::string& path)
{
    size_t length = path.size() < sizeof(listed.path) - 1 ? path.size() : sizeof(listed.path) - 1;
    memcpy(listed.path, path.c_str(), length);
    listed.path[length] = '\0';
}
}

// Orders keys by bytes and puts the shorter one first on a tie, so "sub" comes before
// "sub/inner.txt". Enumerate depends on this: a folder precedes its contents, and keys that share
// a prefix are neighbours.
bool ArchiveFileSystem::KeyLess::operator()(const core::string& left, const core::string& right) const
{
    size_t common = left.size() < right.size() ? left.size() : right.size();
    int order = memcmp(left.c_str(), right.c_str(), common);
    return order != 0 ? order < 0 : left.size() < right.size();
}

ArchiveFileSystem::ArchiveFileSystem(MemLabelId memoryLabel, const char* mount)
    : mountPoint(mount != nullptr ? mount : "")
    , readers(memoryLabel)
    , label(memoryLabel)
{
    // With "/data/" stored as "/data", what remains of a path below it starts with "/", which
    // MemberKey then strips.
    if (mountPoint.size() != 0 && mountPoint[mountPoint.size() - 1] == '/')
        mountPoint = mountPoint.substr(0, mountPoint.size() - 1);
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // The path map owns the references. The reader list and the members hold plain pointers into
    // the same readers, so they are only cleared and must not be used after this loop.
    for (auto& mounted : archivesByPath)
        mounted.second->Release();
    archivesByPath.clear();
    members.clear();
    readers.clear_dealloc();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* entryPrefix)
{
    if (archivePath == nullptr)
        return false;
    ArchiveStorageReader* reader = NewObjectWithLabel<ArchiveStorageReader>(kMemFile, kMemFile);
    if (reader == nullptr)
        return false;
    // Loading happens before the mutex is taken, so lookups in archives that are already mounted
    // are not held up by it.
    if (reader->LoadArchive(FileEntry(archivePath), 0, true) != kArchiveOk)
    {
        reader->Release();
        return false;
    }
    reader->SetEntryPrefix(entryPrefix);
    // The directory is in memory now. Closing the file before the reader is published keeps the
    // lock order of reads (the reader's lock, then ours when its file is opened again).
    reader->ReleaseFile();
    ScopedMutexLock lock(mutex);
    core::string path(archivePath);
    // The insertion doubles as the check for a path that is already mounted: it then changes
    // nothing, the first reader stays, and the new one is released.
    if (!archivesByPath.insert(ReaderMap::value_type(path, reader)).second)
    {
        reader->Release();
        return false;
    }
    reader->SetArchiveFolder(GetParentPath(path));
    readers.push_back(reader);
    // Members point into the reader's own node list, so that list must stay unchanged while the
    // reader is mounted. Assigning through the index operator replaces an entry with the same key,
    // which is how a later archive shadows an earlier one. Prefix "x/" and node "a.txt" give the
    // key "x/a.txt".
    for (const ArchiveNode& node : reader->GetNodes())
    {
        core::string key(reader->GetEntryPrefix());
        key += node.path;
        members[key] = Member{ reader, &node };
    }
    return true;
}

// Strips the mount point, or else the folder of the first archive in mount order that matches,
// then one leading "/". With the mount point "/data", "/data/sub/inner.txt" becomes
// "/sub/inner.txt" and then "sub/inner.txt". A path that matches neither is used as it is, so
// relative paths work as keys.
core::string ArchiveFileSystem::MemberKey(const char* path) const
{
    if (strncmp(path, mountPoint.c_str(), mountPoint.size()) == 0)
    {
        path += mountPoint.size();
    }
    else
    {
        for (ArchiveStorageReader* reader : readers)
        {
            if (StartsWith(path, reader->GetArchiveFolder()))
            {
                path += reader->GetArchiveFolder().size();
                break;
            }
        }
    }
    if (*path == '/')
        ++path;
    return core::string(path);
}

// The result points into the map. Mounting more archives does not move map entries, but shadowing
// can rewrite the one pointed to, so copy what is needed before giving up the mutex.
const ArchiveFileSystem::Member* ArchiveFileSystem::FindMember(const char* path) const
{
    MemberMap::const_iterator found = members.find(MemberKey(path));
    return found != members.end() ? &found->second : nullptr;
}

// Compares prefixes only and looks up no member, so a path can be claimed here and still fail to
// open.
bool ArchiveFileSystem::StartsWithFolder(const char* path) const
{
    if (strncmp(path, mountPoint.c_str(), mountPoint.size()) == 0)
        return true;
    for (ArchiveStorageReader* reader : readers)
    {
        if (StartsWith(path, reader->GetArchiveFolder()))
            return true;
    }
    return false;
}

bool ArchiveFileSystem::Open(FileEntry& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    ArchiveReadFile* file = nullptr;
    ArchiveStorageReader* reader = nullptr;
    {
        ScopedMutexLock lock(mutex);
        const Member* member = FindMember(entry.path);
        // A path that is no member leaves entry.error untouched, unlike the failures below, which
        // set it.
        if (member == nullptr)
            return false;
        // The file holds a reference on the reader from here on.
        file = NewObjectWithLabel<ArchiveReadFile>(kMemFile, member->reader, member->node);
        if (file == nullptr)
        {
            entry.error = kFileSystemErrorOther;
            return false;
        }
        // Copied out while the mutex is held, because a later mount may overwrite the member. The
        // reader itself lives as long as the handler.
        reader = member->reader;
    }
    // Not under our lock: the reader opens its archive again through the handler chain, which
    // asks this handler first, so a reader's lock is always taken before ours.
    reader->AcquireFile();
    if (!file->IsValid())
    {
        DeleteObjectWithLabel(file, kMemFile);
        entry.error = kFileSystemErrorOther;
        return false;
    }
    // The entry is bound and given its handle only after everything has succeeded, so a failed
    // Open leaves no handle that would need closing.
    BindEntry(entry);
    entry.handle = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    // Cleared first, so an entry that is not open reports zero bytes together with the failure.
    bytesRead = 0;
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr && file->ReadAt(offset, size, buffer, bytesRead);
}

bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(size, buffer, bytesRead);
}

bool ArchiveFileSystem::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveFileSystem::Write(FileEntry&, uint64_t, const void*, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return false;
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    if (file == nullptr)
        return false;
    DeleteObjectWithLabel(file, kMemFile);
    // Clearing the handle makes a second Close return false instead of deleting the file twice.
    entry.handle = nullptr;
    entry.error = kFileSystemErrorNone;
    return true;
}

bool ArchiveFileSystem::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

uint64_t ArchiveFileSystem::Position(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    return file != nullptr ? file->Position() : 0;
}

bool ArchiveFileSystem::Truncate(FileEntry&, uint64_t)
{
    return false;
}

uint64_t ArchiveFileSystem::Size(FileEntry& entry)
{
    ArchiveReadFile* file = OpenFileOf(entry);
    // An open file answers for itself, so its size stays the same even if a later archive shadows
    // the member. Otherwise the directory answers, with 0 for a path that is no member.
    if (file != nullptr)
        return file->Size();
    const Member* member = FindMember(entry.path);
    return member != nullptr ? member->node->size : 0;
}

bool ArchiveFileSystem::IsHandledPath(const char* path)
{
    return path != nullptr && StartsWithFolder(path);
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPath(mountPoint, core::string(path != nullptr ? path : ""));
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return path != nullptr && StartsWithFolder(path);
}

const char* ArchiveFileSystem::GetName()
{
    return "Archive";
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, core::string& parent)
{
    // The parent is written even when the result is false. For a member at the top level the
    // parent is the mount point, whose key is empty.
    parent = GetParentPath(core::string(path));
    ScopedMutexLock lock(mutex);
    return FindMember(parent.c_str()) != nullptr;
}

const char* ArchiveFileSystem::GetLastComponent(const char* path)
{
    return path;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    ScopedMutexLock lock(mutex);
    const Member* member = FindMember(entry.path);
    return member != nullptr && (member->node->flags & kArchiveNodeDirectory) != 0;
}

bool ArchiveFileSystem::IsLocked(FileEntry&) { return false; }
bool ArchiveFileSystem::SetAttributes(FileEntry&, uint32_t, uint32_t) { return false; }
bool ArchiveFileSystem::CreateAsFile(FileEntry&) { return false; }
bool ArchiveFileSystem::CreateAsDirectory(FileEntry&) { return false; }
bool ArchiveFileSystem::Delete(FileEntry&, bool) { return false; }
bool ArchiveFileSystem::DeleteRecursive(FileEntry&) { return false; }
bool ArchiveFileSystem::Canonicalize(FileEntry&) { return false; }
bool ArchiveFileSystem::Lock(FileEntry&, int32_t) { return false; }
bool ArchiveFileSystem::Copy(FileEntry&, FileEntry&) { return false; }

bool ArchiveFileSystem::GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size)
{
    const Member* member = FindMember(entry.path);
    return member != nullptr && member->reader->GetLocationInArchiveFile(*member->node, filePath, offset, size);
}

bool ArchiveFileSystem::Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t&, uint32_t filter)
{
    if (path == nullptr)
        return false;
    core::string key = MemberKey(path);
    // "sub/" and "sub" have to give the same key, since folders are looked up without a trailing
    // slash.
    if (key.size() != 0 && key[key.size() - 1] == '/')
        key = key.substr(0, key.size() - 1);
    bool absolute = IsAbsolutePath(path);
    core::string folderKey(key);
    folderKey += "/";

    ScopedMutexLock lock(mutex);
    MemberMap::const_iterator member = members.begin();
    if (key.size() != 0)
    {
        // The folder needs a node of its own; files below it are not enough. The walk then starts
        // just behind it, so a folder does not list itself.
        member = members.find(key);
        if (member == members.end())
            return false;
        ++member;
    }
    else if (members.empty())
    {
        return false;
    }
    size_t skipped = key.size() != 0 ? folderKey.size() : 0;
    // Keys are sorted, so the first one without the folder's prefix ends the walk. A sibling such
    // as "a.txt" must not end it, because "." sorts before "/" and the contents of "a" still
    // follow.
    for (; member != members.end(); ++member)
    {
        const core::string& memberKey = member->first;
        if (memberKey.size() < key.size() || memcmp(memberKey.c_str(), key.c_str(), key.size()) != 0)
            break;
        // Names that merely begin with the folder's name ("a.txt" after "a") are not inside it.
        if (key.size() != 0 && (memberKey.size() <= key.size() || memberKey[key.size()] != '/'))
            continue;
        // For "sub" the first 4 characters are skipped: "sub/deeper" leaves "deeper" and is
        // listed, while "sub/deeper/leaf" leaves "deeper/leaf" and is passed over.
        if (!recursive && strchr(memberKey.c_str() + skipped, '/') != nullptr)
            continue;
        // An absolute request gets paths under the folder of the member's own archive, a relative
        // one gets the bare keys.
        core::string listedPath = absolute ? AppendPath(member->second.reader->GetArchiveFolder(), memberKey) : memberKey;
        bool isDirectory = (member->second.node->flags & kArchiveNodeDirectory) != 0;
        if (IsLeftOutOfListing(GetLastPathComponent(listedPath).c_str(), isDirectory, false, filter))
            continue;
        EnumeratedEntry* listed = list.Append();
        // Entries appended so far stay in the list when the listing fails here.
        if (listed == nullptr)
            return false;
        CopyListedPath(*listed, listedPath);
        listed->isDirectory = isDirectory;
        listed->modificationTime = 0;
        listed->isSymbolicLink = false;
        listed->isHidden = false;
    }
    return true;
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    ScopedMutexLock lock(mutex);
    return FindMember(entry.path) != nullptr;
}
