#pragma once

#include <cstdint>

#include "Runtime/File/IFile.h"

class ArchiveStorageReader;
struct ArchiveNode;

// One open member of an archive, read through the archive's reader. Read-only.
class ArchiveReadFile : public IFile
{
public:
    // Takes a reference on the reader.
    ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node);
    ~ArchiveReadFile() override;

    bool IsValid() override;
    // Releases the archive file and the reader reference.
    bool Close() override;
    bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool Read(uint64_t size, void* buffer, uint64_t& bytesRead) override;
    bool WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t& bytesWritten) override;
    bool Write(uint64_t size, const void* data, uint64_t& bytesWritten) override;
    // A target at or past the member's size fails.
    bool Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Position() override { return m_Position; }
    bool Truncate(uint64_t length) override;
    uint64_t Size() override;

private:
    ArchiveStorageReader* m_Reader;  // null after Close
    const ArchiveNode* m_Node;
    uint64_t m_Position;
};
