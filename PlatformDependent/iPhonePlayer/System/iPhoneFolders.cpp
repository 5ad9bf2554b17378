/*
 * Hands the sandbox's folder paths to the engine as core::string, asking the sandbox again at each
 * call and keeping nothing here.
 */
#include "PlatformDependent/iPhonePlayer/System/iPhoneFolders.h"

#include "Platform/iOS/System/Sandbox.h"

namespace
{
// Built from pointer and length, so an empty path stays empty and no terminator is searched for.
core::string ToEngineString(const std::string& text)
{
    return core::string(text.data(), text.size());
}
}

core::string VorelDataFolderPath()
{
    return ToEngineString(SandboxBundlePath());
}

core::string VorelLibraryFolderPath()
{
    return ToEngineString(SandboxLibraryPath());
}

core::string VorelCachesFolderPath()
{
    return ToEngineString(SandboxCachesPath());
}

int VorelExcludeFromBackup(const char* path, bool exclude)
{
    return SandboxSetExcludedFromBackup(path, exclude) ? 1 : 0;
}

core::string GetDocumentsPath()
{
    return ToEngineString(SandboxDocumentsPath());
}

core::string GetCachesPath()
{
    return ToEngineString(SandboxCachesPath());
}
