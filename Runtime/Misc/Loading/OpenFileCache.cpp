/*
 * Maps paths to open file accessors in a fixed set of slots, using a running counter as the clock
 * for least recent use. GetFile either restamps a matching slot or empties the one with the lowest
 * stamp and opens the file there. A returned accessor belongs to the cache and serves its path
 * only until the slot is freed or reused.
 */
#include "Runtime/Misc/Loading/OpenFileCache.h"

#include "Runtime/Logging/LogSystem.h"

OpenFileCache::OpenFileCache(MemLabelId cacheLabel)
    : label(cacheLabel)
    , counter(0)
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        paths[slot] = core::string(cacheLabel);
        stamps[slot] = 0;
    }
}

OpenFileCache::~OpenFileCache()
{
    CloseAll();
}

void OpenFileCache::FreeSlot(uint32_t slot)
{
    files[slot].Close();
    paths[slot] = core::string(label);
    stamps[slot] = 0;
}

FileAccessor* OpenFileCache::GetFile(const core::string& path)
{
    ++counter;
    uint32_t victim = 0;
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if (!paths[slot].empty() && paths[slot] == path)
        {
            stamps[slot] = counter;
            return &files[slot];
        }
        // Free slots carry stamp 0 and so go before any used one; on a tie the lowest slot wins.
        if (stamps[slot] < stamps[victim])
            victim = slot;
    }

    FreeSlot(victim);
    if (!files[victim].Open(FileEntry(path.c_str()), kFileOpenRead, 0))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Could not open file %s for read", path.c_str());
        FreeSlot(victim);
        return nullptr;
    }
    // Path and stamp are set only after a successful open, so a failed one leaves the slot free,
    // though the file it held is already closed.
    stamps[victim] = counter;
    paths[victim] = core::string(path.data(), path.size(), label);
    return &files[victim];
}

void OpenFileCache::CloseFile(const core::string& path)
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
    {
        if (!paths[slot].empty() && paths[slot] == path)
            FreeSlot(slot);
    }
}

void OpenFileCache::CloseAll()
{
    for (uint32_t slot = 0; slot < kSlotCount; ++slot)
        FreeSlot(slot);
}
