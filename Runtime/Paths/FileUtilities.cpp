#include "Runtime/Paths/FileUtilities.h"

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"

namespace
{
// Binds the entry to the absolute form of the path.
void SetAbsolutePath(FileEntry& entry, const core::string& path)
{
    entry.SetPath(GetFileSystem().ToAbsolutePath(path.c_str()).c_str());
}

// The listed path starts with the prefix at a component boundary.
bool LiesUnder(const char* listedPath, const core::string& prefix)
{
    if (prefix.empty() || strncmp(listedPath, prefix.c_str(), prefix.size()) != 0)
        return false;
    char next = listedPath[prefix.size()];
    return IsSlash(prefix[prefix.size() - 1]) || IsSlash(next) || next == '\0';
}

const char* NameInListing(const char* listedPath, PathNaming naming, const core::string& prefix)
{
    if (naming == kPathFull || !LiesUnder(listedPath, prefix))
        return listedPath;
    return SkipPathPrefix(listedPath, prefix.c_str(), prefix.size(), true);
}
}

bool IsPathCreated(const core::string& path)
{
    if (path.empty())
        return false;
    FileEntry entry;
    SetAbsolutePath(entry, path);
    return entry.Exists();
}

bool IsFileCreated(const core::string& path)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    return entry.Exists() && !entry.IsDirectory();
}

bool IsDirectoryCreated(const core::string& path)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    return entry.IsExistingDirectory();
}

bool IsAbsoluteFilePath(const core::string& path)
{
    return GetFileSystem().IsAbsolutePath(path.c_str());
}

bool EnsureFileExists(const core::string& path)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateAsFile();
}

bool EnsureDirectoryExists(const core::string& path, bool recursive)
{
    core::string absolutePath = ToAbsolutePath(path);
    FileEntry entry(absolutePath.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    return recursive ? CreateDirectoryRecursive(absolutePath) : entry.CreateAsDirectory();
}

bool CreateDirectory(const core::string& path)
{
    core::string absolutePath = ToAbsolutePath(path);
    FileEntry entry(absolutePath.c_str());
    if (entry.Exists())
        return entry.IsDirectory();
    if (entry.CreateAsDirectory())
        return true;
    // Another thread or process may have made it meanwhile.
    if (entry.error == kFileSystemErrorAlreadyExists && entry.IsDirectory())
        return true;
    FileSystem& fileSystem = GetFileSystem();
    PrintToConsole("CreateDirectory '%s' failed: %s (current dir: %s)\n", absolutePath.c_str(),
        fileSystem.GetLastErrorText().c_str(), fileSystem.GetCurrentDirectory().c_str());
    return false;
}

bool CreateDirectoryRecursive(const core::string& path)
{
    // A path too long for an entry cannot be created; this also bounds the recursion.
    if (path.empty() || path.size() >= FileEntry::kPathCapacity)
        return CreateDirectory(path);
    // An empty parent means a single relative component: nothing above it to create.
    core::string parent = GetParentPath(path);
    if (!parent.empty() && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
        return false;
    return CreateDirectory(path);
}

bool DeletePath(const core::string& path, bool recursive)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    return entry.Exists() && entry.Delete(recursive);
}

bool MovePath(const core::string& from, const core::string& to)
{
    FileEntry source;
    SetAbsolutePath(source, from);
    FileEntry target;
    SetAbsolutePath(target, to);
    return source.handler != nullptr && source.handler == target.handler && source.handler->Move(source, target);
}

uint64_t GetFileLength(const core::string& path)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    return entry.Size();
}

bool SetFileAttributes(const core::string& path, uint32_t mask, uint32_t value)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    return entry.SetAttributes(mask, value);
}

bool IsFileLocked(const core::string& path)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    return entry.IsLocked();
}

uint64_t ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t size)
{
    FileEntry entry;
    SetAbsolutePath(entry, path);
    FileAccessor accessor;
    if (!accessor.Open(entry, kFileOpenRead, 0))
        return 0;
    uint64_t bytesRead = 0;
    accessor.ReadAt(position, size, buffer, bytesRead);
    accessor.Close();
    return bytesRead;
}

bool EnumerateDirectory(const core::string& path, uint32_t flags, PathSet& result, PathNaming naming, const core::string& base)
{
    core::string absolutePath = ToAbsolutePath(path);
    FileEntryList listing;
    if (!GetFileSystem().Enumerate(absolutePath.c_str(), listing, false, flags))
        return false;
    core::string prefix = naming == kPathRelativeToCurrentDirectory ? GetCurrentDirectory() : base;
    for (size_t index = 0; index < listing.size(); ++index)
        result.insert(core::string(NameInListing(listing[index].path, naming, prefix)));
    return true;
}

bool EnumerateDirectoryFlat(const core::string& path, PathSet& result, PathNaming naming, const core::string& base)
{
    return EnumerateDirectory(path, 0, result, naming, base);
}

core::string ToAbsolutePath(const core::string& path)
{
    return GetFileSystem().ToAbsolutePath(path.c_str());
}

core::string GetCurrentDirectory()
{
    return GetFileSystem().GetCurrentDirectory();
}

void SetCurrentDirectory(const core::string& path)
{
    GetFileSystem().SetCurrentDirectory(path.c_str());
}

void ClearCurrentDirectory()
{
    GetFileSystem().SetCurrentDirectory("");
}
