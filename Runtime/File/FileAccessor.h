#pragma once

#include <cstdint>

#include "Runtime/File/FileAccessorHandler.h"
#include "Runtime/File/FileEntry.h"

// An open file bound to an entry. Used by one thread at a time.
class FileAccessor
{
public:
    FileAccessor();
    // Closes the file when it is open.
    virtual ~FileAccessor();

    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Opens a copy of the entry; a file this accessor still has open is closed first.
    bool Open(const FileEntry& fileEntry, FileOpenMode mode, uint32_t flags);
    bool OpenPath(const char* path, FileOpenMode mode, uint32_t flags);
    // Takes over the entry and its open file (the entry keeps its path but no longer the file).
    void TakeOver(FileEntry& openEntry);

    // Reads at the position and moves the position after the bytes read.
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead);
    // Reads at the current position and advances it.
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten);
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten);
    bool Seek(int64_t offset, SeekOrigin origin);
    uint64_t Position();
    uint64_t Size();
    // True when the accessor was not open, or the open file has already been closed.
    bool Close();

    const FileEntry& GetEntry() const { return entry; }

private:
    FileEntry entry;
    bool isOpen;  // set by Open, also when the open failed; Close leaves it set
};
