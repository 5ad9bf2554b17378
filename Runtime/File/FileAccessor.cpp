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
    entry.handle = nullptr;
    isOpen = true;
    return entry.accessorHandler != nullptr && entry.accessorHandler->Open(entry, mode, flags);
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

bool FileAccessor::Close()
{
    if (!isOpen || entry.accessorHandler == nullptr)
        return true;
    return entry.accessorHandler->Close(entry);
}
