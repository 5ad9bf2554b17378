/*
 * Supplies the answers a handler inherits when it does not override an operation. Refusals go
 * through UnsupportedOperation, which records the error in the entry, while neutral answers such
 * as false, 0 or "" leave the error untouched. Because UnsupportedOperation is virtual, one
 * override changes how all these refusals behave.
 */
#include "Runtime/File/FileSystemHandler.h"

#include <cstring>

#include "Runtime/File/FileEntry.h"

void FileSystemHandler::BindEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void FileSystemHandler::ReleaseEntry(FileEntry&)
{
}

const char* FileSystemHandler::GetName()
{
    return "";
}

bool FileSystemHandler::GetParentDirectory(const char*, core::string&)
{
    return false;
}

const char* FileSystemHandler::GetLastComponent(const char* path)
{
    if (path == nullptr)
        return nullptr;
    // A backslash counts only when the path has no slash at all: "a/b\c" gives "b\c", while "a\b"
    // gives "b". A path ending in a separator gives an empty string.
    const char* separator = strrchr(path, '/');
    if (separator == nullptr)
        separator = strrchr(path, '\\');
    return separator != nullptr ? separator + 1 : path;
}

bool FileSystemHandler::HasAttributeBit2(FileEntry&)
{
    return false;
}

bool FileSystemHandler::IsSymbolicLink(FileEntry&)
{
    return false;
}

bool FileSystemHandler::IsReadOnly(FileEntry& entry)
{
    return UnsupportedOperation(entry);
}

int64_t FileSystemHandler::GetModificationTime(FileEntry&)
{
    return 0;
}

bool FileSystemHandler::ReservedEntryQuery(FileEntry&)
{
    return false;
}

bool FileSystemHandler::DeleteRecursive(FileEntry& entry)
{
    // The result is dropped, so a failure can show only in the entry's error, if the handler's
    // Delete sets it.
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::Canonicalize(FileEntry& entry)
{
    return UnsupportedOperation(entry);
}

bool FileSystemHandler::Lock(FileEntry& entry, int32_t)
{
    return UnsupportedOperation(entry);
}

bool FileSystemHandler::SetReadOnly(FileEntry& entry, bool)
{
    return UnsupportedOperation(entry);
}

bool FileSystemHandler::Copy(FileEntry& from, FileEntry&)
{
    // The refusal is recorded in the source entry; the target stays untouched.
    return UnsupportedOperation(from);
}

bool FileSystemHandler::Move(FileEntry& from, FileEntry&)
{
    return UnsupportedOperation(from);
}

std::pair<uint64_t, uint64_t> FileSystemHandler::ReservedPairQuery(FileEntry&)
{
    // HandlerChain reads a pair of zeros as no answer and asks its next member.
    return std::pair<uint64_t, uint64_t>(0, 0);
}

bool FileSystemHandler::ExistsOnDisk(FileEntry&, uint32_t)
{
    return false;
}

bool FileSystemHandler::GetFileLocation(FileEntry&, core::string&, uint64_t&, uint64_t&)
{
    return false;
}

bool FileSystemHandler::Touch(FileEntry&)
{
    return false;
}

bool FileSystemHandler::UnsupportedOperation(FileEntry& entry)
{
    entry.error = kFileSystemErrorNotSupported;
    return false;
}

bool FileSystemHandler::ResolvesRelativePaths(const char*)
{
    return false;
}

core::string FileSystemHandler::GetNativePath(const char*)
{
    return core::string();
}
