#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

// Why the last operation on an entry failed.
enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAlreadyExists = 7,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorCrossDevice = 10,
    kFileSystemErrorOther = 14,
    kFileSystemErrorNotSupported = 15,
};

// A path bound to the handler that serves it. A fixed-size value record: copying it rebinds the
// handler and leaves the copy without open state. Used by one thread at a time.
class FileEntry
{
public:
    enum : uint32_t { kPathCapacity = 1040 };

    FileEntry();
    explicit FileEntry(const char* path);
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Replaces the path (backslashes become "/") and binds the handler that serves it. A path
    // that does not fit is cut, and the entry is left unbound so that nothing works on the
    // shortened path.
    void SetPath(const char* newPath);
    // Copies path and binding; the open state and the error are cleared.
    void Assign(const FileEntry& other);

    // Handler operations; false or 0 when no handler is bound.
    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory();
    uint64_t Size();
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    bool IsLocked();
    bool SetAttributes(uint32_t mask, uint32_t value);
    bool GetFileLocation(core::string& filePath, uint64_t& offset, uint64_t& size);
    // Takes or releases an advisory lock (a FileLockMode). On success a holder, when given,
    // takes over the entry and the locked open file.
    bool Lock(int32_t lockMode, FileAccessor* holder = nullptr);

    char path[kPathCapacity];             // NUL-terminated
    FileSystemHandler* handler;           // serves the path; may be null
    FileAccessorHandler* accessorHandler; // performs the file operations; may be null
    void* handle;                         // the handler's open-file state; null when not open
    int32_t error;                        // FileSystemError of the last failing operation

private:
    void ReleaseBinding();
};
