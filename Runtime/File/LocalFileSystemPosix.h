#pragma once

#include <cerrno>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/Threads/Mutex.h"

// Repeats a system call for as long as it fails with "interrupted".
template<class Call>
auto RetryOnInterrupt(Call call)
{
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

class FileAccessor;

// The local handler over the POSIX file interface. The open state of an entry is a cell
// holding the descriptor (label File; -1 after a failed open). Calls interrupted by a signal
// are repeated.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix();

    // The FileSystemError for a platform error number.
    static int32_t MapErrorNumber(int errorNumber);

    bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) override;
    // All bits set when the position cannot be read.
    uint64_t Position(FileEntry& entry) override;
    // Works on the path, not on the open file.
    bool Truncate(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool IsHandledPath(const char* path) override;
    // Absolute paths unchanged; "~" stands for the home directory; anything else is joined to
    // the file system's current directory.
    core::string ToAbsolutePath(const char* path) override;
    // The path begins with "/".
    bool IsAbsolutePath(const char* path) override;
    const char* GetName() override;
    // Trailing separators are ignored; "/x" has the empty parent, a bare name none.
    bool GetParentDirectory(const char* path, core::string& parent) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymbolicLink(FileEntry& entry) override;
    // The owner may not write.
    bool IsReadOnly(FileEntry& entry) override;
    int64_t GetModificationTime(FileEntry& entry) override;
    bool IsLocked(FileEntry& entry) override;
    // Accepted and ignored.
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    // A recursive delete empties a directory first; it never follows a symbolic link.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool Canonicalize(FileEntry& entry) override;
    // Modes other than unlock open the entry read-write when needed and keep it open on
    // success; a failed lock closes it. Unlocking closes the file.
    bool Lock(FileEntry& entry, int32_t lockMode) override;
    bool SetReadOnly(FileEntry& entry, bool readOnly) override;
    // Copies the bytes in steps of at most 64 KiB, then the permission bits.
    bool Copy(FileEntry& from, FileEntry& to) override;
    bool Move(FileEntry& from, FileEntry& to) override;
    bool ExistsOnDisk(FileEntry& entry, uint32_t flag) override;
    bool GetFileLocation(FileEntry& entry, core::string& filePath, uint64_t& offset, uint64_t& size) override;
    bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;
    bool ResolvesRelativePaths(const char* path) override;
    core::string GetNativePath(const char* path) override;

    // The running executable; its folder holds the Data folder.
    core::string GetApplicationPath() override;
    core::string GetApplicationContentsPath() override;
    core::string GetManagedFolder() override;
    core::string GetDataFolder() override;
    core::string GetApplicationRoot() override;
    // The persistent data folder joined with "Caches", created (one level) when missing.
    core::string GetCachesFolder() override;
    core::string GetPersistentDataFolder() override;
    core::string GetUserConfigFolder() override;
    core::string GetLastErrorText() override;
    uint64_t ReservedCount() override;
    bool GetAvailableSpace(const char* path, uint64_t& available) override;

private:
    core::string GetHomeDirectory();
    bool IsLockedFile(FileEntry& entry);
    bool CopyBytes(FileAccessor& source, FileAccessor& target, uint64_t size);
    bool VisitChild(const core::string& prefix, const char* name, FileEntryList& list, bool recursive, uint64_t& total, uint32_t filter);

    core::string homeDirectory;  // empty until first needed
    Mutex homeDirectoryMutex;
};
