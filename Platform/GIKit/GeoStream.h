#pragma once

#include <cstdint>
#include <vector>

// The kit's byte streams: its readers and writers of precomputed records take their bytes from
// a host stream. Counts are in elements: a read or write moves the whole count or fails with 0.
namespace Geo
{
class IGeoInputStream
{
public:
    virtual ~IGeoInputStream() = default;

    virtual uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) = 0;
    // Appends everything from the position to the end of the data: pieces of 1 KiB while they
    // arrive whole, then smaller pieces down to single bytes, until a read fails, so that no
    // byte before the end is lost however the stream reports its end. Returns the bytes appended.
    virtual uint64_t ReadToEnd(std::vector<uint8_t>& out);
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsAtEnd() const = 0;
    // False once any transfer failed.
    virtual bool IsOk(int32_t unused) const = 0;
    // The length of the whole data in bytes; UINT64_MAX when the stream cannot tell.
    virtual uint64_t GetSize() { return UINT64_MAX; }

    // The bytes between the position and the end; UINT64_MAX when the size is unknown.
    uint64_t GetRemaining();
};

class IGeoStream : public IGeoInputStream
{
public:
    virtual uint64_t Write(const void* source, uint64_t elementSize, uint64_t count) = 0;
};
}
