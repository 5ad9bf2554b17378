#pragma once

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileSystemHandler.h"

// The handler of the device's own file system.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    // The text of the last error; empty where the platform keeps none.
    virtual core::string GetLastErrorText() = 0;
};
