#pragma once

#include "Runtime/Containers/CoreString.h"

// The application's platform folders, as the engine's iOS layer sees them. Each is empty when
// the platform reports none.

// The bundle resource path: the local handler's application path.
core::string VorelDataFolderPath();
// The library folder: the local handler's persistent data folder.
core::string VorelLibraryFolderPath();
// The caches folder: the local handler's caches folder.
core::string VorelCachesFolderPath();
// Sets (exclude true) or removes the platform's do-not-back-up mark of a path; positive on
// success, 0 on failure.
int VorelExcludeFromBackup(const char* path, bool exclude);

core::string GetDocumentsPath();
core::string GetCachesPath();
