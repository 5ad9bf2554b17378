/*
 * Routes each path to the handler that serves it and holds the process-wide instance. Lookups walk
 * the mounted handlers under the read lock and fall back to the default or local handler;
 * mounting, unmounting and the switch to the archive chain take the write lock. Creation may race
 * between threads, but destruction must wait until nobody uses the instance or a reference to it.
 */
#include "Runtime/File/FileSystem.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/Archive/ArchiveFileSystem.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/HandlerChain.h"
#include "Runtime/File/LocalFileSystemiPhone.h"
#include "Runtime/File/Memory/MemoryFileSystem.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
std::atomic<FileSystem*> s_FileSystem{ nullptr };

// Turns null into "", so that handlers and string functions need not deal with a null path.
const char* OrEmpty(const char* path)
{
    return path != nullptr ? path : "";
}
}

FileSystem::FileSystem()
    : defaultHandler(nullptr)
    , localHandler(NewObjectWithLabel<LocalFileSystemiPhone>(kMemFile))
    , memoryHandler(NewObjectWithLabel<MemoryFileSystem>(kMemFile, "mem:/"))
    , archiveHandler(nullptr)
    , archiveChain(nullptr)
    , mounted(kMemFile)
{
    // The memory handler is owned here but serves "mem:" paths only once somebody mounts it.
    defaultHandler = localHandler;
    currentDirectory[0] = '\0';
}

FileSystem::~FileSystem()
{
    // The archive's open entries are bound through the chain: the archive goes first.
    DeleteObjectWithLabel(archiveHandler, kMemFile);
    DeleteObjectWithLabel(archiveChain, kMemFile);
    DeleteObjectWithLabel(memoryHandler, kMemFile);
    DeleteObjectWithLabel(localHandler, kMemFile);
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    path = OrEmpty(path);
    ReadWriteLock::AutoReadLock guard(lock);
    // The index is tested before it is lowered: two handlers are visited as 1, then 0, and an
    // empty array skips the loop.
    for (size_t index = mounted.size(); index-- > 0;)
    {
        if (mounted[index]->IsHandledPath(path))
            return mounted[index];
    }
    return defaultHandler;
}

bool FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    // The duplicate check and the insertion share one write lock, so two threads cannot both mount
    // the same handler.
    ReadWriteLock::AutoWriteLock guard(lock);
    for (FileSystemHandler* mountedHandler : mounted)
    {
        if (mountedHandler == handler)
            return false;
    }
    size_t countBefore = mounted.size();
    mounted.push_back(handler);
    return mounted.size() > countBefore;
}

bool FileSystem::Unmount(FileSystemHandler* handler)
{
    ReadWriteLock::AutoWriteLock guard(lock);
    for (size_t index = 0; index < mounted.size(); ++index)
    {
        if (mounted[index] == handler)
        {
            // Entries already bound to the handler keep their pointer to it, so they must be
            // finished with before its owner deletes it.
            mounted.erase(mounted.begin() + index);
            return true;
        }
    }
    return false;
}

core::string FileSystem::ToAbsolutePath(const char* path)
{
    path = OrEmpty(path);
    ReadWriteLock::AutoReadLock guard(lock);
    for (size_t index = mounted.size(); index-- > 0;)
    {
        // A handler that calls the path absolute returns it unchanged; only then may it resolve
        // the path as a relative one. These calls run under the read lock, so a handler must not
        // mount or unmount from inside them.
        FileSystemHandler* handler = mounted[index];
        if (handler->IsAbsolutePath(path))
            return core::string(path);
        if (handler->ResolvesRelativePaths(path))
            return handler->ToAbsolutePath(path);
    }
    return localHandler->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    path = OrEmpty(path);
    ReadWriteLock::AutoReadLock guard(lock);
    for (FileSystemHandler* handler : mounted)
    {
        if (handler->IsAbsolutePath(path))
            return true;
    }
    return localHandler->IsAbsolutePath(path);
}

bool FileSystem::Enumerate(const char* path, FileEntryList& list, bool recursive, uint32_t filter)
{
    // The entry supplies the normalized path as well as the handler. An overlong path leaves it
    // unbound, which ends the listing here with false.
    FileEntry entry(path);
    if (entry.handler == nullptr)
        return false;
    uint64_t total = 0;
    return entry.handler->Enumerate(entry.path, list, recursive, total, filter);
}

core::string FileSystem::GetLastErrorText()
{
    return localHandler->GetLastErrorText();
}

bool FileSystem::InstallPlayerDataArchive(const char* dataFolder, const char* archivePath)
{
    archivePath = OrEmpty(archivePath);
    FileEntry archiveEntry(archivePath);
    if (archiveEntry.handler == nullptr || !archiveEntry.Exists())
        return false;
    PrintToConsole("Loading player data from %s\n", archivePath);
    ArchiveFileSystem* handler = nullptr;
    {
        ReadWriteLock::AutoWriteLock guard(lock);
        // The handler and chain are made once; later calls mount further archives into the same
        // handler and ignore their dataFolder. MountArchive runs after the lock is released, so
        // path lookups made meanwhile are not blocked by it.
        if (archiveHandler == nullptr)
        {
            archiveHandler = NewObjectWithLabel<ArchiveFileSystem>(kMemFile, kMemFile, OrEmpty(dataFolder));
            archiveChain = NewObjectWithLabel<HandlerChain>(kMemFile);
            if (archiveHandler != nullptr && archiveChain != nullptr)
            {
                // The chain asks its last member first, so adding the archive second lets it win
                // over a disk file with the same path.
                archiveChain->AddHandler(localHandler);
                archiveChain->AddHandler(archiveHandler);
                defaultHandler = archiveChain;
            }
        }
        handler = archiveHandler;
    }
    if (handler == nullptr || !handler->MountArchive(archivePath, nullptr))
    {
        PrintToConsole("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    return true;
}

core::string FileSystem::SetCurrentDirectory(const char* path)
{
    core::string previous(currentDirectory, strlen(currentDirectory), kMemTempAlloc);
    path = OrEmpty(path);
    // At most 1039 bytes are copied, which leaves the last of the 1040 for the terminator.
    size_t length = strnlen(path, sizeof(currentDirectory) - 1);
    memcpy(currentDirectory, path, length);
    currentDirectory[length] = '\0';
    return previous;
}

core::string FileSystem::GetCurrentDirectory()
{
    return core::string(currentDirectory);
}

void CreateFileSystem()
{
    if (s_FileSystem.load(std::memory_order_acquire) != nullptr)
        return;
    FileSystem* created = NewObjectWithLabel<FileSystem>(kMemFile);
    FileSystem* expected = nullptr;
    // When two threads get here together, one exchange succeeds and the loser deletes its own
    // instance.
    if (!s_FileSystem.compare_exchange_strong(expected, created, std::memory_order_acq_rel))
        DeleteObjectWithLabel(created, kMemFile);
}

FileSystem& GetFileSystem()
{
    FileSystem* fileSystem = s_FileSystem.load(std::memory_order_acquire);
    if (fileSystem != nullptr)
        return *fileSystem;
    CreateFileSystem();
    return *s_FileSystem.load(std::memory_order_acquire);
}

void DestroyFileSystem()
{
    // The pointer is cleared before the deletion, so a later GetFileSystem makes a new instance
    // instead of returning the old one.
    DeleteObjectWithLabel(s_FileSystem.exchange(nullptr, std::memory_order_acq_rel), kMemFile);
}
