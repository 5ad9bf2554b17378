#pragma once

#include <cstdint>

#include "Platform/GIKit/GeoStream.h"

class FileAccessor;

// The kit's stream over an open engine file. Reads go through one 4 KiB block buffer, so that
// the kit's many small reads cost one file read per block; reads that do not fit one block go
// straight to the file. Writes are gathered in the same buffer. One stream is used in one
// direction by one thread; it neither flushes nor closes the file when it goes.
class VorelGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kBlockSize = 4096;
    static constexpr uint64_t kMaxTransfer = uint64_t(512) << 20;

    // The file stays the caller's and must stay open while the stream is used.
    explicit VorelGeoStream(FileAccessor* file) : m_File(file) {}
    ~VorelGeoStream() override {}

    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    // Any position is accepted; a read beyond the end then fails.
    bool SetPosition(uint64_t position) override;
    // Set once a read was served straight from the file.
    bool IsAtEnd() const override { return m_AtEnd; }
    bool IsOk(int32_t) const override { return m_Ok; }
    uint64_t GetSize() override;
    uint64_t Write(const void* source, uint64_t elementSize, uint64_t count) override;

    // Writes out the buffered bytes; false (buffer kept) when the file refused them.
    bool FlushWriteBuffer();

private:
    bool RefillBlock(uint64_t blockStart);
    bool ReadDirect(uint8_t* destination, uint64_t total);
    bool WriteDirect(const uint8_t* source, uint64_t total);
    bool InBlock(uint64_t total) const;

    FileAccessor* m_File;  // not owned
    bool m_Ok = true;      // cleared by any failed transfer, never set again
    bool m_AtEnd = false;
    uint64_t m_Position = 0;
    uint64_t m_BlockStart = 0;   // file offset of the buffered block
    uint64_t m_BlockLength = 0;  // reading: valid bytes; writing: bytes not yet written
    uint64_t m_Size = UINT64_MAX;  // the file's size once asked for
    uint8_t m_Buffer[kBlockSize];
};
