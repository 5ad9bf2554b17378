#include "Runtime/File/LocalFileSystemiPhone.h"

#include "PlatformDependent/iPhonePlayer/System/iPhoneFolders.h"
#include "Runtime/File/FileEntry.h"

namespace
{
const uint32_t kBackupAttributeBits = 0x1 | 0x8;
}

bool LocalFileSystemiPhone::SetAttributes(FileEntry& entry, uint32_t mask, uint32_t value)
{
    bool touchesMark = (mask & kBackupAttributeBits) != 0;
    bool setsMark = (value & kBackupAttributeBits) != 0;
    if (!touchesMark || !(setsMark || (mask & 0x8) != 0))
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
