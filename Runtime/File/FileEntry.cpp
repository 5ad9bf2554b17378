/*
 * Binds a path held in a fixed buffer to the file-system handler that serves it, then passes file
 * operations on to that binding. The handler hears of a binding through BindEntry and gets it back
 * through ReleaseEntry before the path changes or the entry dies. An entry with no handler answers
 * false, or 0 for its size. Assigning shares the handler but not the open file.
 */
#include "Runtime/File/FileEntry.h"

#include <cstring>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/Paths/PathNameUtility.h"

FileEntry::FileEntry()
    : handler(nullptr)
    , accessorHandler(nullptr)
    , handle(nullptr)
    , error(kFileSystemErrorNone)
{
    path[0] = '\0';
}

FileEntry::FileEntry(const char* newPath)
    : FileEntry()
{
    SetPath(newPath);
}

FileEntry::FileEntry(const FileEntry& other)
    : FileEntry()
{
    Assign(other);
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    Assign(other);
    return *this;
}

FileEntry::~FileEntry()
{
    ReleaseBinding();
}

void FileEntry::ReleaseBinding()
{
    if (handler != nullptr)
        handler->ReleaseEntry(*this);
    handler = nullptr;
    accessorHandler = nullptr;
}

void FileEntry::SetPath(const char* newPath)
{
    ReleaseBinding();
    if (newPath == nullptr)
        newPath = "";
    size_t length = strnlen(newPath, kPathCapacity);
    // A length equal to the capacity means that no terminator was found in range. Such a path is
    // kept cut short but left unbound, as the cut path could name another file.
    bool fits = length < kPathCapacity;
    if (!fits)
        length = kPathCapacity - 1;
    memcpy(path, newPath, length);
    path[length] = '\0';
    ConvertBackslashes(path);
    if (!fits)
        return;
    // Looked up after the backslash conversion, so the handler is chosen by the same path that the
    // entry keeps.
    FileSystemHandler* servingHandler = GetFileSystem().FindHandler(path);
    servingHandler->BindEntry(*this);
}

void FileEntry::Assign(const FileEntry& other)
{
    // On self-assignment ReleaseBinding would clear the very handler that is copied below.
    if (&other == this)
        return;
    ReleaseBinding();
    memcpy(path, other.path, sizeof(path));
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    handle = nullptr;
    error = kFileSystemErrorNone;
    if (handler != nullptr)
        handler->BindEntry(*this);
}

bool FileEntry::Exists()
{
    return handler != nullptr && handler->Exists(*this);
}

bool FileEntry::IsDirectory()
{
    return handler != nullptr && handler->IsDirectory(*this);
}

bool FileEntry::IsExistingDirectory()
{
    return IsDirectory() && Exists();
}

uint64_t FileEntry::Size()
{
    return accessorHandler != nullptr ? accessorHandler->Size(*this) : 0;
}

bool FileEntry::CreateAsFile()
{
    return handler != nullptr && handler->CreateAsFile(*this);
}

bool FileEntry::CreateAsDirectory()
{
    return handler != nullptr && handler->CreateAsDirectory(*this);
}

bool FileEntry::Delete(bool recursive)
{
    return handler != nullptr && handler->Delete(*this, recursive);
}

bool FileEntry::IsLocked()
{
    return handler != nullptr && handler->IsLocked(*this);
}

bool FileEntry::SetAttributes(uint32_t mask, uint32_t value)
{
    return handler != nullptr && handler->SetAttributes(*this, mask, value);
}

bool FileEntry::GetFileLocation(core::string& filePath, uint64_t& offset, uint64_t& size)
{
    return handler != nullptr && handler->GetFileLocation(*this, filePath, offset, size);
}

bool FileEntry::Lock(int32_t lockMode, FileAccessor* holder)
{
    if (handler == nullptr || !handler->Lock(*this, lockMode))
        return false;
    // If locking left an open file in this entry, the holder takes it; without a holder it stays
    // here.
    if (holder != nullptr && handle != nullptr)
        holder->TakeOver(*this);
    return true;
}
