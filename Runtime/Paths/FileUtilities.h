#pragma once

#include <cstdint>
#include <cstring>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"

// Path-level questions and operations over the file system. Each makes the path absolute
// through the file system first, then asks the handler that serves it. Paths that do not exist
// give false, 0 or an empty result.

// Byte order of engine strings, for ordered sets of paths.
struct PathLess
{
    bool operator()(const core::string& left, const core::string& right) const
    {
        size_t common = left.size() < right.size() ? left.size() : right.size();
        int order = memcmp(left.data(), right.data(), common);
        return order != 0 ? order < 0 : left.size() < right.size();
    }
};

typedef std::set<core::string, PathLess, stl_allocator<core::string> > PathSet;

// How EnumerateDirectory writes the paths it finds.
enum PathNaming : int32_t
{
    kPathRelativeToCurrentDirectory = 0,
    kPathRelativeToBase = 1,
    kPathFull = 2,
};

bool IsPathCreated(const core::string& path);
// Something exists there and it is not a directory.
bool IsFileCreated(const core::string& path);
bool IsDirectoryCreated(const core::string& path);
bool IsAbsoluteFilePath(const core::string& path);

// True when a file is there or has been created (empty); false for a directory.
bool EnsureFileExists(const core::string& path);
// True when a directory is there or has been created (with its missing parents when recursive).
bool EnsureDirectoryExists(const core::string& path, bool recursive);
// Creates one directory; true when it exists as a directory afterwards. A failure is printed
// on the console.
bool CreateDirectory(const core::string& path);
// Creates the missing directories of the path, outermost first.
bool CreateDirectoryRecursive(const core::string& path);
bool DeletePath(const core::string& path, bool recursive);
// Renames within one file system, replacing a file at the target; false when either path has
// no handler or the rename failed.
bool MovePath(const core::string& from, const core::string& to);
uint64_t GetFileLength(const core::string& path);
// Clears the attribute bits of mask and sets those of value.
bool SetFileAttributes(const core::string& path, uint32_t mask, uint32_t value);
bool IsFileLocked(const core::string& path);
// Bytes read from the file at the position; 0 when it cannot be opened.
uint64_t ReadFromFile(const core::string& path, void* buffer, uint64_t position, uint64_t size);

// Inserts the paths of the directory's entries into the set (flags: an EnumerationFilter mask).
// Relative naming applies only to paths that lie under the current directory or the base;
// others are inserted in full. False when the directory cannot be listed.
bool EnumerateDirectory(const core::string& path, uint32_t flags, PathSet& result, PathNaming naming, const core::string& base);
bool EnumerateDirectoryFlat(const core::string& path, PathSet& result, PathNaming naming, const core::string& base);

core::string ToAbsolutePath(const core::string& path);
core::string GetCurrentDirectory();
void SetCurrentDirectory(const core::string& path);
void ClearCurrentDirectory();
