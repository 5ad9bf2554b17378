#pragma once

#include <cstdint>

#include "Runtime/File/IFile.h"

class MemoryFileData;

// An open file over memory-file data, in one FileOpenMode: kFileOpenRead only reads,
// kFileOpenWrite and kFileOpenAppend only write, kFileOpenReadWrite does both.
class MemoryFile : public IFile
{
public:
    // Takes a reference on the data; null data gets new empty block-list data.
    MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode);
    ~MemoryFile() override;

    bool IsValid() override;
    // Drops the data reference.
    bool Close() override;
    // A read of 0 bytes answers true exactly when the offset is not past the data size.
    bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // Origin 3 counts back from the end; a target past the end fails.
    bool Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Position() override;
    bool Truncate(uint64_t length) override;
    uint64_t Size() override;

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;  // one reference held; null after Close
    FileOpenMode m_Mode;
    MemLabelId m_Label;
    uint64_t m_Position;
};

// An anonymous entry whose file is a MemoryFile over the caller's memory (see
// SingleBlockMemoryFileData for what bytes, length and takeOwnership mean). The entry's adapter
// owns the file; opening a FileAccessor on the entry reads and writes that memory.
FileEntry MakeMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* bytes, uint64_t length, bool takeOwnership);
