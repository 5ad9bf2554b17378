/*
 * Answers the folder queries straight from the platform's folder functions and turns the two
 * backup attribute bits into one call on the entry's path, keeping no state.
 */
#include "Runtime/File/LocalFileSystemiPhone.h"

#include "PlatformDependent/iPhonePlayer/System/iPhoneFolders.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileSystemHandler.h"

namespace
{
const uint32_t kBackupAttributeBits = kFileAttributeKeepOutOfBackup | kFileAttributeExcludedFromBackup;
}

bool LocalFileSystemiPhone::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    bool touchesMark = (mask & kBackupAttributeBits) != 0;
    bool setsMark = (value & kBackupAttributeBits) != 0;
    // Clearing needs kFileAttributeExcludedFromBackup in the mask: a mask of only
    // kFileAttributeKeepOutOfBackup with value 0 returns true and leaves the path untouched.
    if (!touchesMark || !(setsMark || (mask & kFileAttributeExcludedFromBackup) != 0))
        return true;
    return VorelExcludeFromBackup(entry.path, setsMark) > 0;
}

core::string LocalFileSystemiPhone::GetApplicationPath()
{
    return VorelDataFolderPath();
}

core::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    return GetApplicationPath();
}

core::string LocalFileSystemiPhone::GetCachesFolder()
{
    return VorelCachesFolderPath();
}

core::string LocalFileSystemiPhone::GetPersistentDataFolder()
{
    return VorelLibraryFolderPath();
}
