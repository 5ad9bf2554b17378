#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/Threads/Mutex.h"

// The local handler over the POSIX file interface. The open state of an entry is a cell
// holding the descriptor (label File; -1 after a failed open). Calls interrupted by a signal
// are repeated.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsHandledPath(const char* path) override;
    // Absolute paths unchanged; "~" stands for the home directory; anything else is joined to
    // the file system's current directory.
    core::string ToAbsolutePath(const char* path) override;
    // The path begins with "/".
    bool IsAbsolutePath(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    // Accepted and ignored.
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    // A recursive delete empties a directory first; it never follows a symbolic link.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;
    bool ResolvesRelativePaths(const char* path) override;

    core::string GetLastErrorText() override;

private:
    core::string GetHomeDirectory();
    bool IsLockedFile(FileEntry& entry);
    bool VisitChild(const core::string& prefix, const char* name, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter);

    core::string homeDirectory;  // empty until first needed
    Mutex homeDirectoryMutex;
};
