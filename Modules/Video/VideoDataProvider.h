#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

class File;

// A source of a clip's bytes for the media framework.
class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;

    virtual bool Init(const core::string& path, uint64_t offset, uint64_t size) = 0;
    // Bytes read at the current position, which advances; never past the range's end.
    virtual uint64_t Read(uint64_t count, void* destination) = 0;
    // Bytes read at a position relative to the range's start; never past the range's end.
    virtual uint64_t ReadAt(uint64_t position, uint64_t count, void* destination) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

// A byte range of a file read through the engine's file layer (the whole file, or a clip stored
// inside an archive).
class VideoDataFileProvider : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;

    // Opens the path; the range starts at min(offset, length) and runs for size bytes, or to the
    // end of the file when size is 0 or larger than what is left.
    bool Init(const core::string& path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t count, void* destination) override;
    uint64_t ReadAt(uint64_t position, uint64_t count, void* destination) override;
    // A position beyond the range's end becomes the end; false without an open file.
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Size; }
    uint64_t GetPosition() const override;

private:
    void CloseFile();

    File* m_File;          // label Video; null when closed
    core::string m_Path;   // label Video
    uint64_t m_Size;       // bytes in the range
    uint64_t m_Offset;     // where the range starts in the file
    uint64_t m_Position;   // file position of the next sequential read
};
