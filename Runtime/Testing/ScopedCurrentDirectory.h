#pragma once

#include <string>

#include "Runtime/File/FileSystem.h"

// Sets the file system's current directory for the extent of a scope.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::string& path)
        : m_Previous(GetFileSystem().SetCurrentDirectory(path.c_str()).c_str())
    {
    }
    ~ScopedCurrentDirectory() { GetFileSystem().SetCurrentDirectory(m_Previous.c_str()); }

    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::string m_Previous;
};
