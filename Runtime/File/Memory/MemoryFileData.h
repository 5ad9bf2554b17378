#pragma once

#include <cstdint>

#include "Runtime/Core/ThreadSharedObject.h"

// The bytes of a memory file, shared by counted reference between the nodes and open files that
// use them; the last release frees them under their label. Every operation takes the data's own
// mutex, so holders on several threads may use one data.
class MemoryFileData : public ThreadSharedObject<MemoryFileData>
{
public:
    explicit MemoryFileData(MemLabelId label) : ThreadSharedObject<MemoryFileData>(label) {}

    // Takes the data's mutex until UnlockData and yields all bytes as one contiguous range
    // (null when empty). Always true.
    virtual bool LockData(void*& bytes) = 0;
    // Gives back what LockData yielded and releases the mutex.
    virtual void UnlockData(void* bytes) = 0;
    // Copies min(size, data size - offset) bytes; 0 when the offset is at or past the end.
    virtual uint64_t ReadData(uint64_t offset, uint64_t size, void* destination) = 0;
    // Answers the bytes written; the data grows as needed (where it may grow).
    virtual uint64_t WriteData(uint64_t offset, uint64_t size, const void* source) = 0;
    virtual void SetDataSize(uint64_t size) = 0;
    virtual uint64_t GetDataSize() = 0;
    // A new data of the same kind with a copy of the bytes, under label File; null when the
    // memory cannot be had.
    virtual MemoryFileData* CloneData() = 0;
};
