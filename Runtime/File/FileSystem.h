#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/Threads/ReadWriteLock.h"

class ArchiveFileSystem;
class FileEntryList;
class FileSystemHandler;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;

// The virtual file system: picks the handler that serves a path. Mounted handlers are asked
// newest first; paths none of them claims go to the default handler.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();

    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Never null.
    FileSystemHandler* FindHandler(const char* path);
    // False for null or for a handler that is already mounted. Mounted handlers are not owned.
    bool Mount(FileSystemHandler* handler);
    // False when the handler was not mounted.
    bool Unmount(FileSystemHandler* handler);

    core::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    // Lists a directory through the handler that serves it.
    bool Enumerate(const char* path, FileEntryList& list, bool recursive, uint32_t filter);
    core::string GetLastErrorText();

    // Mounts the player data archive under the data folder; from the first installation on the
    // default handler is a chain that asks the archive before the local disk. A missing archive
    // answers false silently.
    bool InstallPlayerDataArchive(const char* dataFolder, const char* archivePath);
    ArchiveFileSystem* GetArchiveHandler() const { return archiveHandler; }

    // Stores the path (cut to fit) and returns the previous current directory.
    core::string SetCurrentDirectory(const char* path);
    core::string GetCurrentDirectory();

    LocalFileSystemHandler* GetLocalHandler() const { return localHandler; }
    MemoryFileSystem* GetMemoryHandler() const { return memoryHandler; }

private:
    FileSystemHandler* defaultHandler;     // serves paths that no mounted handler claims
    LocalFileSystemHandler* localHandler;  // owned
    MemoryFileSystem* memoryHandler;       // owned; serves "mem:/", mounted from creation
    ArchiveFileSystem* archiveHandler;     // owned; null until the player data archive is installed
    HandlerChain* archiveChain;            // owned; local then archive, the default once installed
    dynamic_array<FileSystemHandler*> mounted;
    ReadWriteLock lock;                    // guards `mounted` and `defaultHandler`
    // Relative local paths resolve against it. Set during start-up; not locked.
    char currentDirectory[FileEntry::kPathCapacity];
};

// The process-wide file system; made on first use when start-up has not made it yet.
FileSystem& GetFileSystem();
void CreateFileSystem();
void DestroyFileSystem();
