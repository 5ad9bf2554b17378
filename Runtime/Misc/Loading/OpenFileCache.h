#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileAccessor.h"

// A few files kept open between reads, replaced least recently used first. Not locked: each
// cache has one user, which holds its own lock around every call.
struct OpenFileCache
{
    enum : uint32_t { kSlotCount = 10 };

    explicit OpenFileCache(MemLabelId label = kMemFile);
    ~OpenFileCache();

    OpenFileCache(const OpenFileCache&) = delete;
    OpenFileCache& operator=(const OpenFileCache&) = delete;

    // The open file of the path, opened for reading in the least recently used slot when no
    // slot has it; null (with the error logged) when it cannot be opened.
    FileAccessor* GetFile(const core::string& path);
    // Closes and frees the path's slot; a path no slot holds is left alone.
    void CloseFile(const core::string& path);
    void CloseAll();

    MemLabelId label;
    FileAccessor files[kSlotCount];
    core::string paths[kSlotCount];  // empty for a free slot
    uint32_t stamps[kSlotCount];     // last use; 0 for a free slot
    uint32_t counter;                // bumped by every GetFile

private:
    void FreeSlot(uint32_t slot);
};
