#pragma once

#include "Runtime/File/LocalFileSystemPosix.h"

// The local handler of the device: the POSIX handler with the platform's own folders and its
// do-not-back-up mark.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Attribute bits 0 and 3 stand for the do-not-back-up mark; other bits are accepted and
    // ignored.
    bool SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value) override;

    // The bundle resource path.
    core::string GetApplicationPath() override;
    core::string GetApplicationContentsPath() override;
    core::string GetCachesFolder() override;
    // The library folder.
    core::string GetPersistentDataFolder() override;
};
