/*
 * Keeps one open file by holding its own FileEntry and passing calls on to that entry's
 * accessorHandler. The entry's handle stands for the open file and must have one owner, so Open
 * starts without one and TakeOver moves it. Without a handler the calls answer false or 0, except
 * Close, which answers true.
 */
#include "Runtime/File/FileAccessor.h"

FileAccessor::FileAccessor()
    : isOpen(false)
{
}

FileAccessor::~FileAccessor()
{
    if (isOpen)
        Close();
}

bool FileAccessor::Open(const FileEntry& fileEntry, FileOpenMode mode, uint32_t flags)
{
    // The handler keeps open state even for a failed open; reopening without closing would lose it.
    if (isOpen)
        Close();
    entry.Assign(fileEntry);
    // Assign returns at once when given this accessor's own entry, so the old handle is cleared
    // here for that case.
    entry.handle = nullptr;
    isOpen = true;
    return entry.accessorHandler != nullptr && entry.accessorHandler->Open(entry, mode, flags);
}

bool FileAccessor::OpenPath(const char* path, FileOpenMode mode, uint32_t flags)
{
    FileEntry pathEntry(path);
    return Open(pathEntry, mode, flags);
}

void FileAccessor::TakeOver(FileEntry& openEntry)
{
    // Taking over its own entry would close the very file it is to keep.
    if (&openEntry == &entry)
        return;
    if (isOpen)
        Close();
    entry.Assign(openEntry);
    // Assign does not carry the handle over, so it is moved here; left in both entries, the file
    // could be closed twice.
    entry.handle = openEntry.handle;
    openEntry.handle = nullptr;
    isOpen = true;
}

bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    return entry.accessorHandler != nullptr && entry.accessorHandler->ReadAt(entry, position, size, buffer, bytesRead);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t& bytesRead)
{
    bytesRead = 0;
    return entry.accessorHandler != nullptr && entry.accessorHandler->Read(entry, size, buffer, bytesRead);
}

bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return entry.accessorHandler != nullptr && entry.accessorHandler->WriteAt(entry, position, size, data, bytesWritten);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t& bytesWritten)
{
    bytesWritten = 0;
    return entry.accessorHandler != nullptr && entry.accessorHandler->Write(entry, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, SeekOrigin origin)
{
    return entry.accessorHandler != nullptr && entry.accessorHandler->Seek(entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return entry.accessorHandler != nullptr ? entry.accessorHandler->Position(entry) : 0;
}

uint64_t FileAccessor::Size()
{
    return entry.accessorHandler != nullptr ? entry.accessorHandler->Size(entry) : 0;
}

bool FileAccessor::Close()
{
    if (!isOpen || entry.accessorHandler == nullptr)
        return true;
    // isOpen stays set, so a second Close or the destructor reaches the handler again, which must
    // accept an entry whose handle is already cleared.
    return entry.accessorHandler->Close(entry);
}
