#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileAccessorHandler.h"

class FileEntryList;

// Advisory whole-file lock operations; a request never waits.
enum FileLockMode : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Attribute bits of SetAttributes. Either backup bit in the mask, with a backup bit in the value,
// sets the platform's do-not-back-up mark; only kFileAttributeExcludedFromBackup in the mask also
// removes it when the value has neither. The memory handler keeps every bit; kFileAttributeBit2 is
// the one HasAttributeBit2 reports, and no other code gives it a meaning.
enum FileAttributeBits : uint32_t
{
    kFileAttributeKeepOutOfBackup = 0x1,
    kFileAttributeBit2 = 0x4,
    kFileAttributeExcludedFromBackup = 0x8,
};

// The full handler interface: one handler serves the paths of one kind of storage. Entries are
// bound to the handler that serves their path; paths are UTF-8 with "/" separators. Operations
// answer false, 0 or an empty string on failure, with the detail in the entry's `error` where
// the handler sets one. Operations with a body here are what a handler gets when it has nothing
// better: refusals (kFileSystemErrorNotSupported) or neutral answers.
class FileSystemHandler : public FileAccessorHandler
{
public:
    // This handler serves the path; picks the handler of a path.
    virtual bool IsHandledPath(const char* path) = 0;
    virtual core::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Sets the entry's `handler` and `accessorHandler` to this handler.
    virtual void BindEntry(FileEntry& entry);
    // Called when an entry lets go of this handler.
    virtual void ReleaseEntry(FileEntry& entry);
    virtual const char* GetName();
    // Writes the parent path; true when a parent was found.
    virtual bool GetParentDirectory(const char* path, core::string& parent);
    // Points into the path after the last separator; the whole path when it has none.
    virtual const char* GetLastComponent(const char* path);
    virtual bool IsDirectory(FileEntry& entry) = 0;
    virtual bool HasAttributeBit2(FileEntry& entry);
    virtual bool IsSymbolicLink(FileEntry& entry);
    virtual bool IsReadOnly(FileEntry& entry);
    // 100-ns ticks since 0001-01-01; 0 when the handler keeps no times.
    virtual int64_t GetModificationTime(FileEntry& entry);
    // Another holder has the file locked (for a directory: any file inside).
    virtual bool IsLocked(FileEntry& entry) = 0;
    virtual bool ReservedEntryQuery(FileEntry& entry);
    // Clears the attribute bits of mask, sets those of value.
    virtual bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) = 0;
    // Creates an empty file; false when something exists there.
    virtual bool CreateAsFile(FileEntry& entry) = 0;
    // Creates one directory level.
    virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // Deletes with recursive set and answers true whatever that gave.
    virtual bool DeleteRecursive(FileEntry& entry);
    // Replaces the entry's path by the resolved real path and rebinds the entry.
    virtual bool Canonicalize(FileEntry& entry);
    // Takes or releases an advisory whole-file lock (a FileLockMode).
    virtual bool Lock(FileEntry& entry, int32_t lockMode);
    virtual bool SetReadOnly(FileEntry& entry, bool readOnly);
    virtual bool Copy(FileEntry& from, FileEntry& to);
    virtual bool Move(FileEntry& from, FileEntry& to);
    virtual std::pair<uint64_t, uint64_t> ReservedPairQuery(FileEntry& entry);
    virtual bool ExistsOnDisk(FileEntry& entry, uint32_t flag);
    // The real file that holds the entry's bytes, and where in it.
    virtual bool GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size);
    // Appends the entries under a directory to the list, leaving out what the filter (an
    // EnumerationFilter mask) names; total receives the sizes that kEnumerationSumSizesOnly asks for.
    virtual bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) = 0;
    // Modification time to now.
    virtual bool Touch(FileEntry& entry);
    virtual bool Exists(FileEntry& entry) = 0;
    // Sets kFileSystemErrorNotSupported and answers false.
    virtual bool UnsupportedOperation(FileEntry& entry);
    // True only where relative paths mean something (the local disk).
    virtual bool ResolvesRelativePaths(const char* path);
    // The path as the operating system knows it; empty where there is none.
    virtual core::string GetNativePath(const char* path);
};
