#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileAccessorHandler.h"

class FileAccessor;
class FileEntry;

// Open flag: a failed open is tried again, five attempts in all over about 0.8 seconds, for
// files another process may briefly hold.
enum FileOpenFlags : uint32_t
{
    kFileFlagRetryOpen = 2,
};

// The engine's file handle for reading files. Owned by the caller; used by one thread at a time.
class File
{
public:
    File();
    ~File();

    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Makes the path absolute and opens it.
    bool Open(const core::string& path, FileOpenMode mode, uint32_t flags = 0);
    // Opens a copy of the entry; a file this handle had open is closed first.
    bool OpenEntry(const FileEntry& entry, FileOpenMode mode, uint32_t flags = 0);
    // Bytes read at the position; the handle's position ends after them.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    // Bytes read at the current position, which advances by them.
    uint64_t Read(void* buffer, uint64_t size);
    // Size of the open file; 0 when closed.
    uint64_t GetLength();
    bool IsOpen() const;
    // False (and logged) when the open file could not be closed; the handle is closed anyway.
    bool Close();

private:
    FileEntry* m_Entry;        // label Resource; null when closed
    FileAccessor* m_Accessor;  // label Resource; null when closed
    uint64_t m_Position;       // where the next sequential read starts
};
