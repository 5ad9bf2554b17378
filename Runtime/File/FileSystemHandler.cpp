#include "Runtime/File/FileSystemHandler.h"

#include "Runtime/File/FileEntry.h"

void FileSystemHandler::BindEntry(FileEntry& entry)
{
    entry.handler = this;
    entry.accessorHandler = this;
}

void FileSystemHandler::ReleaseEntry(FileEntry&)
{
}

bool FileSystemHandler::ResolvesRelativePaths(const char*)
{
    return false;
}
