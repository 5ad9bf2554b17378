#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileAccessorHandler.h"

class FileEntryList;

// The full handler interface: one handler serves the paths of one kind of storage. Entries are
// bound to the handler that serves their path; paths are UTF-8 with "/" separators.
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
    virtual bool IsDirectory(FileEntry& entry) = 0;
    // Another holder has the file locked (for a directory: any file inside).
    virtual bool IsLocked(FileEntry& entry) = 0;
    // Clears the attribute bits of mask, sets those of value.
    virtual bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) = 0;
    // Creates an empty file; false when something exists there.
    virtual bool CreateAsFile(FileEntry& entry) = 0;
    // Creates one directory level.
    virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    // Appends the entries under a directory to the list, leaving out what the filter (an
    // EnumerationFilter mask) names; total receives the sizes that filter bit 0x80 asks for.
    virtual bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) = 0;
    virtual bool Exists(FileEntry& entry) = 0;
    // True only where relative paths mean something (the local disk).
    virtual bool ResolvesRelativePaths(const char* path);
};
