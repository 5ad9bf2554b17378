#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/FileAccessorHandler.h"
#include "Runtime/File/FileEntry.h"

// An open file object that belongs to no handler. It is reached through an entry whose accessor
// handler is an IFileAdapter (see MakeFileEntryForFile).
class IFile
{
public:
    IFile() = default;
    virtual ~IFile() = default;

    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsValid() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) = 0;
    virtual bool WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* data, uint64_t& bytesWritten) = 0;
    virtual bool Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual uint64_t Position() = 0;
    virtual bool Truncate(uint64_t length) = 0;
    virtual uint64_t Size() = 0;
};

// Serves one open and one close of one IFile: Open stores the file in the entry's `handle`;
// Close closes the file, frees it when the adapter owns it, and then frees the adapter itself
// and clears the entry's `handle` and `accessorHandler`. Copies of the entry made before the
// close still name the freed adapter and must not be used again.
class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(MemLabelId label, IFile* file, bool ownsFile);
    ~IFileAdapter() override;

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

private:
    IFile* m_File;       // null once closed
    MemLabelId m_Label;  // the file (when owned) and the adapter are freed under it
    bool m_OwnsFile;
};

// An entry with an empty path and no handler whose accessor handler is a new IFileAdapter
// (allocated under the label) serving the file.
FileEntry MakeFileEntryForFile(MemLabelId label, IFile* file, bool ownsFile);
