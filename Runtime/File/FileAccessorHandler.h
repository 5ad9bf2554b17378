#pragma once

#include <cstdint>

class FileEntry;

enum FileOpenMode : int32_t
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,      // create, truncate
    kFileOpenReadWrite = 2,  // create when missing
    kFileOpenAppend = 3,     // create, position at the end
};

enum SeekOrigin : int32_t
{
    kSeekBegin = 1,
    kSeekCurrent = 2,
    kSeekEnd = 3,
};

// The file-access half of the handler interface: the operations on an entry's open file. The
// open-file state lives in the entry's `handle`, in a form each handler chooses.
class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    virtual ~FileAccessorHandler() = default;

    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;

    // On success the entry is bound to the handler that opened it and holds the open state.
    // The open flags are passed along uninterpreted.
    virtual bool Open(FileEntry& entry, FileOpenMode mode, uint32_t flags) = 0;
    // Reads at an absolute offset and leaves the position after the bytes read.
    virtual bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    // Reads at the current position.
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    // Writes at an absolute offset; handlers that cannot write answer false.
    virtual bool WriteAt(FileEntry& entry, uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten)
    {
        (void)entry; (void)offset; (void)size; (void)data;
        bytesWritten = 0;
        return false;
    }
    // Writes at the current position; handlers that cannot write answer false.
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t& bytesWritten)
    {
        (void)entry; (void)size; (void)data;
        bytesWritten = 0;
        return false;
    }
    // Frees the open state and clears `handle`.
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, SeekOrigin origin) = 0;
    // The position of the open file; 0 when the handler cannot tell.
    virtual uint64_t Position(FileEntry& entry) { (void)entry; return 0; }
    // Cuts or extends the file to the length.
    virtual bool Truncate(FileEntry& entry, uint64_t length) { (void)entry; (void)length; return false; }
    // For an open or a closed entry; 0 when the handler cannot tell.
    virtual uint64_t Size(FileEntry& entry) = 0;
};
