#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/Threads/Mutex.h"

class MemoryFileData;

// A file or folder of the memory file system.
struct MemoryNode
{
    enum : uint32_t { kStateReading = 1, kStateWriting = 2, kStateClosed = 8 };

    MemoryFileData* data = nullptr;  // one reference held; null for a folder
    int64_t modificationTime = 0;    // always the zero time
    uint32_t state = kStateClosed;
    uint32_t attributes = 0;         // bits set by SetAttributes
    bool copyOnWrite = false;        // the data is shared with another node: clone before writing
    core::string displayPath;        // the path before lowering, when that differs from the key
};

// Files and folders in memory under a path prefix ("mem:" for the file system's own). Node keys
// are the path after the prefix and its slashes, without a trailing "/", in ASCII lower case, so
// paths differing only in letter case name the same node. Open files read and write their data
// without this handler's lock; readers and one writer may share a file.
class MemoryFileSystem : public FileSystemHandler
{
public:
    // One trailing "/" of the root is dropped.
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

    // The node of the path, made when missing: a folder, or a file with empty block-list data.
    // Null when the node cannot be made.
    MemoryNode* GetOrCreateNode(const char* path, bool folder);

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
    bool GetParentDirectory(const char* path, core::string& parent) override;
    bool IsDirectory(FileEntry& entry) override;
    bool HasAttributeBit2(FileEntry& entry) override;
    int64_t GetModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    // kFileSystemErrorAlreadyExists when something exists there.
    bool CreateAsDirectory(FileEntry& entry) override;
    // A folder with children goes only when recursive is set; the root never goes.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool Canonicalize(FileEntry& entry) override;
    bool Lock(FileEntry& entry, int32_t lockMode) override;
    // The target shares the source's bytes until either side is opened for writing.
    bool Copy(FileEntry& from, FileEntry& to) override;
    // Moves a file, or a folder with everything under it.
    bool Move(FileEntry& from, FileEntry& to) override;
    bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

private:
    struct KeyLess
    {
        bool operator()(const core::string& left, const core::string& right) const;
    };
    typedef std::map<core::string, MemoryNode*, KeyLess, stl_allocator<std::pair<const core::string, MemoryNode*>, kMemFile> > NodeMap;

    // The path after the prefix and its slashes, without one trailing "/", in original case.
    core::string RawKey(const char* path) const;
    core::string Key(const char* path) const;
    MemoryNode* FindNode(const char* path);
    MemoryNode* CreateNode(const core::string& rawKey, bool folder);
    void EraseNode(NodeMap::iterator position);
    bool OpenForWriting(FileEntry& entry, FileOpenMode mode);

    NodeMap m_Nodes;
    Mutex m_Mutex;             // guards the map and every node's fields
    core::string m_RootPrefix;
};
