#pragma once

#include <cstdint>
#include <string>

// The application sandbox: the folders the platform gives the application. Every folder lies
// under one root: $VOREL_SANDBOX_ROOT, else the executable's folder, unless set. An empty root
// means the platform reports no folders.

// Replaces the root for the rest of the process.
void SetSandboxRoot(const std::string& root);
std::string GetSandboxRoot();
// Counts the replacements, so that a user holding a path under the root can tell it went stale
// without building the path again.
uint64_t SandboxRootChangeCount();

// The application bundle (the root itself; it holds the Data folder). Empty without a root.
std::string SandboxBundlePath();
// root/Documents, root/Library and root/Library/Caches; empty without a root. None is created.
std::string SandboxDocumentsPath();
std::string SandboxLibraryPath();
std::string SandboxCachesPath();

// Sets or removes the do-not-back-up mark of an existing path; false when the path does not
// exist or the mark could not be changed. The mark is an extended attribute where the file
// system keeps them, else it is remembered for the process.
bool SandboxSetExcludedFromBackup(const char* path, bool excluded);
bool SandboxIsExcludedFromBackup(const char* path);
