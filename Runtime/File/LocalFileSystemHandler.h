#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileSystemHandler.h"

// The handler of the device's own file system, with the platform's folder queries.
class LocalFileSystemHandler : public FileSystemHandler
{
public:
    virtual core::string GetApplicationPath() = 0;
    virtual core::string GetApplicationContentsPath() = 0;
    // The data folder joined with "Managed".
    virtual core::string GetManagedFolder() = 0;
    // The application contents joined with "Data".
    virtual core::string GetDataFolder() = 0;
    virtual core::string GetApplicationRoot() = 0;
    virtual core::string GetCachesFolder() = 0;
    virtual core::string GetPersistentDataFolder() = 0;
    // The home folder joined with ".config/vorel3d", created when missing; empty without a home.
    virtual core::string GetUserConfigFolder() = 0;
    // The text of the last error; empty where the platform keeps none.
    virtual core::string GetLastErrorText() = 0;
    virtual uint64_t ReservedCount() = 0;
    // Bytes available to unprivileged users on the volume of the path.
    virtual bool GetAvailableSpace(const char* path, uint64_t& available) = 0;
};
