#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/Threads/Mutex.h"

class ArchiveStorageReader;
struct ArchiveNode;

// The members of mounted archives as read-only files under a folder. A member's key is its
// archive's entry prefix followed by its path; a later archive's member shadows an earlier one
// with the same key. Archives stay mounted for the handler's lifetime.
class ArchiveFileSystem : public FileSystemHandler
{
public:
    // One trailing "/" of the mount point is dropped.
    ArchiveFileSystem(MemLabelId label, const char* mountPoint);
    ~ArchiveFileSystem() override;

    // False when the archive cannot be loaded or its path is already mounted.
    bool MountArchive(const char* archivePath, const char* entryPrefix);

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool Truncate(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsHandledPath(const char* path) override;
    core::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() override;
    // True when the parent is itself a member.
    bool GetParentDirectory(const char* path, core::string& parent) override;
    const char* GetLastComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool Canonicalize(FileEntry& entry) override;
    bool Lock(FileEntry& entry, int32_t lockMode) override;
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size) override;
    // Lists the members under a member folder, or under the mount point for an empty key.
    bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

private:
    struct Member
    {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    struct KeyLess
    {
        bool operator()(const core::string& left, const core::string& right) const;
    };
    typedef std::map<core::string, Member, KeyLess, stl_allocator<std::pair<const core::string, Member>, kMemFile> > MemberMap;
    typedef std::map<core::string, ArchiveStorageReader*, KeyLess, stl_allocator<std::pair<const core::string, ArchiveStorageReader*>, kMemFile> > ReaderMap;

    core::string MemberKey(const char* path) const;
    // Null when the path is no member.
    const Member* FindMember(const char* path) const;
    bool StartsWithFolder(const char* path) const;

    core::string mountPoint;
    dynamic_array<ArchiveStorageReader*> readers;  // in mount order
    ReaderMap archivesByPath;                      // holds each reader's first reference
    Mutex mutex;
    MemberMap members;
    MemLabelId label;
};
