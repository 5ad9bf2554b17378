/*
 * Turns the platform's documents and caches paths into folders that exist: both getters go through
 * PrepareFolder, which creates what is missing.
 */
#include "Runtime/File/ApplicationDataFolders.h"

#include "PlatformDependent/iPhonePlayer/System/iPhoneFolders.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Paths/PathNameUtility.h"

namespace
{
core::string PrepareFolder(const core::string& base)
{
    // Without a platform path there is nothing to create, so the empty result is passed on.
    if (base.empty())
        return core::string();
    core::string folder = AppendPath(base, core::string());
    if (IsDirectoryCreated(folder))
        return folder;
    return CreateDirectoryRecursive(folder) ? folder : core::string();
}
}

core::string GetPersistentDataFolder()
{
    return PrepareFolder(GetDocumentsPath());
}

core::string GetTemporaryCacheFolder()
{
    return PrepareFolder(GetCachesPath());
}
