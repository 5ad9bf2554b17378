/*
 * Gives tests a file system whose only content is a list of directory paths. Path queries and
 * directory creation work on that list, while file operations fail or report nothing. ScopedMount
 * puts such a handler into the process-wide file system and takes it out at the end of the scope,
 * so code under test reaches it through ordinary paths.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileSystemHandler.h"

// A handler for tests: it claims the paths that begin with its prefix, keeps a list of
// directories in memory, records what it is asked to do, and opens nothing.
class FakeFileSystemHandler : public FileSystemHandler
{
public:
    explicit FakeFileSystemHandler(const char* prefix)
        : m_Prefix(prefix)
    {
        // The prefix itself exists as a directory from the start.
        directories.push_back(prefix);
    }

    bool Open(FileEntry& entry, FileOpenMode, uint32_t) override
    {
        // Counted before the refusal, so a test can tell that an open was tried.
        ++openAttempts;
        entry.error = kFileSystemErrorNotFound;
        return false;
    }
    // The count is set to 0 even on failure, so the caller does not read an unset value.
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t& bytesRead) override { bytesRead = 0; return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t& bytesRead) override { bytesRead = 0; return false; }
    bool Close(FileEntry&) override { return true; }
    bool Seek(FileEntry&, int64_t, SeekOrigin) override { return false; }
    uint64_t Size(FileEntry&) override { return 0; }

    // A plain character comparison: a prefix "fake:/a" also claims "fake:/ab".
    bool IsHandledPath(const char* path) override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    core::string ToAbsolutePath(const char* path) override { return core::string(path); }
    bool IsAbsolutePath(const char* path) override { return IsHandledPath(path); }
    bool IsDirectory(FileEntry& entry) override { return HasDirectory(entry.path); }
    bool IsLocked(FileEntry&) override { return false; }
    bool SetAttributes(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileEntry&) override { return false; }
    bool CreateAsDirectory(FileEntry& entry) override
    {
        // Recorded before the failure check, so refused creations are listed too. Parents are not
        // required, and creating the same path twice succeeds and lists it twice.
        createdDirectories.push_back(entry.path);
        if (std::find(failingDirectories.begin(), failingDirectories.end(), entry.path) != failingDirectories.end())
        {
            entry.error = kFileSystemErrorAccessDenied;
            return false;
        }
        directories.push_back(entry.path);
        return true;
    }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Enumerate(const char*, FileEntryList&, bool, uint64_t&, uint32_t) override { return false; }
    bool Exists(FileEntry& entry) override { return HasDirectory(entry.path); }

    std::vector<std::string> directories;          // what exists
    std::vector<std::string> failingDirectories;   // creating these fails
    std::vector<std::string> createdDirectories;   // every creation asked for, in order
    int openAttempts = 0;

private:
    // Matches the whole string, so "fake:/a/" is not found when "fake:/a" is listed.
    bool HasDirectory(const char* path) const { return std::find(directories.begin(), directories.end(), path) != directories.end(); }

    std::string m_Prefix;
};

// Mounts a handler on the process-wide file system for the extent of a scope.
class ScopedMount
{
public:
    // Only a reference is kept, so the handler must outlive this object.
    explicit ScopedMount(FileSystemHandler& handler) : m_Handler(handler) { GetFileSystem().Mount(&m_Handler); }
    ~ScopedMount() { GetFileSystem().Unmount(&m_Handler); }

    // A copy would unmount the same handler a second time.
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

private:
    FileSystemHandler& m_Handler;
};
